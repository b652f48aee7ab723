// One description per class: its fields, operations and static fields, written once in the
// class's `Describe` and used by the scene loader, callback lists and the command line tools.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/routine.h"

namespace hp {

using Json = nlohmann::json;

class Component;
class Behaviour;
class GameObject;

// A problem found while reading scene data: where it is and what is wrong.
struct LoadIssue {
  std::string file;
  std::string object;  // object path, "/Root/Child"
  std::string field;   // "Component.field[3].sub", or empty
  std::string message;
  std::string ToString() const;
};

// State of one decode: where we are (for messages) and what must wait for the second pass.
struct DecodeContext {
  std::string file;
  std::string object;
  std::string field;
  std::vector<LoadIssue>* issues = nullptr;
  // Objects that "./" paths start from (the prefab or level root being read).
  GameObject* base = nullptr;
  // Finds an object by path ("/A/B" from the scene's roots, "./A" or "." from base).
  std::function<GameObject*(const std::string& path, GameObject* base)> findObject;
  // Reference fix-ups for the second pass; run once every object exists.
  std::vector<std::function<void()>>* fixups = nullptr;

  void Error(const std::string& message) const;
  // Runs `fn` now when there is no second pass (fields set at run time), else queues it.
  void Later(std::function<void()> fn) const;
  // A copy of this context whose field path is extended by `part` (".name" or "[3]").
  DecodeContext Sub(const std::string& part) const;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(void* self, const Json& value, DecodeContext& ctx)> decode;
  std::function<Json(const void* self)> encode;
  // For list fields: set one element (growing the list with default elements as needed), and
  // the list's length, so that per-level data can be placed by level number.
  std::function<void(void* self, std::size_t index, const Json& value, DecodeContext& ctx)> decodeElement;
  std::function<std::size_t(const void* self)> size;
  std::function<void(void* self, std::size_t size)> resize;
};

enum class ArgKind { None, Bool, Int, Float, String };
const char* ArgKindName(ArgKind kind);

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* self, const Json& arg)> call;
};

struct StaticFieldInfo {
  std::string name;
  std::function<Json()> encode;
  std::function<void(const Json&, DecodeContext&)> decode;
};

struct TypeInfo {
  std::string name;
  bool isComponent = false;
  bool isBehaviour = false;
  std::function<std::unique_ptr<Component>()> create;
  std::function<void*(Component*)> fromComponent;    // the object as its own class
  std::function<bool(const Component*)> isInstance;  // this class or one derived from it
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<StaticFieldInfo> statics;
  // Checks of the data as a whole once a scene is built (ends that cross, no axis chosen):
  // each returns "" when fine, else what is wrong. The loader reports them as load problems.
  std::vector<std::function<std::string(const void* self)>> checks;
  // Filled in on first use rather than at static initialisation, so that a class may take over
  // the description of a base class registered in another file.
  std::function<void(TypeInfo&)> describe;
  void EnsureDescribed();

  const FieldInfo* Field(const std::string& n) const;
  const OperationInfo* Operation(const std::string& n) const;
  const StaticFieldInfo* Static(const std::string& n) const;
  // Reads a JSON object of fields into `self`; unknown fields are reported, absent ones keep
  // their defaults. `skip` names keys that the caller handles itself.
  void DecodeObject(void* self, const Json& obj, DecodeContext& ctx, const std::vector<std::string>& skip = {}) const;
  Json EncodeObject(const void* self) const;
};

// ---- value codecs ---------------------------------------------------------------------------
template <class T, class Enable = void>
struct Codec;

template <class T>
concept Describable = requires(T* t) {
  T::Describe;
};

template <class T>
class ClassInfo;

class TypeRegistry {
 public:
  static const TypeInfo* Find(const std::string& name);
  static std::vector<const TypeInfo*> All();
  template <class T>
  static const TypeInfo& Get();
  template <class T>
  static bool Register(const char* name);
  // Plain records (no component) described by the same Describe function.
  template <class T>
  static const TypeInfo& Record(const char* name = nullptr);
  static TypeInfo& Add(std::unique_ptr<TypeInfo> info);

