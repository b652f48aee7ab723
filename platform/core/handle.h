// Generational handles: every scene object and component is registered here, and `Ref<T>` reads
// as null once the thing it names has been destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace hp {

struct Handle {
  std::uint32_t index = 0;  // 0 is the null handle
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Object;

// Main-thread only, like everything that touches scene objects.
class ObjectRegistry {
 public:
  static Handle Register(Object* object);
  static void Unregister(Handle handle);
  static Object* Resolve(Handle handle);
  static std::size_t LiveCount();
};

// Base of GameObject and Component: what a handle can name.
class Object {
 public:
  Object() : handle_(ObjectRegistry::Register(this)) {}
  virtual ~Object() { ObjectRegistry::Unregister(handle_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    Object* o = ObjectRegistry::Resolve(handle_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void Reset() { handle_ = {}; }
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

}  // namespace hp
