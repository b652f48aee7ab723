// Audio sources: a clip to play on an object, with its volume, pitch, looping, muting and
// play-on-start settings. Every play is told to `onPlay` (the sim prints them) and recorded by
// the audio module, which plays it on the device (headless: the headless device).
#pragma once
#include <functional>
#include <string>

#include "platform/audio/clip_library.h"
#include "platform/audio/mixer.h"
#include "platform/scene/object.h"

namespace hp {

class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1.f;  // 0..1; may be changed while playing
  float pitch = 1.f;   // 0.1..4; 2 plays an octave up and twice as fast
  bool loop = false;
  bool mute = false;  // keeps playing, silently
  // Plays each time the source comes to life: when its scene starts, or its object is
  // switched on.
  bool playOnStart = false;

  // Plays the clip from its start (a playing clip starts over). A source that is switched off,
  // or whose object is, does not play.
  void Play();
  // Plays `oneShotClip` once beside whatever the source plays, at its volume × `volumeScale`.
  void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1.f);
  // Stops the clip and the one-shots.
  void Stop();
  void FadeIn(float seconds);   // plays from silence up to the volume it has now
  void FadeOut(float seconds);  // down to silence, then stops, with its volume put back
  bool isPlaying() const;
  int playCount() const { return playCount_; }
  // The clip of the latest play: `clip`, or the one-shot's.
  const std::string& lastPlayedClip() const { return lastPlayed_; }

  // Told about every play (the sim prints them).
  static inline std::function<void(const AudioSource&)> onPlay;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(ClassInfo<AudioSource>& c) {
    DescribeClipField(c, "clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("pitch", &AudioSource::pitch);
    c.Field("loop", &AudioSource::loop);
    c.Field("mute", &AudioSource::mute);
    c.Field("playOnStart", &AudioSource::playOnStart);
    c.Operation("Play", &AudioSource::Play);
    c.Operation("Stop", &AudioSource::Stop);
    c.Operation("FadeIn", &AudioSource::FadeIn);
    c.Operation("FadeOut", &AudioSource::FadeOut);
  }

 private:
  bool CanPlay(const char* what) const;
  VoiceId voice_ = 0;
  int playCount_ = 0;
  std::string lastPlayed_;
};

}  // namespace hp
