// Engine: construction of the services and the frame loop.
#include "platform/core/engine.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/reflect/assets.h"

namespace hp {
namespace fs = std::filesystem;
namespace {
// Builds the engine's services, runs them through one fixed order per frame and takes them down
// again. The newest engine is the current one, and each remembers the one before it, so nested
// engines must be destroyed in reverse order of creation. Modules join a frame through phase
// handlers, which `Step` calls between the world's own passes.
Engine* g_current = nullptr;
}

fs::path DefaultDataDir() {
  // A variable that is set but empty counts as unset, so the next choice is tried.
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
    : assetsDir_(options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir),
      dataDir_(options.dataDir.empty() ? DefaultDataDir() : options.dataDir),
      random_(static_cast<std::mt19937::result_type>(options.seed)) {
  previous_ = g_current;
  // Published before the services are made, so that code they run can already find this engine.
  g_current = this;
  Time::Reset();
  Assets::Clear();
  prefs_ = std::move(options.prefs);
  // A store passed in wins. If the SQLite one can't be opened, the run goes on in memory.
  if (!prefs_) {
    prefs_ = SqlitePreferenceStore::Open(dataDir_ / "prefs.sqlite");
    if (!prefs_) {
      Log::Error("no preference store in " + dataDir_.string() + ": progress of this run will not be saved");
      prefs_ = std::make_unique<MemoryPreferenceStore>();
    }
  }
  analytics_ = std::move(options.analytics);
  if (!analytics_) analytics_ = std::make_unique<LocalAnalytics>(dataDir_ / "analytics.jsonl");
  world_ = std::make_unique<World>();
  scenes_ = std::make_unique<SceneManager>(*this, SceneLoader(assetsDir_));
}

Engine::~Engine() {
  CommitPrefs();
  // Scenes and world go first, while modules, preferences and `Current()` still work for the hooks
  // that run during teardown.
  scenes_.reset();
  world_.reset();
  modules_.clear();
  CommitPrefs();  // anything written by OnDestroy hooks
  g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// Handlers run in the order they were added and are not removed, so whatever `fn` captures must
// stay valid for as long as the engine steps.
void Engine::AddPhaseHandler(Phase phase, std::function<void()> fn) {
  phases_[static_cast<int>(phase)].push_back(std::move(fn));
}

void Engine::Step(float unscaledDelta) {
  // Indexing: a module made during a phase adds its handlers to the list being walked.
  auto run = [this](Phase p) {
    auto& handlers = phases_[static_cast<int>(p)];
    for (std::size_t i = 0; i < handlers.size(); ++i) {
      // The copy keeps the running function alive if a handler adds another and the vector
      // reallocates.
      auto fn = handlers[i];
      fn();
    }
  };
  Time::unscaledDeltaTime_ = unscaledDelta;
  Time::deltaTime_ = unscaledDelta * Time::timeScale_;
  Time::time_ += Time::deltaTime_;
  Time::unscaledTime_ += unscaledDelta;
  ++Time::frameCount_;

  run(Phase::Input);                               // 1
  scenes_->Update();                               // 2
  fixedAccumulator_ += Time::deltaTime_;           // 3
  int steps = 0;
  const double fixed = Time::fixedDeltaTime();
  // The tolerance keeps rounding from delaying a step that is due. With a fixed step of 0.02, a
  // frame of 0.05 runs two steps and carries 0.01 over.
  while (fixedAccumulator_ + 1e-9 >= fixed && steps < 5) {
    run(Phase::FixedStep);
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  // After five steps, the whole steps still owed are dropped so that a slow frame can't pile up
  // work: 0.25 at 0.02 leaves 0.15, cut to about 0.01.
  if (steps == 5 && fixedAccumulator_ >= fixed) fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);
  run(Phase::Pointer);                             // 4
  world_->RunStarts();                             // 5
  world_->RunUpdates();                            // 6
  world_->scheduler().RunDue(Time::time_, Time::frameCount_);  // 7
  run(Phase::Animation);                           // 8
  world_->RunLateUpdates();                        // 9
  // Cameras follow the late updates, so they see where objects ended up this frame, and rendering
  // follows the cameras.
  run(Phase::Cameras);
  run(Phase::Render);                              // 10
  world_->FlushDestroyed();
  CommitPrefs();
}

void Engine::CommitPrefs() {
  if (prefs_ && prefs_->HasPendingWrites() && !prefs_->Commit())
    Log::Error("saving preferences failed; will retry at the end of the next frame");
}

// Going to the background or coming back: either way the store is written now.
void Engine::SetPaused(bool) { CommitPrefs(); }

void Engine::Quit() {
  CommitPrefs();
  // Only a flag is set, so a frame in progress still runs to its end.
  quit_ = true;
}

}  // namespace hp
