// Local ad kit: ad units with load timers, the full-screen placeholder and the banner strip.
#include "platform/services/local_ad_kit.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/log.h"

namespace hp {

// Simulates an ad service inside the process. Each public ad object holds a Unit and a weak link
// to the shared Core: LoadAd starts a timer on the unit, Tick counts it down, and FinishLoad
// settles it as loaded or failed. A loaded full-screen ad may take the single on-screen slot,
// where Tick runs its countdown until RunOut and Close end it. Handler events go through Deliver,
// which raises them at once or passes them over the worker thread to the main-thread queue.
// Initialize must have succeeded by the time a load's delay ends, or that load fails.
const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
  }
  return "banner";
}

const char* AdActionName(AdAction action) {
  switch (action) {
    case AdAction::Request:
      return "request";
    case AdAction::Loaded:
      return "loaded";
    case AdAction::Show:
      return "show";
    case AdAction::Hide:
      return "hide";
    case AdAction::Reward:
      return "reward";
    case AdAction::Closed:
      return "closed";
  }
  return "request";
}

// Frame times are floats: a delay of N frames must end in frame N, not N + 1.
constexpr double kAdTimeSlack = 1e-4;

// The state every kind of unit shares; the public ad objects own one each.
struct LocalAdKit::Unit {
  enum class Load { Idle, Loading, Loaded, Failed };
  AdKind kind;
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Bottom;
  Load load = Load::Idle;
  double loadLeft = 0;
  // Kept apart from the load state, so Show may come before the load ends; visibleBanners asks for
  // both.
  bool wantVisible = false;  // banner: shown (it appears once loaded)
  bool destroyed = false;    // banner
  // Raised on the main thread by the kit.
  std::function<void()> raiseLoaded;
  // Set and cleared by the ad object that owns the unit, since the callback holds a raw pointer to
  // that object. Empty for kinds that have no such event.
  std::function<void(const AdReward&)> raiseReward;
  std::function<void()> raiseClosed;
};

struct LocalAdKit::Core : std::enable_shared_from_this<LocalAdKit::Core> {
  Core(AdSettings s, const NetworkMonitor& n, MainThreadQueue::Poster p)
      : settings(std::move(s)), network(n), mainThread(std::move(p)) {}
  ~Core() { worker.reset(); }  // joins the kit's thread before anything it may touch goes

  AdSettings settings;
  const NetworkMonitor& network;
  MainThreadQueue::Poster mainThread;
  AdKitFaults faults;
  bool closeWhenFinished = true;
  bool initialized = false;
  bool skipNext = false;
  std::vector<std::function<void(const AdActivity&)>> listeners;
  // Weak, so that dropping the ad object ends its unit; fullScreen holds a strong reference, which
  // keeps an ad running on screen after the game lets go of it.
  std::vector<std::weak_ptr<Unit>> units;
  std::shared_ptr<Unit> fullScreen;  // the unit on screen
  FullScreenAdView view;
  double showLeft = 0;  // the countdown, summed in double so that N frames make N frames' time
  std::unique_ptr<WorkerThread> worker;

  // With loadFails set and onlyKind at Rewarded, rewarded loads fail and banners still load; with
  // onlyKind empty the fault hits all kinds.
  bool Faulted(bool fault, AdKind kind) const { return fault && (!faults.onlyKind || *faults.onlyKind == kind); }
  void ThrowIf(bool fault, AdKind kind, const char* what) const {
    if (Faulted(fault, kind)) throw AdKitError(std::string(AdKindName(kind)) + " " + what + " failed (injected)");
  }

  void Tell(AdKind kind, AdAction action, const std::string& unitId) {
    AdActivity activity{kind, action, unitId};
    // Iterates a copy because a listener may add another one, which could reallocate the vector
    // under the loop. The newcomer hears the next activity.
    auto copy = listeners;
    for (auto& l : copy) l(activity);
  }

