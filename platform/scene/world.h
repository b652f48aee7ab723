// The world: the loaded scene and the persistent objects, the behaviour lists that the frame
// walks, activation, end-of-frame destruction, and the timed calls and routines of behaviours.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/scheduler.h"

namespace hp {

class Scene {
 public:
  Scene(World& world, std::string name) : world_(world), name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  World& world() const { return world_; }
  bool live() const { return live_; }

  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  std::vector<GameObject*> Roots() const;
  // Every object, parents before children, in the order they were created.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  GameObject* FindPath(const std::string& path) const;  // "/Root/Child"

 private:
  friend class World;
  friend class GameObject;
  World& world_;
  std::string name_;
  bool live_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Scene* activeScene() const { return active_.get(); }
  Scene& persistentScene() { return *persistent_; }
  Scheduler& scheduler() { return scheduler_; }

  // Takes over a fully built scene: the old one is destroyed (persistent objects stay), then
  // OnCreate and OnEnable run for the new scene's active behaviours, in file order.
  void Activate(std::unique_ptr<Scene> scene);
  // Moves an object (and its children) out of the loaded scene so that scene loads keep it.
  void MakePersistent(GameObject& go);

  void Destroy(GameObject& go);  // at the end of the frame
  void Destroy(Component& c);
  void FlushDestroyed();

  // Frame phases, in the order the engine runs them.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();

  // Lookups over the loaded scene and the persistent objects.
  GameObject* FindWithTag(const std::string& tag) const;  // active objects only
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  std::vector<Component*> FindComponents(const TypeInfo& type, bool includeInactive) const;
  // The list FindComponents gives, kept until the next change of structure: the frame asks for
  // the same few types again and again while objects rarely come and go. Good until the next
  // object or component is made, moved, switched on or off, enabled or disabled or destroyed, so
  // a caller that may cause one of those while it walks the list takes FindComponents' copy.
  const std::vector<Component*>& LiveComponents(const TypeInfo& type, bool includeInactive = false) const;
  // Counts those changes of structure; a cache over the world keeps the count it was made at.
  // Counts are never reused, not even by another world, so a (world, count) pair names one state.
  std::uint64_t structureVersion() const { return structure_; }
  void NoteStructureChange();
  // A change of structure that also changes which objects and components the world holds (made,
  // destroyed, moved between scenes), as opposed to one that only switches some on or off or
  // moves them in the hierarchy: lists that take in the inactive ones are kept across the latter.
  void NoteMembershipChange();
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : FindComponents(TypeRegistry::Get<T>(), includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  GameObject* FindPath(const std::string& path) const;
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  std::size_t behaviourCount() const { return behaviours_.size(); }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Scene;
  void RegisterBehaviour(Behaviour* b);
  void Activated(GameObject& root);    // root just became active in the hierarchy
  void Deactivated(GameObject& root);  // root just stopped being active in the hierarchy
  void RunActivation(const std::vector<GameObject*>& objects);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void DestroyNow(std::vector<GameObject*> roots);
  static void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
  // Hands `root` and everything below it to the scene `to`, which owns them from then on.
  static void MoveSubtree(GameObject& root, Scene& to);

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Behaviour*> behaviours_;  // creation order; compacted at the end of the frame
  // Where in behaviours_ the live ones were when liveVersion_ last stood at liveIndexVersion_;
  // the version moves on whenever a behaviour comes, goes, or turns live or not.
  std::vector<std::size_t> liveIndex_;
  std::uint64_t liveVersion_ = 1;
  std::uint64_t liveIndexVersion_ = 0;
  template <class Hook>
  void RunLiveBehaviours(Hook hook);
  std::vector<Behaviour*> pendingStart_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponents_;
  Scheduler scheduler_;
  std::uint64_t structure_ = 0;
  std::uint64_t members_ = 0;  // the stamp of the last change of membership
  struct KeptList {
    std::uint64_t version = 0;
    std::vector<Component*> components;
  };
  mutable std::unordered_map<const TypeInfo*, KeptList> kept_[2];  // [includeInactive]
};

}  // namespace hp

namespace hp {
// Shorthands for game code.
inline void Destroy(GameObject& go) { go.world().Destroy(go); }
inline void DontDestroyOnLoad(GameObject& go) { go.world().MakePersistent(go); }
}  // namespace hp
