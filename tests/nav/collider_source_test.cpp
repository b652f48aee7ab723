// The navmesh is made from the level's solid colliders: tiles count; triggers, dynamic bodies
// and characters do not; a moved tile is noticed without being told.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hp
