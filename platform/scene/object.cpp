// Transforms, objects and behaviours: hierarchy, activation and the behaviour-side calls into
// the world's scheduler.
#include "platform/scene/object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace hp {

// ---- Transform ------------------------------------------------------------------------------
Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

// Brings the cached world matrix up to date, parents first, so that the parent's version is
// current before it is compared. For example, the first call leaves version_ at 1, a second one
// with nothing changed returns early, and moving the parent changes its version, so this matrix is
// made again.
void Transform::Refresh() const {
  const GameObject* parentObject = owner_.parent();
  const Transform* p = parentObject ? &parentObject->transform() : nullptr;
  if (p) p->Refresh();
  if (made_ && p == madeParent_ && (!p || p->version_ == madeParentVersion_) && localPosition == madePosition_ &&
      localRotation == madeRotation_ && localScale == madeScale_)
    return;
  const glm::mat4 local = LocalMatrix();
  const glm::mat4 world = p ? p->world_ * local : local;
  madePosition_ = localPosition;
  madeRotation_ = localRotation;
  madeScale_ = localScale;
  madeParent_ = p;
  madeParentVersion_ = p ? p->version_ : 0;
  // A write of the same values (a motor that sets its rotation every frame) is not a move.
  if (!made_ || world != world_) ++version_;
  world_ = world;
  made_ = true;
}

glm::mat4 Transform::WorldMatrix() const {
  Refresh();
  return world_;
}

glm::vec3 Transform::position() const { return glm::vec3(WorldMatrix()[3]); }

// Sets the local position that lands on `world`: with a parent at x = 3, unrotated and unscaled,
// world x = 5 gives local x = 2. The parent's matrix must have an inverse, so no axis of it may be
// scaled to 0.
void Transform::SetPosition(const glm::vec3& world) {
  Transform* p = parent();
  localPosition = p ? glm::vec3(glm::inverse(p->WorldMatrix()) * glm::vec4(world, 1.f)) : world;
}

// Multiplies the local rotations from this object up to the root, each parent on the left. Scale
// does not enter, unlike in the world matrix, so the result stays a pure rotation.
glm::quat Transform::rotation() const {
  glm::quat q = localRotation;
  for (GameObject* p = owner_.parent(); p; p = p->parent()) q = p->transform().localRotation * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  Transform* p = parent();
  localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }
// Forward is +z, as in the level files.
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0.f, 0.f, 1.f); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(WorldMatrix() * glm::vec4(local, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1.f));
}

// ---- Component ------------------------------------------------------------------------------
Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::typeName() const { return type_->name; }
GameObject* OwnerOf(const Component* c) { return c ? &c->gameObject() : nullptr; }

// ---- Behaviour ------------------------------------------------------------------------------
void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  GameObject& go = gameObject();
  go.world().NoteStructureChange();
  // Without a live scene, or under an inactive object, just the flag changes and the world is not
  // asked to enable or disable anything.
  if (!go.scene() || !go.scene()->live() || !go.activeInHierarchy()) return;
  if (on)
    go.world().EnableBehaviour(*this);
  else
    go.world().DisableBehaviour(*this);
}

void Behaviour::Invoke(const std::string& name, float delay, std::function<void()> fn) {
  gameObject().world().scheduler().Invoke(*this, name, delay, 0.f, false, std::move(fn));
}
void Behaviour::InvokeRepeating(const std::string& name, float first, float every, std::function<void()> fn) {
  gameObject().world().scheduler().Invoke(*this, name, first, every, true, std::move(fn));
}
void Behaviour::Invoke(const std::string& operation, float delay) {
  const OperationInfo* op = type().Operation(operation);
  // The operation must take no argument, since the later call passes null for it.
  if (!op || op->arg != ArgKind::None) {
    Log::Error(typeName() + " has no operation \"" + operation + "\" without arguments to call later");
    return;
  }
  const TypeInfo* t = &type();
  // The operation's name is also the timer's key, so CancelInvoke(operation) reaches this call.
  // The captured `this` relies on timed calls ending with the behaviour's object.
  Invoke(operation, delay, [this, op, t] { op->call(t->fromComponent(this), nullptr); });
}
void Behaviour::CancelInvoke(const std::string& name) { gameObject().world().scheduler().CancelInvoke(*this, name); }
void Behaviour::CancelInvoke() { gameObject().world().scheduler().CancelAllInvokes(*this); }
bool Behaviour::IsInvoking(const std::string& name) const {
  return gameObject().world().scheduler().IsInvoking(*this, name);
}
void Behaviour::StartRoutine(Routine routine) { StartRoutine(std::string(), std::move(routine)); }
void Behaviour::StartRoutine(const std::string& name, Routine routine) {
  if (!gameObject().activeInHierarchy()) {
    Log::Warning("routine \"" + name + "\" not started: " + gameObject().Path() + " is inactive");
    return;
  }
  gameObject().world().scheduler().StartRoutine(*this, name, std::move(routine));
}
void Behaviour::StopRoutine(const std::string& name) { gameObject().world().scheduler().StopRoutine(*this, name); }
void Behaviour::StopAllRoutines() { gameObject().world().scheduler().StopAllRoutines(*this); }
bool Behaviour::IsRoutineRunning(const std::string& name) const {
  return gameObject().world().scheduler().IsRoutineRunning(*this, name);
}

