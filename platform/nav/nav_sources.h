// Scene components that feed the navmesh: NavMeshSurfaceBox (a box to walk on) and
// NavMeshObstacle (a box that carves the mesh). Both are boxes in their object's space and follow
// the object: moving one re-bakes the mesh in the next frame that needs it.
#pragma once
#include <glm/glm.hpp>

#include "platform/nav/nav_mesh.h"
#include "platform/scene/object.h"

namespace hp {

// World-space box of `center`/`size` given in the object's space (scale included).
NavBox NavBoxOf(const Transform& transform, const glm::vec3& center, const glm::vec3& size);

// Leaves the colliders of its object (and of the objects below it) out of the navmesh while it is
// enabled: ground that no one can reach, such as the slab under a diorama, only costs bake time.
class NavMeshModifier : public Behaviour {
 public:
  bool ignoreFromBuild = true;
  static void Describe(ClassInfo<NavMeshModifier>& c) { c.Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild); }
};

// Walkable geometry for levels and tests that have no colliders to bake from.
class NavMeshSurfaceBox : public Behaviour {
 public:
  glm::vec3 center{0.f};
  glm::vec3 size{1.f};

  NavBox worldBox() const { return NavBoxOf(transform(), center, size); }
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<NavMeshSurfaceBox>& c) {
    c.Field("center", &NavMeshSurfaceBox::center);
    c.Field("size", &NavMeshSurfaceBox::size);
  }

 private:
  int provider_ = 0;
};

// Blocks agents while enabled. Without `carve` it takes no part in the mesh (agents do not yet
// steer around one another, so an obstacle that does not carve has no effect).
class NavMeshObstacle : public Behaviour {
 public:
  glm::vec3 center{0.f};
  glm::vec3 size{1.f};
  bool carve = true;

  NavBox worldBox() const { return NavBoxOf(transform(), center, size); }
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<NavMeshObstacle>& c) {
    c.Field("center", &NavMeshObstacle::center);
    c.Field("size", &NavMeshObstacle::size);
    c.Field("carve", &NavMeshObstacle::carve);
  }

 private:
  int provider_ = 0;
};

}  // namespace hp
