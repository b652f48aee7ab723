// Sound recipes: every mistake named by file and field; the shipped clips sound (not silent,
// within full scale, at rest at their ends, loops without a seam); tones have their pitch.
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/validate.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/clips_ahead.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// Checks sound recipes from the JSON text to the finished samples. Bad recipes go through the
// parser alone and must name the file and field at fault; good ones are parsed, synthesized and
// then measured by zero crossings, step sizes and peaks, so no reference recordings are needed.
// The clip library is tried over temporary folders and over the shipped assets, with clips made on
// demand or ahead. The validate command at the end must report the same kinds of mistake across a
// whole asset folder.
struct SynthBadRecipe {
  const char* json;
  // The path of the faulty value inside the recipe, compared whole; empty when the recipe itself
  // is the wrong kind of value.
  const char* field;
  // Only a part of the message, so the wording round it can change without touching the table.
  const char* fragment;
};

class SynthBadRecipes : public ::testing::TestWithParam<SynthBadRecipe> {};

// A recipe may raise several issues. Each of them must carry the file name, but it is enough that
// one has both the expected field and the fragment.
TEST_P(SynthBadRecipes, NameTheFileAndTheField) {
  const SynthBadRecipe& c = GetParam();
  RecipeRead read = ParseSoundRecipe(Json::parse(c.json), "sounds/chime.json");
  EXPECT_FALSE(read.recipe);
  ASSERT_FALSE(read.issues.empty()) << c.json;
  bool found = false;
  for (const LoadIssue& i : read.issues) {
    EXPECT_EQ(i.file, "sounds/chime.json");
    found = found || (i.field == c.field && i.message.find(c.fragment) != std::string::npos);
  }
  EXPECT_TRUE(found) << c.json << "\nfirst issue: " << read.issues.front().ToString();
}

// A row needs to hold the one mistake it names, with the rest of the recipe in order. Some
// mistakes show only once values are put together: 128 beats at a tempo of 20 last 128 * 60 / 20 =
// 384 s, so that row is reported on "layers" as a whole and not on a single note.
const SynthBadRecipe kSynthBadRecipes[] = {
    {R"([1, 2])", "", "expected a recipe object"},
    {R"({"peak": 0.5})", "layers", "missing"},
    {R"({"layers": []})", "layers", "1 to 32 layers"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1}], "colour": 1})", "colour", "unknown key"},
    {R"({"layers": [{"wave": "sinus", "frequency": 440, "length": 0.1}]})", "layers[0].wave", "unknown wave \"sinus\""},
    {R"({"layers": [{"frequency": 440, "length": 0.1}]})", "layers[0].wave", "missing"},
    {R"({"layers": [{"wave": "sine", "length": 0.1}]})", "layers[0].frequency", "missing"},
    {R"({"layers": [{"wave": "sine", "frequency": 5, "length": 0.1}]})", "layers[0].frequency", "from 20 to 20000"},
    {R"({"layers": [{"wave": "sine", "frequency": [440], "length": 0.1}]})", "layers[0].frequency", "[from, to]"},
    {R"({"layers": [{"wave": "sine", "frequency": [440, "high"], "length": 0.1}]})", "layers[0].frequency[1]",
     "expected a number"},
    {R"({"layers": [{"wave": "noise", "frequency": 440, "length": 0.1}]})", "layers[0].frequency", "noise has no"},
    {R"({"layers": [{"wave": "sine", "frequency": 440}]})", "layers[0].length", "no \"length\""},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0}]})", "layers[0].length", "more than 0"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "volume": -1}]})", "layers[0].volume",
     "more than 0"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "envelope": {"sustain": 2}}]})",
     "layers[0].envelope.sustain", "from 0 to 1"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "envelope": {"hold": 2}}]})",
     "layers[0].envelope.hold", "unknown key"},
    {R"({"layers": [{"wave": "noise", "length": 0.1, "filter": {"type": "notch", "cutoff": 500}}]})",
     "layers[0].filter.type", "unknown filter"},
    {R"({"layers": [{"wave": "noise", "length": 0.1, "filter": {"type": "lowpass"}}]})", "layers[0].filter.cutoff",
     "missing"},
    {R"({"layers": [{"wave": "sine", "notes": [["H4", 1]]}]})", "layers[0].notes[0][0]", "unknown note \"H4\""},
    {R"({"layers": [{"wave": "sine", "notes": [["C4", 0]]}]})", "layers[0].notes[0][1]", "more than 0"},
    {R"({"layers": [{"wave": "sine", "notes": ["C4"]}]})", "layers[0].notes[0]", "expected [\"C5\", beats]"},
    {R"({"layers": [{"wave": "sine", "notes": [["C4", 1]], "length": 2}]})", "layers[0].length",
     "as long as its notes"},
    {R"({"layers": [{"wave": "sine", "notes": [["C4", 1]], "frequency": 440}]})", "layers[0].notes", "not both"},
    {R"({"loop": true, "layers": [{"wave": "sine", "frequency": 440}]})", "length", "a loop needs its length"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "sweep": "linear"}]})", "layers[0].sweep",
     "nothing sweeps"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "sweep": "fast"}]})", "layers[0].sweep",
     "\"linear\" or \"exponential\""},
    {R"({"length": 1, "layers": [{"wave": "sine", "frequency": 440, "start": 1.5}]})", "layers[0].start",
     "after the clip's end"},
    {R"({"loop": "yes", "length": 1, "layers": [{"wave": "sine", "frequency": 440}]})", "loop", "true or false"},
    {R"({"length": 60, "layers": [{"wave": "sine", "frequency": 440}]})", "length", "to 30"},
    {R"({"tempo": 20, "layers": [{"wave": "sine", "notes": [["C4", 64], ["C4", 64]]}]})", "layers", "at most 30 s"},
    {R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1, "tremolo": {"depth": 3}}]})",
     "layers[0].tremolo.depth", "from 0 to 1"},
};
INSTANTIATE_TEST_SUITE_P(Table, SynthBadRecipes, ::testing::ValuesIn(kSynthBadRecipes));

