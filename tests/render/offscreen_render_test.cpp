// The renderer end to end: "Level Game" level 1 drawn offscreen by SDL's offscreen driver and
// the machine's GL (Mesa's llvmpipe here and in CI), through the code the window uses.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/game_start.h"
#include "app/sdl_window.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/screen.h"
#include "platform/render/components.h"
#include "platform/render/render_frame.h"
#include "platform/scene/world.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

constexpr int kShotWidth = 180, kShotHeight = 320;

// Mesa's EGL and driver start-up keep allocations until the process ends, which LeakSanitizer
// would report as leaks of the test; under the sanitizers these tests run with leak checks off
// for what they allocate (the address and undefined-behaviour checks stay on).
#if defined(__SANITIZE_ADDRESS__)
using GlLeaksIgnored = __lsan::ScopedDisabler;
#else
struct GlLeaksIgnored {
  GlLeaksIgnored() {}  // a scope marker, as the sanitizer's disabler is
};
#endif

// Opens `window` offscreen at w x h; the error when it could not (no offscreen GL context: Mesa's
// EGL and DRI drivers, libegl-mesa0 and libgl1-mesa-dri, are missing).
std::string OpenOffscreenWindow(SdlWindow& window, int w, int h, bool gles = false) {
  WindowOptions wo;
  wo.width = w;
  wo.height = h;
  wo.offscreen = true;
  wo.gles = gles;
  std::string error;
  return window.Open(wo, error) ? std::string() : "no offscreen GL context: " + error;
}

// Each test draws into a window of its own, offscreen; where SDL has no offscreen driver the test
// is skipped. The GL's own allocations are not the tests' leaks.
class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SdlWindow::HasOffscreenDriver()) GTEST_SKIP() << "this SDL has no offscreen video driver";
  }
  // The window at w x h (GL ES if asked); false, with the reason recorded as a failure, when it
  // does not open.
  [[nodiscard]] bool OpenWindow(int w, int h, bool gles = false) {
    const std::string opened = OpenOffscreenWindow(window, w, h, gles);
    if (!opened.empty()) ADD_FAILURE() << opened;
    return opened.empty();
  }

  GlLeaksIgnored leaksIgnored;
  SdlWindow window;
};

struct ShotRgba {
  int r, g, b;
};
ShotRgba ShotPixelAt(const std::vector<std::uint8_t>& px, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * kShotWidth + static_cast<std::size_t>(x)) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}
int ShotColourDistance(ShotRgba a, ShotRgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The shadow tests' stage: a camera looking down at a pale 8x8 ground, and the sun (by default)
// from behind what stands on it, so that shadows fall toward the camera.
Camera* ShadowStage(Scene& s, glm::vec3 sunEuler = {60.f, 0.f, 0.f}) {
  GameObject* camObject = s.CreateObject("Camera");
  camObject->transform().localPosition = {0.f, 6.f, 5.f};
  camObject->transform().localRotation = LookRotation(glm::vec3(0.f, 0.f, 0.5f) - glm::vec3(0.f, 6.f, 5.f));
  Camera* cam = camObject->AddComponent<Camera>();
  s.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles(sunEuler);
  GameObject* ground = s.CreateObject("Ground");
  ground->transform().localScale = {8.f, 0.2f, 8.f};
  ground->AddComponent<MeshRenderer>()->materials[0].color = {0.9f, 0.9f, 0.9f, 1.f};
  return cam;
}

// r + g + b of the last frame where `world` shows; -1 off the screen.
int ShadowStageBrightness(SdlWindow& window, const Camera& cam, glm::vec3 world) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
  glm::vec3 p = cam.WorldToScreenPoint(world);
  int sx = static_cast<int>(p.x), sy = static_cast<int>(p.y);
  if (sx < 0 || sy < 0 || sx >= w || sy >= h) return -1;
  std::size_t i = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 4;
  return px[i] + px[i + 1] + px[i + 2];
}

