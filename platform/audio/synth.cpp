// Sound recipes: reading them with a message for every mistake, and rendering them to PCM.
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <sstream>

#include "platform/reflect/json_read.h"

namespace hp {
namespace {

// Turns a JSON sound recipe into a mono clip of float samples. ReadSoundRecipe loads the file and
// ParseSoundRecipe walks it with a SynthRecipeReader, which gathers issues; a recipe comes back
// only when there are none, so the rendering half relies on the ranges checked here.
// SynthesizeClip then renders each layer into its own buffer as oscillator times envelope, applies
// tremolo, filter and volume, sums the layers and scales the sum to the recipe's peak. Rendering
// changes no shared state, and the same recipe at the same rate gives the same samples.
constexpr float kSynthLowestHz = 20.f;
constexpr float kSynthHighestHz = 20000.f;

const char* SynthWaveNames() { return "sine, square, triangle, saw, noise"; }

// Keeps a quoted value to 40 characters at most: 37 of its own and three dots.
std::string SynthShown(const Json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A stream writes 20 as "20" and 0.1 as "0.1", where std::to_string would give "20.000000".
std::string SynthNumberText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Reads one recipe document; every problem becomes an issue with its field path.
class SynthRecipeReader {
 public:
  // `issues` is the caller's list, held by reference, so it has to outlive the reader.
  SynthRecipeReader(std::string file, std::vector<LoadIssue>& issues) : file_(std::move(file)), issues_(issues) {}

  void Error(const std::string& field, const std::string& message) { issues_.push_back({file_, "", field, message}); }

  // `at` is the path in front of the key with its dot included, such as "layers[0].", or empty at
  // the top level. Each unknown key gives an issue of its own.
  void OnlyKeys(const Json& obj, const std::string& at, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) {
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        Error(at + it.key(), "unknown key; known here: " + list);
      }
    }
  }

  // A number in [lo, hi] (exclusive of lo when `openLow`). Absent keys keep `out`.
  void Number(const Json& obj, const char* key, const std::string& at, float& out, float lo, float hi,
              bool openLow = false) {
    if (!obj.contains(key)) return;
    NumberValue(obj[key], at + key, out, lo, hi, openLow);
  }
  // `out` is written only when the value passes, so a default set in the recipe survives a
  // mistake. The type is tested before the conversion because get<float> throws on a string or an
  // object.
  bool NumberValue(const Json& j, const std::string& field, float& out, float lo, float hi, bool openLow = false) {
    std::string range = (openLow ? "more than " : "from ") + SynthNumberText(lo) + " to " + SynthNumberText(hi);
    if (!j.is_number()) {
      Error(field, "expected a number " + range + ", found " + SynthShown(j));
      return false;
    }
    float v = j.get<float>();
    // NaN compares false with both bounds and would slip through without the isfinite test.
    if (!std::isfinite(v) || v > hi || (openLow ? v <= lo : v < lo)) {
      Error(field, "expected a number " + range + ", found " + SynthShown(j));
      return false;
    }
    out = v;
    return true;
  }

  // A number, or a [from, to] pair for a sweep.
  void Sweep(const Json& obj, const char* key, const std::string& at, float& from, float& to, float lo, float hi) {
    if (!obj.contains(key)) return;
    const Json& j = obj[key];
    if (j.is_array()) {
      if (j.size() != 2) return Error(at + key, "expected a number or [from, to], found " + SynthShown(j));
      if (NumberValue(j[0], at + key + "[0]", from, lo, hi) && NumberValue(j[1], at + key + "[1]", to, lo, hi)) return;
      return;
    }
    // A single number fills both ends. Rendering takes equal ends to mean a steady value, so 440
    // and [440, 440] come out the same.
    if (NumberValue(j, at + key, from, lo, hi)) to = from;
  }

