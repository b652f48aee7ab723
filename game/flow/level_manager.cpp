// LevelManager: selected level on, the others off, hero raised above the start point.
#include "game/flow/level_manager.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_slots.h"

namespace hp {

void LevelManager::OnCreate() {
  if (!instance) instance = this;
  ProcessLevel();
}

void LevelManager::ProcessLevel() {
  const int n = SelectedLevel();
  // The night story begins at level 31 and needs the extra lamp.
  if (n > 30 && dLight) dLight->SetActive(true);

  if (Ref<GameObject>* start = LevelSlot(playerPostions, n, "LevelManager.playerPostions");
      start && *start && playerGO) {
    // Raised so that he drops onto the start tile; the landing hands him over to his controller.
    Transform& marker = (*start)->transform();
    playerGO->transform().SetPosition(marker.position() + glm::vec3(0.f, spawnHeight, 0.f));
    playerGO->transform().SetRotation(marker.rotation());
  }

  for (Ref<GameObject>& go : itemsToDisable)
    if (go) go->SetActive(false);

  if (!itemsToEnable.empty())
    if (Ref<GameObject>* root = LevelSlot(itemsToEnable, n, "LevelManager.itemsToEnable"); root && *root)
      (*root)->SetActive(true);
}

HP_COMPONENT(LevelManager);

}  // namespace hp
