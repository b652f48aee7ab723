// Coin bundles bought for money: each of the two managers credits through its scene's shop,
// a purchase is credited once however often it is delivered, an unknown product credits
// nothing, and a process killed in the middle of a purchase credits it exactly once after the
// next start.
#include "game/items/iap_manager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "game/items/shop_script.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

void ForgetStoreControllers() {
  IAPManager::m_StoreController.reset();
  IAPManager::m_StoreExtensionProvider.reset();
  IAPManagerGeneral::m_StoreController.reset();
  IAPManagerGeneral::m_StoreExtensionProvider.reset();
}

// A start of the game over `root` that sells all four bundles; the managers' static
// controllers belong to the previous engine and are forgotten, as a new process would.
struct ShopRun {
  explicit ShopRun(const std::filesystem::path& root) : engine(root) {
    ForgetStoreControllers();
    std::ofstream(root / "assets" / "settings" / "store.json") << R"({"products": [
      {"id": "bundle_1", "title": "250 Coins", "price": "$0.99"},
      {"id": "bundle_2", "title": "500 Coins", "price": "$1.99"},
      {"id": "bundle_3", "title": "700 Coins", "price": "$2.49"},
      {"id": "bundle_4", "title": "1000 Coins", "price": "$3.49"}]})";
  }
  ~ShopRun() { ForgetStoreControllers(); }

  // The level scene's shop and manager ("Level Game"), or the menu's ("MainMenu").
  void OpenLevel() {
    Open("Level Game", [&](Scene& s) {
      GameObject* ui = s.CreateObject("Shop");
      levelShop = ui->AddComponent<ShopScript>();
      box = s.CreateObject("Success", ui);
      box->SetActive(false);
      levelShop->purchaseSuccessfulBox = box;
      levelShop->quantityPurchasedText = quantity = s.CreateObject("Quantity", box)->AddComponent<Text>();
      levelManager = s.CreateObject("IAP")->AddComponent<IAPManager>();
    });
  }
  void OpenMenu() {
    Open("MainMenu", [&](Scene& s) {
      GameObject* ui = s.CreateObject("Shop");
      menuShop = ui->AddComponent<ShopGeneralScript>();
      box = s.CreateObject("Success", ui);
      box->SetActive(false);
      menuShop->purchaseSuccessfulBox = box;
      menuShop->quantityPurchasedText = quantity = s.CreateObject("Quantity", box)->AddComponent<Text>();
      menuShop->currentCoinsText = balance = s.CreateObject("Balance", ui)->AddComponent<Text>();
      menuManager = s.CreateObject("IAP")->AddComponent<IAPManagerGeneral>();
    });
  }
  template <class F>
  void Open(const std::string& name, F&& build) {
    auto scene = std::make_unique<Scene>(engine->world(), name);
    build(*scene);
    engine->world().Activate(std::move(scene));
    engine.Frame(2);  // started, and the store has answered the initialisation
  }
  int Coins() { return engine->prefs().GetInt("Coins"); }

  ServicesEngine engine;
  ShopScript* levelShop = nullptr;
  ShopGeneralScript* menuShop = nullptr;
  IAPManager* levelManager = nullptr;
  IAPManagerGeneral* menuManager = nullptr;
  GameObject* box = nullptr;
  Text* quantity = nullptr;
  Text* balance = nullptr;
};

TEST(CoinBundles, EachRequestNumberBuysItsBundleThroughTheLevelShop) {
  const std::pair<int, int> bundles[] = {{250, 250}, {500, 500}, {700, 700}, {1000, 1000}, {300, 0}, {100, 0}};
  for (auto [request, credited] : bundles) {
    SCOPED_TRACE(request);
    TempDir dir;
    ShopRun run(dir.path());
    run.OpenLevel();
    ASSERT_TRUE(IAPManager::IsInitialized());
    run.levelManager->PurchaseCoins(request);
    run.engine.Frame(2);
    EXPECT_EQ(run.Coins(), credited);
    EXPECT_EQ(run.box->activeSelf(), credited > 0);
    if (credited > 0) {
      EXPECT_EQ(run.quantity->text, "+" + std::to_string(credited));
    }
    run.engine.Frame();
    EXPECT_TRUE(run.engine.store().UnfinishedTransactions().empty());
  }
}

