// The level's solid colliders as walkable geometry for the navmesh.
#pragma once
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace hp {

// Every enabled, solid collider of an active object that stands still or is moved by its
// transform (no rigidbody, or a kinematic one), as a world-space box. Colliders of characters
// (under a NavMeshAgent) and of dynamic bodies are not ground.
void CollectColliderSolids(std::vector<NavBox>& out);

}  // namespace hp
