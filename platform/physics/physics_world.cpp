// The physics module on Bullet: the records that tie colliders and bodies to Bullet objects, the
// fixed step (transforms in, step, poses out), trigger and contact bookkeeping, and ray casts.
//
// Every collider is one of three roles. A solid collider under a dynamic body is a child of that
// body's compound shape. Any other collider is a Bullet object of its own: static when no body
// holds it, kinematic ("follower") when a body does, moved from its transform in both cases.
// Bullet's own group/mask filter cannot say "at least one side has a body and at least one side
// is a trigger or dynamic", so a filter callback on the pair cache says it from bits kept in each
// object's user index.
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace hp {
namespace {

// A solid contact begins when the shapes come this close (Bullet keeps points a little apart).
constexpr float kContactOffset = 0.01f;
// Resting contacts flicker: Bullet drops a compound child's contacts as soon as the boxes part by
// a hair. A contact missing for this many steps and then back is the same contact.
constexpr int kContactGraceSteps = 2;
constexpr float kMaxRayLength = 1e5f;
// Bullet rounds a box's edges by its margin wherever it is not tested box against box (sphere
// against box, rays, GJK): its default of 0.04 would let a sphere come almost 3 cm into a corner
// unnoticed. Spheres and capsules keep their whole radius as margin, which is what GJK needs.
constexpr float kBoxMargin = 0.002f;
constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;

// Bits of a Bullet object's user index, read by the pair filter.
enum ObjectBits : int { kTrigger = 1, kHasBody = 2, kDynamic = 4, kIsBody = 8 };

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat Glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// What a world transform is made of: the object's own local values, then those of each ancestor
// up to the root (or to the body's object). When none changed, the world transform did not either
// and nothing has to be recomputed: one compare per step for the usual object at the root.
struct Link {
  Handle object;
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
};

struct Chain {
  const GameObject* parent = nullptr;  // compared only, never followed
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
  std::vector<Link> above;  // from the parent up
};

// The ancestors' part of Refresh, for objects that have any.
bool RefreshAbove(Chain& chain, const GameObject* p, const GameObject* stop, bool& relinked) {
  bool changed = false;
  std::size_t i = 0;
  for (const GameObject* n = p; n && n != stop; n = n->parent(), ++i) {
    const Transform& nt = n->transform();
    if (i == chain.above.size()) chain.above.emplace_back();
    Link& l = chain.above[i];
    if (l.object == n->handle() && l.position == nt.localPosition && l.rotation == nt.localRotation &&
        l.scale == nt.localScale)
      continue;
    if (!(l.object == n->handle())) relinked = true;
    l = Link{n->handle(), nt.localPosition, nt.localRotation, nt.localScale};
    changed = true;
  }
  if (i != chain.above.size()) {
    chain.above.resize(i);
    relinked = true;
  }
  return changed;
}

// Brings the cache up to date from `g` up to `stop` (exclusive). Returns whether anything
// changed; `relinked` is set when the objects themselves changed, as after SetParent.
inline bool Refresh(Chain& chain, const GameObject& g, const GameObject* stop, bool& relinked) {
  const Transform& t = g.transform();
  bool changed = false;
  if (chain.position != t.localPosition || chain.rotation != t.localRotation || chain.scale != t.localScale) {
    chain.position = t.localPosition;
    chain.rotation = t.localRotation;
    chain.scale = t.localScale;
    changed = true;
  }
  const GameObject* p = g.parent();
  if (p != chain.parent) {
    chain.parent = p;
    relinked = true;
  }
  if (p != stop || !chain.above.empty()) changed |= RefreshAbove(chain, p, stop, relinked);
  return changed || relinked;
}

struct Pose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
};

Pose Decompose(const glm::mat4& m, const glm::vec3& offset) {
  Pose p;
  p.position = glm::vec3(m * glm::vec4(offset, 1.f));
  glm::vec3 axis[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  for (int i = 0; i < 3; ++i) {
    p.scale[i] = glm::length(axis[i]);
    if (p.scale[i] > 1e-12f) {
      axis[i] /= p.scale[i];
    } else {
      axis[i] = glm::vec3(0.f);
      axis[i][i] = 1.f;
    }
  }
  // A mirrored transform keeps its mirror in the scale, so that the rotation stays a rotation.
  if (glm::dot(glm::cross(axis[0], axis[1]), axis[2]) < 0.f) {
    axis[0] = -axis[0];
    p.scale.x = -p.scale.x;
  }
  p.rotation = glm::normalize(glm::quat_cast(glm::mat3(axis[0], axis[1], axis[2])));
  return p;
}

// Where a shape offset by `offset` in the object's frame stands in the world.
Pose PoseOf(const GameObject& g, const glm::vec3& offset) {
  const Transform& t = g.transform();
  if (g.parent()) return Decompose(t.WorldMatrix(), offset);
  // At the root the local values are the world ones; no matrices needed.
  Pose p;
  p.rotation = glm::normalize(t.localRotation);
  p.scale = t.localScale;
  p.position = t.localPosition + p.rotation * (t.localScale * offset);
  return p;
}

btTransform ToBt(const Pose& p) { return btTransform(Bt(p.rotation), Bt(p.position)); }

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const glm::vec3& worldScale) {
  const glm::vec3 k = glm::abs(worldScale);
  switch (s.kind) {
    case ColliderShape::Kind::None:
      return nullptr;
    case ColliderShape::Kind::Box: {
      const glm::vec3 half = glm::max(glm::abs(s.size) * k * 0.5f, glm::vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(Bt(half));
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(std::abs(s.radius) * std::max({k.x, k.y, k.z}), kMinExtent));
    case ColliderShape::Kind::Capsule: {
      const int up = std::clamp(s.direction, 0, 2);
      const float r = std::max(std::abs(s.radius) * std::max(k[(up + 1) % 3], k[(up + 2) % 3]), kMinExtent);
      const float between = std::max(0.f, std::abs(s.height) * k[up] - 2.f * r);  // caps' centres
      if (up == 0) return std::make_unique<btCapsuleShapeX>(r, between);
      if (up == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
      return std::make_unique<btCapsuleShape>(r, between);
    }
  }
  return nullptr;
}

// Speed kept per step, as drag is meant: v *= 1 - drag * dt. Bullet damps by (1 - d)^dt.
float DragToDamping(float drag, float dt) {
  const float kept = std::clamp(1.f - std::max(drag, 0.f) * dt, 0.f, 1.f);
  return 1.f - std::pow(kept, 1.f / dt);
}

glm::vec3 LinearFactor(int c) {
  return {c & Rigidbody::FreezePositionX ? 0.f : 1.f, c & Rigidbody::FreezePositionY ? 0.f : 1.f,
          c & Rigidbody::FreezePositionZ ? 0.f : 1.f};
}
glm::vec3 AngularFactor(int c) {
  return {c & Rigidbody::FreezeRotationX ? 0.f : 1.f, c & Rigidbody::FreezeRotationY ? 0.f : 1.f,
          c & Rigidbody::FreezeRotationZ ? 0.f : 1.f};
}

// Pairs worth a narrow-phase test: never two parts of one body, never two bodiless colliders,
// and then any trigger, or a solid pair with a dynamic side.
bool Wants(const btCollisionObject* a, const btCollisionObject* b) {
  if (a->getUserIndex2() != 0 && a->getUserIndex2() == b->getUserIndex2()) return false;
  const int bits = a->getUserIndex() | b->getUserIndex();
  if (!(bits & kHasBody)) return false;
  if (bits & kTrigger) return true;
  return (bits & kDynamic) != 0;
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return Wants(static_cast<const btCollisionObject*>(p0->m_clientObject),
                 static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Bullet skips pairs of sleeping objects; static colliders are kept asleep so that the step does
// not refresh their boxes, and a trigger on one must still be tested against a kinematic mover.
class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override { return Wants(a, b); }
};

enum class Role : std::uint8_t { Static, Follower, Member };

struct BodyRec;

struct ColliderRec {
  Collider* collider = nullptr;  // a registered collider takes itself out before it goes
  BodyRec* body = nullptr;       // the body holding it, if any
  Role role = Role::Static;
  bool placed = false;         // in Bullet (a collider without a shape is not)
  bool pendingAttach = false;  // its body went away while objects were being torn down
  bool trigger = false;        // what Bullet was built from
  ColliderShape shape;
  glm::vec3 center{0.f};
  glm::vec3 scale{1.f};
  std::unique_ptr<btCollisionShape> btShape;
  std::unique_ptr<btRigidBody> object;             // static colliders and followers
  btTransform local = btTransform::getIdentity();  // members: place in the body's compound
  Chain chain;
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  int id = 0;
  bool dynamic = false;
  std::unique_ptr<btCompoundShape> compound;  // dynamic only
  std::unique_ptr<btRigidBody> body;          // dynamic only
  std::vector<ColliderRec*> attached;         // every collider this body holds
  std::vector<ColliderRec*> members;          // solid ones, in compound order
  // What Bullet was last told.
  float mass = 0.f, drag = 0.f, angularDrag = 0.f;
  bool useGravity = false;
  int constraints = 0;
  glm::vec3 velocity{0.f};
  Chain chain;
};

struct Pair {
  Ref<Collider> a, b;  // a's handle sorts first
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // from b towards a
  std::uint64_t ka = 0, kb = 0;
  int missed = 0;  // steps in a row a touching pair has not been seen
  bool operator<(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
  bool SameAs(const Pair& o) const { return ka == o.ka && kb == o.kb; }
};

std::uint64_t Key(const Handle& h) { return (std::uint64_t{h.index} << 32) | h.generation; }

struct Event {
  enum class Kind : std::uint8_t { Enter, Exit, Contact } kind = Kind::Enter;
  Ref<Collider> a, b;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
};

// Calls `fn` on every live behaviour of the collider's object and, when its body is elsewhere
// (a child collider of a body), on the body's object too.
template <class F>
void Tell(Collider& c, F&& fn) {
  auto tellObject = [&](GameObject& go) {
    // By index: a hook may add components.
    for (std::size_t i = 0; i < go.components().size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go.components()[i].get()); b && b->isActiveAndEnabled()) fn(*b);
  };
  GameObject& go = c.gameObject();
  tellObject(go);
  if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &go) tellObject(rb->gameObject());
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* object;
    int child;
    float fraction;
    btVector3 normal;
  };
  bool triggers = false;
  std::vector<Hit>* all = nullptr;  // null: keep the closest only
  Hit closest{nullptr, -1, 1.f, btVector3(0, 0, 0)};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || !(o->getUserIndex() & kTrigger);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Hit h{r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction,
          normalInWorldSpace ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal};
    m_collisionObject = r.m_collisionObject;
    if (all) {
      all->push_back(h);
      return m_closestHitFraction;
    }
    closest = h;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

}  // namespace

// ---- the Bullet side ------------------------------------------------------------------------
struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& o) : owner(o) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders are refreshed by us when they move, not every step by Bullet.
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& slot : colliders) {
      if (slot.rec->object) world.removeRigidBody(slot.rec->object.get());
      slot.rec->collider->physics_ = nullptr;
    }
    for (auto& b : bodies) {
      if (b->body) world.removeRigidBody(b->body.get());
      b->rb->physics_ = nullptr;
    }
  }

  PhysicsWorld& owner;
  PairFilter filter;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // Collider::slot_ indexes this. The pointers beside the record let the sync walk fetch what it
  // reads a few colliders ahead.
  struct Slot {
    std::unique_ptr<ColliderRec> rec;
    const Collider* collider;
    const GameObject* object;
  };
  std::vector<Slot> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;  // Rigidbody::slot_ indexes this
  int nextBodyId = 0;

  // Overlapping trigger pairs and touching solid pairs as of the last step, sorted.
  std::vector<Pair> triggers, touches;
  std::vector<Pair> nextTriggers, nextTouches, keptTouches;  // kept to reuse their storage
  std::vector<Event> events;
  bool dispatching = false;
  bool stepping = false;  // inside Step, before Bullet's own step
  std::vector<ColliderRec*> scratch;
  std::vector<RayCallback::Hit> rayHits;

  // ---- records ------------------------------------------------------------------------------
  ColliderRec& RecOf(Collider& c) { return *colliders[c.slot_].rec; }
  BodyRec& RecOf(Rigidbody& rb) { return *bodies[rb.slot_]; }

  // The collider a contact or ray hit on `o` stands for; `child` is the compound index.
  static ColliderRec* RecOf(const btCollisionObject* o, int child) {
    if (!(o->getUserIndex() & kIsBody)) return static_cast<ColliderRec*>(o->getUserPointer());
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    return child >= 0 && child < static_cast<int>(b->members.size()) ? b->members[child] : b->members.front();
  }

  // The nearest body on the collider's object or above that is in this world.
  BodyRec* FindBody(const Collider& c) {
    for (const GameObject* g = &c.gameObject(); g; g = g->parent())
      for (const auto& comp : g->components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->physics_ == &owner) return &RecOf(*rb);
    return nullptr;
  }

  void Attach(ColliderRec& r, BodyRec* b) {
    r.body = b;
    if (b) b->attached.push_back(&r);
  }
  void Detach(ColliderRec& r) {
    if (r.body) std::erase(r.body->attached, &r);
    r.body = nullptr;
  }

  static int BitsOf(const ColliderRec& r) {
    int bits = r.trigger ? kTrigger : 0;
    if (r.body) bits |= kHasBody;
    return bits;
  }

  static Pose BodyPose(const BodyRec& b) { return PoseOf(b.rb->gameObject(), glm::vec3(0.f)); }

  // Local place of a member in its body's compound.
  static btTransform Relative(const Pose& body, const Pose& collider) {
    const glm::quat inv = glm::inverse(body.rotation);
    return btTransform(Bt(glm::normalize(inv * collider.rotation)), Bt(inv * (collider.position - body.position)));
  }

  // Puts the collider into Bullet as its role says.
  void Place(ColliderRec& r) {
    Collider& c = *r.collider;
    r.trigger = c.isTrigger;
    r.shape = c.shape();
    r.center = c.center;
    r.role = !r.body ? Role::Static : (r.body->dynamic && !r.trigger) ? Role::Member : Role::Follower;
    r.chain = Chain{};
    bool relinked = false;
    Refresh(r.chain, c.gameObject(), r.role == Role::Member ? &r.body->rb->gameObject() : nullptr, relinked);
    const Pose pose = PoseOf(c.gameObject(), r.center);
    r.scale = pose.scale;
    r.btShape = MakeShape(r.shape, r.scale);
    if (!r.btShape) return;
    r.placed = true;
    if (r.role == Role::Member) {
      r.local = Relative(BodyPose(*r.body), pose);
      r.body->members.push_back(&r);
      RebuildCompound(*r.body);
      return;
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, r.btShape.get());
    r.object = std::make_unique<btRigidBody>(info);
    int flags = r.object->getCollisionFlags();
    if (r.role == Role::Follower)
      flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    r.object->setUserPointer(&r);
    r.object->setUserIndex(BitsOf(r));
    r.object->setUserIndex2(r.body ? r.body->id : 0);
    const btTransform t = ToBt(pose);
    r.object->setWorldTransform(t);
    r.object->setInterpolationWorldTransform(t);
    world.addRigidBody(r.object.get());
    // Followers stay awake: Bullet works out their speed from each move, for pushing bodies.
    if (r.role == Role::Follower) r.object->forceActivationState(DISABLE_DEACTIVATION);
  }

  void Unplace(ColliderRec& r) {
    if (r.placed) {
      if (r.object) {
        world.removeRigidBody(r.object.get());
        r.object.reset();
      } else if (r.role == Role::Member && r.body) {
        std::erase(r.body->members, &r);
        RebuildCompound(*r.body);  // before the child shape goes
      }
    }
    r.btShape.reset();
    r.placed = false;
  }

  // Works out which body holds the collider now; moves it in Bullet, or re-makes it when its
  // body, role or trigger flag changed.
  void Reattach(ColliderRec& r) {
    Collider& c = *r.collider;
    BodyRec* b = FindBody(c);
    const Role role = !b ? Role::Static : (b->dynamic && !c.isTrigger) ? Role::Member : Role::Follower;
    const bool same = !r.pendingAttach && b == r.body && role == r.role && c.isTrigger == r.trigger &&
                      c.shape().kind == r.shape.kind && r.placed == (r.shape.kind != ColliderShape::Kind::None);
    if (same) {
      bool relinked = false;
      Refresh(r.chain, c.gameObject(), role == Role::Member ? &b->rb->gameObject() : nullptr, relinked);
      if (role == Role::Member) {
        if (RePoseMember(r, BodyPose(*b)))
          RebuildCompound(*b);
        else
          UpdateBodyShape(*b);
      } else {
        RePose(r);
      }
      return;
    }
    Unplace(r);
    Detach(r);
    Attach(r, b);
    r.pendingAttach = false;
    Place(r);
  }

  // New pose (and shape, when its size or scale changed) of a static collider or follower.
  void RePose(ColliderRec& r) {
    if (!r.placed) return;
    Collider& c = *r.collider;
    const ColliderShape s = c.shape();
    r.center = c.center;
    const Pose pose = PoseOf(c.gameObject(), r.center);
    if (!(s == r.shape) || pose.scale != r.scale) {
      r.shape = s;
      r.scale = pose.scale;
      auto shape = MakeShape(s, pose.scale);
      r.object->setCollisionShape(shape.get());
      r.btShape = std::move(shape);
      // Cached contact algorithms were made for the old shape.
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(r.object->getBroadphaseHandle(), &dispatcher);
    }
    r.object->setWorldTransform(ToBt(pose));
    // The step refreshes the boxes of awake objects itself; a static one, or a query before the
    // step, needs it now.
    if (r.role == Role::Static || !stepping) world.updateSingleAabb(r.object.get());
  }

  // New place of a member in its body; true when its shape had to be re-made (the compound then
  // has to be rebuilt).
  bool RePoseMember(ColliderRec& r, const Pose& body) {
    Collider& c = *r.collider;
    const ColliderShape s = c.shape();
    r.center = c.center;
    const Pose pose = PoseOf(c.gameObject(), r.center);
    r.local = Relative(body, pose);
    if (s == r.shape && pose.scale == r.scale) {
      BodyRec& b = *r.body;
      for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
        if (b.compound->getChildShape(i) == r.btShape.get()) b.compound->updateChildTransform(i, r.local, false);
      return false;
    }
    r.shape = s;
    r.scale = pose.scale;
    r.btShape = MakeShape(s, pose.scale);
    return true;
  }

  // ---- bodies -------------------------------------------------------------------------------
  void RebuildCompound(BodyRec& b) {
    if (!b.body) return;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    for (ColliderRec* m : b.members) compound->addChildShape(m->local, m->btShape.get());
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    if (b.body->getBroadphaseHandle())
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
    UpdateBodyShape(b);
  }

  // After members moved within the body: its box and its mass spread follow.
  void UpdateBodyShape(BodyRec& b) {
    if (!b.body) return;
    b.compound->recalculateLocalAabb();
    UpdateMass(b);
    if (b.body->getBroadphaseHandle()) world.updateSingleAabb(b.body.get());
  }

  void UpdateMass(BodyRec& b) {
    const float mass = std::max(b.rb->mass, kMinMass);
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a body with no shape spins like a small ball
    if (b.members.size() == 1)
      b.members.front()->btShape->calculateLocalInertia(mass, inertia);
    else if (!b.members.empty())
      b.compound->calculateLocalInertia(mass, inertia);
    b.body->setMassProps(mass, inertia);
    b.body->setGravity(b.body->getGravity());  // the weight follows the mass
    b.body->updateInertiaTensor();
    b.mass = b.rb->mass;
  }

  void ApplyParams(BodyRec& b, bool force) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const float dt = Time::fixedDeltaTime();
    if (force || rb.mass != b.mass) UpdateMass(b);
    if (force || rb.useGravity != b.useGravity) {
      b.useGravity = rb.useGravity;
      body.setGravity(rb.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }
    if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
      body.setDamping(DragToDamping(rb.drag, dt), DragToDamping(rb.angularDrag, dt));
    }
    const bool refactor = force || rb.constraints != b.constraints;
    const glm::vec3 lin = LinearFactor(rb.constraints);
    if (refactor) {
      b.constraints = rb.constraints;
      body.setLinearFactor(Bt(lin));
      body.setAngularFactor(Bt(AngularFactor(rb.constraints)));
      body.setAngularVelocity(body.getAngularVelocity() * Bt(AngularFactor(rb.constraints)));
    }
    // Bullet scales forces and impulses by the factors but moves by the speed as it is, so a
    // frozen axis must not keep any speed.
    if (refactor || rb.velocity != b.velocity) {
      const glm::vec3 v = rb.velocity * lin;
      body.setLinearVelocity(Bt(v));
      b.velocity = v;
      rb.velocity = v;
    }
  }

  void MakeBodyObject(BodyRec& b) {
    b.dynamic = !b.rb->isKinematic;
    b.chain = Chain{};
    bool relinked = false;
    Refresh(b.chain, b.rb->gameObject(), nullptr, relinked);
    if (!b.dynamic) return;
    b.compound = std::make_unique<btCompoundShape>();
    const float mass = std::max(b.rb->mass, kMinMass);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), btVector3(0.1f, 0.1f, 0.1f) * mass);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kIsBody | kHasBody | kDynamic);
    b.body->setUserIndex2(b.id);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const btTransform t = ToBt(BodyPose(b));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    world.addRigidBody(b.body.get());
    // Sleeping would need waking on every change made from game code; scenes have few bodies.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    ApplyParams(b, true);
  }

  void DropBodyObject(BodyRec& b) {
    if (b.body) world.removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
  }

  // Takes the body's colliders out of Bullet; `rewalk` finds their new holders at once, else at
  // the next sync (while objects are torn down their parents may already be gone).
  std::vector<ColliderRec*> Release(BodyRec& b) {
    std::vector<ColliderRec*> held = std::move(b.attached);
    b.attached.clear();
    for (ColliderRec* r : held) {
      Unplace(*r);
      r->body = nullptr;
      r->pendingAttach = true;
    }
    b.members.clear();
    return held;
  }

  // Colliders under a newly enabled body may now belong to it.
  void Claim(BodyRec& b) {
    for (Collider* c : b.rb->gameObject().GetComponentsInChildren<Collider>())
      if (c->physics_ == &owner) Reattach(RecOf(*c));
  }

  void SwitchKind(BodyRec& b) {
    std::vector<ColliderRec*> held = Release(b);
    DropBodyObject(b);
    MakeBodyObject(b);
    for (ColliderRec* r : held) Reattach(*r);
  }

  // ---- sync ---------------------------------------------------------------------------------
  void Sync() {
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      if (i + kAhead < colliders.size()) {
        const Slot& next = colliders[i + kAhead];
        __builtin_prefetch(next.rec.get());
        __builtin_prefetch(next.collider);
        __builtin_prefetch(reinterpret_cast<const char*>(next.collider) + 64);
        __builtin_prefetch(&next.object->transform());
      }
      ColliderRec& r = *colliders[i].rec;
      if (r.role == Role::Member && !r.pendingAttach) continue;  // its body looks after it
      Collider& c = *r.collider;
      const ColliderShape s = c.shape();
      if (r.pendingAttach || c.isTrigger != r.trigger || s.kind != r.shape.kind) {
        Reattach(r);
        continue;
      }
      bool relinked = false;
      const bool moved = Refresh(r.chain, c.gameObject(), nullptr, relinked);
      if (relinked) {
        Reattach(r);
      } else if (moved || !(s == r.shape) || c.center != r.center) {
        RePose(r);
      }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i]);
  }

  void SyncBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic == b.dynamic) return SwitchKind(b);
    if (!b.dynamic) return;
    ApplyParams(b, false);
    bool relinked = false;
    const bool teleported = Refresh(b.chain, rb.gameObject(), nullptr, relinked);
    const Pose pose = teleported ? BodyPose(b) : Pose{};
    if (teleported) {
      const btTransform t = ToBt(pose);
      b.body->setWorldTransform(t);
      b.body->setInterpolationWorldTransform(t);
    }
    scratch.clear();
    bool rebuild = false, moved = false;
    for (ColliderRec* m : b.members) {
      Collider& c = *m->collider;
      const ColliderShape s = c.shape();
      if (c.isTrigger != m->trigger || s.kind != m->shape.kind) {
        scratch.push_back(m);
        continue;
      }
      bool memberRelinked = false;
      const bool memberMoved = Refresh(m->chain, c.gameObject(), &rb.gameObject(), memberRelinked);
      if (memberRelinked) {
        scratch.push_back(m);
      } else if (teleported || memberMoved || !(s == m->shape) || c.center != m->center) {
        // A teleport may carry a new scale, which reaches the members' sizes.
        rebuild |= RePoseMember(*m, teleported ? pose : BodyPose(b));
        moved = true;
      }
    }
    if (rebuild)
      RebuildCompound(b);
    else if (moved)
      UpdateBodyShape(b);
    else if (teleported)
      world.updateSingleAabb(b.body.get());
    // Reattaching changes the member list, so it waits until the walk is over.
    for (std::size_t i = 0; i < scratch.size(); ++i) Reattach(*scratch[i]);
  }

  void WriteBack() {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.dynamic) continue;
      const btTransform& t = b.body->getWorldTransform();
      Transform& tr = b.rb->transform();
      tr.SetPosition(Glm(t.getOrigin()));
      tr.SetRotation(Glm(t.getRotation()));
      // Our own write is not a teleport.
      b.chain.position = tr.localPosition;
      b.chain.rotation = tr.localRotation;
      b.velocity = Glm(b.body->getLinearVelocity());
      b.rb->velocity = b.velocity;
    }
  }

  // ---- events -------------------------------------------------------------------------------
  static Pair MakePair(ColliderRec& a, ColliderRec& b, const btManifoldPoint& pt) {
    Pair p;
    p.a = a.collider;
    p.b = b.collider;
    p.ka = Key(p.a.handle());
    p.kb = Key(p.b.handle());
    p.point = Glm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    p.normal = Glm(pt.m_normalWorldOnB);
    if (p.kb < p.ka) {
      std::swap(p.a, p.b);
      std::swap(p.ka, p.kb);
      p.normal = -p.normal;
    }
    return p;
  }

  static void SortUnique(std::vector<Pair>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](const Pair& x, const Pair& y) { return x.SameAs(y); }), v.end());
  }

  // Reads this step's contacts: Bullet has run the narrow phase on every candidate pair the
  // filter let through, so a manifold point at or below zero distance is a real overlap.
  void Gather() {
    nextTriggers.clear();
    nextTouches.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (!points) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      const bool trigger = ((o0->getUserIndex() | o1->getUserIndex()) & kTrigger) != 0;
      const bool compound = ((o0->getUserIndex() | o1->getUserIndex()) & kIsBody) != 0;
      std::vector<Pair>& out = trigger ? nextTriggers : nextTouches;
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > (trigger ? 0.f : kContactOffset)) continue;
        ColliderRec* a = RecOf(o0, pt.m_index0);
        ColliderRec* b = RecOf(o1, pt.m_index1);
        if (!a || !b) continue;
        out.push_back(MakePair(*a, *b, pt));
        if (!compound) break;  // one point is enough when each side is one collider
      }
      // Kept points are only moved along with the shapes, and may claim an overlap for a
      // while after the shapes have parted; a trigger has no use for them, so each step starts
      // from fresh ones.
      if (trigger) m->clearManifold();
    }
    SortUnique(nextTriggers);
    SortUnique(nextTouches);

    // Both lists are sorted: one merge finds what began and what ended.
    std::size_t i = 0, j = 0;
    while (i < nextTriggers.size() || j < triggers.size()) {
      if (j == triggers.size() || (i < nextTriggers.size() && nextTriggers[i] < triggers[j])) {
        Queue(Event::Kind::Enter, nextTriggers[i++]);
      } else if (i == nextTriggers.size() || triggers[j] < nextTriggers[i]) {
        Queue(Event::Kind::Exit, triggers[j++]);
      } else {
        ++i;
        ++j;
      }
    }
    triggers.swap(nextTriggers);

    keptTouches.clear();
    for (i = 0, j = 0; i < nextTouches.size() || j < touches.size();) {
      if (j == touches.size() || (i < nextTouches.size() && nextTouches[i] < touches[j])) {
        Queue(Event::Kind::Contact, nextTouches[i]);
        keptTouches.push_back(nextTouches[i++]);
      } else if (i == nextTouches.size() || touches[j] < nextTouches[i]) {
        if (++touches[j].missed <= kContactGraceSteps) keptTouches.push_back(touches[j]);
        ++j;
      } else {
        keptTouches.push_back(nextTouches[i++]);
        ++j;
      }
    }
    touches.swap(keptTouches);
  }

  void Queue(Event::Kind kind, const Pair& p) { events.push_back(Event{kind, p.a, p.b, p.point, p.normal}); }

  // Delivers the queued events. Hooks may switch colliders off (their exits join the queue and
  // are delivered in this same walk), move objects or start new ones.
  void Dispatch() {
    if (dispatching) return;
    dispatching = true;
    struct Done {
      Impl& impl;
      ~Done() {
        impl.events.clear();
        impl.dispatching = false;
      }
    } done{*this};
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      switch (e.kind) {
        case Event::Kind::Enter:
          Tell(*a, [&](Behaviour& h) { h.OnTriggerEnter(*b); });
          Tell(*b, [&](Behaviour& h) { h.OnTriggerEnter(*a); });
          break;
        case Event::Kind::Exit:
          Tell(*a, [&](Behaviour& h) { h.OnTriggerExit(*b); });
          Tell(*b, [&](Behaviour& h) { h.OnTriggerExit(*a); });
          break;
        case Event::Kind::Contact: {
          Collision onA{b, b->attachedRigidbody(), &b->gameObject(), e.point, e.normal};
          Tell(*a, [&](Behaviour& h) { h.OnCollisionEnter(onA); });
          Collision onB{a, a->attachedRigidbody(), &a->gameObject(), e.point, -e.normal};
          Tell(*b, [&](Behaviour& h) { h.OnCollisionEnter(onB); });
          break;
        }
      }
    }
  }

  // Ends the pairs of a collider that leaves; their exits are queued when `notify`.
  void EndPairs(const Handle& h, bool notify) {
    const std::uint64_t k = Key(h);
    std::erase_if(triggers, [&](const Pair& p) {
      if (p.ka != k && p.kb != k) return false;
      if (notify) Queue(Event::Kind::Exit, p);
      return true;
    });
    std::erase_if(touches, [&](const Pair& p) { return p.ka == k || p.kb == k; });
  }

  // ---- rays ---------------------------------------------------------------------------------
  bool Ray(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, bool hitTriggers,
           std::vector<RayCallback::Hit>* all, RayCallback::Hit& closest, glm::vec3& dir, float& length) {
    const float len = glm::length(direction);
    if (!(len > 0.f) || !(maxDistance > 0.f)) return false;
    Sync();
    dir = direction / len;
    length = std::min(maxDistance, kMaxRayLength);
    RayCallback cb;
    cb.triggers = hitTriggers;
    cb.all = all;
    world.rayTest(Bt(origin), Bt(origin + dir * length), cb);
    closest = cb.closest;
    return cb.hasHit();
  }

  bool ToHit(const RayCallback::Hit& h, const glm::vec3& origin, const glm::vec3& dir, float length, RaycastHit& out) {
    ColliderRec* r = RecOf(h.object, h.child);
    if (!r) return false;
    out.collider = r->collider;
    out.distance = h.fraction * length;
    out.point = origin + dir * out.distance;
    const glm::vec3 n = Glm(h.normal);
    out.normal = glm::length(n) > 0.f ? glm::normalize(n) : n;
    return true;
  }
};

