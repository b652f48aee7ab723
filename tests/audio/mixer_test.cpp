// The mixer on its own: voices sum at their volumes, end or loop, glide rather than jump, stop
// without a click, give way when all are busy, and the sum bends softly short of full scale.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace hp {
namespace {

constexpr int kMixerTestRate = 48000;

std::shared_ptr<const AudioClip> MixerSteadyClip(float level, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(static_cast<std::size_t>(seconds * kMixerTestRate), level);
  return clip;
}

// Mono frames out of a stereo mixer, checking that both channels agree.
std::vector<float> MixerPullMono(Mixer& m, std::size_t frames) {
  std::vector<float> out(frames * 2);
  m.Mix(out);
  std::vector<float> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    EXPECT_EQ(out[2 * f], out[2 * f + 1]);
    mono[f] = out[2 * f];
  }
  return mono;
}

TEST(Mixer, VoicesAddAtTheirVolumesUnderTheMaster) {
  Mixer m(kMixerTestRate, 2);
  m.Play(MixerSteadyClip(0.4f, 1), {.volume = 0.5f});
  m.Play(MixerSteadyClip(0.2f, 1), {.volume = 1.f});
  EXPECT_FLOAT_EQ(MixerPullMono(m, 64).back(), 0.4f);
  m.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(MixerPullMono(m, 64).back(), 0.2f);
  EXPECT_EQ(m.busyVoices(), 2);
}

TEST(Mixer, AOneShotEndsWithItsClipAndALoopGoesRound) {
  Mixer m(kMixerTestRate, 2);
  // A ramp, so that going round shows as the ramp starting over.
  auto ramp = std::make_shared<AudioClip>();
  for (int i = 0; i < 100; ++i) ramp->samples.push_back(static_cast<float>(i) / 200.f);
  VoiceId once = m.Play(ramp, {});
  VoiceId looped = m.Play(ramp, {.loop = true});
  std::vector<float> out = MixerPullMono(m, 250);
  EXPECT_FALSE(m.IsPlaying(once));
  EXPECT_TRUE(m.IsPlaying(looped));
  EXPECT_FLOAT_EQ(out[50], 2 * 50 / 200.f);  // both
  EXPECT_FLOAT_EQ(out[150], 50 / 200.f);     // the loop alone, second time round
  EXPECT_FLOAT_EQ(out[249], 49 / 200.f);
  m.SetLoop(looped, false);
  MixerPullMono(m, 100);
  EXPECT_FALSE(m.IsPlaying(looped));
  EXPECT_EQ(m.busyVoices(), 0);
  EXPECT_EQ(MixerPullMono(m, 10).back(), 0.f);
}

TEST(Mixer, PitchChangesTheSpeed) {
  Mixer m(kMixerTestRate, 2);
  VoiceId up = m.Play(MixerSteadyClip(0.1f, 0.1), {.pitch = 2.f});
  VoiceId down = m.Play(MixerSteadyClip(0.1f, 0.1), {.pitch = 0.5f});
  MixerPullMono(m, kMixerTestRate / 20 + 2);  // a little over half the clip's length
  EXPECT_FALSE(m.IsPlaying(up));
  EXPECT_TRUE(m.IsPlaying(down));
  MixerPullMono(m, kMixerTestRate / 10);
  EXPECT_TRUE(m.IsPlaying(down));
  MixerPullMono(m, kMixerTestRate / 20);
  EXPECT_FALSE(m.IsPlaying(down));
}

TEST(Mixer, VolumeChangesAndStopsGlideInsteadOfJumping) {
  Mixer m(kMixerTestRate, 2);
  VoiceId v = m.Play(MixerSteadyClip(1.f, 1), {.volume = 0.2f});
  MixerPullMono(m, 16);
  m.SetVolume(v, 0.6f);
  std::vector<float> out = MixerPullMono(m, 1024);
  float biggestStep = 0.f;
  for (std::size_t i = 1; i < out.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(out[i] - out[i - 1]));
  EXPECT_LT(biggestStep, 0.01f);
  EXPECT_FLOAT_EQ(out.back(), 0.6f);

  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));  // at once, for the caller
  out = MixerPullMono(m, 1024);
  EXPECT_GT(out[0], 0.5f);  // still fading out
  for (std::size_t i = 1; i < out.size(); ++i) ASSERT_LT(std::fabs(out[i] - out[i - 1]), 0.01f) << i;
  EXPECT_EQ(out.back(), 0.f);
  EXPECT_EQ(m.busyVoices(), 0);
}

TEST(Mixer, NonsenseLevelsAndSpeedsAreKeptSafe) {
  Mixer m(kMixerTestRate, 2);
  const float nan = std::nanf("");
  VoiceId a = m.Play(MixerSteadyClip(0.5f, 1), {.volume = nan, .pitch = nan});
  VoiceId b = m.Play(MixerSteadyClip(0.25f, 1), {.volume = 1.f});
  m.SetVolume(a, INFINITY);
  m.SetVolume(b, 7.f);
  m.SetPitch(b, -3.f);
  for (float v : MixerPullMono(m, 512)) ASSERT_TRUE(std::isfinite(v));
  EXPECT_TRUE(m.IsPlaying(a));
  EXPECT_FLOAT_EQ(MixerPullMono(m, 8).back(), 0.25f);  // a silent, b at full
  m.SetMasterVolume(nan);
  EXPECT_EQ(MixerPullMono(m, 512).back(), 0.f);
}

