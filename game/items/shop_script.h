// ShopScript: the level scene's shop. It sells packs of items for coins, opens the coin-bundle
// panel when the balance is short, and shows the success box after a pack, a bundle or a
// rewarded video.
//
// ShopGeneralScript: the menu scenes' shop, with coin bundles, rewarded videos and the success
// box only.
//
// Coins are credited through PurchaseCoins of the shop of the active scene. The amounts that
// credit are fixed; anything else is shown but not credited.
#pragma once
#include <string>

#include "platform/scene/object.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

namespace shop {
inline constexpr int kPackPrice = 100;
inline constexpr int kRewardedVideoCoins = 100;
// A rewarded video, or one of the four bundles.
bool IsCreditable(int amount);
// Adds a creditable amount to the stored balance; false (and nothing added) for any other.
bool CreditCoins(int amount);
}  // namespace shop

class ShopScript : public Behaviour {
 public:
  static inline Ref<ShopScript> instance;

  Ref<Text> currentCoinsText;
  Ref<GameObject> itemsPurchasePanel;
  Ref<GameObject> iapPanel;
  Ref<GameObject> purchaseSuccessfulBox;
  Ref<Image> purchasedItemImage;
  UiSpriteName coin;
  UiSpriteName burger;
  UiSpriteName cash;
  UiSpriteName football;
  UiSpriteName potion;
  Ref<Text> quantityPurchasedText;
  bool coinPurchased = false;

  void OnCreate() override;
  // The item-pack panel is opened by the inventory, not through the shop, so its balance label
  // is filled when the level starts.
  void Start() override { UpdateCoins(); }
  void PurchaseItemWithCoins(const std::string& itemToPurchase);
  void PurchaseCoins(int purchasedQuantity);
  void PlayRewardedAd();
  void UpdateCoins();
  void CloseRequiredPanel();
  void DisableIAPPanel();
  void DisableItemPanel();

  static void Describe(ClassInfo<ShopScript>& c) {
    c.Static("instance", &ShopScript::instance);
    c.Field("currentCoinsText", &ShopScript::currentCoinsText);
    c.Field("itemsPurchasePanel", &ShopScript::itemsPurchasePanel);
    c.Field("iapPanel", &ShopScript::iapPanel);
    c.Field("purchaseSuccessfulBox", &ShopScript::purchaseSuccessfulBox);
    c.Field("purchasedItemImage", &ShopScript::purchasedItemImage);
    c.Field("coin", &ShopScript::coin);
    c.Field("burger", &ShopScript::burger);
    c.Field("cash", &ShopScript::cash);
    c.Field("football", &ShopScript::football);
    c.Field("potion", &ShopScript::potion);
    c.Field("quantityPurchasedText", &ShopScript::quantityPurchasedText);
    c.Field("coinPurchased", &ShopScript::coinPurchased);
    c.Operation("PurchaseItemWithCoins", &ShopScript::PurchaseItemWithCoins);
    c.Operation("PurchaseCoins", &ShopScript::PurchaseCoins);
    c.Operation("PlayRewardedAd", &ShopScript::PlayRewardedAd);
    c.Operation("UpdateCoins", &ShopScript::UpdateCoins);
    c.Operation("CloseRequiredPanel", &ShopScript::CloseRequiredPanel);
    c.Operation("DisableIAPPanel", &ShopScript::DisableIAPPanel);
    c.Operation("DisableItemPanel", &ShopScript::DisableItemPanel);
  }

 private:
  void LetTheHeroWalk();
};

class ShopGeneralScript : public Behaviour {
 public:
  static inline Ref<ShopGeneralScript> instance;

  Ref<GameObject> purchaseSuccessfulBox;
  Ref<Image> purchasedItemImage;
  UiSpriteName coin;
  Ref<Text> quantityPurchasedText;
  Ref<Text> currentCoinsText;

  void OnCreate() override;
  void Start() override { UpdateCoins(); }
  void ShowRewardedVideo();
  void PurchaseCoins(int purchasedQuantity);
  void UpdateCoins();

  static void Describe(ClassInfo<ShopGeneralScript>& c) {
    c.Static("instance", &ShopGeneralScript::instance);
    c.Field("purchaseSuccessfulBox", &ShopGeneralScript::purchaseSuccessfulBox);
    c.Field("purchasedItemImage", &ShopGeneralScript::purchasedItemImage);
    c.Field("coin", &ShopGeneralScript::coin);
    c.Field("quantityPurchasedText", &ShopGeneralScript::quantityPurchasedText);
    c.Field("currentCoinsText", &ShopGeneralScript::currentCoinsText);
    c.Operation("ShowRewardedVideo", &ShopGeneralScript::ShowRewardedVideo);
    c.Operation("PurchaseCoins", &ShopGeneralScript::PurchaseCoins);
    c.Operation("UpdateCoins", &ShopGeneralScript::UpdateCoins);
  }
};

}  // namespace hp
