// NavMeshSurfaceBox and NavMeshObstacle: each hands its world box to NavSystem while enabled.
#include "platform/nav/nav_sources.h"

#include "platform/core/runtime.h"
#include "platform/nav/nav_system.h"

namespace hp {

HP_COMPONENT(NavMeshSurfaceBox);
HP_COMPONENT(NavMeshObstacle);
HP_COMPONENT(NavMeshModifier);

NavBox NavBoxOf(const Transform& transform, const glm::vec3& center, const glm::vec3& size) {
  const glm::mat4 world = transform.WorldMatrix();
  const glm::vec3 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                        glm::length(glm::vec3(world[2])));
  NavBox box;
  box.center = glm::vec3(world * glm::vec4(center, 1.f));
  box.halfExtents = glm::abs(size) * scale * 0.5f;
  box.rotation = transform.rotation();
  return box;
}

// The providers hold a Ref, not `this`: they are only called while the component is enabled,
// but a Ref costs nothing and cannot dangle.
void NavMeshSurfaceBox::OnEnable() {
  Runtime* e = Runtime::CurrentOrNull();
  if (!e) return;
  provider_ = e->Module<NavSystem>().AddSourceProvider([self = Ref<NavMeshSurfaceBox>(this)](std::vector<NavBox>& out) {
    if (NavMeshSurfaceBox* s = self.get()) out.push_back(s->worldBox());
  });
}

void NavMeshSurfaceBox::OnDisable() {
  if (NavSystem* nav = NavSystem::CurrentIfMade(); nav && provider_) nav->RemoveProvider(provider_);
  provider_ = 0;
}

void NavMeshObstacle::OnEnable() {
  Runtime* e = Runtime::CurrentOrNull();
  if (!e) return;
  provider_ = e->Module<NavSystem>().AddObstacleProvider([self = Ref<NavMeshObstacle>(this)](std::vector<NavBox>& out) {
    if (NavMeshObstacle* o = self.get(); o && o->carve) out.push_back(o->worldBox());
  });
}

void NavMeshObstacle::OnDisable() {
  if (NavSystem* nav = NavSystem::CurrentIfMade(); nav && provider_) nav->RemoveProvider(provider_);
  provider_ = 0;
}

}  // namespace hp
