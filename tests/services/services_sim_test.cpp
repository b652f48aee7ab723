// The services in the sim: "ad" and "purchase" lines, full-screen ads that end by themselves
// unless the script says `ad skip`, and the sandbox store's answer (--store) and --offline.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/sim.h"
#include "platform/scene/object.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Credits bundles as the game's purchase managers will, once per transaction.
class SimCoinListener final : public StoreListener {
 public:
  void OnInitialized(std::shared_ptr<StoreController> c, std::shared_ptr<StoreExtensionProvider>) override {
    controller = std::move(c);
  }
  void OnInitializeFailed(InitializationFailureReason) override {}
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
    // Coins is written only for a delivered bundle_1. In a run without a sale the key does not
    // exist, and the scripts can expect null instead of 0.
    if (e.purchasedProduct.definition.id == "bundle_1") Prefs().SetInt("Coins", Prefs().GetInt("Coins") + 250);
    return PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const Product&, PurchaseFailureReason) override {}
  std::shared_ptr<StoreController> controller;
};

// Drives the services from script `call`s, as the ad manager and the shops will.
class ServicesSimProbe : public Behaviour {
 public:
  // Only asks for the two ads. Loading takes 0.5 seconds under the test settings, so scripts wait
  // before they show one.
  void StartAds() {
    const AdSettings& settings = Services().adSettings();
    AdKit& kit = Services().ads();
    kit.Initialize(settings.appId);
    rewarded = kit.CreateRewardedAd(settings.rewardedUnitId);
    // The coins hang on the reward event and not on closing, so a skipped video pays nothing. The
    // amount is a fixed 100, whatever the AdReward says.
    rewarded->onUserEarnedReward.Add([](const AdReward&) { Prefs().SetInt("Coins", Prefs().GetInt("Coins") + 100); });
    rewarded->LoadAd(AdRequest::Default());
    interstitial = kit.CreateInterstitial(settings.interstitialUnitId);
    interstitial->LoadAd(AdRequest::Default());
  }
  void ShowRewarded() {
    // Showing an ad that has not loaded does nothing at all, which lets the offline script call
    // this without failing.
    if (rewarded && rewarded->IsLoaded()) rewarded->Show();
  }
  void ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
  }
  void StartStore() {
    ProductConfiguration c;
    c.AddProduct("bundle_1", ProductType::Consumable);
    // The answer comes on a later frame, so a script needs at least one frame between StartStore
    // and Buy.
    Services().purchases().Initialize(listener, c);
  }
  void Buy(const std::string& id) {
    const Product* p = listener->controller ? listener->controller->products().WithId(id) : nullptr;
    if (p) listener->controller->InitiatePurchase(*p);
  }
  // Gives the script its names: `call ServicesSimProbe.Buy "bundle_1"` reaches the method through
  // the operation listed here, so a new method needs its own entry.
  static void Describe(ClassInfo<ServicesSimProbe>& c) {
    c.Operation("StartAds", &ServicesSimProbe::StartAds);
    c.Operation("ShowRewarded", &ServicesSimProbe::ShowRewarded);
    c.Operation("ShowInterstitial", &ServicesSimProbe::ShowInterstitial);
    c.Operation("StartStore", &ServicesSimProbe::StartStore);
    c.Operation("Buy", &ServicesSimProbe::Buy);
  }

 private:
  std::shared_ptr<RewardedAd> rewarded;
  std::shared_ptr<InterstitialAd> interstitial;
  // Made together with the probe so that Buy can look for a controller even when StartStore was
  // never called.
  std::shared_ptr<SimCoinListener> listener = std::make_shared<SimCoinListener>();
};
HP_COMPONENT(ServicesSimProbe);

