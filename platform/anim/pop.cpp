// PopInOut: when the object was shown and hidden, and the scale of its look since.
#include "platform/anim/pop.h"

#include <algorithm>

#include "platform/core/time.h"

namespace hp {
namespace {

// Back easing, out (overshoots, then lands on 1) and in (dips below 0 first).
float PopOutBack(float u, float c) {
  const float v = u - 1.f;
  return 1.f + (c + 1.f) * v * v * v + c * v * v;
}
float PopInBack(float u, float c) { return (c + 1.f) * u * u * u - c * u * u; }

}  // namespace

void PopInOut::OnEnable() {
  shownAt_ = Time::timeExact();
  shown_ = true;
}

void PopInOut::OnDisable() {
  if (shown_) hiddenAt_ = Time::timeExact();
}

float PopInOut::LookScale() const {
  const double now = Time::timeExact();
  if (isActiveAndEnabled()) {
    const float since = static_cast<float>(now - shownAt_);
    if (showSeconds <= 0.f || since >= showSeconds) return 1.f;
    return std::max(0.f, PopOutBack(std::max(0.f, since) / showSeconds, overshoot));
  }
  const float since = static_cast<float>(now - hiddenAt_);
  if (hideSeconds <= 0.f || since >= hideSeconds || since < 0.f) return 0.f;
  return std::max(0.f, 1.f - PopInBack(since / hideSeconds, overshoot));
}

bool PopInOut::ShrinkingAway() const {
  if (isActiveAndEnabled() || hideSeconds <= 0.f) return false;
  const double since = Time::timeExact() - hiddenAt_;
  return since >= 0.0 && since < hideSeconds;
}

HP_COMPONENT(PopInOut);

}  // namespace hp
