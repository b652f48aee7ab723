// ButtonClickSound: one-shot clicks on the configured source, or on one of the control's own.
#include "platform/audio/button_click_sound.h"

#include "platform/audio/audio_system.h"
#include "platform/core/runtime.h"

namespace hp {

void ButtonClickSound::OnCreate() {
  if (Runtime* engine = Runtime::CurrentOrNull()) engine->Module<AudioSystem>().Prepare(clip);
}

void ButtonClickSound::OnClick() {
  // A switched-off clicker stays quiet, like any other switched-off behaviour.
  if (!enabled() || !gameObject().activeInHierarchy()) return;
  PlayClick();
}

void ButtonClickSound::PlayClick() {
  if (!enabled()) return;
  if (!audioSource && gameObject().activeInHierarchy()) {
    audioSource = gameObject().GetComponent<AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
  }
  AudioSource* source = audioSource.get();
  // A source switched off with the control would cut the click off (or refuse it): the fallback
  // source, where one is set, rings it instead.
  if (!source || !source->enabled() || !source->gameObject().activeInHierarchy()) source = fallbackSource.get();
  if (source) source->PlayOneShot(clip, volume);
}

HP_COMPONENT(ButtonClickSound);

}  // namespace hp
