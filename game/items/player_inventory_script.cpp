// PlayerInventoryScript and ButtonScript: stock, labels, purchases and the hand-over.
#include "game/items/player_inventory_script.h"

#include <algorithm>

#include "game/characters/npc_script.h"
#include "game/characters/player_controller.h"
#include "game/characters/testing_rotation.h"
#include "game/flow/tags.h"
#include "game/items/item_kinds.h"
#include "game/items/shop_script.h"
#include "game/services/sound_manager.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/prefs/pref_counters.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace hp {
namespace {

// Keeps two records of the hero's items: a saved count per kind in the preferences, and the list
// availableItems, which the labels and the item buttons read. Start seeds the counts on a first
// run and then expands them into the list; a purchase or a hand-over changes both. A button's
// click reaches GiveItem only while currentTrigger names a character and the list holds the kind.
// GiveItem then refuses, or settles stock, panel, character, labels and the swap of places in an
// order that the character's trigger callbacks depend on.
constexpr const char* kFirstRun = "First Run";
constexpr float kEffectShownFor = 2.f;
// Caps the list only, not the saved count: a count of 12000 gives 9999 entries and stays 12000 in
// the preferences.
constexpr int kMostItemsCarried = 9999;

struct KindStock {
  const char* kind;
  int firstRun;  // what a fresh install starts with
  int pack;      // what one purchase with coins adds
  const char* packText;
};
// In the order in which a level's start fills the list.
constexpr KindStock kStock[] = {
    {items::kBurger, 4, 4, "+4"},   {items::kBone, 5, 5, "+5"},   {items::kCash, 5, 10, "+10"},
    {items::kFootball, 2, 1, "+1"}, {items::kPotion, 4, 6, "+6"},
};

// Null for a name outside the table, which PurchaseItem and DeductItem use as their test for a
// known kind.
const KindStock* StockOf(const std::string& kind) {
  for (const KindStock& s : kStock)
    if (kind == s.kind) return &s;
  return nullptr;
}

}  // namespace

// The first inventory alive keeps the role; one created beside it does not replace it.
void PlayerInventoryScript::OnCreate() {
  // An inventory left over from an earlier level scene has been destroyed and reads as absent.
  if (!instance) instance = this;
}

void PlayerInventoryScript::Start() {
  PreferenceStore& prefs = Prefs();
  // Only the key's presence counts, not its value. Without this test every level start would reset
  // the saved counts to the first-run stock.
  if (!prefs.HasKey(kFirstRun)) {
    prefs.SetString(kFirstRun, "DONE");
    for (const KindStock& s : kStock) prefs.SetInt(items::CountKey(s.kind), s.firstRun);
  }
  AddStartItems();
  GetStartItems();
}

// Appends without clearing, so it expects an empty list: a second call would double the entries. A
// count of zero or less adds nothing.
void PlayerInventoryScript::AddStartItems() {
  int counts[std::size(kStock)];
  for (std::size_t i = 0; i < std::size(kStock); ++i) counts[i] = Prefs().GetInt(items::CountKey(kStock[i].kind));
  // The list holds one entry per item, so a count near the top of the int range (where counts
  // stop rather than wrap) would ask for gigabytes; more than this is never in a hand anyway.
  for (std::size_t i = 0; i < std::size(kStock); ++i)
    for (int n = 0; n < std::min(counts[i], kMostItemsCarried); ++n) availableItems.emplace_back(kStock[i].kind);
}

// Only ever switches buttons on. PurchaseItem comes through here too, so a pack bought with an
// empty list brings the buttons up.
void PlayerInventoryScript::GetStartItems() {
  // With anything in the list every button shows, kinds without items too.
  if (!availableItems.empty())
    for (Ref<GameObject>& button : inventoryButtons)
      if (button) button->SetActive(true);
  UpdateInventory();
}

// Null for an unknown kind and also for a label that was not set, so callers test the result.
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

