// Ad kit: banner views, interstitials and rewarded videos of a mobile ad network. Kit
// operations report errors by throwing AdKitError, as the device kits do; callers that must go
// on (the ad manager) catch it. Every event is raised on the main thread, during a frame: a kit
// whose network layer reports from another thread hands its events to the main thread first.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hp {

enum class AdKind { Banner, Interstitial, Rewarded };
const char* AdKindName(AdKind kind);  // "banner", "interstitial", "rewarded"

class AdKitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The standard small banner is 320×50 points.
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }
  bool operator==(const AdSize&) const = default;
};
enum class AdPosition { Top, Bottom };

// What an ad is asked for with. The default request has no keywords, no targeting and no
// test devices.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;
  static AdRequest Default() { return {}; }
};

// What the kit says a rewarded video earned; the game decides what it pays.
struct AdReward {
  std::string type;
  double amount = 0;
};

// An event of an ad unit: handlers run in the order they were added, on the main thread.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
  // A handler may add handlers while the event is raised; they hear the next one.
  void Raise(Args... args) const {
    std::vector<Handler> handlers = handlers_;
    for (auto& h : handlers) h(args...);
  }
  bool empty() const { return handlers_.empty(); }

 private:
  std::vector<Handler> handlers_;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvent<> onAdLoaded;
  virtual void LoadAd(const AdRequest& request) = 0;
  // A banner shown before it has loaded appears once it has.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The view is gone for good; later calls on it do nothing.
  virtual void Destroy() = 0;
};

// Made for one showing: after Show it is no longer loaded, and the next one is a new object.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  AdEvent<const AdReward&> onUserEarnedReward;  // watched to its end
  AdEvent<> onAdClosed;                         // the full-screen ad is gone, reward or not
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class AdKit {
 public:
  virtual ~AdKit() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
};

// The application id and the unit ids, read from assets/settings/ads.json (test ids in the
// shipped file; a release build swaps the file, not the code).
struct AdSettings {
  std::string appId;
  std::string bannerUnitId;
  std::string interstitialUnitId;
  std::string rewardedUnitId;
  float loadSeconds = 0.5f;         // local kit: how long a load takes
  float interstitialSeconds = 5.f;  // local kit: how long an interstitial runs
  float rewardedSeconds = 10.f;     // local kit: how long a rewarded video runs
};

// What the window draws of a kit that shows its ads through the game's UI.
struct FullScreenAdView {
  AdKind kind;
  std::string unitId;
  float secondsLeft = 0.f;    // the countdown
  bool watchedToEnd = false;  // the countdown has run out (a rewarded video has paid)
};
struct BannerStrip {
  std::string unitId;
  AdSize size;
  AdPosition position;
};

// A kit that does not draw its ads itself (the local one) shows them through the game's UI: the
// overlay asks what is on screen and closes a full-screen ad when the player does. A device kit
// draws its own and has no such face.
class AdPresentation {
 public:
  virtual ~AdPresentation() = default;
  // Headless, a full-screen ad that has run its time closes by itself. The window turns this
  // off: the countdown ends and the placeholder waits for its close button.
  virtual void SetCloseWhenFinished(bool close) = 0;
  virtual const FullScreenAdView* fullScreenAd() const = 0;
  virtual std::vector<BannerStrip> visibleBanners() const = 0;
  // The close button. False when no full-screen ad is showing.
  virtual bool CloseFullScreenAd() = 0;
};

}  // namespace hp
