// The characters' figures as the renderer collects them: their size, their motion from the
// animation parameters, and a model switched in below its character.
#include "game/characters/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "game/characters/hero_looks.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/material_library.h"
#include "platform/render/render_frame.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

class CharacterFigures : public ::testing::Test {
 protected:
  CharacterFigures() {
    std::ofstream(dir.path() / "materials.json") << R"({
      "default": {"color": [0.5, 0.5, 0.5, 1]},
      "materials": {"Grass Tile": {"color": [0.2, 0.8, 0.2, 1]}}
    })";
    EXPECT_EQ(lib.Load(dir.path() / "materials.json"), "");
  }

  GameObject* Object(Scene& s, const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject* g = s.CreateObject(name, parent);
    g->transform().localPosition = at;
    return g;
  }

  test::TempDir dir;
  MaterialLibrary lib;
  test::TestEngine engine;
};

TEST_F(CharacterFigures, CharactersStandOnTheirOriginAsTallAsTheirCapsule) {
  Scene& s = engine.NewScene();
  GameObject* hero = Object(s, "Hero", {3.f, 0.2f, 0.f});
  auto* r = hero->AddComponent<SkinnedMeshRenderer>();
  r->mesh = "capsule";
  r->materials = {Material{}, Material{}};
  r->materials[0].name = "Grass Tile";
  r->materials[0].SetFloat("_TimeOffs", 0.4f);
  r->materials[1].SetFloat("_TimeOffs", 0.4f);
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->center = {0.f, 0.8f, 0.f};
  capsule->height = 1.6f;
  capsule->radius = 0.25f;
  RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_GE(f.items.size(), 2u);
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const RenderItem& item : f.items) {
    EXPECT_EQ(item.object, hero);
    EXPECT_EQ(item.material.dissolve, 0.4f);  // the whole model dissolves together
    lo = glm::min(lo, item.boundsMin);
    hi = glm::max(hi, item.boundsMax);
  }
  EXPECT_NEAR(lo.y, 0.2f, 1e-3f);
  EXPECT_NEAR(hi.y, 1.8f, 1e-3f);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 3.f, 1e-3f);
  EXPECT_EQ(f.items[0].material.color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f));  // the body wears material 0
}

// The figure moves with its animation parameters: still feet at rest, feet that swing apart in
// turn while it walks, and a lean toward the partner for a kiss.
TEST_F(CharacterFigures, AFigureStepsWhileItWalksAndLeansInForAKiss) {
  Scene& s = engine.NewScene();
  GameObject* hero = Object(s, "Hero", {0.f, 0.f, 0.f});
  hero->AddComponent<SkinnedMeshRenderer>()->materials = {Material{}, Material{}};
  auto* anim = hero->AddComponent<Animator>();
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->center = {0.f, 0.8f, 0.f};
  capsule->height = 1.6f;
  // Body, head, two eyes, the two feet, then the two arms.
  auto feetApart = [&] {
    RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
    EXPECT_EQ(f.items.size(), 8u);
    if (f.items.size() < 8) return 0.f;
    return std::fabs(f.items[4].model[3].z - f.items[5].model[3].z);
  };
  auto headZ = [&] { return CollectRenderFrame(engine.world(), lib, 100, 100).items.at(1).model[3].z; };
  engine.Seconds(0.1f);
  EXPECT_LT(feetApart(), 1e-4f) << "at rest";
  const float upright = headZ();
  anim->SetFloat("Forward", 1.f);
  float widest = 0.f;
  for (int i = 0; i < 30; ++i) {
    engine.Frame();
    widest = std::max(widest, feetApart());
  }
  EXPECT_GT(widest, 0.1f) << "walking";
  anim->SetFloat("Forward", 0.f);
  anim->SetTrigger("Kiss");
  engine.Seconds(0.6f);
  EXPECT_GT(headZ(), upright + 0.1f) << "leaning in, forward being +z";
  engine.Seconds(2.5f);
  EXPECT_NEAR(headZ(), upright, 1e-3f) << "upright again";
}