// A burger pack bought with 2 in hand adds 4 to the saved count and four entries to the list, and
// the label then reads 6. An unknown name leaves the stock alone and only refreshes the panel.
void PlayerInventoryScript::PurchaseItem(const std::string& itemName) {
  if (const KindStock* s = StockOf(itemName)) {
    AddToCounter(Prefs(), items::CountKey(itemName), s->pack);
    // The text belongs to the shop's success box, which PurchaseItemWithCoins opens after this
    // call returns, so it is ready when the box appears.
    if (ShopScript* shop = ShopScript::instance.get(); shop && shop->quantityPurchasedText)
      shop->quantityPurchasedText->text = s->packText;
    for (int n = 0; n < s->pack; ++n) availableItems.push_back(itemName);
  }
  GetStartItems();
}

// Lowers the saved count only; GiveItem removes the list entry itself. A count already at zero is
// not written, so it cannot go negative here.
void PlayerInventoryScript::DeductItem(const std::string& itemToDeduct) {
  if (!StockOf(itemToDeduct)) return;
  const std::string key = items::CountKey(itemToDeduct);
  const int count = Prefs().GetInt(key);
  if (count > 0) Prefs().SetInt(key, count - 1);
}

// The refusal says which item was wrong: the hand goes over that item's button. A button that is
// not beside the hand (or a rectangle stretched between anchors) leaves the hand where it is.
void PlayerInventoryScript::PlaceRefusalHand(const std::string& itemName, GameObject* button) {
  GameObject& hand = handNo->gameObject();
  GameObject* row = hand.parent();
  if (!row) return;
  if (!button) button = row->Find(itemName);
  // The position is copied as a local one, which means the same place only under a common parent.
  if (!button || button->parent() != row) return;
  auto* to = hand.GetComponent<RectTransform>();
  auto* from = button->GetComponent<RectTransform>();
  if (!to || !from || from->anchorMin != from->anchorMax) return;
  // With the button's anchors and a centred pivot, the hand's local position is the point where
  // its middle sits.
  to->anchorMin = to->anchorMax = from->anchorMin;
  to->pivot = {0.5f, 0.5f};
  // Steps from the button's pivot to its middle. A 100 by 80 button with pivot (0, 0) at (200, 50)
  // gives (200 + 50, 50 + 40) = (250, 90).
  const glm::vec2 centre =
      glm::vec2(button->transform().localPosition) + (glm::vec2(0.5f) - from->pivot) * from->sizeDelta;
  hand.transform().localPosition = glm::vec3(centre, hand.transform().localPosition.z);
}

// Does not look in the list: TryThisItem has done so before it calls. No character, or one who
// wants another kind, ends in the refusal, which changes no stock.
void PlayerInventoryScript::GiveItem(const std::string& itemName, GameObject* go) {
  RequiredItemScript* character = currentTrigger.get();
  if (!character || character->requiredItemName != itemName) {
    if (handNo) {
      PlaceRefusalHand(itemName, go);
      handNo->SetTrigger("Hand No Animation");
    }
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get()) sounds->PlaSound(sounds->noClip.get());
    return;
  }
  // The character's repeating shake sees this on its next turn and cancels itself.
  character->canShake = false;
  DeductItem(itemName);
  if (SoundManager* sounds = SoundManager::instance.get(); sounds && sounds->whoosh) sounds->whoosh->Play();
  if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get()) sounds->PlaSound(sounds->yesClip.get());
  if (inventoryOpenned) {
    // GetInventoryItems slides the panel in only while this flag is false, so it must be cleared
    // for the next character.
    inventoryOpenned = false;
    if (availableItemsAnim) availableItemsAnim->Restart("Hide Inventory");
  }
  // Must be set before the volume is switched off below. The exit callback reads it to keep
  // currentTrigger and to start no new bubble cycle, and LateUpdate reads it to leave the bubble
  // hidden.
  character->itemGiven = true;
  if (character->thinkBubble) character->thinkBubble->SetActive(false);
  if (auto* hero = gameObject().GetComponent<PlayerController>()) StartRoutine(hero->PopBubble());
  character->onItemGiven.Invoke();
  // Needs currentTrigger still set, since it finds the body through it.
  SpawnEffect();

  GameObject* body = character->relatedObject.get();
  if (body)
    if (auto* npc = body->GetComponent<NPCScript>()) npc->MoveToEndPoint();
  character->gameObject().SetActive(false);
  if (character->inventory) character->inventory->SetActive(false);
  if (body) {
    if (auto* anim = body->GetComponent<Animator>()) anim->SetTrigger("Stop Talk");
    if (auto* obstacle = body->GetComponent<NavMeshObstacle>()) obstacle->SetEnabled(true);
    if (auto* rb = body->GetComponent<Rigidbody>()) rb->constraints = Rigidbody::FreezeAll;
  }

  // Removes one entry, not the whole kind: of two bones one stays and the label becomes 1.
  if (auto it = std::find(availableItems.begin(), availableItems.end(), itemName); it != availableItems.end())
    availableItems.erase(it);
  // UpdateInventory skips kinds without entries, so the label of the last item given would
  // otherwise stay at 1.
  if (std::find(availableItems.begin(), availableItems.end(), itemName) == availableItems.end())
    if (Text* label = LabelOf(itemName)) label->text = "0";
  UpdateInventory();

  // SpawnEffect has already stored the midpoint in centerPosition, so the swap has its centre and
  // its target before the flag goes up.
  if (auto* swap = gameObject().GetComponent<TestingRotation>()) {
    swap->targetObject = character->relatedObject;
    swap->swapPositions = true;
  }
  TutorialScript* tutorial = TutorialScript::instance.get();
  if (tutorial && !tutorial->bargainTutorialShown) {
    tutorial->HideBargainTutorial();
    StartRoutine(tutorial->ShowTapTutorial());
  }
}

