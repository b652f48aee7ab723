// A level scene built in code for the flow tests: the game-wide state and every level-scene
// controller, with `slots` levels side by side (more than the shipped scene holds, so that story
// ends and the extra light can be reached).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/desolving_spawner.h"
#include "game/flow/effects_spawning_script.h"
#include "game/flow/game_manager.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/items_enabler_script.h"
#include "game/flow/level_manager.h"
#include "game/items/iap_manager.h"
#include "game/menus/selected_part.h"
#include "game/services/gameplay_ads_script.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/reflect/assets.h"
#include "tests/support/test_engine.h"

namespace hp::test {

struct LevelSceneOptions {
  int level = 1;
  int story = 1;
  int slots = 50;
  std::vector<int> storyLevels{0, 10, 10, 10, 10, 10};
  float spawnHeight = 2.f;
  float playerActivationWait = 1.f;
  float waitBeforeShowingCompletePanel = 0.5f;
  float waitBeforeShowingFailPanel = 0.75f;
  float cameraTutorialWait = 1.5f;
};

// Level roots stand 20 units apart; each start point sits a little differently on its root, so
// that a wrong index or a local position taken for a world one shows.
inline glm::vec3 RootPosition(int n) { return {20.f * static_cast<float>(n - 1), 0.f, 0.f}; }
inline glm::vec3 StartOnRoot(int n) { return {-3.f, 0.2f, 1.f + 0.1f * static_cast<float>(n)}; }
inline glm::vec3 StartPoint(int n) { return RootPosition(n) + StartOnRoot(n); }
inline glm::quat StartFacing(int n) {
  return glm::quat(glm::radians(glm::vec3(0.f, 10.f * static_cast<float>(n), 0.f)));
}

struct LevelScene {
  GameManager* gm = nullptr;
  LevelManager* levels = nullptr;
  EffectsSpawningScript* spawn = nullptr;
  ItemsEnablerScript* items = nullptr;
  GameplayController* outcome = nullptr;
  GameplayCameraController* cams = nullptr;
  TutorialScript* tutorial = nullptr;
  GameObject* hero = nullptr;
  GameObject* extraLight = nullptr;
  GameObject* spawnEffect = nullptr;
  AudioSource* spawnSound = nullptr;
  AudioSource* completeClip = nullptr;
  FogEffect* fog = nullptr;
  GameObject* completePanel = nullptr;
  GameObject* failPanel = nullptr;
  GameObject* hud = nullptr;
  GameObject* swipeHint = nullptr;
  GameObject* tutorialOnly = nullptr;
  std::vector<GameObject*> frames;  // by story number; [0] unused
  std::vector<GameObject*> roots;   // by level number; [0] unused
  int pausedCalls = 0;
  int unpausedCalls = 0;
};

// Fills `ls`, which must stay where it is: the pause counters are bound to it.
inline void BuildLevelScene(TestEngine& engine, LevelScene& ls, const LevelSceneOptions& o,
                            const std::string& name = "Level Game") {
  ls = LevelScene{};
  engine.BuildScene(name, [&](Scene& s) {
    auto add = [&s](const std::string& n, GameObject* parent = nullptr, bool active = true) {
      GameObject* g = s.CreateObject(n, parent);
      g->SetActive(active);
      return g;
    };
    ls.gm = add("GameManager")->AddComponent<GameManager>();
    ls.gm->selectedLevel = o.level;
    ls.gm->selectedStory = o.story;
    ls.gm->storyLevels = o.storyLevels;

    GameObject* camera = add("Main Camera");
    Camera* cam = camera->AddComponent<Camera>();
    ls.fog = camera->AddComponent<FogEffect>();
    ls.fog->SetEnabled(false);
    ls.extraLight = add("Extra Light", nullptr, false);
    ls.extraLight->AddComponent<Light>();
    ls.hero = add("Hero", nullptr, false);
    ls.hero->tag = "Player";
    ls.spawnEffect = add("Spawn Effect", nullptr, false);

    GameObject* ui = add("UI");
    ls.hud = add("HUD", ui, false);
    ls.completePanel = add("Complete Panel", ui, false);
    ls.failPanel = add("Fail Panel", ui, false);
    ls.frames.push_back(nullptr);
    for (int story = 1; story <= 5; ++story)
      ls.frames.push_back(add("Story " + std::to_string(story) + " Frame", ui, false));
    ls.tutorialOnly = add("Tutorial UI", ui);
    ls.swipeHint = add("Swipe Hint", ls.tutorialOnly, false);

    ls.levels = add("Level Manager")->AddComponent<LevelManager>();
    ls.levels->playerGO = ls.hero;
    ls.levels->dLight = ls.extraLight;
    ls.levels->spawnHeight = o.spawnHeight;

    GameObject* spawnGo = add("Spawn");
    ls.spawnSound = spawnGo->AddComponent<AudioSource>();
    ls.spawn = spawnGo->AddComponent<EffectsSpawningScript>();
    ls.spawn->playerSpawnEffect = ls.spawnEffect;
    ls.spawn->playerActivationWait = o.playerActivationWait;
    ls.spawn->spawnSound = ls.spawnSound;

    ls.items = add("Items Enabler")->AddComponent<ItemsEnablerScript>();

    GameObject* gameplay = add("Gameplay");
    ls.completeClip = gameplay->AddComponent<AudioSource>();
    ls.outcome = gameplay->AddComponent<GameplayController>();
    ls.outcome->waitBeforeShowingCompletePanel = o.waitBeforeShowingCompletePanel;
    ls.outcome->waitBeforeShowingFailPanel = o.waitBeforeShowingFailPanel;
    ls.outcome->onLevelComplete.entries.push_back({ls.completePanel, "GameObject", "SetActive", true});
    ls.outcome->onLevelFailed.entries.push_back({ls.failPanel, "GameObject", "SetActive", true});
    ls.outcome->onLevelPaused.AddListener([p = &ls.pausedCalls] { ++*p; });
    ls.outcome->onLevelUnpaused.AddListener([p = &ls.unpausedCalls] { ++*p; });
    ls.outcome->itemsAfterLevelSpawn = {ls.hud};
    ls.outcome->itemData = Assets::Get<ItemCarouselData>("StoryCarousel");
    ls.outcome->story1Frame = ls.frames[1];
    ls.outcome->story2Frame = ls.frames[2];
    ls.outcome->story3Frame = ls.frames[3];
    ls.outcome->story4Frame = ls.frames[4];
    ls.outcome->story5Frame = ls.frames[5];
    ls.outcome->levelCompleteClip = ls.completeClip;
    ls.outcome->cammm = cam;

    ls.cams = add("Gameplay Camera")->AddComponent<GameplayCameraController>();
    add("Ads")->AddComponent<GameplayAdsScript>();
    ls.tutorial = add("Tutorial")->AddComponent<TutorialScript>();
    ls.tutorial->cameraTutorialWait = o.cameraTutorialWait;
    ls.tutorial->cameraSwipeTutorialObjects = {ls.swipeHint};
    ls.tutorial->itemsToDisable = {ls.tutorialOnly};

    // Level slots 1..slots, each a root holding its start marker and camera group, all listed
    // for switching off as a level scene's set-up expects.
    const std::size_t n = static_cast<std::size_t>(o.slots) + 1;
    ls.roots.assign(n, nullptr);
    ls.levels->playerPostions.resize(n);
    ls.levels->itemsToEnable.resize(n);
    ls.spawn->enemies.resize(n);
    ls.items->items.resize(n);
    ls.outcome->levelsEquals.resize(n);
    ls.cams->cameras.resize(n);
    for (int level = 1; level <= o.slots; ++level) {
      const auto i = static_cast<std::size_t>(level);
      GameObject* root = add("Level " + std::to_string(level));
      root->transform().localPosition = RootPosition(level);
      GameObject* start = add("Start", root);
      start->transform().localPosition = StartOnRoot(level);
      start->transform().localRotation = StartFacing(level);
      GameObject* cams = add("Cameras", root, false);
      GameObject* overview = add("Overview Camera", cams);
      ls.roots[i] = root;
      ls.levels->playerPostions[i] = start;
      ls.levels->itemsToEnable[i] = root;
      ls.levels->itemsToDisable.push_back(root);
      ls.outcome->levelsEquals[i] = (level - 1) % 10 + 1;
      ls.cams->cameras[i].parentCams = cams;
      ls.cams->cameras[i].overviewCamera = overview;
      ls.cams->cameras[i].overviewCameraDeactivationTime = 3.f;
    }
  });
}

// Each test is a run of the game of its own; the game's statics outlive an engine, so they are
// reset with it.
class FlowTest : public ::testing::Test {
 protected:
  FlowTest() { ResetStatics(); }
  ~FlowTest() override { ResetStatics(); }