  void Envelope(const Json& j, const std::string& at, EnvelopeRecipe& e) {
    if (!j.is_object())
      return Error(at, "expected {\"attack\", \"decay\", \"sustain\", \"release\"}, found " + SynthShown(j));
    OnlyKeys(j, at + ".", {"attack", "decay", "sustain", "release"});
    Number(j, "attack", at + ".", e.attack, 0.f, 10.f);
    Number(j, "decay", at + ".", e.decay, 0.f, 10.f);
    Number(j, "sustain", at + ".", e.sustain, 0.f, 1.f);
    Number(j, "release", at + ".", e.release, 0.f, 10.f);
  }

  void Filter(const Json& j, const std::string& at, LayerRecipe& l) {
    if (!j.is_object()) return Error(at, "expected {\"type\", \"cutoff\"}, found " + SynthShown(j));
    OnlyKeys(j, at + ".", {"type", "cutoff", "resonance"});
    // A type that is missing or not a string becomes "", which matches no filter and falls through
    // to one of the two messages below.
    const std::string type = j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
    if (type == "lowpass")
      l.filter = FilterKind::Lowpass;
    else if (type == "highpass")
      l.filter = FilterKind::Highpass;
    else if (type == "bandpass")
      l.filter = FilterKind::Bandpass;
    else if (!j.contains("type"))
      Error(at + ".type", "missing; one of lowpass, highpass, bandpass");
    else
      Error(at + ".type", "unknown filter " + SynthShown(j["type"]) + "; one of lowpass, highpass, bandpass");
    if (!j.contains("cutoff")) Error(at + ".cutoff", "missing; the cutoff in Hz, or [from, to]");
    Sweep(j, "cutoff", at + ".", l.cutoffFrom, l.cutoffTo, kSynthLowestHz, kSynthHighestHz);
    Number(j, "resonance", at + ".", l.resonance, 0.1f, 20.f);
  }

  void Notes(const Json& j, const std::string& at, LayerRecipe& l) {
    if (!j.is_array() || j.empty())
      return Error(at, "expected a list of [\"C5\", beats] pairs, found " + SynthShown(j));
    if (j.size() > 512) return Error(at, "more than 512 notes");
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string here = at + "[" + std::to_string(i) + "]";
      const Json& n = j[i];
      if (!n.is_array() || n.size() != 2 || !n[0].is_string()) {
        Error(here, "expected [\"C5\", beats] (a note, a chord \"C4 E4 G4\" or \"rest\"), found " + SynthShown(n));
        continue;
      }
      NoteRecipe note;
      // Zero beats are refused. A bad length is reported, and the note's names are still checked
      // so that both mistakes show in one read.
      NumberValue(n[1], here + "[1]", note.beats, 0.f, 64.f, true);
      std::string names = n[0].get<std::string>();
      // Only the whole string "rest" is a pause: it leaves `frequencies` empty and still takes up
      // its beats. In "C4 rest" the second word is reported as an unknown note.
      if (names != "rest") {
        bool bad = false;
        std::size_t p = 0;
        while (p < names.size()) {
          std::size_t e = names.find(' ', p);
          std::string one = names.substr(p, e == std::string::npos ? std::string::npos : e - p);
          p = e == std::string::npos ? names.size() : e + 1;
          // Doubled, leading and trailing spaces give empty pieces, which are skipped.
          if (one.empty()) continue;
          if (auto f = NoteFrequency(one)) {
            note.frequencies.push_back(*f);
          } else {
            Error(here + "[0]", "unknown note \"" + one + "\"; notes are like C4, F#3, Bb5, or \"rest\"");
            bad = true;
          }
        }
        // `bad` holds this message back when an unknown note has already explained why the list is
        // empty.
        if (note.frequencies.empty() && !bad) Error(here + "[0]", "empty note; write \"rest\" for a pause");
      }
      l.notes.push_back(std::move(note));
    }
  }

