// The render-side walk: what a frame draws, collected from a scene without any device.
#include "platform/render/render_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "platform/anim/animator.h"
#include "platform/anim/pop.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/render/material_library.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

class RenderWalk : public ::testing::Test {
 protected:
  RenderWalk() {
    std::string error = lib.Load(dir.path() / "materials.json");
    EXPECT_FALSE(error.empty());  // not there yet: the defaults stand
    std::ofstream(dir.path() / "materials.json") << R"({
      "default": {"color": [0.5, 0.5, 0.5, 1]},
      "materials": {"Grass Tile": {"color": [0.2, 0.8, 0.2, 1]},
                    "Goal Glow": {"color": [1, 0.5, 0.7, 0.5], "emission": [0.5, 0.2, 0.3]}},
      "keywords": [{"match": "sand", "color": [0.9, 0.8, 0.5, 1]}]
    })";
    error = lib.Load(dir.path() / "materials.json");
    EXPECT_EQ(error, "");
  }

  GameObject* Object(Scene& s, const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject* g = s.CreateObject(name, parent);
    g->transform().localPosition = at;
    return g;
  }
  MeshRenderer* Renderer(GameObject* g, const std::string& mesh, const std::string& material) {
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->materials[0].name = material;
    return r;
  }

  test::TempDir dir;
  MaterialLibrary lib;
  test::TestEngine engine;
};

TEST_F(RenderWalk, MaterialsResolveByNameKeywordAndTheSceneOwnValues) {
  struct Case {
    const char* name;
    glm::vec4 tint;
    glm::vec4 want;
  } cases[] = {
      {"Grass Tile", glm::vec4(1.f), {0.2f, 0.8f, 0.2f, 1.f}},
      {"Grass Tile", {0.5f, 1.f, 1.f, 0.5f}, {0.1f, 0.8f, 0.2f, 0.5f}},  // the scene's colour tints
      {"Desert Sand", glm::vec4(1.f), {0.9f, 0.8f, 0.5f, 1.f}},          // a keyword at a word start
      {"Thousand Rocks", glm::vec4(1.f), {0.5f, 0.5f, 0.5f, 1.f}},       // not inside a word
      {"Sandstone", glm::vec4(1.f), {0.9f, 0.8f, 0.5f, 1.f}},
      {"Unlisted", glm::vec4(1.f), {0.5f, 0.5f, 0.5f, 1.f}},   // the default look
      {"", {0.2f, 0.4f, 0.6f, 1.f}, {0.2f, 0.4f, 0.6f, 1.f}},  // no name: the material's own colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Material m;
    m.name = c.name;
    m.color = c.tint;
    ResolvedMaterial r = lib.Resolve(m);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.color[i], c.want[i], 1e-5f);
  }
  Material glow;
  glow.name = "Goal Glow";
  EXPECT_TRUE(lib.Resolve(glow).transparent());
  EXPECT_EQ(lib.Resolve(glow).emission, glm::vec3(0.5f, 0.2f, 0.3f));
  // "_Emission" set by the game (a glowing piece) wins over the library; "_TimeOffs" is the
  // dissolve, clamped to 0..1.
  glow.SetColor("_Emission", {0.1f, 0.2f, 0.3f, 1.f});
  glow.SetFloat("_TimeOffs", 1.7f);
  EXPECT_EQ(lib.Resolve(glow).emission, glm::vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(lib.Resolve(glow).dissolve, 1.f);
}

TEST_F(RenderWalk, BrokenLibraryFileKeepsTheLookItHad) {
  std::ofstream(dir.path() / "bad.json") << R"({"materials": {"Grass Tile": {"color": "green"}}})";
  EXPECT_NE(lib.Load(dir.path() / "bad.json").find("Grass Tile"), std::string::npos);
  Material m;
  m.name = "Grass Tile";
  EXPECT_EQ(lib.Resolve(m).color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f));
}

