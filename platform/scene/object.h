// Scene objects: GameObject with its transform, tag and active state; Component and Behaviour
// (the base of every game class) with the hooks the engine calls.
#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace hp {

class GameObject;
class Scene;
class World;
struct TypeInfo;
class Collider;
struct Collision;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  glm::vec3 localPosition{0.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale{1.f};

  glm::mat4 LocalMatrix() const;
  // Kept from the last call while neither this transform nor a parent has changed: the local
  // values are public and written all over the game, so a change is noticed by comparing them
  // with the ones the matrix was made from, which is a few compares a level instead of a
  // matrix product per parent.
  glm::mat4 WorldMatrix() const;
  // Goes up each time the world matrix comes out different; a reader that keeps the number it
  // saw knows whether the object has moved since (read it after WorldMatrix() or position()).
  std::uint32_t worldVersion() const {
    Refresh();
    return version_;
  }
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const;  // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 forward() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

 private:
  friend class GameObject;
  void Refresh() const;

  GameObject& owner_;
  mutable glm::mat4 world_{1.f};
  mutable glm::vec3 madePosition_{0.f};
  mutable glm::quat madeRotation_{1.f, 0.f, 0.f, 0.f};
  mutable glm::vec3 madeScale_{1.f};
  mutable const Transform* madeParent_ = nullptr;
  mutable std::uint32_t madeParentVersion_ = 0;
  mutable std::uint32_t version_ = 0;
  mutable bool made_ = false;
};

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
};

class Behaviour : public Component {
 public:
  virtual ~Behaviour() = default;

  // Hooks, called by the engine in the order docs/frame-order.md gives.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnPointerDown() {}
  virtual void OnPointerDrag() {}
  virtual void OnPointerUp() {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return live_; }

  // Timed calls, keyed by (this behaviour, name); they end with this behaviour's object.
  void Invoke(const std::string& name, float delay, std::function<void()> fn);
  void InvokeRepeating(const std::string& name, float first, float every, std::function<void()> fn);
  // Calls the operation of that name from the class description.
  void Invoke(const std::string& operation, float delay);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // Deferred routines owned by this behaviour: they run until they return, are stopped, or this
  // behaviour's object is destroyed or deactivated. The first step runs at once.
  void StartRoutine(Routine routine);
  void StartRoutine(const std::string& name, Routine routine);
  void StopRoutine(const std::string& name);
  void StopAllRoutines();
  bool IsRoutineRunning(const std::string& name) const;

 private:
  friend class GameObject;
  friend class World;
  bool enabled_ = true;
  bool created_ = false;  // OnCreate has run
  bool live_ = false;     // OnEnable has run and OnDisable has not since
  bool started_ = false;  // Start has run
  bool queuedStart_ = false;
};

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool CompareTag(const std::string& t) const { return tag == t; }
  bool destroyed() const { return destroyPending_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Keeps the world position, rotation and scale unless told otherwise.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  // A child by name, or a path of names separated by '/'.
  GameObject* Find(const std::string& relativePath) const;
  std::string Path() const;  // "/Root/Child"

  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* AddComponent();
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetComponent(const std::string& typeName) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  World& world_;
  Scene* scene_ = nullptr;
  Transform transform_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace hp

#include "platform/reflect/type_registry.h"
#include "platform/scene/callback_list.h"

namespace hp {
template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(AddComponent(TypeRegistry::Get<T>()));
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
    if (!includeInactive && !g.activeInHierarchy()) return;
    for (auto& c : g.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* child : g.children_) walk(*child);
  };
  walk(*this);
  return out;
}
}  // namespace hp
