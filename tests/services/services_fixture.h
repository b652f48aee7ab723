// An engine over a folder of its own for the services tests: assets/settings with short ad
// timings and the store's catalogue, data/ for the preference store and the sandbox ledger.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace hp::test {

inline void WriteServiceSettings(const std::filesystem::path& assets) {
  std::filesystem::create_directories(assets / "settings");
  std::filesystem::create_directories(assets / "scenes");
  std::ofstream(assets / "settings" / "ads.json") << R"({"appId": "test-app", "bannerUnitId": "test-banner",
    "interstitialUnitId": "test-interstitial", "rewardedUnitId": "test-rewarded",
    "loadSeconds": 0.5, "interstitialSeconds": 2, "rewardedSeconds": 3})";
  std::ofstream(assets / "settings" / "store.json") << R"({"products": [
    {"id": "bundle_1", "title": "250 Coins", "price": "$0.99"},
    {"id": "bundle_2", "title": "500 Coins", "price": "$1.99"}]})";
}

class ServicesEngine {
 public:
  // Preferences in SQLite under `root`/data, so that a second engine over the same folder is
  // the next start of the game.
  explicit ServicesEngine(const std::filesystem::path& root) {
    WriteServiceSettings(root / "assets");
    EngineOptions o;
    o.assetsDir = root / "assets";
    o.dataDir = root / "data";
    o.analytics = std::make_unique<LocalAnalytics>();
    Log::SetEcho(false);
    engine = std::make_unique<Engine>(std::move(o));
  }
  Engine& operator*() { return *engine; }
  Engine* operator->() { return engine.get(); }
  PlatformServices& services() { return engine->Module<PlatformServices>(); }
  LocalAdKit& ads() { return *services().localAds(); }
  SandboxStore& store() { return *services().sandboxStore(); }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(1.f / 60.f);
  }
  void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.f + 0.5f)); }

  std::unique_ptr<Engine> engine;
};

}  // namespace hp::test
