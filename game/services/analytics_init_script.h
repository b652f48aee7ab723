// AnalyticsInitScript: starts the second analytics client when its scene starts: the client
// checks (and fixes) what it needs on the device, and then collection is switched on, whatever
// the check found. The game sends that client nothing of its own.
#pragma once
#include "platform/scene/object.h"

namespace hp {

class AnalyticsInitScript : public Behaviour {
 public:
  void Start() override;
  static void Describe(ClassInfo<AnalyticsInitScript>&) {}
};

}  // namespace hp
