// The engine: owns the world, time, the scene manager, the preference store and the services,
// and runs one frame in the documented order (docs/frame-order.md).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/time.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/analytics.h"

namespace hp {

struct EngineOptions {
  std::filesystem::path assetsDir;  // empty: the folder the build was made from
  std::filesystem::path dataDir;    // where the preference store and data files live
  std::unique_ptr<PreferenceStore> prefs;        // default: SQLite in dataDir, else in memory
  std::unique_ptr<AnalyticsService> analytics;   // default: JSON lines in dataDir
  std::uint64_t seed = 1;
};

// The default data folder: $HEARTPATH_DATA_DIR, else $XDG_DATA_HOME/heartpath, else
// ~/.local/share/heartpath.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultAssetsDir();

class Engine {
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
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::mt19937& random() { return random_; }

  // One frame of `unscaledDelta` seconds.
  void Step(float unscaledDelta);
  // The app goes to the background or comes back; the store is written at once.
  void SetPaused(bool paused);
  // Writes the store and ends the run loop.
  void Quit();
  bool quitRequested() const { return quit_; }

  // Engine modules (physics, navigation, input, ...): one per engine, made on first use with
  // `T(Engine&)`, destroyed after the world. A module hooks into its phase with AddPhaseHandler.
  template <class T>
  T& Module() {
    auto& slot = modules_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *std::static_pointer_cast<T>(slot);
  }
  template <class T>
  T* FindModule() const {
    auto it = modules_.find(std::type_index(typeid(T)));
    return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Modules (physics, input, animation, cameras, render) hook into their phase of the frame.
  enum class Phase { Input, FixedStep, Pointer, Animation, Cameras, Render };
  void AddPhaseHandler(Phase phase, std::function<void()> fn);

 private:
  void CommitPrefs();
  std::filesystem::path assetsDir_;
  std::filesystem::path dataDir_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneManager> scenes_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> modules_;
  std::vector<std::function<void()>> phases_[6];
  std::mt19937 random_;
  double fixedAccumulator_ = 0;
  bool quit_ = false;
  Engine* previous_ = nullptr;
};

// Shorthands for game code.
inline PreferenceStore& Prefs() { return Engine::Current().prefs(); }
inline AnalyticsService& Analytics() { return Engine::Current().analytics(); }

}  // namespace hp
