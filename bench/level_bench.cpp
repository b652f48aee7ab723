// One headless frame of the largest shipped level with the hero walking: logic, physics and
// navigation together. Target: ≤ 0.2 ms.
//
// The largest level is the first (12×10, the most tiles and colliders: ten tiles, the ground, two
// pieces, two characters, the goal and six trigger volumes), played after its tutorial. The hero
// walks round the pond of its first stretch and back, from Tile C to Tile K and on, a way of some
// eight units each time; a new way is asked for as he arrives, as a tap would.
#include <benchmark/benchmark.h>

#include <string>

#include "game/characters/third_person_character.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"

namespace hp {
namespace {

constexpr float kFrame = kToolFrameTime;

void LevelFrame(benchmark::State& state, int level, const std::string& fromTile, const std::string& toTile) {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  Engine engine(std::move(o));
  engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  engine.scenes().onBuilt = [level](Scene& s) {
    for (auto& obj : s.objects())
      if (auto* gm = obj->GetComponent<GameManager>()) {
        gm->selectedLevel = level;
        gm->selectedStory = (level - 1) / 10 + 1;
      }
  };
  if (!engine.scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  GameObject* hero = engine.world().FindPath("/Hero");
  const std::string root = "/Level " + std::to_string(level) + "/Tiles/";
  GameObject* c = engine.world().FindPath(root + fromTile);
  GameObject* k = engine.world().FindPath(root + toTile);
  if (!hero || !c || !k) return state.SkipWithError("the level has changed: no hero or tiles");
  auto* motor = hero->GetComponent<ThirdPersonCharacter>();
  auto* agent = hero->GetComponent<NavMeshAgent>();
  for (int i = 0; i < 600 && !(motor && motor->isOnGround); ++i) engine.Step(kFrame);
  if (!motor || !motor->isOnGround || !agent) return state.SkipWithError("the hero never landed");

  const glm::vec3 ends[2] = {c->GetComponent<Collider>()->bounds().center,
                             k->GetComponent<Collider>()->bounds().center};
  int next = 0;
  long walks = 0, walkingFrames = 0, frames = 0;
  for (auto _ : state) {
    if (agent->remainingDistance() <= agent->stoppingDistance) {
      if (!agent->SetDestination(ends[next])) return state.SkipWithError("no way for the hero");
      next = 1 - next;
      ++walks;
    }
    engine.Step(kFrame);
    ++frames;
    walkingFrames += agent->remainingDistance() > agent->stoppingDistance;
  }
  state.counters["walks"] = static_cast<double>(walks);
  state.counters["walking"] = frames ? static_cast<double>(walkingFrames) / static_cast<double>(frames) : 0.0;
}
void BM_LevelFrame(benchmark::State& state) { LevelFrame(state, 1, "Tile A", "Tile C"); }
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The canyon's last level, the one with the most colliders (nineteen of its own: a stepping
// pillar, a ferry with its keel and docks, a landing with its switch and arrival, the bunny's
// bridge and volume): the hero walks between the first two tiles of its way, clear of the switch.
void BM_LevelFrame_Level20(benchmark::State& state) { LevelFrame(state, 20, "Tile B", "Tile A"); }
BENCHMARK(BM_LevelFrame_Level20)->Unit(benchmark::kMicrosecond);

// The snowy peaks' last level, the busiest of story 3 (two pillars, a ferry with its keel and
// docks, a frost pillar with its switch and arrival, two characters with their bridges and
// volumes, two pickups): the hero walks between the first two tiles, into the bunny's volume and
// out of it again, so that his think bubble and the inventory's shake run as they do in play.
void BM_LevelFrame_Level30(benchmark::State& state) { LevelFrame(state, 30, "Tile A", "Tile B"); }
BENCHMARK(BM_LevelFrame_Level30)->Unit(benchmark::kMicrosecond);

// The sky garden's last level, the largest of all fifty (the most solid boxes and renderers, as
// BM_NavBake_ShippedLevel and BM_RenderLevel find; 7 × 5 cells: fourteen tiles, four pieces with
// the ferry's keel and docks, the landing's switch and arrival, the bunny's bridge and volume, the
// ending's camera volume): the hero walks between the first two tiles of its way, clear of the
// sun stone.
void BM_LevelFrame_Level50(benchmark::State& state) { LevelFrame(state, 50, "Tile B", "Tile A"); }
BENCHMARK(BM_LevelFrame_Level50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
