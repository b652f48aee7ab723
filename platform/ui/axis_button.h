// AxisButton: an on-screen control that pushes a named input axis while a finger holds it, as
// the arrow keys do on a desktop ("Horizontal" -1 for a turn-left button, +1 for turn-right).
#pragma once
#include <string>

#include "platform/ui/widgets.h"

namespace hp {

class AxisButton : public Selectable {
 public:
  std::string axis = "Horizontal";
  float value = 1.f;

  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDisable() override;

  static void Describe(ClassInfo<AxisButton>& c) {
    c.Base<Selectable>();
    c.Field("axis", &AxisButton::axis);
    c.Field("value", &AxisButton::value);
  }

 private:
  void Push(float v);
  bool holding_ = false;
};

}  // namespace hp