TEST_F(OffscreenRender, LevelOneShowsTheHeroWhereTheCameraProjectsHim) {
  ASSERT_TRUE(OpenWindow(kShotWidth, kShotHeight));

  test::TestEngine engine;
  Screen::SetSize(kShotWidth, kShotHeight);
  PresetStoryAndLevelOnLoad(*engine, 1, 1);
  ASSERT_TRUE(engine->scenes().LoadNow("Level Game").empty());
  engine.Seconds(3.f);  // the intro, the spawn and the dissolve are over
  GameObject* hero = engine.world().FindWithTag("Player");
  ASSERT_NE(hero, nullptr);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);

  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  auto draw = [&] {
    window.renderer().Render(CollectRenderFrame(engine.world(), lib, kShotWidth, kShotHeight), nullptr);
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
    EXPECT_EQ(w, kShotWidth);
    EXPECT_EQ(h, kShotHeight);
    return px;
  };
  std::vector<std::uint8_t> withHero = draw();
  ASSERT_EQ(withHero.size(), static_cast<std::size_t>(kShotWidth * kShotHeight * 4));

  // Not blank: a lit diorama has many colours, a cleared or failed frame a handful.
  std::set<int> colours;
  for (std::size_t i = 0; i < withHero.size(); i += 4)
    colours.insert(withHero[i] << 16 | withHero[i + 1] << 8 | withHero[i + 2]);
  EXPECT_GT(colours.size(), 200u);

  // The same frame without the hero's model differs around his projected body and nowhere far
  // from it.
  hero->GetComponent<SkinnedMeshRenderer>()->SetEnabled(false);
  std::vector<std::uint8_t> withoutHero = draw();
  hero->GetComponent<SkinnedMeshRenderer>()->SetEnabled(true);

  glm::vec3 body = cam->WorldToScreenPoint(hero->transform().position() + glm::vec3(0.f, 0.6f, 0.f));
  ASSERT_GT(body.z, 0.f);
  int cx = static_cast<int>(body.x), cy = static_cast<int>(body.y);
  ASSERT_TRUE(cx >= 2 && cy >= 2 && cx < kShotWidth - 2 && cy < kShotHeight - 2)
      << "hero projects to " << cx << "," << cy;
  int changedNear = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x)
      if (ShotColourDistance(ShotPixelAt(withHero, x, y), ShotPixelAt(withoutHero, x, y)) > 30) ++changedNear;
  EXPECT_GE(changedNear, 20) << "around " << cx << "," << cy;
  int changedFar = 0;
  for (int y = 0; y < kShotHeight; ++y)
    for (int x = 0; x < kShotWidth; ++x)
      if (std::abs(x - cx) > 30 || std::abs(y - cy) > 40)
        if (ShotColourDistance(ShotPixelAt(withHero, x, y), ShotPixelAt(withoutHero, x, y)) > 30) ++changedFar;
  EXPECT_EQ(changedFar, 0);

  // The UI goes over the scene in screen pixels from the top left: a flat quad cut by its clip
  // rectangle, and a picture whose rows run from the top.
  UiDrawList ui;
  UiQuad flat;
  flat.rect = {10.f, 20.f, 40.f, 30.f};
  flat.color = {1.f, 0.f, 0.f, 1.f};
  flat.clip = {10.f, 20.f, 20.f, 30.f};  // only the left half shows
  ui.quads.push_back(flat);
  auto picture = std::make_shared<UiImage>();
  picture->width = 1;
  picture->height = 2;
  picture->rgba = {0, 255, 0, 255, 0, 0, 255, 255};  // green above blue
  UiQuad pictured;
  pictured.rect = {100.f, 200.f, 20.f, 40.f};
  pictured.image = picture;
  ui.quads.push_back(pictured);
  window.renderer().Render(CollectRenderFrame(engine.world(), lib, kShotWidth, kShotHeight), &ui);
  int w = 0, h = 0;
  std::vector<std::uint8_t> withUi = window.renderer().ReadPixels(w, h);
  EXPECT_LT(ShotColourDistance(ShotPixelAt(withUi, 15, 25), {255, 0, 0}), 10);
  EXPECT_GT(ShotColourDistance(ShotPixelAt(withUi, 45, 25), {255, 0, 0}), 60);  // clipped away
  EXPECT_LT(ShotColourDistance(ShotPixelAt(withUi, 110, 205), {0, 255, 0}), 10);
  EXPECT_LT(ShotColourDistance(ShotPixelAt(withUi, 110, 235), {0, 0, 255}), 10);
  Screen::SetSize(1080, 1920);
}

