// The sandbox store: initialisation, the confirmation step, failures, and the ledger that
// delivers a purchase again after a restart or a crash until the game has saved its credit.
#include "platform/services/sandbox_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {

// A coin shop as the game is expected to write one: credits a bundle once per transaction id,
// remembering handled ids in the same save as the coins.
class CoinShopListener final : public StoreListener {
 public:
  void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<StoreExtensionProvider>) override {
    controller = std::move(c);
    calls.push_back("initialized");
  }
  void OnInitializeFailed(InitializationFailureReason reason) override {
    calls.push_back(std::string("init failed: ") + InitializationFailureReasonName(reason));
  }
  // The id is recorded first, then the hook runs, then the throw, and the coins come last. A kill
  // from the hook or a throw therefore leaves a delivery with no credit and no handled mark, which
  // is the state the recovery tests need.
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
    const std::string& id = e.purchasedProduct.definition.id;
    calls.push_back("process " + id);
    transactions.push_back(e.transactionId);
    if (onProcess) onProcess();
    if (throwInProcess) throw std::runtime_error("shop broke");
    // The mark is keyed by transaction id and not by product, so buying the same bundle twice pays
    // twice while a repeated delivery pays once. A repeat still falls through to the answer below,
    // which lets the store finish a purchase that was credited earlier.
    const std::string handled = "Handled " + e.transactionId;
    if (!Prefs().HasKey(handled)) {
      Prefs().SetInt("Coins", Prefs().GetInt("Coins") + (id == "bundle_1" ? 250 : id == "bundle_2" ? 500 : 0));
      Prefs().SetInt(handled, 1);
    }
    return answer;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    calls.push_back("failed " + product.definition.id + ": " + PurchaseFailureReasonName(reason));
  }

  // Does nothing before initialisation or for an id that was not configured. A test that wants the
  // store itself to refuse a product has to call InitiatePurchase with a Product of its own.
  void Buy(const std::string& id) {
    const Product* p = controller ? controller->products().WithId(id) : nullptr;
    if (p) controller->InitiatePurchase(*p);
  }

  std::shared_ptr<StoreController> controller;
  std::vector<std::string> calls;
  std::vector<std::string> transactions;
  // Read when ProcessPurchase returns, after the credit. With Pending the coins are already in the
  // preferences while the store still owes the purchase.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
  bool throwInProcess = false;
  std::function<void()> onProcess;
};

ProductConfiguration SandboxBundles() {
  ProductConfiguration c;
  c.AddProduct("bundle_1", ProductType::Consumable).AddProduct("bundle_2", ProductType::Consumable);
  return c;
}

class SandboxStoreTest : public ::testing::Test {
 protected:
  // A start of the game over the test's folder, with its store initialised.
  struct Run {
    // The policy and the activity listener are in place before any initialisation, so redeliveries
    // at start-up are recorded as well. The listener captures this, so a Run has to stay where it
    // was built.
    explicit Run(const std::filesystem::path& root, StoreConfirmPolicy policy = StoreConfirmPolicy::Approve)
        : engine(root) {
      engine.store().SetConfirmPolicy(policy);
      engine.store().AddListener([this](const PurchaseActivity& a) {
        activity.push_back(a.productId + " " + PurchaseStageName(a.stage) + (a.reason.empty() ? "" : ": " + a.reason));
        // The initiated stage carries no transaction id yet. An approved purchase thus gives three
        // activity entries but two ids, from processed and completed.
        if (!a.transactionId.empty()) transactionIds.push_back(a.transactionId);
      });
      shop = std::make_shared<CoinShopListener>();
    }
    // The store answers on a frame and not inside Initialize, so the frame here is what brings
    // OnInitialized or OnInitializeFailed, along with any purchase still owed from an earlier run.
    void Initialize() {
      engine.store().Initialize(shop, SandboxBundles());
      engine.Frame();
    }
    test::ServicesEngine engine;
    std::shared_ptr<CoinShopListener> shop;
    std::vector<std::string> activity;
    std::vector<std::string> transactionIds;
  };

  test::TempDir temp_;
  const std::filesystem::path& root_ = temp_.path();
};

