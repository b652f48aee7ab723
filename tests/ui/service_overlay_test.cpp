// The window's view of the local ad kit and the sandbox store: a banner strip while a banner
// shows, a full-screen placeholder with its countdown that only its close button ends, and the
// store's question, whose two buttons answer it.
#include "platform/ui/service_overlay.h"

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/services/local_ad_kit.h"
#include "platform/services/sandbox_store.h"
#include "platform/services/services.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

// Drives the ad kit and the sandbox store through the overlay's own objects and checks both sides:
// what the overlay shows and what the services report back. This listener records the store's
// answers and keeps the controller that arrives on initialization, through which the test starts
// purchases. The fixture installs the overlay into an active scene, and the tests run frames after
// each request or click before they look at the result.
class OverlayShopListener final : public StoreListener {
 public:
  void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<StoreExtensionProvider>) override {
    controller = std::move(c);
  }
  void OnInitializeFailed(InitializationFailureReason) override {}
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
    processed.push_back(e.purchasedProduct.definition.id);
    return PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason) override {
    failed.push_back(product.definition.id);
  }
  std::shared_ptr<StoreController> controller;
  std::vector<std::string> processed, failed;
};

class ServiceOverlayTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so `temp` must stay above `engine`, which takes its
  // path here; in reverse, the engine is gone before the directory object is.
  ServiceOverlayTest() : engine(temp.path()) {
    Screen::SetSize(1080, 1920);
    engine->world().Activate(std::make_unique<Scene>(engine->world(), "Overlay"));
    overlay = ServiceOverlay::Install(engine->world());
    engine.Frame();
  }
  // Takes a path below the overlay's root, while ButtonAt wants the full path.
  GameObject* Part(const std::string& name) { return engine->world().FindPath("/Service Overlay/" + name); }
  Button* ButtonAt(const std::string& path) { return engine->world().FindPath(path)->GetComponent<Button>(); }

  TempDir temp;
  ServicesEngine engine;
  ServiceOverlay* overlay = nullptr;
};

TEST_F(ServiceOverlayTest, TheFullScreenAdWaitsForItsCloseButton) {
  ASSERT_NE(overlay, nullptr);
  LocalAdKit& kit = engine.ads();
  kit.Initialize("test-app");
  auto banner = kit.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
  banner->LoadAd(AdRequest::Default());
  banner->Show();
  auto ad = kit.CreateRewardedAd("test-rewarded");
  ad->LoadAd(AdRequest::Default());
  // Gives both the banner and the rewarded ad time to load; the ad must report itself loaded
  // before Show.
  engine.Seconds(1.f);
  EXPECT_TRUE(Part("Bottom Banner")->activeSelf());
  EXPECT_FALSE(Part("Top Banner")->activeSelf());
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  engine.Frame(2);
  ASSERT_TRUE(Part("Full Screen Ad")->activeSelf());
  EXPECT_EQ(Part("Full Screen Ad/Countdown/Label")->GetComponent<Text>()->text, "Reward in 3 s");

  // Four seconds outlast the 3 s countdown, so the label changes while the panel stays up.
  engine.Seconds(4.f);
  EXPECT_TRUE(Part("Full Screen Ad")->activeSelf()) << "in the window it stays until closed";
  EXPECT_EQ(Part("Full Screen Ad/Countdown/Label")->GetComponent<Text>()->text, "Reward earned: close to go on");
  ButtonAt("/Service Overlay/Full Screen Ad/Close")->Click();
  engine.Frame(2);
  EXPECT_FALSE(Part("Full Screen Ad")->activeSelf());
  // The close button has to end the ad in the kit too, not just hide the panel.
  EXPECT_EQ(kit.fullScreenAd(), nullptr);
}

TEST_F(ServiceOverlayTest, TheStoresQuestionIsAnsweredByItsButtons) {
  auto shop = std::make_shared<OverlayShopListener>();
  ProductConfiguration products;
  products.AddProduct("bundle_1", ProductType::Consumable).AddProduct("bundle_2", ProductType::Consumable);
  engine.store().Initialize(shop, products);
  engine.Frame(2);
  // The controller is set only by OnInitialized, so this also stops the test if the store failed
  // to start.
  ASSERT_TRUE(shop->controller);
  EXPECT_FALSE(Part("Confirm Purchase")->activeSelf());

  shop->controller->InitiatePurchase(*shop->controller->products().WithId("bundle_2"));
  engine.Frame(2);
  ASSERT_TRUE(Part("Confirm Purchase")->activeSelf());
  EXPECT_EQ(Part("Confirm Purchase/Card/Question/Label")->GetComponent<Text>()->text, "Buy 500 Coins for $1.99?");
  ButtonAt("/Service Overlay/Confirm Purchase/Card/Cancel")->Click();
  engine.Frame(3);
  EXPECT_FALSE(Part("Confirm Purchase")->activeSelf());
  EXPECT_TRUE(shop->processed.empty());
  // Cancelling reaches the listener as a failed purchase of that product, with nothing processed.
  EXPECT_EQ(shop->failed, std::vector<std::string>{"bundle_2"});

  // The same controller asks again after a refusal, this time for the other product, so the two
  // answers cannot be mixed up in the lists.
  shop->controller->InitiatePurchase(*shop->controller->products().WithId("bundle_1"));
  engine.Frame(2);
  ASSERT_TRUE(Part("Confirm Purchase")->activeSelf());
  ButtonAt("/Service Overlay/Confirm Purchase/Card/Buy")->Click();
  engine.Frame(3);
  EXPECT_EQ(shop->processed, std::vector<std::string>{"bundle_1"});
  EXPECT_FALSE(Part("Confirm Purchase")->activeSelf());
}

}  // namespace
}  // namespace hp::test
