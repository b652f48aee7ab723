// The ad manager as the game uses it: rewarded videos pay through the shop of the scene they
// finish in, interstitials come at every second repeated completion, nothing happens without
// a network, and no error of the kit ever reaches the game.
#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "game/items/shop_script.h"
#include "game/services/gameplay_ads_script.h"
#include "game/services/vorlan_ads_manager.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

struct AdsRun {
  AdsRun() {
    engine.ads().AddListener([this](const AdActivity& a) {
      activity.push_back(std::string(AdKindName(a.kind)) + " " + AdActionName(a.action));
    });
  }
  // A scene with what `build` makes; its start hooks have run when this returns.
  template <class F>
  void Open(const std::string& name, F&& build) {
    auto scene = std::make_unique<Scene>(engine->world(), name);
    build(*scene);
    engine->world().Activate(std::move(scene));
    engine.Frame();
  }
  // The scene the game starts in: the ad manager, the game-wide state, and the scene's shop
  // ("Level Game" has the level shop and its ad placement, any other the menu shop).
  void OpenWithManager(const std::string& name) {
    Open(name, [&](Scene& s) {
      manager = s.CreateObject("Ads Manager")->AddComponent<VorlanAdsManager>();
      s.CreateObject("Game Manager")->AddComponent<GameManager>();
      AddShop(s, name);
    });
  }
  void AddShop(Scene& s, const std::string& name) {
    if (name == "Level Game") {
      levelShop = s.CreateObject("Shop")->AddComponent<ShopScript>();
      placement = s.CreateObject("Ads")->AddComponent<GameplayAdsScript>();
    } else {
      menuShop = s.CreateObject("Shop")->AddComponent<ShopGeneralScript>();
    }
  }
  void PlayRewarded() {
    if (levelShop) levelShop->PlayRewardedAd();
    if (menuShop) menuShop->ShowRewardedVideo();
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(activity.begin(), activity.end(), what));
  }
  int Coins() { return engine->prefs().GetInt("Coins"); }

  TempDir dir;
  ServicesEngine engine{dir.path()};
  std::vector<std::string> activity;
  // Refs: the shop of a scene that has been left is gone.
  Ref<VorlanAdsManager> manager;
  Ref<ShopScript> levelShop;
  Ref<ShopGeneralScript> menuShop;
  Ref<GameplayAdsScript> placement;
};

TEST(AdsManager, ARewardedVideoPaysAHundredThroughTheShopOfTheSceneItEndsIn) {
  for (const char* scene : {"Level Game", "MainMenu", "LevelSelection"}) {
    SCOPED_TRACE(scene);
    AdsRun run;
    run.OpenWithManager(scene);
    run.engine.Seconds(1);  // loaded
    run.PlayRewarded();
    run.engine.Seconds(4);  // watched to its end, and closed
    EXPECT_EQ(run.Coins(), 100);
    if (run.levelShop) {
      EXPECT_TRUE(run.levelShop->coinPurchased);
    }
    EXPECT_EQ(run.Count("rewarded request"), 2) << "a fresh video after the close";

    // Closed before its end: nothing is paid, and the next one is loaded all the same.
    run.engine.ads().SkipFullScreenAd();
    run.engine.Seconds(1);
    run.PlayRewarded();
    run.engine.Seconds(4);
    EXPECT_EQ(run.Coins(), 100);
    EXPECT_EQ(run.Count("rewarded request"), 3);
    run.engine.Seconds(1);
    run.PlayRewarded();
    run.engine.Seconds(4);
    EXPECT_EQ(run.Coins(), 200);
  }
}

// The manager is made in the first scene and lives on; the reward goes to the shop of the
// scene the video ends in.
TEST(AdsManager, TheRewardFollowsTheActiveSceneAndALaterManagerStepsAside) {
  AdsRun run;
  run.OpenWithManager("MainMenu");
  run.engine.Seconds(1);
  VorlanAdsManager* first = run.manager.get();
  Ref<VorlanAdsManager> second;
  run.Open("Level Game", [&](Scene& s) {
    second = s.CreateObject("Ads Manager")->AddComponent<VorlanAdsManager>();
    run.AddShop(s, "Level Game");
  });
  run.engine.Frame();
  EXPECT_EQ(VorlanAdsManager::Instance.get(), first);
  EXPECT_TRUE(first->isAdsInitialized());
  EXPECT_EQ(run.Count("rewarded request"), 1) << "the copy initialised nothing";
  EXPECT_FALSE(second) << "the copy has destroyed its own object";
  run.PlayRewarded();
  run.engine.Seconds(4);
  EXPECT_EQ(run.Coins(), 100);
  EXPECT_TRUE(run.levelShop->coinPurchased) << "paid through the level shop";
}

TEST(AdsManager, EverySecondRepeatedCompletionAsksForAnInterstitialUnlessAdsAreRemoved) {
  for (int removeAds : {0, 1}) {
    SCOPED_TRACE(removeAds);
    AdsRun run;
    run.engine->prefs().SetInt("remove_ads", removeAds);
    run.OpenWithManager("Level Game");
    run.engine.Seconds(1);
    std::vector<int> shownAt;
    for (int request = 1; request <= 4; ++request) {
      const int before = run.Count("interstitial show");
      run.placement->ShowIntersAd();
      if (run.Count("interstitial show") > before) shownAt.push_back(request);
      run.engine.Seconds(3);  // it runs, closes, and the next one loads
    }
    EXPECT_EQ(shownAt, removeAds ? std::vector<int>{} : (std::vector<int>{2, 4}));
    EXPECT_EQ(GameManager::instance->adCounter, 0);
  }
}

