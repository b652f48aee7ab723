// The local ad kit of the desktop build and the tests: loads finish after a short delay of
// unscaled time (ads load while the game is paused), a shown banner is a strip the window
// draws, and interstitials and rewarded videos are a full-screen placeholder with a countdown
// and a close button. A rewarded video pays only when it has run to its end.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/services/ad_kit.h"
#include "platform/services/network.h"

namespace hp {

// Failure injection. The throwing faults and `loadFails` apply to every kind of ad unit, or
// only to `onlyKind` when it is set.
struct AdKitFaults {
  bool initializeThrows = false;
  bool createThrows = false;
  bool loadThrows = false;  // LoadAd itself throws
  bool loadFails = false;   // the load is taken and fails after its delay (no fill)
  bool showThrows = false;
  bool hideThrows = false;
  std::optional<AdKind> onlyKind;
  // Events are raised from a thread of the kit, as some device kits do; the kit hands them to
  // the main thread, so handlers see them in a later frame.
  bool eventsFromWorkerThread = false;
};

// What the kit did, for the sim's "ad" lines: told on the main thread as it happens.
enum class AdAction { Request, Loaded, Show, Hide, Reward, Closed };
const char* AdActionName(AdAction action);  // "request", "loaded", "show", ...
struct AdActivity {
  AdKind kind;
  AdAction action;
  std::string unitId;
};

class LocalAdKit final : public AdKit, public AdPresentation {
 public:
  LocalAdKit(AdSettings settings, const NetworkMonitor& network, MainThreadQueue::Poster mainThread);
  ~LocalAdKit() override;
  LocalAdKit(const LocalAdKit&) = delete;
  LocalAdKit& operator=(const LocalAdKit&) = delete;

  void Initialize(const std::string& appId) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) override;

  // Once per frame, with the frame's unscaled time (the services call it).
  void Tick(float unscaledSeconds);

  AdKitFaults& faults();
  // Headless, a full-screen ad that has run its time closes by itself. The window turns this
  // off: the countdown ends and the placeholder waits for its close button.
  void SetCloseWhenFinished(bool close) override;

  bool initialized() const;
  const FullScreenAdView* fullScreenAd() const override;
  std::vector<BannerStrip> visibleBanners() const override;
  // The close button. A rewarded video closed before the end of its countdown pays nothing.
  // False when no full-screen ad is showing.
  bool CloseFullScreenAd() override;
  // The sim's `ad skip`: closes the full-screen ad on screen, or else the next one as soon as
  // it shows.
  void SkipFullScreenAd();

  void AddListener(std::function<void(const AdActivity&)> listener);
  // Blocks until the kit's thread has handed over every event it holds (tests).
  void WaitForWorker();

  struct Core;
  struct Unit;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace hp
