// One fixed physics step of a busy level: 400 static floor tiles on a 20 x 20 grid, 50 kinematic
// movers in 5 lanes swinging on a 2 s sine, each through its own trigger box (50 triggers),
// with the enter and exit hooks counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace hp {
namespace {

class BenchTriggerCounter : public Behaviour {
 public:
  static inline long enters = 0;
  static inline long exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};
HP_COMPONENT(BenchTriggerCounter);

constexpr int kLanes = 5;
constexpr int kPerLane = 10;
constexpr int kStepsPerPeriod = 100;  // 2 s of 0.02 s steps
constexpr float kAmplitude = 0.7f;

void BM_PhysicsStep(benchmark::State& state) {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  Engine engine(std::move(o));
  World& world = engine.world();
  world.Activate(std::make_unique<Scene>(world, "Bench"));
  Scene& s = *world.activeScene();

  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 20; ++z) {
      GameObject* tile = s.CreateObject("Tile");
      tile->transform().localPosition = {x - 9.5f, -0.1f, z - 9.5f};
      tile->AddComponent<BoxCollider>()->size = {1.f, 0.2f, 1.f};
    }
  // Each mover swings about its base by the amplitude; its trigger sits at the top of the swing,
  // so it goes in and out once a period, and the neighbours' triggers stay 0.15 out of reach.
  std::vector<Transform*> movers;
  std::vector<float> bases;
  for (int lane = 0; lane < kLanes; ++lane)
    for (int i = 0; i < kPerLane; ++i) {
      const float x = -9.f + 2.f * i, z = -8.f + 4.f * lane;
      GameObject* trigger = s.CreateObject("Trigger");
      trigger->transform().localPosition = {x + kAmplitude, 0.5f, z};
      auto* box = trigger->AddComponent<BoxCollider>();
      box->size = glm::vec3(0.5f);
      box->isTrigger = true;
      trigger->AddComponent<BenchTriggerCounter>();

      GameObject* mover = s.CreateObject("Mover");
      mover->transform().localPosition = {x, 0.5f, z};
      mover->AddComponent<BoxCollider>()->size = glm::vec3(0.4f);
      mover->AddComponent<Rigidbody>()->isKinematic = true;
      movers.push_back(&mover->transform());
      bases.push_back(x);
    }
  PhysicsWorld& physics = engine.Module<PhysicsWorld>();
  if (physics.colliderCount() != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError("scene does not hold the intended number of colliders");
    return;
  }
  float swing[kStepsPerPeriod];
  for (int i = 0; i < kStepsPerPeriod; ++i)
    swing[i] = kAmplitude * std::sin(2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kStepsPerPeriod);

  long step = 0;
  auto stepOnce = [&] {
    const float dx = swing[step++ % kStepsPerPeriod];
    for (std::size_t i = 0; i < movers.size(); ++i) movers[i]->localPosition.x = bases[i] + dx;
    physics.Step();
  };
  // One period first, so that pairs, manifolds and buffers exist before the clock starts.
  for (int i = 0; i < kStepsPerPeriod; ++i) stepOnce();
  BenchTriggerCounter::enters = BenchTriggerCounter::exits = 0;
  const long first = step;

  for (auto _ : state) stepOnce();

  const double periods = static_cast<double>(step - first) / kStepsPerPeriod;
  const double moverPeriods = periods * kLanes * kPerLane;
  state.counters["enters_per_mover_period"] = static_cast<double>(BenchTriggerCounter::enters) / moverPeriods;
  state.counters["exits_per_mover_period"] = static_cast<double>(BenchTriggerCounter::exits) / moverPeriods;
  // Every mover enters and leaves once a period; a run may end part-way through one.
  const double slack = kLanes * kPerLane;
  if (std::abs(static_cast<double>(BenchTriggerCounter::enters) - moverPeriods) > slack ||
      std::abs(static_cast<double>(BenchTriggerCounter::exits) - moverPeriods) > slack)
    state.SkipWithError("movers did not enter and leave their triggers once a period");
}
BENCHMARK(BM_PhysicsStep)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