// The scene is drawn with one sample and its edges smoothed as it is copied out; the sky round
// the pieces is drawn there too. A slanted box's edge must blend into the sky, and the sky must
// run on without a seam where the copy-out's bands meet the scene's own sky.
TEST_F(OffscreenRender, EdgesAreSmoothedAndTheSkyHasNoSeam) {
  constexpr int kSize = 96;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Scene& s = engine.NewScene();
  GameObject* cam = s.CreateObject("Camera");
  cam->transform().localPosition = {0.f, 0.f, -4.f};
  cam->AddComponent<Camera>();
  s.CreateObject("Sun")->AddComponent<Light>();
  GameObject* box = s.CreateObject("Box");
  box->transform().SetEulerAngles({0.f, 0.f, 20.f});
  auto* r = box->AddComponent<MeshRenderer>();
  r->materials[0].color = {0.9f, 0.1f, 0.1f, 1.f};
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  window.renderer().Render(CollectRenderFrame(engine.world(), lib, kSize, kSize), nullptr);
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(kSize * kSize * 4));
  auto at = [&](int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return ShotRgba{px[i], px[i + 1], px[i + 2]};
  };
  auto redness = [&](int x, int y) { return at(x, y).r - at(x, y).b; };
  // Rows across the box's left edge: from sky (blue above red) into the box (red above blue).
  int rows = 0, blended = 0;
  for (int y = kSize / 3; y < kSize * 2 / 3; ++y) {
    int edge = -1;
    for (int x = 1; x < kSize / 2 && edge < 0; ++x)
      if (redness(x, y) > 100) edge = x;
    if (edge < 4) continue;
    ++rows;
    const ShotRgba sky = at(edge - 4, y), inside = at(std::min(kSize - 1, edge + 3), y);
    for (int x = edge - 3; x <= edge; ++x)
      if (ShotColourDistance(at(x, y), sky) > 40 && ShotColourDistance(at(x, y), inside) > 40) {
        ++blended;
        break;
      }
  }
  ASSERT_GT(rows, 10) << "the box's edge is not where it should be";
  EXPECT_GE(blended, rows / 2) << "the edge steps from sky to box without blending";
  // Away from the box, only sky: a smooth gradient every way, also where the bands drawn by the
  // copy-out meet the sky drawn in the scene round the box.
  auto nearBox = [&](int x, int y) {
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        int u = std::clamp(x + dx, 0, kSize - 1), v = std::clamp(y + dy, 0, kSize - 1);
        if (redness(u, v) > 0) return true;
      }
    return false;
  };
  int seams = 0;
  for (int y = 1; y < kSize; ++y)
    for (int x = 1; x < kSize; ++x) {
      if (nearBox(x, y)) continue;
      if (ShotColourDistance(at(x, y), at(x - 1, y)) > 8 || ShotColourDistance(at(x, y), at(x, y - 1)) > 8) ++seams;
    }
  EXPECT_EQ(seams, 0) << "the sky is not one smooth gradient";
}

// Casters that stand still are kept in a map of their own and only the moving ones are drawn
// over it: a post that stood long enough to join the still map and then moves takes its shadow
// with it, leaving no shadow behind where it stood.
TEST_F(OffscreenRender, AShadowFollowsACasterThatMovesAfterStandingStill) {
  constexpr int kSize = 128;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Screen::SetSize(kSize, kSize);
  Scene& s = engine.NewScene();
  Camera* cam = ShadowStage(s);
  GameObject* post = s.CreateObject("Post");
  post->transform().localPosition = {-1.5f, 1.f, 0.f};
  post->transform().localScale = {0.8f, 0.8f, 0.8f};
  post->AddComponent<MeshRenderer>();
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  auto render = [&](int frames) {
    for (int i = 0; i < frames; ++i)
      window.renderer().Render(CollectRenderFrame(engine.world(), lib, kSize, kSize), nullptr);
  };
  // How bright the ground is where the shadow of a post at x falls.
  auto groundAt = [&](float x) { return ShadowStageBrightness(window, *cam, {x, 0.1f, 0.9f}); };
  render(60);  // long enough for everything to join the still map
  const int shadowedBefore = groundAt(-1.5f), litBefore = groundAt(1.5f);
  ASSERT_GE(shadowedBefore, 0);
  ASSERT_GE(litBefore, 0);
  ASSERT_LT(shadowedBefore + 60, litBefore) << "the post casts no shadow to begin with";
  post->transform().localPosition.x = 1.5f;
  render(2);  // a moved caster's map is drawn after the frame, for the next one
  EXPECT_GT(groundAt(-1.5f), shadowedBefore + 60) << "the shadow stayed where the post stood";
  EXPECT_LT(groundAt(1.5f), litBefore - 60) << "the shadow did not follow the post";
}