  // Goes on after a mistake so that one read reports as many as it can. The wave is settled first
  // because the rules for frequency and notes depend on it.
  void Layer(const Json& j, const std::string& at, LayerRecipe& l) {
    if (!j.is_object()) return Error(at, "expected a layer object, found " + SynthShown(j));
    OnlyKeys(j, at + ".",
             {"wave", "frequency", "sweep", "notes", "start", "length", "volume", "envelope", "filter", "tremolo"});
    if (!j.contains("wave")) {
      Error(at + ".wave", std::string("missing; one of ") + SynthWaveNames());
    } else {
      static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                            {"square", Wave::Square},
                                                            {"triangle", Wave::Triangle},
                                                            {"saw", Wave::Saw},
                                                            {"noise", Wave::Noise}};
      bool found = false;
      for (auto& [name, wave] : kWaves)
        if (j["wave"].is_string() && j["wave"].get<std::string>() == name) {
          l.wave = wave;
          found = true;
        }
      if (!found) Error(at + ".wave", "unknown wave " + SynthShown(j["wave"]) + "; one of " + SynthWaveNames());
    }
    const bool hasFrequency = j.contains("frequency"), hasNotes = j.contains("notes");
    if (l.wave == Wave::Noise) {
      if (hasFrequency) Error(at + ".frequency", "noise has no frequency; shape it with a filter");
      if (hasNotes) Error(at + ".notes", "noise plays no notes");
    } else if (hasFrequency && hasNotes) {
      Error(at + ".notes", "a layer has a frequency or notes, not both");
    } else if (!hasFrequency && !hasNotes) {
      Error(at + ".frequency", "missing; a frequency in Hz, [from, to], or \"notes\"");
    }
    Sweep(j, "frequency", at + ".", l.frequencyFrom, l.frequencyTo, kSynthLowestHz, kSynthHighestHz);
    if (hasNotes && l.wave != Wave::Noise) Notes(j["notes"], at + ".notes", l);
    if (j.contains("sweep")) {
      const Json& s = j["sweep"];
      if (s == "linear")
        l.linearSweep = true;
      else if (s == "exponential")
        l.linearSweep = false;
      else
        Error(at + ".sweep", "expected \"linear\" or \"exponential\", found " + SynthShown(s));
      // Said for nothing, it would suggest a sweep that is not there.
      if (!(hasFrequency && j["frequency"].is_array()))
        Error(at + ".sweep", "nothing sweeps: \"sweep\" shapes a [from, to] \"frequency\"");
    }
    Number(j, "start", at + ".", l.start, 0.f, kMaxClipSeconds);
    if (j.contains("length") && hasNotes) Error(at + ".length", "a layer with notes lasts as long as its notes");
    // Zero is excluded since the code further down reads a length of 0 as "not given".
    Number(j, "length", at + ".", l.length, 0.f, kMaxClipSeconds, true);
    Number(j, "volume", at + ".", l.volume, 0.f, 4.f, true);
    if (j.contains("envelope")) Envelope(j["envelope"], at + ".envelope", l.envelope);
    if (j.contains("filter")) Filter(j["filter"], at + ".filter", l);
    if (j.contains("tremolo")) {
      const Json& t = j["tremolo"];
      if (!t.is_object()) {
        Error(at + ".tremolo", "expected {\"rate\", \"depth\"}, found " + SynthShown(t));
      } else {
        OnlyKeys(t, at + ".tremolo.", {"rate", "depth"});
        Number(t, "rate", at + ".tremolo.", l.tremoloRate, 0.f, 50.f);
        Number(t, "depth", at + ".tremolo.", l.tremoloDepth, 0.f, 1.f);
      }
    }
  }

 private:
  std::string file_;
  std::vector<LoadIssue>& issues_;
};

// Beats are quarter-minute fractions set by the tempo in beats a minute: 8 beats at 120 last 8 *
// 60 / 120 = 4 s.
float SynthNotesSeconds(const LayerRecipe& l, float tempo) {
  float beats = 0.f;
  for (const NoteRecipe& n : l.notes) beats += n.beats;
  return beats * 60.f / tempo;
}