TEST(AdsManager, WithoutANetworkNothingIsShownAndTheFirstCallBackOnlyInitialises) {
  AdsRun run;
  run.engine.services().localNetwork()->SetOffline(true);
  run.OpenWithManager("Level Game");
  run.engine.Seconds(1);
  run.manager->ShowSmallBanner();
  run.manager->HideSmallBanner();  // the banner never loaded: not even an initialisation
  run.manager->ShowInterstitial();
  run.PlayRewarded();
  run.placement->ShowIntersAd();
  run.placement->ShowIntersAd();
  run.engine.Seconds(4);
  EXPECT_TRUE(run.activity.empty());
  EXPECT_FALSE(run.engine.ads().initialized());
  EXPECT_FALSE(run.manager->isAdsInitialized());
  EXPECT_EQ(run.Coins(), 0);

  run.engine.services().localNetwork()->SetOffline(false);
  run.manager->ShowSmallBanner();
  EXPECT_TRUE(run.manager->isAdsInitialized());
  run.engine.Seconds(1);
  EXPECT_TRUE(run.engine.ads().visibleBanners().empty()) << "the initialising call shows nothing";
  run.manager->ShowSmallBanner();
  EXPECT_EQ(run.engine.ads().visibleBanners().size(), 1u);
  run.manager->HideSmallBanner();
  EXPECT_TRUE(run.engine.ads().visibleBanners().empty());
}

// Each fault of the kit, at initialisation, creation, load, show or hide, for every kind or
// one: the calls return, the frames go on, and whatever still works works.
TEST(AdsManager, KitErrorsAtAnyStepAreSwallowed) {
  struct Case {
    const char* what;
    AdKitFaults faults;
    bool initialised;
    bool banner;
    bool interstitial;
    bool rewarded;
  };
  auto faults = [](bool AdKitFaults::*fault, std::optional<AdKind> kind = std::nullopt) {
    AdKitFaults f;
    f.*fault = true;
    f.onlyKind = kind;
    return f;
  };
  const Case cases[] = {
      {"initialisation throws", faults(&AdKitFaults::initializeThrows), false, false, false, false},
      {"every creation throws", faults(&AdKitFaults::createThrows), false, false, false, false},
      {"banner creation throws", faults(&AdKitFaults::createThrows, AdKind::Banner), true, false, true, true},
      {"interstitial creation throws", faults(&AdKitFaults::createThrows, AdKind::Interstitial), true, true, false,
       true},
      {"rewarded creation throws", faults(&AdKitFaults::createThrows, AdKind::Rewarded), false, false, false, false},
      {"every load throws", faults(&AdKitFaults::loadThrows), false, false, false, false},
      {"interstitial load throws", faults(&AdKitFaults::loadThrows, AdKind::Interstitial), true, true, false, true},
      {"loads fail", faults(&AdKitFaults::loadFails), true, false, false, false},
      {"every show throws", faults(&AdKitFaults::showThrows), true, false, false, false},
      {"banner hide throws", faults(&AdKitFaults::hideThrows), true, true, true, true},
      {"events from the kit's thread", faults(&AdKitFaults::eventsFromWorkerThread), true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsRun run;
    run.engine.ads().faults() = c.faults;
    run.OpenWithManager("Level Game");
    run.engine.Seconds(1);
    run.engine.ads().WaitForWorker();
    run.engine.Frame();
    run.manager->ShowSmallBanner();
    run.manager->ShowSmallBanner();  // once initialised by the first call if it had failed
    run.engine.Seconds(1);
    run.engine.ads().WaitForWorker();
    run.engine.Frame();
    run.manager->ShowSmallBanner();
    EXPECT_EQ(run.manager->isAdsInitialized(), c.initialised);
    EXPECT_EQ(!run.engine.ads().visibleBanners().empty(), c.banner);
    run.manager->HideSmallBanner();
    const int before = run.Count("interstitial show");
    run.manager->ShowInterstitial();
    EXPECT_EQ(run.Count("interstitial show") > before, c.interstitial);
    run.engine.Seconds(3);
    run.PlayRewarded();
    run.engine.Seconds(4);
    run.engine.ads().WaitForWorker();
    run.engine.Seconds(1);
    EXPECT_EQ(run.Coins(), c.rewarded ? 100 : 0);
  }
}

TEST(AdsManager, AFailedRequestAfterARewardedVideoLeavesTheButtonDoingNothing) {
  AdsRun run;
  run.OpenWithManager("MainMenu");
  run.engine.Seconds(1);
  run.engine.ads().faults().createThrows = true;
  run.engine.ads().faults().onlyKind = AdKind::Rewarded;
  run.PlayRewarded();
  run.engine.Seconds(4);
  EXPECT_EQ(run.Coins(), 100) << "the video already watched still pays";
  run.PlayRewarded();
  run.engine.Seconds(4);
  EXPECT_EQ(run.Coins(), 100);
}

}  // namespace
}  // namespace hp::test
