// Colliders as navmesh sources.
#include "platform/nav/collider_sources.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"

namespace hp {
namespace {

bool UnderAgent(const GameObject& g) {
  for (const GameObject* p = &g; p; p = p->parent())
    if (p->GetComponent<NavMeshAgent>()) return true;
  return false;
}

}  // namespace

void CollectColliderSolids(std::vector<NavBox>& out) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  for (Component* c : engine->world().FindComponents(TypeRegistry::Get<Collider>(), false)) {
    auto* col = static_cast<Collider*>(c);
    if (!col->enabled() || col->isTrigger) continue;
    Rigidbody* body = col->attachedRigidbody();
    if (body && !body->isKinematic) continue;
    GameObject& g = col->gameObject();
    if (UnderAgent(g)) continue;
    ColliderShape shape = col->shape();
    glm::vec3 half{0.f};
    switch (shape.kind) {
      case ColliderShape::Kind::Box: half = shape.size * 0.5f; break;
      case ColliderShape::Kind::Sphere: half = glm::vec3(shape.radius); break;
      case ColliderShape::Kind::Capsule:
        half = glm::vec3(shape.radius);
        half[shape.direction] = std::max(shape.radius, shape.height * 0.5f);
        break;
      case ColliderShape::Kind::None: continue;
    }
    glm::mat4 world = g.transform().WorldMatrix();
    glm::vec3 scale{glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))};
    NavBox box;
    box.center = glm::vec3(world * glm::vec4(col->center, 1.f));
    box.halfExtents = half * scale;
    box.rotation = g.transform().rotation();
    out.push_back(box);
  }
}

}  // namespace hp
