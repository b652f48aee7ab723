// The cameras of the shipped level scene: the level's overview camera is shown first and hands
// back to the gameplay rig, which orbits the selected level with the whole way in view and puts
// the main camera there; a drag over the level turns it instead of sending the hero.
#include <gtest/gtest.h>

#include "game/camera/gameplay_camera_controller.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/screen.h"
#include "tests/characters/character_fixture.h"

namespace hp::test {
namespace {

class ShippedCameras : public CharacterTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedCameras, TheRigOrbitsTheLevelAndADragOverItTurnsTheView) {
  Screen::SetSize(1080, 1920);
  const int level = GetParam();
  LoadLevel(level);
  const std::string root = "/Level " + std::to_string(level);
  engine().Seconds(1.f);
  CameraBrain* brain = CameraBrain::Current();
  ASSERT_NE(brain, nullptr);
  ASSERT_NE(brain->activeCamera(), nullptr);
  EXPECT_EQ(brain->activeCamera()->gameObject().Path(), root + "/Cameras/Overview Camera");
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_LT(glm::distance(Camera::main()->transform().position(), brain->activeCamera()->Pose().position), 1e-4f)
      << "the overview is on screen";
  ASSERT_TRUE(RunUntilLanded());
  engine().Seconds(5.f);  // past the level's overview time and the blend back
  GameplayCameraController* cams = GameplayCameraController::instance.get();
  ASSERT_NE(cams, nullptr);
  FreeLookCamera* rig = cams->freeLookCamera.get();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(brain->activeCamera(), rig);
  EXPECT_FALSE(brain->blending());
  EXPECT_EQ(rig->follow.get(), Find(root + "/Cameras"));
  EXPECT_FLOAT_EQ(rig->yAxis.value, cams->cameras[static_cast<std::size_t>(level)].yAxisRotation);
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().Path(), "/Main Camera");
  EXPECT_LT(glm::distance(main->transform().position(), rig->Pose().position), 1e-4f);
  // The level's root is in view, in front of the camera.
  const glm::vec3 onScreen = main->WorldToScreenPoint(Find(root)->transform().position());
  EXPECT_GT(onScreen.z, 0.f);
  EXPECT_GT(onScreen.x, 0.f);
  EXPECT_LT(onScreen.x, 1080.f);
  EXPECT_GT(onScreen.y, 0.f);
  EXPECT_LT(onScreen.y, 1920.f);
  // The whole way is in the picture, clear of the screen's edges: the hero where he starts and
  // his partner at the goal.
  for (const GameObject* end : {Find("/Hero"), Find(root + "/Goal")}) {
    ASSERT_NE(end, nullptr);
    const glm::vec3 p = main->WorldToScreenPoint(end->transform().position());
    EXPECT_GT(p.x, 40.f) << end->Path();
    EXPECT_LT(p.x, 1040.f) << end->Path();
    EXPECT_GT(p.y, 200.f) << end->Path();
    EXPECT_LT(p.y, 1700.f) << end->Path();
  }

  const float x0 = rig->xAxis.value;
  // Low on the screen, over the near tiles: clear of the pieces, which a press would take.
  const glm::vec2 at{540.f, 1500.f};
  input().PointerDown(at);
  engine().Frame();
  for (int i = 1; i <= 4; ++i) {
    input().PointerMove(at + glm::vec2(96.f * static_cast<float>(i), 0.f));
    engine().Frame();
  }
  input().PointerUp(at + glm::vec2(384.f, 0.f));
  engine().Frame();
  EXPECT_NEAR(rig->xAxis.value, x0 + 2.f * rig->xAxis.gain, 1e-3f) << "two units of drag";
  EXPECT_FALSE(agent()->hasPath()) << "a drag is not a tap";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedCameras, ::testing::Values(1, 2, 3, 4, 5, 6));

// The last level's ending: when the hero reaches the goal, the orbit camera takes the view from
// the rig and circles the couple slowly at its distance, keeping them in the middle of the screen.
TEST_F(CharacterTest, TheLastLevelsOrbitCameraCirclesTheKiss) {
  Screen::SetSize(1080, 1920);
  LoadLevel(50);
  ASSERT_TRUE(RunUntilLanded());
  engine().Seconds(4.f);
  GameObject* orbit = Find("/Level 50/Ending Orbit");
  GameObject* goal = Find("/Level 50/Goal");
  ASSERT_NE(orbit, nullptr);
  ASSERT_NE(goal, nullptr);
  EXPECT_FALSE(orbit->activeInHierarchy()) << "the ending's camera waits for the goal";
  // The last step of the way, onto the partner's tile and into the goal.
  ASSERT_TRUE(agent()->Warp(goal->transform().position() + glm::vec3(0.f, 0.f, -0.75f)));
  ASSERT_TRUE(agent()->SetDestination(goal->transform().position()));
  engine().Seconds(3.f);
  ASSERT_TRUE(orbit->activeInHierarchy()) << "the goal's camera volume switches the orbit on";
  CameraBrain* brain = CameraBrain::Current();
  ASSERT_NE(brain, nullptr);
  ASSERT_NE(brain->activeCamera(), nullptr);
  EXPECT_EQ(brain->activeCamera()->gameObject().Path(), "/Level 50/Ending Orbit");
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  auto flat = [&] {
    glm::vec3 d = main->transform().position() - goal->transform().position();
    return glm::normalize(glm::vec2(d.x, d.z));
  };
  const glm::vec2 before = flat();
  engine().Seconds(4.f);
  const glm::vec2 after = flat();
  const float turned = glm::degrees(std::acos(glm::clamp(glm::dot(before, after), -1.f, 1.f)));
  EXPECT_GT(turned, 20.f) << "it turns round the couple by itself";
  EXPECT_LT(turned, 120.f) << "slowly";
  const float distance = glm::distance(main->transform().position(), goal->transform().position());
  EXPECT_GT(distance, 6.f);
  EXPECT_LT(distance, 13.f);
  const glm::vec3 p = main->WorldToScreenPoint(goal->transform().position());
  EXPECT_GT(p.z, 0.f);
  EXPECT_NEAR(p.x, 540.f, 200.f);
  EXPECT_NEAR(p.y, 960.f, 400.f);
}

}  // namespace
}  // namespace hp::test
