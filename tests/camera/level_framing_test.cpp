// Every level file frames itself on the screens players own: through the establishing shot and
// the gameplay view after it, at 9:16, 9:20, a 3:4 tablet and a landscape window, each tile and
// character projects inside the screen and clear of the level's buttons, and the diorama fills
// the screen's width or its height.
#include "game/camera/level_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/tags.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/anim/tweens.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/screen.h"
#include "platform/render/components.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/widgets.h"
#include "tests/characters/character_fixture.h"

namespace hp::test {
namespace {
namespace fs = std::filesystem;

// Every level file there is, so that a level added later is held to the same.
std::vector<int> FramedLevels() {
  std::vector<int> levels;
  const fs::path dir = fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels";
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string file = e.path().filename().string();  // "level-NN.json"
    if (file.size() == 13 && file.starts_with("level-") && file.ends_with(".json") && std::isdigit(file[6]) &&
        std::isdigit(file[7]))
      levels.push_back(std::stoi(file.substr(6, 2)));
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

constexpr float kBannerCanvasHeight = 150.f;  // a bottom banner, in the reference screen's units

struct FramingScreen {
  int width, height;
};
constexpr FramingScreen kFramingScreens[] = {{1080, 1920}, {1080, 2400}, {1536, 2048}, {1920, 1080}};

class LevelFramingTest : public CharacterTest, public ::testing::WithParamInterface<int> {
 protected:
  using Points = std::vector<std::pair<std::string, glm::vec3>>;
  static void Corners(Points& points, const std::string& what, const Bounds& b) {
    for (int i = 0; i < 8; ++i)
      points.emplace_back(what, glm::vec3((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                          (i & 4) ? b.max().z : b.min().z));
  }
  // What must be seen: the corners of every tile's collider and of every character's figure.
  Points MustShow(const GameObject& root) {
    Points points;
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
      if (!c->isTrigger && c->gameObject().CompareTag(tags::kWalkable))
        Corners(points, c->gameObject().Path(), c->bounds());
    std::vector<const GameObject*> characters{Find("/Hero")};
    for (SkinnedMeshRenderer* r : root.GetComponentsInChildren<SkinnedMeshRenderer>(false))
      characters.push_back(&r->gameObject());
    for (const GameObject* g : characters) {
      Bounds figure;
      figure.center = g->transform().position() + glm::vec3(0.f, 0.75f, 0.f);
      figure.extents = {0.3f, 0.75f, 0.3f};
      Corners(points, g->Path(), figure);
    }
    return points;
  }
  // The diorama as a player sees it: everything solid it is built of, the slab included.
  static Points Diorama(const GameObject& root) {
    Points points;
    for (Collider* c : root.GetComponentsInChildren<Collider>(false))
      if (!c->isTrigger) Corners(points, c->gameObject().Path(), c->bounds());
    return points;
  }

  // At each screen shape, once the brain has placed the main camera for it.
  void CheckEveryScreen(const GameObject& root, const char* view) {
    for (const FramingScreen& s : kFramingScreens) {
      Screen::SetSize(s.width, s.height);
      engine().Frame();
      Camera* cam = Camera::main();
      ASSERT_NE(cam, nullptr);
      const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
      // The level's buttons, each inside the screen, and none over the diorama.
      std::vector<std::pair<std::string, glm::vec4>> buttons;
      // The ad strip along the bottom: 50 dp of a 360 dp phone, on the canvas's scale.
      const float strip = kBannerCanvasHeight * std::min(w / 1080.f, h / 1920.f);
      for (const char* group : {"/UI/HUD", "/UI/Turn Buttons", "/UI/Tutorial"})
        if (GameObject* g = Find(group))
          for (Selectable* b : g->GetComponentsInChildren<Selectable>(false)) {
            glm::vec4 r;
            ASSERT_TRUE(UiModule::Current().ScreenRect(b->gameObject(), r)) << b->gameObject().Path();
            EXPECT_TRUE(r.x >= 0.f && r.y >= 0.f && r.x + r.z <= w && r.y + r.w <= h)
                << s.width << "x" << s.height << ": " << b->gameObject().Path() << " leaves the screen";
            EXPECT_LE(r.y + r.w, h - strip)
                << s.width << "x" << s.height << ": " << b->gameObject().Path() << " is under the ad banner";
            for (const auto& [other, o] : buttons)
              EXPECT_FALSE(r.x < o.x + o.z && o.x < r.x + r.z && r.y < o.y + o.w && o.y < r.y + r.w)
                  << s.width << "x" << s.height << ": " << b->gameObject().Path() << " overlaps " << other;
            buttons.emplace_back(b->gameObject().Path(), r);
          }
      // The item panel, when it is up, covers the diorama's foot by design, but not the banner.
      // Put away, it waits below the screen.
      glm::vec4 panel;
      if (GameObject* inventory = Find("/UI/Inventory"); inventory && inventory->activeInHierarchy() &&
                                                         UiModule::Current().ScreenRect(*inventory, panel) &&
                                                         panel.y < h)
        for (Selectable* b : inventory->GetComponentsInChildren<Selectable>(false)) {
          glm::vec4 r;
          ASSERT_TRUE(UiModule::Current().ScreenRect(b->gameObject(), r)) << b->gameObject().Path();
          EXPECT_LE(r.y + r.w, h - strip)
              << s.width << "x" << s.height << ": " << b->gameObject().Path() << " is under the ad banner";
        }
      for (const auto& [what, p] : MustShow(root)) {
        const glm::vec3 at = cam->WorldToScreenPoint(p);
        EXPECT_GT(at.z, 0.f) << view << " " << s.width << "x" << s.height << ": " << what << " behind the camera";
        EXPECT_TRUE(at.x >= 0.f && at.x <= w && at.y >= 0.f && at.y <= h)
            << view << " " << s.width << "x" << s.height << ": " << what << " at (" << at.x << ", " << at.y << ")";
        for (const auto& [button, r] : buttons)
          EXPECT_FALSE(at.x > r.x && at.x < r.x + r.z && at.y > r.y && at.y < r.y + r.w)
              << view << " " << s.width << "x" << s.height << ": " << what << " is under " << button;
      }
      // Not a speck in the middle: the diorama spans most of the screen one way or the other.
      glm::vec2 lo{1e9f}, hi{-1e9f};
      for (const auto& [what, p] : Diorama(root)) {
        const glm::vec3 at = cam->WorldToScreenPoint(p);
        lo = glm::min(lo, glm::vec2(at));
        hi = glm::max(hi, glm::vec2(at));
      }
      const glm::vec2 span = (hi - lo) / glm::vec2(w, h);
      EXPECT_GT(std::max(span.x, span.y), 0.6f)
          << view << " " << s.width << "x" << s.height << ": the diorama spans " << span.x << " by " << span.y;
    }
  }
};

TEST_P(LevelFramingTest, TilesAndCharactersAreInsideEveryScreenInTheOverviewAndTheGameplayView) {
  const int level = GetParam();
  LoadLevel(level);
  const GameObject* root = Find("/Level " + std::to_string(level));
  ASSERT_NE(root, nullptr);
  engine().Seconds(1.f);
  CameraBrain* brain = CameraBrain::Current();
  ASSERT_NE(brain, nullptr);
  ASSERT_NE(brain->activeCamera(), nullptr);
  ASSERT_EQ(brain->activeCamera()->gameObject().name, "Overview Camera");
  ASSERT_FALSE(brain->blending());
  CheckEveryScreen(*root, "overview");

  ASSERT_TRUE(RunUntilLanded());
  engine().Seconds(4.f);  // past the overview and the blend back to the rig
  GameplayCameraController* cams = GameplayCameraController::instance.get();
  ASSERT_NE(cams, nullptr);
  ASSERT_EQ(brain->activeCamera(), cams->freeLookCamera.get());
  ASSERT_FALSE(brain->blending());
  // The turn buttons show only on the levels that turn; here they stand on every level, to be
  // clear of every diorama.
  GameObject* turn = Find("/UI/Turn Buttons");
  ASSERT_NE(turn, nullptr);
  turn->SetActive(true);
  // And the tutorial's Skip, which a first run of level 1 shows in the HUD's top row.
  GameObject* tutorial = Find("/UI/Tutorial");
  ASSERT_NE(tutorial, nullptr);
  tutorial->SetActive(true);
  GameObject* skip = Find("/UI/Tutorial/Skip");
  ASSERT_NE(skip, nullptr);
  skip->SetActive(true);
  ASSERT_TRUE(Find("/UI/HUD")->activeInHierarchy());
  CheckEveryScreen(*root, "gameplay");
  // The item panel up, as beside a character.
  GameObject* inventory = Find("/UI/Inventory");
  ASSERT_NE(inventory, nullptr);
  inventory->SetActive(true);
  Tweens* slides = inventory->GetComponent<Tweens>();
  ASSERT_NE(slides, nullptr);
  // As a story character calls it up: its pickup preview stopped, the panel slid in.
  slides->Pause("Show Inventory Pickup");
  slides->Restart("Show Inventory");
  engine().Seconds(1.f);
  CheckEveryScreen(*root, "items up");
  Screen::SetSize(1080, 1920);
}

INSTANTIATE_TEST_SUITE_P(EveryLevelFile, LevelFramingTest, ::testing::ValuesIn(FramedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

// The box a level is framed by holds each end of a dragged piece's travel, and leaves out
// invisible volumes, however far they reach.
TEST(LevelFramingBox, HoldsThePiecesTravelAndNotTheVolumes) {
  TestEngine engine;
  Scene& s = engine.NewScene();
  GameObject* root = s.CreateObject("Level 9");
  GameObject* tile = s.CreateObject("Tile A", root);
  tile->transform().localScale = {2.f, 0.4f, 2.f};
  tile->AddComponent<BoxCollider>();
  GameObject* volume = s.CreateObject("Volume", root);
  volume->AddComponent<BoxCollider>()->isTrigger = true;
  volume->transform().localScale = {100.f, 100.f, 100.f};
  GameObject* piece = s.CreateObject("Platform", root);
  piece->transform().localPosition = {4.f, 0.f, 0.f};
  piece->AddComponent<BoxCollider>();
  auto* drag = piece->AddComponent<ObjectDragScript>();
  drag->alongX = true;
  drag->minVal = -6.f;
  drag->maxVal = 10.f;
  piece->SetActive(false);  // pieces wait for the spawn
  const FrameBox box = LevelFraming::DioramaBounds(*root, nullptr);
  ASSERT_FALSE(box.empty);
  EXPECT_FLOAT_EQ(box.min.x, -6.5f);
  EXPECT_FLOAT_EQ(box.max.x, 10.5f);
  EXPECT_FLOAT_EQ(box.max.y, 0.5f) << "the volume is left out";
  EXPECT_FLOAT_EQ(box.min.z, -1.f);
}

}  // namespace
}  // namespace hp::test
