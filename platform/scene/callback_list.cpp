// Callback lists: reading them from scene data (checked against the class descriptions in the
// second pass) and calling their entries.
#include "platform/scene/callback_list.h"

#include "platform/core/log.h"
#include "platform/scene/object.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

bool ArgMatches(ArgKind kind, const Json& arg) {
  switch (kind) {
    case ArgKind::None:
      return arg.is_null();
    case ArgKind::Bool:
      return arg.is_boolean();
    // In range too: the call converts the value, and out of range that is no number at all.
    case ArgKind::Int:
      return arg.is_number_integer() &&
             (arg.is_number_unsigned() ? arg.get<std::uint64_t>() <= INT_MAX
                                       : arg.get<std::int64_t>() >= INT_MIN && arg.get<std::int64_t>() <= INT_MAX);
    case ArgKind::Float:
      return arg.is_number() && FitsFloat(arg);
    case ArgKind::String:
      return arg.is_string();
  }
  return false;
}

// The operations every object has, whatever its components.
bool CallObjectOperation(GameObject& target, const std::string& operation, const Json& arg, std::string* why) {
  if (operation == "SetActive") {
    if (!arg.is_boolean()) {
      if (why) *why = "GameObject.SetActive takes a bool";
      return false;
    }
    target.SetActive(arg.get<bool>());
    return true;
  }
  if (operation == "Destroy" && arg.is_null()) {
    target.world().Destroy(target);
    return true;
  }
  if (why) *why = "GameObject has no operation \"" + operation + "\"";
  return false;
}

// Every behaviour can be switched on and off from a callback list, as from the scene file.
constexpr const char* kSetEnabled = "SetEnabled";

// Checks an entry without calling it: "" when fine, else what is wrong.
std::string CheckEntry(GameObject& target, const std::string& component, const std::string& operation,
                       const Json& arg) {
  if (component == "GameObject" || component.empty()) {
    if (operation == "SetActive") return arg.is_boolean() ? "" : "GameObject.SetActive takes a bool";
    if (operation == "Destroy") return arg.is_null() ? "" : "GameObject.Destroy takes no argument";
    return "GameObject has no operation \"" + operation + "\"";
  }
  const TypeInfo* t = TypeRegistry::Find(component);
  if (!t) return "no class \"" + component + "\"";
  if (operation == kSetEnabled && t->isBehaviour && !t->Operation(operation)) {
    if (!arg.is_boolean()) return component + ".SetEnabled takes a bool";
    if (!target.GetComponent(component)) return "\"" + target.Path() + "\" has no " + component;
    return "";
  }
  const OperationInfo* op = t->Operation(operation);
  if (!op) return component + " has no operation \"" + operation + "\"";
  if (!ArgMatches(op->arg, arg)) return component + "." + operation + " takes " + ArgKindName(op->arg);
  if (!target.GetComponent(component)) return "\"" + target.Path() + "\" has no " + component;
  return "";
}

}  // namespace

bool CallOperation(GameObject& target, const std::string& component, const std::string& operation, const Json& arg) {
  std::string why;
  if (component == "GameObject" || component.empty()) {
    if (CallObjectOperation(target, operation, arg, &why)) return true;
    Log::Warning(why);
    return false;
  }
  why = CheckEntry(target, component, operation, arg);
  if (!why.empty()) {
    Log::Warning("cannot call " + component + "." + operation + " on " + target.Path() + ": " + why);
    return false;
  }
  Component* c = target.GetComponent(component);
  const TypeInfo* t = TypeRegistry::Find(component);
  if (operation == kSetEnabled && !t->Operation(operation)) {
    static_cast<Behaviour*>(c)->SetEnabled(arg.get<bool>());
    return true;
  }
  // The operation belongs to `component`'s description; call it on that class's view of c.
  t->Operation(operation)->call(t->fromComponent(c), arg);
  return true;
}

void CallbackList::Invoke() const {
  // Copied: a listener may change the list it was called from.
  auto copy = entries;
  for (const CallbackEntry& e : copy)
    if (GameObject* g = e.target.get()) CallOperation(*g, e.component, e.operation, e.arg);
  auto fns = listeners;
  for (auto& fn : fns) fn();
}

void Codec<CallbackList>::Decode(const Json& j, CallbackList& v, DecodeContext& ctx) {
  v.entries.clear();
  if (!j.is_array()) return ctx.Error("expected a list of callbacks, found " + j.dump());
  v.entries.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    DecodeContext sub = ctx.Sub("[" + std::to_string(i) + "]");
    const Json& e = j[i];
    if (!e.is_object() || !e.contains("target") || !e.contains("operation")) {
      sub.Error("a callback needs \"target\" and \"operation\" (and may name \"component\" and \"arg\")");
      continue;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "operation" && it.key() != "arg")
        sub.Error("unknown callback key \"" + it.key() + "\"");
    CallbackEntry& entry = v.entries[i];
    if (!e["operation"].is_string()) {
      sub.Error("\"operation\" must be a string");
      continue;
    }
    entry.operation = e["operation"].get<std::string>();
    if (e.contains("component") && !e["component"].is_string()) {
      sub.Error("\"component\" must be a string");
      continue;
    }
    entry.component = e.value("component", std::string("GameObject"));
    entry.arg = e.contains("arg") ? e["arg"] : Json();
    Codec<Ref<GameObject>>::Decode(e["target"], entry.target, sub);
    sub.Later([&entry, sub] {
      GameObject* g = entry.target.get();
      if (!g) return;  // the reference itself has been reported
      std::string why = CheckEntry(*g, entry.component, entry.operation, entry.arg);
      if (!why.empty()) sub.Error(why);
    });
  }
}

Json Codec<CallbackList>::Encode(const CallbackList& v) {
  Json out = Json::array();
  for (auto& e : v.entries) {
    Json j = {
        {"target", Codec<Ref<GameObject>>::Encode(e.target)}, {"component", e.component}, {"operation", e.operation}};
    if (!e.arg.is_null()) j["arg"] = e.arg;
    out.push_back(j);
  }
  return out;
}

}  // namespace hp
