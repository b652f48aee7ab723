// LevelIntro: a beat of the level's opening. `delay` seconds after it starts it tells the scene
// through `onIntroDone` (the level scene starts the spawn there, after the set-up has run).
#pragma once

#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"

namespace hp {

class LevelIntro : public Behaviour {
 public:
  float delay = 0.f;
  CallbackList onIntroDone;

  void Start() override;

  static void Describe(ClassInfo<LevelIntro>& c) {
    c.Field("delay", &LevelIntro::delay);
    c.Field("onIntroDone", &LevelIntro::onIntroDone);
  }
};

}  // namespace hp
