// GameplayAdsScript: the level scene's ad placement, which paces interstitials to every second
// request of a run.
#pragma once
#include <functional>

#include "platform/scene/object.h"

namespace hp {

class GameplayAdsScript : public Behaviour {
 public:
  static inline Ref<GameplayAdsScript> instance;

  // Where a paced interstitial goes. The ad manager is not part of the game yet; until it is,
  // a request that comes due only resets the counter, unless something listens here.
  static inline std::function<void()> showInterstitial;

  void Start() override;
  void ShowIntersAd();

  static void Describe(ClassInfo<GameplayAdsScript>& c) {
    c.Static("instance", &GameplayAdsScript::instance);
    c.Operation("ShowIntersAd", &GameplayAdsScript::ShowIntersAd);
  }
};

}  // namespace hp
