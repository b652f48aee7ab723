// Animation controllers: named trigger, float, bool and int parameters and an avatar. The
// renderer animates characters from these values; tests and the sim read them.
#pragma once
#include <map>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class Animator : public Behaviour {
 public:
  std::string avatar;      // which model the controller animates (swapped by character changes)
  std::string controller;  // the controller asset's name

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // True once per SetTrigger: the renderer consumes triggers as it plays them.
  bool ConsumeTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  int TriggerCount(const std::string& name) const;  // SetTrigger calls so far
  // Game seconds since the trigger was last set; a negative value when it never was. The
  // renderer plays a trigger's motion (a kiss, a hop) from this.
  float SecondsSinceTrigger(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // Game seconds since SetBool last set the bool; negative when it has only its start value.
  float SecondsSinceBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value) { ints_[name] = value; }
  int GetInteger(const std::string& name) const;

  static void Describe(ClassInfo<Animator>& c) {
    c.Field("avatar", &Animator::avatar);
    c.Field("controller", &Animator::controller);
    // How often each trigger has been set, for checks from the sim: "triggerCounts.Kiss".
    c.Field("triggerCounts", &Animator::triggerCounts_);
    // Bool parameters with their start values, as the controller begins: a story character's
    // "Talk" is on from the start.
    c.Field("bools", &Animator::bools_);
    c.Operation("SetTrigger", &Animator::SetTrigger);
    c.Operation("ResetTrigger", &Animator::ResetTrigger);
  }

 private:
  std::map<std::string, bool> triggers_;
  std::map<std::string, int> triggerCounts_;
  std::map<std::string, double> triggerTimes_;
  std::map<std::string, float> floats_;
  std::map<std::string, bool> bools_;
  std::map<std::string, double> boolTimes_;
  std::map<std::string, int> ints_;
};

}  // namespace hp
