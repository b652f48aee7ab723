// Frame cost of idle behaviours, and loading the level scene (the shipped one, and one with 50
// generated levels to show how it grows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>

#include "bench/levels.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Measures two costs: a frame with many behaviours whose Update does nothing, and a load of the
// level scene. Each benchmark gets its engine from MakeEngine. The frame benchmark first times
// empty frames on a separate engine and subtracts their mean from each measured frame; the two
// load benchmarks share one loop and differ only in the assets folder.
class Idle : public Behaviour {
 public:
  void Update() override {}
};
HP_COMPONENT(Idle);

std::unique_ptr<Engine> MakeEngine(const fs::path& assets = {}) {
  Log::SetEcho(false);
  EngineOptions o;
  o.assetsDir = assets;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  return std::make_unique<Engine>(std::move(o));
}

void Populate(Engine& e, int n) {
  e.world().Activate(std::make_unique<Scene>(e.world(), "Bench"));
  Scene& s = *e.world().activeScene();
  for (int i = 0; i < n; ++i) s.CreateObject("Idle " + std::to_string(i))->AddComponent<Idle>();
  e.Step(kToolFrameTime);  // Start runs once, outside the measurement
}

double EmptyFrameSeconds() {
  auto e = MakeEngine();
  Populate(*e, 0);
  const int frames = 20000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) e->Step(kToolFrameTime);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// Reported time: a frame with N idle behaviours less the same frame without them.
void BM_IdleBehaviours(benchmark::State& state) {
  double empty = EmptyFrameSeconds();
  auto e = MakeEngine();
  Populate(*e, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    e->Step(kToolFrameTime);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The baseline is a mean, so a quick frame can fall below it: 5 µs against a mean of 6 µs
    // would give -1 µs, and is reported as 0.
    state.SetIterationTime(std::max(0.0, t - empty));
  }
  state.counters["empty_frame_ns"] = empty * 1e9;
}
// Without UseManualTime the library would ignore SetIterationTime and report the loop's own time,
// empty-frame cost included.
BENCHMARK(BM_IdleBehaviours)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void LoadLevelScene(benchmark::State& state, const fs::path& assets) {
  // Made once, outside the timed loop, so iterations after the first load into an engine that has
  // already loaded the scene.
  auto e = MakeEngine(assets);
  for (auto _ : state) {
    std::vector<LoadIssue> issues = e->scenes().LoadNow("Level Game");
    if (!issues.empty()) {
      state.SkipWithError(issues.front().ToString().c_str());
      break;
    }
  }
}

void BM_LoadLevelScene(benchmark::State& state) { LoadLevelScene(state, {}); }
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

void BM_LoadLevelScene_Generated(benchmark::State& state) {
  fs::path assets = GeneratedLevelAssets(static_cast<int>(state.range(0)));
  LoadLevelScene(state, assets);
  // LoadLevelScene's engine is destroyed when it returns, before its assets folder goes.
  fs::remove_all(assets);
}
BENCHMARK(BM_LoadLevelScene_Generated)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hp
