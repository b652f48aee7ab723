// The level's solid colliders as walkable geometry for the navmesh.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace hp {

class Collider;
class Rigidbody;
class NavMeshModifier;
class World;

// Every enabled, solid collider of an active object that stands still or is moved by its
// transform (no rigidbody, or a kinematic one), as a world-space box. Colliders of characters
// (under a NavMeshAgent) and of dynamic bodies are not ground.
void CollectColliderSolids(std::vector<NavBox>& out);

// The same boxes, for a caller that asks every frame: which colliders may be ground is worked
// out again only when the world's objects or components have changed, so a frame costs a look
// at each live collider and nothing for the objects of levels that are switched off.
class ColliderGround {
 public:
  void Collect(std::vector<NavBox>& out);

 private:
  struct Candidate {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;                // the one attachedRigidbody() finds, if any
    std::vector<NavMeshModifier*> modifiers;  // on the object and above it
  };
  void Gather(World& world);
  const World* world_ = nullptr;
  std::uint64_t version_ = 0;
  std::vector<Candidate> candidates_;
};

}  // namespace hp