 private:
  template <class T>
  static const TypeInfo*& Slot() {
    static const TypeInfo* slot = nullptr;
    return slot;
  }
};

}  // namespace hp

#include "platform/reflect/codecs.h"

namespace hp {

template <class T>
class ClassInfo {
 public:
  explicit ClassInfo(TypeInfo& info) : info_(info) {}

  template <class V>
  ClassInfo& Field(const char* name, V T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<V>::Name();
    f.decode = [member](void* self, const Json& j, DecodeContext& ctx) {
      Codec<V>::Decode(j, static_cast<T*>(self)->*member, ctx);
    };
    f.encode = [member](const void* self) { return Codec<V>::Encode(static_cast<const T*>(self)->*member); };
    if constexpr (requires {
                    typename V::value_type;
                    V{}.resize(1);
                  } &&
                  !std::is_same_v<V, std::string>) {
      using E = typename V::value_type;
      f.decodeElement = [member](void* self, std::size_t index, const Json& j, DecodeContext& ctx) {
        V& list = static_cast<T*>(self)->*member;
        if (list.size() <= index) list.resize(index + 1);
        if constexpr (std::is_same_v<E, bool>) {
          bool value = false;
          Codec<bool>::Decode(j, value, ctx);
          list[index] = value;
        } else {
          Codec<E>::Decode(j, list[index], ctx);  // in place: reference fix-ups point into it
        }
      };
      f.size = [member](const void* self) { return (static_cast<const T*>(self)->*member).size(); };
      f.resize = [member](void* self, std::size_t n) { (static_cast<T*>(self)->*member).resize(n); };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  ClassInfo& Operation(const char* name, void (T::*fn)()) {
    info_.operations.push_back({name, ArgKind::None, [fn](void* s, const Json&) { (static_cast<T*>(s)->*fn)(); }});
    return *this;
  }
  ClassInfo& Operation(const char* name, void (T::*fn)(bool)) {
    info_.operations.push_back(
        {name, ArgKind::Bool, [fn](void* s, const Json& a) { (static_cast<T*>(s)->*fn)(a.get<bool>()); }});
    return *this;
  }
  ClassInfo& Operation(const char* name, void (T::*fn)(int)) {
    info_.operations.push_back(
        {name, ArgKind::Int, [fn](void* s, const Json& a) { (static_cast<T*>(s)->*fn)(a.get<int>()); }});
    return *this;
  }
  ClassInfo& Operation(const char* name, void (T::*fn)(float)) {
    info_.operations.push_back(
        {name, ArgKind::Float, [fn](void* s, const Json& a) { (static_cast<T*>(s)->*fn)(a.get<float>()); }});
    return *this;
  }
  ClassInfo& Operation(const char* name, void (T::*fn)(const std::string&)) {
    info_.operations.push_back(
        {name, ArgKind::String, [fn](void* s, const Json& a) { (static_cast<T*>(s)->*fn)(a.get<std::string>()); }});
    return *this;
  }
  // A deferred routine called from scene data runs as a routine of the behaviour it belongs to.
  ClassInfo& Operation(const char* name, Routine (T::*fn)()) {
    static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours run routines");
    info_.operations.push_back({name, ArgKind::None, [fn, n = std::string(name)](void* s, const Json&) {
                                  T* self = static_cast<T*>(s);
                                  self->StartRoutine(n, (self->*fn)());
                                }});
    return *this;
  }
  // Operations that return a value are called for their effect; the value is dropped.
  template <class R>
  requires(!std::is_void_v<R> && !std::is_same_v<R, Routine>) ClassInfo& Operation(const char* name, R (T::*fn)()) {
    info_.operations.push_back(
        {name, ArgKind::None, [fn](void* s, const Json&) { (void)(static_cast<T*>(s)->*fn)(); }});
    return *this;
  }

  template <class V>
  ClassInfo& Static(const char* name, V* variable) {
    info_.statics.push_back({name, [variable] { return Codec<V>::Encode(*variable); },
                             [variable](const Json& j, DecodeContext& ctx) { Codec<V>::Decode(j, *variable, ctx); }});
    return *this;
  }

  // Takes over the fields and operations of a described base class.
  template <class B>
  requires std::is_base_of_v<B, T> ClassInfo& Base() {
    const TypeInfo& base = TypeRegistry::Get<B>();
    auto up = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    auto cup = [](const void* p) -> const void* { return static_cast<const B*>(static_cast<const T*>(p)); };
    for (const FieldInfo& bf : base.fields) {
      if (info_.Field(bf.name)) continue;  // "enabled" comes with every behaviour already
      FieldInfo f = bf;
      f.decode = [d = bf.decode, up](void* s, const Json& j, DecodeContext& c) { d(up(s), j, c); };
      f.encode = [e = bf.encode, cup](const void* s) { return e(cup(s)); };
      if (bf.decodeElement) {
        f.decodeElement = [d = bf.decodeElement, up](void* s, std::size_t i, const Json& j, DecodeContext& c) {
          d(up(s), i, j, c);
        };
        f.size = [d = bf.size, cup](const void* s) { return d(cup(s)); };
        f.resize = [d = bf.resize, up](void* s, std::size_t n) { d(up(s), n); };
      }
      info_.fields.push_back(std::move(f));
    }
    for (const OperationInfo& bo : base.operations)
      info_.operations.push_back({bo.name, bo.arg, [c = bo.call, up](void* s, const Json& a) { c(up(s), a); }});
    for (const StaticFieldInfo& st : base.statics) info_.statics.push_back(st);
    for (const auto& check : base.checks) info_.checks.push_back([check, cup](const void* s) { return check(cup(s)); });
    return *this;
  }

  // A check of the whole object's data, run once its scene is built (see TypeInfo::checks).
  ClassInfo& Check(std::string (T::*fn)() const) {
    info_.checks.push_back([fn](const void* s) { return (static_cast<const T*>(s)->*fn)(); });
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  TypeInfo& info_;
};

template <class T>
bool TypeRegistry::Register(const char* name) {
  static_assert(std::is_base_of_v<Component, T>, "register components; records are described in place");
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->isComponent = true;
  info->isBehaviour = std::is_base_of_v<Behaviour, T>;
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  info->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
  info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  info->describe = [](TypeInfo& stored) {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      // Every behaviour can be switched on and off from scene data.
      FieldInfo enabled;
      enabled.name = "enabled";
      enabled.typeName = "bool";
      enabled.decode = [](void* self, const Json& j, DecodeContext& ctx) {
        bool on = true;
        Codec<bool>::Decode(j, on, ctx);
        static_cast<T*>(self)->SetEnabled(on);
      };
      enabled.encode = [](const void* self) { return Json(static_cast<const T*>(self)->enabled()); };
      stored.fields.push_back(std::move(enabled));
    }
    ClassInfo<T> c(stored);
    if constexpr (Describable<T>) T::Describe(c);
  };
  Slot<T>() = &Add(std::move(info));
  return true;
}

template <class T>
const TypeInfo& TypeRegistry::Get() {
  const TypeInfo* t = Slot<T>();
  if (!t) throw std::logic_error("type used before it was registered");
  const_cast<TypeInfo*>(t)->EnsureDescribed();
  return *t;
}

template <class T>
const TypeInfo& TypeRegistry::Record(const char* name) {
  static const TypeInfo* info = [name] {
    auto* t = new TypeInfo();  // lives for the program, like every description
    t->name = name ? name : "record";
    ClassInfo<T> c(*t);
    T::Describe(c);
    return t;
  }();
  return *info;
}

}  // namespace hp

// Registers a component class under its own name; put it in the class's source file.
#define HP_COMPONENT(T) static const bool hp_registered_##T = ::hp::TypeRegistry::Register<T>(#T)
