// The cursor state and the input row.
#include "platform/input/cursor.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace hp {

// Stores the cursor's lock mode and visibility and hands both to `apply` from either setter, even
// when the value did not change.
void Cursor::SetLockState(CursorLockMode mode) {
  lock_ = mode;
  if (apply) apply(lock_, visible_);
}

void Cursor::SetVisible(bool visible) {
  visible_ = visible;
  if (apply) apply(lock_, visible_);
}

Cursor& CursorState() { return Runtime::Current().Module<Cursor>(); }

// An empty key never counts as pressed.
bool InputRow::Pressed() const { return !key.empty() && Input::GetKeyDown(key); }

}  // namespace hp
