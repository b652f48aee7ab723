// The sandbox store's ledger when its file is damaged or replaced: purchasing goes on with a
// fresh ledger, and no new purchase ever carries the transaction id of an earlier one.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/services/sandbox_store.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Credits each transaction id once, as the game's shop does.
class LedgerDamageShop final : public StoreListener {
 public:
  void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<StoreExtensionProvider>) override {
    controller = std::move(c);
  }
  void OnInitializeFailed(InitializationFailureReason) override { failed = true; }
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
    transactions.push_back(e.transactionId);
    const std::string handled = "Credited " + e.transactionId;
    if (!Prefs().HasKey(handled)) {
      Prefs().SetInt("Coins", Prefs().GetInt("Coins") + 250);
      Prefs().SetInt(handled, 1);
    }
    return PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const Product&, PurchaseFailureReason) override {}

  std::shared_ptr<StoreController> controller;
  std::vector<std::string> transactions;
  bool failed = false;
};

class SandboxLedgerDamage : public ::testing::Test {
 protected:
  // One start of the game: initialise, buy a bundle, let the frame that credits it be saved.
  std::string BuyOnce() {
    test::ServicesEngine engine(root);
    engine.store().SetStoreIdSeed(7);  // as the sim does: the ids alone must not tell ledgers apart
    auto shop = std::make_shared<LedgerDamageShop>();
    engine.store().Initialize(shop, ProductConfiguration().AddProduct("bundle_1", ProductType::Consumable));
    engine.Frame();
    EXPECT_FALSE(shop->failed) << "purchasing is off";
    if (!shop->controller) return "";
    shop->controller->InitiatePurchase(*shop->controller->products().WithId("bundle_1"));
    engine.Frame(3);
    coins = engine->prefs().GetInt("Coins");
    return shop->transactions.empty() ? "" : shop->transactions.back();
  }
  void DamageLedger() {
    std::string bytes(4096, '\0');
    std::mt19937 random(3);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(ledger, std::ios::binary | std::ios::trunc) << bytes;
  }
  int MovedAside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root / "data"))
      n += e.path().filename().string().rfind("sandbox-store.sqlite.corrupt-", 0) == 0;
    return n;
  }

  test::TempDir temp;
  fs::path root = temp.path();
  fs::path ledger = root / "data" / "sandbox-store.sqlite";
  int coins = 0;
};

TEST_F(SandboxLedgerDamage, ADamagedLedgerIsMovedAsideAndPurchasingGoesOn) {
  ASSERT_FALSE(BuyOnce().empty());
  EXPECT_EQ(coins, 250);
  DamageLedger();
  LogCapture log;
  for (int run = 0; run < 2; ++run) ASSERT_FALSE(BuyOnce().empty()) << "run " << run;
  EXPECT_EQ(coins, 750);
  EXPECT_EQ(MovedAside(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "moved it to"));
}

// A new ledger counts its purchases from 1 again; had its ids matched the old ledger's, the
// shop would take the next real purchase for a redelivery and credit nothing.
TEST_F(SandboxLedgerDamage, TransactionIdsAreNewInEveryLedger) {
  std::vector<std::string> ids;
  ids.push_back(BuyOnce());
  for (const char* how : {"damaged", "moved aside by hand"}) {
    SCOPED_TRACE(how);
    if (std::string(how) == "damaged") {
      DamageLedger();
    } else {
      // Moved aside by hand, as a player might; the moved copy keeps it from counting as new.
      fs::rename(ledger, ledger.string() + ".corrupt-by-hand");
    }
    ids.push_back(BuyOnce());
    EXPECT_EQ(coins, 250 * static_cast<int>(ids.size())) << "a purchase was taken for a redelivery";
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

// A link planted in the data folder in place of the ledger or the analytics file is refused,
// and what it points at is left as it was.
TEST(DataFolderLinks, TheLedgerAndTheAnalyticsFileAreNotFollowed) {
  test::TempDir temp;
  const fs::path data = temp / "data";
  fs::create_directories(data);
  std::ofstream(temp / "target") << "keep\n";
  fs::create_symlink(temp / "target", data / "sandbox-store.sqlite");
  {
    LogCapture log;
    fs::create_symlink(temp / "target", data / "analytics.jsonl");
    LocalAnalytics linked(data / "analytics.jsonl");
    linked.CustomEvent("Level Complete", {{"level", 1}});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "symbolic link"));
  }
  test::ServicesEngine engine(temp.path());
  auto shop = std::make_shared<LedgerDamageShop>();
  LogCapture log;
  engine.store().Initialize(shop, ProductConfiguration().AddProduct("bundle_1", ProductType::Consumable));
  engine.Frame();
  EXPECT_TRUE(shop->failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "symbolic link"));
  std::ifstream in(temp / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
}

}  // namespace
}  // namespace hp