TEST_F(SandboxStoreTest, ConfiguredProductsComeWithTheStoresDetails) {
  Run run(root_);
  ProductConfiguration c = SandboxBundles();
  c.AddProduct("bundle_9", ProductType::Consumable);
  LogCapture log;
  run.engine.store().Initialize(run.shop, c);
  EXPECT_TRUE(run.shop->calls.empty()) << "initialised inside the call";
  run.engine.Frame();
  ASSERT_EQ(run.shop->calls, std::vector<std::string>{"initialized"});
  const ProductCollection& products = run.shop->controller->products();
  // bundle_9 is configured but absent from the catalogue. It stays in the collection, marked
  // unavailable, and is logged, whereas bundle_5, which was never configured, is not found at all.
  ASSERT_EQ(products.all().size(), 3u);
  ASSERT_NE(products.WithId("bundle_1"), nullptr);
  EXPECT_TRUE(products.WithId("bundle_1")->availableToPurchase);
  EXPECT_EQ(products.WithId("bundle_1")->metadata.localizedPriceString, "$0.99");
  ASSERT_NE(products.WithId("bundle_9"), nullptr);
  EXPECT_FALSE(products.WithId("bundle_9")->availableToPurchase);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bundle_9"));
  EXPECT_EQ(products.WithId("bundle_5"), nullptr);
}

TEST_F(SandboxStoreTest, AnApprovedPurchaseIsDeliveredCreditedAndStruckOnceSaved) {
  Run run(root_);
  run.Initialize();
  run.shop->Buy("bundle_2");
  // Buying only queues the purchase: before the next frame the shop has heard nothing and the one
  // entry is the initiated stage.
  EXPECT_EQ(run.activity, std::vector<std::string>{"bundle_2 initiated"});
  run.engine.Frame();
  EXPECT_EQ(run.shop->calls, (std::vector<std::string>{"initialized", "process bundle_2"}));
  EXPECT_EQ(run.activity, (std::vector<std::string>{"bundle_2 initiated", "bundle_2 processed", "bundle_2 completed"}));
  ASSERT_EQ(run.transactionIds.size(), 2u);
  EXPECT_EQ(run.transactionIds[0], run.transactionIds[1]);
  EXPECT_EQ(run.engine->prefs().GetInt("Coins"), 500);
  // The ledger forgets it only once the frame that credited it has been saved.
  EXPECT_EQ(run.engine.store().UnfinishedTransactions(), run.shop->transactions);
  // Being completed and being struck from the ledger are a frame apart: the first frame delivers
  // and credits, and the store learns of that frame's save by the next one.
  run.engine.Frame();
  EXPECT_TRUE(run.engine.store().UnfinishedTransactions().empty());

  run.shop->Buy("bundle_1");
  run.engine.Frame();
  ASSERT_EQ(run.shop->transactions.size(), 2u);
  // Ids must differ between purchases, because the shop would take a reused one for a repeat and
  // pay nothing. Here 500 from bundle_2 plus 250 from bundle_1 makes 750.
  EXPECT_NE(run.shop->transactions[0], run.shop->transactions[1]);
  EXPECT_EQ(run.engine->prefs().GetInt("Coins"), 750);
}