// A caster that keeps moving (a walk) is drawn over the still map each frame: where it stood a
// few frames ago its shadow is gone, and the shadow of a post that stands still stays.
TEST_F(OffscreenRender, AWalkingCasterLeavesNoTrailOfShadows) {
  constexpr int kSize = 128;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Screen::SetSize(kSize, kSize);
  Scene& s = engine.NewScene();
  Camera* cam = ShadowStage(s);
  GameObject* standing = s.CreateObject("Standing Post");
  standing->transform().localPosition = {-2.5f, 1.f, -1.5f};
  standing->transform().localScale = {0.6f, 0.6f, 0.6f};
  standing->AddComponent<MeshRenderer>();
  GameObject* walker = s.CreateObject("Walker");
  walker->transform().localPosition = {-1.5f, 1.f, 0.f};
  walker->transform().localScale = {0.6f, 0.6f, 0.6f};
  walker->AddComponent<MeshRenderer>();
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  auto render = [&] { window.renderer().Render(CollectRenderFrame(engine.world(), lib, kSize, kSize), nullptr); };
  auto brightness = [&](glm::vec3 world) { return ShadowStageBrightness(window, *cam, world); };
  for (int i = 0; i < 60; ++i) render();  // both posts in the still map
  const int lit = brightness({1.f, 0.1f, 0.9f}), shadowedByStanding = brightness({-2.5f, 0.1f, -0.6f});
  ASSERT_GE(lit, 0);
  ASSERT_LT(brightness({-1.5f, 0.1f, 0.9f}) + 60, lit) << "the walker casts no shadow to begin with";
  ASSERT_LT(shadowedByStanding + 60, lit) << "the standing post casts no shadow";
  // Walk right, a step a frame, as far as the lit spot.
  for (int step = 1; step <= 25; ++step) {
    walker->transform().localPosition.x = -1.5f + 0.1f * static_cast<float>(step);
    render();
  }
  render();  // the map of the last step is drawn after its frame, for the next one
  for (float x : {-1.5f, -0.5f})
    EXPECT_GT(brightness({x, 0.1f, 0.9f}), lit - 30) << "a shadow stayed behind at x " << x;
  EXPECT_LT(brightness({1.f, 0.1f, 0.9f}), lit - 60) << "the shadow did not come along";
  EXPECT_LT(std::abs(brightness({-2.5f, 0.1f, -0.6f}) - shadowedByStanding), 20) << "the still post lost its shadow";
}

