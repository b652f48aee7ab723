// Slot table behind Ref<T>: a slot's generation moves on when its object goes away.
#include "platform/core/handle.h"

#include <vector>

namespace hp {
namespace {
// Hands out index-and-generation handles for objects and turns them back into pointers.
// Registering fills a slot, unregistering clears it and raises its generation, and resolving
// yields the pointer only while the generations still match. They share one function-local table,
// built on first use and not locked.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};
Table& T() {
  static Table table;
  return table;
}
}  // namespace

Handle ObjectRegistry::Register(Object* object) {
  Table& t = T();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = object;
  ++t.live;
  return Handle{index, t.slots[index].generation};
}

void ObjectRegistry::Unregister(Handle handle) {
  Table& t = T();
  if (handle.index == 0 || handle.index >= t.slots.size()) return;
  Slot& s = t.slots[handle.index];
  if (s.generation != handle.generation) return;
  s.object = nullptr;
  // After this a handle {3, 1} no longer matches slot 3, now at generation 2, so it stays null
  // even when the slot is reused.
  ++s.generation;
  t.free.push_back(handle.index);
  --t.live;
}

Object* ObjectRegistry::Resolve(Handle handle) {
  Table& t = T();
  if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[handle.index];
  return s.generation == handle.generation ? s.object : nullptr;
}

std::size_t ObjectRegistry::LiveCount() { return T().live; }

}  // namespace hp
