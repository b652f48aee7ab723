// IAPManager (level scene) and IAPManagerGeneral (menu scenes): the coin bundles sold for money
// through the platform's purchase service. Both behave alike and differ only in the shop that
// shows the credit: ShopScript for IAPManager, ShopGeneralScript for IAPManagerGeneral. Each
// class initialises the service once per run and keeps the store controller in static fields.
//
// Money paths. A store delivers a purchase until it hears Complete, and again after a restart
// if the process died first, always with the same transaction id. So a purchase is credited
// once per transaction id, the handled id is kept in the preference store beside the coins, and
// both are saved before the store is told Complete. A crash at any point then credits a bought
// bundle exactly once.
#pragma once
#include <memory>
#include <string>

#include "platform/scene/object.h"
#include "platform/services/purchasing.h"

namespace hp {

namespace iap {
// Coins a product credits; 0 for an id the game does not sell.
int CoinsForProduct(const std::string& productId);
// The preference key that marks a transaction as credited.
std::string HandledKey(const std::string& transactionId);
}  // namespace iap

class ShopScript;
class ShopGeneralScript;

// The one body of both managers. Each class has statics of its own (`Self` tells them apart) and
// shows the credit in its own `Shop`.
template <class Self, class Shop>
class CoinBundleManager : public Behaviour {
 public:
  static inline std::shared_ptr<StoreController> m_StoreController;
  static inline std::shared_ptr<StoreExtensionProvider> m_StoreExtensionProvider;
  static inline std::string iap_coin250 = "bundle_1";
  static inline std::string iap_coin500 = "bundle_2";
  static inline std::string iap_coin700 = "bundle_3";
  static inline std::string iap_coin1000 = "bundle_4";

  void Start() override;
  void InitializePurchasing();
  static bool IsInitialized();
  void PurchaseCoins(int packageNumber);
  void BuyProductID(const std::string& productId);

  static void Describe(ClassInfo<Self>& c) {
    c.Operation("InitializePurchasing", static_cast<void (Self::*)()>(&CoinBundleManager::InitializePurchasing));
    c.Operation("PurchaseCoins", static_cast<void (Self::*)(int)>(&CoinBundleManager::PurchaseCoins));
    c.Operation("BuyProductID", static_cast<void (Self::*)(const std::string&)>(&CoinBundleManager::BuyProductID));
  }
};

class IAPManager final : public CoinBundleManager<IAPManager, ShopScript> {};
class IAPManagerGeneral final : public CoinBundleManager<IAPManagerGeneral, ShopGeneralScript> {};

extern template class CoinBundleManager<IAPManager, ShopScript>;
extern template class CoinBundleManager<IAPManagerGeneral, ShopGeneralScript>;

}  // namespace hp
