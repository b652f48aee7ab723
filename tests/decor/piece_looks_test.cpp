// The looks laid on a level's pieces as it loads: what moves shows its travel, a switch and the
// piece it drives share a mark no other pair has, rocks turn to boulders, and nothing that the
// game plays on (colliders, positions, sizes) changes.
#include "game/decor/piece_looks.h"

#include <gtest/gtest.h>

#include <set>

#include "game/puzzle/object_drag_script.h"
#include "game/puzzle/pillars.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

class PieceLooksTest : public ::testing::Test {
 protected:
  TestEngine engine;
  Scene* scene = nullptr;
  GameObject *pillar = nullptr, *platform = nullptr, *rock = nullptr, *tile = nullptr;
  GameObject* movers[2] = {};
  GameObject* switches[2] = {};

  GameObject* Box(const std::string& name, GameObject* parent, glm::vec3 at, glm::vec3 size, const char* material) {
    GameObject* g = scene->CreateObject(name, parent);
    g->transform().localPosition = at;
    g->AddComponent<BoxCollider>()->size = size;
    GameObject* model = scene->CreateObject("Model", g);
    model->transform().localScale = size;
    auto* r = model->AddComponent<MeshRenderer>();
    r->materials[0].name = material;
    return g;
  }

  void SetUp() override {
    scene = &engine.BuildScene("Pieces", [&](Scene& s) {
      scene = &s;
      GameObject* root = s.CreateObject("Level 9");
      root->transform().localPosition = {160.f, 0.f, 0.f};
      pillar = Box("Pillar A", root, {2.f, -1.f, 0.f}, {2.f, 2.4f, 2.f}, "Pillar Glow");
      pillar->AddComponent<ObjectDragScript>()->alongY = true;
      platform = Box("Ferry", root, {-2.f, 0.f, 0.f}, {2.f, 0.4f, 2.f}, "Platform Glow");
      platform->AddComponent<ObjectDragScript>()->alongX = true;
      for (int i = 0; i < 2; ++i) {
        movers[i] = Box("Landing " + std::to_string(i), root, {0.f, -2.f, 2.f * static_cast<float>(i)},
                        {2.f, 2.4f, 2.f}, "Pillar Stone");
        auto* mover = movers[i]->AddComponent<PillarsMovementScript>();
        mover->startPosition = movers[i]->transform().localPosition;
        mover->endPosition = mover->startPosition + glm::vec3(0.f, 1.f, 0.f);
        switches[i] = s.CreateObject("Switch " + std::to_string(i), root);
        switches[i]->transform().localPosition = {-4.f, 0.2f, 2.f * static_cast<float>(i)};
        switches[i]->AddComponent<BoxCollider>()->isTrigger = true;
        auto* trigger = switches[i]->AddComponent<PillarAndPlayerTrigger>();
        trigger->onPlayerEnter.entries.push_back({movers[i], "PillarsMovementScript", "MoveToEnd", nullptr});
      }
      rock = s.CreateObject("Rock 1", root);
      rock->tag = "Nonwalkable";
      rock->AddComponent<BoxCollider>();
      rock->AddComponent<MeshRenderer>()->materials[0].name = "Terracotta Rock";
      GameObject* ground = s.CreateObject("Ground", root);
      ground->transform().localPosition = {0.f, -2.5f, 0.f};
      ground->transform().localScale = {14.f, 0.5f, 8.f};
      ground->AddComponent<BoxCollider>();
      tile = s.CreateObject("Tile A", root);
      tile->tag = "Walkable";
      tile->AddComponent<BoxCollider>();
      tile->AddComponent<MeshRenderer>()->materials[0].name = "Grass Tile";
    });
  }

  static const GameObject* LookOf(const GameObject& piece) { return piece.Find(kPieceLookName); }
  static const MeshRenderer* Mark(const GameObject& holder) {
    const GameObject* mark = holder.Find("Mark");
    return mark ? mark->GetComponent<MeshRenderer>() : nullptr;
  }
};

