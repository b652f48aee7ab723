// TurnSettle: a piece that a finger spins (DragToRotate) comes to rest on a whole step of its
// turn when the finger lifts, so that a bridge a player turned by eye lines up with the way.
#pragma once
#include "platform/scene/object.h"

namespace hp {

class TurnSettle : public Behaviour {
 public:
  float stepAngle = 90.f;  // degrees between the rests
  float speed = 8.f;       // rate per second of the glide to the rest

  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;
  void Update() override;
  // The hero's taps are taken again a second after a release, as after a dragged piece.
  void ActivateClicks();

  bool settling() const { return settling_; }

  static void Describe(ClassInfo<TurnSettle>& c) {
    c.Field("stepAngle", &TurnSettle::stepAngle);
    c.Field("speed", &TurnSettle::speed);
    c.Operation("ActivateClicks", &TurnSettle::ActivateClicks);
  }

 private:
  bool held_ = false;
  bool settling_ = false;
  float targetYaw_ = 0.f;
};

}  // namespace hp
