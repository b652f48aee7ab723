// The mixer: a fixed set of voices summed into interleaved float frames, with per-voice volume,
// pitch and looping and a soft limit on the sum. It knows nothing of devices or threads; its
// owner (AudioSystem) locks it when a device pulls from another thread.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace hp {

using VoiceId = std::uint32_t;  // 0: no voice

struct VoiceSettings {
  float volume = 1.f;  // 0..1
  float pitch = 1.f;   // playback speed; 2 is an octave up
  bool loop = false;
};

class Mixer {
 public:
  static constexpr int kVoices = 32;

  explicit Mixer(int sampleRate = kAudioSampleRate, int channels = 2);

  // Starts `clip` from its beginning. When every voice is busy the one-shot that has played
  // longest makes way; when all of them loop, nothing starts and 0 comes back.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings);
  // Ends the voice after a few milliseconds' fade, so that stopping never clicks.
  void Stop(VoiceId id);
  void StopAll();
  bool IsPlaying(VoiceId id) const;
  // Volume changes glide over one mixed buffer rather than jumping (no zipper noise).
  void SetVolume(VoiceId id, float volume);
  void SetPitch(VoiceId id, float pitch);
  void SetLoop(VoiceId id, bool loop);
  void SetMasterVolume(float volume);

  // Fills `out` (frames × channels, interleaved) with the sum of the voices; the voices move on.
  void Mix(std::span<float> out);
  // Moves the voices on by `frames` exactly as Mix would (glides, ends, loops, fades out), with
  // no sum made: for a device that no one listens to, which still needs clips to end on time.
  void Advance(std::size_t frames);

  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  int busyVoices() const;
  float masterVolume() const { return master_; }

  // Past this level the sum bends smoothly towards full scale instead of clipping.
  static constexpr float kLimitKnee = 0.75f;
  static float SoftLimit(float x);

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip samples
    float gain = 0.f;     // the level now
    float target = 0.f;   // the level asked for
    float pitch = 1.f;
    bool loop = false;
    bool stopping = false;
    std::uint64_t started = 0;
  };
  // Moves one voice on by up to `frames`, adding its samples to `out` when given; false once
  // the voice is over.
  bool Run(Voice& v, std::size_t frames, float* out);
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  int rate_;
  int channels_;
  float master_ = 1.f;
  VoiceId nextId_ = 1;
  std::uint64_t playCounter_ = 0;
  std::vector<Voice> voices_;
};

}  // namespace hp