  // Events reach handlers on the main thread. Handlers are game code: one that throws must not
  // take the kit's frame down with it. A handed-over event that arrives after the kit is gone
  // is dropped.
  void Deliver(std::function<void(Core&)> raise) {
    // Holds the core weakly while the event waits and strongly while it is raised, so the core
    // lasts at least until the handler returns.
    auto guarded = [self = weak_from_this(), raise = std::move(raise)] {
      auto core = self.lock();
      if (!core) return;
      try {
        raise(*core);
      } catch (const std::exception& e) {
        Log::Exception(e, "Ads: an ad event handler failed");
      } catch (...) {
        Log::Error("Ads: an ad event handler failed");
      }
    };
    // Without the fault the handler runs inside this call, so callers must expect kit state such
    // as fullScreen to have changed when Deliver returns.
    if (!faults.eventsFromWorkerThread) return guarded();
    if (!worker) worker = std::make_unique<WorkerThread>();
    worker->Post([poster = mainThread, guarded = std::move(guarded)] { poster.Post(guarded); });
  }

  std::shared_ptr<Unit> NewUnit(AdKind kind, const std::string& unitId) {
    ThrowIf(faults.createThrows, kind, "create");
    auto unit = std::make_shared<Unit>();
    unit->kind = kind;
    unit->unitId = unitId;
    units.erase(std::remove_if(units.begin(), units.end(), [](auto& w) { return w.expired(); }), units.end());
    units.push_back(unit);
    return unit;
  }

  void Load(Unit& unit) {
    ThrowIf(faults.loadThrows, unit.kind, "load");
    if (unit.destroyed) return;
    // Loading again restarts the full delay, and an ad that was already loaded is not ready again
    // until the new load ends.
    unit.load = Unit::Load::Loading;
    unit.loadLeft = settings.loadSeconds;
    Tell(unit.kind, AdAction::Request, unit.unitId);
  }

  void FinishLoad(const std::shared_ptr<Unit>& unit) {
    std::string why;
    // Conditions are judged when the delay ends, not at LoadAd, so an Initialize or a regained
    // network during the delay still counts. The first reason that applies is the one logged.
    if (!initialized)
      why = "the ad kit is not initialised";
    else if (!network.IsReachable())
      why = "no network";
    else if (unit->unitId.empty())
      why = "no ad unit id";
    else if (Faulted(faults.loadFails, unit->kind))
      why = "no fill (injected)";
    if (!why.empty()) {
      unit->load = Unit::Load::Failed;
      Log::Warning(std::string("Ads: the ") + AdKindName(unit->kind) + " " + unit->unitId + " did not load: " + why);
      return;
    }
    unit->load = Unit::Load::Loaded;
    if (unit->kind != AdKind::Banner) return Tell(unit->kind, AdAction::Loaded, unit->unitId);
    std::weak_ptr<Unit> weak = unit;
    Deliver([weak](Core& core) {
      auto u = weak.lock();
      if (!u || u->destroyed) return;
      core.Tell(u->kind, AdAction::Loaded, u->unitId);
      if (auto raise = u->raiseLoaded) raise();  // a copy: the handler may drop the ad
    });
  }

  void ShowFullScreen(const std::shared_ptr<Unit>& unit) {
    ThrowIf(faults.showThrows, unit->kind, "show");
    const std::string what = std::string("Ads: the ") + AdKindName(unit->kind) + " " + unit->unitId;
    if (unit->load != Unit::Load::Loaded) return Log::Warning(what + " is not loaded; nothing is shown");
    if (fullScreen) return Log::Warning(what + " cannot show while another ad is on screen");
    unit->load = Unit::Load::Idle;  // one showing per load
    fullScreen = unit;
    view = FullScreenAdView{unit->kind, unit->unitId,
                            unit->kind == AdKind::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds,
                            false};
    showLeft = view.secondsLeft;
    Tell(unit->kind, AdAction::Show, unit->unitId);
    if (skipNext) {
      // Cleared before Close, whose handler may show another ad that must not be skipped as well.
      skipNext = false;
      Close();
    }
  }

  void RunOut() {
    // Tick tests this flag, so the ad runs out once even if it stays on screen waiting for its
    // close button.
    view.watchedToEnd = true;
    view.secondsLeft = 0.f;
    if (fullScreen->kind == AdKind::Rewarded) {
      std::weak_ptr<Unit> weak = fullScreen;
      AdReward reward{"coins", 1.0};
      Deliver([weak, reward](Core& core) {
        auto u = weak.lock();
        if (!u) return;
        core.Tell(u->kind, AdAction::Reward, u->unitId);
        if (auto raise = u->raiseReward) raise(reward);
      });
    }
    if (closeWhenFinished) Close();
  }

