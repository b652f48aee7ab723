// Colliders as navmesh sources.
#include "platform/nav/collider_sources.h"

#include "platform/core/runtime.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

bool UnderAgent(const GameObject& g) {
  for (const GameObject* p = &g; p; p = p->parent())
    if (p->GetComponent<NavMeshAgent>()) return true;
  return false;
}

bool LeftOutOfNavMesh(const GameObject& g) {
  for (const GameObject* p = &g; p; p = p->parent())
    if (const auto* m = p->GetComponent<NavMeshModifier>(); m && m->enabled() && m->ignoreFromBuild) return true;
  return false;
}

}  // namespace

void CollectColliderSolids(std::vector<NavBox>& out) {
  Runtime* engine = Runtime::CurrentOrNull();
  if (!engine) return;
  for (Component* c : engine->Part<World>().FindComponents(TypeRegistry::Get<Collider>(), false)) {
    auto* col = static_cast<Collider*>(c);
    if (!col->enabled() || col->isTrigger) continue;
    Rigidbody* body = col->attachedRigidbody();
    if (body && !body->isKinematic) continue;
    GameObject& g = col->gameObject();
    if (UnderAgent(g) || LeftOutOfNavMesh(g)) continue;
    ColliderShape shape = col->shape();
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
        continue;
    }
    out.push_back(NavBoxOf(g.transform(), col->center, size));
  }
}

}  // namespace hp