// ---- PhysicsWorld ---------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Runtime& engine) : impl_(std::make_unique<Impl>(*this)) {
  engine.AddPhaseHandler(Runtime::Phase::FixedStep, Runtime::Rank::Physics, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step() {
  Impl& m = *impl_;
  m.stepping = true;
  m.Sync();
  m.stepping = false;
  // One step of exactly the fixed time: no sub-steps, no interpolation.
  m.world.stepSimulation(Time::fixedDeltaTime(), 0, Time::fixedDeltaTime());
  m.WriteBack();
  m.Gather();
  m.Dispatch();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) {
  RayCallback::Hit closest{};
  glm::vec3 dir;
  float length = 0.f;
  if (!impl_->Ray(origin, direction, maxDistance, hitTriggers, nullptr, closest, dir, length)) return false;
  return impl_->ToHit(closest, origin, dir, length, hit);
}

std::size_t PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::vector<RaycastHit>& hits, bool hitTriggers) {
  auto& all = impl_->rayHits;
  all.clear();
  RayCallback::Hit closest{};
  glm::vec3 dir;
  float length = 0.f;
  if (!impl_->Ray(origin, direction, maxDistance, hitTriggers, &all, closest, dir, length)) return 0;
  std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
  std::size_t added = 0;
  for (const auto& h : all) {
    RaycastHit out;
    if (impl_->ToHit(h, origin, dir, length, out)) {
      hits.push_back(out);
      ++added;
    }
  }
  return added;
}

