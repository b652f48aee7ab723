// The level shop in the sim, pressed through the UI as a finger would: a short balance leads to
// the coin bundles, a bundle bought through the sandbox store credits once and pays for a pack,
// a declined purchase credits nothing, and a rewarded video skipped before its end pays nothing;
// and the main menu's coin shop. Each bundle shows the store's price.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim.h"
#include "game/items/iap_manager.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {
using nlohmann::json;

struct ShopSim : ::testing::Test {
  ShopSim() { ForgetControllers(); }
  ~ShopSim() override { ForgetControllers(); }
  static void ForgetControllers() {
    IAPManager::m_StoreController.reset();
    IAPManager::m_StoreExtensionProvider.reset();
  }
  // The first level, with the shop opened on a balance of 99 coins; then `script`.
  int Run(const std::string& script, bool declines = false) {
    sim::SimOptions o;
    o.scene = "Level Game";
    o.story = 1;
    o.level = 1;
    o.dataDir = temp.path() / "data";
    o.storeDeclines = declines;
    std::istringstream in(R"(prefs-set "Tap Final Tutorial" "DONE"
prefs-set "Coins" 99
wait 5
set "/UI/Get Items Panel".active true
press "/UI/Get Items Panel/Card/Packs/Burger"
expect active "/UI/Coins Panel" true
expect prefs "Coins" 99
)" + script);
    std::ostringstream out;
    const int code = sim::RunSim(o, in, out);
    output = out.str();
    return code;
  }
  int PurchaseLines(const std::string& stage) const {
    int n = 0;
    std::istringstream text(output);
    for (std::string l; std::getline(text, l);) {
      const json j = json::parse(l);
      if (j["type"] == "purchase" && j["stage"] == stage) ++n;
    }
    return n;
  }
  TempDir temp;
  std::string output;
};

TEST_F(ShopSim, ABundleBoughtFromTheShortBalanceCreditsOnceAndPaysForAPack) {
  EXPECT_EQ(Run(R"(expect "/UI/Coins Panel/Card/Bundles/Bundle 700/Price:Text.text" "$2.49"
press "/UI/Coins Panel/Card/Bundles/Bundle 700"
frames 3
expect prefs "Coins" 799
expect event purchase "bundle_3" {"stage": "completed"}
expect "/UI/Purchase Success/Card/Quantity:Text.text" "+700"
press "/UI/Purchase Success/Card/OK"
expect active "/UI/Get Items Panel" true
press "/UI/Get Items Panel/Card/Packs/Burger"
expect prefs "Coins" 699
)"),
            0)
      << output;
  EXPECT_EQ(PurchaseLines("completed"), 1);
}

TEST_F(ShopSim, ADeclinedPurchaseCreditsNothing) {
  EXPECT_EQ(Run(R"(press "/UI/Coins Panel/Card/Bundles/Bundle 1000"
frames 3
expect event purchase "bundle_4" {"stage": "failed"}
expect prefs "Coins" 99
expect active "/UI/Purchase Success" false
)",
                true),
            0)
      << output;
}

TEST_F(ShopSim, ASkippedVideoPaysNothingAndTheNextOneWatchedToItsEndPays) {
  EXPECT_EQ(Run(R"(press "/UI/Coins Panel/Card/Watch Video"
wait 2
ad skip
wait 2
expect prefs "Coins" 99
press "/UI/Coins Panel/Card/Watch Video"
wait 11
expect prefs "Coins" 199
expect active "/UI/Purchase Success" true
)"),
            0)
      << output;
}

// The main menu on a fresh data folder with the menu shop's store forgotten, then `script`;
// the controllers are forgotten again after it.
int RunMenuShop(const std::string& script, bool offline, std::string& output) {
  auto forget = [] {
    IAPManagerGeneral::m_StoreController.reset();
    IAPManagerGeneral::m_StoreExtensionProvider.reset();
  };
  forget();
  TempDir temp;
  sim::SimOptions o;
  o.dataDir = temp.path() / "data";
  o.offline = offline;
  std::istringstream in(script);
  std::ostringstream out;
  const int code = sim::RunSim(o, in, out);
  output = out.str();
  forget();
  return code;
}

TEST(MenuShopSim, TheMainMenuShopSellsBundlesAndShowsTheNewBalanceAtOnce) {
  std::string output;
  EXPECT_EQ(RunMenuShop(R"(prefs-set "Coins" 40
frames 2
press "/UI/Shop Button"
expect "/UI/Shop Panel/Card/Coins:Text.text" "40"
expect "/UI/Shop Panel/Card/Bundles/Bundle 250/Price:Text.text" "$0.99"
expect "/UI/Shop Panel/Card/Bundles/Bundle 1000/Price:Text.text" "$2.99"
press "/UI/Shop Panel/Card/Bundles/Bundle 250"
frames 3
expect prefs "Coins" 290
expect "/UI/Shop Panel/Card/Coins:Text.text" "290"
expect "/UI/Purchase Success/Card/Quantity:Text.text" "+250"
press "/UI/Purchase Success/Card/OK"
wait 1
press "/UI/Shop Panel/Card/Watch Video"
wait 11
expect prefs "Coins" 390
)",
                        false, output),
            0)
      << output;
}

// With no network the store never starts: the bundles show no price, and pressing one buys nothing.
TEST(MenuShopSim, OfflineTheBundlesShowNoPrice) {
  std::string output;
  EXPECT_EQ(RunMenuShop(R"(prefs-set "Coins" 40
frames 2
press "/UI/Shop Button"
frames 2
expect "/UI/Shop Panel/Card/Bundles/Bundle 250/Price:Text.text" ""
press "/UI/Shop Panel/Card/Bundles/Bundle 250"
frames 3
expect prefs "Coins" 40
)",
                        true, output),
            0)
      << output;
}

}  // namespace
}  // namespace hp::test
