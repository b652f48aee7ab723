// The local ad kit: load delays in unscaled time, the banner strip, the full-screen countdown
// and its close button, offline behaviour, and every failure it can be told to inject.
#include <gtest/gtest.h>

#include <thread>

#include "platform/services/local_ad_kit.h"
#include "tests/services/services_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {

// The tests drive the local ad kit by stepping an engine by frames or seconds and then look at
// three things: the kit's on-screen state, the events each ad raises, and the kit's log of
// activity. An ad is created from the kit, given a load request, carried through its load delay by
// running frames, and then shown. Nothing here sleeps, so delays and countdowns are exact frame
// counts: a load takes 30 frames (0.5 s), an interstitial runs 2 s and a rewarded video 3 s. The
// fixture holds one engine and kit per test, while tests that need a clean kit for each case build
// their own.
class AdKitTest : public ::testing::Test {
 protected:
  // Each activity becomes one "kind action" string such as "banner request", so a test can compare
  // a whole sequence at once. This listener is on the kit, apart from the handlers on single ads.
  AdKitTest() {
    ads_.AddListener([this](const AdActivity& a) {
      activity_.push_back(std::string(AdKindName(a.kind)) + " " + AdActionName(a.action));
    });
  }
  // Counts what the rewarded ad tells, and on which thread.
  struct RewardedProbe {
    int rewards = 0, closes = 0;
    std::vector<std::string> order;
    // Handlers or their result into this flag, so one call on a wrong thread stays recorded
    // whatever comes after it.
    bool offMainThread = false;
  };
  // The handlers keep a reference to the probe, so it must outlive the last event the ad raises.
  // The calling thread is taken as the main one, so call this from the test body.
  std::shared_ptr<RewardedAd> Rewarded(RewardedProbe& probe) {
    auto ad = ads_.CreateRewardedAd("test-rewarded");
    const auto main = std::this_thread::get_id();
    ad->onUserEarnedReward.Add([&probe, main](const AdReward&) {
      ++probe.rewards;
      probe.order.push_back("reward");
      probe.offMainThread |= std::this_thread::get_id() != main;
    });
    ad->onAdClosed.Add([&probe, main] {
      ++probe.closes;
      probe.order.push_back("closed");
      probe.offMainThread |= std::this_thread::get_id() != main;
    });
    return ad;
  }

  // The order of these members matters: the engine is built on the directory's path and the kit
  // reference points into the engine. Members are destroyed in reverse, so the directory outlives
  // the engine.
  test::TempDir temp_;
  test::ServicesEngine engine_{temp_.path()};
  LocalAdKit& ads_ = engine_.ads();
  std::vector<std::string> activity_;
};

TEST_F(AdKitTest, BannerLoadsAfterItsDelayAndShowsOnlyOnceLoaded) {
  ads_.Initialize("test-app");
  auto banner = ads_.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
  int loaded = 0;
  banner->onAdLoaded.Add([&] { ++loaded; });
  banner->LoadAd(AdRequest::Default());
  banner->Show();  // asked for before the load ends: it appears once loaded
  // One frame short of the 30-frame load delay: nothing may be loaded or visible yet, although
  // Show was already called. The single frame that follows completes it.
  engine_.Frame(29);
  EXPECT_EQ(loaded, 0);
  EXPECT_TRUE(ads_.visibleBanners().empty());
  engine_.Frame();
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(ads_.visibleBanners().size(), 1u);
  EXPECT_EQ(ads_.visibleBanners()[0].position, AdPosition::Bottom);
  EXPECT_EQ(ads_.visibleBanners()[0].size, AdSize::Banner());
  banner->Hide();
  EXPECT_TRUE(ads_.visibleBanners().empty());
  banner->Show();
  banner->Destroy();
  // A destroyed banner ignores Show: the strip stays empty and the activity list below gains no
  // third "banner show".
  banner->Show();
  EXPECT_TRUE(ads_.visibleBanners().empty());
  // The early Show is recorded when it is called, hence "banner show" before "banner loaded".
  // Destroy adds no entry of its own.
  EXPECT_EQ(activity_,
            (std::vector<std::string>{"banner request", "banner show", "banner loaded", "banner hide", "banner show"}));
}

