// BM_FirstFrames: the frames a player sees as a screen comes up, in the game's window (offscreen,
// 540x960, every frame rendered and waited for with glFinish) with a sound device (SDL's dummy
// driver, so clips are made as a real device would have them made). The reported time is the
// longest of the first 120 frames after the screen became active; the frame that carried out the
// switch (building the scene) is reported beside it as `switchFrameMs`, and the median of those
// frames (the steady cost the worst one stands out from) as `medianFrameMs`.
//   /menu    the main menu, loaded as the game starts on it (its sounds and pictures made on
//            workers meanwhile, as `heartpath play` has them made). Run it on its own: content
//            made by an earlier benchmark of the same process is not made again.
//   /level   level 1 after the level carousel's background read has finished and the Play press
//            lets it activate, as the game goes into a level.
// Target: ≤ 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/game_start.h"
#include "app/sdl_window.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/menus/level_carousel.h"
#include "platform/audio/sdl/sdl_audio_device.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

constexpr int kFirstFrames = 120;

double FirstFramesTimedFrame(Engine& engine, SdlWindow& window) {
  const auto t0 = std::chrono::steady_clock::now();
  engine.Step(kToolFrameTime);
  window.Present();
  window.renderer().Finish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FirstFrames(benchmark::State& state) {
  const bool level = state.range(0) != 0;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  double worstSwitch = 0.0, afterThree = 0.0;
  double firstThree[3] = {0.0, 0.0, 0.0};
  std::vector<double> every;
  for (auto _ : state) {
    // As `heartpath play` starts: what the first scene names is made on workers meanwhile.
    std::future<void> madeAhead =
        level ? std::future<void>() : MakeAheadWhatTheSceneNames(DefaultAssetsDir(), "MainMenu", true);
    SdlWindow window;
    WindowOptions wo;
    wo.width = 540;
    wo.height = 960;
    wo.offscreen = true;
    std::string error;
    if (!window.Open(wo, error)) return state.SkipWithError(error.c_str());
    Log::SetEcho(false);
    EngineOptions o;
    o.prefs = std::make_unique<MemoryPreferenceStore>();
    o.analytics = std::make_unique<LocalAnalytics>();
    Engine engine(std::move(o));
    Screen::SetSize(540, 960);
    engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
    // As the story selection leaves the game-wide state for the level carousel.
    engine.scenes().onBuilt = [](Scene& s) {
      for (auto& obj : s.objects())
        if (auto* gm = obj->GetComponent<GameManager>()) {
          gm->selectedStory = 1;
          gm->selectedLevel = 1;
          gm->totalNumberOfLevels = 10;
        }
    };
    window.AttachTo(engine);
    if (!audio::OpenSdlDevice(engine)) return state.SkipWithError("no sound device (SDL's dummy driver)");
    double switchFrame = 0.0;
    if (!level) {
      // The game reads its first scene before its first frame; the frame loop starts after.
      const auto t0 = std::chrono::steady_clock::now();
      if (!engine.scenes().LoadNow("MainMenu").empty()) return state.SkipWithError("the main menu does not load");
      window.PrepareFrames(engine);
      switchFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } else {
      if (!engine.scenes().LoadNow("LevelSelection").empty()) return state.SkipWithError("no level selection");
      FirstFramesTimedFrame(engine, window);
      Rotation* carousel = engine.world().FindObjectOfType<Rotation>();
      if (!carousel || !carousel->pendingLoad()) return state.SkipWithError("no carousel or no held load");
      const std::shared_ptr<AsyncSceneLoad> load = carousel->pendingLoad();
      for (int i = 0; i < 3000 && load->progress() < 0.9f; ++i) {
        FirstFramesTimedFrame(engine, window);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (load->progress() < 0.9f) return state.SkipWithError("the level scene was never read");
      carousel->playlevel();  // what the fade's end calls after the Play press
      switchFrame = FirstFramesTimedFrame(engine, window);
      if (engine.scenes().activeName() != "Level Game") return state.SkipWithError("the level did not start");
    }
    double longest = 0.0;
    for (int i = 0; i < kFirstFrames; ++i) {
      const double t = FirstFramesTimedFrame(engine, window);
      longest = std::max(longest, t);
      every.push_back(t);
      if (i < 3) firstThree[i] = std::max(firstThree[i], t);
      if (i >= 3) afterThree = std::max(afterThree, t);
    }
    state.SetIterationTime(longest);
    worstSwitch = std::max(worstSwitch, switchFrame);
  }
  state.counters["switchFrameMs"] = worstSwitch * 1e3;
  for (int i = 0; i < 3; ++i) state.counters["frame" + std::to_string(i + 1) + "Ms"] = firstThree[i] * 1e3;
  state.counters["worstLaterMs"] = afterThree * 1e3;
  if (!every.empty()) {
    std::nth_element(every.begin(), every.begin() + static_cast<std::ptrdiff_t>(every.size() / 2), every.end());
    state.counters["medianFrameMs"] = every[every.size() / 2] * 1e3;
  }
}
BENCHMARK(BM_FirstFrames)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace hp
