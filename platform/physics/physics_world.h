// The physics module: one Bullet world per engine, fed by the enabled colliders and rigid bodies,
// stepped at each fixed step, and the source of trigger and collision hooks.
#pragma once
#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/physics/physics.h"

namespace hp {

class Runtime;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Runtime& engine);  // hooks itself into the engine's fixed step
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step of Time::fixedDeltaTime(): transforms in, bodies stepped, poses out, then
  // trigger and collision hooks.
  void Step();
  // Brings Bullet's copy of every collider and body up to date with the transforms and fields.
  void SyncTransforms();

  [[nodiscard]] bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                             bool hitTriggers);
  // Appends every hit, nearest first; returns how many.
  std::size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         std::vector<RaycastHit>& hits, bool hitTriggers);

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);

  std::size_t colliderCount() const;
  std::size_t bodyCount() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  void Add(Collider& c);
  // `notify`: deliver OnTriggerExit for the pairs it was in; false while objects are being torn
  // down, when the other side may be half gone.
  void Remove(Collider& c, bool notify);
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb, bool notify);

  std::unique_ptr<Impl> impl_;
};

}  // namespace hp