// Puts the sparkle halfway between hero and character: x of 2 and 6 gives 4. The same point
// becomes the centre for the swap of places. Without a body nothing is shown and no timer starts.
void PlayerInventoryScript::SpawnEffect() {
  RequiredItemScript* character = currentTrigger.get();
  GameObject* body = character ? character->relatedObject.get() : nullptr;
  if (!body) return;
  const glm::vec3 middle = (body->transform().position() + transform().position()) / 2.f;
  if (auto* swap = gameObject().GetComponent<TestingRotation>()) swap->centerPosition = middle;
  if (GameObject* effect = effectGO.get()) {
    effect->transform().SetPosition(middle);
    effect->SetActive(true);
  }
  StartRoutine(DeactivateGO());
}

Routine PlayerInventoryScript::DeactivateGO() {
  co_await Wait(kEffectShownFor);
  // Looked up again after the wait, as the object may have gone in the meantime.
  if (GameObject* effect = effectGO.get()) effect->SetActive(false);
}

// Does nothing away from a character, because the panel's header is filled from the one in
// currentTrigger.
void PlayerInventoryScript::OpenInventory() {
  if (RequiredItemScript* character = currentTrigger.get()) character->GetInventoryItems();
}

// ---- ButtonScript -----------------------------------------------------------------------------

void ButtonScript::Start() {
  // The hero is looked up once, here; if none is tagged yet, playerInventory keeps the value it
  // had.
  if (GameObject* hero = gameObject().world().FindWithTag(tags::kPlayer))
    playerInventory = hero->GetComponent<PlayerInventoryScript>();
  if (auto* button = gameObject().GetComponent<Button>()) button->onClick.AddListener([this] { TryThisItem(); });
}

// A click with no character in front does nothing. Otherwise a kind in the list goes to GiveItem,
// even one the character does not want, and the button passes itself along so that the refusal
// hand can land on it.
void ButtonScript::TryThisItem() {
  PlayerInventoryScript* inventory = playerInventory.get();
  if (!inventory || !inventory->currentTrigger) return;
  const auto& items = inventory->availableItems;
  if (std::find(items.begin(), items.end(), thisItemName) != items.end()) {
    inventory->GiveItem(thisItemName, &gameObject());
    return;
  }
  // The hero stays stopped until the shop's LetTheHeroWalk enables his controller again, when one
  // of its panels is closed.
  if (GameObject* hero = gameObject().world().FindWithTag(tags::kPlayer))
    if (auto* controller = hero->GetComponent<PlayerController>()) controller->SetEnabled(false);
  PlayerInventoryScript* shown = PlayerInventoryScript::instance.get();
  if (shown && shown->getItemsPanel) shown->getItemsPanel->SetActive(true);
}

HP_COMPONENT(PlayerInventoryScript);
HP_COMPONENT(ButtonScript);

}  // namespace hp
