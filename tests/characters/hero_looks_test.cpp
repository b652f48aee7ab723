// The hero's looks: the one stored as selected is the one he wears when he is made, each look is
// drawn in its own colours and outline, and the spawn's dissolve covers all of him, hair included.
#include "game/characters/hero_looks.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "game/characters/character_pictures.h"
#include "platform/render/components.h"
#include "platform/render/material_library.h"
#include "platform/render/render_frame.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

GameObject* MakeHero(Scene& s, float dissolve = 0.f, int look = -1) {
  GameObject* hero = s.CreateObject("Hero");
  auto* r = hero->AddComponent<SkinnedMeshRenderer>();
  r->mesh = "capsule";
  r->materials = {Material{}, Material{}};
  for (Material& m : r->materials) m.SetFloat("_TimeOffs", dissolve);
  auto* l = hero->AddComponent<HeroLook>();
  l->followSelection = look < 0;
  if (look >= 0) l->look = look;
  return hero;
}

TEST(HeroLooks, TheLevelsHeroWearsTheStoredSelectionAndAnUnknownOneIsTheFirstLook) {
  struct Case {
    std::optional<int> stored;
    int worn;
  };
  for (Case c : {Case{std::nullopt, 0}, {1, 1}, {3, 3}, {4, 0}, {-2, 0}}) {
    test::TestEngine engine;
    if (c.stored) engine.prefs().SetInt("Selected Character", *c.stored);
    GameObject* hero = nullptr;
    engine.BuildScene("Level Game", [&](Scene& s) { hero = MakeHero(s); });
    EXPECT_EQ(hero->GetComponent<HeroLook>()->look, c.worn) << (c.stored ? *c.stored : -1);
  }
}

TEST(HeroLooks, EachLookIsDrawnInItsOwnColoursAndShapeAndDissolvesWhole) {
  test::TestEngine engine;
  const MaterialLibrary lib;
  std::set<std::vector<float>> bodies;
  std::set<std::size_t> partCounts;
  for (int look = 0; look < kHeroLookCount; ++look) {
    Scene& s = engine.NewScene();
    MakeHero(s, 0.6f, look);
    const RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
    ASSERT_GT(f.items.size(), 8u) << "hair on top of body, head, eyes, feet and arms";
    const HeroLookStyle& style = HeroLookAt(look);
    // The body wears the look's top, and every part (hair too) dissolves with the model.
    EXPECT_EQ(glm::vec3(f.items[0].material.color), glm::vec3(style.top)) << style.name;
    bool hair = false;
    for (const RenderItem& item : f.items) {
      EXPECT_FLOAT_EQ(item.material.dissolve, 0.6f) << style.name;
      hair |= glm::vec3(item.material.color) == glm::vec3(style.hair);
    }
    EXPECT_TRUE(hair) << style.name;
    const glm::vec4 c = f.items[0].material.color;
    bodies.insert({c.r, c.g, c.b});
    partCounts.insert(f.items.size());
  }
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kHeroLookCount));
  EXPECT_EQ(partCounts.size(), static_cast<std::size_t>(kHeroLookCount)) << "each hair is its own shape";
}

TEST(HeroLooks, EveryLookHasAPortraitInItsColours) {
  for (int look = 0; look < kHeroLookCount; ++look) {
    const HeroLookStyle& style = HeroLookAt(look);
    const auto picture = DrawCharacterPicture(std::string("Hero ") + style.name + " Portrait");
    ASSERT_TRUE(picture) << style.name;
    // The shoulders at the bottom middle wear the look's top.
    const int x = picture->width / 2, y = picture->height * 88 / 100;
    const std::uint8_t* px = &picture->rgba[static_cast<std::size_t>((y * picture->width + x) * 4)];
    EXPECT_NEAR(px[0] / 255.f, style.top.r, 0.03f) << style.name;
    EXPECT_NEAR(px[1] / 255.f, style.top.g, 0.03f) << style.name;
    EXPECT_NEAR(px[2] / 255.f, style.top.b, 0.03f) << style.name;
  }
  EXPECT_EQ(DrawCharacterPicture("Hero Nobody Portrait"), nullptr);
}

}  // namespace
}  // namespace hp
