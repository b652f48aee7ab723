// The character motor: the fall, the landing that hands the character to its controller, and the
// walk it makes of a velocity (turning, body speed, animation parameters, ground following).
#include "tests/characters/character_fixture.h"

namespace hp::test {
namespace {

class CharactersMotor : public CharacterTest {
 protected:
  // A 6×6 floor with its top at 0 and a character dropped onto its middle from 1.5 up.
  void DropOnFloor(bool isPlayer = false) {
    Build([&](Scene& s) {
      AddFloor(s, "Floor", {0.f, 0.f}, {6.f, 6.f});
      guy = AddCharacter(s, "Guy", {0.f, 1.5f, 0.f}, isPlayer);
    });
    tpc = guy->GetComponent<ThirdPersonCharacter>();
    rb = guy->GetComponent<Rigidbody>();
    nav = guy->GetComponent<NavMeshAgent>();
    anim = guy->GetComponent<Animator>();
    pc = guy->GetComponent<PlayerController>();
  }
  bool Landed(float seconds = 3.f) {
    return RunUntil([&] { return tpc->isOnGround; }, seconds);
  }

  GameObject* guy = nullptr;
  ThirdPersonCharacter* tpc = nullptr;
  Rigidbody* rb = nullptr;
  NavMeshAgent* nav = nullptr;
  Animator* anim = nullptr;
  PlayerController* pc = nullptr;
};

TEST_F(CharactersMotor, FallsStraightAndLandsOnTheFloorWithTheLandingStep) {
  DropOnFloor();
  // Given a way to walk while still in the air, he does not take it before landing.
  engine().Frame();
  ASSERT_TRUE(nav->SetDestination({2.f, 0.f, 2.f}));
  bool sawAirborne = false;
  while (!tpc->isOnGround && Time::time() < 3.f) {
    const glm::vec3 at = guy->transform().position();
    EXPECT_NEAR(at.x, 0.f, 1e-4f);
    EXPECT_NEAR(at.z, 0.f, 1e-4f);
    if (at.y > 0.1f) {
      sawAirborne = true;
      EXPECT_FALSE(anim->GetBool("OnGround"));
    }
    engine().Frame();
  }
  ASSERT_TRUE(tpc->isOnGround);
  EXPECT_TRUE(sawAirborne);
  EXPECT_NEAR(guy->transform().position().y, 0.f, 1e-4f) << "feet on the floor's top";
  EXPECT_EQ(rb->constraints, Rigidbody::FreezePositionY | Rigidbody::FreezeRotation);
  EXPECT_TRUE(anim->GetBool("OnGround"));
  // The landing placed the agent afresh: the way asked for in the air is gone.
  EXPECT_TRUE(nav->enabled());
  EXPECT_FALSE(nav->hasPath());
  engine().Seconds(1.f);
  EXPECT_NEAR(Flat(guy->transform().position(), {0.f, 0.f, 0.f}), 0.f, 1e-4f);
  EXPECT_TRUE(nav->isOnNavMesh());
}

TEST_F(CharactersMotor, FallingSetsTheAirborneParameters) {
  DropOnFloor();
  ASSERT_TRUE(RunUntil([&] { return rb->velocity.y < -1.f; }, 1.f));
  engine().Frame();
  EXPECT_FALSE(anim->GetBool("OnGround"));
  EXPECT_LT(anim->GetFloat("Jump"), -1.f) << "the fall speed";
  EXPECT_FALSE(anim->GetBool("Crouch"));
}

TEST_F(CharactersMotor, TheLandingSwitchesTheControllerOnAndHappensOnce) {
  DropOnFloor();
  pc->SetEnabled(false);  // nobody steps the motor but this test
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      tpc->Move(glm::vec3(0.f), false, false);
      engine().Frame();
    }
  };
  for (int i = 0; i < 180 && !tpc->isOnGround; ++i) step(1);
  ASSERT_TRUE(tpc->isOnGround);
  EXPECT_TRUE(pc->enabled());

  // Whatever is changed afterwards, a grounded step does not land him again.
  pc->SetEnabled(false);
  nav->SetEnabled(false);
  rb->constraints = Rigidbody::None;
  step(30);
  EXPECT_FALSE(pc->enabled());
  EXPECT_FALSE(nav->enabled());
  EXPECT_EQ(rb->constraints, Rigidbody::None);
}

