// Physics components and queries: colliders (box, sphere, capsule; solid or trigger), rigid
// bodies, the records handed to trigger and collision hooks, and ray casts. The Bullet side lives
// in physics_world.h/.cpp; nothing here includes Bullet.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "platform/scene/object.h"

namespace hp {

class PhysicsWorld;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0.f};
  glm::vec3 extents{0.f};  // half the size

  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.f; }
  bool Contains(const glm::vec3& p) const;
  bool Intersects(const Bounds& other) const;
};

// The shape a collider stands for, in its own frame and before the object's scale.
struct ColliderShape {
  enum class Kind : std::uint8_t { None, Box, Sphere, Capsule };
  Kind kind = Kind::None;
  glm::vec3 size{0.f};  // box
  float radius = 0.f;   // sphere, capsule
  float height = 0.f;   // capsule, end to end
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ColliderShape&) const = default;
};

// A collider joins the physics world while it is enabled and its object is active. A solid
// collider under a dynamic rigidbody is part of that body; any other collider follows its
// object's transform (and those of its parents), scale included.
//
// Hooks, after each fixed step: OnTriggerEnter/Exit when two shapes start or stop overlapping,
// one of them a trigger and at least one with a rigidbody (kinematic counts); OnCollisionEnter
// when a solid contact with a dynamic body begins. The live behaviours of both objects hear it,
// and so does the body's object when the collider sits on a child of it. A collider that leaves
// (disabled, switched off, destroyed) ends its overlaps there and then, with OnTriggerExit.
class Collider : public Behaviour {
 public:
  Collider() = default;
  ~Collider() override;

  glm::vec3 center{0.f};  // offset of the shape in the object's frame
  bool isTrigger = false;

  // World-space box around the shape as the transform stands now.
  Bounds bounds() const;
  // The enabled Rigidbody on this object or the nearest ancestor that has one.
  Rigidbody* attachedRigidbody() const;
  virtual ColliderShape shape() const { return {}; }

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<Collider>& c) {
    c.Field("center", &Collider::center);
    c.Field("isTrigger", &Collider::isTrigger);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;  // set while this collider is in a physics world
  std::uint32_t slot_ = 0;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.f};
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
  }
  static void Describe(ClassInfo<BoxCollider>& c) {
    c.Base<Collider>();
    c.Field("size", &BoxCollider::size);
  }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
  }
  static void Describe(ClassInfo<SphereCollider>& c) {
    c.Base<Collider>();
    c.Field("radius", &SphereCollider::radius);
  }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included
  int direction = 1;   // 0 x, 1 y, 2 z
  ColliderShape shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
  }
  static void Describe(ClassInfo<CapsuleCollider>& c) {
    c.Base<Collider>();
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    c.Field("direction", &CapsuleCollider::direction);
  }
};

// A body the physics step moves (dynamic), or one moved by its transform that pushes dynamic
// bodies and sets off triggers (kinematic). Field changes take effect at the next fixed step.
class Rigidbody : public Behaviour {
 public:
  // Bit flags of `constraints`.
  enum Constraint : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };

  Rigidbody() = default;
  ~Rigidbody() override;

  float mass = 1.f;
  float drag = 0.f;  // linear: speed loses drag * dt of itself each step
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  glm::vec3 velocity{0.f};  // written by each step; set it to change the body's speed
  int constraints = None;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<Rigidbody>& c) {
    c.Field("mass", &Rigidbody::mass);
    c.Field("drag", &Rigidbody::drag);
    c.Field("angularDrag", &Rigidbody::angularDrag);
    c.Field("useGravity", &Rigidbody::useGravity);
    c.Field("isKinematic", &Rigidbody::isKinematic);
    c.Field("velocity", &Rigidbody::velocity);
    c.Field("constraints", &Rigidbody::constraints);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  std::uint32_t slot_ = 0;
};

// Handed to OnCollisionEnter: what this object hit and where.
struct Collision {
  Ref<Collider> collider;      // the other collider
  Ref<Rigidbody> rigidbody;    // its body, if any
  Ref<GameObject> gameObject;  // its object
  glm::vec3 point{0.f};        // world space
  glm::vec3 normal{0.f};       // from the other collider towards this one
};

struct RaycastHit {
  Ref<Collider> collider;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

// Queries on the running engine's physics world. They see colliders where their objects stand
// at the time of the call.
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The closest hit along the ray; trigger volumes only when `hitTriggers`.
  [[nodiscard]] static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    RaycastHit& hit, bool hitTriggers = false);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = kInfinity, bool hitTriggers = false);
};

}  // namespace hp
