// Animation controller parameters.
#include "platform/anim/animator.h"

#include "platform/anim/tweens.h"
#include "platform/core/time.h"

namespace hp {

// Keeps an animation controller's parameters in maps by name and reads them without adding
// entries: a name that was never set gives false, 0 or, for the elapsed times, -1. A trigger has
// three records, its flag, its count and its time. SetTrigger writes all three and restarts the
// object's tweens of that name, while ConsumeTrigger hands the flag out once and leaves the other
// two alone.
void Animator::SetTrigger(const std::string& name) {
  triggers_[name] = true;
  ++triggerCounts_[name];
  triggerTimes_[name] = Time::timeExact();
  // A trigger plays the object's prepared tweens of the same name: how a button's "Shake" or a
  // hand's "Hand No Animation" shows on screen.
  if (auto* tweens = gameObject().GetComponent<Tweens>(); tweens && tweens->Has(name)) tweens->Restart(name);
}
float Animator::SecondsSinceTrigger(const std::string& name) const {
  auto it = triggerTimes_.find(name);
  return it == triggerTimes_.end() ? -1.f : static_cast<float>(Time::timeExact() - it->second);
}

// Withdraws a trigger nobody has consumed yet; TriggerCount and SecondsSinceTrigger still report
// the earlier SetTrigger.
void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }
bool Animator::ConsumeTrigger(const std::string& name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}
bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}
int Animator::TriggerCount(const std::string& name) const {
  auto it = triggerCounts_.find(name);
  return it == triggerCounts_.end() ? 0 : it->second;
}
float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}
// The time is stamped on every call, even when the value stays the same, so SecondsSinceBool
// measures from the last call, not the last change.
void Animator::SetBool(const std::string& name, bool value) {
  bools_[name] = value;
  boolTimes_[name] = Time::timeExact();
}
float Animator::SecondsSinceBool(const std::string& name) const {
  auto it = boolTimes_.find(name);
  return it == boolTimes_.end() ? -1.f : static_cast<float>(Time::timeExact() - it->second);
}
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

HP_COMPONENT(Animator);

}  // namespace hp
