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
  if (!audioSource) {
    audioSource = gameObject().GetComponent<AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
  }
  audioSource->PlayOneShot(clip, volume);
}

HP_COMPONENT(ButtonClickSound);

}  // namespace hp
