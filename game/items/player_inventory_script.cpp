// PlayerInventoryScript: the singleton and the count labels.
#include "game/items/player_inventory_script.h"

#include <algorithm>

#include "game/items/item_kinds.h"

namespace hp {

void PlayerInventoryScript::OnCreate() {
  // An inventory left over from an earlier level scene has been destroyed and reads as absent.
  if (!instance) instance = this;
}

Text* PlayerInventoryScript::LabelOf(const std::string& kind) const {
  if (kind == items::kBurger) return burgerCount.get();
  if (kind == items::kBone) return boneCount.get();
  if (kind == items::kCash) return cashCount.get();
  if (kind == items::kFootball) return footballCount.get();
  if (kind == items::kPotion) return potionCount.get();
  return nullptr;
}

void PlayerInventoryScript::UpdateInventory() {
  for (const char* kind : items::kKinds) {
    const auto n = std::count(availableItems.begin(), availableItems.end(), kind);
    if (n == 0) continue;
    if (Text* label = LabelOf(kind)) label->text = std::to_string(n);
  }
}

HP_COMPONENT(PlayerInventoryScript);

}  // namespace hp
