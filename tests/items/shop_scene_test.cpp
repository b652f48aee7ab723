// The shipped level scene's shop, pressed as the player would: a pack bought with the last 100
// coins, a short balance that leads to the coin bundles, and a rewarded video paid there.
#include <gtest/gtest.h>

#include "game/items/shop_script.h"
#include "game/services/vorlan_ads_manager.h"
#include "platform/ui/widgets.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

class LevelSceneShop : public FlowTest {
 protected:
  void Load(int coins) {
    prefs().SetInt("Coins", coins);
    std::vector<LoadIssue> issues = engine()->scenes().LoadNow("Level Game");
    for (auto& i : issues) ADD_FAILURE() << i.ToString();
    engine().Seconds(5.f);  // the hero has spawned: the shop is opened by his inventory
    world = &engine().world();
    ASSERT_TRUE(At("/Hero")->activeSelf());
  }
  GameObject* At(const std::string& path) {
    GameObject* o = world->FindPath(path);
    EXPECT_TRUE(o) << path;
    return o;
  }
  void Press(const std::string& path) {
    GameObject* o = At(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not on screen";
    o->GetComponent<Button>()->Click();
  }
  std::string TextOf(const std::string& path) { return At(path)->GetComponent<Text>()->text; }
  World* world = nullptr;
};

TEST_F(LevelSceneShop, TheLastHundredCoinsBuyAPackAndTheBoxClosesEverything) {
  Load(100);
  At("/UI/Get Items Panel")->SetActive(true);  // as the inventory opens it
  Press("/UI/Get Items Panel/Card/Packs/Football");
  EXPECT_EQ(prefs().GetInt("Coins"), 0);
  EXPECT_EQ(TextOf("/UI/Get Items Panel/Card/Coins"), "0");
  EXPECT_EQ(TextOf("/UI/Purchase Success/Card/Quantity"), "+1");
  EXPECT_EQ(prefs().GetInt("Football Count"), 2 + 1) << "the first-run stock and the pack";
  Press("/UI/Purchase Success/Card/OK");
  EXPECT_FALSE(At("/UI/Purchase Success")->activeSelf());
  EXPECT_FALSE(At("/UI/Get Items Panel")->activeSelf());
  EXPECT_FALSE(At("/UI/Coins Panel")->activeSelf());
}

TEST_F(LevelSceneShop, AShortBalanceLeadsToTheBundlesWhereAVideoPaysAHundred) {
  Load(99);
  At("/UI/Get Items Panel")->SetActive(true);
  EXPECT_EQ(TextOf("/UI/Get Items Panel/Card/Coins"), "99") << "the balance is shown when the shop opens";
  Press("/UI/Get Items Panel/Card/Packs/Burger");
  EXPECT_EQ(prefs().GetInt("Coins"), 99);
  EXPECT_FALSE(At("/UI/Get Items Panel")->activeSelf());
  ASSERT_TRUE(At("/UI/Coins Panel")->activeSelf());
  ASSERT_TRUE(VorlanAdsManager::Instance);
  Press("/UI/Coins Panel/Card/Watch Video");
  engine().Seconds(11.f);  // the whole video
  EXPECT_EQ(prefs().GetInt("Coins"), 199);
  EXPECT_EQ(TextOf("/UI/Purchase Success/Card/Quantity"), "+100");
  Press("/UI/Purchase Success/Card/OK");
  EXPECT_TRUE(At("/UI/Get Items Panel")->activeSelf()) << "back to the packs";
  EXPECT_EQ(TextOf("/UI/Get Items Panel/Card/Coins"), "199");
  Press("/UI/Get Items Panel/Card/Packs/Burger");
  EXPECT_EQ(prefs().GetInt("Coins"), 99);
}

}  // namespace
}  // namespace hp::test
