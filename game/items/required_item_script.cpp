// RequiredItemScript: the bubble, the hero coming and going, the shaking button and the header.
#include "game/items/required_item_script.h"

#include <random>

#include "game/flow/pref_keys.h"
#include "game/flow/tags.h"
#include "game/items/item_kinds.h"
#include "game/items/player_inventory_script.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"

namespace hp {
namespace {

constexpr float kFirstShakeAfter = 4.f;
constexpr float kShakeEvery = 3.f;

}  // namespace

void RequiredItemScript::Start() {
  const std::string* picture = nullptr;
  if (requiredItemName == items::kBurger)
    picture = &burgerTexture;
  else if (requiredItemName == items::kCash)
    picture = &cashTexture;
  else if (requiredItemName == items::kBone)
    picture = &boneTexture;
  else if (requiredItemName == items::kFootball)
    picture = &footballTexture;
  else if (requiredItemName == items::kPotion)
    picture = &potionTexture;
  if (picture && psr && !psr->materials.empty()) psr->materials[0].mainTexture = *picture;
}

void RequiredItemScript::LateUpdate() {
  if (playerInBound || itemGiven || bubbleCycleRunning) return;
  bubbleCycleRunning = true;
  StartRoutine("PopBubble", PopBubble());
}

Routine RequiredItemScript::PopBubble() {
  // One chance in three: 1 or 5 out of 0..5.
  const int roll = std::uniform_int_distribution<int>(0, 5)(Engine::Current().random());
  if ((roll == 1 || roll == 5) && thinkBubble) thinkBubble->SetActive(true);
  co_await Wait(timeToDeactivateAfter);
  bubbleCycleRunning = false;
  if (thinkBubble) thinkBubble->SetActive(false);
}

void RequiredItemScript::OnTriggerEnter(Collider& other) {
  GameObject& hero = other.gameObject();
  if (!hero.CompareTag(tags::kPlayer)) return;
  if (auto* inventory = hero.GetComponent<PlayerInventoryScript>()) inventory->AssigneCurrentTrigger(this);
  onPlayerEnter.Invoke();
  // The cycle's flag stays set: the late-frame hook starts none until the exit's has ended.
  StopRoutine("PopBubble");
  playerInBound = true;
  if (thinkBubble && !thinkBubble->activeSelf()) thinkBubble->SetActive(true);
  TutorialScript* tutorial = TutorialScript::instance.get();
  // Once: walking out of the zone and back in must not move the tap hints on a second time.
  if (tutorial && !tutorial->bargainTutorialShown && !tutorial->StepStarted(TutorialScript::kBargainStep) &&
      Prefs().GetString(keys::kBargainTutorial) != keys::kDone) {
    tutorial->HideTapTutorial();
    StartRoutine(tutorial->ShowBarginTutorial());
  }
  canShake = true;
  InvokeRepeating("ShakeRequiredItem", kFirstShakeAfter, kShakeEvery, [this] { ShakeRequiredItem(); });
}

void RequiredItemScript::ShakeRequiredItem() {
  if (!canShake) {
    CancelInvoke("ShakeRequiredItem");
    return;
  }
  PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
  if (!inventory) return;
  Animator* button = nullptr;
  if (requiredItemName == items::kBurger)
    button = inventory->burgerAnimator.get();
  else if (requiredItemName == items::kCash)
    button = inventory->cashAnimator.get();
  else if (requiredItemName == items::kFootball)
    button = inventory->footballAnimator.get();
  else if (requiredItemName == items::kPotion)
    button = inventory->potionAnimator.get();
  // A bone has no button animation: a character who wants one shakes nothing.
  if (button) button->SetTrigger("Shake");
}

void RequiredItemScript::OnTriggerExit(Collider& other) {
  GameObject& hero = other.gameObject();
  if (!hero.CompareTag(tags::kPlayer)) return;
  // The hand-over switches this volume off, which reads as the hero leaving it; the inventory
  // keeps naming the satisfied character so that the swap of places can still find him.
  if (auto* inventory = hero.GetComponent<PlayerInventoryScript>(); inventory && !itemGiven)
    inventory->currentTrigger = nullptr;
  onPlayerExit.Invoke();
  playerInBound = false;
  if (!itemGiven) StartRoutine("PopBubble", PopBubble());
  canShake = false;
  CancelInvoke("ShakeRequiredItem");
}

void RequiredItemScript::GetInventoryItems() {
  if (nameText) nameText->text = thisName;
  if (avatarImage) avatarImage->sprite = avatarSprite;
  if (itemImage) itemImage->sprite = requiredItemSprite;
  if (inventory) inventory->SetActive(true);
  PlayerInventoryScript* playerInventory = PlayerInventoryScript::instance.get();
  if (playerInventory && !playerInventory->inventoryOpenned) {
    if (Tweens* panel = playerInventory->availableItemsAnim.get()) {
      // A pickup's glimpse of the panel ends by sliding it away: it must not close the panel
      // that the character has just opened.
      panel->Pause("Show Inventory Pickup");
      panel->Restart("Show Inventory");
    }
    playerInventory->inventoryOpenned = true;
  }
}

HP_COMPONENT(RequiredItemScript);

}  // namespace hp
