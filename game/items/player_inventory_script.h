// PlayerInventoryScript: the items the hero carries in this level, as a list of kind names (one
// entry per item), and the inventory panel's count labels and show/hide state. So far the part
// that the hero's pickups and the item zones use; stock, purchases and the hand-over come with
// the shop and the item characters.
#pragma once
#include <string>
#include <vector>

#include "game/items/required_item_script.h"
#include "platform/anim/tweens.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"

namespace hp {

class PlayerInventoryScript : public Behaviour {
 public:
  static inline Ref<PlayerInventoryScript> instance;

  // The character whose volume the hero stands in, if any.
  Ref<RequiredItemScript> currentTrigger;
  std::vector<std::string> availableItems;
  std::vector<Ref<GameObject>> inventoryButtons;  // each named after its kind
  // The panel's prepared tweens: "Show Inventory", "Hide Inventory", "Show Inventory Pickup".
  Ref<Tweens> availableItemsAnim;
  bool inventoryOpenned = false;
  Ref<Text> cashCount;
  Ref<Text> burgerCount;
  Ref<Text> footballCount;
  Ref<Text> potionCount;
  Ref<Text> boneCount;

  void OnCreate() override;
  // Sets each kind's label to how many of it the list holds. A kind with no entry keeps its
  // label: whoever takes the last one away writes its "0".
  void UpdateInventory();
  void InventoryStatus(bool openStatus) { inventoryOpenned = openStatus; }

  static void Describe(ClassInfo<PlayerInventoryScript>& c) {
    c.Static("instance", &PlayerInventoryScript::instance);
    c.Field("currentTrigger", &PlayerInventoryScript::currentTrigger);
    c.Field("availableItems", &PlayerInventoryScript::availableItems);
    c.Field("inventoryButtons", &PlayerInventoryScript::inventoryButtons);
    c.Field("availableItemsAnim", &PlayerInventoryScript::availableItemsAnim);
    c.Field("inventoryOpenned", &PlayerInventoryScript::inventoryOpenned);
    c.Field("cashCount", &PlayerInventoryScript::cashCount);
    c.Field("burgerCount", &PlayerInventoryScript::burgerCount);
    c.Field("footballCount", &PlayerInventoryScript::footballCount);
    c.Field("potionCount", &PlayerInventoryScript::potionCount);
    c.Field("boneCount", &PlayerInventoryScript::boneCount);
    c.Operation("UpdateInventory", &PlayerInventoryScript::UpdateInventory);
    c.Operation("InventoryStatus", &PlayerInventoryScript::InventoryStatus);
  }

 private:
  Text* LabelOf(const std::string& kind) const;
};

}  // namespace hp