struct ServicesSim : ::testing::Test {
  ServicesSim() {
    // Must come first, because it creates the scenes folder and the streams below do not create
    // directories.
    test::WriteServiceSettings(root / "assets");
    std::ofstream(root / "assets" / "scenes" / "Shop.json")
        << R"({"objects": [{"name": "Probe", "components": [{"type": "ServicesSimProbe"}]}]})";
    std::ofstream(root / "assets" / "scenes" / "Empty.json") << R"({"objects": [{"name": "Nothing"}]})";
  }
  // Runs a script and returns the sim's code: 0 when it went through, 1 when an expect failed, 2
  // when the script was rejected. The output replaces that of the previous run, but the data
  // folder is kept, so a test that needs a fresh start removes it.
  int Run(const std::string& script, bool offline = false, bool declines = false) {
    sim::SimOptions o;
    o.scene = "Shop";
    o.assetsDir = root / "assets";
    o.dataDir = root / "data";
    o.offline = offline;
    o.storeDeclines = declines;
    std::istringstream in(script);
    std::ostringstream out;
    int code = sim::RunSim(o, in, out);
    lines.clear();
    std::istringstream text(out.str());
    // Each line of output has to be valid JSON, since parse throws on anything else.
    for (std::string l; std::getline(text, l);) lines.push_back(json::parse(l));
    return code;
  }
  // "kind action" of every ad line, or "product stage" of every purchase line.
  std::vector<std::string> Ads() const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l["type"] == "ad") out.push_back(l["kind"].get<std::string>() + " " + l["action"].get<std::string>());
    return out;
  }
  std::vector<json> Purchases() const {
    std::vector<json> out;
    for (auto& l : lines)
      if (l["type"] == "purchase") out.push_back(l);
    return out;
  }

  test::TempDir temp;
  fs::path root = temp.path();
  std::vector<json> lines;
};

TEST_F(ServicesSim, ARewardedVideoRunsToItsEndAndPays) {
  EXPECT_EQ(Run(R"(call ServicesSimProbe.StartAds
wait 1
call ServicesSimProbe.ShowRewarded
wait 3
expect prefs "Coins" 100
expect event ad "rewarded" {"action": "reward", "unitId": "test-rewarded"}
)"),
            0);
  // One second covers the 0.5 second loads, and the three second wait covers the whole video. The
  // reward comes before the close.
  EXPECT_EQ(Ads(),
            (std::vector<std::string>{"rewarded request", "interstitial request", "rewarded loaded",
                                      "interstitial loaded", "rewarded show", "rewarded reward", "rewarded closed"}));
  for (auto& l : lines)
    if (l["type"] == "ad") {
      EXPECT_TRUE(l.contains("frame") && l.contains("time") && l["name"] == l["kind"]) << l.dump();
    }
}

TEST_F(ServicesSim, AdSkipClosesTheVideoWithoutPaying) {
  struct Case {
    const char* what;
    const char* script;
  };
  // A skip works on the ad now on screen or, said early, is kept for the next one shown. The four
  // second wait outlasts the three second video, so a reward that was merely late would still be
  // caught.
  const Case cases[] = {
      {"skipped on screen",
       "call ServicesSimProbe.StartAds\nwait 1\ncall ServicesSimProbe.ShowRewarded\nad skip\nwait 4\n"},
      {"skip said first",
       "call ServicesSimProbe.StartAds\nad skip\nwait 1\ncall ServicesSimProbe.ShowRewarded\nwait 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "data");
    EXPECT_EQ(Run(std::string(c.script) + "expect prefs \"Coins\" null\n"), 0);
    const auto ads = Ads();
    // With show and closed next to each other at the end, there is no room for a reward between
    // them.
    EXPECT_EQ(std::vector<std::string>(ads.end() - 2, ads.end()),
              (std::vector<std::string>{"rewarded show", "rewarded closed"}));
  }
}

TEST_F(ServicesSim, AnInterstitialEndsByItselfAfterItsDuration) {
  // The interstitial lasts 2 seconds. At 1.9 it must still be open, so the first expect is meant
  // to fail and the run to return 1; after another 0.1 the second one holds. This also shows that
  // a failed expect does not stop the script.
  EXPECT_EQ(Run("call ServicesSimProbe.StartAds\nwait 1\ncall ServicesSimProbe.ShowInterstitial\nwait 1.9\n"
                "expect event ad \"interstitial\" {\"action\": \"closed\"}\nwait 0.1\n"
                "expect event ad \"interstitial\" {\"action\": \"closed\"}\n"),
            1);
  const auto expects = [&] {
    std::vector<bool> ok;
    for (auto& l : lines)
      if (l["type"] == "expect") ok.push_back(l["ok"]);
    return ok;
  }();
  EXPECT_EQ(expects, (std::vector<bool>{false, true}));
}

TEST_F(ServicesSim, TheStoreApprovesUnlessToldToDecline) {
  // One frame brings the controller. Of the two after the purchase, the first delivers it and the
  // second lets the ledger forget it.
  const char* script = "call ServicesSimProbe.StartStore\nframes 1\ncall ServicesSimProbe.Buy \"bundle_1\"\nframes 2\n";
  EXPECT_EQ(Run(std::string(script) +
                "expect prefs \"Coins\" 250\nexpect event purchase \"bundle_1\" {\"stage\": \"completed\"}\n"),
            0);
  auto p = Purchases();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0]["stage"], "initiated");
  EXPECT_EQ(p[1]["stage"], "processed");
  EXPECT_EQ(p[2]["stage"], "completed");
  EXPECT_EQ(p[1]["transactionId"], p[2]["transactionId"]);
  EXPECT_FALSE(p[2]["transactionId"].get<std::string>().empty());
  EXPECT_EQ(p[2]["productId"], "bundle_1");

  // The 250 coins from the approved run would otherwise still be there and the null below would
  // fail.
  fs::remove_all(root / "data");
  EXPECT_EQ(Run(std::string(script) + "expect prefs \"Coins\" null\n", false, true), 0);
  p = Purchases();
  // A declined purchase goes from initiated straight to failed and never reaches the processed
  // stage.
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1]["stage"], "failed");
  EXPECT_EQ(p[1]["reason"], "user cancelled");
}

