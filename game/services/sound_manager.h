// SoundManager: the sound holder that lives for the whole run. It keeps the audio sources that
// every screen shares; a copy that arrives with a later scene removes itself. So far the tap
// sound of the hero's walk; the menu, whoosh and pillar sounds come with their screens.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/scene/object.h"

namespace hp {

class SoundManager : public Behaviour {
 public:
  static inline Ref<SoundManager> instance;
  Ref<AudioSource> spotClick;  // a tap sends the hero somewhere

  void OnCreate() override;

  static void Describe(ClassInfo<SoundManager>& c) {
    c.Static("instance", &SoundManager::instance);
    c.Field("spotClick", &SoundManager::spotClick);
  }
};

}  // namespace hp