TEST_F(CharactersMotor, WalksTheAgentsWayFacingWhereHeGoes) {
  DropOnFloor();
  ASSERT_TRUE(Landed());
  engine().Frame();
  const glm::vec3 target{2.f, 0.f, -2.f};
  ASSERT_TRUE(nav->SetDestination(target));
  float topForward = 0.f;
  ASSERT_TRUE(RunUntil(
      [&] {
        topForward = std::max(topForward, anim->GetFloat("Forward"));
        return nav->remainingDistance() <= nav->stoppingDistance;
      },
      4.f));
  EXPECT_GT(topForward, 0.9f) << "at full speed the walk plays at full forward";
  EXPECT_LT(Flat(guy->transform().position(), target), nav->stoppingDistance + 0.02f);
  EXPECT_NEAR(guy->transform().position().y, 0.f, 1e-4f);
  // He turned to face his way: south-east.
  const glm::vec3 f = guy->transform().forward();
  EXPECT_GT(glm::dot(glm::normalize(glm::vec3(f.x, 0.f, f.z)), glm::normalize(glm::vec3(1.f, 0.f, -1.f))), 0.99f);
  engine().Seconds(0.5f);
  EXPECT_EQ(anim->GetFloat("Forward"), 0.f) << "standing";
  EXPECT_LT(Flat(rb->velocity, glm::vec3(0.f)), 1e-4f);
}

TEST_F(CharactersMotor, TurnsAtItsTurnSpeedNotAtOnce) {
  DropOnFloor();
  ASSERT_TRUE(Landed());
  tpc->stationaryTurnSpeed = 90.f;
  tpc->movingTurnSpeed = 90.f;
  pc->SetEnabled(false);
  // Facing +z, told to go -x: a quarter turn at 90°/s takes a second.
  guy->transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
  for (int i = 0; i < 30; ++i) {
    tpc->Move({-1.f, 0.f, 0.f}, false, false);
    engine().Frame();
  }
  const glm::vec3 half = guy->transform().forward();
  EXPECT_NEAR(glm::degrees(std::atan2(half.x, half.z)), -45.f, 2.f);
  for (int i = 0; i < 60; ++i) {
    tpc->Move({-1.f, 0.f, 0.f}, false, false);
    engine().Frame();
  }
  const glm::vec3 done = guy->transform().forward();
  EXPECT_NEAR(glm::degrees(std::atan2(done.x, done.z)), -90.f, 0.5f);
}

// The ground ray skips his own collider and trigger volumes, and the feet follow a small step.
TEST_F(CharactersMotor, StandsOnSolidGroundOnlyAndWalksUpASmallStep) {
  Build([&](Scene& s) {
    AddFloor(s, "Low", {0.f, 0.f}, {2.f, 2.f}, 0.f);
    AddFloor(s, "High", {2.f, 0.f}, {2.f, 2.f}, 0.25f);
    GameObject* volume = s.CreateObject("Volume");
    volume->transform().localPosition = {0.f, 0.6f, 0.f};
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2.f, 0.2f, 2.f};
    guy = AddCharacter(s, "Guy", {0.f, 1.5f, 0.f}, false);
  });
  tpc = guy->GetComponent<ThirdPersonCharacter>();
  nav = guy->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(Landed());
  EXPECT_NEAR(guy->transform().position().y, 0.f, 1e-4f) << "fell through the trigger volume";
  engine().Frame();
  ASSERT_TRUE(nav->SetDestination({2.f, 0.25f, 0.f}));
  ASSERT_TRUE(RunUntil([&] { return nav->remainingDistance() <= nav->stoppingDistance; }, 4.f));
  EXPECT_GT(guy->transform().position().x, 1.5f);
  EXPECT_NEAR(guy->transform().position().y, 0.25f, 1e-3f);
}

TEST_F(CharactersMotor, SwitchingTheControllerOffStopsHimWhereHeIs) {
  DropOnFloor();
  ASSERT_TRUE(Landed());
  engine().Frame();
  ASSERT_TRUE(nav->SetDestination({2.5f, 0.f, 0.f}));
  engine().Seconds(0.3f);
  ASSERT_GT(Flat(rb->velocity, glm::vec3(0.f)), 1.f);
  pc->SetEnabled(false);
  const glm::vec3 at = guy->transform().position();
  engine().Seconds(1.f);
  EXPECT_LT(Flat(guy->transform().position(), at), 0.08f) << "at most the step already under way";
  EXPECT_EQ(anim->GetFloat("Forward"), 0.f);
}

}  // namespace
}  // namespace hp::test