TEST_F(SandboxStoreTest, PurchasesThatCannotGoAheadFailWithTheirReason) {
  struct Case {
    const char* what;
    StoreConfirmPolicy policy;
    std::function<void(Run&)> act;
    std::vector<std::string> calls;  // after "initialized"
  };
  const Case cases[] = {
      {"declined by the user",
       StoreConfirmPolicy::Decline,
       [](Run& r) { r.shop->Buy("bundle_1"); },
       {"failed bundle_1: user cancelled"}},
      {"not sold by the store",
       StoreConfirmPolicy::Approve,
       [](Run& r) {
         // Built by hand because SandboxBundles has no bundle_9: Buy would find nothing and
         // return, and the store's own refusal would go untested.
         Product unknown{{"bundle_9", ProductType::Consumable}, {}, true};
         r.shop->controller->InitiatePurchase(unknown);
       },
       {"failed bundle_9: product unavailable"}},
      {"a second one while the first awaits its answer",
       StoreConfirmPolicy::Ask,
       [](Run& r) {
         // Under Ask nobody answers the first purchase, so it stays open and gives the shop no
         // callback. The one failure expected is that of bundle_2.
         r.shop->Buy("bundle_1");
         r.shop->Buy("bundle_2");
       },
       {"failed bundle_2: another purchase is pending"}},
      {"offline",
       StoreConfirmPolicy::Approve,
       [](Run& r) {
         // The network goes only after initialisation has succeeded, so the failure belongs to the
         // purchase and the shop already holds a controller to buy with.
         r.engine.services().localNetwork()->SetOffline(true);
         r.shop->Buy("bundle_1");
       },
       {"failed bundle_1: purchasing unavailable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, since coins or ledger rows left by one would be seen by the
    // next.
    test::TempDir dir;
    Run run(dir.path(), c.policy);
    run.Initialize();
    c.act(run);
    // The extra frame gives a repeated or late callback the chance to show up in the exact
    // comparison below.
    run.engine.Frame(2);
    std::vector<std::string> expected{"initialized"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(run.shop->calls, expected);
    EXPECT_EQ(run.engine->prefs().GetInt("Coins"), 0);
    // This covers the unanswered purchase too: one that still waits for its confirmation is not
    // yet in the ledger, so it is not owed after a restart.
    EXPECT_TRUE(run.engine.store().UnfinishedTransactions().empty());
  }
}

// A shop that tries again from its failure callback gets one answer a frame, not a hang.
TEST_F(SandboxStoreTest, RetryingFromTheFailureCallbackIsAnsweredFrameByFrame) {
  class RetryingListener final : public StoreListener {
   public:
    void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<StoreExtensionProvider>) override {
      controller = std::move(c);
    }
    void OnInitializeFailed(InitializationFailureReason) override {}
    PurchaseProcessingResult ProcessPurchase(const PurchaseEvent&) override {
      return PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason) override {
      ++failures;
      // Buys again from inside the callback. The store has to hold this request for a later frame,
      // as answering it on the spot would recurse without end.
      controller->InitiatePurchase(product);
    }
    std::shared_ptr<StoreController> controller;
    int failures = 0;
  };
  Run run(root_);
  auto shop = std::make_shared<RetryingListener>();
  run.engine.store().Initialize(shop, SandboxBundles());
  run.engine.Frame();
  shop->controller->InitiatePurchase(Product{{"bundle_9", ProductType::Consumable}, {}, true});
  run.engine.Frame(3);
  // The first request fails in frame one and its retry in frame two, whose own retry fails in
  // frame three. The retry made in the third callback is still waiting when the count is read.
  EXPECT_EQ(shop->failures, 3);
}

TEST_F(SandboxStoreTest, InitialisationFailsOfflineOrWithNothingToSell) {
  {
    Run run(root_);
    run.engine.services().localNetwork()->SetOffline(true);
    run.Initialize();
    EXPECT_EQ(run.shop->calls, std::vector<std::string>{"init failed: purchasing unavailable"});
    // Back online, a new initialisation works.
    run.engine.services().localNetwork()->SetOffline(false);
    run.Initialize();
    // Only the last call is compared because the same shop still holds the earlier failure in its
    // list.
    EXPECT_EQ(run.shop->calls.back(), "initialized");
  }
  Run run(root_);
  ProductConfiguration none;
  // An unknown product among good ones is merely unavailable, but when it is the only one
  // configured the whole initialisation fails.
  none.AddProduct("bundle_9", ProductType::Consumable);
  run.engine.store().Initialize(run.shop, none);
  run.engine.Frame();
  EXPECT_EQ(run.shop->calls, std::vector<std::string>{"init failed: no products available"});
}

TEST_F(SandboxStoreTest, TheWindowAsksAndTheAnswerDecides) {
  for (bool approve : {true, false}) {
    SCOPED_TRACE(approve ? "approved" : "declined");
    test::TempDir dir;
    Run run(dir.path(), StoreConfirmPolicy::Ask);
    run.Initialize();
    // An answer given with no question open is refused and must not be kept for the purchase that
    // follows, which would otherwise be approved before anyone was asked.
    EXPECT_FALSE(run.engine.store().AnswerConfirmation(true)) << "nothing to answer yet";
    run.shop->Buy("bundle_1");
    // Two seconds are 120 frames, enough to show that the question waits for its answer and is not
    // settled by time passing.
    run.engine.Seconds(2.f);
    const PendingConfirmation* asked = run.engine.store().pendingConfirmation();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->productId, "bundle_1");
    EXPECT_EQ(asked->title, "250 Coins");
    EXPECT_EQ(asked->price, "$0.99");
    EXPECT_EQ(run.shop->calls.size(), 1u);
    // The return value only says that a question was there to answer. The shop hears the outcome
    // on the next frame.
    EXPECT_TRUE(run.engine.store().AnswerConfirmation(approve));
    run.engine.Frame();
    EXPECT_EQ(run.engine.store().pendingConfirmation(), nullptr);
    EXPECT_EQ(run.shop->calls.back(), approve ? "process bundle_1" : "failed bundle_1: user cancelled");
    EXPECT_EQ(run.engine->prefs().GetInt("Coins"), approve ? 250 : 0);
  }
}

// What the shop has not answered Complete, or failed on, is owed: it comes again at the next
// initialisation, in this run or the next, with the same transaction id.
TEST_F(SandboxStoreTest, AnUnfinishedPurchaseIsDeliveredAgainWithItsTransactionId) {
  struct Case {
    const char* what;
    std::function<void(CoinShopListener&)> unfinish;
  };
  // The two cases stop on either side of the credit: a Pending answer comes after the coins are
  // added, a throw before. Both must end at 250.
  const Case cases[] = {
      {"answered pending", [](CoinShopListener& s) { s.answer = PurchaseProcessingResult::Pending; }},
      {"the shop threw", [](CoinShopListener& s) { s.throwInProcess = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::string transaction;
    {
      Run run(dir.path());
      run.Initialize();
      c.unfinish(*run.shop);
      run.shop->Buy("bundle_1");
      // Three frames bring one delivery: an owed purchase is not offered again frame by frame but
      // waits for an initialisation.
      run.engine.Frame(3);
      ASSERT_EQ(run.shop->transactions.size(), 1u);
      transaction = run.shop->transactions[0];
      EXPECT_EQ(run.engine.store().UnfinishedTransactions(), std::vector<std::string>{transaction});
      // A second initialisation in the same run (the other shop's manager) hears it too.
      auto other = std::make_shared<CoinShopListener>();
      // Pending keeps the purchase in the ledger for the next start. After the throw this shop is
      // the one that adds the 250; after the Pending answer it finds the handled mark. Either way
      // the next run has nothing left to credit.
      other->answer = PurchaseProcessingResult::Pending;
      run.engine.store().Initialize(other, SandboxBundles());
      run.engine.Frame();
      EXPECT_EQ(other->transactions, std::vector<std::string>{transaction});
    }
    // The first engine went with the block above, so this one reads the purchase and the handled
    // mark back from disk.
    Run next(dir.path());
    next.Initialize();
    EXPECT_EQ(next.shop->calls, (std::vector<std::string>{"initialized", "process bundle_1"}));
    EXPECT_EQ(next.shop->transactions, std::vector<std::string>{transaction});
    // The delivery came in the frame inside Initialize; this further frame lets the store strike
    // it once that credit is saved.
    next.engine.Frame();
    EXPECT_TRUE(next.engine.store().UnfinishedTransactions().empty());
    Run third(dir.path());
    third.Initialize();
    EXPECT_EQ(third.shop->calls, std::vector<std::string>{"initialized"});
    EXPECT_EQ(third.engine->prefs().GetInt("Coins"), 250);
  }
}

TEST_F(SandboxStoreTest, ConfirmingAPendingPurchaseEndsIt) {
  Run run(root_);
  run.Initialize();
  run.shop->answer = PurchaseProcessingResult::Pending;
  run.shop->Buy("bundle_1");
  run.engine.Frame();
  ASSERT_EQ(run.shop->transactions.size(), 1u);
  run.shop->controller->ConfirmPendingPurchase(run.shop->transactions[0]);
  // Checked before another frame runs: confirming reports completion inside the call, while the
  // ledger entry goes only with the following frame.
  EXPECT_EQ(run.activity.back(), "bundle_1 completed");
  run.engine.Frame();
  EXPECT_TRUE(run.engine.store().UnfinishedTransactions().empty());
  LogCapture log;
  run.shop->controller->ConfirmPendingPurchase("no-such-purchase");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no-such-purchase"));
}

// A process killed at either side of the game's save credits the coins exactly once after the
// next start: before the save the purchase comes again; after it, it comes again with the
// same transaction id and the shop knows it.
TEST_F(SandboxStoreTest, AKilledProcessIsCreditedExactlyOnceAfterTheNextStart) {
  enum class KillAt { InsideProcessPurchase, AfterTheCreditIsSaved };
  for (KillAt at : {KillAt::InsideProcessPurchase, KillAt::AfterTheCreditIsSaved}) {
    SCOPED_TRACE(at == KillAt::InsideProcessPurchase ? "inside ProcessPurchase" : "after the save");
    test::TempDir dir;
    // SIGKILL runs no destructors and flushes nothing, so only a separate process can show what
    // really reached the disk. The child leaves by _exit or the signal and so never returns into
    // the test runner.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      Run run(dir.path());
      run.Initialize();
      // The exit codes tell the parent how far the child got: 2 for a failed initialisation, 3 for
      // a missing credit, 4 for a kill that did not end it.
      if (run.shop->calls != std::vector<std::string>{"initialized"}) ::_exit(2);
      if (at == KillAt::InsideProcessPurchase) run.shop->onProcess = [] { std::raise(SIGKILL); };
      run.shop->Buy("bundle_1");
      run.engine.Frame();  // delivered, credited, saved at the end of the frame
      if (run.engine->prefs().GetInt("Coins") != 250) ::_exit(3);
      std::raise(SIGKILL);  // before the store hears that the frame was saved
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without a death by SIGKILL the checks below would be looking at a run that was never
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child did not get to the kill; exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    Run next(dir.path());
    // Read before the store initialises, so this is purely what the killed run saved. It proves
    // that the kill fell on the intended side of the save.
    EXPECT_EQ(next.engine->prefs().GetInt("Coins"), at == KillAt::InsideProcessPurchase ? 0 : 250);
    next.Initialize();
    EXPECT_EQ(next.shop->calls, (std::vector<std::string>{"initialized", "process bundle_1"}));
    // Killed before the credit, the redelivery takes 0 to 250. Killed after the save, it finds the
    // handled mark and leaves 250 alone.
    EXPECT_EQ(next.engine->prefs().GetInt("Coins"), 250);
    next.engine.Frame();
    EXPECT_TRUE(next.engine.store().UnfinishedTransactions().empty());
  }
}

TEST_F(SandboxStoreTest, AControllerKeptPastTheEngineSellsNothing) {
  std::shared_ptr<StoreController> kept;
  {
    Run run(root_);
    run.Initialize();
    kept = run.shop->controller;
  }
  const Product* p = kept->products().WithId("bundle_1");
  ASSERT_NE(p, nullptr);
  // The product list can still be read after the engine has gone, but buying has no store behind
  // it. The call must return quietly, and the next start must find nothing owed.
  EXPECT_NO_THROW(kept->InitiatePurchase(*p));
  Run next(root_);
  EXPECT_TRUE(next.engine.store().UnfinishedTransactions().empty());
}

TEST_F(SandboxStoreTest, AnUnusableLedgerTurnsPurchasingOffForTheRun) {
  std::filesystem::create_directories(root_ / "data" / "sandbox-store.sqlite");  // a folder where the file goes
  Run run(root_);
  // Capturing starts once the engine is built, so the error has to come from initialising the
  // store and not from constructing it.
  LogCapture log;
  run.Initialize();
  EXPECT_EQ(run.shop->calls, std::vector<std::string>{"init failed: purchasing unavailable"});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "purchase ledger"));
}

TEST(StoreCatalogueTest, AMissingOrBadCatalogueSellsNothingAndSaysWhy) {
  test::TempDir dir;
  LogCapture log;
  EXPECT_TRUE(LoadStoreCatalogue(dir / "none.json").empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "none.json"));
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. A missing file is a warning, an entry without an id an error, and both give an empty
  // catalogue.
  std::ofstream(dir / "bad.json") << R"({"products": [{"title": "no id"}]})";
  EXPECT_TRUE(LoadStoreCatalogue(dir / "bad.json").empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.json"));
}

}  // namespace
}  // namespace hp
