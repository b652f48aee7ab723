// ButtonClickSound: one-shot clicks on the configured source, or on one of the control's own.
#include "platform/audio/button_click_sound.h"

namespace hp {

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
