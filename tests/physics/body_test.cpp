// Dynamic bodies: falling, landing and resting with one collision hook, gravity switched off,
// frozen axes, drag, and speeds, moves and kinds changed from game code.
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace hp::physics_test {
namespace {

using Log = std::vector<std::string>;
// The expected values below are worked out from these two, so they have to agree with the gravity
// and fixed step the engine uses. At 0.02 a step, 50 steps make one second.
constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

// Height after n steps of free fall from rest, stepped as the engine steps: speed first, then
// position.
float FallenAfter(int n) { return kG * kDt * kDt * static_cast<float>(n * (n + 1) / 2); }

// The pointers refer to objects in the scene built last. Tests that build their own scene set only
// the ones they need and leave the rest null.
struct PhysicsBodies : PhysicsTest {
  GameObject* floor = nullptr;
  GameObject* ball = nullptr;
  Rigidbody* body = nullptr;
  PhysicsProbe* floorProbe = nullptr;
  PhysicsProbe* ballProbe = nullptr;

  // The floor is 1 thick and centred on the origin, so its top is at 0.5, and a ball of radius 0.5
  // rests with its centre at y 1. Calling this again builds a new scene and replaces all the
  // pointers.
  void BuildFloorAndBall(glm::vec3 ballAt) {
    engine.BuildScene("S", [&](Scene& s) {
      floor = Make(s, "Floor", {0.f, 0.f, 0.f});
      AddBox(floor, {4.f, 1.f, 4.f});
      floorProbe = floor->AddComponent<PhysicsProbe>();
      ball = Make(s, "Ball", ballAt);
      AddSphere(ball, 0.5f);
      body = AddBody(ball);
      ballProbe = ball->AddComponent<PhysicsProbe>();
    });
  }
};

TEST_F(PhysicsBodies, SphereFallsLandsOnTheBoxWithOneCollisionAndStays) {
  BuildFloorAndBall({0.f, 3.f, 0.f});
  Steps(10);
  // Ten steps drop the ball 9.81 * 0.0004 * 55, about 0.216, to roughly 2.784. It is still clear
  // of the floor, so the log must be empty.
  EXPECT_NEAR(ball->transform().position().y, 3.f - FallenAfter(10), 1e-4f);
  EXPECT_NEAR(body->velocity.y, -kG * 10 * kDt, 1e-4f);
  EXPECT_EQ(ballProbe->log, Log{});

  // The whole fall of 2 takes about 0.64 seconds, which leaves more than a second for the ball to
  // settle.
  engine.Seconds(2.f);
  EXPECT_NEAR(ball->transform().position().y, 1.f, 0.02f) << "resting on the floor's top at 0.5";
  EXPECT_LT(glm::length(body->velocity), 0.05f);
  EXPECT_EQ(ballProbe->log, Log{"hit Floor"});
  EXPECT_EQ(floorProbe->log, Log{"hit Ball"});
  // Asserted rather than expected, because the next line indexes the first entry.
  ASSERT_EQ(ballProbe->collisions.size(), 1u);
  const Collision& onBall = ballProbe->collisions[0];
  EXPECT_EQ(onBall.collider.get(), floor->GetComponent<Collider>());
  // The floor has a collider but no Rigidbody, so the ball's side of the contact reports none.
  EXPECT_EQ(onBall.rigidbody.get(), nullptr);
  // Found within a step of fall (0.12 here) of the floor's top, under the ball.
  EXPECT_NEAR(onBall.point.y, 0.5f, 0.12f);
  EXPECT_NEAR(onBall.point.x, 0.f, 1e-3f);
  EXPECT_NEAR(onBall.point.z, 0.f, 1e-3f);
  EXPECT_NEAR(onBall.normal.y, 1.f, 1e-3f) << "from the floor towards the ball";
  const Collision& onFloor = floorProbe->collisions.at(0);
  EXPECT_EQ(onFloor.rigidbody.get(), body);
  EXPECT_EQ(onFloor.gameObject.get(), ball);
  // Each side gets the normal pointing towards itself, so the floor sees the opposite sign from
  // the ball.
  EXPECT_NEAR(onFloor.normal.y, -1.f, 1e-3f);

  engine.Seconds(3.f);
  EXPECT_NEAR(ball->transform().position().y, 1.f, 0.02f);
  EXPECT_EQ(ballProbe->log, Log{"hit Floor"}) << "resting is not a new contact";
}

// Each case runs for exactly one second, so a coasting body moves by its velocity: {1, 0, -2} ends
// at x 1, z -2. The ball starts high enough that no case reaches the floor.
TEST_F(PhysicsBodies, GravityAndFrozenAxesShapeTheMotion) {
  struct Case {
    const char* what;
    bool useGravity;
    int constraints;
    glm::vec3 velocity;
    glm::vec3 after;  // after 50 steps from (0, 10, 0)
  };
  // 9.81 * 0.0004 * 1275 is about 5.003, so a falling ball ends near y 4.997.
  const float fallen = FallenAfter(50);
  const Case cases[] = {
      {"gravity", true, Rigidbody::None, {0.f, 0.f, 0.f}, {0.f, 10.f - fallen, 0.f}},
      {"no gravity floats", false, Rigidbody::None, {0.f, 0.f, 0.f}, {0.f, 10.f, 0.f}},
      {"no gravity keeps its speed", false, Rigidbody::None, {1.f, 0.f, -2.f}, {1.f, 10.f, -2.f}},
      {"frozen y does not fall", true, Rigidbody::FreezePositionY, {0.f, 0.f, 0.f}, {0.f, 10.f, 0.f}},
      {"frozen x drops its x speed", true, Rigidbody::FreezePositionX, {2.f, 0.f, 3.f}, {0.f, 10.f - fallen, 3.f}},
      {"frozen rotation still falls", true, Rigidbody::FreezeRotation, {0.f, 0.f, 0.f}, {0.f, 10.f - fallen, 0.f}},
      {"all frozen", true, Rigidbody::FreezeAll, {1.f, 1.f, 1.f}, {0.f, 10.f, 0.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildFloorAndBall({0.f, 10.f, 0.f});
    body->useGravity = c.useGravity;
    body->constraints = c.constraints;
    body->velocity = c.velocity;
    Steps(50);
    const glm::vec3 p = ball->transform().position();
    EXPECT_NEAR(p.x, c.after.x, 1e-3f);
    EXPECT_NEAR(p.y, c.after.y, 1e-3f);
    EXPECT_NEAR(p.z, c.after.z, 1e-3f);
    // Constraints are bit flags, so one combined value can enter both checks. A frozen axis must
    // have its speed cleared to exactly zero, not merely be held in place.
    if (c.constraints & Rigidbody::FreezePositionX) {
      EXPECT_EQ(body->velocity.x, 0.f);
    }
    if (c.constraints & Rigidbody::FreezePositionY) {
      EXPECT_EQ(body->velocity.y, 0.f);
    }
  }
}

TEST_F(PhysicsBodies, DragTakesItsShareOfTheSpeedEachStep) {
  for (float drag : {0.f, 1.f, 5.f}) {
    SCOPED_TRACE("drag " + std::to_string(drag));
    BuildFloorAndBall({0.f, 10.f, 0.f});
    body->useGravity = false;
    body->drag = drag;
    body->velocity = {4.f, 0.f, 0.f};
    Steps(50);
    EXPECT_NEAR(body->velocity.x, 4.f * std::pow(1.f - drag * kDt, 50.f), 1e-3f);
  }
}

TEST_F(PhysicsBodies, MovedFromGameCodeItCarriesOnFromThere) {
  BuildFloorAndBall({0.f, 3.f, 0.f});
  engine.Seconds(2.f);
  ASSERT_EQ(ballProbe->log, Log{"hit Floor"});
  // Lifted and dropped again: a second landing.
  ball->transform().localPosition = {0.f, 4.f, 0.f};
  // Cleared so that the second fall starts from rest.
  body->velocity = glm::vec3(0.f);
  engine.Frame();
  EXPECT_GT(ball->transform().position().y, 3.9f);
  engine.Seconds(2.f);
  EXPECT_NEAR(ball->transform().position().y, 1.f, 0.02f);
  EXPECT_EQ(ballProbe->log, (Log{"hit Floor", "hit Floor"}));
  // Put beside the floor it falls past it.
  ball->transform().localPosition = {10.f, 1.f, 0.f};
  // The floor reaches only to x 2. A second of free fall from y 1 covers about 5, well past the -2
  // checked below.
  engine.Seconds(1.f);
  EXPECT_LT(ball->transform().position().y, -2.f);
  EXPECT_NEAR(ball->transform().position().x, 10.f, 1e-4f);
}

// The height is compared exactly while kinematic, since gravity must not touch it at all. Clearing
// the flag has to start the fall without the body being rebuilt.
TEST_F(PhysicsBodies, KinematicBodyHoldsStillUntilMadeDynamic) {
  BuildFloorAndBall({0.f, 3.f, 0.f});
  body->isKinematic = true;
  engine.Seconds(1.f);
  EXPECT_EQ(ball->transform().position().y, 3.f);
  body->isKinematic = false;
  engine.Seconds(2.f);
  EXPECT_NEAR(ball->transform().position().y, 1.f, 0.02f);
  EXPECT_EQ(ballProbe->log, Log{"hit Floor"});
}

TEST_F(PhysicsBodies, BodyGainsAndLosesCollidersWhileItRuns) {
  engine.BuildScene("S", [&](Scene& s) {
    floor = Make(s, "Floor", {0.f, 0.f, 0.f});
    AddBox(floor, {4.f, 1.f, 4.f});
    ball = Make(s, "Ball", {0.f, 3.f, 0.f});
    // Added with no collider on the object, so the first fall is the body's alone.
    body = AddBody(ball);
    ballProbe = ball->AddComponent<PhysicsProbe>();
  });
  Steps(10);
  EXPECT_NEAR(ball->transform().position().y, 3.f - FallenAfter(10), 1e-4f) << "a body needs no collider to fall";
  SphereCollider* sphere = AddSphere(ball, 0.5f);
  engine.Seconds(2.f);
  EXPECT_NEAR(ball->transform().position().y, 1.f, 0.02f);
  EXPECT_EQ(ballProbe->log, Log{"hit Floor"});
  // The ball is at rest by now, so losing its collider has to set it moving again without a push.
  sphere->SetEnabled(false);
  engine.Seconds(1.f);
  EXPECT_LT(ball->transform().position().y, -1.f) << "without its collider it drops through";
}

// The colliders sit on child objects while the body and the probe are on the parent.
TEST_F(PhysicsBodies, ChildCollidersMakeOneBodyThatLandsOnItsLowestPart) {
  // A body with a box below its origin, on a child object: it rests on the box, not its origin.
  engine.BuildScene("S", [&](Scene& s) {
    floor = Make(s, "Floor", {0.f, 0.f, 0.f});
    AddBox(floor, {4.f, 1.f, 4.f});
    ball = Make(s, "Crate", {0.f, 4.f, 0.f});
    body = AddBody(ball);
    ballProbe = ball->AddComponent<PhysicsProbe>();
    // The foot reaches 1.25 below the crate's origin: 1 for its offset and 0.25 for half its
    // height.
    AddBox(Make(s, "Foot", {0.f, -1.f, 0.f}, ball), glm::vec3(0.5f));
    // The head is above the origin and does not reach the floor, so the single logged hit comes
    // from the foot.
    AddSphere(Make(s, "Head", {0.f, 1.f, 0.f}, ball), 0.25f);
  });
  engine.Seconds(3.f);
  // Foot bottom on 0.5: foot centre at 0.75, crate origin one above.
  EXPECT_NEAR(ball->transform().position().y, 1.75f, 0.03f);
  EXPECT_EQ(ballProbe->log, Log{"hit Floor"}) << "the body hears about its child collider's contact";
}

}  // namespace
}  // namespace hp::physics_test