// However the shadow map came about (drawn whole while the scene's box keeps changing, from the
// still map with only the moving casters redrawn once it holds), a scene at rest shows the
// shadows a renderer drawing it for the first time shows. The tallest figure breathes, so the box
// changes every frame it does; a walker moves throughout; then the figure stops and the walker
// goes on over a still map.
TEST_F(OffscreenRender, ShadowsAtRestMatchAFreshRendererWhateverCameBefore) {
  constexpr int kSize = 128;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Screen::SetSize(kSize, kSize);
  Scene& s = engine.NewScene();
  ShadowStage(s);
  // Each in a colour of its own, so that no two looks are merged for drawing: the comparison is
  // of the shadows alone.
  auto post = [&](const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 colour) {
    GameObject* o = s.CreateObject(name);
    o->transform().localPosition = at;
    o->transform().localScale = size;
    o->AddComponent<MeshRenderer>()->materials[0].color = colour;
    return o;
  };
  post("Standing", {-2.5f, 0.5f, -1.5f}, {0.6f, 0.8f, 0.6f}, {0.8f, 0.5f, 0.4f, 1.f});
  GameObject* breather = post("Breather", {2.f, 1.f, -2.f}, {0.5f, 1.8f, 0.5f}, {0.4f, 0.6f, 0.8f, 1.f});
  GameObject* walker = post("Walker", {-1.5f, 0.4f, 0.f}, {0.5f, 0.6f, 0.5f}, {0.5f, 0.8f, 0.4f, 1.f});
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  glr::GlRenderer& kept = window.renderer();
  auto frame = [&] { return CollectRenderFrame(engine.world(), lib, kSize, kSize); };
  auto checkAtRest = [&](const char* when) {
    // Two frames at rest: a map drawn after a frame shows in the next.
    for (int i = 0; i < 2; ++i) kept.Render(frame(), nullptr);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> shown = kept.ReadPixels(w, h);
    glr::GlRenderer fresh;
    glr::GlRendererOptions options;
    options.gles = window.gles();
    std::string error;
    ASSERT_TRUE(fresh.Init(&SDL_GL_GetProcAddress, options, error)) << error;
    fresh.Render(frame(), nullptr);
    const std::vector<std::uint8_t> expected = fresh.ReadPixels(w, h);
    ASSERT_EQ(shown.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0u) << when;
  };
  int step = 0;
  auto move = [&](bool breathe) {
    ++step;
    walker->transform().localPosition.x = -1.5f + 0.02f * static_cast<float>(step % 100);
    if (breathe) breather->transform().localScale.y = 1.8f + 0.01f * std::sin(0.3f * static_cast<float>(step));
    kept.Render(frame(), nullptr);
  };
  for (int i = 0; i < 45; ++i) move(true);  // long enough for the standing post to count as still
  checkAtRest("while the box kept changing");
  for (int i = 0; i < 40; ++i) move(i < 20);
  checkAtRest("after a walk over the still map");
}

// Still looks are drawn from merged meshes once they have stood still for a while: the picture
// is the one their own draws gave, and a merged look that moves is drawn where it now is.
TEST_F(OffscreenRender, MergedStillLooksShowAsBeforeAndOneThatMovesGoesWithIt) {
  constexpr int kSize = 128;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Screen::SetSize(kSize, kSize);
  Scene& s = engine.NewScene();
  Camera* cam = ShadowStage(s, {50.f, 30.f, 0.f});
  std::vector<GameObject*> crates;
  for (float x : {-2.f, 0.f, 2.f}) {
    GameObject* crate = s.CreateObject("Crate");
    crate->transform().localPosition = {x, 0.5f, 0.f};
    crate->transform().SetEulerAngles({0.f, 20.f * x, 0.f});
    crate->transform().localScale = {0.8f, 0.8f, 0.8f};
    crate->AddComponent<MeshRenderer>()->materials[0].color = {0.9f, 0.15f, 0.1f, 1.f};
    crates.push_back(crate);
  }
  GameObject* ball = s.CreateObject("Ball");
  ball->transform().localPosition = {0.f, 0.6f, 1.8f};
  ball->AddComponent<MeshRenderer>()->mesh = "sphere";
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  auto render = [&] {
    window.renderer().Render(CollectRenderFrame(engine.world(), lib, kSize, kSize), nullptr);
    int w = 0, h = 0;
    return window.renderer().ReadPixels(w, h);
  };
  render();  // the first map is drawn before the scene; later ones are the same
  const std::vector<std::uint8_t> ownDraws = render();
  const int drawsBefore = window.renderer().drawCalls();
  std::vector<std::uint8_t> merged;
  for (int i = 0; i < 40; ++i) merged = render();
  EXPECT_LT(window.renderer().drawCalls(), drawsBefore) << "nothing was merged";
  ASSERT_EQ(merged.size(), ownDraws.size());
  int differ = 0, most = 0;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const int d = std::abs(merged[i] - ownDraws[i]);
    most = std::max(most, d);
    if (d > 3) ++differ;
  }
  EXPECT_LE(differ, 4) << "the merged meshes change the picture (by up to " << most << ")";

  auto redness = [&](const std::vector<std::uint8_t>& px, glm::vec3 world) {
    glm::vec3 p = cam->WorldToScreenPoint(world);
    std::size_t i = (static_cast<std::size_t>(p.y) * kSize + static_cast<std::size_t>(p.x)) * 4;
    return px[i] - px[i + 2];
  };
  const glm::vec3 top(2.f, 0.9f, 0.f), movedTop(2.f, 0.9f, -1.8f);
  ASSERT_GT(redness(merged, top), 80);
  ASSERT_LT(redness(merged, movedTop), 40);
  crates[2]->transform().localPosition.z = -1.8f;
  const std::vector<std::uint8_t> moved = render();
  EXPECT_LT(redness(moved, top), 40) << "the merged mesh still shows the crate where it was";
  EXPECT_GT(redness(moved, movedTop), 80) << "the crate is not drawn where it went";
  EXPECT_GT(redness(moved, {-2.f, 0.9f, 0.f}), 80) << "the crates that stayed are gone";
}

