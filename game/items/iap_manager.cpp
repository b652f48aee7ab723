// The purchase managers and the store listener they share.
#include "game/items/iap_manager.h"

#include <functional>

#include "game/items/shop_script.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace hp {

namespace iap {

int CoinsForProduct(const std::string& productId) {
  if (productId == "bundle_1") return 250;
  if (productId == "bundle_2") return 500;
  if (productId == "bundle_3") return 700;
  if (productId == "bundle_4") return 1000;
  return 0;
}

std::string HandledKey(const std::string& transactionId) { return "Purchase Credited " + transactionId; }

}  // namespace iap

namespace {

// Where one manager class keeps what the service hands it.
struct IapStoreSlots {
  std::shared_ptr<StoreController>* controller;
  std::shared_ptr<StoreExtensionProvider>* extensions;
};

// The listener of one manager class. It belongs to the class, not to a scene object: the
// service keeps it for the whole run, and a purchase may arrive after the manager's scene is
// gone (or before the next one's shop exists), and must still be credited.
class IapCoinListener final : public StoreListener {
 public:
  IapCoinListener(IapStoreSlots slots, std::function<bool(int)> showInShop)
      : slots_(slots), showInShop_(std::move(showInShop)) {}

  void OnInitialized(std::shared_ptr<StoreController> controller,
                     std::shared_ptr<StoreExtensionProvider> extensions) override {
    *slots_.controller = std::move(controller);
    *slots_.extensions = std::move(extensions);
  }
  void OnInitializeFailed(InitializationFailureReason) override {}  // the next manager start tries again
  void OnPurchaseFailed(const Product&, PurchaseFailureReason) override {}

  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& purchase) override {
    const std::string handled = iap::HandledKey(purchase.transactionId);
    if (!Prefs().HasKey(handled)) {
      const std::string& productId = purchase.purchasedProduct.definition.id;
      if (const int coins = iap::CoinsForProduct(productId); coins > 0) {
        // The shop credits and shows it; without a shop in this scene the coins are still owed.
        if (!showInShop_(coins)) shop::CreditCoins(coins);
      } else {
        Log::Warning("purchase " + purchase.transactionId + " of unknown product \"" + productId +
                     "\" credits no coins");
      }
      Prefs().SetInt(handled, 1);
    }
    // Complete only once the coins and the handled id are on disk; otherwise the store keeps
    // the purchase and delivers it again, and the handled id then stops a second credit.
    if (!Prefs().Commit()) {
      Log::Warning("purchase " + purchase.transactionId + " credited but not yet saved; left pending");
      return PurchaseProcessingResult::Pending;
    }
    return PurchaseProcessingResult::Complete;
  }

 private:
  IapStoreSlots slots_;
  std::function<bool(int)> showInShop_;
};

ProductConfiguration IapBundleConfiguration(const std::string& b250, const std::string& b500, const std::string& b700,
                                            const std::string& b1000) {
  ProductConfiguration configuration;
  configuration.AddProduct(b250, ProductType::Consumable)
      .AddProduct(b500, ProductType::Consumable)
      .AddProduct(b700, ProductType::Consumable)
      .AddProduct(b1000, ProductType::Consumable);
  return configuration;
}

void IapBuy(const std::shared_ptr<StoreController>& controller, bool initialized, const std::string& productId) {
  if (!initialized) return;
  const Product* product = controller->products().WithId(productId);
  if (product && product->availableToPurchase) controller->InitiatePurchase(*product);
}

const std::string* IapProductForRequest(int packageNumber, const std::string& b250, const std::string& b500,
                                        const std::string& b700, const std::string& b1000) {
  switch (packageNumber) {
    case 250:
      return &b250;
    case 500:
      return &b500;
    case 700:
      return &b700;
    case 1000:
      return &b1000;
    default:
      return nullptr;
  }
}

}  // namespace

template <class Self, class Shop>
void CoinBundleManager<Self, Shop>::Start() {
  if (!m_StoreController) InitializePurchasing();
}

template <class Self, class Shop>
bool CoinBundleManager<Self, Shop>::IsInitialized() {
  return m_StoreController && m_StoreExtensionProvider;
}

template <class Self, class Shop>
void CoinBundleManager<Self, Shop>::InitializePurchasing() {
  if (IsInitialized()) return;
  auto listener =
      std::make_shared<IapCoinListener>(IapStoreSlots{&m_StoreController, &m_StoreExtensionProvider}, [](int coins) {
        Shop* shop = Shop::instance.get();
        if (shop) shop->PurchaseCoins(coins);
        return shop != nullptr;
      });
  Services().purchases().Initialize(listener,
                                    IapBundleConfiguration(iap_coin250, iap_coin500, iap_coin700, iap_coin1000));
}

template <class Self, class Shop>
void CoinBundleManager<Self, Shop>::PurchaseCoins(int packageNumber) {
  if (const std::string* id = IapProductForRequest(packageNumber, iap_coin250, iap_coin500, iap_coin700, iap_coin1000))
    BuyProductID(*id);
}

template <class Self, class Shop>
void CoinBundleManager<Self, Shop>::BuyProductID(const std::string& productId) {
  IapBuy(m_StoreController, IsInitialized(), productId);
}

template class CoinBundleManager<IAPManager, ShopScript>;
template class CoinBundleManager<IAPManagerGeneral, ShopGeneralScript>;

HP_COMPONENT(IAPManager);
HP_COMPONENT(IAPManagerGeneral);

}  // namespace hp
