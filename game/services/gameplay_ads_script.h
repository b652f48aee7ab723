// GameplayAdsScript: the level scene's ad placement. It shows the banner and paces interstitials
// to every second request of a run.
#pragma once
#include <functional>

#include "platform/scene/object.h"

namespace hp {

class GameplayAdsScript : public Behaviour {
 public:
  static inline Ref<GameplayAdsScript> instance;

  // Told of every paced interstitial request as it goes to the ad manager (tools and tests
  // watch the pacing here, with or without a manager).
  static inline std::function<void()> showInterstitial;

  void Start() override;
  void ShowIntersAd();

  static void Describe(ClassInfo<GameplayAdsScript>& c) {
    c.Static("instance", &GameplayAdsScript::instance);
    c.Operation("ShowIntersAd", &GameplayAdsScript::ShowIntersAd);
  }
};

}  // namespace hp
