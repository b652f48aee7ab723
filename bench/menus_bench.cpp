// The menus. BM_MenuToLevel: from the Play press on the level carousel to the first frame of the
// level, with the level scene's background read ready. Target: ≤ 50 ms. BM_MenuFrame: one
// headless frame of a menu screen. Target: ≤ 0.1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/menus/level_carousel.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

constexpr float kMenuFrame = 1.f / 60.f;

std::unique_ptr<Engine> MenuEngine() {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  auto engine = std::make_unique<Engine>(std::move(o));
  engine->prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  engine->scenes().onBuilt = [](Scene& s) {
    for (auto& obj : s.objects())
      if (auto* gm = obj->GetComponent<GameManager>()) {
        gm->selectedStory = 1;
        gm->totalNumberOfLevels = 10;
      }
  };
  return engine;
}

void BM_MenuToLevel(benchmark::State& state) {
  std::unique_ptr<Engine> engine = MenuEngine();
  for (auto _ : state) {
    state.PauseTiming();
    if (!engine->scenes().LoadNow("LevelSelection").empty()) return state.SkipWithError("no LevelSelection");
    engine->Step(kMenuFrame);
    Rotation* carousel = engine->world().FindObjectOfType<Rotation>();
    if (!carousel || !carousel->pendingLoad()) return state.SkipWithError("no carousel or no held load");
    const std::shared_ptr<AsyncSceneLoad> load = carousel->pendingLoad();
    for (int i = 0; i < 3000 && load->progress() < 0.9f; ++i) {
      engine->Step(kMenuFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (load->progress() < 0.9f) return state.SkipWithError("the level scene was never read");
    state.ResumeTiming();
    carousel->playlevel();     // what the fade's end calls after the Play press
    engine->Step(kMenuFrame);  // the switch: the level is built and activated
    engine->Step(kMenuFrame);  // the level's first frame: its Start hooks
    state.PauseTiming();
    if (engine->scenes().activeName() != "Level Game") return state.SkipWithError("the level did not start");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuToLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MenuFrame(benchmark::State& state, const char* scene) {
  std::unique_ptr<Engine> engine = MenuEngine();
  if (!engine->scenes().LoadNow(scene).empty()) return state.SkipWithError("the scene does not load");
  for (int i = 0; i < 240; ++i) engine->Step(kMenuFrame);  // the pieces, tweens and ads settle
  for (auto _ : state) engine->Step(kMenuFrame);
}
BENCHMARK_CAPTURE(BM_MenuFrame, MainMenu, "MainMenu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, StorySelection, "StorySelection")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MenuFrame, LevelSelection, "LevelSelection")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
