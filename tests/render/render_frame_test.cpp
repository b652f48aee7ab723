// The render-side walk: what a frame draws, collected from a scene without any device.
#include "platform/render/render_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/pop.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/render/components.h"
#include "platform/render/figures.h"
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

// A mesh of several material slots draws each slot in its own material; a slot without one takes
// the last, and a renderer's marks that leave the shadow to their piece say so.
TEST_F(RenderWalk, EveryMaterialSlotOfAMeshIsDrawnInItsOwnMaterial) {
  Scene& s = engine.NewScene();
  Object(s, "Camera", {0.f, 5.f, -8.f})->AddComponent<Camera>();
  auto* pond = Renderer(Object(s, "Pond", {}), "pond", "Grass Tile");
  pond->materials.resize(3);
  pond->materials[1].name = "Sand Band";
  pond->materials[2].color = {0.f, 0.f, 1.f, 1.f};
  auto* crystal = Renderer(Object(s, "Crystal", {2.f, 0.f, 0.f}), "crystal", "Grass Tile");
  crystal->materials.push_back(Material{});
  crystal->materials[1].color = {1.f, 0.f, 0.f, 1.f};
  auto* mark = Renderer(Object(s, "Mark", {-2.f, 0.f, 0.f}), "box", "Grass Tile");
  mark->castShadows = false;
  mark->materials.push_back(Material{});  // a second material on a mesh of one slot is not drawn

  RenderFrame f = CollectRenderFrame(engine.world(), lib, 300, 600);
  std::vector<const RenderItem*> ponds, crystals, marks;
  for (const RenderItem& item : f.items)
    (item.object->name == "Pond" ? ponds : item.object->name == "Crystal" ? crystals : marks).push_back(&item);
  ASSERT_EQ(ponds.size(), 3u);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(ponds[static_cast<std::size_t>(slot)]->slot, slot);
  EXPECT_EQ(ponds[0]->material.color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f));  // by name
  EXPECT_EQ(ponds[1]->material.color, glm::vec4(0.9f, 0.8f, 0.5f, 1.f));  // by keyword
  EXPECT_EQ(ponds[2]->material.color, glm::vec4(0.f, 0.f, 1.f, 1.f));     // no name: its own colour
  ASSERT_EQ(crystals.size(), 5u);
  for (std::size_t slot = 1; slot < 5; ++slot) EXPECT_EQ(crystals[slot]->material.color, glm::vec4(1.f, 0.f, 0.f, 1.f));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_FALSE(marks[0]->castsShadow);
  EXPECT_TRUE(ponds[0]->castsShadow);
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

// The renderer draws a model through the figure builder registered with it, as the meshes it
// hands back, and without one as the model's own mesh; a builder that hands back nothing leaves
// the model undrawn.
TEST_F(RenderWalk, AModelIsDrawnAsTheMeshesOfTheRegisteredFigureBuilder) {
  Scene& s = engine.NewScene();
  GameObject* hero = Object(s, "Hero", {3.f, 0.f, 0.f});
  auto* r = hero->AddComponent<SkinnedMeshRenderer>();
  r->mesh = "capsule";
  r->materials[0].name = "Grass Tile";
  const Figures::Builder previous = Figures::Current();
  struct Restore {
    const Figures::Builder& builder;
    ~Restore() { Figures::Register(builder); }
  } restore{previous};

  Figures::Register(nullptr);
  RenderFrame f = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_EQ(f.items.size(), 1u);
  EXPECT_EQ(f.items[0].mesh, "capsule");
  EXPECT_NEAR(f.items[0].model[3].x, 3.f, 1e-5f);

  Figures::Register(
      [](const SkinnedMeshRenderer& model, const MaterialLibrary& materials, std::vector<FigurePart>& out) {
        const glm::mat4 at = model.transform().WorldMatrix();
        out.push_back({"sphere", glm::translate(at, {0.f, 2.f, 0.f}), materials.Resolve(model.materials[0])});
        out.push_back({"teapot", at, materials.Resolve(Material{})});
      });
  f = CollectRenderFrame(engine.world(), lib, 100, 100);
  ASSERT_EQ(f.items.size(), 2u);
  EXPECT_EQ(f.items[0].mesh, "sphere");
  EXPECT_EQ(f.items[0].object, hero);
  EXPECT_EQ(f.items[0].material.color, glm::vec4(0.2f, 0.8f, 0.2f, 1.f));
  EXPECT_NEAR(f.items[0].boundsMin.y, 1.5f, 1e-4f) << "bounds follow the part";
  EXPECT_EQ(f.items[1].mesh, "box") << "an unknown mesh is drawn as a box";

  Figures::Register([](const SkinnedMeshRenderer&, const MaterialLibrary&, std::vector<FigurePart>&) {});
  EXPECT_TRUE(CollectRenderFrame(engine.world(), lib, 100, 100).items.empty());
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

}  // namespace
}  // namespace hp