TEST(Mixer, WhenEveryVoiceIsBusyTheOldestOneShotGivesWayButLoopsStay) {
  Mixer m(kMixerTestRate, 2);
  std::vector<VoiceId> ids;
  for (int i = 0; i < Mixer::kVoices; ++i) ids.push_back(m.Play(MixerSteadyClip(0.01f, 1), {.loop = i == 0}));
  VoiceId extra = m.Play(MixerSteadyClip(0.01f, 1), {});
  EXPECT_NE(extra, 0u);
  EXPECT_TRUE(m.IsPlaying(ids[0])) << "the loop was cut";
  EXPECT_FALSE(m.IsPlaying(ids[1])) << "the oldest one-shot should have made way";
  EXPECT_TRUE(m.IsPlaying(ids[2]));
  EXPECT_EQ(m.busyVoices(), Mixer::kVoices);

  Mixer loops(kMixerTestRate, 2);
  for (int i = 0; i < Mixer::kVoices; ++i) loops.Play(MixerSteadyClip(0.01f, 1), {.loop = true});
  EXPECT_EQ(loops.Play(MixerSteadyClip(0.01f, 1), {}), 0u);
}

TEST(Mixer, TheSumBendsBeforeFullScaleAndNeverPassesIt) {
  EXPECT_EQ(Mixer::SoftLimit(0.5f), 0.5f);
  EXPECT_EQ(Mixer::SoftLimit(-Mixer::kLimitKnee), -Mixer::kLimitKnee);
  float last = 0.f;
  for (float x = 0.f; x < 20.f; x += 0.01f) {
    const float y = Mixer::SoftLimit(x);
    ASSERT_GE(y, last) << x;  // never folds back
    ASSERT_LE(y, 1.f) << x;
    ASSERT_EQ(Mixer::SoftLimit(-x), -y);
    last = y;
  }
  EXPECT_GT(Mixer::SoftLimit(2.f), 0.95f);  // loud stays loud

  Mixer m(kMixerTestRate, 2);
  for (int i = 0; i < 8; ++i) m.Play(MixerSteadyClip(0.9f, 1), {});
  const float out = MixerPullMono(m, 8).back();
  EXPECT_LE(out, 1.f);
  EXPECT_GT(out, 0.95f);
}

// A device no one hears moves the voices on without mixing them; they must come out exactly as
// mixing would leave them, so that a clip ends, loops and fades on the same sample either way.
// Two mixers get the same plays and changes between runs of odd lengths; one mixes, the other
// only advances. What plays must agree after every run, and at the end the next mix of both
// must be the same to the bit (same read positions, same levels).
TEST(Mixer, AdvancingWithoutMixingLeavesTheVoicesAsMixingWould) {
  auto ramp = [](std::size_t n) {
    auto clip = std::make_shared<AudioClip>();
    for (std::size_t i = 0; i < n; ++i) clip->samples.push_back(static_cast<float>(i % 97) / 200.f);
    return std::shared_ptr<const AudioClip>(clip);
  };
  Mixer mixed(kMixerTestRate, 2), advanced(kMixerTestRate, 2);
  std::vector<VoiceId> ids;
  auto both = [&](auto&& change) {
    change(mixed);
    change(advanced);
  };
  struct Play {
    std::size_t samples;
    VoiceSettings settings;
  };
  const Play plays[] = {
      {3000, {.volume = 1.f}},                  // a one-shot that ends within a run
      {700, {.volume = 0.5f, .loop = true}},    // a loop shorter than a run
      {5000, {.volume = 0.8f, .pitch = 1.5f}},  // off whole samples
      {9000, {.volume = 0.3f, .pitch = 0.75f, .loop = true}},
      {48000, {.volume = 0.f}},  // silent, glides up below
  };
  for (const Play& p : plays) {
    auto clip = ramp(p.samples);
    const VoiceId a = mixed.Play(clip, p.settings);
    const VoiceId b = advanced.Play(clip, p.settings);
    ASSERT_EQ(a, b);
    ids.push_back(a);
  }
  const std::size_t runs[] = {1, 37, 735, 800, 802, 4096, 13, 735};
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    std::vector<float> out(runs[r] * 2);
    mixed.Mix(out);
    advanced.Advance(runs[r]);
    ASSERT_EQ(mixed.busyVoices(), advanced.busyVoices()) << "after run " << r;
    for (VoiceId id : ids) ASSERT_EQ(mixed.IsPlaying(id), advanced.IsPlaying(id)) << "voice " << id << ", run " << r;
    if (r == 1) both([&](Mixer& m) { m.SetVolume(ids[4], 0.9f); });
    if (r == 2) both([&](Mixer& m) { m.Stop(ids[1]); });
    if (r == 4) both([&](Mixer& m) { m.SetPitch(ids[3], 1.f); });
    if (r == 5) both([&](Mixer& m) { m.SetLoop(ids[3], false); });
  }
  EXPECT_LT(mixed.busyVoices(), static_cast<int>(std::size(plays)));  // some ended on the way
  EXPECT_GT(mixed.busyVoices(), 0);
  EXPECT_EQ(MixerPullMono(mixed, 2000), MixerPullMono(advanced, 2000));
}

}  // namespace
}  // namespace hp
