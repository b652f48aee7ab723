// In-app purchases: a product configuration of consumables, initialisation with a listener,
// the products of the store controller, and the purchase callbacks. Every callback runs on the
// main thread, during a frame, never inside the call that caused it.
//
// A purchase is delivered to ProcessPurchase until the listener answers Complete (or confirms
// it later), and again at the next initialisation if the process ended first, as real stores
// do. A purchase may therefore arrive twice: credit it once per `transactionId`, and keep the
// handled ids in the same save as the credit.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace hp {

enum class ProductType { Consumable };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
  std::string localizedTitle;
  std::string localizedPriceString;
};

struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  bool availableToPurchase = false;
};

// The products the game sells, in the order added.
class ProductConfiguration {
 public:
  ProductConfiguration& AddProduct(const std::string& id, ProductType type) {
    products_.push_back({id, type});
    return *this;
  }
  const std::vector<ProductDefinition>& products() const { return products_; }

 private:
  std::vector<ProductDefinition> products_;
};

class ProductCollection {
 public:
  // Null for an id that was not configured.
  virtual const Product* WithId(const std::string& id) const = 0;
  virtual const std::vector<Product>& all() const = 0;

 protected:
  ~ProductCollection() = default;
};

// Handed out as a shared pointer: game code may keep it in a static field past scene loads and
// past the service itself (it then sells nothing).
class StoreController {
 public:
  virtual ~StoreController() = default;
  virtual const ProductCollection& products() const = 0;
  // The answer comes to the listener: ProcessPurchase, or OnPurchaseFailed.
  virtual void InitiatePurchase(const Product& product) = 0;
  // Ends a purchase that ProcessPurchase answered with Pending.
  virtual void ConfirmPendingPurchase(const std::string& transactionId) = 0;
};

// Store-specific extras; the local store has none.
class StoreExtensionProvider {
 public:
  virtual ~StoreExtensionProvider() = default;
};

enum class PurchaseProcessingResult { Complete, Pending };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ProductUnavailable,
  ExistingPurchasePending,
  UserCancelled,
  Unknown
};
const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

struct PurchaseEvent {
  const Product& purchasedProduct;
  std::string transactionId;  // the same at every delivery of one purchase, unique otherwise
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                             std::shared_ptr<StoreExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& purchase) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchaseService {
 public:
  virtual ~PurchaseService() = default;
  // The service keeps the listener for the rest of the run (a listener that belongs to a
  // scene object holds a Ref to it, not the object). Each initialisation has a controller of
  // its own, and its purchases go to its own listener.
  virtual void Initialize(std::shared_ptr<StoreListener> listener, const ProductConfiguration& configuration) = 0;
};

enum class StoreConfirmPolicy { Approve, Decline, Ask };

struct PendingConfirmation {
  std::string productId;
  std::string title;
  std::string price;
};

// A store that asks the player to confirm a purchase through the game's UI (the sandbox one):
// the overlay shows the question and hands back the answer. A device store asks in its own.
class PurchaseConfirmation {
 public:
  virtual ~PurchaseConfirmation() = default;
  virtual void SetConfirmPolicy(StoreConfirmPolicy policy) = 0;
  // The purchase waiting for the player's answer (policy Ask), or null.
  virtual const PendingConfirmation* pendingConfirmation() const = 0;
  // The answer; it takes effect at the next frame. False when nothing is waiting.
  virtual bool AnswerConfirmation(bool approve) = 0;
};

}  // namespace hp