// The pitches follow from A4 = 440 Hz with a factor of 2^(1/12) for each semitone: C4 lies nine
// below, so 440 * 2^(-9/12) = 261.626.
TEST(SynthNotes, NamesGiveTheirEqualTemperedPitch) {
  struct Case {
    const char* name;
    float hz;
  } cases[] = {{"A4", 440.f}, {"A3", 220.f}, {"C4", 261.626f}, {"C#5", 554.365f}, {"Bb3", 233.082f}, {"G8", 6271.93f}};
  for (const Case& c : cases) {
    auto f = NoteFrequency(c.name);
    ASSERT_TRUE(f) << c.name;
    // The tolerance grows with the pitch. A semitone is about 6 percent, so 0.01 percent cannot
    // mistake one note for its neighbour.
    EXPECT_NEAR(*f, c.hz, c.hz * 1e-4) << c.name;
  }
  // Letters are upper case, the octave is required and a second sharp is refused. "rest" is a word
  // for note lists, not a pitch, so it gives none either.
  for (const char* bad : {"", "A", "a4", "H4", "A9", "A#", "C##4", "rest"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

// An issue fails the running test without stopping it, and an empty recipe stands in for the
// missing one so that callers get a value either way.
SoundRecipe SynthMustParse(const char* json) {
  RecipeRead read = ParseSoundRecipe(Json::parse(json), "sounds/test.json");
  for (auto& i : read.issues) ADD_FAILURE() << i.ToString();
  return read.recipe.value_or(SoundRecipe{});
}

// Counts changes of sign among the samples from "from" up to but not including "to". Zero counts
// as positive, so silence adds nothing, and a plain tone gives two crossings a cycle.
int SynthZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.f) != (s[i] < 0.f);
  return n;
}

TEST(SynthTones, LastTheirHoldAndReleaseAtTheirPitch) {
  AudioClip clip = SynthesizeClip(SynthMustParse(R"({"peak": 0.5, "layers": [
      {"wave": "sine", "frequency": 1000, "length": 0.2, "envelope": {"attack": 0.01, "release": 0.05}}]})"));
  // The release comes after the length and is not part of it: 0.2 s held and 0.05 s of release
  // make 0.25 s.
  EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(0.25 * kAudioSampleRate));
  float peak = 0.f;
  for (float v : clip.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 1e-4f);
  // 0.1 s in the steady part: 100 cycles, two crossings each.
  EXPECT_NEAR(SynthZeroCrossings(clip.samples, kAudioSampleRate / 20, kAudioSampleRate * 3 / 20), 200, 2);

  // At 120 bpm a beat lasts 0.5 s. A4 is held to 0.5 s and fades by 0.6 s, the rest runs to 1.0 s,
  // and A5 is held to 1.25 s.
  AudioClip notes = SynthesizeClip(SynthMustParse(R"({"tempo": 120, "layers": [
      {"wave": "triangle", "notes": [["A4", 1], ["rest", 1], ["A5", 0.5]], "envelope": {"release": 0.1}}]})"));
  EXPECT_NEAR(notes.seconds(), 1.25 + 0.1, 1e-3);  // 2.5 beats at 120 bpm, then the last release
  // The rest is silent once the first note's release is over.
  for (std::size_t i = kAudioSampleRate * 7 / 10; i < kAudioSampleRate; ++i) ASSERT_EQ(notes.samples[i], 0.f) << i;
  // An octave up: twice the crossings.
  EXPECT_NEAR(SynthZeroCrossings(notes.samples, kAudioSampleRate / 10, kAudioSampleRate * 4 / 10), 264, 3);
  // Both windows lie inside a held note. 0.3 s of A4 gives 440 * 0.3 * 2 = 264 crossings and 0.1 s
  // of A5 gives 880 * 0.1 * 2 = 176, so the smaller count belongs to the higher pitch because its
  // window is a third as long.
  EXPECT_NEAR(SynthZeroCrossings(notes.samples, kAudioSampleRate * 21 / 20, kAudioSampleRate * 23 / 20), 176, 3);
}

