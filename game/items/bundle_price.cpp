#include "game/items/bundle_price.h"

#include "game/items/iap_manager.h"

namespace hp {

void BundlePrice::Update() {
  if (shown_) return;
  Text* text = label ? label.get() : gameObject().GetComponent<Text>();
  if (!text) return;
  // Either manager class may have started the service first; both sell the same products.
  const std::shared_ptr<StoreController>& menus = IAPManagerGeneral::m_StoreController;
  const std::shared_ptr<StoreController>& level = IAPManager::m_StoreController;
  const StoreController* store = menus ? menus.get() : level.get();
  if (!store) return;
  const Product* product = store->products().WithId(productId);
  if (!product || !product->availableToPurchase || product->metadata.localizedPriceString.empty()) return;
  text->SetText(product->metadata.localizedPriceString);
  shown_ = true;
}

HP_COMPONENT(BundlePrice);

}  // namespace hp