// How long the layer holds before its release: its notes, its length, or to the clip's end.
float SynthLayerHold(const LayerRecipe& l, float tempo, float clipSeconds) {
  if (!l.notes.empty()) return SynthNotesSeconds(l, tempo);
  if (l.length > 0.f) return l.length;
  return std::max(0.f, clipSeconds - l.start);
}

// The clip's length in seconds, or -1 when the recipe does not settle it.
float SynthRecipeSeconds(const SoundRecipe& r) {
  if (r.length > 0.f) return r.length;
  float end = -1.f;
  bool open = false;  // a layer that runs "to the clip's end" needs the end from elsewhere
  for (const LayerRecipe& l : r.layers) {
    if (l.notes.empty() && l.length <= 0.f) {
      open = true;
      continue;
    }
    // This layer has notes or a length, so the 0 passed as the clip's length is not used. With
    // start 0.1, length 0.5 and release 0.2, a one-shot ends at 0.8 s and a loop at 0.6 s.
    float hold = SynthLayerHold(l, r.tempo, 0.f);
    // A loop's tails wrap round to its start; a one-shot lasts until its last tail has died.
    end = std::max(end, l.start + hold + (r.loop ? 0.f : l.envelope.release));
  }
  // An open layer can borrow its end from the other layers in a loop only. In a one-shot it leaves
  // the length unsettled, even beside layers that have an end.
  if (open && !(r.loop && end > 0.f)) return -1.f;
  return end;
}

}  // namespace

// Takes a capital letter, an optional # or b, and one octave digit from 0 to 8; anything else
// gives nullopt. "A4" has semitone 9 and octave 4, so number 12 * 5 + 9 = 69, which is 440 Hz.
std::optional<float> NoteFrequency(const std::string& name) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name.size() > 3) return std::nullopt;
  char letter = name[0];
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSemitone[letter - 'A'];
  std::size_t p = 1;
  if (name[p] == '#')
    semitone += 1, ++p;
  else if (name[p] == 'b')
    semitone -= 1, ++p;
  if (p + 1 != name.size() || name[p] < '0' || name[p] > '8') return std::nullopt;
  int octave = name[p] - '0';
  // An accidental may leave the range 0 to 11 and still lands right, because the octave is added
  // as plain semitones: Cb4 gives 60 - 1 = 59, the same as B3.
  int midi = 12 * (octave + 1) + semitone;
  return 440.f * std::pow(2.f, static_cast<float>(midi - 69) / 12.f);
}

// Works in two stages: the fields one by one, then the lengths that follow from them together.
// `recipe` is set only if both stages leave `issues` empty.
RecipeRead ParseSoundRecipe(const Json& doc, const std::string& file) {
  RecipeRead out;
  SynthRecipeReader reader(file, out.issues);
  SoundRecipe r;
  r.name = std::filesystem::path(file).stem().string();
  if (!doc.is_object()) {
    reader.Error("", "expected a recipe object {\"layers\": [...]}, found " + SynthShown(doc));
    return out;
  }
  reader.OnlyKeys(doc, "", {"peak", "length", "loop", "tempo", "layers"});
  reader.Number(doc, "peak", "", r.peak, 0.f, 1.f, true);
  reader.Number(doc, "length", "", r.length, 0.f, kMaxClipSeconds, true);
  reader.Number(doc, "tempo", "", r.tempo, 20.f, 400.f);
  if (doc.contains("loop")) {
    if (doc["loop"].is_boolean())
      r.loop = doc["loop"].get<bool>();
    else
      reader.Error("loop", "expected true or false, found " + SynthShown(doc["loop"]));
  }
  if (!doc.contains("layers")) {
    reader.Error("layers", "missing; a list of layers");
  } else if (!doc["layers"].is_array() || doc["layers"].empty() || doc["layers"].size() > 32) {
    reader.Error("layers", "expected a list of 1 to 32 layers, found " + SynthShown(doc["layers"]));
  } else {
    for (std::size_t i = 0; i < doc["layers"].size(); ++i) {
      LayerRecipe l;
      reader.Layer(doc["layers"][i], "layers[" + std::to_string(i) + "]", l);
      r.layers.push_back(std::move(l));
    }
  }
  // The checks below work out times from the fields, which would mislead while some of them still
  // hold defaults in place of refused values.
  if (!out.issues.empty()) return out;

  if (r.length > 0.f)
    for (std::size_t i = 0; i < r.layers.size(); ++i)
      if (r.layers[i].start >= r.length)
        reader.Error("layers[" + std::to_string(i) + "].start",
                     "starts after the clip's end (\"length\": " + SynthNumberText(r.length) + ")");
  float seconds = SynthRecipeSeconds(r);
  if (seconds < 0.f) {
    // Names each layer that runs to the clip's end, since giving any of them a length may be the
    // way to settle the clip's own.
    for (std::size_t i = 0; i < r.layers.size(); ++i)
      if (r.layers[i].notes.empty() && r.layers[i].length <= 0.f)
        reader.Error("layers[" + std::to_string(i) + "].length",
                     "missing; the clip has no \"length\" for this layer to run to");
    if (r.loop) reader.Error("length", "missing; a loop needs its length (or a layer of notes to set it)");
  } else if (seconds > kMaxClipSeconds) {
    reader.Error(r.length > 0.f ? "length" : "layers", "the clip would last " + SynthNumberText(seconds) +
                                                           " s; clips last at most " +
                                                           SynthNumberText(kMaxClipSeconds) + " s");
  }
  if (out.issues.empty()) out.recipe = std::move(r);
  return out;
}

