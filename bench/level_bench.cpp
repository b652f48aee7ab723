// Headless frames of the level scene: logic, physics and navigation together, for every level
// the scene holds, played after its tutorial.
//   BM_LevelFrame/idle/level:N      the hero stands where he landed; nothing is touched (the
//                                   frames of a player thinking).
//   BM_LevelFrame/walking/level:N   the hero walks between where he landed and the tile furthest
//                                   along the way from there (or, when his start reaches no tile,
//                                   the furthest solid top he can reach, or across his own tile);
//                                   a new way is asked for as he arrives, as a tap would.
//   BM_LevelFrame/generated50/...   the same in a level scene of fifty levels (the shipped ones
//                                   copied round), to show that the levels switched off cost
//                                   nothing.
// Targets: the worst level ≤ 60 µs idle and ≤ 100 µs walking.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_start.h"
#include "bench/levels.h"
#include "game/characters/third_person_character.h"
#include "game/flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// The fifty-level copy of the assets, made once for all the benchmarks that use it.
struct GeneratedFifty {
  fs::path dir;
  ~GeneratedFifty() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};
const fs::path& FiftyLevelAssets() {
  static GeneratedFifty made{GeneratedLevelAssets(50)};
  return made.dir;
}

// Walkable length of the way from `a` to `b`, or 0 when it does not get there.
float WayLength(NavSystem& nav, const glm::vec3& a, const glm::vec3& b) {
  std::array<glm::vec3, 64> corners;
  int count = 0;
  if (nav.FindPath(a, b, corners, count) != NavStatus::Complete || count < 2) return 0.f;
  float length = 0.f;
  for (int i = 1; i < count; ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

void LevelFrame(benchmark::State& state, const fs::path& assets, int level, bool walking) {
  Log::SetEcho(false);
  EngineOptions o;
  o.assetsDir = assets;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  Engine engine(std::move(o));
  engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  PresetStoryAndLevelOnLoad(engine, (level - 1) / 10 + 1, level);
  if (!engine.scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  GameObject* hero = engine.world().FindPath("/Hero");
  GameObject* tiles = engine.world().FindPath("/Level " + std::to_string(level) + "/Tiles");
  if (!hero || !tiles) return state.SkipWithError("the level has changed: no hero or tiles");
  auto* motor = hero->GetComponent<ThirdPersonCharacter>();
  auto* agent = hero->GetComponent<NavMeshAgent>();
  for (int i = 0; i < 600 && !(motor && motor->isOnGround); ++i) engine.Step(kToolFrameTime);
  if (!motor || !motor->isOnGround || !agent) return state.SkipWithError("the hero never landed");
  // Let the spawn finish and everything come to rest before measuring.
  for (int i = 0; i < 120; ++i) engine.Step(kToolFrameTime);

  NavSystem& nav = engine.Module<NavSystem>();
  const std::uint64_t bakesBefore = nav.bakeCount();
  glm::vec3 ends[2] = {hero->transform().position(), hero->transform().position()};
  if (walking) {
    // The tiles first; a level whose start reaches no tile (the way begins on a piece) walks to
    // the furthest top of anything solid in the level that he can reach.
    float best = 0.f;
    for (bool tilesOnly : {true, false}) {
      if (best >= 1.f) break;  // a way of a unit or more, well over a stride
      GameObject* under = tilesOnly ? tiles : tiles->parent();
      for (Component* c : under->GetComponentsInChildren<Collider>()) {
        auto* col = static_cast<Collider*>(c);
        if (col->isTrigger || (tilesOnly && col->gameObject().parent() != tiles)) continue;
        const Bounds b = col->bounds();
        const glm::vec3 top = b.center + glm::vec3(0.f, b.extents.y, 0.f);
        if (float length = WayLength(nav, ends[0], top); length > best) best = length, ends[1] = top;
      }
    }
    // A start on a tile of its own (level 10's, left only on a pillar that must be raised
    // first): he walks across his tile, to and fro.
    for (const glm::vec3 side : {glm::vec3(0.6f, 0.f, 0.f), glm::vec3(-0.6f, 0.f, 0.f), glm::vec3(0.f, 0.f, 0.6f),
                                 glm::vec3(0.f, 0.f, -0.6f)}) {
      if (best >= 0.25f) break;
      const glm::vec3 across = ends[0] + side;
      if (float length = WayLength(nav, ends[0] - side, across); length > best) {
        best = length;
        ends[0] -= side;
        ends[1] = across;
      }
    }
    if (best < 0.25f) return state.SkipWithError("nowhere to walk to from where the hero landed");
  }
  int next = 1;
  long walks = 0, walkingFrames = 0, frames = 0, refused = 0;
  for (auto _ : state) {
    // A way can be refused for a while (a volume has stopped him, his agent is off): he stands,
    // and is asked again next frame, as a player would tap again.
    if (walking && agent->remainingDistance() <= agent->stoppingDistance) {
      if (agent->SetDestination(ends[next])) {
        next = 1 - next;
        ++walks;
      } else {
        ++refused;
      }
    }
    engine.Step(kToolFrameTime);
    ++frames;
    walkingFrames += agent->remainingDistance() > agent->stoppingDistance;
  }
  state.counters["walks"] = static_cast<double>(walks);
  if (walking) state.counters["refusedWays"] = static_cast<double>(refused);
  state.counters["walking"] = frames ? static_cast<double>(walkingFrames) / static_cast<double>(frames) : 0.0;
  state.counters["bakesPerFrame"] =
      frames ? static_cast<double>(nav.bakeCount() - bakesBefore) / static_cast<double>(frames) : 0.0;
}

}  // namespace

// Called from main, before the benchmarks run: one benchmark per level the scene lists.
void RegisterLevelFrameBenchmarks() {
  std::ifstream in(DefaultAssetsDir() / "scenes" / "Level Game.json");
  const std::vector<int> levels = Json::parse(in)["levels"].get<std::vector<int>>();
  for (const char* mode : {"idle", "walking"}) {
    const bool walking = std::string(mode) == "walking";
    for (int level : levels)
      benchmark::RegisterBenchmark(
          ("BM_LevelFrame/" + std::string(mode) + "/level:" + std::to_string(level)).c_str(),
          [level, walking](benchmark::State& state) { LevelFrame(state, DefaultAssetsDir(), level, walking); })
          ->Unit(benchmark::kMicrosecond);
    for (int level : {1, 50})
      benchmark::RegisterBenchmark(
          ("BM_LevelFrame/generated50/" + std::string(mode) + "/level:" + std::to_string(level)).c_str(),
          [level, walking](benchmark::State& state) { LevelFrame(state, FiftyLevelAssets(), level, walking); })
          ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace hp
