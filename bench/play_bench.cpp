// The shipped solutions played headless through the runner of `heartpath sim`, as CI and the
// level tools play them.
//   BM_PlaySolution/level:N   loads "Level Game" for level N (not timed: that is what a process
//                             start and the scene load cost), then plays
//                             assets/levels/level-NN.solution; only the playing is timed.
// Counters: xRealTime, the simulated seconds played per wall second (target >= 200 on every
// level), frames, and navBakes (navmesh bakes while playing). A solution that fails fails the
// benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/sim.h"
#include "app/sim_script.h"
#include "bench/levels.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_system.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using PlayClock = std::chrono::steady_clock;

// A data folder of its own for each play, as a fresh install has.
struct PlayDataDir {
  fs::path path;
  PlayDataDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("heartpath-play-bench-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~PlayDataDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string SolutionFileName(int level) {
  return "level-" + std::string(level < 10 ? "0" : "") + std::to_string(level) + ".solution";
}

void PlaySolution(benchmark::State& state, int level) {
  std::ifstream in(DefaultAssetsDir() / "levels" / SolutionFileName(level));
  if (!in) return state.SkipWithError("no solution script for the level");
  std::stringstream text;
  text << in.rdbuf();

  double simulated = 0.0, wall = 0.0;
  std::uint64_t frames = 0, bakes = 0;
  for (auto _ : state) {
    PlayDataDir data;
    sim::SimOptions o;
    o.scene = "Level Game";
    o.story = (level - 1) / 10 + 1;
    o.level = level;
    o.dataDir = data.path;
    // The clock starts at the first step, once the scene has loaded, and stops after the last.
    std::optional<PlayClock::time_point> began;
    PlayClock::time_point ended{};
    double simBegan = 0.0, simEnded = 0.0;
    std::uint64_t frameBegan = 0, frameEnded = 0, bakesBegan = 0, bakesEnded = 0;
    o.beforeStep = [&](Engine& engine, const sim::Step&) {
      if (began) return;
      simBegan = static_cast<double>(Time::unscaledTime());
      frameBegan = Time::frameCount();
      bakesBegan = engine.Module<NavSystem>().bakeCount();
      began = PlayClock::now();
    };
    o.afterScript = [&](Engine& engine) {
      ended = PlayClock::now();
      simEnded = static_cast<double>(Time::unscaledTime());
      frameEnded = Time::frameCount();
      bakesEnded = engine.Module<NavSystem>().bakeCount();
    };
    std::istringstream script(text.str());
    std::ostringstream out;
    const int code = sim::RunSim(o, script, out);
    if (code != 0 || !began) {
      const std::string lines = out.str();
      std::string failure = "the solution fails (sim exit " + std::to_string(code) + ")";
      // The first failed expectation or error says where.
      std::istringstream read(lines);
      for (std::string l; std::getline(read, l);)
        if (l.find("\"type\":\"error\"") != std::string::npos || l.find("\"ok\":false") != std::string::npos) {
          failure += ": " + l;
          break;
        }
      state.SkipWithError(failure.c_str());
      return;
    }
    const double seconds = std::chrono::duration<double>(ended - *began).count();
    state.SetIterationTime(seconds);
    wall += seconds;
    simulated += simEnded - simBegan;
    frames += frameEnded - frameBegan;
    bakes += bakesEnded - bakesBegan;
  }
  state.counters["xRealTime"] = wall > 0.0 ? simulated / wall : 0.0;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["navBakes"] = benchmark::Counter(static_cast<double>(bakes), benchmark::Counter::kAvgIterations);
}

}  // namespace

void RegisterPlaySolutionBenchmarks() {
  std::ifstream in(DefaultAssetsDir() / "scenes" / "Level Game.json");
  const std::vector<int> levels = Json::parse(in)["levels"].get<std::vector<int>>();
  for (int level : levels)
    benchmark::RegisterBenchmark(("BM_PlaySolution/level:" + std::to_string(level)).c_str(),
                                 [level](benchmark::State& state) { PlaySolution(state, level); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace hp
