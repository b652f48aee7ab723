// PlayerInventoryScript: the items the hero carries in this level, as a list of kind names (one
// entry per item), beside the saved count of each kind; the inventory panel's buttons, count
// labels and show/hide state; the first-run stock, purchases, and the hand-over of an item to the
// character the hero stands in front of.
//
// ButtonScript: an item button of the inventory panel. A click hands its kind over, or, when the
// hero has none of it, stops him and opens the panel that offers more.
#pragma once
#include <string>
#include <vector>

#include "game/items/required_item_script.h"
#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"

namespace hp {

class PlayerInventoryScript : public Behaviour {
 public:
  static inline Ref<PlayerInventoryScript> instance;

  // The character whose volume the hero stands in, if any. A hand-over leaves it set, so that
  // the swap of places can still find the character.
  Ref<RequiredItemScript> currentTrigger;
  std::vector<std::string> availableItems;
  Ref<Animator> handNo;                           // the refusal hand ("Hand No Animation")
  std::vector<Ref<GameObject>> inventoryButtons;  // each named after its kind
  // The panel's prepared tweens: "Show Inventory", "Hide Inventory", "Show Inventory Pickup".
  Ref<Tweens> availableItemsAnim;
  bool inventoryOpenned = false;
  Ref<Text> cashCount;
  Ref<Text> burgerCount;
  Ref<Text> footballCount;
  Ref<Text> potionCount;
  Ref<Text> boneCount;
  Ref<GameObject> effectGO;       // the hand-over's sparkle
  Ref<GameObject> getItemsPanel;  // the level shop's offer of more items
  Ref<Animator> burgerAnimator;   // the buttons that a waiting character shakes ("Shake")
  Ref<Animator> cashAnimator;
  Ref<Animator> footballAnimator;
  Ref<Animator> potionAnimator;

  void OnCreate() override;
  void Start() override;
  void AddStartItems();
  void GetStartItems();
  // Sets each kind's label to how many of it the list holds. A kind with no entry keeps its
  // label: whoever takes the last one away writes its "0".
  void UpdateInventory();
  // One bought pack of a kind (the coins are already paid).
  void PurchaseItem(const std::string& itemName);
  void DeductItem(const std::string& itemToDeduct);
  // The hand-over to the character in front of the hero. Refused, the hand shows over `go` (the
  // button pressed), or over the button named after the item when no button is given.
  void GiveItem(const std::string& itemName, GameObject* go = nullptr);
  void SpawnEffect();
  Routine DeactivateGO();
  void OpenInventory();
  void AssigneCurrentTrigger(RequiredItemScript* ris) { currentTrigger = ris; }
  void InventoryStatus(bool openStatus) { inventoryOpenned = openStatus; }

  static void Describe(ClassInfo<PlayerInventoryScript>& c) {
    c.Static("instance", &PlayerInventoryScript::instance);
    c.Field("currentTrigger", &PlayerInventoryScript::currentTrigger);
    c.Field("availableItems", &PlayerInventoryScript::availableItems);
    c.Field("handNo", &PlayerInventoryScript::handNo);
    c.Field("inventoryButtons", &PlayerInventoryScript::inventoryButtons);
    c.Field("availableItemsAnim", &PlayerInventoryScript::availableItemsAnim);
    c.Field("inventoryOpenned", &PlayerInventoryScript::inventoryOpenned);
    c.Field("cashCount", &PlayerInventoryScript::cashCount);
    c.Field("burgerCount", &PlayerInventoryScript::burgerCount);
    c.Field("footballCount", &PlayerInventoryScript::footballCount);
    c.Field("potionCount", &PlayerInventoryScript::potionCount);
    c.Field("boneCount", &PlayerInventoryScript::boneCount);
    c.Field("effectGO", &PlayerInventoryScript::effectGO);
    c.Field("getItemsPanel", &PlayerInventoryScript::getItemsPanel);
    c.Field("burgerAnimator", &PlayerInventoryScript::burgerAnimator);
    c.Field("cashAnimator", &PlayerInventoryScript::cashAnimator);
    c.Field("footballAnimator", &PlayerInventoryScript::footballAnimator);
    c.Field("potionAnimator", &PlayerInventoryScript::potionAnimator);
    c.Operation("AddStartItems", &PlayerInventoryScript::AddStartItems);
    c.Operation("GetStartItems", &PlayerInventoryScript::GetStartItems);
    c.Operation("UpdateInventory", &PlayerInventoryScript::UpdateInventory);
    c.Operation("PurchaseItem", &PlayerInventoryScript::PurchaseItem);
    c.Operation("DeductItem", &PlayerInventoryScript::DeductItem);
    c.Operation("GiveItem", &PlayerInventoryScript::GiveItemByName);
    c.Operation("SpawnEffect", &PlayerInventoryScript::SpawnEffect);
    c.Operation("OpenInventory", &PlayerInventoryScript::OpenInventory);
    c.Operation("InventoryStatus", &PlayerInventoryScript::InventoryStatus);
  }

 private:
  void GiveItemByName(const std::string& itemName) { GiveItem(itemName, nullptr); }
  Text* LabelOf(const std::string& kind) const;
  void PlaceRefusalHand(const std::string& itemName, GameObject* button);
};

class ButtonScript : public Behaviour {
 public:
  Ref<PlayerInventoryScript> playerInventory;
  std::string thisItemName;

  void Start() override;
  void TryThisItem();

  static void Describe(ClassInfo<ButtonScript>& c) {
    c.Field("playerInventory", &ButtonScript::playerInventory);
    c.Field("thisItemName", &ButtonScript::thisItemName);
    c.Operation("TryThisItem", &ButtonScript::TryThisItem);
  }
};

}  // namespace hp
