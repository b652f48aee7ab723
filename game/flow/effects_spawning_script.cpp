// EffectsSpawningScript: the timed steps of the spawn.
#include "game/flow/effects_spawning_script.h"

#include "game/flow/comfort_settings.h"
#include "game/flow/game_manager.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/items_enabler_script.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_slots.h"
#include "game/tutorial/tutorial_script.h"

namespace hp {

// Runs the spawn as a chain of timed calls. SpawnPlayer places the effect, raises dissolveNow for
// the models and schedules EnablePlayer, which switches on the enemies, the hero and the items and
// then schedules ShowFirstTutorial. A step whose object or manager is absent is skipped and the
// chain goes on.
void EffectsSpawningScript::OnCreate() {
  if (!instance) instance = this;
}

void EffectsSpawningScript::SpawnPlayer() {
  const int n = SelectedLevel();
  // On the start point itself: the hero appears above it and drops onto it.
  if (LevelManager* levels = LevelManager::instance.get(); levels && playerSpawnEffect) {
    Ref<GameObject>* start = LevelSlot(levels->playerPostions, n, "LevelManager.playerPostions");
    if (start && *start) {
      playerSpawnEffect->transform().SetPosition((*start)->transform().position());
      playerSpawnEffect->SetActive(true);
    }
  }
  // Raised even when no effect or start point was found, so the models materialise regardless.
  dissolveNow = true;
  // Dividing shortens the wait in the faster game: 3 seconds become 2 at 1.5 times.
  Invoke("EnablePlayer", playerActivationWait / ComfortSettings::GameSpeed(), [this] { EnablePlayer(); });
  if (spawnSound) spawnSound->Play();
}

void EffectsSpawningScript::EnablePlayer() {
  EnableEnemies();
  if (LevelManager* levels = LevelManager::instance.get(); levels && levels->playerGO)
    levels->playerGO->SetActive(true);
  if (ItemsEnablerScript* items = ItemsEnablerScript::instance.get()) items->EnableItems();
  if (GameplayController* outcome = GameplayController::instance.get()) outcome->ActivateItemsAfterLevelSpawn();
  Invoke("ShowFirstTutorial", 2.f, [this] { ShowFirstTutorial(); });
}

void EffectsSpawningScript::EnableEnemies() {
  EnemiesSpawnPointsEffect* level = LevelSlot(enemies, SelectedLevel(), "EffectsSpawningScript.enemies");
  if (!level) return;
  for (Ref<GameObject>& enemy : level->levelEnemies)
    if (enemy) enemy->SetActive(true);
}

void EffectsSpawningScript::ShowFirstTutorial() {
  TutorialScript* tutorial = TutorialScript::instance.get();
  // Level 1 alone shows it, and just while camTutorialShown is unset; without a GameManager the
  // level is 0, so nothing is shown.
  if (!tutorial || tutorial->camTutorialShown || SelectedLevel() != 1) return;
  StartRoutine(tutorial->ShowCamerSwipeTutorial());
}

void EffectsSpawningScript::EnableCamerSwipe() {
  if (TutorialScript* tutorial = TutorialScript::instance.get()) tutorial->swipeAllowed = true;
}

HP_COMPONENT(EffectsSpawningScript);

}  // namespace hp
