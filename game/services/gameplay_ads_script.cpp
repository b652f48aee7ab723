// GameplayAdsScript: the level's banner, and interstitial pacing on GameManager.adCounter.
#include "game/services/gameplay_ads_script.h"

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/services/vorlan_ads_manager.h"
#include "platform/engine/engine.h"

namespace hp {

void GameplayAdsScript::Start() {
  if (!instance) instance = this;
  if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->ShowSmallBanner();
}

void GameplayAdsScript::ShowIntersAd() {
  if (Prefs().GetInt(keys::kRemoveAds) != 0) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;  // the counter lives there; without it there is nothing to pace
  gm->adCounter += 1;
  if (gm->adCounter == 2) {
    // Reset whether or not anything is shown: the pacing counts requests, not ads seen.
    if (showInterstitial) showInterstitial();
    if (VorlanAdsManager* ads = VorlanAdsManager::Instance.get()) ads->ShowInterstitial();
    gm->adCounter = 0;
  }
}

HP_COMPONENT(GameplayAdsScript);

}  // namespace hp
