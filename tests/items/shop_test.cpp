// The level shop and the menu shop: packs bought for coins, a short balance that swaps to the
// coin bundles, coin credits and the success box, and closing the panels.
#include <gtest/gtest.h>

#include "game/characters/player_controller.h"
#include "game/characters/testing_rotation.h"
#include "game/items/player_inventory_script.h"
#include "game/items/shop_script.h"
#include "game/services/sound_manager.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// A level scene with the hero, his inventory and the shop's panels; made anew per case.
struct LevelShopScene {
  // The engine owns the scene that Build makes. The pointers below only refer to objects in it and
  // stay null until Build has run.
  TestEngine engine;
  ShopScript* shop = nullptr;
  PlayerInventoryScript* inventory = nullptr;
  PlayerController* controller = nullptr;
  GameObject* itemsPanel = nullptr;
  GameObject* iapPanel = nullptr;
  GameObject* successBox = nullptr;
  Image* picture = nullptr;
  Text* quantity = nullptr;
  Text* balance = nullptr;

  // Both preferences are written before the scene exists, so the components find them on their
  // first frame. The pack panel starts open, while the bundle panel and success box start closed.
  void Build(int coins) {
    engine.prefs().SetString("First Run", "DONE");
    engine.prefs().SetInt("Coins", coins);
    engine.BuildScene("Level Game", [&](Scene& s) {
      GameObject* hero = s.CreateObject("Hero");
      hero->tag = "Player";
      controller = hero->AddComponent<PlayerController>();
      controller->isPlayer = true;
      hero->AddComponent<TestingRotation>();
      inventory = hero->AddComponent<PlayerInventoryScript>();
      GameObject* ui = s.CreateObject("Shop");
      shop = ui->AddComponent<ShopScript>();
      itemsPanel = s.CreateObject("Items", ui);
      iapPanel = s.CreateObject("Bundles", ui);
      successBox = s.CreateObject("Success", ui);
      iapPanel->SetActive(false);
      successBox->SetActive(false);
      picture = s.CreateObject("Picture", successBox)->AddComponent<Image>();
      // A marker sprite: a purchase that leaves the picture alone can be told from one that
      // replaces it.
      picture->sprite = "earlier";
      quantity = s.CreateObject("Quantity", successBox)->AddComponent<Text>();
      balance = s.CreateObject("Balance", ui)->AddComponent<Text>();
      shop->itemsPurchasePanel = itemsPanel;
      shop->iapPanel = iapPanel;
      shop->purchaseSuccessfulBox = successBox;
      shop->purchasedItemImage = picture;
      shop->quantityPurchasedText = quantity;
      shop->currentCoinsText = balance;
      shop->coin = "coin";
      shop->burger = "burger";
      shop->cash = "cash";
      shop->football = "football";
      shop->potion = "potion";
      GameObject* sounds = s.CreateObject("Sounds");
      sounds->AddComponent<GameplaySoundsManager>()->purchaseSuccessClip = sounds->AddComponent<AudioSource>();
    });
    // This first frame lets the shop write the stored balance into its label before a test acts.
    engine.Frame();
  }
  // Reads the stored balance rather than the label, because the two can differ after a credit in
  // the level shop.
  int Coins() { return engine.prefs().GetInt("Coins"); }
};

// Inheriting the scene lets the TEST_F bodies use its members by name. The pack test holds a
// LevelShopScene itself, since it needs a new one for each row.
class LevelShop : public ::testing::Test, protected LevelShopScene {};

