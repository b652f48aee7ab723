// The engine: the top of the runtime. It owns the world, time, the scene manager, the preference
// store and the analytics service, hands them to the modules as parts of the runtime, and runs
// one frame in the documented order (docs/frame-order.md).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/analytics.h"

namespace hp {

struct EngineOptions {
  std::filesystem::path assetsDir;              // empty: the folder the build was made from
  std::filesystem::path dataDir;                // where the preference store and data files live
  std::unique_ptr<PreferenceStore> prefs;       // default: SQLite in dataDir, else in memory
  std::unique_ptr<AnalyticsService> analytics;  // default: JSON lines in dataDir
  std::uint64_t seed = 1;
};

// The default data folder: $HEARTPATH_DATA_DIR, else $XDG_DATA_HOME/heartpath, else
// ~/.local/share/heartpath.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultAssetsDir();

class Engine : public Runtime {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  World& world() { return *world_; }
  SceneManager& scenes() { return *scenes_; }
  PreferenceStore& prefs() { return *prefs_; }
  AnalyticsService& analytics() { return *analytics_; }

  // One frame of `unscaledDelta` seconds.
  void Step(float unscaledDelta);
  // The app goes to the background or comes back; the store is written at once.
  void SetPaused(bool paused);
  // Writes the store and ends the run loop.
  void Quit();
  bool quitRequested() const { return quit_; }

 private:
  void CommitPrefs();
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneManager> scenes_;
  double fixedAccumulator_ = 0;
  bool quit_ = false;
};

// Shorthands for game code.
inline PreferenceStore& Prefs() { return Engine::Current().prefs(); }
inline AnalyticsService& Analytics() { return Engine::Current().analytics(); }

}  // namespace hp
