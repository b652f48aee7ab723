// A plank that a finger turns: it comes to rest on the nearest quarter once let go, and while the
// finger holds it the camera stays put and the release is no tap on the way.
#include "game/puzzle/turn_settle.h"

#include <cmath>

#include "game/puzzle/level_rotation.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace hp::test {
namespace {

// The plank's yaw in degrees, -180..180.
float TurnPlankYaw(const GameObject& g) {
  const glm::vec3 f = g.transform().localRotation * glm::vec3(0.f, 0.f, 1.f);
  return glm::degrees(std::atan2(f.x, f.z));
}

struct TurnSettleCase {
  const char* name;
  float startYaw;
  float fingerPixels;  // sideways, right positive: 0.4 degrees the other way per pixel
  float restYaw;
  friend void PrintTo(const TurnSettleCase& c, std::ostream* os) { *os << c.name; }
};

class TurnSettleTest : public PuzzleSceneTest, public ::testing::WithParamInterface<TurnSettleCase> {
 protected:
  GameObject* plank = nullptr;
  PlayerController* hero = nullptr;

  void PlankScene(float yaw) {
    Build([&](Scene& s) {
      AddFrontCamera(s);
      plank = s.CreateObject("Plank");
      plank->transform().localRotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f));
      plank->AddComponent<BoxCollider>()->size = {2.f, 2.f, 2.f};
      plank->AddComponent<DragToRotate>();
      plank->AddComponent<TurnSettle>();
      hero = AddHero(s, {6.f, 0.f, 0.f});
    });
    engine().Frame();
  }
};

TEST_P(TurnSettleTest, LetGoItGlidesToTheNearestQuarter) {
  const TurnSettleCase& c = GetParam();
  PlankScene(c.startYaw);
  PressAt({0.f, 0.f, 0.f});
  EXPECT_TRUE(hero->cannotRotate) << "the camera holds still under the finger";
  // Slowly, as a finger moves: the plank follows exactly while it is held.
  for (int i = 1; i <= 10; ++i) {
    input().PointerMove(finger() + glm::vec2(c.fingerPixels * static_cast<float>(i) / 10.f, 0.f));
    engine().Frame();
  }
  EXPECT_NEAR(std::remainder(TurnPlankYaw(*plank) - (c.startYaw - 0.4f * c.fingerPixels), 360.f), 0.f, 0.05f);
  EXPECT_GT(hero->clickTime, 0.03f) << "lifting the finger off the plank would be a tap";
  input().PointerUp(finger() + glm::vec2(c.fingerPixels, 0.f));
  engine().Frame();
  EXPECT_FALSE(hero->cannotRotate);
  engine().Frame(90);
  EXPECT_NEAR(std::remainder(TurnPlankYaw(*plank) - c.restYaw, 360.f), 0.f, 1e-3f);
  EXPECT_FALSE(plank->GetComponent<TurnSettle>()->settling());
  engine().Frame(10);
  EXPECT_EQ(hero->clickTime, 0.f) << "taps are taken again a second after the release";
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnSettleTest,
                         ::testing::Values(TurnSettleCase{"ALittleFallsBack", 0.f, -100.f, 0.f},
                                           TurnSettleCase{"PastHalfWayGoesOn", 0.f, -150.f, 90.f},
                                           TurnSettleCase{"OvershotComesBack", 0.f, -250.f, 90.f},
                                           TurnSettleCase{"TheOtherWay", 90.f, 300.f, 0.f},
                                           TurnSettleCase{"RoundThePointOfNoYaw", 170.f, -50.f, 180.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hp::test
