// Audio module: voices of sources, their per-frame settings, fades, the play record, devices.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/clips_ahead.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace hp {

// Turns the frame's length into whole sample frames and carries the fraction over in `owed_`, so
// rounding doesn't let clips drift from game time. At 48000 Hz a frame of 0.0101 s owes 484.8: 484
// are taken and 0.8 stays, so the next such frame owes 485.6 and takes 485.
void HeadlessAudioDevice::Frame(float seconds) {
  if (paused_ || seconds <= 0.f) return;
  owed_ += static_cast<double>(seconds) * system_.sampleRate();
  const auto frames = static_cast<std::size_t>(owed_);
  if (frames == 0) return;
  owed_ -= static_cast<double>(frames);
  if (!keep_) return system_.Skip(frames);
  buffer_.resize(frames * static_cast<std::size_t>(system_.channels()));
  system_.Pull(buffer_);
  recorded.insert(recorded.end(), buffer_.begin(), buffer_.end());
}

AudioSystem::AudioSystem(Runtime& engine) : clips_(engine.assetsDir()), mixer_(kAudioSampleRate, 2) {
  device_ = std::make_unique<HeadlessAudioDevice>(*this);
  // At the end of the frame, after every hook has had its say about volumes.
  engine.AddPhaseHandler(Runtime::Phase::Render, Runtime::Rank::Sound, [this] { EndOfFrame(); });
}

// Takes back the count AttachDevice made for a real-time device, which has to be asked while the
// device still exists.
AudioSystem::~AudioSystem() {
  if (device_ && device_->realTime()) CountRealTimeAudio(-1);
  device_.reset();
}

VoiceId AudioSystem::Start(AudioSource& source, const std::string& clip, float volumeScale, bool oneShot) {
  SoundPlay play{clip,    source.gameObject().Path(), source.volume * volumeScale, !oneShot && source.loop,
                 oneShot, Time::frameCount()};
  // Recorded before the clip is looked up, so a play with an empty or unmakable clip still shows
  // in `plays()`.
  plays_.push_back(std::move(play));
  if (plays_.size() > kMaxPlays) plays_.pop_front();
  if (clip.empty()) return 0;
  std::shared_ptr<const AudioClip> made = clips_.Get(clip);
  if (!made) return 0;
  VoiceSettings settings;
  // A muted source still gets a voice, at volume 0; EndOfFrame raises it once `mute` is cleared,
  // with the clip already under way.
  settings.volume = source.mute ? 0.f : source.volume * volumeScale;
  settings.pitch = source.pitch;
  settings.loop = !oneShot && source.loop;
  VoiceId voice;
  {
    // Locked only now, so that making a clip above doesn't hold up a device thread waiting in
    // Pull.
    std::lock_guard lock(mixLock_);
    voice = mixer_.Play(std::move(made), settings);
  }
  if (!voice) {
    if (!warnedFull_) Log::Warning("every voice is taken by a loop; \"" + clip + "\" and sounds after it are dropped");
    warnedFull_ = true;
    return 0;
  }
  voices_.push_back({&source, voice, volumeScale});
  return voice;
}

void AudioSystem::StopSource(const AudioSource& source) {
  std::lock_guard lock(mixLock_);
  std::erase_if(voices_, [&](const SourceVoice& v) {
    if (v.source.get() != &source) return false;
    mixer_.Stop(v.voice);
    return true;
  });
  std::erase_if(fades_, [&](const SourceFade& f) { return f.source.get() == &source; });
}

void AudioSystem::Prepare(const std::string& clip) {
  if (!clip.empty() && device_->realTime()) (void)clips_.Get(clip);
}

// Unlike StopSource, leaves the source's fade running and its other voices alone;
// AudioSource::Play relies on this to restart just its own clip.
void AudioSystem::StopVoice(VoiceId voice) {
  std::lock_guard lock(mixLock_);
  mixer_.Stop(voice);
  std::erase_if(voices_, [voice](const SourceVoice& v) { return v.voice == voice; });
}

bool AudioSystem::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(mixLock_);
  return mixer_.IsPlaying(voice);
}

int AudioSystem::busyVoices() const {
  std::lock_guard lock(mixLock_);
  return mixer_.busyVoices();
}

