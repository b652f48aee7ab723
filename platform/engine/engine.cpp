// Engine: construction of the services and the frame loop.
#include "platform/engine/engine.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/reflect/assets.h"

namespace hp {
namespace fs = std::filesystem;

// Builds the services, runs the frames and decides when preferences are written. The constructor
// settles the folders, fills in services the options left out and publishes four of them as parts
// for the modules. Step advances time first, then runs the phases and world passes in a fixed
// order and commits preferences at the end. The folder helpers take the first environment variable
// that is set and not empty.
fs::path DefaultDataDir() {
  if (const char* d = std::getenv("HEARTPATH_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "heartpath";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "heartpath";
  return fs::current_path() / "heartpath-data";
}

fs::path DefaultAssetsDir() {
  if (const char* a = std::getenv("HEARTPATH_ASSETS_DIR"); a && *a) return a;
  return HEARTPATH_DEFAULT_ASSETS;
}

Engine::Engine(EngineOptions options)
    : Runtime(options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir,
              options.dataDir.empty() ? DefaultDataDir() : options.dataDir, options.seed) {
  // Time is static and outlives an engine, so without this a second engine in the process would
  // start with the first one's clock and scale.
  Time::Reset();
  Assets::Clear();
  prefs_ = std::move(options.prefs);
  if (!prefs_) {
    prefs_ = SqlitePreferenceStore::Open(dataDir() / "prefs.sqlite");
    if (!prefs_) {
      Log::Error("no preference store in " + dataDir().string() + ": progress of this run will not be saved");
      prefs_ = std::make_unique<MemoryPreferenceStore>();
    }
  }
  analytics_ = std::move(options.analytics);
  if (!analytics_) analytics_ = std::make_unique<LocalAnalytics>(dataDir() / "analytics.jsonl");
  world_ = std::make_unique<World>();
  scenes_ = std::make_unique<SceneManager>(*world_, SceneLoader(assetsDir()));
  ProvidePart<World>(*world_);
  ProvidePart<SceneManager>(*scenes_);
  ProvidePart<PreferenceStore>(*prefs_);
  ProvidePart<AnalyticsService>(*analytics_);
}

Engine::~Engine() {
  CommitPrefs();
  // The scene manager was built on the world, so it goes first. The preference store and analytics
  // are members and outlive this body, so teardown hooks can still use them.
  scenes_.reset();
  world_.reset();
  DestroyModules();
  CommitPrefs();  // anything written by OnDestroy hooks
}

// The engine is the only runtime there is (Runtime cannot be made otherwise).
Engine& Engine::Current() { return static_cast<Engine&>(Runtime::Current()); }
Engine* Engine::CurrentOrNull() { return static_cast<Engine*>(Runtime::CurrentOrNull()); }

void Engine::Step(float unscaledDelta) {
  auto run = [this](Phase p) { RunPhase(p); };
  Time::unscaledDeltaTime_ = unscaledDelta;
  // Computed once, before any phase: a time scale changed during this frame affects the delta from
  // the next Step on.
  Time::deltaTime_ = unscaledDelta * Time::timeScale_;
  Time::time_ += Time::deltaTime_;
  Time::unscaledTime_ += unscaledDelta;
  ++Time::frameCount_;

  run(Phase::Input);                      // 1
  scenes_->Update();                      // 2
  fixedAccumulator_ += Time::deltaTime_;  // 3
  int steps = 0;
  const double fixed = Time::fixedDeltaTime();
  // A 0.05 s frame runs two steps of 0.02 and carries about 0.01 over. The small tolerance counts
  // a sum that rounding left just short of a step, and the cap of five bounds the work after a
  // long frame.
  while (fixedAccumulator_ + 1e-9 >= fixed && steps < 5) {
    run(Phase::FixedStep);
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  // Drops whole steps left over at the cap but keeps the fraction: 0.35 s runs five steps, leaves
  // 0.25, and about 0.01 remains.
  if (steps == 5 && fixedAccumulator_ >= fixed) fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);
  run(Phase::Pointer);                                         // 4
  world_->RunStarts();                                         // 5
  world_->RunUpdates();                                        // 6
  world_->scheduler().RunDue(Time::time_, Time::frameCount_);  // 7
  run(Phase::Animation);                                       // 8
  world_->RunLateUpdates();                                    // 9
  run(Phase::Cameras);
  run(Phase::Render);  // 10
  world_->FlushDestroyed();
  CommitPrefs();
}

void Engine::CommitPrefs() {
  // The tests short-circuit, so a frame without pending writes attempts no commit.
  if (prefs_ && prefs_->HasPendingWrites() && !prefs_->Commit())
    Log::Error("saving preferences failed; will retry at the end of the next frame");
}

// Going to the background or coming back: either way the store is written now.
void Engine::SetPaused(bool) { CommitPrefs(); }

void Engine::Quit() {
  CommitPrefs();
  // Only raises a flag: a Step in progress runs to its end, and the loop has to poll
  // quitRequested().
  quit_ = true;
}

}  // namespace hp
