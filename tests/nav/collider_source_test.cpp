// The navmesh is made from the level's solid colliders: tiles count; triggers, dynamic bodies
// and characters do not; a moved tile is noticed without being told; a piece on the move is no
// ground until it rests.
#include <gtest/gtest.h>

#include <vector>

#include "platform/nav/collider_sources.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

struct NavColliders : ::testing::Test {
  GameObject* Tile(const char* name, glm::vec3 at) {
    GameObject* g = scene->CreateObject(name);
    g->transform().localPosition = at;
    g->transform().localScale = {2.f, 0.2f, 2.f};
    g->AddComponent<BoxCollider>();
    return g;
  }
  bool Walkable(glm::vec3 p) {
    glm::vec3 out;
    return engine->Module<NavSystem>().SamplePosition(p, 0.3f, out);
  }
  test::TestEngine engine;
  Scene* scene = &engine.NewScene();
};

TEST_F(NavColliders, SolidStillCollidersAreGroundAndOthersAreNot) {
  Tile("A", {0, -0.1f, 0});
  GameObject* trigger = Tile("Zone", {4, -0.1f, 0});
  trigger->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* falling = Tile("Crate", {8, -0.1f, 0});
  falling->AddComponent<Rigidbody>()->useGravity = false;
  GameObject* hero = Tile("Hero", {12, -0.1f, 0});
  hero->AddComponent<NavMeshAgent>();
  engine.Frame();
  EXPECT_TRUE(Walkable({0, 0, 0}));
  EXPECT_FALSE(Walkable({4, 0, 0}));
  EXPECT_FALSE(Walkable({8, 0, 0}));
  EXPECT_FALSE(Walkable({12, 0, 0}));
}

TEST_F(NavColliders, AMovedTileIsBakedAgainWithinAFrame) {
  Tile("A", {0, -0.1f, 0});
  GameObject* b = Tile("B", {6, -0.1f, 0});
  engine.Frame();
  EXPECT_TRUE(Walkable({6, 0, 0}));
  b->transform().localPosition = {2, -0.1f, 0};
  engine.Frame();
  EXPECT_FALSE(Walkable({6, 0, 0}));
  EXPECT_TRUE(Walkable({2.5f, 0, 0}));
  glm::vec3 corners[16];
  int count = 0;
  EXPECT_EQ(engine->Module<NavSystem>().FindPath({-0.5f, 0, 0}, {2.5f, 0, 0}, corners, count), NavStatus::Complete);
}

// Two banks with a gap between them, and a platform that glides in from the side to bridge it:
// 3 units in 30 equal steps, a frame each.
struct NavGlide : NavColliders {
  static constexpr glm::vec3 kFrom{2, -0.1f, -3}, kTo{2, -0.1f, 0};
  static constexpr int kSteps = 30;
  GameObject* platform = nullptr;
  void SetUp() override {
    Tile("West", {0, -0.1f, 0});
    Tile("East", {4, -0.1f, 0});
    platform = Tile("Platform", kFrom);
  }
  glm::vec3 Along(int step) const { return kFrom + (kTo - kFrom) * (static_cast<float>(step) / kSteps); }
  NavSystem& nav() { return engine->Module<NavSystem>(); }
  NavStatus WayAcross() {
    glm::vec3 corners[16];
    int count = 0;
    return nav().FindPath({-0.5f, 0, 0}, {4.5f, 0, 0}, corners, count);
  }
};

