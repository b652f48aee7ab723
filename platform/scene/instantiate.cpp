// Run-time copies of objects.
#include "platform/scene/instantiate.h"

#include <map>

#include "platform/core/log.h"
#include "platform/reflect/codecs.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

// Copies an object tree in two passes. CopyTree creates the objects with their names, tags and
// local transforms, and records them in the plan by original and by original path. Instantiate
// then adds the components and decodes each from its original's encoded fields, when every object
// that a reference may name already exists.
struct CopyPlan {
  std::map<const GameObject*, GameObject*> copyOf;
  std::map<std::string, GameObject*> copyByPath;
};

GameObject* CopyTree(Scene& scene, const GameObject& from, GameObject* parent, CopyPlan& plan, bool root) {
  GameObject* to = scene.CreateObject(from.name, parent);
  // The root is built switched off, so that no hook runs before every field and reference is
  // in place; it is switched on at the end.
  to->SetActive(root ? false : from.activeSelf());
  to->tag = from.tag;
  to->transform().localPosition = from.transform().localPosition;
  to->transform().localRotation = from.transform().localRotation;
  to->transform().localScale = from.transform().localScale;
  plan.copyOf[&from] = to;
  plan.copyByPath[from.Path()] = to;
  for (const GameObject* child : from.children()) CopyTree(scene, *child, to, plan, false);
  return to;
}

}  // namespace

GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
  Scene* scene = parent ? parent->scene() : original.world().activeScene();
  if (!scene) {
    Log::Error("cannot copy \"" + original.name + "\": no scene is loaded");
    return nullptr;
  }
  CopyPlan plan;
  GameObject* root = CopyTree(*scene, original, parent, plan, true);

  std::vector<LoadIssue> issues;
  std::vector<std::function<void()>> fixups;
  DecodeContext ctx;
  ctx.file = "(copy of " + original.Path() + ")";
  ctx.issues = &issues;
  ctx.fixups = &fixups;
  ctx.findObject = [&plan, scene](const std::string& path, GameObject*) -> GameObject* {
    // A path inside the original tree leads to the matching copy; any other is looked up in the
    // destination scene.
    if (auto it = plan.copyByPath.find(path); it != plan.copyByPath.end()) return it->second;
    return scene->FindPath(path);
  };
  for (auto& [from, to] : plan.copyOf) {
    for (const auto& c : from->components()) {
      const TypeInfo& type = c->type();
      Component* copy = to->AddComponent(type);
      ctx.object = to->Path();
      type.DecodeObject(type.fromComponent(copy),
                        type.EncodeObject(type.fromComponent(const_cast<Component*>(c.get()))), ctx);
      if (auto* b = dynamic_cast<Behaviour*>(copy))
        if (auto* ob = dynamic_cast<const Behaviour*>(c.get())) b->SetEnabled(ob->enabled());
    }
  }
  // Run after the loop, because a deferred check may look for a component that is added late in
  // it, as callback lists do.
  for (auto& f : fixups) f();
  for (auto& i : issues) Log::Warning("copy of " + original.Path() + ": " + i.ToString());

  // Replaces the pose copied from the original while the root is still off, so hooks run at
  // switch-on find the final one.
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  root->SetActive(original.activeSelf());
  return root;
}

}  // namespace hp
