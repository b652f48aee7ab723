// Callback lists: what a button, a trigger or a tween completion does, as scene data. Each entry
// names a target object, a component class on it (or "GameObject"), an operation and an optional
// argument; Invoke calls them all in order.
#pragma once
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/reflect/type_registry.h"

namespace hp {

class GameObject;

struct CallbackEntry {
  Ref<GameObject> target;
  std::string component;  // class name; "GameObject" for the object's own operations
  std::string operation;
  Json arg;  // null when the operation takes none
};

class CallbackList {
 public:
  std::vector<CallbackEntry> entries;
  // Code-side listeners, called after the scene's entries.
  std::vector<std::function<void()>> listeners;

  void Invoke() const;
  void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
  bool empty() const { return entries.empty() && listeners.empty(); }
};

// Calls one operation by name on an object: the component of class `component` on `target`, or
// the object itself for "GameObject". False (and a logged warning) when it cannot.
bool CallOperation(GameObject& target, const std::string& component, const std::string& operation, const Json& arg);

template <>
struct Codec<CallbackList> {
  static const char* Name() { return "callback list"; }
  static void Decode(const Json& j, CallbackList& v, DecodeContext& ctx);
  static Json Encode(const CallbackList& v);
};

}  // namespace hp