RecipeRead ReadSoundRecipe(const std::filesystem::path& path, const std::string& file) {
  // A FIFO or a device in place of the file would block the reader.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  // A path that does not exist passes this test and is reported by the failed open below. `path`
  // is what gets opened; `file` is the name used in issues.
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    RecipeRead out;
    out.issues.push_back({file, "", "", "cannot read " + path.string() + ": not a regular file"});
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    RecipeRead out;
    out.issues.push_back({file, "", "", "cannot read " + path.string()});
    return out;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json doc;
  if (JsonReadError error = ReadJson(text, doc)) {
    RecipeRead out;
    out.issues.push_back(
        {file, "", "", "not valid JSON" + (error.where.empty() ? "" : " at " + error.where) + ": " + error.message});
    return out;
  }
  return ParseSoundRecipe(doc, file);
}

namespace {

// Smooths the corners of the steps in square and saw waves so that they do not alias into
// harsh overtones.
double SynthPolyBlep(double t, double dt) {
  // Just after the step: the correction runs from -1 at t = 0 to 0 at t = dt, one sample's worth
  // of phase.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Just before the step: it climbs from 0 at t = 1 - dt towards 1 at the wrap. Between the two
  // zones the wave is left as it is.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A table with linear steps between entries: far cheaper than std::sin per sample, and its
// error (below 1e-7) is far under what 16-bit output can show.
constexpr int kSynthSineSize = 4096;
// The extra entry at the end repeats the start of the cycle, so the last segment has a right-hand
// neighbour. The table is filled during static initialisation and must be ready before any clip is
// rendered.
const std::vector<float> kSynthSineTable = [] {
  std::vector<float> t(kSynthSineSize + 1);
  for (int i = 0; i <= kSynthSineSize; ++i)
    t[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSynthSineSize));
  return t;
}();

// `phase` in [0, 1).
inline float SynthSine(double phase) {
  // A phase of 0.25 gives x = 1024, the table's crest. A phase of 1 would read past the last
  // entry, which is why callers wrap it first.
  const double x = phase * kSynthSineSize;
  const int i = static_cast<int>(x);
  const float frac = static_cast<float>(x - i);
  return kSynthSineTable[i] + (kSynthSineTable[i + 1] - kSynthSineTable[i]) * frac;
}

struct SynthNoise {
  // Must not start at zero: shifts and exclusive-ors of zero stay zero, and the noise would be a
  // constant -1.
  std::uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state onto -1 to 1, with 2147483648 in the middle giving 0.
    return static_cast<float>(state) / 2147483648.f - 1.f;
  }
};