// On software GL the scene goes to the rasterizer in two parts, the nearer half first. The
// break is in the middle of the merged meshes and the pieces drawn one by one, and the picture
// is the one drawn in one part, to the bit, while the hero walks and once everything stands.
TEST_F(OffscreenRender, ASceneHandedOverInTwoPartsIsThePictureOfOnePart) {
  ASSERT_TRUE(OpenWindow(kShotWidth, kShotHeight));
  test::TestEngine engine;
  Screen::SetSize(kShotWidth, kShotHeight);
  PresetStoryAndLevelOnLoad(*engine, 5, 50);
  ASSERT_TRUE(engine->scenes().LoadNow("Level Game").empty());
  engine.Seconds(3.f);
  GameObject* hero = engine.world().FindWithTag("Player");
  ASSERT_NE(hero, nullptr);
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  auto renderer = [&](glr::GlRendererOptions::SplitScene split) {
    auto r = std::make_unique<glr::GlRenderer>();
    glr::GlRendererOptions options;
    options.gles = window.gles();
    options.splitScene = split;
    std::string error;
    EXPECT_TRUE(r->Init(&SDL_GL_GetProcAddress, options, error)) << error;
    return r;
  };
  auto split = renderer(glr::GlRendererOptions::SplitScene::kAlways);
  auto whole = renderer(glr::GlRendererOptions::SplitScene::kNever);
  ASSERT_TRUE(split->splitsScene());
  ASSERT_FALSE(whole->splitsScene());
  auto same = [&](const char* when) {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> a = split->ReadPixels(w, h), b = whole->ReadPixels(w, h);
    ASSERT_EQ(a.size(), b.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u) << when;
  };
  for (int i = 0; i < 45; ++i) {  // long enough for the still looks to be merged
    if (i < 20) hero->transform().localPosition.x += 0.04f;
    const RenderFrame frame = CollectRenderFrame(engine.world(), lib, kShotWidth, kShotHeight);
    split->Render(frame, nullptr);
    whole->Render(frame, nullptr);
    if (i == 10) same("while the hero walks");
  }
  same("with the still looks merged");
  EXPECT_GT(split->drawCalls(), 10);
}

