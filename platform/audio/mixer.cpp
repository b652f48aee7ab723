// Mixer: voices, their glides and the soft limit.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace hp {
namespace {
// A full swing of a voice's level takes this long: quick enough to feel instant, slow enough
// not to click.
constexpr double kMixerGlideSeconds = 0.008;

// A level or speed worked out by game code can come out as NaN or infinite; one such voice
// would otherwise poison the whole mix, or its read position.
float MixerSane(float v, float lo, float hi, float otherwise) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise;
}
}  // namespace

Mixer::Mixer(int sampleRate, int channels)
    : rate_(sampleRate > 0 ? sampleRate : kAudioSampleRate), channels_(std::clamp(channels, 1, 8)), voices_(kVoices) {}

float Mixer::SoftLimit(float x) {
  const float a = std::fabs(x);
  if (a <= kLimitKnee) return x;
  // tanh meets the straight line with the same slope at the knee and only nears full scale.
  const float bent = kLimitKnee + (1.f - kLimitKnee) * std::tanh((a - kLimitKnee) / (1.f - kLimitKnee));
  return x < 0.f ? -bent : bent;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}
const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  if (!clip || clip->samples.empty()) return 0;
  Voice* slot = nullptr;
  for (Voice& v : voices_)
    if (v.id == 0) {
      slot = &v;
      break;
    }
  if (!slot) {
    // A fading voice is nearly gone; after that the oldest one-shot; loops are never cut.
    for (Voice& v : voices_)
      if (v.stopping && (!slot || v.started < slot->started)) slot = &v;
    if (!slot)
      for (Voice& v : voices_)
        if (!v.loop && (!slot || v.started < slot->started)) slot = &v;
    if (!slot) return 0;
  }
  Voice fresh;
  fresh.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  fresh.clip = std::move(clip);
  fresh.gain = fresh.target = MixerSane(settings.volume, 0.f, 1.f, 0.f);
  fresh.pitch = MixerSane(settings.pitch, 0.1f, 4.f, 1.f);
  fresh.loop = settings.loop;
  fresh.started = ++playCounter_;
  *slot = std::move(fresh);
  return slot->id;
}

void Mixer::SetMasterVolume(float volume) { master_ = MixerSane(volume, 0.f, 4.f, 0.f); }

void Mixer::Stop(VoiceId id) {
  if (Voice* v = Find(id)) {
    v->stopping = true;
    v->target = 0.f;
  }
}

void Mixer::StopAll() {
  for (Voice& v : voices_)
    if (v.id) Stop(v.id);
}

bool Mixer::IsPlaying(VoiceId id) const {
  const Voice* v = Find(id);
  return v && !v->stopping;
}

void Mixer::SetVolume(VoiceId id, float volume) {
  if (Voice* v = Find(id); v && !v->stopping) v->target = MixerSane(volume, 0.f, 1.f, 0.f);
}
void Mixer::SetPitch(VoiceId id, float pitch) {
  if (Voice* v = Find(id)) v->pitch = MixerSane(pitch, 0.1f, 4.f, 1.f);
}
void Mixer::SetLoop(VoiceId id, bool loop) {
  if (Voice* v = Find(id)) v->loop = loop;
}

int Mixer::busyVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

bool Mixer::Run(Voice& v, std::size_t frames, float* out) {
  const float glide = static_cast<float>(1.0 / (kMixerGlideSeconds * rate_));
  const std::vector<float>& s = v.clip->samples;
  const std::size_t n = s.size();
  const double step = v.pitch * static_cast<double>(v.clip->sampleRate) / rate_;
  const std::size_t stride = static_cast<std::size_t>(channels_);
  for (std::size_t f = 0; f < frames; ++f) {
    if (v.gain < v.target)
      v.gain = std::min(v.target, v.gain + glide);
    else if (v.gain > v.target)
      v.gain = std::max(v.target, v.gain - glide);
    if (v.stopping && v.gain <= 0.f) return false;
    if (!out && v.gain == v.target && step == 1.0 && v.position == std::floor(v.position)) {
      // Nothing to hear, a steady level and whole-sample steps: the rest of the run is
      // whole numbers, counted at once (a double holds them exactly).
      const double left = static_cast<double>(frames - f);
      const double end = static_cast<double>(n);
      if (v.position + left < end) {
        v.position += left;
        return true;
      }
      if (!v.loop) return false;
      v.position = std::fmod(v.position + left, end);
      return true;
    }
    if (out) {
      const std::size_t i = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      const float a = s[i];
      const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.f);
      out[f * stride] += (a + (b - a) * frac) * v.gain;
    }
    v.position += step;
    if (v.position >= static_cast<double>(n)) {
      if (!v.loop) return false;
      v.position = std::fmod(v.position, static_cast<double>(n));
    }
  }
  return true;
}

void Mixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.f);
  const std::size_t frames = out.size() / static_cast<std::size_t>(channels_);
  for (Voice& v : voices_)
    if (v.id != 0 && !Run(v, frames, out.data())) v = Voice{};
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = &out[f * static_cast<std::size_t>(channels_)];
    const float y = SoftLimit(frame[0] * master_);
    for (int c = 0; c < channels_; ++c) frame[c] = y;
  }
}

void Mixer::Advance(std::size_t frames) {
  for (Voice& v : voices_)
    if (v.id != 0 && !Run(v, frames, nullptr)) v = Voice{};
}

}  // namespace hp