TEST_F(AdKitTest, InterstitialShowsOncePerLoadAndClosesAfterItsCountdown) {
  ads_.Initialize("test-app");
  auto ad = ads_.CreateInterstitial("test-interstitial");
  ad->LoadAd(AdRequest::Default());
  EXPECT_FALSE(ad->IsLoaded());
  engine_.Seconds(0.5f);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  // Showing uses up the load at once, not when the ad closes, so a second Show needs another
  // LoadAd first.
  EXPECT_FALSE(ad->IsLoaded());
  ASSERT_NE(ads_.fullScreenAd(), nullptr);
  EXPECT_EQ(ads_.fullScreenAd()->kind, AdKind::Interstitial);
  EXPECT_FLOAT_EQ(ads_.fullScreenAd()->secondsLeft, 2.f);
  ad->Show();  // used up: nothing more
  engine_.Seconds(1.f);
  EXPECT_NEAR(ads_.fullScreenAd()->secondsLeft, 1.f, 1e-3);
  engine_.Seconds(1.f);
  EXPECT_EQ(ads_.fullScreenAd(), nullptr);
  // A single "interstitial show" proves that the repeated Show was ignored, and the last entry
  // that the ad closed itself when the countdown reached zero.
  EXPECT_EQ(activity_, (std::vector<std::string>{"interstitial request", "interstitial loaded", "interstitial show",
                                                 "interstitial closed"}));
}

