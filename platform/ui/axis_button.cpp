// AxisButton: the axis pushed from press to release.
#include "platform/ui/axis_button.h"

#include "platform/input/input.h"

namespace hp {

void AxisButton::Push(float v) {
  if (Input* in = Input::Current()) in->SetVirtualAxis(axis, v);
}

void AxisButton::OnPointerDown() {
  Selectable::OnPointerDown();
  if (!interactable) return;
  holding_ = true;
  Push(value);
}

void AxisButton::OnPointerUp() {
  Selectable::OnPointerUp();
  if (!holding_) return;
  holding_ = false;
  Push(0.f);
}

void AxisButton::OnDisable() {
  Selectable::OnDisable();
  // Switched off under the finger: the axis must not stay pushed.
  if (holding_) Push(0.f);
  holding_ = false;
}

HP_COMPONENT(AxisButton);

}  // namespace hp
