// Colliders and rigid bodies on the component side: joining and leaving the engine's physics
// world, world bounds, and the ray cast facade.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace hp {

// Points exactly on a face count as inside, since each axis is compared with <=.
bool Bounds::Contains(const glm::vec3& p) const {
  glm::vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Two boxes overlap when, on all three axes, their centres are no further apart than the two
// extents added. Extents of 1 and 2 with centres 3 apart just touch, which counts.
bool Bounds::Intersects(const Bounds& o) const {
  glm::vec3 d = glm::abs(o.center - center);
  glm::vec3 r = extents + o.extents;
  return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

// ---- Collider -------------------------------------------------------------------------------
Collider::~Collider() {
  if (physics_) physics_->Remove(*this, false);
}

void Collider::OnEnable() { Runtime::Current().Module<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
  if (physics_) physics_->Remove(*this, true);
}

// Climbs from the collider's own object towards the root, so the nearest enabled body wins. A
// disabled body is passed over and the search goes on to the parents.
Rigidbody* Collider::attachedRigidbody() const {
  for (const GameObject* g = &gameObject(); g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const glm::mat4 m = transform().WorldMatrix();
  const ColliderShape s = shape();
  Bounds b;
  b.center = glm::vec3(m * glm::vec4(center, 1.f));
  // The matrix columns are the local axes in world space with scale still in them, so their
  // lengths give the scale per axis.
  const glm::vec3 axis[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  switch (s.kind) {
    case ColliderShape::Kind::None:
      break;
    case ColliderShape::Kind::Box: {
      // Each scaled local axis reaches |axis| * half along every world axis.
      const glm::vec3 half = glm::abs(s.size) * 0.5f;
      // A box of size 2 turned 45° about y reaches 0.707 + 0.707 = 1.414 along x and z, and still
      // 1 along y.
      b.extents = glm::abs(axis[0]) * half.x + glm::abs(axis[1]) * half.y + glm::abs(axis[2]) * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // The largest scale is used for the whole sphere: radius 0.5 under scale (1, 2, 3) gives
      // extents of 1.5 on every axis.
      const float scale = std::max({glm::length(axis[0]), glm::length(axis[1]), glm::length(axis[2])});
      b.extents = glm::vec3(std::abs(s.radius) * scale);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int up = std::clamp(s.direction, 0, 2);
      const float upScale = glm::length(axis[up]);
      const float sideScale = std::max(glm::length(axis[(up + 1) % 3]), glm::length(axis[(up + 2) % 3]));
      const float r = std::abs(s.radius) * sideScale;
      // The height includes both round caps: height 2 and radius 0.5 at scale 1 leave a half
      // segment of 0.5. A height under twice the radius gives 0, a plain sphere.
      const float halfSegment = std::max(0.f, std::abs(s.height) * upScale * 0.5f - r);
      // An up axis scaled to zero has no direction; the zero vector avoids dividing by zero.
      const glm::vec3 dir = upScale > 0.f ? axis[up] / upScale : glm::vec3(0.f);
      b.extents = glm::abs(dir) * halfSegment + glm::vec3(r);
      break;
    }
  }
  return b;
}

// ---- Rigidbody ------------------------------------------------------------------------------
Rigidbody::~Rigidbody() {
  if (physics_) physics_->Remove(*this, false);
}

void Rigidbody::OnEnable() { Runtime::Current().Module<PhysicsWorld>().Add(*this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->Remove(*this, true);
}

// ---- Physics --------------------------------------------------------------------------------
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                      bool hitTriggers) {
  return Runtime::Current().Module<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            bool hitTriggers) {
  // Starts empty on each call, so hits from an earlier cast cannot carry over.
  std::vector<RaycastHit> hits;
  Runtime::Current().Module<PhysicsWorld>().RaycastAll(origin, direction, maxDistance, hits, hitTriggers);
  return hits;
}

HP_COMPONENT(Collider);
HP_COMPONENT(BoxCollider);
HP_COMPONENT(SphereCollider);
HP_COMPONENT(CapsuleCollider);
HP_COMPONENT(Rigidbody);

}  // namespace hp