  void Close() {
    if (!fullScreen) return;  // a reward handler may have closed it already
    // The slot is emptied before the event goes out, so a closed handler can show the next ad
    // straight away. The local pointer keeps the unit alive until this method returns.
    std::shared_ptr<Unit> unit = std::move(fullScreen);
    fullScreen.reset();
    if (unit->kind != AdKind::Rewarded) return Tell(unit->kind, AdAction::Closed, unit->unitId);
    std::weak_ptr<Unit> weak = unit;
    Deliver([weak](Core& core) {
      auto u = weak.lock();
      if (!u) return;
      core.Tell(u->kind, AdAction::Closed, u->unitId);
      if (auto raise = u->raiseClosed) raise();
    });
  }

  void Tick(float dt) {
    // Units made or dropped by handlers during the tick wait for the next one.
    std::vector<std::shared_ptr<Unit>> live;
    for (auto& w : units)
      if (auto u = w.lock()) live.push_back(std::move(u));
    for (auto& u : live) {
      // Read afresh for each unit, as a handler earlier in this loop may have destroyed or
      // reloaded it.
      if (u->load != Unit::Load::Loading) continue;
      u->loadLeft -= dt;
      // Fifty frames of 0.01f take slightly less than 0.5 off a 0.5 second delay, leaving about
      // 1e-8; the slack ends the load in frame 50 instead of 51.
      if (u->loadLeft <= kAdTimeSlack) FinishLoad(u);
    }
    if (fullScreen && !view.watchedToEnd) {
      showLeft -= dt;
      view.secondsLeft = static_cast<float>(std::max(0.0, showLeft));
      if (showLeft <= kAdTimeSlack) RunOut();
    }
  }
};

namespace {

// The public ad objects hold their unit and a weak link to the kit: game code may keep an ad
// (in a static field, say) after the kit is gone, and then the ad does nothing.
class LocalBannerView final : public BannerView {
 public:
  LocalBannerView(std::weak_ptr<LocalAdKit::Core> core, std::shared_ptr<LocalAdKit::Unit> unit)
      : core_(std::move(core)), unit_(std::move(unit)) {
    // Captures this, so the destructor must clear it: Tick may still hold the unit when the view
    // goes.
    unit_->raiseLoaded = [this] { onAdLoaded.Raise(); };
  }
  ~LocalBannerView() override { unit_->raiseLoaded = nullptr; }
  void LoadAd(const AdRequest&) override {
    if (auto core = core_.lock()) core->Load(*unit_);
  }
  void Show() override {
    auto core = core_.lock();
    if (!core || unit_->destroyed) return;
    core->ThrowIf(core->faults.showThrows, AdKind::Banner, "show");
    unit_->wantVisible = true;
    core->Tell(AdKind::Banner, AdAction::Show, unit_->unitId);
  }
  void Hide() override {
    auto core = core_.lock();
    if (!core || unit_->destroyed) return;
    core->ThrowIf(core->faults.hideThrows, AdKind::Banner, "hide");
    unit_->wantVisible = false;
    core->Tell(AdKind::Banner, AdAction::Hide, unit_->unitId);
  }
  void Destroy() override {
    // Final: nothing resets destroyed, and Load, Show and Hide do nothing from then on. Setting
    // Idle also stops a running load timer.
    unit_->destroyed = true;
    unit_->wantVisible = false;
    unit_->load = LocalAdKit::Unit::Load::Idle;
  }

 private:
  std::weak_ptr<LocalAdKit::Core> core_;
  std::shared_ptr<LocalAdKit::Unit> unit_;
};

// What an interstitial and a rewarded ad do alike: load, say whether loaded, show full screen.
template <class AdInterface>
class LocalFullScreenAd : public AdInterface {
 public:
  LocalFullScreenAd(std::weak_ptr<LocalAdKit::Core> core, std::shared_ptr<LocalAdKit::Unit> unit)
      : core_(std::move(core)), unit_(std::move(unit)) {}
  void LoadAd(const AdRequest&) override {
    if (auto core = core_.lock()) core->Load(*unit_);
  }
  // Also false once the ad has been shown, since a showing spends the load.
  bool IsLoaded() const override { return !core_.expired() && unit_->load == LocalAdKit::Unit::Load::Loaded; }
  void Show() override {
    if (auto core = core_.lock()) core->ShowFullScreen(unit_);
  }

