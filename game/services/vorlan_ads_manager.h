// VorlanAdsManager: the one ad manager of a run. It owns the ad kit's state and the three ad
// units (the bottom banner, the interstitial, the rewarded video), survives scene loads, and
// swallows every error the kit raises: ads never stop the game.
//
// The placements decide what the banner does on their screen: LevelSelectionAdsScript shows it,
// MenuAdsScript and StorySelectionAdsScript hide it (the level scene's GameplayAdsScript shows it
// and paces interstitials).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/object.h"
#include "platform/services/ad_kit.h"

namespace hp {

class VorlanAdsManager : public Behaviour {
 public:
  static inline Ref<VorlanAdsManager> Instance;
  // Told of every reward earned, after the coins and before they are saved, so that what else
  // the video paid for (a level hint) is saved with them.
  static inline std::function<void()> onRewardEarned;

  // Ids are set on the scene object; empty ones are taken from the ad settings
  // (assets/settings/ads.json), which is where a release build puts its own.
  std::string ads_AppID;
  std::string ads_InterID;
  std::string ads_BannerID;
  std::string rewardedAdId;

  std::shared_ptr<BannerView> smallBannerView;
  std::shared_ptr<InterstitialAd> interstitial;

  void OnCreate() override;
  void Start() override;

  bool IsInternetConnection() const;
  void InitializeAds();
  bool CheckInitialization();
  AdRequest CreateAdRequest() const { return AdRequest::Default(); }
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardedAd();
  void ShowSmallBanner();
  void HideSmallBanner();
  void ShowInterstitial();
  void ShowRewardedAd();
  void HandleAdLoaded();
  void HandleUserEarnedReward(const AdReward& reward);
  void HandleRewardedAdClosed();

  bool isAdsInitialized() const { return isAdsInitialized_; }
  bool bannerOnce() const { return bannerOnce_; }
  const std::shared_ptr<RewardedAd>& rewardedAd() const { return rewardedAd_; }

  static void Describe(ClassInfo<VorlanAdsManager>& c) {
    c.Static("Instance", &VorlanAdsManager::Instance);
    c.Field("ads_AppID", &VorlanAdsManager::ads_AppID);
    c.Field("ads_InterID", &VorlanAdsManager::ads_InterID);
    c.Field("ads_BannerID", &VorlanAdsManager::ads_BannerID);
    c.Field("rewardedAdId", &VorlanAdsManager::rewardedAdId);
    c.Operation("InitializeAds", &VorlanAdsManager::InitializeAds);
    c.Operation("ShowSmallBanner", &VorlanAdsManager::ShowSmallBanner);
    c.Operation("HideSmallBanner", &VorlanAdsManager::HideSmallBanner);
    c.Operation("ShowInterstitial", &VorlanAdsManager::ShowInterstitial);
    c.Operation("ShowRewardedAd", &VorlanAdsManager::ShowRewardedAd);
  }

 private:
  void FillIdsFromSettings();
  bool isAdsInitialized_ = false;
  bool bannerOnce_ = false;
  std::shared_ptr<RewardedAd> rewardedAd_;
};

class LevelSelectionAdsScript : public Behaviour {
 public:
  void Start() override { ShowBanner(); }
  void ShowBanner();
  void HideBanner();
  static void Describe(ClassInfo<LevelSelectionAdsScript>& c) {
    c.Operation("ShowBanner", &LevelSelectionAdsScript::ShowBanner);
    c.Operation("HideBanner", &LevelSelectionAdsScript::HideBanner);
  }
};

class MenuAdsScript : public Behaviour {
 public:
  void Start() override;
  static void Describe(ClassInfo<MenuAdsScript>&) {}
};

class StorySelectionAdsScript : public Behaviour {
 public:
  void Start() override;
  static void Describe(ClassInfo<StorySelectionAdsScript>&) {}
};

}  // namespace hp