TEST(LevelShopPacks, APackCostsAHundredCoinsAndShowsWhatItAdded) {
  struct Case {
    const char* kind;
    const char* packText;
    int adds;
    const char* picture;  // "earlier": a bone keeps the box's last picture
  };
  // The kind is the purchase argument, the entry in the item list and the start of the preference
  // key: "Burger" must give "Burger Count" 4 and four "Burger" entries.
  const Case cases[] = {{"Burger", "+4", 4, "burger"},
                        {"Bone", "+5", 5, "earlier"},
                        {"Cash", "+10", 10, "cash"},
                        {"Football", "+1", 1, "football"},
                        {"Potion", "+6", 6, "potion"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LevelShopScene scene;
    // Exactly the price, so the purchase must succeed and leave 0. The test with 99 coins covers
    // the other side of that limit.
    scene.Build(100);
    scene.controller->SetEnabled(false);  // the inventory stopped him when it opened the shop
    scene.shop->PurchaseItemWithCoins(c.kind);
    EXPECT_EQ(scene.Coins(), 0);
    EXPECT_EQ(scene.balance->text, "0");
    EXPECT_EQ(scene.engine.prefs().GetInt(std::string(c.kind) + " Count"), c.adds);
    EXPECT_EQ(std::count(scene.inventory->availableItems.begin(), scene.inventory->availableItems.end(), c.kind),
              c.adds);
    EXPECT_EQ(scene.quantity->text, c.packText);
    EXPECT_EQ(scene.picture->sprite, UiSpriteName(c.picture));
    EXPECT_TRUE(scene.successBox->activeSelf());
    // This flag goes with how CloseRequiredPanel behaves: false here, and everything closes; true
    // after PurchaseCoins, and the packs come back.
    EXPECT_FALSE(scene.shop->coinPurchased);
    scene.shop->CloseRequiredPanel();
    EXPECT_FALSE(scene.successBox->activeSelf());
    EXPECT_FALSE(scene.itemsPanel->activeSelf()) << "after a pack everything closes";
    EXPECT_FALSE(scene.iapPanel->activeSelf());
    EXPECT_TRUE(scene.controller->enabled()) << "and the hero walks again";
  }
}

TEST_F(LevelShop, AShortBalanceOpensTheCoinBundlesAndTakesNothing) {
  Build(99);
  // Set by hand, so the last check depends only on what the refused purchase does to the label.
  balance->text = "99";
  shop->PurchaseItemWithCoins("Burger");
  EXPECT_EQ(Coins(), 99);
  EXPECT_EQ(engine.prefs().GetInt("Burger Count"), 0);
  EXPECT_FALSE(itemsPanel->activeSelf());
  EXPECT_TRUE(iapPanel->activeSelf());
  EXPECT_FALSE(successBox->activeSelf());
  EXPECT_EQ(balance->text, "99");
}

TEST_F(LevelShop, OnlyTheFixedAmountsCreditAndTheBoxLeadsBackToThePacks) {
  Build(0);
  int expected = 0;
  // 300 lies between accepted amounts, and 0 and -100 cover the low end. The expected balance runs
  // 100, 350, 350, 850, 1550, 2550, then stays at 2550.
  for (int amount : {100, 250, 300, 500, 700, 1000, 0, -100}) {
    SCOPED_TRACE(amount);
    // Hidden again each round; otherwise the box left open by the previous amount would satisfy
    // the check below.
    successBox->SetActive(false);
    shop->PurchaseCoins(amount);
    if (amount == 100 || amount == 250 || amount == 500 || amount == 700 || amount == 1000) expected += amount;
    EXPECT_EQ(Coins(), expected);
    // The plus sign is put before the number whatever its sign, so -100 reads "+-100".
    EXPECT_EQ(quantity->text, "+" + std::to_string(amount)) << "shown whether or not it credits";
    EXPECT_EQ(picture->sprite, UiSpriteName("coin"));
    EXPECT_TRUE(successBox->activeSelf());
    EXPECT_TRUE(shop->coinPurchased);
  }
  EXPECT_EQ(balance->text, "0") << "the level shop's label keeps the balance of the start until UpdateCoins";
  shop->UpdateCoins();
  EXPECT_EQ(balance->text, std::to_string(expected));

  // The panels are set opposite to how Build left them and the hero is stopped, so each check
  // after closing needs a real change. coinPurchased is still true from the loop, although its
  // last amount credited nothing.
  iapPanel->SetActive(true);
  itemsPanel->SetActive(false);
  controller->SetEnabled(false);
  shop->CloseRequiredPanel();
  EXPECT_FALSE(successBox->activeSelf());
  EXPECT_FALSE(iapPanel->activeSelf());
  EXPECT_TRUE(itemsPanel->activeSelf()) << "a coin credit returns to the item packs";
  EXPECT_TRUE(controller->enabled());
}

// The menu shop needs no hero or inventory. Unlike the level shop, it refreshes its label within
// PurchaseCoins, with no UpdateCoins call.
TEST(MenuShop, ACreditShowsTheBoxAndTheNewBalanceAtOnce) {
  TestEngine engine;
  // Starting from 40 rather than 0 shows that a credit adds to the balance: 40 + 700 = 740.
  engine.prefs().SetInt("Coins", 40);
  ShopGeneralScript* shop = nullptr;
  Text* balance = nullptr;
  Text* quantity = nullptr;
  GameObject* box = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) {
    GameObject* ui = s.CreateObject("Shop");
    shop = ui->AddComponent<ShopGeneralScript>();
    box = s.CreateObject("Success", ui);
    box->SetActive(false);
    shop->purchaseSuccessfulBox = box;
    shop->quantityPurchasedText = quantity = s.CreateObject("Quantity", box)->AddComponent<Text>();
    shop->currentCoinsText = balance = s.CreateObject("Balance", ui)->AddComponent<Text>();
  });
  engine.Frame();
  EXPECT_EQ(balance->text, "40") << "the start shows the balance";
  EXPECT_EQ(ShopGeneralScript::instance.get(), shop);
  shop->PurchaseCoins(700);
  EXPECT_EQ(engine.prefs().GetInt("Coins"), 740);
  EXPECT_EQ(balance->text, "740");
  EXPECT_EQ(quantity->text, "+700");
  EXPECT_TRUE(box->activeSelf());
  // 300 is not a credited amount here either: the balance stays at 740, yet the box text changes
  // to the amount asked for.
  shop->PurchaseCoins(300);
  EXPECT_EQ(engine.prefs().GetInt("Coins"), 740);
  EXPECT_EQ(quantity->text, "+300");
}

}  // namespace
}  // namespace hp::test