 protected:
  std::weak_ptr<LocalAdKit::Core> core_;
  std::shared_ptr<LocalAdKit::Unit> unit_;
};

using LocalInterstitialAd = LocalFullScreenAd<InterstitialAd>;

class LocalRewardedAd final : public LocalFullScreenAd<RewardedAd> {
 public:
  LocalRewardedAd(std::weak_ptr<LocalAdKit::Core> core, std::shared_ptr<LocalAdKit::Unit> unit)
      : LocalFullScreenAd(std::move(core), std::move(unit)) {
    // Uses the member unit_, because the parameter has been moved from by now.
    unit_->raiseReward = [this](const AdReward& r) { onUserEarnedReward.Raise(r); };
    unit_->raiseClosed = [this] { onAdClosed.Raise(); };
  }
  ~LocalRewardedAd() override {
    // The unit can outlive this object while it is on screen; its countdown goes on, but no
    // handler is called.
    unit_->raiseReward = nullptr;
    unit_->raiseClosed = nullptr;
  }
};

}  // namespace

LocalAdKit::LocalAdKit(AdSettings settings, const NetworkMonitor& network, MainThreadQueue::Poster mainThread)
    : core_(std::make_shared<Core>(std::move(settings), network, std::move(mainThread))) {}

LocalAdKit::~LocalAdKit() = default;

void LocalAdKit::Initialize(const std::string& appId) {
  if (core_->faults.initializeThrows) throw AdKitError("initialisation failed (injected)");
  if (appId.empty()) throw AdKitError("no application id: set appId in settings/ads.json");
  core_->initialized = true;
}

std::shared_ptr<BannerView> LocalAdKit::CreateBannerView(const std::string& unitId, AdSize size, AdPosition position) {
  auto unit = core_->NewUnit(AdKind::Banner, unitId);
  unit->size = size;
  unit->position = position;
  return std::make_shared<LocalBannerView>(core_, std::move(unit));
}

std::shared_ptr<InterstitialAd> LocalAdKit::CreateInterstitial(const std::string& unitId) {
  return std::make_shared<LocalInterstitialAd>(core_, core_->NewUnit(AdKind::Interstitial, unitId));
}

std::shared_ptr<RewardedAd> LocalAdKit::CreateRewardedAd(const std::string& unitId) {
  return std::make_shared<LocalRewardedAd>(core_, core_->NewUnit(AdKind::Rewarded, unitId));
}

void LocalAdKit::Tick(float unscaledSeconds) { core_->Tick(unscaledSeconds); }
AdKitFaults& LocalAdKit::faults() { return core_->faults; }
// Read at the moment a countdown ends: switching it on later does not close an ad that has already
// run out.
void LocalAdKit::SetCloseWhenFinished(bool close) { core_->closeWhenFinished = close; }
bool LocalAdKit::initialized() const { return core_->initialized; }

// Points into the core, and the next showing reuses the same object; fetch it again each frame
// rather than keep it.
const FullScreenAdView* LocalAdKit::fullScreenAd() const { return core_->fullScreen ? &core_->view : nullptr; }

std::vector<BannerStrip> LocalAdKit::visibleBanners() const {
  std::vector<BannerStrip> strips;
  for (auto& w : core_->units)
    if (auto u = w.lock(); u && u->kind == AdKind::Banner && u->wantVisible && u->load == Unit::Load::Loaded)
      strips.push_back({u->unitId, u->size, u->position});
  return strips;
}

bool LocalAdKit::CloseFullScreenAd() {
  if (!core_->fullScreen) return false;
  core_->Close();
  return true;
}

void LocalAdKit::SkipFullScreenAd() {
  // A flag, not a count: two skips with nothing on screen close one later ad.
  if (!CloseFullScreenAd()) core_->skipNext = true;
}

void LocalAdKit::AddListener(std::function<void(const AdActivity&)> listener) {
  core_->listeners.push_back(std::move(listener));
}

void LocalAdKit::WaitForWorker() {
  // No thread exists until an event has been raised with eventsFromWorkerThread set. After the
  // wait the events sit in the main-thread queue, which still has to run before handlers see them.
  if (core_->worker) core_->worker->WaitIdle();
}

}  // namespace hp
