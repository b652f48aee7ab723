// Popping in and out: an object with a PopInOut grows from nothing with a small overshoot each
// time it is shown, and swells a hair and shrinks away each time it is hidden, instead of
// blinking on and off. Only its look moves: the renderer scales what it draws of the object and
// everything below it about the object's origin (and keeps drawing it while it shrinks away);
// the object's transform and active flag are exactly what the game set.
#pragma once
#include "platform/scene/object.h"

namespace hp {

class PopInOut : public Behaviour {
 public:
  float showSeconds = 0.3f;    // growing in, overshoot included
  float hideSeconds = 0.2f;    // shrinking away
  float overshoot = 1.70158f;  // the back ease's constant: 1.7 overshoots by a tenth, 0 none

  void OnEnable() override;
  void OnDisable() override;

  // The look's scale now: 0..1.1 while it pops in or out, 1 at rest, 0 when hidden. Game time
  // drives it, so a paused game holds the pop where it is.
  float LookScale() const;
  // True from the moment it is hidden until it has shrunk away: the renderer still draws it.
  bool ShrinkingAway() const;

  static void Describe(ClassInfo<PopInOut>& c) {
    c.Field("showSeconds", &PopInOut::showSeconds);
    c.Field("hideSeconds", &PopInOut::hideSeconds);
    c.Field("overshoot", &PopInOut::overshoot);
  }

 private:
  double shownAt_ = -1e9;
  double hiddenAt_ = -1e9;
  bool shown_ = false;  // shown at least once, so a hide has something to shrink
};

}  // namespace hp