// Talking: a story character whose "Talk" is on opens and shuts a mouth, nods and gestures; a
// "Stop Talk" set after it ends that within a moment, and setting "Talk" again starts it anew.
TEST_F(CharacterFigures, AFigureTalksUntilStopTalkAndAgainWhenToldTo) {
  Scene& s = engine.NewScene();
  GameObject* bunny = Object(s, "Bunny", {0.f, 0.f, 0.f});
  bunny->AddComponent<SkinnedMeshRenderer>()->materials = {Material{}, Material{}};
  auto* anim = bunny->AddComponent<Animator>();
  engine.Frame();
  const RenderFrame still = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_EQ(still.items.size(), 8u);  // no mouth while quiet
  // Over one phrase: how often a mouth shows, and how far the head and a hand move from rest.
  struct Seen {
    int mouthFrames = 0;
    float head = 0.f, hand = 0.f;
  };
  auto watch = [&](float seconds) {
    Seen seen;
    for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
      engine.Frame();
      RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
      if (f.items.size() == 9u) ++seen.mouthFrames;
      if (f.items.size() < 8u) continue;
      seen.head =
          std::max(seen.head, glm::distance(glm::vec3(f.items[1].model[3]), glm::vec3(still.items[1].model[3])));
      for (int arm : {6, 7})
        seen.hand =
            std::max(seen.hand, glm::distance(glm::vec3(f.items[arm].model[3]), glm::vec3(still.items[arm].model[3])));
    }
    return seen;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool talking;
  } steps[] = {
      {"quiet at first", [] {}, false},
      {"talking", [&] { anim->SetBool("Talk", true); }, true},
      {"stopped", [&] { anim->SetTrigger("Stop Talk"); }, false},
      {"a later Stop Talk changes nothing", [&] { anim->SetTrigger("Stop Talk"); }, false},
      {"told to talk again", [&] { anim->SetBool("Talk", true); }, true},
      {"Talk switched off", [&] { anim->SetBool("Talk", false); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    engine.Seconds(0.5f);  // past the fade in or out
    const Seen seen = watch(3.2f);
    if (step.talking) {
      EXPECT_GT(seen.mouthFrames, 60);
      EXPECT_GT(seen.head, 0.05f);
      EXPECT_GT(seen.hand, 0.15f);
    } else {
      EXPECT_EQ(seen.mouthFrames, 0);
      EXPECT_LT(seen.head, 1e-4f);
      EXPECT_LT(seen.hand, 0.01f);  // the breath alone
    }
  }
}

// A model that a character change switches in sits below its character: it is drawn in its own
// colours, as tall as the character's capsule, moving with the character's animation and
// dissolving with the character's spawn, and the character's own figure steps aside for it.
TEST_F(CharacterFigures, AModelBelowItsCharacterWearsItsLookAndTakesTheCharactersSizeAndMotion) {
  Scene& s = engine.NewScene();
  GameObject* hero = Object(s, "Hero", {0.f, 0.f, 0.f});
  auto* own = hero->AddComponent<SkinnedMeshRenderer>();
  own->materials = {Material{}, Material{}};
  own->materials[0].SetFloat("_TimeOffs", 0.6f);
  auto* anim = hero->AddComponent<Animator>();
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->center = {0.f, 1.f, 0.f};
  capsule->height = 2.f;
  GameObject* model = Object(s, "Knight", {}, hero);
  auto* worn = model->AddComponent<SkinnedMeshRenderer>();
  worn->materials = {Material{}, Material{}};
  worn->materials[0].name = "Grass Tile";
  model->SetActive(false);
  engine.Frame();

  auto frame = [&] { return CollectRenderFrame(engine.world(), lib, 100, 100); };
  RenderFrame f = frame();
  ASSERT_FALSE(f.items.empty());
  EXPECT_EQ(f.items[0].object, hero) << "no model on: the character's own figure";

  model->SetActive(true);
  f = frame();
  ASSERT_EQ(f.items.size(), 8u);
  float top = -1e9f;
  for (const RenderItem& item : f.items) {
    EXPECT_EQ(item.object, model);
    top = std::max(top, item.boundsMax.y);
  }
  EXPECT_EQ(f.items[0].material.color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f));
  EXPECT_NEAR(top, 2.f, 1e-3f) << "as tall as the character's capsule";
  EXPECT_EQ(f.items[0].material.dissolve, 0.6f) << "dissolving with the character";

  own->materials[0].SetFloat("_TimeOffs", 0.f);
  anim->SetFloat("Forward", 1.f);
  float widest = 0.f;
  for (int i = 0; i < 30; ++i) {
    engine.Frame();
    f = frame();
    ASSERT_EQ(f.items.size(), 8u);
    widest = std::max(widest, std::fabs(f.items[4].model[3].z - f.items[5].model[3].z));
  }
  EXPECT_GT(widest, 0.1f) << "walking with the character's animation";
}

// The level's hero wears the look chosen on the character screen; a model switched in over him
// (level 25's winter coat) shows its own colour on the body and keeps the look's face, so that
// it is the same hero in a coat rather than the look again.
TEST_F(CharacterFigures, AModelSwitchedInOverTheHerosLookShowsItsOwnColour) {
  Scene& s = engine.NewScene();
  GameObject* hero = Object(s, "Hero", {0.f, 0.f, 0.f});
  hero->AddComponent<SkinnedMeshRenderer>()->materials = {Material{}, Material{}};
  hero->AddComponent<Animator>();
  hero->AddComponent<HeroLook>()->look = 1;
  GameObject* coat = Object(s, "Winter Coat", {}, hero);
  auto* worn = coat->AddComponent<SkinnedMeshRenderer>();
  worn->materials = {Material{}, Material{}};
  worn->materials[0].name = "Grass Tile";
  engine.Frame();

  const RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_GE(f.items.size(), 2u);
  EXPECT_EQ(f.items[0].object, coat);
  EXPECT_EQ(f.items[0].material.color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f)) << "the coat's own colour";
  EXPECT_EQ(glm::vec3(f.items[1].material.color), glm::vec3(HeroLookAt(1).skin)) << "the look's face";

  coat->SetActive(false);
  const RenderFrame own = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_FALSE(own.items.empty());
  EXPECT_EQ(glm::vec3(own.items[0].material.color), glm::vec3(HeroLookAt(1).top)) << "without it, the look's top";
}

}  // namespace
}  // namespace hp
