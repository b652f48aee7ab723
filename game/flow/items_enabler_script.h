// ItemsEnablerScript: the level contents that appear together with the hero (pickups and other
// objects, and the draggable pieces, which stay disabled until then).
#pragma once
#include <vector>

#include "game/puzzle/object_drag_script.h"
#include "platform/scene/object.h"

namespace hp {

struct ItemsToEnable {
  // Despite the name these are switched ON with the hero; empty entries are allowed.
  std::vector<Ref<GameObject>> itemsToDisable;
  std::vector<Ref<ObjectDragScript>> movablePillar;

  static void Describe(ClassInfo<ItemsToEnable>& c) {
    c.Field("itemsToDisable", &ItemsToEnable::itemsToDisable);
    c.Field("movablePillar", &ItemsToEnable::movablePillar);
  }
};

class ItemsEnablerScript : public Behaviour {
 public:
  static inline Ref<ItemsEnablerScript> instance;
  std::vector<ItemsToEnable> items;  // by level number

  void OnCreate() override;
  void EnableItems();

  static void Describe(ClassInfo<ItemsEnablerScript>& c) {
    c.Static("instance", &ItemsEnablerScript::instance);
    c.Field("items", &ItemsEnablerScript::items);
    c.Operation("EnableItems", &ItemsEnablerScript::EnableItems);
  }
};

}  // namespace hp
