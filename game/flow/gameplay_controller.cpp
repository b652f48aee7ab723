// GameplayController: level start, completion and story progress, and the level's controls.
#include "game/flow/gameplay_controller.h"

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_slots.h"
#include "game/flow/pref_keys.h"
#include "game/flow/story_progress.h"
#include "game/menus/selected_part.h"
#include "game/menus/story_pictures.h"
#include "game/services/gameplay_ads_script.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/pref_counters.h"

namespace hp {

void GameplayController::OnCreate() {
  if (!instance) instance = this;
}

void GameplayController::Start() {
  // A pause carried over from the previous scene (restart from the pause panel) ends here.
  Time::SetTimeScale(1.f);
  if (SelectedLevel() == 4)
    if (FogEffect* fog = gameObject().world().FindObjectOfType<FogEffect>()) fog->height = 0.2f;
  startTime = Time::time();
  LevelStartAnalytics();
  SetFog(true);
  Invoke("DisableFog", 1.f, [this] { DisableFog(); });
}

void GameplayController::SetFog(bool on) {
  if (!cammm) return;
  if (FogEffect* fog = cammm->gameObject().GetComponent<FogEffect>()) fog->SetEnabled(on);
}

void GameplayController::DisableFog() { SetFog(false); }

void GameplayController::LevelStartAnalytics() {
  Analytics().CustomEvent("LevelStart", {{"levelindex_v_20", SelectedLevel()}});
}

void GameplayController::LevelCompleteAnalytics() {
  Analytics().CustomEvent("LevelComplete", {{"levelindex_v_20", SelectedLevel()}, {"playtime", totalTime}});
}

void GameplayController::ActivateItemsAfterLevelSpawn() {
  for (Ref<GameObject>& go : itemsAfterLevelSpawn)
    if (go) go->SetActive(true);
}

void GameplayController::LevelComplete() {
  const int n = SelectedLevel();
  const int s = SelectedStory();
  PreferenceStore& prefs = Prefs();
  // However the first level was finished, its tutorial is over: a way round the tutorial's
  // volumes must not leave it to run again at every start.
  if (TutorialScript* tutorial = TutorialScript::instance.get(); tutorial && TutorialScript::TutorialPending())
    tutorial->HideFinalTapTutorial();
  if (levelCompleteClip) levelCompleteClip->Play();

  const std::string levelKey = keys::LevelKey(n);
  if (prefs.GetString(levelKey) != keys::kUnlocked) {
    alreadyUnlocked = false;
    prefs.SetString(levelKey, keys::kUnlocked);
    // The story's picture is painted while the ending plays, so that its frame opens at once.
    menus::PrepareStoryPictures(s);
    if (s >= 1 && s <= 5) {
      // Story 1's keys are seeded here as well as on the story screen: a level played before
      // that screen ever opened (a fresh install started on a level) must count from 1, not 0.
      SeedStoryProgress(prefs);
      const std::vector<int>* storyLevels = GameManager::instance ? &GameManager::instance->storyLevels : nullptr;
      if (!storyLevels || storyLevels->size() <= static_cast<std::size_t>(s)) {
        Log::Warning("level " + std::to_string(n) + ": GameManager.storyLevels has no level count for story " +
                     std::to_string(s) + "; story progress not advanced");
      } else {
        const int levelCount = (*storyLevels)[static_cast<std::size_t>(s)];
        const std::string countKey = keys::StoryLevelsUnlockedKey(s);
        // A count past the story's end (a finished story replayed out of order) stays as it is.
        if (const int c = prefs.GetInt(countKey); c <= levelCount) {
          prefs.SetInt(keys::kLevelsunlocked, c);
          prefs.SetInt(countKey, c + 1);
          prefs.SetInt(keys::kCurrentSelectedStory, s - 1);
          if (prefs.GetInt(countKey) == levelCount + 1 && s < 5) {
            prefs.SetInt(keys::StoryLevelsUnlockedKey(s + 1), 1);
            prefs.SetInt(keys::kCurrentSelectedStory, s);
            prefs.SetInt(keys::kLevelsunlocked, 0);
            prefs.SetString(keys::StoryKey(s + 1), keys::kUnlocked);
            // The menu opens on the story just unlocked.
            if (itemData) itemData->savedFocusIndex = s;
          }
        }
      }
    }
  } else {
    alreadyUnlocked = true;
  }

  endTime = Time::time();
  totalTime = endTime - startTime;
  LevelCompleteAnalytics();
  StartRoutine(ShowLevelComplete());
  AddToCounter(prefs, keys::kCoins, 10);
}

Routine GameplayController::ShowLevelComplete() {
  co_await Wait(waitBeforeShowingCompletePanel);
  ShowFrame();
}

Ref<GameObject> GameplayController::StoryFrame(int story) const {
  switch (story) {
    case 1:
      return story1Frame;
    case 2:
      return story2Frame;
    case 3:
      return story3Frame;
    case 4:
      return story4Frame;
    case 5:
      return story5Frame;
    default:
      return nullptr;
  }
}

void GameplayController::ShowFrame() {
  if (alreadyUnlocked) {
    ShowCompletePanel();
    if (GameplayAdsScript* ads = GameplayAdsScript::instance.get()) ads->ShowIntersAd();
    return;
  }
  // The frame's piece display reads the piece number when it is switched on. Without a piece
  // for this level it would show an earlier level's piece, so the frame is left out.
  if (int* piece = LevelSlot(levelsEquals, SelectedLevel(), "GameplayController.levelsEquals")) {
    SelectedPart::PartNumber = *piece - 1;
    if (Ref<GameObject> frame = StoryFrame(SelectedStory())) frame->SetActive(true);
  }
  Invoke("ShowCompletePanel", 3.f, [this] { ShowCompletePanel(); });
}

void GameplayController::ShowCompletePanel() {
  if (Ref<GameObject> frame = StoryFrame(SelectedStory())) frame->SetActive(false);
  onLevelComplete.Invoke();
}

void GameplayController::LevelPauseUnpause() {
  if (paused) {
    paused = false;
    Time::SetTimeScale(1.f);
    onLevelUnpaused.Invoke();
  } else {
    paused = true;
    Time::SetTimeScale(0.f);
    onLevelPaused.Invoke();
  }
}

void GameplayController::LevelFail() { StartRoutine(ShowLevelFail()); }

Routine GameplayController::ShowLevelFail() {
  co_await Wait(waitBeforeShowingFailPanel);
  onLevelFailed.Invoke();
}

void GameplayController::RestartLevel() { SceneManager::LoadScene(SceneManager::ActiveSceneName()); }

void GameplayController::NextLevel() {
  int slots = 0;
  if (GameplayCameraController* cams = GameplayCameraController::instance.get())
    slots = static_cast<int>(cams->cameras.size());
  else
    Log::Warning("NextLevel: no GameplayCameraController in the scene; the level number wraps to 1");
  if (GameManager* gm = GameManager::instance.get())
    gm->selectedLevel = gm->selectedLevel < slots - 1 ? gm->selectedLevel + 1 : 1;
  Prefs().SetInt(keys::kNextLevel, 1);
  SceneManager::LoadScene("StorySelection");
}

void GameplayController::GotoMenu() { SceneManager::LoadScene("MainMenu"); }

HP_COMPONENT(GameplayController);

}  // namespace hp