// `phase` is the place in the cycle, in [0, 1), and `dt` how far it moves per sample, which sets
// the width of the smoothed corners. Noise ignores both and draws its next value.
float SynthOscillator(Wave wave, double phase, double dt, SynthNoise& noise) {
  switch (wave) {
    case Wave::Sine:
      return SynthSine(phase);
    case Wave::Triangle:
      // Starts at the top: 1 at phase 0, 0 at 0.25, -1 at 0.5 and back up.
      return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
    case Wave::Saw:
      return static_cast<float>(2.0 * phase - 1.0 - SynthPolyBlep(phase, dt));
    case Wave::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      // A square has two steps a cycle: the rise at phase 0 and the fall at 0.5. The second
      // correction is the first one shifted by half a cycle and subtracted; at phase 0 the sum is
      // 1 - 1 - 0 = 0, midway up the step.
      return static_cast<float>(v + SynthPolyBlep(phase, dt) - SynthPolyBlep(std::fmod(phase + 0.5, 1.0), dt));
    }
    case Wave::Noise:
      return noise.Next();
  }
  return 0.f;
}

// Curves rather than straight lines: a linear decay sounds abrupt, a squared one rings out.
float SynthEnvelopeLevel(const EnvelopeRecipe& e, double t, double hold) {
  auto held = [&e](double s) -> double {
    // An attack of 0 makes this test false for every s from 0 on, which also avoids dividing by
    // zero; the decay below works the same way.
    if (s < e.attack) return s / e.attack;
    if (s < e.attack + e.decay) {
      // Halfway through a decay to sustain 0.2, u is 0.5 and the level is 0.2 + 0.8 * 0.25 = 0.4.
      double u = 1.0 - (s - e.attack) / e.decay;
      return e.sustain + (1.0 - e.sustain) * u * u;
    }
    return e.sustain;
  };
  if (t < hold) return static_cast<float>(held(t));
  if (e.release <= 0.f) return 0.f;
  double u = 1.0 - (t - hold) / e.release;
  // The release starts from the level reached at `hold`, even in mid-attack, so there is no jump.
  // A tone let go at level 0.5 is at 0.5 * 0.25 = 0.125 halfway through its release.
  return u <= 0.0 ? 0.f : static_cast<float>(held(hold) * u * u);
}

// The exponential form moves by equal ratios, so by equal musical intervals: from 200 to 800 Hz it
// is at 400 halfway, where the linear form is at 500. It needs both ends above zero, which the
// reader's lower limit in Hz ensures.
double SynthSweepAt(float from, float to, bool linear, double u) {
  if (from == to) return from;
  if (linear) return from + (to - from) * u;
  return from * std::pow(static_cast<double>(to) / from, u);
}

// One tone: the oscillator under its envelope from `start` for hold + release, added into `out`
// (wrapping round in a loop, cut at the end otherwise).
void SynthRenderTone(std::vector<float>& out, bool loop, int rate, const LayerRecipe& l, double start, double hold,
                     float from, float to, float gain, SynthNoise& noise) {
  const std::size_t n = out.size();
  const double total = hold + l.envelope.release;
  // Counts the release in: hold 0.1 s and release 0.05 s at 48000 Hz come to about 7200 samples.
  std::size_t count = static_cast<std::size_t>(std::ceil(total * rate));
  std::size_t at = static_cast<std::size_t>(std::llround(start * rate));
  if (loop) {
    at %= n;
  } else {
    // A tone that starts past the end adds nothing, and the next line cuts one that would run over
    // it, so the index cannot wrap in a one-shot.
    if (at >= n) return;
    count = std::min(count, n - at);
  }
  const bool steady = from == to;
  const double steadyStep = static_cast<double>(from) / rate;
  double phase = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    // A sweep is measured over `hold` alone: through the release the pitch stays at `to`, and with
    // no hold it is there from the first sample.
    const double t = static_cast<double>(k) / rate;
    const double dt =
        steady ? steadyStep : SynthSweepAt(from, to, l.linearSweep, hold > 0.0 ? std::min(1.0, t / hold) : 1.0) / rate;
    const float v = SynthOscillator(l.wave, phase, dt, noise) * SynthEnvelopeLevel(l.envelope, t, hold);
    out[at] += v * gain;
    // In a loop the tail carries on at the start and adds to what is already there, as it would
    // sound when the clip comes round again.
    if (++at == n) at = 0;
    // The phase is built up step by step rather than worked out from t, so that a changing
    // frequency bends the wave without breaking it.
    phase += dt;
    if (phase >= 1.0) phase -= std::floor(phase);
  }
}