glm::vec3 PhysicsWorld::gravity() const { return Glm(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  impl_->world.setGravity(Bt(g));
  for (auto& b : impl_->bodies)
    if (b->body && b->useGravity) b->body->setGravity(Bt(g));
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::Add(Collider& c) {
  if (c.physics_) return;
  Impl& m = *impl_;
  c.physics_ = this;
  c.slot_ = static_cast<std::uint32_t>(m.colliders.size());
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  ColliderRec& r = *rec;
  m.colliders.push_back({std::move(rec), &c, &c.gameObject()});
  m.Attach(r, m.FindBody(c));
  m.Place(r);
}

void PhysicsWorld::Remove(Collider& c, bool notify) {
  if (c.physics_ != this) return;
  Impl& m = *impl_;
  ColliderRec& r = m.RecOf(c);
  m.Unplace(r);
  m.Detach(r);
  m.EndPairs(c.handle(), notify);
  const std::uint32_t slot = c.slot_;
  if (slot + 1 != m.colliders.size()) {
    std::swap(m.colliders[slot], m.colliders.back());
    m.colliders[slot].rec->collider->slot_ = slot;
  }
  m.colliders.pop_back();
  c.physics_ = nullptr;
  if (notify) m.Dispatch();
}

void PhysicsWorld::Add(Rigidbody& rb) {
  if (rb.physics_) return;
  Impl& m = *impl_;
  rb.physics_ = this;
  rb.slot_ = static_cast<std::uint32_t>(m.bodies.size());
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->id = ++m.nextBodyId;
  BodyRec& b = *rec;
  m.bodies.push_back(std::move(rec));
  m.MakeBodyObject(b);
  m.Claim(b);
}

void PhysicsWorld::Remove(Rigidbody& rb, bool notify) {
  if (rb.physics_ != this) return;
  Impl& m = *impl_;
  BodyRec& b = m.RecOf(rb);
  std::vector<ColliderRec*> held = m.Release(b);
  m.DropBodyObject(b);
  const std::uint32_t slot = rb.slot_;
  if (slot + 1 != m.bodies.size()) {
    std::swap(m.bodies[slot], m.bodies.back());
    m.bodies[slot]->rb->slot_ = slot;
  }
  m.bodies.pop_back();
  rb.physics_ = nullptr;
  // While objects are torn down the hierarchy may be half gone: the next sync sorts them out.
  if (notify)
    for (ColliderRec* r : held) m.Reattach(*r);
}

}  // namespace hp
