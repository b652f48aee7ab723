// Audio sources: plays go to the audio module, which voices them and keeps them in step.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace hp {
namespace {
AudioSystem* SourceAudioSystem(bool make) {
  Runtime* engine = Runtime::CurrentOrNull();
  if (!engine) return nullptr;
  return make ? &engine->Module<AudioSystem>() : engine->FindModule<AudioSystem>();
}
}  // namespace

// The object's activity, not `isActiveAndEnabled`: a hook that runs before this source's own
// OnEnable in the same activation may already play it.
bool AudioSource::CanPlay(const char* what) const {
  if (enabled() && gameObject().activeInHierarchy() && !gameObject().destroyed()) return true;
  Log::Warning(gameObject().Path() + ": " + what + ": the audio source is switched off");
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  AudioSystem* audio = SourceAudioSystem(true);
  // Only the source's own clip starts over; its one-shots ring on.
  if (voice_ && audio) audio->StopVoice(voice_);
  voice_ = 0;
  ++playCount_;
  lastPlayed_ = clip;
  if (audio) voice_ = audio->Start(*this, clip, 1.f, false);
  if (onPlay) onPlay(*this);
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  ++playCount_;
  lastPlayed_ = oneShotClip;
  if (AudioSystem* audio = SourceAudioSystem(true)) audio->Start(*this, oneShotClip, volumeScale, true);
  if (onPlay) onPlay(*this);
}

void AudioSource::Stop() {
  if (AudioSystem* audio = SourceAudioSystem(false)) audio->StopSource(*this);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioSystem* audio = SourceAudioSystem(false);
  return voice_ && audio && audio->IsPlaying(voice_);
}

void AudioSource::FadeIn(float seconds) {
  // Over a fade-out, back up to where the source was before it, not to where it has sunk.
  AudioSystem* audio = SourceAudioSystem(false);
  const float target = audio ? audio->SettledVolume(*this) : volume;
  volume = 0.f;
  Play();
  if (!voice_) {
    volume = target;
    return;
  }
  SourceAudioSystem(true)->Fade(*this, target, seconds, false);
}

void AudioSource::FadeOut(float seconds) {
  if (!isPlaying()) return;
  SourceAudioSystem(true)->Fade(*this, 0.f, seconds, true);
}

void AudioSource::OnCreate() {
  if (AudioSystem* audio = SourceAudioSystem(!clip.empty())) audio->Prepare(clip);
}

void AudioSource::OnEnable() {
  if (playOnStart) Play();
}

// A source switched off or gone falls silent, as a player would expect of a level root that
// is switched off while its ambience loops.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

HP_COMPONENT(AudioSource);

}  // namespace hp
