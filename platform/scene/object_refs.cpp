// The parts of the reference codecs (platform/reflect/codecs.h) that look at scene objects: a
// reference is written as the object's path, and read back by finding its component.
#include "platform/scene/object.h"

namespace hp {

std::string ObjectPathOf(const GameObject* go) { return go ? go->Path() : std::string(); }

Component* FindComponentForRef(GameObject* go, const std::string& typeName, const TypeInfo* wanted,
                               const DecodeContext& ctx) {
  const TypeInfo* t = wanted;
  if (!typeName.empty()) {
    t = TypeRegistry::Find(typeName);
    if (!t || !t->isComponent) {
      ctx.Error("no component class \"" + typeName + "\"");
      return nullptr;
    }
  }
  for (auto& c : go->components())
    if (!t || t->isInstance(c.get())) return c.get();
  ctx.Error("\"" + go->Path() + "\" has no " + (t ? t->name : std::string("component")));
  return nullptr;
}

}  // namespace hp