// ---- GameObject -----------------------------------------------------------------------------
GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Worked out before the flag changes. Under an inactive parent the object's effective state is
  // the same either way, so the flag is stored and the world is not told to activate or deactivate
  // it.
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  bool live = scene_ && scene_->live() && parentActive && !destroyPending_;
  activeSelf_ = on;
  world_.NoteStructureChange();
  if (!live) return;
  if (on)
    world_.Activated(*this);
  else
    world_.Deactivated(*this);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Checked before anything is changed, so a throw leaves the hierarchy as it was.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("an object cannot become its own descendant");
  // Both are read while the old parent is still linked; afterwards they would describe the new
  // place.
  glm::mat4 world = transform_.WorldMatrix();
  bool wasActive = activeInHierarchy();
  world_.NoteStructureChange();
  // Makes the next Refresh rebuild the matrix and raise the version, even if the object ends up
  // where it was.
  transform_.made_ = false;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (newParent && newParent->scene_ != scene_ && newParent->scene_ && scene_) {
    // Ownership follows the parent's scene, so that the object lives and dies with it.
    World::MoveSubtree(*this, *newParent->scene_);
  }
  if (worldPositionStays) {
    // The old world matrix is expressed in the new parent's space and split into position,
    // rotation and scale. Skew is dropped, so a rotated child under an unevenly scaled parent may
    // not keep its shape exactly.
    glm::mat4 local = newParent ? glm::inverse(newParent->transform_.WorldMatrix()) * world : world;
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::quat rotation;
    glm::decompose(local, transform_.localScale, rotation, transform_.localPosition, skew, perspective);
    transform_.localRotation = glm::normalize(rotation);
  }
  bool nowActive = activeInHierarchy();
  // Comes last, so that the world is told once the links, scene and transform are final, and just
  // when the effective state changed.
  if (scene_ && scene_->live() && wasActive != nowActive) {
    if (nowActive)
      world_.Activated(*this);
    else
      world_.Deactivated(*this);
  }
}

GameObject* GameObject::Find(const std::string& relativePath) const {
  const GameObject* at = this;
  std::size_t start = 0;
  // `<=` lets a path that ends in '/' finish with an empty part. Empty parts and "." stay on the
  // same object, so "a//b" equals "a/b" and an empty path gives the object itself; ".." above a
  // root gives null.
  while (at && start <= relativePath.size()) {
    std::size_t slash = relativePath.find('/', start);
    std::string part = relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty() && part != ".") {
      const GameObject* next = nullptr;
      if (part == "..")
        next = at->parent_;
      else
        for (GameObject* c : at->children_)
          if (c->name == part) {
            next = c;
            break;
          }
      at = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  std::string path;
  for (const GameObject* g = this; g; g = g->parent_) path = "/" + g->name + path;
  return path;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.isComponent) throw std::invalid_argument(type.name + " is not a component");
  std::unique_ptr<Component> c = type.create();
  c->owner_ = this;
  c->type_ = &type;
  // The raw pointer stays good if OnCreate adds more components: the vector may move its
  // unique_ptrs, but not the components they own.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_.NoteMembershipChange();
  if (scene_ && scene_->live()) {
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
      world_.RegisterBehaviour(b);
      if (activeInHierarchy() && !destroyPending_) {
        // Set before the hook runs. enabled_ is read after it, so a behaviour that disables itself
        // in OnCreate is not enabled here.
        b->created_ = true;
        b->OnCreate();
        if (b->enabled_) world_.EnableBehaviour(*b);
      }
    }
  }
  return raw;
}

Component* GameObject::GetComponent(const std::string& typeName) const {
  const TypeInfo* t = TypeRegistry::Find(typeName);
  // A registered name goes by isInstance, which can also accept a component whose own class name
  // differs; an unregistered one needs the exact name. The first match in the order of adding
  // wins.
  for (auto& c : components_)
    if (t ? t->isInstance(c.get()) : c->typeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace hp
