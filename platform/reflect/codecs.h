// How each kind of field value is read from and written to scene JSON. Included by
// type_registry.h; include that instead.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace hp {

// Converts between scene JSON and C++ values, with one Codec specialisation for each kind of
// value, chosen at compile time from the field's type. Decode checks the JSON before using it; on
// a mismatch it reports through the DecodeContext and returns, so one bad value does not stop the
// rest of the load. Lists, maps and records pass their parts on to other codecs, and lists and
// maps extend the field path as they go. References go through DecodeContext::Later because their
// target may not exist yet, so a decoded Ref must stay at its address until the queued fix-ups
// have run.
class GameObject;
class Component;

// Shared by every Ref codec: the path an object is written as, and the lookup of a component
// on a resolved object ("path" alone takes the first component of the field's class).
std::string ObjectPathOf(const GameObject* go);
Component* FindComponentForRef(GameObject* go, const std::string& typeName, const TypeInfo* wanted,
                               const DecodeContext& ctx);
void SplitRefPath(const std::string& text, std::string& path, std::string& typeName);
GameObject* OwnerOf(const Component* c);

// A JSON number that a float holds without turning into infinity.
inline bool FitsFloat(const Json& j) {
  // Callers check is_number() first, since get<double>() throws on a string. As an example, 1e39
  // is a finite double but lies above the float limit of about 3.4e38, so it is refused.
  const double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

template <>
struct Codec<bool> {
  static const char* Name() { return "bool"; }
  static void Decode(const Json& j, bool& v, DecodeContext& ctx) {
    // Numbers do not stand in for booleans: 1 is reported and v keeps its value.
    if (!j.is_boolean()) return ctx.Error("expected true or false, found " + j.dump());
    v = j.get<bool>();
  }
  static Json Encode(const bool& v) { return v; }
};
template <>
struct Codec<int> {
  static const char* Name() { return "int"; }
  static void Decode(const Json& j, int& v, DecodeContext& ctx) {
    // True for signed and unsigned storage but not for 3.0, which parses as a float. Non-negative
    // numbers are parsed as unsigned, hence the two branches below: 3000000000 is compared with
    // INT_MAX as 64-bit unsigned, -3000000000 with INT_MIN as 64-bit signed.
    if (!j.is_number_integer()) return ctx.Error("expected an integer, found " + j.dump());
    // Read wide first: get<int>() would silently wrap 2e10 into some other number.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                               : (j.get<std::int64_t>() < INT_MIN || j.get<std::int64_t>() > INT_MAX))
      return ctx.Error("the integer " + j.dump() + " is out of range (" + std::to_string(INT_MIN) + " to " +
                       std::to_string(INT_MAX) + ")");
    v = j.get<int>();
  }
  static Json Encode(const int& v) { return v; }
};
template <>
struct Codec<float> {
  static const char* Name() { return "float"; }
  static void Decode(const Json& j, float& v, DecodeContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a number, found " + j.dump());
    if (!FitsFloat(j)) return ctx.Error("the number " + j.dump() + " is out of range for a float");
    v = j.get<float>();
  }
  // The float widens to JSON's double, so 0.1f is written as 0.10000000149011612.
  static Json Encode(const float& v) { return v; }
};
template <>
struct Codec<std::string> {
  static const char* Name() { return "string"; }
  static void Decode(const Json& j, std::string& v, DecodeContext& ctx) {
    if (!j.is_string()) return ctx.Error("expected a string, found " + j.dump());
    v = j.get<std::string>();
  }
  static Json Encode(const std::string& v) { return v; }
};

// Fills N consecutive floats from out, which is why callers pass the address of the first member.
// Elements are stored as they pass, so a failure keeps the earlier ones: [1, "a", 3] into a vec3
// sets x to 1 and leaves y and z alone. False means the problem has already been reported.
template <int N>
inline bool DecodeFloats(const Json& j, float* out, DecodeContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) {
    ctx.Error(std::string("expected ") + what + ", found " + j.dump());
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) {
      ctx.Error(std::string("expected ") + what + ", found " + j.dump());
      return false;
    }
    if (!FitsFloat(j[i])) {
      ctx.Error("the number " + j[i].dump() + " is out of range for a float");
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

template <>
struct Codec<glm::vec2> {
  static const char* Name() { return "vec2"; }
  static void Decode(const Json& j, glm::vec2& v, DecodeContext& ctx) { DecodeFloats<2>(j, &v.x, ctx, "[x, y]"); }
  static Json Encode(const glm::vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<glm::vec3> {
  static const char* Name() { return "vec3"; }
  static void Decode(const Json& j, glm::vec3& v, DecodeContext& ctx) { DecodeFloats<3>(j, &v.x, ctx, "[x, y, z]"); }
  static Json Encode(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
// Colours: [r, g, b, a] in 0..1.
template <>
struct Codec<glm::vec4> {
  static const char* Name() { return "vec4"; }
  static void Decode(const Json& j, glm::vec4& v, DecodeContext& ctx) { DecodeFloats<4>(j, &v.x, ctx, "[r, g, b, a]"); }
  static Json Encode(const glm::vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<glm::quat> {
  static const char* Name() { return "rotation"; }
  static void Decode(const Json& j, glm::quat& q, DecodeContext& ctx) {
    // Decoded into a temporary so that a failure part-way leaves q unchanged; e is read only on
    // success.
    glm::vec3 e;
    if (DecodeFloats<3>(j, &e.x, ctx, "Euler angles [x, y, z] in degrees")) q = glm::quat(glm::radians(e));
  }
  static Json Encode(const glm::quat& q) {
    // The angles may differ from those in the file while meaning the same rotation. The y angle
    // comes from an arcsine and stays within -90 to 90, so [0, 120, 0] comes back with 60 in the
    // middle and about 180 on either side.
    glm::vec3 e = glm::degrees(glm::eulerAngles(q));
    return Json::array({e.x, e.y, e.z});
  }
};

template <class E>
struct Codec<std::vector<E>> {
  static std::string NameString() {
    std::string n = "list of ";
    n += Codec<E>::Name();
    return n;
  }
  static const char* Name() {
    // Kept in a static, one per element type, because the returned pointer must outlive the call.
    static const std::string n = NameString();
    return n.c_str();
  }
  static void Decode(const Json& j, std::vector<E>& v, DecodeContext& ctx) {
    if (!j.is_array()) return ctx.Error(std::string("expected a list, found ") + j.dump());
    // Old contents go first, so an element that fails to decode does not show a stale value. It
    // still takes up its place, and later elements keep their index.
    v.clear();
    v.resize(j.size());  // sized first: reference fix-ups point into the elements
    for (std::size_t i = 0; i < j.size(); ++i) {
      DecodeContext sub = ctx.Sub("[" + std::to_string(i) + "]");
      // std::vector<bool> packs its bits and has no bool& to hand out, so the value goes through a
      // local; a bad element becomes false.
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        Codec<bool>::Decode(j[i], b, sub);
        v[i] = b;
      } else {
        Codec<E>::Decode(j[i], v[i], sub);
      }
    }
  }
  static Json Encode(const std::vector<E>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(Codec<E>::Encode(e));
    return out;
  }
};

// Maps from names to values: a JSON object.
template <class V>
struct Codec<std::map<std::string, V>> {
  static std::string NameString() {
    std::string n = "map of ";
    n += Codec<V>::Name();
    return n;
  }
  static const char* Name() {
    static const std::string n = NameString();
    return n.c_str();
  }
  static void Decode(const Json& j, std::map<std::string, V>& v, DecodeContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object, found " + j.dump());
    v.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      DecodeContext sub = ctx.Sub("." + it.key());
      // v[key] inserts a default value before decoding, so a bad value still leaves its key in the
      // map. Map nodes do not move as others are added, so fix-ups may point into them without the
      // advance sizing that lists need.
      Codec<V>::Decode(it.value(), v[it.key()], sub);
    }
  }
  static Json Encode(const std::map<std::string, V>& v) {
    Json out = Json::object();
    for (auto& [k, e] : v) out[k] = Codec<V>::Encode(e);
    return out;
  }
};

// References: a path string ("/Level 2/Start", "./Start", "/Hero:PlayerController") or null.
template <class T>
struct Codec<Ref<T>> {
  static const char* Name() { return "reference"; }
  static void Decode(const Json& j, Ref<T>& ref, DecodeContext& ctx) {
    // Cleared before any check, so null, a wrong kind or a failed lookup all leave the reference
    // empty instead of keeping its old target.
    ref = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error("expected an object path or null, found " + j.dump());
    std::string path, typeName;
    SplitRefPath(j.get<std::string>(), path, typeName);
    // The context is copied because the caller's may be a loop local that is gone by the second
    // pass, and its file, object and field are still needed for messages. The Ref is captured by
    // reference, so it must neither move nor be destroyed before this runs.
    ctx.Later([&ref, path, typeName, c = ctx] {
      GameObject* go = c.findObject ? c.findObject(path, c.base) : nullptr;
      if (!go) return c.Error("no object at \"" + path + "\"");
      if constexpr (std::is_same_v<T, GameObject>) {
        // "/Hero:PlayerController" is refused for a scene object field even though /Hero itself
        // was found.
        if (!typeName.empty()) return c.Error("a scene object is wanted here, not a component");
        ref = go;
      } else {
        const TypeInfo* wanted = nullptr;
        // Stays null for a T that is not derived from Component, as Get<T>() serves registered
        // components.
        if constexpr (std::is_base_of_v<Component, T>) wanted = &TypeRegistry::Get<T>();
        Component* comp = FindComponentForRef(go, typeName, wanted, c);
        // The lookup was given the context, so no message is added here; ref stays null.
        if (!comp) return;
        // The class named in the text may be unrelated to T, and this cast is what keeps such a
        // component out of the Ref.
        T* typed = dynamic_cast<T*>(comp);
        if (!typed) return c.Error("\"" + path + "\" has no component of the wanted class");
        ref = typed;
      }
    });
  }
  static Json Encode(const Ref<T>& ref) {
    T* t = ref.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return ObjectPathOf(t);
    } else {
      // The class is written even if the file gave only a path, so reading it back does not depend
      // on which component comes first.
      return ObjectPathOf(OwnerOf(t)) + ":" + t->typeName();
    }
  }
};

// Plain records with their own Describe.
template <class T>
requires(Describable<T> && !std::is_base_of_v<Component, T>) struct Codec<T> {
  static const char* Name() { return "record"; }
  static void Decode(const Json& j, T& v, DecodeContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object of fields, found " + j.dump());
    // &v travels as void* and the field functions cast it straight back to T*, so it must point to
    // exactly a T.
    TypeRegistry::Record<T>().DecodeObject(&v, j, ctx);
  }
  static Json Encode(const T& v) { return TypeRegistry::Record<T>().EncodeObject(&v); }
};

// Shared data assets, named in scene files ("asset": "StoryCarousel"); one instance per name for
// the whole run, whichever scene names it.
template <class T>
requires requires { T::kAssetKind; }
struct Codec<std::shared_ptr<T>> {
  static const char* Name() { return "asset"; }
  // Defined further down, once assets.h has been included, because the body needs Assets.
  static void Decode(const Json& j, std::shared_ptr<T>& v, DecodeContext& ctx);
  static Json Encode(const std::shared_ptr<T>& v) { return v ? Json(v->assetName) : Json(nullptr); }
};

}  // namespace hp

#include "platform/reflect/assets.h"

namespace hp {
template <class T>
requires requires { T::kAssetKind; }
// Null empties the pointer, while a value of the wrong kind is reported and leaves it as it was.
void Codec<std::shared_ptr<T>>::Decode(const Json& j, std::shared_ptr<T>& v, DecodeContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) return ctx.Error("expected an asset name, found " + j.dump());
  // A name not seen before is no error: Get makes a default instance for it.
  v = Assets::Get<T>(j.get<std::string>());
}
}  // namespace hp
