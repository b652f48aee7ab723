// BundlePrice: what the store asks for a coin bundle, written on the bundle's button. A player
// sees the price before the store's own confirmation. The store names it, in the player's
// currency, once the purchase service has started; until then (or offline, or for a product the
// store does not sell) the label stays empty and the button works as it always did.
#pragma once
#include <string>

#include "platform/scene/object.h"
#include "platform/ui/text.h"

namespace hp {

class BundlePrice : public Behaviour {
 public:
  std::string productId;
  Ref<Text> label;  // unset: the text on the same object

  void Update() override;

  static void Describe(ClassInfo<BundlePrice>& c) {
    c.Field("productId", &BundlePrice::productId);
    c.Field("label", &BundlePrice::label);
  }

 private:
  bool shown_ = false;
};

}  // namespace hp
