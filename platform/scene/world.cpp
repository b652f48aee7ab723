// World: activation rules, the start/update/late-update walks and end-of-frame destruction.
#include "platform/scene/world.h"

#include <algorithm>
#include <atomic>

#include "platform/core/log.h"

namespace hp {

// ---- Scene ----------------------------------------------------------------------------------
Scene::~Scene() = default;

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(world_, name);
  GameObject* raw = go.get();
  raw->scene_ = this;
  objects_.push_back(std::move(go));
  world_.NoteMembershipChange();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  if (live_ && raw->activeInHierarchy()) world_.Activated(*raw);
  return raw;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->parent_) roots.push_back(o.get());
  return roots;
}

GameObject* Scene::FindPath(const std::string& path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  std::size_t slash = path.find('/', 1);
  std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  for (auto& o : objects_)
    if (!o->parent_ && o->name == root && !o->destroyPending_)
      return slash == std::string::npos ? o.get() : o->Find(path.substr(slash + 1));
  return nullptr;
}

// ---- World ----------------------------------------------------------------------------------
World::World() : persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad")) {
  persistent_->live_ = true;
  NoteMembershipChange();
}

namespace {
std::atomic<std::uint64_t> worldStructureStamps{0};
}  // namespace

void World::NoteStructureChange() { structure_ = ++worldStructureStamps; }

void World::NoteMembershipChange() {
  structure_ = ++worldStructureStamps;
  members_ = structure_;
}

World::~World() {
  scheduler_.Clear();
  behaviours_.clear();
  pendingStart_.clear();
  active_.reset();
  persistent_.reset();
}

void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (GameObject* c : root.children_) CollectSubtree(*c, out);
}

void World::RegisterBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  ++liveVersion_;
}

void World::EnableBehaviour(Behaviour& b) {
  if (b.live_) return;
  b.live_ = true;
  ++liveVersion_;
  b.OnEnable();
  if (!b.started_ && !b.queuedStart_) {
    b.queuedStart_ = true;
    pendingStart_.push_back(&b);
  }
}

void World::DisableBehaviour(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  ++liveVersion_;
  b.OnDisable();
}

// Two passes over the newly active objects: every OnCreate first, then every OnEnable, so that
// singletons registered in OnCreate exist before any OnEnable looks for them. Each check is made
// when the behaviour is reached, because an earlier hook may have switched objects off.
void World::Activated(GameObject& root) {
  std::vector<GameObject*> objects;
  CollectSubtree(root, objects);
  RunActivation(objects);
}

void World::RunActivation(const std::vector<GameObject*>& objects) {
  for (GameObject* g : objects)
    for (std::size_t i = 0; i < g->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(g->components_[i].get()))
        if (!b->created_ && g->activeInHierarchy() && !g->destroyPending_) {
          b->created_ = true;
          b->OnCreate();
        }
  for (GameObject* g : objects)
    for (std::size_t i = 0; i < g->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(g->components_[i].get()))
        if (b->created_ && b->enabled_ && g->activeInHierarchy() && !g->destroyPending_) EnableBehaviour(*b);
}

void World::Deactivated(GameObject& root) {
  std::vector<GameObject*> objects;
  CollectSubtree(root, objects);
  for (GameObject* g : objects)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        if (b->live_) DisableBehaviour(*b);
        scheduler_.StopAllRoutines(*b);
      }
}

void World::Activate(std::unique_ptr<Scene> scene) {
  NoteMembershipChange();
  if (active_) {
    std::vector<GameObject*> roots = active_->Roots();
    DestroyNow(roots);
    active_.reset();
  }
  active_ = std::move(scene);
  active_->live_ = true;
  for (auto& o : active_->objects_)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RegisterBehaviour(b);
  std::vector<GameObject*> objects;
  for (GameObject* root : active_->Roots())
    if (root->activeSelf_) CollectSubtree(*root, objects);
  RunActivation(objects);
}

void World::MakePersistent(GameObject& go) {
  GameObject* root = &go;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == persistent_.get()) return;
  MoveSubtree(*root, *persistent_);
}

void World::MoveSubtree(GameObject& root, Scene& to) {
  to.world().NoteMembershipChange();
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  for (GameObject* g : subtree) {
    auto& from = g->scene_->objects_;
    auto it = std::find_if(from.begin(), from.end(), [g](auto& p) { return p.get() == g; });
    if (it == from.end()) continue;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    g->scene_ = &to;
    to.objects_.push_back(std::move(owned));
  }
}