// The countdown, the close button and the pay-out: only a video that ran to its end pays.
TEST_F(AdKitTest, RewardedVideoPaysOnlyWhenWatchedToItsEnd) {
  // One way of watching a rewarded video. The watch step starts right after Show and must leave no
  // ad on screen; rewards is the number of pay-outs expected by then.
  struct Case {
    const char* what;
    bool closeWhenFinished;
    std::function<void(LocalAdKit&, test::ServicesEngine&)> watch;
    int rewards;
  };
  const Case cases[] = {
      {"runs out headless: pays, then closes by itself", true,
       [](LocalAdKit&, test::ServicesEngine& e) { e.Seconds(3.f); }, 1},
      {"closed a frame before the end", true,
       [](LocalAdKit& k, test::ServicesEngine& e) {
         // The video lasts 3 s, which is 180 frames at the 60 per second that make 0.5 s come to
         // 30. Frame 179 is therefore the last moment at which closing forfeits the reward.
         e.Frame(179);
         EXPECT_TRUE(k.CloseFullScreenAd());
       },
       0},
      {"skipped while on screen", true, [](LocalAdKit& k, test::ServicesEngine&) { k.SkipFullScreenAd(); }, 0},
      {"window: waits for the close button after the end", false,
       [](LocalAdKit& k, test::ServicesEngine& e) {
         // A second longer than the video, to show that with closing by itself turned off the
         // finished ad stays up until the button is used.
         e.Seconds(4.f);
         // ASSERT_NE returns from this lambda alone, which is why it must return void; it guards
         // the dereferences below, and the checks after the watch step still run.
         ASSERT_NE(k.fullScreenAd(), nullptr);
         EXPECT_TRUE(k.fullScreenAd()->watchedToEnd);
         EXPECT_TRUE(k.CloseFullScreenAd());
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's kit, so the closing mode is set again for each one, as is the
    // initialisation.
    ads_.SetCloseWhenFinished(c.closeWhenFinished);
    ads_.Initialize("test-app");
    RewardedProbe probe;
    auto ad = Rewarded(probe);
    ad->LoadAd(AdRequest::Default());
    engine_.Seconds(0.5f);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    c.watch(ads_, engine_);
    EXPECT_EQ(ads_.fullScreenAd(), nullptr);
    EXPECT_EQ(probe.rewards, c.rewards);
    // Closed is raised exactly once on each path, paid or not, and comes last, so a reward is
    // known by the time the game hears that the ad has closed.
    EXPECT_EQ(probe.closes, 1);
    EXPECT_EQ(probe.order.back(), "closed");
    // With nothing on screen the close button reports false, so the return value tells whether an
    // ad was really closed.
    EXPECT_FALSE(ads_.CloseFullScreenAd());
  }
}

TEST_F(AdKitTest, SkipBeforeAShowClosesTheNextFullScreenAdAtOnce) {
  ads_.Initialize("test-app");
  RewardedProbe probe;
  auto ad = Rewarded(probe);
  ad->LoadAd(AdRequest::Default());
  // No ad is up yet, so the skip is remembered through the load and spent on the next Show, which
  // opens and closes within the same call.
  ads_.SkipFullScreenAd();
  engine_.Seconds(0.5f);
  ad->Show();
  EXPECT_EQ(ads_.fullScreenAd(), nullptr);
  // Longer than the whole 3 s video, so a countdown left running after the skip would show up as a
  // reward or a second close.
  engine_.Seconds(4.f);
  EXPECT_EQ(probe.rewards, 0);
  EXPECT_EQ(probe.closes, 1);
}

// The ad manager makes the next rewarded ad from the closed handler of the last one, which
// lets go of the ad whose event is being raised.
TEST_F(AdKitTest, AHandlerMayReplaceTheAdWhoseEventItHears) {
  ads_.Initialize("test-app");
  std::shared_ptr<RewardedAd> current;
  int closes = 0, rewards = 0;
  // A std::function rather than an auto lambda, because the closed handler has to call it again by
  // name.
  std::function<void()> request = [&] {
    // When this runs from the closed handler, the assignment drops the test's pointer to the ad
    // whose event is still being raised. The kit has to keep that ad alive until its handlers
    // return.
    current = ads_.CreateRewardedAd("test-rewarded");
    current->onUserEarnedReward.Add([&](const AdReward&) { ++rewards; });
    current->onAdClosed.Add([&] {
      ++closes;
      request();
    });
    current->LoadAd(AdRequest::Default());
  };
  request();
  // Each round loads, shows and runs out one ad, and its closing requests the next. Two rounds
  // thus give two rewards and two closes and leave a third ad loading, which the last lines check.
  for (int round = 0; round < 2; ++round) {
    engine_.Seconds(0.5f);
    ASSERT_TRUE(current->IsLoaded());
    current->Show();
    engine_.Seconds(3.f);
  }
  EXPECT_EQ(rewards, 2);
  EXPECT_EQ(closes, 2);
  engine_.Seconds(0.5f);
  EXPECT_TRUE(current->IsLoaded());
}

TEST_F(AdKitTest, AVideoClosedFromItsOwnRewardHandlerClosesOnce) {
  ads_.Initialize("test-app");
  RewardedProbe probe;
  auto ad = Rewarded(probe);
  // Added after the probe's handler, so "reward" is noted before this one closes the ad. The kit
  // is then still in the middle of ending the video and must not close it a second time.
  ad->onUserEarnedReward.Add([this](const AdReward&) { ads_.CloseFullScreenAd(); });
  ad->LoadAd(AdRequest::Default());
  engine_.Seconds(0.5f);
  ad->Show();
  engine_.Seconds(3.f);
  EXPECT_EQ(probe.order, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_EQ(ads_.fullScreenAd(), nullptr);
}

// A paused game (time scale 0) still loads ads and runs their countdown: both are real time.
TEST_F(AdKitTest, LoadsAndCountdownsRunWhileTheGameIsPaused) {
  // The time scale is static state shared beyond this fixture, so the test sets it back to 1 at
  // its end.
  Time::SetTimeScale(0.f);
  ads_.Initialize("test-app");
  RewardedProbe probe;
  auto ad = Rewarded(probe);
  ad->LoadAd(AdRequest::Default());
  engine_.Seconds(0.5f);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  engine_.Seconds(3.f);
  EXPECT_EQ(probe.rewards, 1);
  Time::SetTimeScale(1.f);
}

TEST_F(AdKitTest, LoadsFailWithoutNetworkInitialisationOrUnitIdAndNothingIsShown) {
  // One reason for a load to fail, with a piece of the warning that must name it. Apart from that
  // reason, each case is set up so that the load could succeed.
  struct Case {
    const char* what;
    bool initialise;
    bool offline;
    std::string unitId;
    const char* logged;
  };
  const Case cases[] = {
      {"offline", true, true, "test-interstitial", "no network"},
      {"not initialised", false, false, "test-interstitial", "not initialised"},
      {"no unit id", true, false, "", "no ad unit id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // A new engine for each case, since a kit initialised by one case would spoil the "not
    // initialised" one.
    test::ServicesEngine engine(dir.path());
    LocalAdKit& kit = engine.ads();
    engine.services().localNetwork()->SetOffline(c.offline);
    if (c.initialise) kit.Initialize("test-app");
    // Capturing has to begin before LoadAd, as the warning may be written during that call.
    LogCapture log;
    auto ad = kit.CreateInterstitial(c.unitId);
    ad->LoadAd(AdRequest::Default());
    // Twice the load delay, so an ad that is still not loaded has failed and is not merely late.
    engine.Seconds(1.f);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
    ad->Show();
    EXPECT_EQ(kit.fullScreenAd(), nullptr);
    // Once the cause is gone, the next load works.
    engine.services().localNetwork()->SetOffline(false);
    // Needed by the case that skipped initialisation; for the others it shows that initialising
    // twice does no harm. The new ad has a unit id, which the failed one may lack.
    kit.Initialize("test-app");
    auto next = kit.CreateInterstitial("test-interstitial");
    next->LoadAd(AdRequest::Default());
    engine.Seconds(0.5f);
    EXPECT_TRUE(next->IsLoaded());
  }
}

TEST_F(AdKitTest, AnEmptyApplicationIdIsAnError) {
  EXPECT_THROW(ads_.Initialize(""), AdKitError);
  EXPECT_FALSE(ads_.initialized());
}

// Each injected error comes out of exactly the operation it names, of the kinds it names, and
// leaves the kit working once it is cleared.
TEST_F(AdKitTest, InjectedErrorsAreThrownByTheOperationTheyName) {
  // The kit operations that can be made to throw, split by ad kind where the kind matters.
  // Initialize belongs to no kind, and hiding applies to banners alone.
  enum class Op {
    Initialize,
    CreateBanner,
    CreateRewarded,
    LoadBanner,
    LoadRewarded,
    ShowBanner,
    ShowRewarded,
    HideBanner
  };
  struct Case {
    const char* what;
    std::function<void(AdKitFaults&)> inject;
    // The complete set for this fault: operations not listed must succeed while it is active.
    std::vector<Op> throwing;
  };
  const Case cases[] = {
      {"initialise", [](AdKitFaults& f) { f.initializeThrows = true; }, {Op::Initialize}},
      {"create", [](AdKitFaults& f) { f.createThrows = true; }, {Op::CreateBanner, Op::CreateRewarded}},
      {"create, rewarded only",
       [](AdKitFaults& f) {
         f.createThrows = true;
         f.onlyKind = AdKind::Rewarded;
       },
       {Op::CreateRewarded}},
      {"load", [](AdKitFaults& f) { f.loadThrows = true; }, {Op::LoadBanner, Op::LoadRewarded}},
      {"show", [](AdKitFaults& f) { f.showThrows = true; }, {Op::ShowBanner, Op::ShowRewarded}},
      {"show, banner only",
       [](AdKitFaults& f) {
         f.showThrows = true;
         f.onlyKind = AdKind::Banner;
       },
       {Op::ShowBanner}},
      {"hide", [](AdKitFaults& f) { f.hideThrows = true; }, {Op::HideBanner}},
  };
  const Op all[] = {Op::Initialize,   Op::CreateBanner, Op::CreateRewarded, Op::LoadBanner,
                    Op::LoadRewarded, Op::ShowBanner,   Op::ShowRewarded,   Op::HideBanner};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ServicesEngine engine(dir.path());
    LocalAdKit& kit = engine.ads();
    // Ready-made units, so that each operation can be tried on its own.
    kit.Initialize("test-app");
    auto banner = kit.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
    auto rewarded = kit.CreateRewardedAd("test-rewarded");
    banner->LoadAd(AdRequest::Default());
    rewarded->LoadAd(AdRequest::Default());
    engine.Seconds(0.5f);
    c.inject(kit.faults());
    // Every operation is tried under every fault, so a fault that leaks into another operation
    // fails as surely as one that does not fire. No frames run inside the loop, so loads started
    // here do not finish during it.
    for (Op op : all) {
      const bool expected = std::find(c.throwing.begin(), c.throwing.end(), op) != c.throwing.end();
      bool threw = false;
      try {
        switch (op) {
          case Op::Initialize:
            kit.Initialize("test-app");
            break;
          case Op::CreateBanner:
            kit.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
            break;
          case Op::CreateRewarded:
            kit.CreateRewardedAd("test-rewarded");
            break;
          case Op::LoadBanner:
            banner->LoadAd(AdRequest::Default());
            break;
          case Op::LoadRewarded:
            rewarded->LoadAd(AdRequest::Default());
            break;
          case Op::ShowBanner:
            banner->Show();
            break;
          case Op::ShowRewarded:
            rewarded->Show();
            break;
          case Op::HideBanner:
            banner->Hide();
            break;
        }
      } catch (const AdKitError&) {
        // Catching AdKitError alone is part of the check: another exception type would escape the
        // loop and fail the test.
        threw = true;
      }
      // A scoped enum cannot be streamed, so its position is printed: 0 is Initialize and 7 is
      // HideBanner.
      EXPECT_EQ(threw, expected) << "operation " << static_cast<int>(op);
    }
    // Replacing the whole struct clears the kind filter together with the flags.
    kit.faults() = AdKitFaults{};
    EXPECT_NO_THROW(kit.Initialize("test-app"));
    auto fresh = kit.CreateRewardedAd("test-rewarded");
    fresh->LoadAd(AdRequest::Default());
    engine.Seconds(0.5f);
    EXPECT_TRUE(fresh->IsLoaded());
  }
}

TEST_F(AdKitTest, AFailedLoadRaisesNothingAndALaterLoadSucceeds) {
  ads_.Initialize("test-app");
  ads_.faults().loadFails = true;
  // The filter confines the failure to banners; the interstitial requested alongside loads
  // normally and shows that the kit itself still works.
  ads_.faults().onlyKind = AdKind::Banner;
  auto banner = ads_.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
  auto interstitial = ads_.CreateInterstitial("test-interstitial");
  int loaded = 0;
  banner->onAdLoaded.Add([&] { ++loaded; });
  LogCapture log;
  banner->LoadAd(AdRequest::Default());
  interstitial->LoadAd(AdRequest::Default());
  engine_.Seconds(1.f);
  EXPECT_EQ(loaded, 0);
  EXPECT_TRUE(interstitial->IsLoaded());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "banner test-banner did not load"));
  ads_.faults().loadFails = false;
  // The same banner object is loaded again: a failed load does not use it up. The filter is still
  // set but has no effect once loadFails is off.
  banner->LoadAd(AdRequest::Default());
  engine_.Seconds(0.5f);
  EXPECT_EQ(loaded, 1);
}

// Events raised on the kit's own thread reach handlers on the main thread, in the frame after
// they were handed over, in the order they happened.
TEST_F(AdKitTest, EventsFromAnotherThreadArriveOnTheMainThreadInTheNextFrame) {
  ads_.faults().eventsFromWorkerThread = true;
  ads_.Initialize("test-app");
  auto banner = ads_.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
  int loaded = 0;
  bool loadedOffMain = false;
  const auto main = std::this_thread::get_id();
  banner->onAdLoaded.Add([&] {
    ++loaded;
    loadedOffMain |= std::this_thread::get_id() != main;
  });
  RewardedProbe probe;
  auto rewarded = Rewarded(probe);
  banner->LoadAd(AdRequest::Default());
  rewarded->LoadAd(AdRequest::Default());
  engine_.Frame(30);  // both loads end in this frame; the banner's event goes to the kit's thread
  // Without this wait, a count of 0 could just mean that the worker had not got to the event yet.
  // After it, the event has been handed over and is waiting for the next frame.
  ads_.WaitForWorker();
  EXPECT_EQ(loaded, 0) << "raised before the next frame";
  engine_.Frame();
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(loadedOffMain);

  ASSERT_TRUE(rewarded->IsLoaded());
  rewarded->Show();
  engine_.Seconds(3.f);  // runs out: reward, then closed, both handed over
  ads_.WaitForWorker();
  // The video has run out, but its events were handed over and no frame has run since, so the game
  // has heard nothing. The next frame delivers both, reward first.
  EXPECT_EQ(probe.rewards, 0);
  engine_.Frame();
  EXPECT_EQ(probe.order, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(probe.offMainThread);
}

TEST_F(AdKitTest, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
  ads_.Initialize("test-app");
  auto banner = ads_.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
  banner->onAdLoaded.Add([] { throw std::runtime_error("handler broke"); });
  LogCapture log;
  banner->LoadAd(AdRequest::Default());
  engine_.Seconds(0.5f);
  // The exception stops at the kit: it is logged with its own text instead of leaving the frame,
  // and a rewarded ad requested afterwards loads, plays and pays as usual.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "handler broke"));
  RewardedProbe probe;
  auto rewarded = Rewarded(probe);
  rewarded->LoadAd(AdRequest::Default());
  engine_.Seconds(0.5f);
  rewarded->Show();
  engine_.Seconds(3.f);
  EXPECT_EQ(probe.rewards, 1);
}

// Game code may keep ads in static fields; once the engine is gone they do nothing. Events
// still travelling on the kit's thread are dropped with it.
TEST(AdKitLifetimeTest, AdsKeptPastTheEngineDoNothing) {
  // Declared outside the inner block, the directory and both ad pointers outlive the engine, as
  // static fields in a game would.
  test::TempDir dir;
  std::shared_ptr<BannerView> banner;
  std::shared_ptr<RewardedAd> rewarded;
  {
    test::ServicesEngine engine(dir.path());
    LocalAdKit& kit = engine.ads();
    kit.faults().eventsFromWorkerThread = true;
    kit.Initialize("test-app");
    banner = kit.CreateBannerView("test-banner", AdSize::Banner(), AdPosition::Bottom);
    rewarded = kit.CreateRewardedAd("test-rewarded");
    banner->onAdLoaded.Add([] { ADD_FAILURE() << "raised after the engine was gone"; });
    banner->LoadAd(AdRequest::Default());
    rewarded->LoadAd(AdRequest::Default());
    // The load delay ends in the last of these frames, so the banner's event is at most on its way
    // when the engine is destroyed. No later frame can deliver it, and its handler fails the test
    // if called.
    engine.Seconds(0.5f);
  }
  EXPECT_NO_THROW(banner->Show());
  EXPECT_NO_THROW(banner->Hide());
  EXPECT_NO_THROW(banner->LoadAd(AdRequest::Default()));
  // The ad's delay had run out before the engine went, yet it reports not loaded, so game code
  // that checks first will not try to show it.
  EXPECT_FALSE(rewarded->IsLoaded());
  EXPECT_NO_THROW(rewarded->Show());
}

}  // namespace
}  // namespace hp