TEST_F(NavGlide, APieceOnTheMoveIsNoGroundAndIsBakedOnceItRests) {
  engine.Frame();
  ASSERT_TRUE(Walkable({2, 0, -3}));
  ASSERT_NE(WayAcross(), NavStatus::Complete) << "the gap is not bridged yet";
  const auto before = nav().bakeCount();
  for (int step = 1; step <= kSteps; ++step) {
    platform->transform().localPosition = Along(step);
    engine.Frame();
    const glm::vec3 at = Along(step) + glm::vec3(0, 0.1f, 0);
    (void)nav().mesh();      // asked every frame, as a walking agent asks
    if (step < 3) continue;  // its first steps are baked as they come
    // Neither where it was nor where it is now: a way over it would lead where it will not be.
    EXPECT_FALSE(Walkable({2, 0, -3})) << "step " << step;
    EXPECT_FALSE(Walkable(at)) << "step " << step;
    EXPECT_NE(WayAcross(), NavStatus::Complete) << "step " << step;
  }
  EXPECT_LE(nav().bakeCount() - before, 4u) << "the glide was baked frame by frame";
  engine.Frame();  // still for a frame: ground again, and it now bridges the banks
  EXPECT_TRUE(Walkable({2, 0, 0}));
  EXPECT_FALSE(Walkable({2, 0, -3}));
  EXPECT_EQ(WayAcross(), NavStatus::Complete);

  // What the glide left is what a bake from nothing gives.
  std::vector<NavBox> solids;
  CollectColliderSolids(solids);
  NavMesh fresh;
  ASSERT_EQ(fresh.Bake(solids, {}, nav().settings()), NavStatus::Complete);
  EXPECT_EQ(nav().mesh().polyCount(), fresh.polyCount());
  EXPECT_EQ(nav().mesh().tileCount(), fresh.tileCount());
  glm::vec3 ours[16], theirs[16];
  int oursCount = 0, theirsCount = 0;
  ASSERT_EQ(nav().FindPath({-0.5f, 0, 0}, {4.5f, 0, 0}, ours, oursCount), NavStatus::Complete);
  ASSERT_EQ(fresh.FindPath({-0.5f, 0, 0}, {4.5f, 0, 0}, theirs, theirsCount), NavStatus::Complete);
  ASSERT_EQ(oursCount, theirsCount);
  for (int i = 0; i < oursCount; ++i) EXPECT_LT(glm::distance(ours[i], theirs[i]), 1e-4f) << "corner " << i;
}

// A hero sent across while the platform glides in waits at the edge of his bank, and goes on
// over it once it is in place.
TEST_F(NavGlide, ATapDuringTheGlideDoesNotRouteOverItsPath) {
  GameObject* hero = scene->CreateObject("Hero");
  hero->transform().localPosition = {0.5f, 0, 0};
  auto* agent = hero->AddComponent<NavMeshAgent>();
  engine.Frame(2);
  for (int step = 1; step <= kSteps; ++step) {
    platform->transform().localPosition = Along(step);
    if (step == 3) agent->SetDestination({4.5f, 0, 0});
    engine.Frame();
    EXPECT_LT(hero->transform().position().x, 1.f) << "off his bank at step " << step;
  }
  engine.Seconds(4.f);
  EXPECT_GT(hero->transform().position().x, 4.f) << "never crossed once the platform had docked";
}

// Moves too small or too short to be a glide keep the piece ground all along, where it is.
TEST_F(NavGlide, APieceThatOnlyStirsOrJumpsOnceStaysGround) {
  struct Case {
    const char* what;
    std::vector<glm::vec3> places;  // one a frame
  };
  const Case cases[] = {
      {"a settle of a few millimetres",
       {{2.003f, -0.1f, 0}, {2.006f, -0.1f, 0}, {2.008f, -0.1f, 0}, {2.009f, -0.1f, 0}}},
      {"put at the east bank in one step", {{4, -0.1f, 0}, {4, -0.1f, 0}}},
  };
  for (const Case& c : cases) {
    platform->transform().localPosition = kFrom;
    engine.Frame(2);
    for (const glm::vec3& p : c.places) {
      platform->transform().localPosition = p;
      engine.Frame();
      EXPECT_TRUE(Walkable(p + glm::vec3(0, 0.1f, 0))) << c.what << " at x " << p.x;
    }
  }
}

}  // namespace
}  // namespace hp
