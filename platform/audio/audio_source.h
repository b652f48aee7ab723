// Audio sources: a clip to play on an object. Headless for now: playing is recorded (and told to
// listeners such as the sim) so that the game's sound cues can be checked without a device.
#pragma once
#include <functional>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.f;
  bool loop = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }

  // Told about every Play (the sim prints them; the audio device plays them).
  static inline std::function<void(const AudioSource&)> onPlay;

  static void Describe(ClassInfo<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("loop", &AudioSource::loop);
    c.Operation("Play", &AudioSource::Play);
    c.Operation("Stop", &AudioSource::Stop);
  }

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace hp
