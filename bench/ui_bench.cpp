// The UI's share of a frame on the level scene with every panel of its HUD shown: the layout and
// draw list the renderer asks for, and the hit test of a press.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_module.h"

namespace hp {
namespace {

std::unique_ptr<Engine> MakeUiBenchEngine() {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  auto e = std::make_unique<Engine>(std::move(o));
  if (!e->scenes().LoadNow("Level Game").empty()) return nullptr;
  for (const char* path : {"/UI/HUD", "/UI/Pause Panel", "/UI/Complete Panel", "/UI/Story 1 Frame"})
    if (GameObject* g = e->world().FindPath(path)) g->SetActive(true);
  e->Step(kToolFrameTime);
  return e;
}

void BM_UiLevelHudDrawList(benchmark::State& state) {
  auto e = MakeUiBenchEngine();
  if (!e) return state.SkipWithError("the level scene did not load");
  UiModule& ui = e->Module<UiModule>();
  std::size_t quads = ui.drawList().quads.size();  // glyphs rasterised once, outside the loop
  for (auto _ : state) benchmark::DoNotOptimize(quads = ui.drawList().quads.size());
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_UiLevelHudDrawList);

void BM_UiLevelHudHitTest(benchmark::State& state) {
  auto e = MakeUiBenchEngine();
  if (!e) return state.SkipWithError("the level scene did not load");
  UiModule& ui = e->Module<UiModule>();
  for (auto _ : state) benchmark::DoNotOptimize(ui.PressTargetAt({965.f, 135.f}));
}
BENCHMARK(BM_UiLevelHudHitTest);

}  // namespace
}  // namespace hp
