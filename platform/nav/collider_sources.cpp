// Colliders as navmesh sources.
#include "platform/nav/collider_sources.h"

#include <unordered_map>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

bool ColliderUnderAgent(const GameObject& g) {
  for (const GameObject* p = &g; p; p = p->parent())
    if (p->GetComponent<NavMeshAgent>()) return true;
  return false;
}

bool ColliderBoxOf(const Collider& col, NavBox& out) {
  ColliderShape shape = col.shape();
  glm::vec3 size{0.f};
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      size = shape.size;
      break;
    case ColliderShape::Kind::Sphere:
      size = glm::vec3(shape.radius * 2.f);
      break;
    case ColliderShape::Kind::Capsule:
      size = glm::vec3(shape.radius * 2.f);
      size[shape.direction] = std::max(shape.radius * 2.f, shape.height);
      break;
    case ColliderShape::Kind::None:
      return false;
  }
  out = NavBoxOf(col.gameObject().transform(), col.center, size);
  return true;
}

}  // namespace

void CollectColliderSolids(std::vector<NavBox>& out) {
  ColliderGround ground;
  ground.Collect(out);
}

void ColliderGround::Gather(World& world) {
  // A collider that stays a candidate keeps what was seen of its motion.
  std::unordered_map<const Collider*, Track> tracks;
  for (const Candidate& k : candidates_) tracks.emplace(k.collider, k.track);
  candidates_.clear();
  for (Component* c : world.LiveComponents(TypeRegistry::Get<Collider>())) {
    auto* col = static_cast<Collider*>(c);
    GameObject& g = col->gameObject();
    if (ColliderUnderAgent(g)) continue;
    Candidate k;
    k.collider = col;
    k.body = col->attachedRigidbody();
    for (const GameObject* p = &g; p; p = p->parent())
      if (auto* m = p->GetComponent<NavMeshModifier>()) k.modifiers.push_back(m);
    if (world_ == &world)
      if (auto it = tracks.find(col); it != tracks.end()) k.track = it->second;
    candidates_.push_back(std::move(k));
  }
  world_ = &world;
  version_ = world.structureVersion();
}

bool ColliderGround::Ground(Track& t, const NavBox& box, std::uint64_t frame) const {
  if (!t.seen || frame != t.frame) {
    // Motion counts over frames in a row: after a gap (the collider was off, or no one asked)
    // it starts again from where the collider was last seen, as if it had rested there.
    if (!t.seen || frame != t.frame + 1) t.now = Motion{t.seen ? t.now.box : box, 0, t.seen ? t.now.box : box, false};
    t.before = t.now;
    t.seen = true;
    t.frame = frame;
  }
  const Motion& before = t.before;
  Motion& now = t.now;
  now.box = box;
  if (NavBoxesNear(box, before.box, kNavStillTolerance * cellSize_)) {
    now = Motion{box, 0, box, false};
    return true;
  }
  now.moving = before.moving + 1;
  now.rest = before.rest;
  now.away = before.away || (now.moving >= 2 && !NavBoxesNear(box, before.rest, cellSize_));
  return !now.away;
}

// What can change without a change of structure (a collider's trigger flag, a body turning
// kinematic, a modifier's flag, shapes and transforms) is read afresh each time.
void ColliderGround::Collect(std::vector<NavBox>& out) {
  Runtime* engine = Runtime::CurrentOrNull();
  if (!engine) return;
  World& world = engine->Part<World>();
  if (world_ != &world || version_ != world.structureVersion()) Gather(world);
  const std::uint64_t frame = Time::frameCount();
  for (Candidate& k : candidates_) {
    const Collider& col = *k.collider;
    if (!col.enabled() || col.isTrigger) continue;
    if (k.body && !k.body->isKinematic) continue;
    bool leftOut = false;
    for (const NavMeshModifier* m : k.modifiers) leftOut = leftOut || (m->enabled() && m->ignoreFromBuild);
    if (leftOut) continue;
    NavBox box;
    if (!ColliderBoxOf(col, box)) continue;
    if (Ground(k.track, box, frame)) out.push_back(box);
  }
}

}  // namespace hp
