// The ad manager and the banner placements of the menu screens.
#include "game/services/vorlan_ads_manager.h"

#include "game/items/shop_script.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"

namespace hp {

namespace {
constexpr const char* kAdsLevelSceneName = "Level Game";
}

void VorlanAdsManager::OnCreate() {
  if (Instance && Instance.get() != this) {
    // Every scene that can come first carries a manager; the first one keeps its ads and flags.
    Destroy(gameObject());
    return;
  }
  Instance = this;
  DontDestroyOnLoad(gameObject());
}

void VorlanAdsManager::Start() {
  if (Instance.get() != this) return;  // a copy on its way out
  FillIdsFromSettings();
  bannerOnce_ = false;
  if (IsInternetConnection())
    InitializeAds();
  else
    isAdsInitialized_ = false;
}

void VorlanAdsManager::FillIdsFromSettings() {
  const AdSettings& settings = Services().adSettings();
  if (ads_AppID.empty()) ads_AppID = settings.appId;
  if (ads_InterID.empty()) ads_InterID = settings.interstitialUnitId;
  if (ads_BannerID.empty()) ads_BannerID = settings.bannerUnitId;
  if (rewardedAdId.empty()) rewardedAdId = settings.rewardedUnitId;
}

bool VorlanAdsManager::IsInternetConnection() const { return Services().network().IsReachable(); }

void VorlanAdsManager::InitializeAds() {
  try {
    Services().ads().Initialize(ads_AppID);
    RequestBanner();
    RequestRewardedAd();
    RequestInterstitial();
    isAdsInitialized_ = true;
  } catch (const AdKitError&) {
    // Not initialised: the next show call tries again.
  }
}

bool VorlanAdsManager::CheckInitialization() {
  if (isAdsInitialized_) return true;
  InitializeAds();
  return false;
}

void VorlanAdsManager::RequestBanner() {
  try {
    if (smallBannerView) {
      // Only a repeated initialisation gets here; the old view may be half made.
      std::shared_ptr<BannerView> old = std::move(smallBannerView);
      old->Destroy();
    }
    smallBannerView = Services().ads().CreateBannerView(ads_BannerID, AdSize::Banner(), AdPosition::Bottom);
    Ref<VorlanAdsManager> self = this;
    smallBannerView->onAdLoaded.Add([self] {
      if (VorlanAdsManager* manager = self.get()) manager->HandleAdLoaded();
    });
    smallBannerView->LoadAd(CreateAdRequest());
    smallBannerView->Hide();
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::RequestRewardedAd() {
  // No guard here: a failure fails the initialisation that asked, and the close handler
  // guards its own request.
  rewardedAd_ = Services().ads().CreateRewardedAd(rewardedAdId);
  Ref<VorlanAdsManager> self = this;
  rewardedAd_->onUserEarnedReward.Add([self](const AdReward& reward) {
    if (VorlanAdsManager* manager = self.get()) manager->HandleUserEarnedReward(reward);
  });
  rewardedAd_->onAdClosed.Add([self] {
    if (VorlanAdsManager* manager = self.get()) manager->HandleRewardedAdClosed();
  });
  rewardedAd_->LoadAd(AdRequest::Default());
}

void VorlanAdsManager::RequestInterstitial() {
  try {
    interstitial = Services().ads().CreateInterstitial(ads_InterID);
    interstitial->LoadAd(CreateAdRequest());
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::ShowSmallBanner() {
  if (!IsInternetConnection()) return;
  if (!isAdsInitialized_) {
    InitializeAds();
    return;
  }
  if (!bannerOnce_ || !smallBannerView) return;
  try {
    smallBannerView->Show();
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::HideSmallBanner() {
  if (!bannerOnce_) return;
  if (!isAdsInitialized_) {
    InitializeAds();
    return;
  }
  if (!smallBannerView) return;
  try {
    smallBannerView->Hide();
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::ShowInterstitial() {
  if (!IsInternetConnection()) return;
  if (!isAdsInitialized_) {
    InitializeAds();
    return;
  }
  try {
    if (interstitial && interstitial->IsLoaded()) {
      interstitial->Show();
      RequestInterstitial();
    }
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::ShowRewardedAd() {
  try {
    if (rewardedAd_ && rewardedAd_->IsLoaded()) rewardedAd_->Show();
  } catch (const AdKitError&) {
  }
}

void VorlanAdsManager::HandleAdLoaded() { bannerOnce_ = true; }

void VorlanAdsManager::HandleUserEarnedReward(const AdReward& /*reward*/) {
  // What the kit says the reward is does not matter: a video always pays the same.
  if (SceneManager::ActiveSceneName() == kAdsLevelSceneName) {
    if (ShopScript* shop = ShopScript::instance.get()) shop->PurchaseCoins(shop::kRewardedVideoCoins);
  } else if (ShopGeneralScript* shop = ShopGeneralScript::instance.get()) {
    shop->PurchaseCoins(shop::kRewardedVideoCoins);
  }
  if (onRewardEarned) onRewardEarned();
  // Saved now rather than at the end of the frame, so that a crash in this frame keeps them.
  if (!Prefs().Commit())
    Log::Error("Ads: the rewarded video's coins could not be saved yet; will retry at the end of the frame");
}

void VorlanAdsManager::HandleRewardedAdClosed() {
  try {
    RequestRewardedAd();
  } catch (const AdKitError&) {
    // No next video until the next initialisation; the rewarded button then does nothing.
  }
}

// ---- Placements -------------------------------------------------------------------------------

void LevelSelectionAdsScript::ShowBanner() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->ShowSmallBanner();
}

void LevelSelectionAdsScript::HideBanner() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->HideSmallBanner();
}

void MenuAdsScript::Start() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->HideSmallBanner();
}

void StorySelectionAdsScript::Start() {
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->HideSmallBanner();
}

HP_COMPONENT(VorlanAdsManager);
HP_COMPONENT(LevelSelectionAdsScript);
HP_COMPONENT(MenuAdsScript);
HP_COMPONENT(StorySelectionAdsScript);

}  // namespace hp