void World::Destroy(GameObject& go) { destroyQueue_.push_back(&go); }
void World::Destroy(Component& c) { destroyComponents_.push_back(&c); }

void World::FlushDestroyed() {
  if (!destroyComponents_.empty()) {
    NoteMembershipChange();
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      GameObject& g = c->gameObject();
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->live_) DisableBehaviour(*b);
        if (b->created_) b->OnDestroy();
        std::erase(behaviours_, b);
        std::erase(pendingStart_, b);
        ++liveVersion_;
      }
      std::erase_if(g.components_, [c](auto& p) { return p.get() == c; });
      NoteMembershipChange();  // a list made by one of the hooks above held it
    }
  }
  if (destroyQueue_.empty()) return;
  std::vector<GameObject*> roots;
  auto queue = std::move(destroyQueue_);
  destroyQueue_.clear();
  for (auto& ref : queue)
    if (GameObject* g = ref.get()) roots.push_back(g);
  DestroyNow(roots);
}

void World::DestroyNow(std::vector<GameObject*> roots) {
  // Drop roots whose ancestor is also going: the ancestor takes them along.
  std::vector<GameObject*> all;
  for (GameObject* r : roots)
    if (!r->destroyPending_) CollectSubtree(*r, all);
  std::vector<GameObject*> unique;
  for (GameObject* g : all)
    if (!g->destroyPending_) {
      g->destroyPending_ = true;
      unique.push_back(g);
    }
  if (unique.empty()) return;
  const std::uint64_t membersBefore = members_, structureBefore = structure_;
  NoteMembershipChange();
  const std::uint64_t goingStamp = structure_;
  std::vector<Behaviour*> dying;
  for (GameObject* g : unique)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) dying.push_back(b);
  for (Behaviour* b : dying)
    if (b->live_) DisableBehaviour(*b);
  for (Behaviour* b : dying) {
    if (b->created_) b->OnDestroy();
    scheduler_.StopAllRoutines(*b);
    scheduler_.CancelAllInvokes(*b);
  }
  std::sort(dying.begin(), dying.end());
  auto isDying = [&](Behaviour* b) { return std::binary_search(dying.begin(), dying.end(), b); };
  std::erase_if(behaviours_, isDying);
  std::erase_if(pendingStart_, isDying);
  ++liveVersion_;
  // What is going, taken out of the lists the frame keeps rather than those made again: a scene
  // switch destroys a few objects (the copies of the persistent ones) at the end of its frame, and
  // making every list again would walk the whole level scene in the level's first frame. A list
  // can be mended when it was good before the hooks above or was made during them (leaving out
  // what is going), and the hooks changed nothing else.
  std::vector<KeptList*> mended[2];
  if (structure_ == goingStamp) {
    std::vector<const Component*> gone;
    for (GameObject* g : unique)
      for (auto& c : g->components_) gone.push_back(c.get());
    std::sort(gone.begin(), gone.end());
    for (int inactive = 0; inactive < 2; ++inactive)
      for (auto& [type, kept] : kept_[inactive]) {
        if (kept.version != (inactive ? membersBefore : structureBefore) && kept.version != goingStamp) continue;
        std::erase_if(kept.components,
                      [&](const Component* c) { return std::binary_search(gone.begin(), gone.end(), c); });
        mended[inactive].push_back(&kept);
      }
  }
  std::vector<GameObject*> sorted = unique;
  std::sort(sorted.begin(), sorted.end());
  auto goes = [&](GameObject* g) { return std::binary_search(sorted.begin(), sorted.end(), g); };
  for (GameObject* g : unique)
    if (g->parent_ && !goes(g->parent_)) std::erase(g->parent_->children_, g);
  for (Scene* s : {active_.get(), persistent_.get()})
    if (s) std::erase_if(s->objects_, [&](auto& p) { return goes(p.get()); });
  NoteMembershipChange();
  for (int inactive = 0; inactive < 2; ++inactive)
    for (KeptList* kept : mended[inactive]) kept->version = inactive ? members_ : structure_;
  scheduler_.Compact();
}

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Behaviour*> batch;
  batch.swap(pendingStart_);
  for (Behaviour* b : batch) {
    b->queuedStart_ = false;
    if (b->started_) continue;
    if (!b->live_) continue;  // started when it is next enabled
    b->started_ = true;
    b->Start();
  }
}

