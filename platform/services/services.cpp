// The services module: local implementations made on first use and driven once per frame.
#include "platform/services/services.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/prefs/preference_store.h"

namespace hp {

AdSettings LoadAdSettings(const std::filesystem::path& file) {
  AdSettings settings;
  std::ifstream in(file);
  if (!in) {
    Log::Warning("Ads: no settings at " + file.string() + "; ads stay off");
    return settings;
  }
  // A field that is absent takes the default given here, while one of the wrong type throws, just
  // as malformed JSON does.
  try {
    const auto json = nlohmann::json::parse(in);
    settings.appId = json.value("appId", "");
    settings.bannerUnitId = json.value("bannerUnitId", "");
    settings.interstitialUnitId = json.value("interstitialUnitId", "");
    settings.rewardedUnitId = json.value("rewardedUnitId", "");
    settings.loadSeconds = json.value("loadSeconds", settings.loadSeconds);
    settings.interstitialSeconds = json.value("interstitialSeconds", settings.interstitialSeconds);
    settings.rewardedSeconds = json.value("rewardedSeconds", settings.rewardedSeconds);
  } catch (const std::exception& e) {
    Log::Error("Ads: " + file.string() + ": " + e.what() + "; ads stay off");
    // Fields read before the throw are dropped as well: with a good appId but a string for
    // loadSeconds, the caller gets plain defaults, not a half-filled set.
    return AdSettings{};
  }
  // An absent id and an empty one warn alike; absent seconds keep their defaults without a
  // warning.
  for (auto [name, value] : {std::pair{"appId", &settings.appId},
                             {"bannerUnitId", &settings.bannerUnitId},
                             {"interstitialUnitId", &settings.interstitialUnitId},
                             {"rewardedUnitId", &settings.rewardedUnitId}})
    if (value->empty()) Log::Warning(std::string("Ads: ") + file.string() + " has no " + name);
  return settings;
}

PlatformServices::PlatformServices(Runtime& engine) : engine_(engine) {
  // The queue first, so that events handed over by other threads come before this frame's own.
  engine.Module<MainThreadQueue>();
  engine.AddPhaseHandler(Runtime::Phase::Input, Runtime::Rank::Services, [this] { Tick(); });
}

// The kit and the store go here, while the network monitor and the ad settings they were made with
// still exist; those are freed with the remaining members.
PlatformServices::~PlatformServices() {
  analyticsClient_.reset();
  purchases_.reset();
  ads_.reset();
}

PlatformServices& Services() { return Runtime::Current().Module<PlatformServices>(); }

// Goes through the local pointers, which are null until a local service is made and when another
// implementation is set, so such a frame skips that service and creates nothing.
void PlatformServices::Tick() {
  if (localAds_) localAds_->Tick(Time::unscaledDeltaTime());
  if (sandbox_) sandbox_->Tick();
}

const AdSettings& PlatformServices::adSettings() {
  // The result is kept even when loading failed, so a file added or corrected later is not picked
  // up by this object.
  if (!adSettings_)
    adSettings_ = std::make_unique<AdSettings>(LoadAdSettings(engine_.assetsDir() / "settings" / "ads.json"));
  return *adSettings_;
}

std::filesystem::path PlatformServices::ledgerFile() const { return engine_.dataDir() / "sandbox-store.sqlite"; }

NetworkMonitor& PlatformServices::network() {
  if (!network_) {
    auto local = std::make_unique<LocalNetworkMonitor>();
    // The plain pointer has to be taken before the move, which leaves `local` empty.
    localNetwork_ = local.get();
    network_ = std::move(local);
  }
  return *network_;
}

AdKit& PlatformServices::ads() {
  if (!ads_) {
    // Making the kit also makes the network monitor and the ad settings if they are not there yet.
    auto local = std::make_unique<LocalAdKit>(adSettings(), network(), engine_.Module<MainThreadQueue>().poster());
    localAds_ = local.get();
    ads_ = std::move(local);
    // Runs only after both pointers are set, so a callback that calls ads() or ConfigureLocalAds()
    // reaches this kit instead of making a second one or growing the list during the loop.
    for (auto& configure : configureAds_) configure(*localAds_);
  }
  return *ads_;
}

PurchaseService& PlatformServices::purchases() {
  if (!purchases_) {
    Runtime* engine = &engine_;
    // The store calls this later, so it looks up the preference store at each call; it answers
    // true only when no write is pending, which is what lets a completed purchase leave the
    // ledger.
    auto saved = [engine] { return !engine->Part<PreferenceStore>().HasPendingWrites(); };
    auto local = std::make_unique<SandboxStore>(
        ledgerFile(), LoadStoreCatalogue(engine_.assetsDir() / "settings" / "store.json"), network(), saved);
    sandbox_ = local.get();
    purchases_ = std::move(local);
    for (auto& configure : configureStore_) configure(*sandbox_);
  }
  return *purchases_;
}

AnalyticsClient& PlatformServices::analyticsClient() {
  if (!analyticsClient_) {
    auto local = std::make_unique<LocalAnalyticsClient>(engine_.Module<MainThreadQueue>().poster());
    localAnalyticsClient_ = local.get();
    analyticsClient_ = std::move(local);
  }
  return *analyticsClient_;
}

LocalAdKit* PlatformServices::localAds() {
  // Called for its effect: it makes the kit if none is set, which fills in the pointer returned
  // next.
  ads();
  return localAds_;
}
SandboxStore* PlatformServices::sandboxStore() {
  purchases();
  return sandbox_;
}
LocalNetworkMonitor* PlatformServices::localNetwork() {
  network();
  return localNetwork_;
}
LocalAnalyticsClient* PlatformServices::localAnalyticsClient() {
  analyticsClient();
  return localAnalyticsClient_;
}

AdPresentation* PlatformServices::adPresentation() { return dynamic_cast<AdPresentation*>(&ads()); }
PurchaseConfirmation* PlatformServices::purchaseConfirmation() {
  // The service and confirmation interfaces are separate bases of the store, so only a runtime
  // cast can get from one to the other; it gives null for a service without the second.
  return dynamic_cast<PurchaseConfirmation*>(&purchases());
}
void PlatformServices::ConfigureAdPresentation(std::function<void(AdPresentation&)> configure) {
  // Goes by way of the local kit, so the callback does not run for another kit, even one that has
  // an AdPresentation face.
  ConfigureLocalAds([configure = std::move(configure)](LocalAdKit& kit) { configure(kit); });
}
void PlatformServices::ConfigurePurchaseConfirmation(std::function<void(PurchaseConfirmation&)> configure) {
  ConfigureSandboxStore([configure = std::move(configure)](SandboxStore& store) { configure(store); });
}

// Three cases: a local kit exists and is configured at once; no kit exists and the callback waits
// for ads(); another kit is set and the callback is dropped, as there is nothing local to set up.
void PlatformServices::ConfigureLocalAds(std::function<void(LocalAdKit&)> configure) {
  if (localAds_)
    configure(*localAds_);
  else if (!ads_)
    configureAds_.push_back(std::move(configure));
}
void PlatformServices::ConfigureSandboxStore(std::function<void(SandboxStore&)> configure) {
  if (sandbox_)
    configure(*sandbox_);
  else if (!purchases_)
    configureStore_.push_back(std::move(configure));
}

void PlatformServices::SetAdKit(std::unique_ptr<AdKit> kit) {
  // Cast before the move, while `kit` still holds the object. A LocalAdKit passed in here is
  // recognised and so is driven by Tick() too.
  localAds_ = dynamic_cast<LocalAdKit*>(kit.get());
  ads_ = std::move(kit);
}
void PlatformServices::SetPurchaseService(std::unique_ptr<PurchaseService> service) {
  sandbox_ = dynamic_cast<SandboxStore*>(service.get());
  purchases_ = std::move(service);
}
void PlatformServices::SetNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor) {
  localNetwork_ = dynamic_cast<LocalNetworkMonitor*>(monitor.get());
  network_ = std::move(monitor);
}
void PlatformServices::SetAnalyticsClient(std::unique_ptr<AnalyticsClient> client) {
  localAnalyticsClient_ = dynamic_cast<LocalAnalyticsClient*>(client.get());
  analyticsClient_ = std::move(client);
}

}  // namespace hp