// A mesh of several material slots shows each slot in its own material (the pond's three bands,
// not one), and a material's picture repeats as often as its scale asks.
TEST_F(OffscreenRender, EverySlotOfAMeshShowsItsMaterialAndAPictureRepeats) {
  constexpr int kSize = 128;
  ASSERT_TRUE(OpenWindow(kSize, kSize));
  test::TestEngine engine;
  Screen::SetSize(kSize, kSize);
  Scene& s = engine.NewScene();
  GameObject* camObject = s.CreateObject("Camera");
  camObject->transform().localPosition = {0.f, 10.f, -0.01f};
  camObject->transform().localRotation = LookRotation(glm::vec3(0.f, -10.f, 0.01f));
  Camera* cam = camObject->AddComponent<Camera>();
  s.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({90.f, 0.f, 0.f});
  GameObject* pond = s.CreateObject("Pond");
  pond->transform().localPosition = {-2.5f, 0.f, 0.f};
  pond->transform().localScale = {4.f, 0.2f, 4.f};
  auto* bands = pond->AddComponent<MeshRenderer>();
  bands->mesh = "pond";
  bands->materials.resize(3);
  bands->materials[0].color = {1.f, 0.f, 0.f, 1.f};  // the middle band
  bands->materials[1].color = {0.f, 1.f, 0.f, 1.f};  // the bank
  bands->materials[2].color = {0.f, 0.f, 1.f, 1.f};  // the centre
  GameObject* stream = s.CreateObject("Stream");
  stream->transform().localPosition = {2.5f, 0.f, 0.f};
  stream->transform().localScale = {1.f, 0.2f, 4.f};
  auto* water = stream->AddComponent<MeshRenderer>();
  water->materials[0].mainTexture = "Water";
  water->materials[0].mainTextureScale = {4.f, 1.f};  // once per unit down the stream
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  window.renderer().Render(CollectRenderFrame(engine.world(), lib, kSize, kSize), nullptr);
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
  auto at = [&](glm::vec3 world) {
    glm::vec3 p = cam->WorldToScreenPoint(world);
    std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x)) * 4;
    return glm::ivec3(px[i], px[i + 1], px[i + 2]);
  };
  auto strongest = [](glm::ivec3 c) { return c.r > c.g && c.r > c.b ? 0 : c.g > c.b ? 1 : 2; };
  EXPECT_EQ(strongest(at({-2.5f, 0.1f, 0.f})), 2) << "the centre";
  EXPECT_EQ(strongest(at({-2.5f + 1.24f, 0.1f, 0.f})), 0) << "the middle band";
  EXPECT_EQ(strongest(at({-2.5f + 1.8f, 0.1f, 0.f})), 1) << "the bank";
  // One unit apart down the stream the picture is where it was; half a unit on, it is not.
  int same = 0, shifted = 0;
  for (float x : {2.2f, 2.5f, 2.8f}) {
    const glm::ivec3 a = at({x, 0.1f, -1.3f}), b = at({x, 0.1f, -0.3f}), c = at({x, 0.1f, 0.2f});
    same = std::max(same, std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b));
    shifted = std::max(shifted, std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b));
  }
  EXPECT_LT(same, 24);
  EXPECT_GT(shifted, same);
}