TEST_F(PieceLooksTest, WhatMovesShowsItsTravelAndNothingPlayedOnChanges) {
  std::vector<std::pair<const GameObject*, glm::mat4>> before;
  std::size_t colliders = 0;
  for (const auto& o : scene->objects()) {
    before.push_back({o.get(), o->transform().WorldMatrix()});
    colliders += o->GetComponent<Collider>() ? 1 : 0;
  }
  DressPieces(*scene);

  // A dragged pillar is a grooved column with arrows both ways; a platform has one on top.
  EXPECT_EQ(pillar->Find("Model")->GetComponent<MeshRenderer>()->mesh, "pillar");
  EXPECT_EQ(platform->Find("Model")->GetComponent<MeshRenderer>()->mesh, "box");
  ASSERT_TRUE(LookOf(*pillar) && LookOf(*platform) && LookOf(*movers[0]));
  EXPECT_EQ(LookOf(*pillar)->children().size(), 4u);
  for (const GameObject* arrow : LookOf(*pillar)->children())
    EXPECT_EQ(arrow->GetComponent<MeshRenderer>()->mesh, "double arrow");
  EXPECT_EQ(LookOf(*platform)->Find("Arrow")->GetComponent<MeshRenderer>()->mesh, "double arrow");
  // A piece that moves by itself points the one way it goes.
  EXPECT_EQ(LookOf(*movers[0])->Find("Arrow 1")->GetComponent<MeshRenderer>()->mesh, "arrow");
  // A rock in the way is a boulder; a tile stays a tile.
  EXPECT_EQ(rock->GetComponent<MeshRenderer>()->mesh, "rock");
  EXPECT_EQ(tile->GetComponent<MeshRenderer>()->mesh, "box");

  // Every new part is a look only: a renderer, no collider, no shadow of its own; nothing that
  // was there moved.
  std::size_t after = 0;
  for (const auto& o : scene->objects()) {
    after += o->GetComponent<Collider>() ? 1 : 0;
    const bool old = std::any_of(before.begin(), before.end(), [&](auto& b) { return b.first == o.get(); });
    if (old) continue;
    if (auto* r = o->GetComponent<MeshRenderer>()) {
      EXPECT_FALSE(r->castShadows) << o->Path();
    }
    EXPECT_FALSE(o->GetComponent<Collider>()) << o->Path();
  }
  EXPECT_EQ(after, colliders);
  for (auto& [object, world] : before) EXPECT_EQ(object->transform().WorldMatrix(), world) << object->Path();
}

TEST_F(PieceLooksTest, ASwitchAndItsPieceShareAMarkThatNoOtherPairHas) {
  DressPieces(*scene);
  std::set<std::string> shapes;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const GameObject* atSwitch = scene->FindPath("/Level 9/Switch " + std::to_string(i) + " Mark");
    ASSERT_TRUE(atSwitch);
    const MeshRenderer* onSwitch = Mark(*atSwitch);
    const MeshRenderer* onPiece = Mark(*LookOf(*movers[i]));
    ASSERT_TRUE(onSwitch && onPiece);
    EXPECT_EQ(onSwitch->mesh, onPiece->mesh);
    EXPECT_EQ(onSwitch->materials[0].color, onPiece->materials[0].color);
    shapes.insert(onSwitch->mesh);
    // The switch's mark lies on the switch, just above it.
    const glm::vec3 d = atSwitch->transform().position() - switches[i]->transform().position();
    EXPECT_NEAR(glm::length(glm::vec2(d.x, d.z)), 0.f, 1e-4f);
    EXPECT_GT(d.y, 0.f);
    EXPECT_LT(d.y, 0.1f);
  }
  EXPECT_EQ(shapes.size(), 2u) << "each pair its own shape, not only its own colour";
  EXPECT_FALSE(Mark(*LookOf(*pillar))) << "a dragged piece has no switch";
}

// Each piece has a soft shadow on the ground: round a column where it stands, under a platform
// wherever it slides.
TEST_F(PieceLooksTest, APieceHasAShadowOnTheGroundUnderIt) {
  DressPieces(*scene);
  const GameObject* column = scene->FindPath("/Level 9/Pillar A Ground Shadow");
  ASSERT_TRUE(column);
  EXPECT_NEAR(column->transform().position().y, -2.25f, 0.03f);
  EXPECT_NEAR(column->transform().position().x, pillar->transform().position().x, 1e-4f);
  const GameObject* under = LookOf(*platform)->Find("Ground Shadow");
  ASSERT_TRUE(under);
  EXPECT_NEAR(under->transform().position().y, -2.25f, 0.03f);
  platform->transform().localPosition.x += 2.f;
  EXPECT_NEAR(under->transform().position().x, platform->transform().position().x, 1e-4f) << "it slides along";
  EXPECT_EQ(under->GetComponent<MeshRenderer>()->materials[0].name, "Contact Shadow");
}

TEST_F(PieceLooksTest, DressingTwiceAddsNothing) {
  DressPieces(*scene);
  const std::size_t count = scene->objects().size();
  DressPieces(*scene);
  EXPECT_EQ(scene->objects().size(), count);
}

}  // namespace
}  // namespace hp::test
