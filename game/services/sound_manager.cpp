// SoundManager: one for the run.
#include "game/services/sound_manager.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace hp {

void SoundManager::OnCreate() {
  SoundManager* live = instance.get();
  if (live && live != this && !live->gameObject().destroyed()) {
    // The first one keeps playing across the scene change; this scene's copy goes, sources and all.
    Destroy(gameObject());
    return;
  }
  instance = this;
  // Only a root can outlive its scene; a manager placed deeper takes its root along.
  GameObject* root = &gameObject();
  while (root->parent()) root = root->parent();
  DontDestroyOnLoad(*root);
}

void GameplaySoundsManager::OnCreate() {
  // The manager of an earlier level scene has been destroyed with it and reads as absent.
  if (!instance) instance = this;
}

void GameplaySoundsManager::Start() { PlaSound(ambientClip.get()); }

void GameplaySoundsManager::PlaSound(AudioSource* clipToPlay) {
  if (clipToPlay) clipToPlay->Play();
}

void FadeInOutSound::Start() { thisAudio = gameObject().GetComponent<AudioSource>(); }

void FadeInOutSound::Update() {
  AudioSource* audio = thisAudio.get();
  if (!audio) return;
  if (Input::GetKeyUp("U")) audio->Play();
  if (!fadeSoundOut) return;
  const float t = std::clamp(speedToFadeInOut * Time::deltaTime(), 0.f, 1.f);
  audio->volume += (0.f - audio->volume) * t;
  if (audio->volume <= 0.01f) {
    audio->Stop();
    // Ready to play again, at half volume.
    audio->volume = 0.5f;
    fadeSoundOut = false;
  }
}

HP_COMPONENT(SoundManager);
HP_COMPONENT(GameplaySoundsManager);
HP_COMPONENT(FadeInOutSound);

}  // namespace hp
