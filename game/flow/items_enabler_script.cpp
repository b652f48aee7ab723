// ItemsEnablerScript: the selected level's items on, its pieces enabled.
#include "game/flow/items_enabler_script.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_slots.h"

namespace hp {

// Switches on the selected level's objects and draggable pieces when
// EffectsSpawningScript::EnablePlayer calls EnableItems; a level without an entry is left as it
// is.
void ItemsEnablerScript::OnCreate() {
  if (!instance) instance = this;
}

void ItemsEnablerScript::EnableItems() {
  ItemsToEnable* level = LevelSlot(items, SelectedLevel(), "ItemsEnablerScript.items");
  if (!level) return;
  for (Ref<GameObject>& go : level->itemsToDisable)
    if (go) go->SetActive(true);
  // Enables the drag component alone; the piece's object keeps its active state.
  for (Ref<ObjectDragScript>& piece : level->movablePillar)
    if (piece) piece->SetEnabled(true);
}

HP_COMPONENT(ItemsEnablerScript);

}  // namespace hp
