// NavSystem: gathering the boxes, the lazy once-a-frame bake, and the agents' frame step.
#include "platform/nav/nav_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/nav/collider_sources.h"
#include "platform/nav/nav_agent.h"

namespace hp {

NavSystem::NavSystem(Runtime& engine) {
  engine.AddPhaseHandler(Runtime::Phase::Animation, Runtime::Rank::Navigation, [this] { Step(); });
  // The level's solid colliders are its ground; a moved piece is noticed by the frame's check, and
  // one still on the move is left out until it rests (ColliderGround).
  AddSourceProvider([this, ground = std::make_shared<ColliderGround>()](std::vector<NavBox>& out) {
    ground->SetCellSize(settings_.cellSize);
    ground->Collect(out);
  });
}

NavSystem::~NavSystem() = default;

NavSystem* NavSystem::Current() {
  Runtime* e = Runtime::CurrentOrNull();
  return e ? &e->Module<NavSystem>() : nullptr;
}

NavSystem* NavSystem::CurrentIfMade() {
  Runtime* e = Runtime::CurrentOrNull();
  return e ? e->FindModule<NavSystem>() : nullptr;
}

int NavSystem::AddSourceProvider(BoxProvider provider) {
  const int key = nextKey_++;
  sources_.emplace(key, std::move(provider));
  dirty_ = true;
  return key;
}

int NavSystem::AddObstacleProvider(BoxProvider provider) {
  const int key = nextKey_++;
  obstacles_.emplace(key, std::move(provider));
  dirty_ = true;
  return key;
}

void NavSystem::RemoveProvider(int key) {
  if (sources_.erase(key) + obstacles_.erase(key) > 0) dirty_ = true;
}

void NavSystem::MarkDirty() { dirty_ = true; }

void NavSystem::SetSettings(const NavMeshSettings& settings) {
  settings_ = settings;
  dirty_ = true;
}

NavMesh& NavSystem::mesh() {
  EnsureBaked();
  return mesh_;
}

NavStatus NavSystem::FindPath(const glm::vec3& start, const glm::vec3& end, std::span<glm::vec3> corners, int& count) {
  return mesh().FindPath(start, end, corners, count);
}

bool NavSystem::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out) {
  return mesh().SamplePosition(point, maxDistance, out);
}

void NavSystem::Register(NavMeshAgent& agent) {
  if (std::none_of(agents_.begin(), agents_.end(), [&](const Ref<NavMeshAgent>& r) { return r.get() == &agent; }))
    agents_.emplace_back(&agent);
}

void NavSystem::Unregister(NavMeshAgent& agent) {
  std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &agent; });
}

std::size_t NavSystem::Gather(std::vector<NavBox>& solids, std::vector<NavBox>& obstacles) {
  auto collect = [](std::map<int, BoxProvider>& providers, std::vector<NavBox>& out, const char* what) {
    out.clear();
    for (auto& [key, provider] : providers) {
      try {
        provider(out);
      } catch (const std::exception& e) {
        Log::Exception(e, std::string("navmesh ") + what + " provider " + std::to_string(key));
      }
    }
    const auto before = out.size();
    std::erase_if(out, [](const NavBox& b) { return !b.finite(); });
    return before - out.size();
  };
  return collect(sources_, solids, "source") + collect(obstacles_, obstacles, "obstacle");
}

// A still character's world box is worked out afresh from its transform every frame and comes out
// a bit or two different (a rotation round-tripped through angles): compared exactly, it re-baked
// the mesh every frame of any level with a character in it. Boxes are compared by where they
// reach: centre, half extents and each turned half axis within a thousandth of the mesh's finest
// cell, so that a turn one float step off is the same box and anything that moves further is baked.
bool NavSystem::SameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b, float cellSize) {
  if (a.size() != b.size()) return false;
  const float tolerance = kNavStillTolerance * cellSize;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!NavBoxesNear(a[i], b[i], tolerance)) return false;
  return true;
}

void NavSystem::EnsureBaked() {
  // A provider that queries the mesh gets the one being replaced rather than a bake inside the bake.
  if (baking_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(baking_);
  const std::uint64_t frame = Time::frameCount();
  if (everBaked_ && bakedFrame_ == frame) return;
  bool gathered = false;
  std::size_t dropped = 0;
  if (!dirty_ && !(everChecked_ && checkedFrame_ == frame)) {
    dropped = Gather(seenSolids_, seenObstacles_);
    gathered = true;
    everChecked_ = true;
    checkedFrame_ = frame;
    dirty_ = !SameBoxes(seenSolids_, bakedSolids_, settings_.cellSize) ||
             !SameBoxes(seenObstacles_, bakedObstacles_, settings_.cellSize);
  }
  if (!dirty_) return;
  if (!gathered) dropped = Gather(seenSolids_, seenObstacles_);

  const NavStatus status = mesh_.Bake(seenSolids_, seenObstacles_, settings_);
  bakedSolids_ = seenSolids_;
  bakedObstacles_ = seenObstacles_;
  dirty_ = false;
  everBaked_ = true;
  bakedFrame_ = frame;
  ++bakeCount_;
  if (dropped > 0) Log::Warning("navmesh: left out " + std::to_string(dropped) + " boxes with non-finite values");
  if (status == NavStatus::Failed)
    Log::Error(mesh_.lastError() + " (" + std::to_string(bakedSolids_.size()) + " solids, " +
               std::to_string(bakedObstacles_.size()) + " obstacles); agents have no mesh");
  else if (mesh_.empty() && !bakedSolids_.empty())
    Log::Warning("navmesh: nowhere to stand on any of the " + std::to_string(bakedSolids_.size()) +
                 " walkable boxes (too small, too steep or no headroom)");
}

void NavSystem::Step() {
  std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
  if (agents_.empty()) return;  // nothing walks: leave the bake to the first query
  NavMesh& m = mesh();
  const float dt = Time::deltaTime();
  for (const Ref<NavMeshAgent>& ref : agents_)
    if (NavMeshAgent* agent = ref.get()) agent->Advance(m, dt);
}

}  // namespace hp
