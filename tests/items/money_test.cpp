// Coins and item counts are never lost: the shop takes nothing it cannot deliver, counters stop
// at the end of their range instead of wrapping, and a rewarded video's coins are saved in the
// frame that pays them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/items/player_inventory_script.h"
#include "game/items/shop_script.h"
#include "game/services/vorlan_ads_manager.h"
#include "platform/prefs/pref_counters.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// The level shop alone, or with the hero and his inventory.
struct MoneyShopScene {
  TestEngine engine;
  ShopScript* shop = nullptr;
  GameObject* successBox = nullptr;

  void Build(int coins, bool withHero) {
    engine.prefs().SetString("First Run", "DONE");
    engine.prefs().SetInt("Coins", coins);
    engine.BuildScene("Level Game", [&](Scene& s) {
      if (withHero) {
        GameObject* hero = s.CreateObject("Hero");
        hero->tag = "Player";
        hero->AddComponent<PlayerController>()->isPlayer = true;
        hero->AddComponent<PlayerInventoryScript>();
      }
      GameObject* ui = s.CreateObject("Shop");
      shop = ui->AddComponent<ShopScript>();
      successBox = s.CreateObject("Success", ui);
      successBox->SetActive(false);
      shop->purchaseSuccessfulBox = successBox;
    });
    engine.Frame();
  }
};

TEST(MoneyShop, APackThatCannotBeDeliveredTakesNoCoins) {
  struct Case {
    const char* name;
    bool withHero;
    const char* kind;
  };
  for (const Case& c :
       {Case{"before the hero has spawned", false, "Burger"}, Case{"a kind nobody stocks", true, "Sword"}}) {
    SCOPED_TRACE(c.name);
    MoneyShopScene scene;
    scene.Build(500, c.withHero);
    scene.shop->PurchaseItemWithCoins(c.kind);
    scene.engine.Frame();
    EXPECT_EQ(scene.engine.prefs().GetInt("Coins"), 500);
    EXPECT_FALSE(scene.successBox->activeSelf());
  }
  MoneyShopScene scene;
  scene.Build(500, true);
  scene.shop->PurchaseItemWithCoins("Burger");
  EXPECT_EQ(scene.engine.prefs().GetInt("Coins"), 400);
  EXPECT_TRUE(scene.successBox->activeSelf());
}

// 2147483645 + 10 wrapped to a negative balance.
TEST(MoneyCounters, CreditsStopAtTheTopOfTheRange) {
  MoneyShopScene scene;
  scene.Build(INT_MAX - 2, true);
  ASSERT_TRUE(shop::CreditCoins(250));
  EXPECT_EQ(scene.engine.prefs().GetInt("Coins"), INT_MAX);
  ASSERT_TRUE(shop::CreditCoins(100));
  EXPECT_EQ(scene.engine.prefs().GetInt("Coins"), INT_MAX);

  scene.engine.prefs().SetInt("Cash Count", INT_MAX - 3);
  PlayerInventoryScript::instance->PurchaseItem("Cash");
  EXPECT_EQ(scene.engine.prefs().GetInt("Cash Count"), INT_MAX);
  // A count at the top fills the hand with as many as it can show, not with two billion.
  PlayerInventoryScript::instance->AddStartItems();
  EXPECT_EQ(std::count(PlayerInventoryScript::instance->availableItems.begin(),
                       PlayerInventoryScript::instance->availableItems.end(), "Cash"),
            9999 + 10);

  const struct {
    int a, b, sum;
  } sums[] = {{INT_MAX - 1, 10, INT_MAX}, {INT_MIN + 1, -10, INT_MIN}, {-5, 3, -2}, {INT_MAX, INT_MIN, -1}};
  for (const auto& s : sums) EXPECT_EQ(SaturatingAdd(s.a, s.b), s.sum) << s.a << " + " << s.b;
}

// Reads the balance from the file, from the frame itself: the coins of a video must be there
// before the frame ends, or a crash in it loses them.
class MoneyRewardOnDisk : public Behaviour {
 public:
  static inline std::string file;
  static inline int onDiskWhenPaid = -1;
  void LateUpdate() override {
    if (onDiskWhenPaid >= 0 || Prefs().GetInt("Coins") == 0) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      onDiskWhenPaid = 0;
      if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'Coins'", -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        onDiskWhenPaid = sqlite3_column_int(stmt, 0);
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
  }
};
HP_COMPONENT(MoneyRewardOnDisk);

TEST(MoneyRewardedVideo, ItsCoinsAreOnDiskInTheFrameThatPaysThem) {
  for (const char* sceneName : {"Level Game", "MainMenu"}) {
    SCOPED_TRACE(sceneName);
    TempDir dir;
    ServicesEngine engine(dir.path());
    MoneyRewardOnDisk::file = (dir / "data" / "prefs.sqlite").string();
    MoneyRewardOnDisk::onDiskWhenPaid = -1;
    auto scene = std::make_unique<Scene>(engine->world(), sceneName);
    scene->CreateObject("Ads Manager")->AddComponent<VorlanAdsManager>();
    scene->CreateObject("Game Manager")->AddComponent<GameManager>();
    ShopScript* levelShop = nullptr;
    ShopGeneralScript* menuShop = nullptr;
    if (std::string(sceneName) == "Level Game")
      levelShop = scene->CreateObject("Shop")->AddComponent<ShopScript>();
    else
      menuShop = scene->CreateObject("Shop")->AddComponent<ShopGeneralScript>();
    scene->CreateObject("Probe")->AddComponent<MoneyRewardOnDisk>();
    engine->world().Activate(std::move(scene));
    engine.Frame();
    engine.Seconds(1);  // the video has loaded
    if (levelShop) levelShop->PlayRewardedAd();
    if (menuShop) menuShop->ShowRewardedVideo();
    engine.Seconds(4);
    EXPECT_EQ(engine->prefs().GetInt("Coins"), 100);
    EXPECT_EQ(MoneyRewardOnDisk::onDiskWhenPaid, 100);
  }
}

}  // namespace
}  // namespace hp::test
