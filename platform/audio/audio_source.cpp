// Audio sources: play bookkeeping until the device backend lands.
#include "platform/audio/audio_source.h"

namespace hp {

void AudioSource::Play() {
  playing_ = true;
  ++playCount_;
  if (onPlay) onPlay(*this);
}

void AudioSource::Stop() { playing_ = false; }

HP_COMPONENT(AudioSource);

}  // namespace hp
