// A headless engine for tests: in-memory preferences and analytics, fixed 1/60 s frames, and
// helpers to build scenes in a few lines or from a small JSON fixture folder.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp::test {

class TestEngine {
 public:
  // `assets`: a folder with scenes/, prefabs/, levels/ (defaults to the game's own assets).
  explicit TestEngine(std::filesystem::path assets = {}) {
    EngineOptions o;
    o.assetsDir = assets;
    // Scenes with a purchase manager open the sandbox store's ledger here: one folder per test
    // process, so that parallel tests never see each other's purchases.
    o.dataDir = dataDir = std::filesystem::temp_directory_path() / ("heartpath-test-" + std::to_string(::getpid()));
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    prefsStore = prefs.get();
    o.prefs = std::move(prefs);
    auto analytics = std::make_unique<LocalAnalytics>();
    analyticsLog = analytics.get();
    o.analytics = std::move(analytics);
    Log::SetEcho(false);
    engine = std::make_unique<Engine>(std::move(o));
  }
  ~TestEngine() {
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }

  Engine& operator*() { return *engine; }
  Engine* operator->() { return engine.get(); }
  World& world() { return engine->world(); }
  PreferenceStore& prefs() { return engine->prefs(); }

  // A new empty scene, live at once; objects made in it get their hooks as they are made.
  Scene& NewScene(const std::string& name = "Test") {
    engine->world().Activate(std::make_unique<Scene>(engine->world(), name));
    return *engine->world().activeScene();
  }
  // A scene whose objects are made by `build` before any hook runs, as a scene file would be.
  template <class F>
  Scene& BuildScene(const std::string& name, F&& build) {
    auto scene = std::make_unique<Scene>(engine->world(), name);
    build(*scene);
    engine->world().Activate(std::move(scene));
    return *engine->world().activeScene();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(kToolFrameTime);
  }
  // Runs frames for `seconds` of unscaled time.
  void Seconds(float seconds) { Frame(static_cast<int>(seconds * kToolFrameRate + 0.5f)); }

  std::unique_ptr<Engine> engine;
  std::filesystem::path dataDir;
  MemoryPreferenceStore* prefsStore = nullptr;
  LocalAnalytics* analyticsLog = nullptr;
};

}  // namespace hp::test
