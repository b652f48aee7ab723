// Working out the next hint from the level as it is: the state taken from the scene, matched
// against every milestone of the solution, and a walking path asked of the navigation mesh.
// Target: ≤ 1 ms on the largest level.
//
// The largest level is the one whose hints file holds the most milestones times the things a
// state is made of (pieces, characters, pickups), found afresh each run so that new levels count.
// The hint is asked for a little after the spawn, with the hero stepped off his start so that no
// milestone has him where he is: the slowest way through, with the path query.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/tutorial/hint_controller.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

int LargestHintedLevel(const std::filesystem::path& levels, std::size_t& size) {
  int best = 0;
  size = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(levels, ec)) {
    if (e.path().extension() != ".hints") continue;
    std::string error;
    const std::optional<HintPath> path = HintPath::Load(e.path(), error);
    if (!path) continue;
    const std::size_t n = static_cast<std::size_t>(path->milestones()) *
                          (path->movers.size() + path->askers.size() + path->pickups.size() + 1);
    if (n > size) {
      size = n;
      best = path->level;
    }
  }
  return best;
}

void BM_HintFromState(benchmark::State& state) {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  Engine engine(std::move(o));
  std::size_t size = 0;
  const int level = LargestHintedLevel(engine.assetsDir() / "levels", size);
  if (!level) return state.SkipWithError("no level has a hints file");
  engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  engine.scenes().onBuilt = [level](Scene& s) {
    for (auto& obj : s.objects())
      if (auto* gm = obj->GetComponent<GameManager>()) {
        gm->selectedLevel = level;
        gm->selectedStory = (level - 1) / 10 + 1;
      }
  };
  if (!engine.scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  for (int i = 0; i < 240; ++i) engine.Step(kToolFrameTime);
  HintController* hints = HintController::instance.get();
  GameObject* hero = engine.world().FindPath("/Hero");
  if (!hints || !hints->path() || !hero) return state.SkipWithError("no hints or no hero in the level");
  hero->transform().SetPosition(hero->transform().position() + glm::vec3(1.2f, 0.f, 0.f));
  int moves = 0;
  for (auto _ : state) {
    const HintChoice c = hints->Choose();
    moves += c.kind == HintChoice::Kind::Move;
    benchmark::DoNotOptimize(c);
  }
  state.counters["level"] = level;
  state.counters["milestones"] = hints->path()->milestones();
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_HintFromState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
