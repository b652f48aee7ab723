// Sound: mixing a full set of voices for one device buffer, and synthesizing the longest
// shipped clip (the menu music, made when the menu starts).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

// 32 voices (every one the mixer has), half of them at another pitch, into 10 ms of stereo.
void BM_MixAllVoicesFor10ms(benchmark::State& state) {
  auto clip = std::make_shared<AudioClip>();
  clip->samples.resize(kAudioSampleRate);
  for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<float>(i % 100) / 400.f;
  Mixer mixer(kAudioSampleRate, 2);
  for (int i = 0; i < Mixer::kVoices; ++i)
    mixer.Play(clip, {.volume = 0.5f, .pitch = i % 2 ? 1.f : 1.5f, .loop = true});
  std::vector<float> out(kAudioSampleRate / 100 * 2);
  for (auto _ : state) {
    mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixAllVoicesFor10ms)->Unit(benchmark::kMicrosecond);

void BM_SynthesizeClip(benchmark::State& state, const char* name) {
  Log::SetEcho(false);
  RecipeRead read = ReadSoundRecipe(DefaultAssetsDir() / ClipLibrary::RecipeFile(name), name);
  if (!read.recipe) {
    state.SkipWithError("the recipe does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SynthesizeClip(*read.recipe).samples.data());
}
BENCHMARK_CAPTURE(BM_SynthesizeClip, menu_music, "menu-music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesizeClip, ambient_loop, "ambient-loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesizeClip, tap, "tap")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hp
