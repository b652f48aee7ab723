// The pointer's cursor (locked to the window or free, shown or hidden) and the input row: a
// configured key that a control answers to. `Cursor` is an engine module (`CursorState()` from
// game code); headless it only keeps the state, the window applies it through `apply`.
#pragma once
#include <functional>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class Runtime;

enum class CursorLockMode { None, Locked };

class Cursor {
 public:
  explicit Cursor(Runtime&) {}
  CursorLockMode lockState() const { return lock_; }
  bool visible() const { return visible_; }
  void SetLockState(CursorLockMode mode);
  void SetVisible(bool visible);
  // Set by the window: puts the state on the device.
  std::function<void(CursorLockMode, bool visible)> apply;

 private:
  CursorLockMode lock_ = CursorLockMode::None;
  bool visible_ = true;
};

Cursor& CursorState();

// A key by its name as Input names keys ("N", "Return", "Escape").
struct InputRow {
  std::string key = "N";
  // The key went down this frame.
  bool Pressed() const;
  static void Describe(ClassInfo<InputRow>& c) { c.Field("key", &InputRow::key); }
};

}  // namespace hp