// The same walk as over every behaviour in creation order, calling the live and started ones,
// but over the list of those that were live: the behaviours of switched-off levels cost nothing.
// The list holds while no behaviour comes, goes or changes liveness; once a hook changes that,
// the plain walk takes over after the behaviour it has reached. Indexing, not iterators: hooks
// may add behaviours, which wait for the next frame.
template <class Hook>
void World::RunLiveBehaviours(Hook hook) {
  if (liveIndexVersion_ != liveVersion_) {
    liveIndex_.clear();
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
      if (behaviours_[i]->live_) liveIndex_.push_back(i);
    liveIndexVersion_ = liveVersion_;
  }
  const std::size_t n = behaviours_.size();
  std::size_t next = 0;
  for (std::size_t k = 0; k < liveIndex_.size(); ++k) {
    const std::size_t i = liveIndex_[k];
    next = i + 1;
    Behaviour* b = behaviours_[i];
    if (b->live_ && b->started_) hook(*b);
    if (liveIndexVersion_ != liveVersion_) break;
  }
  if (liveIndexVersion_ == liveVersion_) return;
  for (std::size_t i = next; i < n && i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->live_ && b->started_) hook(*b);
  }
}

void World::RunUpdates() {
  RunLiveBehaviours([](Behaviour& b) { b.Update(); });
}

void World::RunLateUpdates() {
  RunLiveBehaviours([](Behaviour& b) { b.LateUpdate(); });
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  for (Scene* s : {active_.get(), persistent_.get()})
    if (s)
      for (std::size_t i = 0; i < s->objects_.size(); ++i)
        if (!s->objects_[i]->destroyPending_) fn(*s->objects_[i]);
}

namespace {

// The objects active in the hierarchy, in lookup order, as of one state of one world: tags are
// read afresh at each lookup (they are plain fields), but which objects are live is kept until
// the structure changes. Stamps are never reused, so (world, stamp) names the state.
struct WorldLiveObjects {
  const World* world = nullptr;
  std::uint64_t stamp = 0;
  std::vector<GameObject*> objects;
};

const std::vector<GameObject*>& LiveObjectsOf(const World& world) {
  thread_local WorldLiveObjects kept;
  if (kept.world != &world || kept.stamp != world.structureVersion()) {
    kept.objects.clear();
    world.ForEachObject([&](GameObject& g) {
      if (g.activeInHierarchy()) kept.objects.push_back(&g);
    });
    kept.world = &world;
    kept.stamp = world.structureVersion();
  }
  return kept.objects;
}

}  // namespace

GameObject* World::FindWithTag(const std::string& tag) const {
  for (GameObject* g : LiveObjectsOf(*this))
    if (g->tag == tag) return g;
  return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* g : LiveObjectsOf(*this))
    if (g->tag == tag) out.push_back(g);
  return out;
}

std::vector<Component*> World::FindComponents(const TypeInfo& type, bool includeInactive) const {
  return LiveComponents(type, includeInactive);
}

const std::vector<Component*>& World::LiveComponents(const TypeInfo& type, bool includeInactive) const {
  KeptList& kept = kept_[includeInactive ? 1 : 0][&type];
  // Switching objects on or off changes only the list of live ones.
  const std::uint64_t version = includeInactive ? members_ : structure_;
  if (kept.version == version) return kept.components;
  kept.components.clear();
  auto take = [&](const GameObject& g) {
    for (auto& c : g.components_)
      if (type.isInstance(c.get())) kept.components.push_back(c.get());
  };
  // The live ones come from the kept list of live objects, which every type asked for after a
  // change shares: one walk of the world per change rather than one per type, and none of the
  // objects of levels that are switched off.
  if (includeInactive)
    ForEachObject(take);
  else
    for (const GameObject* g : LiveObjectsOf(*this)) take(*g);
  kept.version = version;
  return kept.components;
}

GameObject* World::FindPath(const std::string& path) const {
  if (active_)
    if (GameObject* g = active_->FindPath(path)) return g;
  return persistent_->FindPath(path);
}

}  // namespace hp