// Mean size of a step from one sample to the next, against the signal's size: high for bright
// sounds, low for dull ones.
double SynthBrightness(const std::vector<float>& s) {
  double steps = 0, level = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    steps += std::fabs(s[i] - s[i - 1]);
    level += std::fabs(s[i]);
  }
  // Dividing by the level takes loudness out, so a filter that only made the noise quieter would
  // not change the result. The floor keeps a silent clip from dividing zero by zero; it comes out
  // as 0.
  return steps / std::max(level, 1e-12);
}

TEST(SynthFilters, LowpassDullsAndHighpassBrightensNoise) {
  // The filter text is spliced in behind the wave, inside the layer's braces, so it has to begin
  // with a comma. An empty string leaves the noise unfiltered.
  auto noise = [](const char* filter) {
    std::string json = std::string(R"({"length": 0.5, "layers": [{"wave": "noise")") + filter + "}]}";
    return SynthesizeClip(SynthMustParse(json.c_str())).samples;
  };
  const double raw = SynthBrightness(noise(""));
  const double low = SynthBrightness(noise(R"(, "filter": {"type": "lowpass", "cutoff": 500})"));
  const double high = SynthBrightness(noise(R"(, "filter": {"type": "highpass", "cutoff": 8000})"));
  // Both bounds are relative to the raw noise, so they hold whatever brightness the generator
  // itself has.
  EXPECT_LT(low, raw * 0.2);
  EXPECT_GT(high, raw * 1.1);
}

// The clips the game plays, as shipped.
class SynthShippedClips : public ::testing::TestWithParam<std::string> {};