// A state-variable filter in its trapezoidal form: stable at any cutoff and sweep.
struct SynthSvf {
  // The filter's memory. Tune leaves it alone, so the cutoff can move at every sample without a
  // break in the sound.
  double ic1 = 0, ic2 = 0;
  double g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
  void Tune(double cutoff, double resonance, int rate) {
    // The cap keeps the tangent's argument below a quarter turn, where it would run off to
    // infinity. At a rate of 22050 Hz, cutoffs above 9922.5 Hz are held there.
    g = std::tan(std::numbers::pi * std::min(cutoff, 0.45 * rate) / rate);
    // `k` is the damping: a higher resonance means less of it and a sharper peak at the cutoff.
    // The resonance must be above zero.
    k = 1.0 / resonance;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Works out the band (v1) and low (v2) outputs together and updates the memory from both; the
  // high output is what remains of the input. `kind` only picks which one is returned.
  float Run(float x, FilterKind kind) {
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    switch (kind) {
      case FilterKind::Lowpass:
        return static_cast<float>(v2);
      case FilterKind::Bandpass:
        return static_cast<float>(v1);
      case FilterKind::Highpass:
        return static_cast<float>(x - k * v1 - v2);
      case FilterKind::None:
        break;
    }
    return x;
  }
};

// Whole cycles per loop, so that a steady tone or a wobble meets itself at the seam.
double SynthSnapToLoop(double rate, double seconds) {
  if (rate <= 0.0) return rate;
  // 440.3 Hz over 2 s is 880.6 cycles, rounded to 881, which gives 440.5 Hz. A rate too slow for
  // one cycle is raised to one whole cycle.
  return std::max(1.0, std::round(rate * seconds)) / seconds;
}

}  // namespace