TEST_F(RenderWalk, CollectsWhatIsActiveWithWorldMatricesAndSortsGlowsLast) {
  Scene& s = engine.NewScene();
  GameObject* cam = Object(s, "Camera", {0.f, 5.f, -8.f});
  cam->AddComponent<Camera>();
  GameObject* sun = Object(s, "Sun", {});
  sun->transform().SetEulerAngles({90.f, 0.f, 0.f});
  sun->AddComponent<Light>();
  GameObject* extra = Object(s, "Extra", {});
  extra->AddComponent<Light>()->intensity = 0.5f;
  GameObject* lamp = Object(s, "Lamp", {1.f, 1.f, 1.f});
  auto* point = lamp->AddComponent<Light>();
  point->kind = "point";
  point->intensity = 4.f;

  GameObject* root = Object(s, "Level", {10.f, 0.f, 0.f});
  GameObject* tile = Object(s, "Tile", {1.f, 0.f, 0.f}, root);
  tile->transform().localScale = {2.f, 0.4f, 2.f};
  Renderer(tile, "box", "Grass Tile");
  Renderer(Object(s, "Near Glow", {0.f, 0.f, -6.f}, root), "sphere", "Goal Glow");
  Renderer(Object(s, "Far Glow", {0.f, 0.f, 6.f}, root), "sphere", "Goal Glow");
  GameObject* off = Object(s, "Off", {}, root);
  Renderer(off, "box", "Grass Tile");
  off->SetActive(false);
  Renderer(Object(s, "Disabled", {}, root), "box", "Grass Tile")->SetEnabled(false);
  Renderer(Object(s, "Dissolved", {}, root), "box", "Grass Tile")->materials[0].SetFloat("_TimeOffs", 1.f);
  Renderer(Object(s, "Odd", {}, root), "teapot", "Grass Tile");

  RenderFrame f = CollectRenderFrame(engine.world(), lib, 300, 600);
  ASSERT_TRUE(f.hasCamera);
  ASSERT_EQ(f.items.size(), 4u);
  EXPECT_EQ(f.opaqueCount, 2u);
  EXPECT_EQ(f.items[0].object->name, "Tile");
  EXPECT_EQ(f.items[1].mesh, "box");  // an unknown mesh is drawn as a box
  EXPECT_EQ(f.items[2].object->name, "Far Glow");
  EXPECT_EQ(f.items[3].object->name, "Near Glow");
  EXPECT_NEAR(f.items[0].boundsMin.x, 10.f, 1e-4f);
  EXPECT_NEAR(f.items[0].boundsMax.y, 0.2f, 1e-4f);
  EXPECT_NEAR(f.sceneMax.x, 12.f, 1e-4f);
  EXPECT_TRUE(f.hasSun);
  EXPECT_NEAR(f.sun.direction.y, -1.f, 1e-4f);  // pitched 90 degrees: straight down
  ASSERT_EQ(f.directional.size(), 1u);
  EXPECT_EQ(f.directional[0].color, glm::vec3(0.5f));
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_EQ(f.points[0].color, glm::vec3(4.f));
  EXPECT_FALSE(f.fog);

  auto* fog = cam->AddComponent<FogEffect>();
  fog->height = 0.2f;
  f = CollectRenderFrame(engine.world(), lib, 300, 600);
  EXPECT_TRUE(f.fog);
  EXPECT_EQ(f.fogHeight, 0.2f);
  fog->SetEnabled(false);
  EXPECT_FALSE(CollectRenderFrame(engine.world(), lib, 300, 600).fog);
}

TEST_F(RenderWalk, ProjectionAgreesWithTheCameraScreenPoints) {
  Scene& s = engine.NewScene();
  GameObject* cam = Object(s, "Camera", {1.f, 19.66f, -13.77f});
  cam->transform().SetEulerAngles({55.f, 0.f, 0.f});
  cam->AddComponent<Camera>()->fieldOfView = 50.f;
  Screen::SetSize(270, 480);
  RenderFrame f = CollectRenderFrame(engine.world(), lib, 270, 480);
  for (glm::vec3 p : {glm::vec3(-4.f, 0.2f, -4.f), glm::vec3(6.f, 0.2f, 4.f), glm::vec3(0.f)}) {
    glm::vec4 clip = f.projection * f.view * glm::vec4(p, 1.f);
    glm::vec2 pixel{(clip.x / clip.w * 0.5f + 0.5f) * 270.f, (0.5f - clip.y / clip.w * 0.5f) * 480.f};
    glm::vec3 want = Camera::main()->WorldToScreenPoint(p);
    EXPECT_NEAR(pixel.x, want.x, 1e-2f);
    EXPECT_NEAR(pixel.y, want.y, 1e-2f);
  }
  Screen::SetSize(1080, 1920);
}