TEST(CoinBundles, TheMenuManagerCreditsThroughTheMenuShop) {
  TempDir dir;
  ShopRun run(dir.path());
  run.OpenMenu();
  ASSERT_TRUE(IAPManagerGeneral::IsInitialized());
  EXPECT_FALSE(IAPManager::IsInitialized()) << "the two classes initialise on their own";
  run.menuManager->PurchaseCoins(1000);
  run.engine.Frame(2);
  EXPECT_EQ(run.Coins(), 1000);
  EXPECT_EQ(run.balance->text, "1000");
  EXPECT_TRUE(run.box->activeSelf());
}

TEST(CoinBundles, ADeclinedOrEarlyPurchaseChangesNothing) {
  TempDir dir;
  ShopRun run(dir.path());
  run.engine.store().SetConfirmPolicy(StoreConfirmPolicy::Decline);
  run.OpenLevel();
  run.levelManager->PurchaseCoins(250);
  run.engine.Frame(3);
  EXPECT_EQ(run.Coins(), 0);
  EXPECT_FALSE(run.box->activeSelf());

  // Before the store has answered the initialisation a purchase is dropped, and offline the
  // store never answers: the start of the next scene tries again.
  TempDir offline;
  ShopRun cut(offline.path());
  cut.engine.services().localNetwork()->SetOffline(true);
  cut.OpenLevel();
  EXPECT_FALSE(IAPManager::IsInitialized());
  cut.levelManager->PurchaseCoins(250);
  cut.engine.Frame(3);
  EXPECT_EQ(cut.Coins(), 0);
  cut.engine.services().localNetwork()->SetOffline(false);
  cut.OpenLevel();
  EXPECT_TRUE(IAPManager::IsInitialized());
}

// A store of the test's own: it hands the listener whatever purchase the test makes up, and
// records what the listener answered and whether the coins were saved by then.
class ScriptedStore final : public PurchaseService {
 public:
  struct Answer {
    PurchaseProcessingResult result;
    bool savedFirst;
  };
  class Controller final : public StoreController, private ProductCollection {
   public:
    const ProductCollection& products() const override { return *this; }
    void InitiatePurchase(const Product&) override {}
    void ConfirmPendingPurchase(const std::string&) override {}

   private:
    const Product* WithId(const std::string&) const override { return nullptr; }
    const std::vector<Product>& all() const override { return none_; }
    std::vector<Product> none_;
  };

  void Initialize(std::shared_ptr<StoreListener> listener, const ProductConfiguration& configuration) override {
    listeners.push_back(listener);
    configured = configuration.products();
    listener->OnInitialized(std::make_shared<Controller>(), std::make_shared<StoreExtensionProvider>());
  }
  void Deliver(const std::string& productId, const std::string& transactionId) {
    const Product product{{productId, ProductType::Consumable}, {}, true};
    for (auto& l : listeners)
      answers.push_back({l->ProcessPurchase(PurchaseEvent{product, transactionId}), !Prefs().HasPendingWrites()});
  }

  std::vector<std::shared_ptr<StoreListener>> listeners;
  std::vector<ProductDefinition> configured;
  std::vector<Answer> answers;
};

class ScriptedPurchases : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = std::make_unique<ScriptedStore>();
    store = scripted.get();
    run.engine.services().SetPurchaseService(std::move(scripted));
  }
  TempDir dir;
  ShopRun run{dir.path()};
  ScriptedStore* store = nullptr;
};

