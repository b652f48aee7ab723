// Navmesh bake and path query on the nav diorama (tests/nav/nav_diorama.h): a 10×10 grid of 1×1
// tiles with a three-column gap bridged at row 8 and a raised corner. Targets: bake ≤ 3 ms,
// path ≤ 5 µs.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/nav/collider_sources.h"
#include "platform/nav/nav_mesh.h"
#include "tests/nav/nav_diorama.h"

namespace hp {
namespace {

void BM_NavBake(benchmark::State& state) {
  const std::vector<NavBox> solids = navtest::DioramaBoxes();
  const NavMeshSettings settings;
  int polys = 0;
  for (auto _ : state) {
    // A mesh of its own each time: a second bake of the same boxes would build nothing.
    NavMesh mesh;
    const NavStatus status = mesh.Bake(solids, {}, settings);
    polys = mesh.polyCount();
    if (status != NavStatus::Complete) {
      state.SkipWithError(mesh.lastError().c_str());
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["polys"] = polys;
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

// From the start tile over the bridge and up the step to the far raised corner.
void BM_NavPath(benchmark::State& state) {
  const std::vector<NavBox> solids = navtest::DioramaBoxes();
  NavMesh mesh;
  if (mesh.Bake(solids, {}, NavMeshSettings{}) != NavStatus::Complete) {
    state.SkipWithError(mesh.lastError().c_str());
    return;
  }
  std::array<glm::vec3, 32> corners;
  int count = 0;
  for (auto _ : state) {
    const NavStatus status = mesh.FindPath({0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}, corners, count);
    if (status != NavStatus::Complete) {
      state.SkipWithError("the bench path is not complete");
      break;
    }
    benchmark::DoNotOptimize(corners.data());
    benchmark::DoNotOptimize(count);
  }
  state.counters["corners"] = count;
}
BENCHMARK(BM_NavPath)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp

namespace hp {
namespace {

// The solid boxes of the shipped level that has the most of them, as the level scene shows it.
std::vector<NavBox> LargestShippedLevel(int& levelOut) {
  std::vector<NavBox> best;
  std::ifstream in(DefaultAssetsDir() / "scenes" / "Level Game.json");
  const std::vector<int> levels = Json::parse(in)["levels"].get<std::vector<int>>();
  for (int level : levels) {
    Log::SetEcho(false);
    EngineOptions o;
    o.prefs = std::make_unique<MemoryPreferenceStore>();
    o.analytics = std::make_unique<LocalAnalytics>();
    Engine engine(std::move(o));
    engine.scenes().onBuilt = [level](Scene& scene) {
      for (auto& obj : scene.objects())
        if (Component* gm = obj->GetComponent("GameManager")) {
          DecodeContext ctx;
          const TypeInfo& t = gm->type();
          t.Field("selectedLevel")->decode(t.fromComponent(gm), level, ctx);
        }
    };
    if (!engine.scenes().LoadNow("Level Game").empty()) continue;
    engine.Step(kToolFrameTime);
    std::vector<NavBox> boxes;
    CollectColliderSolids(boxes);
    if (boxes.size() > best.size()) {
      best = boxes;
      levelOut = level;
    }
  }
  return best;
}

void BM_NavBake_ShippedLevel(benchmark::State& state) {
  int level = 0;
  const std::vector<NavBox> solids = LargestShippedLevel(level);
  int polys = 0;
  for (auto _ : state) {
    NavMesh mesh;  // from nothing, as when the level starts
    if (mesh.Bake(solids, {}, NavMeshSettings{}) != NavStatus::Complete) {
      state.SkipWithError(mesh.lastError().c_str());
      break;
    }
    polys = mesh.polyCount();
    benchmark::ClobberMemory();
  }
  state.counters["level"] = level;
  state.counters["boxes"] = static_cast<double>(solids.size());
  state.counters["polys"] = polys;
}
BENCHMARK(BM_NavBake_ShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hp