// A source at 0.8 that has sunk to 0.3 in a fade-out gives 0.8, its `restore`; one rising from 0
// to 0.8 gives 0.8, its `to`.
float AudioSystem::SettledVolume(const AudioSource& source) const {
  for (const SourceFade& f : fades_)
    if (f.source.get() == &source) return f.stopAndRestore ? f.restore : f.to;
  return source.volume;
}

void AudioSystem::Fade(AudioSource& source, float target, float seconds, bool stopAndRestore) {
  // A fade over a fade puts back the volume the first one was heading for, or would restore.
  const float restore = SettledVolume(source);
  // Only after SettledVolume has read the old fade. This keeps at most one fade per source, which
  // SettledVolume's first match depends on.
  std::erase_if(fades_, [&](const SourceFade& f) { return f.source.get() == &source; });
  SourceFade f;
  f.source = &source;
  f.from = source.volume;
  f.to = std::clamp(target, 0.f, 1.f);
  f.restore = restore;
  f.seconds = std::max(0.f, seconds);
  f.stopAndRestore = stopAndRestore;
  fades_.push_back(f);
}

void AudioSystem::Pull(std::span<float> out) {
  {
    std::lock_guard lock(mixLock_);
    mixer_.Mix(out);
  }
  // `out` counts floats, not frames: 1600 floats in stereo add 800.
  pulled_ += out.size() / static_cast<std::size_t>(mixer_.channels());
}

void AudioSystem::Skip(std::size_t frames) {
  {
    std::lock_guard lock(mixLock_);
    mixer_.Advance(frames);
  }
  pulled_ += frames;
}

void AudioSystem::SetMasterVolume(float volume) {
  std::lock_guard lock(mixLock_);
  mixer_.SetMasterVolume(volume);
}

void AudioSystem::SetPaused(bool paused) { device_->SetPaused(paused); }

void AudioSystem::AttachDevice(std::unique_ptr<AudioDevice> device) {
  if (!device) return;
  // Adds only the difference: +1 from headless to real-time, 0 between two real-time devices.
  // Worked out before the old device is replaced.
  CountRealTimeAudio((device->realTime() ? 1 : 0) - (device_ && device_->realTime() ? 1 : 0));
  device_ = std::move(device);
}

// Fades write the source volumes first, then the voices take them over, then the device runs, so a
// headless mix already has this frame's settings.
void AudioSystem::EndOfFrame() {
  const float dt = Time::unscaledDeltaTime();
  for (std::size_t i = 0; i < fades_.size();) {
    SourceFade& f = fades_[i];
    AudioSource* s = f.source.get();
    if (!s) {
      fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    f.elapsed += dt;
    // A fade of zero length completes here at once, without dividing by zero. From 0.8 to 0 over 2
    // s, 0.5 s in, `u` is 0.25 and the volume 0.6.
    const float u = f.seconds <= 0.f ? 1.f : std::min(1.f, f.elapsed / f.seconds);
    s->volume = f.from + (f.to - f.from) * u;
    if (u < 1.f) {
      ++i;
      continue;
    }
    // Copied because the erase below ends the life of what `f` refers to.
    SourceFade done = f;
    fades_.erase(fades_.begin() + static_cast<std::ptrdiff_t>(i));
    if (done.stopAndRestore) {
      // Stop reaches StopSource, which takes `mixLock_` itself, so fades are finished before the
      // lock below is held.
      s->Stop();
      s->volume = done.restore;
    }
  }
  {
    std::lock_guard lock(mixLock_);
    std::erase_if(voices_, [this](const SourceVoice& v) {
      AudioSource* s = v.source.get();
      if (!s) {
        mixer_.Stop(v.voice);
        return true;
      }
      // A voice that has played out is forgotten here; its source learns of the end by asking the
      // mixer through IsPlaying.
      if (!mixer_.IsPlaying(v.voice)) return true;
      mixer_.SetVolume(v.voice, s->mute ? 0.f : s->volume * v.volumeScale);
      mixer_.SetPitch(v.voice, s->pitch);
      return false;
    });
  }
  // Outside the lock: the headless device calls Pull or Skip from here, and both lock the
  // non-recursive `mixLock_` again.
  device_->Frame(dt);
}

}  // namespace hp
