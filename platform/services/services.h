// The platform services of an engine: the ad kit, the purchase service, network reachability
// and the second analytics client (the engine's own analytics service is Engine::analytics()).
// An engine module: `Services()` from game code, `engine.Module<PlatformServices>()` from tools.
// Each service is the local implementation unless a backend or a test sets another one, made
// on first use; the local ones are driven at the start of every frame (frame step 1).
//
// The window turns the local kit and store to their interactive forms:
//   Services().localAds()->SetCloseWhenFinished(false);   // the placeholder waits for its close button
//   Services().sandboxStore()->SetConfirmPolicy(StoreConfirmPolicy::Ask);  // show pendingConfirmation()
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/services/ad_kit.h"
#include "platform/services/analytics_client.h"
#include "platform/services/local_ad_kit.h"
#include "platform/services/network.h"
#include "platform/services/purchasing.h"
#include "platform/services/sandbox_store.h"

namespace hp {

class Runtime;

class PlatformServices {
 public:
  explicit PlatformServices(Runtime& engine);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  AdKit& ads();
  PurchaseService& purchases();
  NetworkMonitor& network();
  AnalyticsClient& analyticsClient();
  // assets/settings/ads.json, read at the first call.
  const AdSettings& adSettings();

  // The local implementations (made now if need be), or null when another one was set.
  LocalAdKit* localAds();
  SandboxStore* sandboxStore();
  LocalNetworkMonitor* localNetwork();
  LocalAnalyticsClient* localAnalyticsClient();

  // The faces the game's UI draws the kit and the store through, when they have one (the local
  // ones do; a device kit and store draw their own): made now if need be, else null.
  AdPresentation* adPresentation();
  PurchaseConfirmation* purchaseConfirmation();
  // Sets them up without making the kit and store before game code needs them: `configure`
  // runs when the local one is made (at once if it is there already).
  void ConfigureAdPresentation(std::function<void(AdPresentation&)> configure);
  void ConfigurePurchaseConfirmation(std::function<void(PurchaseConfirmation&)> configure);

  // Tools set up the local kit and store without making them before game code needs them:
  // `configure` runs when the local one is made (at once if it is there already).
  void ConfigureLocalAds(std::function<void(LocalAdKit&)> configure);
  void ConfigureSandboxStore(std::function<void(SandboxStore&)> configure);

  // Another implementation (a device backend, a test double); set before game code uses it.
  void SetAdKit(std::unique_ptr<AdKit> kit);
  void SetPurchaseService(std::unique_ptr<PurchaseService> service);
  void SetNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor);
  void SetAnalyticsClient(std::unique_ptr<AnalyticsClient> client);

  // Where the sandbox store keeps unfinished purchases.
  std::filesystem::path ledgerFile() const;

 private:
  void Tick();
  Runtime& engine_;
  // Declared first, gone last: the kit and the store hold on to the monitor.
  std::unique_ptr<NetworkMonitor> network_;
  LocalNetworkMonitor* localNetwork_ = nullptr;
  std::unique_ptr<AdSettings> adSettings_;
  std::unique_ptr<AdKit> ads_;
  LocalAdKit* localAds_ = nullptr;
  std::unique_ptr<PurchaseService> purchases_;
  SandboxStore* sandbox_ = nullptr;
  std::unique_ptr<AnalyticsClient> analyticsClient_;
  LocalAnalyticsClient* localAnalyticsClient_ = nullptr;
  std::vector<std::function<void(LocalAdKit&)>> configureAds_;
  std::vector<std::function<void(SandboxStore&)>> configureStore_;
};

PlatformServices& Services();

// Reads an ads.json; a missing file or field is logged and left empty (the kit then refuses
// to initialise or load, and the game plays on without ads).
AdSettings LoadAdSettings(const std::filesystem::path& file);

}  // namespace hp
