// GameplayController: the level scene's outcome controller. Start-of-level bookkeeping, the
// completion (saved progress, story unlocking, coins, analytics, picture frame and panel) and
// the level screen's controls: pause, fail, restart, next level, menu.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/render/components.h"
#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"
#include "platform/ui/item_carousel.h"

namespace hp {

class GameplayController : public Behaviour {
 public:
  static inline Ref<GameplayController> instance;
  float waitBeforeShowingCompletePanel = 0.f;
  float waitBeforeShowingFailPanel = 0.f;
  float waitBeforeShowingPausePanel = 0.f;  // nothing reads it
  CallbackList onLevelComplete;
  CallbackList onLevelFailed;
  CallbackList onLevelPaused;
  CallbackList onLevelUnpaused;
  std::vector<Ref<GameObject>> itemsAfterLevelSpawn;
  // The main menu's story carousel: a newly opened story becomes its focus.
  std::shared_ptr<ItemCarouselData> itemData;
  Ref<GameObject> story1Frame;
  Ref<GameObject> story2Frame;
  Ref<GameObject> story3Frame;
  Ref<GameObject> story4Frame;
  Ref<GameObject> story5Frame;
  std::vector<int> levelsEquals;  // by level number: the 1-based picture piece it earns
  Ref<AudioSource> levelCompleteClip;
  Ref<AudioSource> pieceHitClip;  // played by the frame's piece display
  Ref<Camera> cammm;              // carries the fog image effect

  void OnCreate() override;
  void Start() override;
  void DisableFog();
  void LevelStartAnalytics();
  void ActivateItemsAfterLevelSpawn();
  // Called by the goal sequence when the level is won.
  void LevelComplete();
  void LevelCompleteAnalytics();
  Routine ShowLevelComplete();
  void ShowFrame();
  void ShowCompletePanel();
  void LevelPauseUnpause();
  void LevelFail();
  Routine ShowLevelFail();
  void RestartLevel();
  void NextLevel();
  void GotoMenu();

  static void Describe(ClassInfo<GameplayController>& c) {
    c.Static("instance", &GameplayController::instance);
    c.Field("waitBeforeShowingCompletePanel", &GameplayController::waitBeforeShowingCompletePanel);
    c.Field("waitBeforeShowingFailPanel", &GameplayController::waitBeforeShowingFailPanel);
    c.Field("waitBeforeShowingPausePanel", &GameplayController::waitBeforeShowingPausePanel);
    c.Field("onLevelComplete", &GameplayController::onLevelComplete);
    c.Field("onLevelFailed", &GameplayController::onLevelFailed);
    c.Field("onLevelPaused", &GameplayController::onLevelPaused);
    c.Field("onLevelUnpaused", &GameplayController::onLevelUnpaused);
    c.Field("itemsAfterLevelSpawn", &GameplayController::itemsAfterLevelSpawn);
    c.Field("itemData", &GameplayController::itemData);
    c.Field("story1Frame", &GameplayController::story1Frame);
    c.Field("story2Frame", &GameplayController::story2Frame);
    c.Field("story3Frame", &GameplayController::story3Frame);
    c.Field("story4Frame", &GameplayController::story4Frame);
    c.Field("story5Frame", &GameplayController::story5Frame);
    c.Field("levelsEquals", &GameplayController::levelsEquals);
    c.Field("levelCompleteClip", &GameplayController::levelCompleteClip);
    c.Field("pieceHitClip", &GameplayController::pieceHitClip);
    c.Field("cammm", &GameplayController::cammm);
    c.Operation("DisableFog", &GameplayController::DisableFog);
    c.Operation("ActivateItemsAfterLevelSpawn", &GameplayController::ActivateItemsAfterLevelSpawn);
    c.Operation("LevelComplete", &GameplayController::LevelComplete);
    c.Operation("ShowCompletePanel", &GameplayController::ShowCompletePanel);
    c.Operation("LevelPauseUnpause", &GameplayController::LevelPauseUnpause);
    c.Operation("LevelFail", &GameplayController::LevelFail);
    c.Operation("RestartLevel", &GameplayController::RestartLevel);
    c.Operation("NextLevel", &GameplayController::NextLevel);
    c.Operation("GotoMenu", &GameplayController::GotoMenu);
  }

 private:
  Ref<GameObject> StoryFrame(int story) const;
  void SetFog(bool on);

  bool paused = false;
  // Game clock at the start hook and at the completion. The clock stands still at time scale 0,
  // so paused time is not part of the play time.
  float startTime = 0.f;
  float endTime = 0.f;
  float totalTime = 0.f;
  bool alreadyUnlocked = false;  // this completion is a repeat
};

}  // namespace hp