// UI quads that leave no mark (off the screen, clipped away, wholly transparent) cost no draw:
// the quads round them with the same picture still go out together, and show as before.
TEST_F(OffscreenRender, UiQuadsThatShowNothingCostNoDraw) {
  constexpr int kW = 64, kH = 96;
  ASSERT_TRUE(OpenWindow(kW, kH));
  RenderFrame sky;  // no camera: the sky alone
  sky.width = kW;
  sky.height = kH;
  auto picture = std::make_shared<UiImage>();
  picture->width = picture->height = 1;
  picture->rgba = {255, 255, 255, 255};
  UiQuad red;
  red.color = {1.f, 0.f, 0.f, 1.f};
  red.rect = {4.f, 4.f, 10.f, 10.f};
  UiQuad blue = red;
  blue.color = {0.f, 0.f, 1.f, 1.f};
  blue.rect = {20.f, 4.f, 10.f, 10.f};
  UiDrawList plain;
  plain.quads = {red, blue};
  window.renderer().Render(sky, &plain);
  const int plainDraws = window.renderer().drawCalls();
  int w = 0, h = 0;
  const std::vector<std::uint8_t> plainPixels = window.renderer().ReadPixels(w, h);

  struct Case {
    const char* what;
    glm::vec4 rect, clip;
    float alpha;
  } cases[] = {
      {"below the screen", {4.f, 100.f, 10.f, 10.f}, {0.f, 0.f, -1.f, -1.f}, 1.f},
      {"left of it", {-30.f, 4.f, 10.f, 10.f}, {0.f, 0.f, -1.f, -1.f}, 1.f},
      {"clipped away", {4.f, 40.f, 10.f, 10.f}, {30.f, 40.f, 10.f, 10.f}, 1.f},
      {"transparent", {4.f, 40.f, 10.f, 10.f}, {0.f, 0.f, -1.f, -1.f}, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiQuad hidden;
    hidden.image = picture;
    hidden.rect = c.rect;
    hidden.clip = c.clip;
    hidden.color = {0.f, 1.f, 0.f, c.alpha};
    UiDrawList list;
    list.quads = {red, hidden, blue};
    window.renderer().Render(sky, &list);
    EXPECT_EQ(window.renderer().drawCalls(), plainDraws);
    EXPECT_EQ(window.renderer().ReadPixels(w, h), plainPixels);
  }
  // A quad partly on the screen still shows.
  UiQuad edge = red;
  edge.image = picture;
  edge.color = {0.f, 1.f, 0.f, 1.f};
  edge.rect = {-5.f, 60.f, 10.f, 10.f};
  UiDrawList list;
  list.quads = {red, edge, blue};
  window.renderer().Render(sky, &list);
  EXPECT_GT(window.renderer().drawCalls(), plainDraws);
  const std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
  const std::size_t at = (static_cast<std::size_t>(65) * kW + 2) * 4;
  EXPECT_GT(px[at + 1], 200);
  EXPECT_LT(px[at], 60);
}

// The phones' path: the same shaders under GLSL ES 3.00, on an OpenGL ES 3.0 context.
TEST_F(OffscreenRender, TheSameShadersRunOnOpenGlEs) {
  ASSERT_TRUE(OpenWindow(64, 96, true));
  ASSERT_TRUE(window.gles()) << "no OpenGL ES context; drawing with " << window.renderer().rendererName();
  EXPECT_NE(window.renderer().rendererName().find("OpenGL ES"), std::string::npos) << window.renderer().rendererName();

  test::TestEngine engine;
  Scene& s = engine.NewScene();
  GameObject* cam = s.CreateObject("Camera");
  cam->transform().localPosition = {0.f, 2.f, -4.f};
  cam->transform().SetEulerAngles({25.f, 0.f, 0.f});
  cam->AddComponent<Camera>();
  s.CreateObject("Sun")->AddComponent<Light>();
  GameObject* box = s.CreateObject("Box");
  auto* r = box->AddComponent<MeshRenderer>();
  r->materials[0].color = {1.f, 0.f, 0.f, 1.f};
  r->materials[0].SetFloat("_TimeOffs", 0.3f);  // the dissolving variant compiles too
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  window.renderer().Render(CollectRenderFrame(engine.world(), lib, 64, 96), nullptr);
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
  ASSERT_EQ(px.size(), 64u * 96u * 4u);
  std::size_t centre = (48u * 64u + 32u) * 4u;
  EXPECT_GT(px[centre], px[centre + 2]) << "the red box is not in the middle of the picture";
}

// A frame of the window's own size is finished in the window rather than in an image of the
// renderer's that is then copied over: what is read back (screenshots, these tests) must be the
// same pixels either way, scene, smoothed edges, sky and UI alike.
TEST_F(OffscreenRender, AFrameFinishedInTheWindowReadsBackAsTheSamePixels) {
  ASSERT_TRUE(OpenWindow(kShotWidth, kShotHeight));
  test::TestEngine engine;
  Screen::SetSize(kShotWidth, kShotHeight);
  PresetStoryAndLevelOnLoad(*engine, 1, 1);
  ASSERT_TRUE(engine->scenes().LoadNow("Level Game").empty());
  engine.Seconds(3.f);
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine->assetsDir());
  UiDrawList ui;
  UiQuad veil;  // half see-through, so that the blend over the scene shows in the pixels
  veil.rect = {20.f, 40.f, 120.f, 200.f};
  veil.color = {0.2f, 0.4f, 1.f, 0.5f};
  ui.quads.push_back(veil);
  auto draw = [&] {
    window.renderer().Render(CollectRenderFrame(engine.world(), lib, kShotWidth, kShotHeight), &ui);
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = window.renderer().ReadPixels(w, h);
    EXPECT_EQ(w, kShotWidth);
    EXPECT_EQ(h, kShotHeight);
    return px;
  };
  // llvmpipe rounds a handful of channels one step the other way when it writes the window's
  // pixel format rather than the image's; nothing a player could see, and no more than that.
  auto worstStep = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
  };
  window.renderer().SetWindowSize(0, 0);  // no window to finish in: the renderer's own image
  for (int i = 0; i < 60; ++i) draw();    // the shadow map has settled
  const std::vector<std::uint8_t> offscreen = draw();
  window.renderer().SetWindowSize(kShotWidth, kShotHeight);
  EXPECT_LE(worstStep(draw(), offscreen), 1);
  // Shown and drawn again, the window reads back the new frame, not the one before the swap.
  window.Present();
  EXPECT_LE(worstStep(draw(), offscreen), 1);
}

}  // namespace
}  // namespace hp