TEST_F(ScriptedPurchases, TheFourBundlesAreConfiguredInOrderAsConsumables) {
  run.OpenLevel();
  ASSERT_EQ(store->configured.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(store->configured[i].id, "bundle_" + std::to_string(i + 1));
    EXPECT_EQ(store->configured[i].type, ProductType::Consumable);
  }
}

// Both managers hear every redelivery (each class has a listener of its own), and a store may
// deliver again at any initialisation: the credit follows the transaction, not the delivery.
TEST_F(ScriptedPurchases, APurchaseDeliveredAgainIsCreditedOnce) {
  run.OpenMenu();
  run.OpenLevel();
  ASSERT_EQ(store->listeners.size(), 2u);
  store->Deliver("bundle_2", "t-1");
  store->Deliver("bundle_2", "t-1");
  EXPECT_EQ(run.Coins(), 500);
  store->Deliver("bundle_2", "t-2");
  EXPECT_EQ(run.Coins(), 1000) << "another purchase of the same bundle credits again";
  for (const auto& a : store->answers) EXPECT_EQ(a.result, PurchaseProcessingResult::Complete);
}

TEST_F(ScriptedPurchases, TheCoinsAreSavedBeforeThePurchaseIsCompleted) {
  run.OpenLevel();
  store->Deliver("bundle_4", "t-7");
  ASSERT_EQ(store->answers.size(), 1u);
  EXPECT_EQ(store->answers[0].result, PurchaseProcessingResult::Complete);
  EXPECT_TRUE(store->answers[0].savedFirst) << "a store that ends the purchase now must not lose the coins";
  EXPECT_EQ(run.Coins(), 1000);
}

TEST_F(ScriptedPurchases, AProductTheGameDoesNotSellCreditsNothingAndIsLogged) {
  run.OpenLevel();
  LogCapture log;
  store->Deliver("bundle_9", "t-3");
  EXPECT_EQ(run.Coins(), 0);
  EXPECT_FALSE(run.box->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bundle_9"));
  ASSERT_EQ(store->answers.size(), 1u);
  EXPECT_EQ(store->answers[0].result, PurchaseProcessingResult::Complete);
}

// A purchase that arrives where its manager's shop is not (the level has no shop object, or
// the scene is being left) is still owed its coins.
TEST_F(ScriptedPurchases, WithoutAShopInTheSceneTheCoinsAreStillCredited) {
  run.Open("Level Game", [&](Scene& s) { s.CreateObject("IAP")->AddComponent<IAPManager>(); });
  store->Deliver("bundle_1", "t-4");
  EXPECT_EQ(run.Coins(), 250);
}

// The sandbox store keeps a purchase in its ledger until it has been completed and the game's
// save of that frame is on disk. Killed before the credit, or after it but before the store
// strikes the purchase, the next start credits it exactly once.
TEST(CoinBundlesAfterACrash, AKilledProcessIsCreditedExactlyOnceAfterTheNextStart) {
  for (PurchaseStage killAt : {PurchaseStage::Processed, PurchaseStage::Completed}) {
    SCOPED_TRACE(PurchaseStageName(killAt));
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ShopRun run(dir.path());
      run.OpenLevel();
      if (!IAPManager::IsInitialized()) ::_exit(2);
      run.engine.store().AddListener([killAt](const PurchaseActivity& a) {
        if (a.stage == killAt) std::raise(SIGKILL);
      });
      run.levelManager->PurchaseCoins(700);
      run.engine.Frame(3);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child did not get to the kill; exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    ShopRun next(dir.path());
    EXPECT_EQ(next.Coins(), killAt == PurchaseStage::Processed ? 0 : 700);
    next.OpenLevel();  // the manager's start initialises the store, which delivers it again
    EXPECT_EQ(next.Coins(), 700);
    next.engine.Frame();
    EXPECT_TRUE(next.engine.store().UnfinishedTransactions().empty());
    next.OpenMenu();  // the other manager's initialisation hears nothing more
    EXPECT_EQ(next.Coins(), 700);
  }
}

}  // namespace
}  // namespace hp::test
