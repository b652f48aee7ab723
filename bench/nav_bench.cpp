// Navmesh bake and path query on the nav diorama (tests/nav/nav_diorama.h): a 10×10 grid of 1×1
// tiles with a three-column gap bridged at row 8 and a raised corner. Targets: bake ≤ 3 ms,
// path ≤ 5 µs.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/nav/nav_mesh.h"
#include "tests/nav/nav_diorama.h"

namespace hp {
namespace {

void BM_NavBake(benchmark::State& state) {
  const std::vector<NavBox> solids = navtest::DioramaBoxes();
  const NavMeshSettings settings;
  NavMesh mesh;
  for (auto _ : state) {
    const NavStatus status = mesh.Bake(solids, {}, settings);
    if (status != NavStatus::Complete) {
      state.SkipWithError(mesh.lastError().c_str());
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["polys"] = mesh.polyCount();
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
