// RequiredItemScript: the trigger volume of a story character who wants an item before he lets
// the hero pass. While the hero is away his think bubble shows the wanted item now and then;
// with the hero in front of him the bubble stays, the wanted kind's button shakes and the
// inventory panel can be opened with his name and face in its header. The hand-over itself is
// the inventory's (PlayerInventoryScript::GiveItem).
#pragma once
#include <string>

#include "platform/render/components.h"
#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

class RequiredItemScript : public Behaviour {
 public:
  std::string thisName;           // shown in the panel header
  Ref<GameObject> relatedObject;  // the character's body
  std::string requiredItemName;   // the kind he wants
  UiSpriteName avatarSprite;      // his face and the wanted item, for the panel header
  UiSpriteName requiredItemSprite;
  Ref<Text> nameText;  // the panel header's widgets
  Ref<Image> avatarImage;
  Ref<Image> itemImage;
  Ref<GameObject> inventory;  // the inventory panel he shows
  CallbackList onPlayerEnter;
  CallbackList onPlayerExit;
  CallbackList onItemGiven;
  bool itemGiven = false;
  bool playerInBound = false;
  float timeToDeactivateAfter = 0.f;  // length of one idle bubble cycle
  Ref<GameObject> thinkBubble;
  Ref<ParticleRenderer> psr;  // draws the bubble's picture of the wanted item
  std::string burgerTexture, cashTexture, boneTexture, footballTexture, potionTexture;
  bool canShake = false;

  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  Routine PopBubble();
  void ShakeRequiredItem();
  void GetInventoryItems();

  static void Describe(ClassInfo<RequiredItemScript>& c) {
    c.Field("thisName", &RequiredItemScript::thisName);
    c.Field("relatedObject", &RequiredItemScript::relatedObject);
    c.Field("requiredItemName", &RequiredItemScript::requiredItemName);
    c.Field("avatarSprite", &RequiredItemScript::avatarSprite);
    c.Field("requiredItemSprite", &RequiredItemScript::requiredItemSprite);
    c.Field("nameText", &RequiredItemScript::nameText);
    c.Field("avatarImage", &RequiredItemScript::avatarImage);
    c.Field("itemImage", &RequiredItemScript::itemImage);
    c.Field("inventory", &RequiredItemScript::inventory);
    c.Field("onPlayerEnter", &RequiredItemScript::onPlayerEnter);
    c.Field("onPlayerExit", &RequiredItemScript::onPlayerExit);
    c.Field("onItemGiven", &RequiredItemScript::onItemGiven);
    c.Field("itemGiven", &RequiredItemScript::itemGiven);
    c.Field("playerInBound", &RequiredItemScript::playerInBound);
    c.Field("timeToDeactivateAfter", &RequiredItemScript::timeToDeactivateAfter);
    c.Field("thinkBubble", &RequiredItemScript::thinkBubble);
    c.Field("psr", &RequiredItemScript::psr);
    c.Field("burgerTexture", &RequiredItemScript::burgerTexture);
    c.Field("cashTexture", &RequiredItemScript::cashTexture);
    c.Field("boneTexture", &RequiredItemScript::boneTexture);
    c.Field("footballTexture", &RequiredItemScript::footballTexture);
    c.Field("potionTexture", &RequiredItemScript::potionTexture);
    c.Field("canShake", &RequiredItemScript::canShake);
    c.Operation("PopBubble", &RequiredItemScript::PopBubble);
    c.Operation("ShakeRequiredItem", &RequiredItemScript::ShakeRequiredItem);
    c.Operation("GetInventoryItems", &RequiredItemScript::GetInventoryItems);
  }

 private:
  bool bubbleCycleRunning = false;
};

}  // namespace hp