TEST_P(SynthShippedClips, SoundWithinFullScaleAndEndCleanly) {
  ClipLibrary library(DefaultAssetsDir());
  std::shared_ptr<const AudioClip> clip = library.Get(GetParam());
  ASSERT_TRUE(clip);
  const std::vector<float>& s = clip->samples;
  // Stops the test on an empty clip, since the division by the size and the front() and back()
  // below need samples.
  ASSERT_FALSE(s.empty());
  EXPECT_GT(clip->seconds(), 0.02);
  EXPECT_LT(clip->seconds(), clip->loop ? 20.0 : 3.0);  // UI sounds are short; loops are minutes-safe
  double energy = 0;
  float peak = 0.f;
  for (float v : s) {
    ASSERT_TRUE(std::isfinite(v));
    energy += static_cast<double>(v) * v;
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LE(peak, 1.f);
  // This is the root mean square, which one lone spike cannot lift the way it lifts the peak.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.01) << "nearly silent";
  // Soft game sounds keep well under full scale, leaving the mixer room to add them up.
  EXPECT_LE(peak, 0.6f);
  // The mean step between neighbouring samples is the yardstick for the seam, so a bright clip may
  // have a larger step there than a dull one.
  double typicalStep = 0;
  for (std::size_t i = 1; i < s.size(); ++i) typicalStep += std::fabs(s[i] - s[i - 1]);
  typicalStep /= static_cast<double>(s.size() - 1);
  if (clip->loop) {
    // The seam is no bigger a step than the clip's own steps.
    EXPECT_LE(std::fabs(s.front() - s.back()), 4 * typicalStep + 1e-3) << "the loop clicks at its seam";
  } else {
    // Silence follows a one-shot, so the value of its last sample is the jump that would be heard.
    // The start gets more room, up to 0.05.
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << "ends with a click";
    EXPECT_LT(std::fabs(s.front()), 0.05f) << "starts with a click";
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, SynthShippedClips,
                         ::testing::Values("tap", "whoosh", "yes", "no", "purchase", "swipe", "spawn", "level-complete",
                                           "piece-hit", "ambient-loop", "menu-music"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "level-complete" becomes level_complete. Two clips that
                           // differ only in "-" and "_" would collide.
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// With attack and release at 0 no fade hides the ends. The tone and the tremolo must each complete
// whole cycles in the loop, or the wave or its level would jump where it starts over.
TEST(SynthLoops, ToneAndWobbleMeetThemselvesAtTheSeam) {
  // 441.3 Hz does not fit a 1 s loop a whole number of times; the loop rounds it so it does.
  AudioClip clip = SynthesizeClip(SynthMustParse(R"({"loop": true, "length": 1, "layers": [
      {"wave": "sine", "frequency": 441.3, "envelope": {"attack": 0, "release": 0}, "tremolo": {"rate": 2.7, "depth": 0.5}}]})"));
  ASSERT_TRUE(clip.loop);
  const std::vector<float>& s = clip.samples;
  const double seam = std::fabs(s.front() - s.back());
  // A sine moves by at most its amplitude times 2 * pi * frequency / rate from one sample to the
  // next; the amplitude is taken as 0.7 here.
  const double step = 2 * 3.14159 * 441 / kAudioSampleRate * 0.7;  // the largest step of the wave
  // When the loop goes round, the last and the first sample are neighbours, so they may differ by
  // about one ordinary step but not by much more.
  EXPECT_LT(seam, 1.5 * step);
  // Played twice over, the seam is as smooth as any other point.
  std::vector<float> twice(s);
  twice.insert(twice.end(), s.begin(), s.end());
  // Two rounds of 1 s with 441 cycles each and two crossings a cycle make 1764. A wave broken at
  // the seam would shift the count.
  EXPECT_NEAR(SynthZeroCrossings(twice, 0, twice.size()), 2 * 2 * 441, 2);
}

TEST(SynthLibrary, MakesEachClipOnceAndLogsABrokenRecipeOnce) {
  test::TempDir dir;
  fs::create_directories(dir / "sounds");
  std::ofstream(dir / "sounds" / "beep.json") << R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.05}]})";
  std::ofstream(dir / "sounds" / "broken.json") << R"({"layers": [{"wave": "sine", "frequency": "high"}]})";
  ClipLibrary library(dir.path());
  // Comparing the shared pointers compares addresses, so both calls must return the same object
  // and not just equal samples.
  EXPECT_EQ(library.Get("beep"), library.Get("beep"));
  // Capturing starts after the good clip was fetched, so the count below covers the failing names
  // only.
  LogCapture log;
  EXPECT_FALSE(library.Get("broken"));
  EXPECT_FALSE(library.Get("broken"));
  // Joined to the sounds folder this path would lead to a recipe that exists, yet a name that
  // climbs out of the folder gives no clip. It logs the second of the two lines; the repeated
  // "broken" logs none.
  EXPECT_FALSE(library.Get("../sounds/beep"));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].text.find("sounds/broken.json: layers[0].frequency"), std::string::npos) << log.lines[0].text;
  // Names lists recipes by their files, so one that cannot be parsed is in the list too.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"beep", "broken"}));
}

