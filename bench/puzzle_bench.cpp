// Puzzle pieces. BM_DragFrame/N: one headless frame of a scene with N draggable pieces, one of
// them held and dragged back and forth (the others idle: glow easing and axis lock), with the
// physics that carries their colliders; no navigation agent walks, so no navmesh is baked.
// Target: ≤ 0.2 ms for 50 pieces.
//
// BM_NavRebakeAfterSettle: the frame in which a piece of the largest shipped level (the one with
// the most colliders that has a piece) has just settled at the other end of its travel, so that
// the navmesh is baked afresh. Target: ≤ 5 ms.
#include <benchmark/benchmark.h>

#include <fstream>

#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/instantiate.h"

namespace hp {
namespace {

constexpr float kDragBenchFrame = kToolFrameTime;

// The timed frames of a drag: one frame per iteration, the finger going back and forth over a
// hand's width round `press`, the way a finger tries a piece; it is lifted after the last.
void DragBackAndForth(benchmark::State& state, Engine& engine, Input& input, glm::vec2 press) {
  long frame = 0;
  for (auto _ : state) {
    const float phase = static_cast<float>(frame++ % 120) / 60.f;
    const float dx = (phase < 1.f ? phase : 2.f - phase) * 120.f - 60.f;
    input.PointerMove(press + glm::vec2(dx, 0.f));
    engine.Step(kDragBenchFrame);
  }
  input.PointerUp(press);
  engine.Step(kDragBenchFrame);
}

std::unique_ptr<Engine> QuietEngine() {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  return std::make_unique<Engine>(std::move(o));
}

void BM_DragFrame(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  auto engine = QuietEngine();
  Screen::SetSize(1080, 1920);
  auto scene = std::make_unique<Scene>(engine->world(), "Drag Bench");
  GameObject& cam = *scene->CreateObject("Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0.f, 30.f, -30.f};
  cam.transform().localRotation = glm::quat(glm::radians(glm::vec3(45.f, 0.f, 0.f)));
  cam.AddComponent<Camera>();
  GameObject& hero = *scene->CreateObject("Hero");
  hero.tag = "Player";
  hero.AddComponent<PlayerController>()->clickTimeIncrement = 0.01f;
  std::vector<GameObject*> made;
  for (int i = 0; i < pieces; ++i) {
    GameObject& p = *scene->CreateObject("Piece " + std::to_string(i));
    p.tag = "Pillar";
    p.transform().localPosition = {static_cast<float>(i % 10) * 2.5f - 11.f, 0.f, static_cast<float>(i / 10) * 2.5f};
    auto* rb = p.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    p.AddComponent<BoxCollider>()->size = {2.f, 0.4f, 2.f};
    auto* renderer = p.AddComponent<MeshRenderer>();
    renderer->materials[0].name = "Glow";
    auto* drag = p.AddComponent<ObjectDragScript>();
    drag->alongX = true;
    drag->minVal = p.transform().localPosition.x - 1.f;
    drag->maxVal = p.transform().localPosition.x + 1.f;
    drag->speed = 8.f;
    drag->mat = "Glow";
    drag->colorEnd = {1.f, 0.8f, 0.3f, 1.f};
    drag->xThreshold = 0.3f;
    drag->stoppingThreshold = 0.01f;
    // Every piece has been let go once, so all of them ease their glow each frame.
    drag->glowStop = true;
    made.push_back(&p);
  }
  engine->world().Activate(std::move(scene));
  engine->Step(kDragBenchFrame);

  Input& input = engine->Module<Input>();
  const glm::vec3 at = Camera::main()->WorldToScreenPoint(made[0]->transform().position());
  const glm::vec2 press{at.x, at.y};
  input.PointerDown(press);
  engine->Step(kDragBenchFrame);
  if (input.pressedObject() != made[0]) return state.SkipWithError("the press did not land on the piece");
  DragBackAndForth(state, *engine, input, press);
  state.counters["pieces"] = pieces;
}
BENCHMARK(BM_DragFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

// The shipped level with the most colliders among those that have a draggable piece.
int LargestLevelWithAPiece() {
  std::ifstream in(DefaultAssetsDir() / "scenes" / "Level Game.json");
  const std::vector<int> levels = Json::parse(in)["levels"].get<std::vector<int>>();
  int best = 0;
  std::size_t most = 0;
  for (int level : levels) {
    std::ifstream file(DefaultAssetsDir() / "levels" /
                       ((level < 10 ? "level-0" : "level-") + std::to_string(level) + ".json"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.find("\"ObjectDragScript\"") == std::string::npos) continue;
    std::size_t colliders = 0;
    for (std::size_t at = text.find("Collider\""); at != std::string::npos; at = text.find("Collider\"", at + 1))
      ++colliders;
    if (colliders > most) most = colliders, best = level;
  }
  return best;
}

void BM_NavRebakeAfterSettle(benchmark::State& state) {
  const int level = LargestLevelWithAPiece();
  if (!level) return state.SkipWithError("no shipped level has a piece");
  auto engine = QuietEngine();
  engine->prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  engine->scenes().onBuilt = [level](Scene& s) {
    for (auto& obj : s.objects())
      if (auto* gm = obj->GetComponent<GameManager>()) {
        gm->selectedLevel = level;
        gm->selectedStory = 1;
      }
  };
  if (!engine->scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  for (int i = 0; i < 240; ++i) engine->Step(kDragBenchFrame);  // the spawn is over, the pieces are live
  ObjectDragScript* piece = nullptr;
  for (Component* c : engine->world().FindComponents(TypeRegistry::Get<ObjectDragScript>(), false))
    if (auto* p = static_cast<ObjectDragScript*>(c); p->isActiveAndEnabled()) piece = p;
  NavSystem* nav = NavSystem::CurrentIfMade();
  if (!piece || !nav) return state.SkipWithError("no live piece or no navmesh in the level");
  const int axis = piece->alongX ? 0 : piece->alongY ? 1 : 2;
  glm::vec3 ends[2] = {piece->transform().position(), piece->transform().position()};
  ends[0][axis] = piece->minVal;
  ends[1][axis] = piece->maxVal;
  int next = 0;
  const std::uint64_t before = nav->bakeCount();
  for (auto _ : state) {
    // Settled at the other end since the last frame: this frame's check finds the ground moved.
    piece->transform().SetPosition(ends[next]);
    next = 1 - next;
    engine->Step(kDragBenchFrame);
    // A frame at rest there before the next jump, as after a real settle: two moves in a row
    // would be a piece on the move, which is no ground and not baked.
    state.PauseTiming();
    engine->Step(kDragBenchFrame);
    state.ResumeTiming();
  }
  state.counters["level"] = level;
  state.counters["bakesPerFrame"] = static_cast<double>(nav->bakeCount() - before) /
                                    static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_NavRebakeAfterSettle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hp

namespace hp {
namespace {

// BM_DragFrame_Level1TenfoldTiles: a frame of level 1 (after its spawn, the hero standing) with
// nine more copies of its tiles laid out beyond it, ten times the ground to bake, while a finger
// drags its platform back and forth: a piece on the move is no ground, so the navmesh lets go of
// it after its first steps and takes it in again where it comes to rest (bakesPerFrame shows how
// often that is). Target: ≤ 1 ms, the navmesh update included.
void BM_DragFrame_Level1TenfoldTiles(benchmark::State& state) {
  auto engine = QuietEngine();
  Screen::SetSize(1080, 1920);
  engine->prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  engine->scenes().onBuilt = [](Scene& s) {
    for (auto& obj : s.objects())
      if (auto* gm = obj->GetComponent<GameManager>()) {
        gm->selectedLevel = 1;
        gm->selectedStory = 1;
      }
  };
  if (!engine->scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  GameObject* root = engine->world().FindPath("/Level 1");
  GameObject* tiles = engine->world().FindPath("/Level 1/Tiles");
  GameObject* platform = engine->world().FindPath("/Level 1/Platform A");
  if (!root || !tiles || !platform) return state.SkipWithError("level 1 has changed: no tiles or platform");
  for (int copy = 1; copy < 10; ++copy)
    Instantiate(*tiles, tiles->transform().position() + glm::vec3(0.f, 0.f, 14.f * static_cast<float>(copy)),
                tiles->transform().rotation(), root);
  for (int i = 0; i < 240; ++i) engine->Step(kDragBenchFrame);  // the spawn is over, the pieces are live
  NavSystem* nav = NavSystem::CurrentIfMade();
  Camera* cam = Camera::main();
  if (!nav || !cam) return state.SkipWithError("no navmesh or no camera in the level");

  Input& input = engine->Module<Input>();
  const glm::vec3 at = cam->WorldToScreenPoint(platform->transform().position());
  const glm::vec2 press{at.x, at.y};
  input.PointerDown(press);
  engine->Step(kDragBenchFrame);
  bool onPlatform = false;
  for (GameObject* g = input.pressedObject(); g && !onPlatform; g = g->parent()) onPlatform = g == platform;
  if (!onPlatform) return state.SkipWithError("the press did not land on the platform");
  const std::uint64_t bakesBefore = nav->bakeCount();
  DragBackAndForth(state, *engine, input, press);
  state.counters["bakesPerFrame"] = static_cast<double>(nav->bakeCount() - bakesBefore) /
                                    static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["navTiles"] = nav->mesh().tileCount();
  state.counters["tilesBuiltLastBake"] = nav->mesh().tilesBuiltLastBake();
}
BENCHMARK(BM_DragFrame_Level1TenfoldTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
