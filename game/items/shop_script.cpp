// The level shop and the menu shop.
#include "game/items/shop_script.h"

#include "game/characters/player_controller.h"
#include "game/flow/pref_keys.h"
#include "game/flow/tags.h"
#include "game/items/item_kinds.h"
#include "game/items/player_inventory_script.h"
#include "game/services/sound_manager.h"
#include "game/services/vorlan_ads_manager.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/pref_counters.h"
#include "platform/scene/world.h"

namespace hp {

namespace shop {

// Sells item packs for coins and credits coins to a balance that both shops share in the
// preferences under keys::kCoins. In a level, PurchaseItemWithCoins checks that the pack can be
// delivered and paid for, takes the price and lets PlayerInventoryScript add the stock, while
// PurchaseCoins credits coins. Both end in the same success box, and coinPurchased records which
// of them opened it, so that CloseRequiredPanel knows what to close. The menu shop sells no packs.
// Credits are limited to the fixed amounts listed here.
bool IsCreditable(int amount) {
  switch (amount) {
    case kRewardedVideoCoins:
    case 250:
    case 500:
    case 700:
    case 1000:
      return true;
    default:
      return false;
  }
}

// Returns false and leaves the balance alone for an amount not on the list: from 100 coins, 250
// leads to 350, while 300 changes nothing.
bool CreditCoins(int amount) {
  if (!IsCreditable(amount)) return false;
  AddToCounter(Prefs(), keys::kCoins, amount);
  return true;
}

}  // namespace shop

namespace {

// Fills the success box only; the balance is not touched. Either widget may be absent.
void ShopShowCoinCredit(Text* quantity, Image* picture, const UiSpriteName& coin, int amount) {
  if (quantity) quantity->text = "+" + std::to_string(amount);
  if (picture) picture->sprite = coin;
}

// Compares by content with the kinds' names, so the spelling and case must match exactly.
bool ShopSellsPacksOf(const std::string& kind) {
  for (const char* k : items::kKinds)
    if (kind == k) return true;
  return false;
}

void ShopSetActiveIfSet(const Ref<GameObject>& go, bool on) {
  if (GameObject* o = go.get()) o->SetActive(on);
}

}  // namespace

// ---- ShopScript -------------------------------------------------------------------------------

void ShopScript::OnCreate() {
  if (!instance) instance = this;
}

// Both checks come before the debit, so a purchase that stops early has cost nothing.
void ShopScript::PurchaseItemWithCoins(const std::string& itemToPurchase) {
  // The counts live on the hero's inventory: without it (before he has spawned) or for a kind
  // it does not stock, the pack could not be delivered, so nothing is taken for it.
  PlayerInventoryScript* inventory = PlayerInventoryScript::instance.get();
  if (!inventory || !ShopSellsPacksOf(itemToPurchase)) {
    Log::Warning("Shop: no inventory to put a pack of \"" + itemToPurchase + "\" in; nothing was bought");
    return;
  }
  const int balance = Prefs().GetInt(keys::kCoins);
  // A balance equal to the price is enough and ends at 0. With less, the coin offer replaces the
  // item panel and the player has to choose the pack again.
  if (balance < shop::kPackPrice) {
    ShopSetActiveIfSet(itemsPurchasePanel, false);
    ShopSetActiveIfSet(iapPanel, true);
    return;
  }
  Prefs().SetInt(keys::kCoins, balance - shop::kPackPrice);
  if (currentCoinsText) currentCoinsText->text = std::to_string(balance - shop::kPackPrice);
  // Also writes the pack's size, such as "+4" for burgers, into the success box that opens below.
  inventory->PurchaseItem(itemToPurchase);
  if (Image* picture = purchasedItemImage.get()) {
    // A bone pack keeps whatever picture the box showed last.
    if (itemToPurchase == items::kBurger) picture->sprite = burger;
    if (itemToPurchase == items::kCash) picture->sprite = cash;
    if (itemToPurchase == items::kFootball) picture->sprite = football;
    if (itemToPurchase == items::kPotion) picture->sprite = potion;
  }
  if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get())
    sounds->PlaSound(sounds->purchaseSuccessClip.get());
  // Makes CloseRequiredPanel take the item branch, which closes everything.
  coinPurchased = false;
  ShopSetActiveIfSet(purchaseSuccessfulBox, true);
}

// Shares the success box with the item packs, so it overwrites both the quantity and the picture
// that a pack may have left there.
void ShopScript::PurchaseCoins(int purchasedQuantity) {
  ShopShowCoinCredit(quantityPurchasedText.get(), purchasedItemImage.get(), coin, purchasedQuantity);
  if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get())
    sounds->PlaSound(sounds->purchaseSuccessClip.get());
  shop::CreditCoins(purchasedQuantity);
  // The balance label waits for UpdateCoins, which the success box's button calls.
  coinPurchased = true;
  ShopSetActiveIfSet(purchaseSuccessfulBox, true);
}

void ShopScript::PlayRewardedAd() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->ShowRewardedAd();
}

// Reads the saved balance rather than adding to the label, so it is right however many credits
// came before.
void ShopScript::UpdateCoins() {
  if (currentCoinsText) currentCoinsText->text = std::to_string(Prefs().GetInt(keys::kCoins));
}

// After coins the item panel comes back, so that they can be spent; after a pack all the panels
// close and play goes on.
void ShopScript::CloseRequiredPanel() {
  if (coinPurchased)
    DisableIAPPanel();
  else
    DisableItemPanel();
}

void ShopScript::DisableIAPPanel() {
  ShopSetActiveIfSet(purchaseSuccessfulBox, false);
  ShopSetActiveIfSet(iapPanel, false);
  ShopSetActiveIfSet(itemsPurchasePanel, true);
  LetTheHeroWalk();
}

void ShopScript::DisableItemPanel() {
  ShopSetActiveIfSet(purchaseSuccessfulBox, false);
  ShopSetActiveIfSet(iapPanel, false);
  ShopSetActiveIfSet(itemsPurchasePanel, false);
  LetTheHeroWalk();
}

// Undoes the stop made by ButtonScript::TryThisItem when the hero lacked an item. Without a tagged
// hero or a controller it does nothing.
void ShopScript::LetTheHeroWalk() {
  if (GameObject* hero = gameObject().world().FindWithTag(tags::kPlayer))
    if (auto* controller = hero->GetComponent<PlayerController>()) controller->SetEnabled(true);
}

// ---- ShopGeneralScript ------------------------------------------------------------------------

void ShopGeneralScript::OnCreate() {
  // Separate from ShopScript's instance, so each shop finds its own widgets.
  if (!instance) instance = this;
}

void ShopGeneralScript::ShowRewardedVideo() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->ShowRewardedAd();
}

void ShopGeneralScript::PurchaseCoins(int purchasedQuantity) {
  ShopShowCoinCredit(quantityPurchasedText.get(), purchasedItemImage.get(), coin, purchasedQuantity);
  shop::CreditCoins(purchasedQuantity);
  ShopSetActiveIfSet(purchaseSuccessfulBox, true);
  // Must follow the credit, as it reads the saved balance. The level shop leaves this step to the
  // box's button.
  UpdateCoins();
}

void ShopGeneralScript::UpdateCoins() {
  if (currentCoinsText) currentCoinsText->text = std::to_string(Prefs().GetInt(keys::kCoins));
}

HP_COMPONENT(ShopScript);
HP_COMPONENT(ShopGeneralScript);

}  // namespace hp
