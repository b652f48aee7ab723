// The audio module: owns the clip library, the mixer and the output device, starts and stops
// the voices of audio sources, keeps them in step with their sources' settings once a frame,
// and records every play. Without a device of its own (tests, the sim) it uses the headless
// device, which consumes the mix at the pace of the frames so that clips end on time.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/audio/mixer.h"
#include "platform/core/handle.h"

namespace hp {

class Runtime;
class AudioSource;
class AudioSystem;

// Where the mix goes. A device pulls with AudioSystem::Pull, from any thread.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  // Whether someone is listening as the game runs; then clips are made as scenes load rather
  // than at their first play, where making a long one would stall a frame.
  virtual bool realTime() const { return true; }
  // Once a frame on the main thread, with the frame's unscaled length.
  virtual void Frame(float) {}
  virtual void SetPaused(bool) {}
};

// The headless twin of a real device: takes as many frames as the frame lasted. With `keep`
// the mix is kept in `recorded` (tests listen to it); without, no one hears it, so the voices
// are only moved on (they end and loop as they would), which spares a headless run the mix.
class HeadlessAudioDevice : public AudioDevice {
 public:
  explicit HeadlessAudioDevice(AudioSystem& system, bool keep = false) : system_(system), keep_(keep) {}
  const char* name() const override { return "headless"; }
  bool realTime() const override { return false; }
  void Frame(float seconds) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  std::vector<float> recorded;  // interleaved, as pulled

 private:
  AudioSystem& system_;
  bool keep_;
  bool paused_ = false;
  double owed_ = 0;  // frames not yet pulled
  std::vector<float> buffer_;
};

// One play, as the game asked for it.
struct SoundPlay {
  std::string clip;
  std::string object;  // the source's object path
  float volume = 1.f;
  bool loop = false;
  bool oneShot = false;
  std::uint64_t frame = 0;
};

class AudioSystem {
 public:
  explicit AudioSystem(Runtime& engine);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  ClipLibrary& clips() { return clips_; }

  // For AudioSource: a voice for `clip` on `source` (0 when the clip cannot be made or no voice
  // is free). A one-shot plays beside the source's own clip.
  VoiceId Start(AudioSource& source, const std::string& clip, float volumeScale, bool oneShot);
  void StopSource(const AudioSource& source);  // its clip and its one-shots
  void StopVoice(VoiceId voice);
  // A source or button naming `clip` has come into the scene.
  void Prepare(const std::string& clip);
  bool IsPlaying(VoiceId voice) const;
  // Moves the source's volume to `target` over `seconds` of unscaled time; at the end a fade to
  // silence may stop the source and put its volume back.
  void Fade(AudioSource& source, float target, float seconds, bool stopAndRestore);
  // The volume the source will be left at once its fade is over (its volume when none runs).
  float SettledVolume(const AudioSource& source) const;

  // The mix, for the device: frames × channels interleaved floats. Any thread.
  void Pull(std::span<float> out);
  // The same for a device that throws the mix away: the voices move on by `frames`, unmixed.
  void Skip(std::size_t frames);
  std::uint64_t pulledFrames() const { return pulled_.load(); }
  int sampleRate() const { return mixer_.sampleRate(); }
  int channels() const { return mixer_.channels(); }
  void SetMasterVolume(float volume);
  // The app went to the background (true) or came back.
  void SetPaused(bool paused);

  // Takes over from the current device (the headless one at first).
  void AttachDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }

  // The latest plays of the run, oldest first (the last kMaxPlays are kept).
  static constexpr std::size_t kMaxPlays = 4096;
  const std::deque<SoundPlay>& plays() const { return plays_; }
  int busyVoices() const;

 private:
  struct SourceVoice {
    Ref<AudioSource> source;
    VoiceId voice = 0;
    float volumeScale = 1.f;
  };
  struct SourceFade {
    Ref<AudioSource> source;
    float from = 0.f, to = 0.f, restore = 0.f;
    float seconds = 0.f, elapsed = 0.f;
    bool stopAndRestore = false;
  };
  void EndOfFrame();

  ClipLibrary clips_;
  mutable std::mutex mixLock_;  // the mixer, between the main thread and the device's
  Mixer mixer_;
  std::atomic<std::uint64_t> pulled_{0};
  std::vector<SourceVoice> voices_;
  std::vector<SourceFade> fades_;
  std::deque<SoundPlay> plays_;
  bool warnedFull_ = false;
  std::unique_ptr<AudioDevice> device_;  // last: closed before the mixer goes
};

}  // namespace hp