// Expects a recipe that passed ParseSoundRecipe and a rate above zero. Within a layer the order
// counts: the filter works on the sound after tremolo, and volume comes last.
AudioClip SynthesizeClip(const SoundRecipe& r, int rate) {
  AudioClip clip;
  clip.name = r.name;
  clip.sampleRate = rate;
  clip.loop = r.loop;
  // The lower bound also catches the -1 of an unsettled length, so the buffers hold at least one
  // sample.
  const float seconds = std::clamp(SynthRecipeSeconds(r), 0.001f, kMaxClipSeconds);
  const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(seconds * rate)));
  // The length after rounding to whole samples. Loops are fitted to this one, since the seam falls
  // between samples and not at the recipe's nominal end.
  const double exactSeconds = static_cast<double>(n) / rate;
  std::vector<float> mix(n, 0.f), layer(n);

  for (std::size_t li = 0; li < r.layers.size(); ++li) {
    const LayerRecipe& l = r.layers[li];
    std::fill(layer.begin(), layer.end(), 0.f);
    // The seed depends on the layer's index alone: noise layers differ from each other, yet each
    // sounds the same every time the clip is made.
    SynthNoise noise{0x9E3779B9u ^ static_cast<std::uint32_t>((li + 1) * 2654435761u)};
    const double hold = SynthLayerHold(l, r.tempo, seconds);
    if (l.notes.empty()) {
      float from = l.frequencyFrom, to = l.frequencyTo;
      // Only a steady tone that fills the whole loop is tuned to it. One that starts later or
      // stops earlier keeps its exact pitch, as its envelope ends it before the seam. The small
      // allowance absorbs the rounding of the length.
      if (r.loop && from == to && l.start == 0.f && hold + 1e-4 >= exactSeconds)
        from = to = static_cast<float>(SynthSnapToLoop(from, exactSeconds));
      SynthRenderTone(layer, r.loop, rate, l, l.start, hold, from, to, 1.f, noise);
    } else {
      double at = l.start;
      for (const NoteRecipe& note : l.notes) {
        const double length = note.beats * 60.0 / r.tempo;
        // Dividing by the square root of the count keeps a chord about as loud as a single note:
        // three notes get 0.577 each. A rest has no tones to render and only moves `at` on.
        const float gain =
            note.frequencies.empty() ? 0.f : 1.f / std::sqrt(static_cast<float>(note.frequencies.size()));
        for (float f : note.frequencies) SynthRenderTone(layer, r.loop, rate, l, at, length, f, f, gain, noise);
        at += length;
      }
    }
    if (l.tremoloDepth > 0.f && l.tremoloRate > 0.f) {
      const double wobble = r.loop ? SynthSnapToLoop(l.tremoloRate, exactSeconds) : l.tremoloRate;
      for (std::size_t i = 0; i < n; ++i) {
        // The quarter cycle starts the wobble at the sine's crest, so a layer begins at its full
        // level.
        const double p = wobble * static_cast<double>(i) / rate + 0.25;
        const double c = SynthSine(p - std::floor(p));
        // The factor swings between 1 and 1 - depth: with a depth of 0.4 the level dips to 0.6 and
        // never rises above what it was.
        layer[i] *= static_cast<float>(1.0 - l.tremoloDepth * (0.5 - 0.5 * c));
      }
    }
    if (l.filter != FilterKind::None) {
      SynthSvf svf;
      // A cutoff sweep runs over the hold and the release together, unlike a frequency sweep,
      // which is over when the hold ends. The minimum guards the division below.
      const double span = std::max(1e-3, hold + l.envelope.release);
      auto pass = [&](bool keep) {
        svf.Tune(l.cutoffFrom, l.resonance, rate);
        for (std::size_t i = 0; i < n; ++i) {
          // A steady cutoff keeps the tuning made before the loop; a moving one is tuned again at
          // each sample, always by equal ratios.
          if (l.cutoffFrom != l.cutoffTo) {
            double u = std::clamp((static_cast<double>(i) / rate - l.start) / span, 0.0, 1.0);
            svf.Tune(SynthSweepAt(l.cutoffFrom, l.cutoffTo, false, u), l.resonance, rate);
          }
          float y = svf.Run(layer[i], l.filter);
          if (keep) layer[i] = y;
        }
      };
      // A loop's filter starts from where its end leaves it, so the seam carries no jump.
      if (r.loop) pass(false);
      pass(true);
    }
    for (std::size_t i = 0; i < n; ++i) mix[i] += layer[i] * l.volume;
  }

  if (!r.loop) {
    // A clip cut short by its length still ends at rest, not with a click.
    const std::size_t tail = std::min<std::size_t>(n, static_cast<std::size_t>(0.003 * rate));
    // The last sample is multiplied by 0 and the factor grows going backwards; at 48000 Hz the
    // fade covers 144 samples. Loops skip it, as it would leave a dip at the seam.
    for (std::size_t i = 0; i < tail; ++i) mix[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
  }
  float peak = 0.f;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  // A silent clip is left as it is rather than divided by zero. Because of this scaling, layer
  // volumes count only relative to one another: changing the volume of a lone layer does not
  // change how loud the clip is.
  if (peak > 1e-9f) {
    const float scale = r.peak / peak;
    for (float& v : mix) v = std::clamp(v * scale, -1.f, 1.f);
  }
  clip.samples = std::move(mix);
  return clip;
}

}  // namespace hp