  // A new run: fresh preferences, analytics, game-wide state and assets. Rows of a table that
  // each need a run of their own start with it.
  void NewRun() {
    engine_.reset();
    ResetStatics();
    engine_ = std::make_unique<TestEngine>();
  }
  TestEngine& engine() { return *engine_; }
  PreferenceStore& prefs() { return engine_->prefs(); }

  LevelScene& Build(const LevelSceneOptions& o = {}) {
    BuildLevelScene(*engine_, scene, o);
    return scene;
  }
  std::vector<LocalAnalytics::Event> EventsNamed(const std::string& name) const {
    std::vector<LocalAnalytics::Event> out;
    for (auto& e : engine_->analyticsLog->events())
      if (e.name == name) out.push_back(e);
    return out;
  }

  LevelScene scene;

 private:
  static void ResetStatics() {
    SelectedPart::PartNumber = 0;
    GameplayAdsScript::showInterstitial = nullptr;
    // A store controller kept from an earlier engine sells nothing.
    IAPManager::m_StoreController.reset();
    IAPManager::m_StoreExtensionProvider.reset();
    IAPManagerGeneral::m_StoreController.reset();
    IAPManagerGeneral::m_StoreExtensionProvider.reset();
  }
  std::unique_ptr<TestEngine> engine_ = std::make_unique<TestEngine>();
};

}  // namespace hp::test
