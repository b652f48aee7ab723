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
  Ref<AudioSource> menuBG;       // the menus' background sound; the scene starts it
  Ref<AudioSource> spotClick;    // a tap sends the hero somewhere
  Ref<AudioSource> whoosh;       // the right item is handed over
  Ref<AudioSource> pillarSound;  // held for the scenes

  void OnCreate() override;

  static void Describe(ClassInfo<SoundManager>& c) {
    c.Static("instance", &SoundManager::instance);
    c.Field("menuBG", &SoundManager::menuBG);
    c.Field("spotClick", &SoundManager::spotClick);
    c.Field("whoosh", &SoundManager::whoosh);
    c.Field("pillarSound", &SoundManager::pillarSound);
  }
};

// The level scene's own sounds: the answers to a hand-over, the purchase, and the ambient sound
// that starts with the level.
class GameplaySoundsManager : public Behaviour {
 public:
  static inline Ref<GameplaySoundsManager> instance;
  Ref<AudioSource> noClip;
  Ref<AudioSource> yesClip;
  Ref<AudioSource> purchaseSuccessClip;
  Ref<AudioSource> ambientClip;

  void OnCreate() override;
  void Start() override;
  // Plays one of the manager's sources from its start; a missing source is skipped.
  void PlaSound(AudioSource* clipToPlay);

  static void Describe(ClassInfo<GameplaySoundsManager>& c) {
    c.Static("instance", &GameplaySoundsManager::instance);
    c.Field("noClip", &GameplaySoundsManager::noClip);
    c.Field("yesClip", &GameplaySoundsManager::yesClip);
    c.Field("purchaseSuccessClip", &GameplaySoundsManager::purchaseSuccessClip);
    c.Field("ambientClip", &GameplaySoundsManager::ambientClip);
  }
};

// Fades the audio source of its object out on request (and plays it on the U key, for trying
// the sound out).
class FadeInOutSound : public Behaviour {
 public:
  bool fadeSoundOut = false;
  float speedToFadeInOut = 0.f;  // share of the volume gone per second

  void Start() override;
  void Update() override;
  void FadeOutSound() { fadeSoundOut = true; }

  static void Describe(ClassInfo<FadeInOutSound>& c) {
    c.Field("fadeSoundOut", &FadeInOutSound::fadeSoundOut);
    c.Field("speedToFadeInOut", &FadeInOutSound::speedToFadeInOut);
    c.Operation("FadeOutSound", &FadeInOutSound::FadeOutSound);
  }

 private:
  Ref<AudioSource> thisAudio;
};

}  // namespace hp