// Clips made ahead on a worker are the very clips the library would make, and a broken recipe
// made ahead is still reported, once, when the library comes to it.
TEST(SynthLibrary, AClipMadeAheadIsTheSameClipAndABrokenOneIsStillReported) {
  test::TempDir dir;
  fs::create_directories(dir / "sounds");
  std::ofstream(dir / "sounds" / "beep.json") << R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.05}]})";
  std::ofstream(dir / "sounds" / "broken.json") << R"({"layers": [{"wave": "sine", "frequency": "high"}]})";
  // Has to come before the library is asked, or there is nothing ahead to take. Bad names are
  // mixed in with the good one and must not spoil its clip.
  MakeClipsAhead(dir.path(), {"beep", "broken", "missing", "../sounds/beep"});
  ClipLibrary ahead(dir.path());
  std::shared_ptr<const AudioClip> made = ahead.Get("beep");
  ASSERT_TRUE(made);
  ClipLibrary other(dir.path(), kAudioSampleRate / 2);  // another rate: made here, not ahead
  RecipeRead read = ReadSoundRecipe(dir / "sounds" / "beep.json", "sounds/beep.json");
  ASSERT_TRUE(read.recipe);
  // The reference is made straight from the recipe, past the library and the worker, and the
  // samples must then match exactly.
  const AudioClip direct = SynthesizeClip(*read.recipe);
  EXPECT_EQ(made->samples, direct.samples);
  EXPECT_EQ(made->loop, direct.loop);
  EXPECT_EQ(made->name, direct.name);
  EXPECT_EQ(other.Get("beep")->sampleRate, kAudioSampleRate / 2);
  LogCapture log;
  EXPECT_FALSE(ahead.Get("broken"));
  EXPECT_FALSE(ahead.Get("broken"));
  // Two failed requests leave one line: the first must still report the fault although the clip
  // was tried ahead, and the second stays quiet.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("sounds/broken.json: layers[0].frequency"), std::string::npos) << log.lines[0].text;
}

TEST(SynthValidate, ReportsEveryBrokenRecipe) {
  test::TempDir dir;
  for (const char* sub : {"scenes", "prefabs", "levels", "sounds"}) fs::create_directories(dir / sub);
  // "tune" has a recipe below and "hum" has none, so only the second source may be reported.
  std::ofstream(dir / "scenes" / "Menu.json") << R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "tune"}, {"type": "AudioSource", "clip": "hum"}]}]})";
  std::ofstream(dir / "sounds" / "tune.json") << R"({"layers": [{"wave": "sine", "frequency": 880, "length": 0.05}]})";
  std::ofstream(dir / "sounds" / "chime.json") << R"({"layers": [{"wave": "bell", "frequency": 880, "length": 1}]})";
  std::ofstream(dir / "sounds" / "drone.json") << "{ not json";
  std::ostringstream out;
  // The result is 1 when problems are found. The three checks that follow show that one broken
  // file does not stop the others from being read.
  EXPECT_EQ(RunValidate(dir.path(), out), 1);
  const std::string text = out.str();
  EXPECT_NE(text.find("sounds/chime.json: layers[0].wave: unknown wave \"bell\""), std::string::npos) << text;
  EXPECT_NE(text.find("sounds/drone.json: not valid JSON"), std::string::npos) << text;
  // A source naming a sound that has no recipe is caught where it is written.
  EXPECT_NE(text.find("scenes/Menu.json: /Music: AudioSource.clip: no sound \"hum\""), std::string::npos) << text;
  // Nothing may be said about the good recipe or the source that uses it.
  EXPECT_EQ(text.find("tune"), std::string::npos) << text;
}

}  // namespace
}  // namespace hp