// Levels are framed for a 9:16 portrait screen; on a 20:9 phone a vertical field of view alone cut
// off the level's sides (a tile beside the way showed at x = -3 of 1080). A camera that fits that
// aspect keeps the sides at the same share of the width on any narrower screen, in the drawn
// frame as in its screen points, and changes nothing on wider ones.
TEST_F(RenderWalk, ACameraFittedToAnAspectKeepsItsSidesOnNarrowerScreens) {
  Scene& s = engine.NewScene();
  GameObject* cam = Object(s, "Camera", {0.f, 0.f, -10.f});
  Camera* c = cam->AddComponent<Camera>();
  c->fieldOfView = 50.f;
  c->fitAspect = 9.f / 16.f;
  const glm::vec3 side{2.f, 0.f, 0.f};
  auto share = [&](int w, int h) {
    Screen::SetSize(w, h);
    return c->WorldToScreenPoint(side).x / static_cast<float>(w);
  };
  const float designed = share(1080, 1920);
  EXPECT_NEAR(share(720, 1280), designed, 1e-4f);
  EXPECT_NEAR(share(1080, 2400), designed, 1e-4f) << "as wide a view on the taller phone";
  EXPECT_FLOAT_EQ(c->FieldOfViewFor(1080.f / 1920.f), 50.f);
  EXPECT_FLOAT_EQ(c->FieldOfViewFor(1920.f / 1080.f), 50.f) << "wider screens keep the vertical field";
  EXPECT_GT(c->FieldOfViewFor(1080.f / 2400.f), 50.f);
  Screen::SetSize(1080, 2400);
  RenderFrame f = CollectRenderFrame(engine.world(), lib, 1080, 2400);
  const glm::vec4 clip = f.projection * f.view * glm::vec4(side, 1.f);
  EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 1080.f, c->WorldToScreenPoint(side).x, 1e-2f);
  c->fitAspect = 0.f;
  EXPECT_GT(share(1080, 2400), designed + 0.05f) << "unfitted, the side moves out toward the edge";
  Screen::SetSize(1080, 1920);
}

TEST_F(RenderWalk, CharactersStandOnTheirOriginAsTallAsTheirCapsule) {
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
TEST_F(RenderWalk, AFigureStepsWhileItWalksAndLeansInForAKiss) {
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
TEST_F(RenderWalk, AFigureTalksUntilStopTalkAndAgainWhenToldTo) {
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
      seen.head = std::max(seen.head, glm::distance(glm::vec3(f.items[1].model[3]), glm::vec3(still.items[1].model[3])));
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

// A think bubble pops: shown, it grows from nothing past its size and settles; hidden, it is
// still drawn while it shrinks away, with the picture below it, and then it is gone. A pause
// holds it where it is; the object's own transform never changes.
TEST_F(RenderWalk, APoppingObjectGrowsPastItsSizeSettlesAndShrinksAwayWhenHidden) {
  Scene& s = engine.NewScene();
  GameObject* bubble = Object(s, "Bubble", {1.f, 2.f, 0.f});
  bubble->SetActive(false);  // as a scene file has it: hidden until the game shows it
  bubble->transform().localScale = glm::vec3(0.5f);
  Renderer(bubble, "sphere", "Grass Tile");
  GameObject* picture = Object(s, "Picture", {0.f, 0.f, -1.f}, bubble);
  picture->AddComponent<ParticleRenderer>()->size = 1.f;
  auto* pop = bubble->AddComponent<PopInOut>();
  engine.Frame();
  // The bubble's drawn size (its x axis) and its picture's, none when not drawn.
  auto drawn = [&] {
    RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
    EXPECT_LE(f.items.size(), 1u);
    EXPECT_EQ(f.items.size(), f.billboards.size());
    if (f.items.empty() || f.billboards.empty()) return glm::vec2(0.f);
    EXPECT_NEAR(f.items[0].model[3].x, 1.f, 1e-4f) << "scaled about its own origin";
    return glm::vec2(glm::length(glm::vec3(f.items[0].model[0])), f.billboards[0].size);
  };
  EXPECT_EQ(drawn(), glm::vec2(0.f)) << "never shown";

  bubble->SetActive(true);
  std::vector<float> sizes;
  for (int i = 0; i < 30; ++i) {
    engine.Frame();
    const glm::vec2 d = drawn();
    EXPECT_NEAR(d.y, d.x, 1e-4f) << "the picture pops with the bubble";
    sizes.push_back(d.x);
  }
  EXPECT_LT(sizes.front(), 0.25f) << "starts small";
  EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()), 0.52f) << "overshoots";
  EXPECT_NEAR(sizes.back(), 0.5f, 1e-5f) << "settles at its size";
  EXPECT_EQ(bubble->transform().localScale, glm::vec3(0.5f));

  bubble->SetActive(false);
  EXPECT_NEAR(drawn().x, 0.5f, 1e-3f) << "still there the moment it is hidden";
  engine.Frame(4);
  const float shrinking = drawn().x;
  EXPECT_GT(shrinking, 0.f);
  Time::SetTimeScale(0.f);
  engine.Frame(30);
  EXPECT_EQ(drawn().x, shrinking) << "a pause holds it";
  Time::SetTimeScale(1.f);
  engine.Frame(4);
  EXPECT_LT(drawn().x, shrinking);
  engine.Seconds(pop->hideSeconds);
  EXPECT_EQ(drawn(), glm::vec2(0.f)) << "gone";
}

// A model that a character change switches in sits below its character: it is drawn in its own
// colours, as tall as the character's capsule, moving with the character's animation and
// dissolving with the character's spawn, and the character's own figure steps aside for it.
TEST_F(RenderWalk, AModelBelowItsCharacterWearsItsLookAndTakesTheCharactersSizeAndMotion) {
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

}  // namespace
}  // namespace hp