// With the same seed and a fresh data folder, a run repeats to the bit, transaction ids too.
TEST_F(ServicesSim, TransactionIdsRepeatWithTheSeed) {
  const char* script = "call ServicesSimProbe.StartStore\nframes 1\ncall ServicesSimProbe.Buy \"bundle_1\"\nframes 2\n";
  Run(script);
  // Kept as a copy, because the second run replaces the lines.
  const json first = Purchases().back()["transactionId"];
  fs::remove_all(root / "data");
  Run(script);
  EXPECT_EQ(Purchases().back()["transactionId"], first);
}

TEST_F(ServicesSim, OfflineNothingLoadsAndNothingIsSold) {
  EXPECT_EQ(Run("call ServicesSimProbe.StartAds\ncall ServicesSimProbe.StartStore\nwait 1\n"
                "call ServicesSimProbe.ShowRewarded\ncall ServicesSimProbe.Buy \"bundle_1\"\nwait 4\n"
                "expect prefs \"Coins\" null\n",
                true),
            0);
  EXPECT_EQ(Ads(), (std::vector<std::string>{"rewarded request", "interstitial request"}));
  // Initialisation fails without a network, so the probe has no controller and Buy stops before
  // the store is asked. Not even an initiated line appears.
  EXPECT_TRUE(Purchases().empty());
  bool warned = false;
  for (auto& l : lines)
    warned |= l["type"] == "log" && l["text"].get<std::string>().find("no network") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(ServicesSim, AdStepsAreCheckedBeforeTheRun) {
  for (const char* bad : {"ad\n", "ad skip now\n", "ad watch\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Run(std::string("frames 1\n") + bad), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["line"], 2);
  }
}

// The command line takes --store approve|decline and nothing else.
TEST_F(ServicesSim, TheCommandLineTakesTheStoresAnswer) {
  const char* bin = std::getenv("HEARTPATH_BIN");
  if (!bin) GTEST_SKIP() << "HEARTPATH_BIN is not set (run through ctest)";
  std::ofstream(root / "run.sim") << "frames 1\n";
  // system returns a wait status that has to be decoded. A shell that did not exit normally gives
  // -1, which matches none of the expected codes.
  auto status = [&](const std::string& options) {
    const std::string command = std::string(bin) + " sim --scene Empty --assets " + (root / "assets").string() +
                                " --data-dir " + (root / "data").string() + " --script " + (root / "run.sim").string() +
                                options + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status(" --store decline --offline"), 0);
  EXPECT_EQ(status(" --store approve"), 0);
  EXPECT_EQ(status(" --store maybe"), 2);
}

}  // namespace
}  // namespace hp
