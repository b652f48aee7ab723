// The sound synthesizer: reads the small recipes in assets/sounds/ (oscillators, sweeps,
// envelopes, notes, filters) and turns them into clips. See docs/sound-recipes.md.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/reflect/type_registry.h"

namespace hp {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterKind { None, Lowpass, Highpass, Bandpass };

struct EnvelopeRecipe {
  float attack = 0.005f;  // seconds from silence to full
  float decay = 0.f;      // seconds from full down to sustain
  float sustain = 1.f;    // level held until the note ends
  float release = 0.01f;  // seconds from the note's end to silence (sounds past the note)
};

struct NoteRecipe {
  std::vector<float> frequencies;  // several for a chord, none for a rest
  float beats = 1.f;
};

struct LayerRecipe {
  Wave wave = Wave::Sine;
  float frequencyFrom = 440.f, frequencyTo = 440.f;
  bool linearSweep = false;       // sweeps are exponential (even in pitch) unless told otherwise
  std::vector<NoteRecipe> notes;  // when given, the layer plays these instead of one frequency
  float start = 0.f;              // seconds into the clip
  float length = -1.f;            // seconds the layer (or its notes) holds; -1: to the clip's end
  float volume = 1.f;
  EnvelopeRecipe envelope;
  FilterKind filter = FilterKind::None;
  float cutoffFrom = 1000.f, cutoffTo = 1000.f;
  float resonance = 0.707f;
  float tremoloRate = 0.f, tremoloDepth = 0.f;
};

struct SoundRecipe {
  std::string name;
  float peak = 0.7f;    // the loudest sample of the finished clip
  float length = -1.f;  // seconds; -1: until the last layer has died away
  bool loop = false;
  float tempo = 120.f;  // beats per minute, for layers with notes
  std::vector<LayerRecipe> layers;
};

// Clips are short by design; a recipe asking for more is a mistake, not a long clip.
inline constexpr float kMaxClipSeconds = 30.f;

struct RecipeRead {
  std::optional<SoundRecipe> recipe;  // set only when there are no issues
  std::vector<LoadIssue> issues;      // file ("sounds/tap.json"), field ("layers[0].wave"), message
};

// `file` names the recipe in messages; the clip is named after the file's stem.
[[nodiscard]] RecipeRead ParseSoundRecipe(const Json& doc, const std::string& file);
[[nodiscard]] RecipeRead ReadSoundRecipe(const std::filesystem::path& path, const std::string& file);

// The frequency of a note name: "A4" is 440 Hz; "C#5", "Bb3". Nothing for anything else.
std::optional<float> NoteFrequency(const std::string& name);

AudioClip SynthesizeClip(const SoundRecipe& recipe, int sampleRate = kAudioSampleRate);

}  // namespace hp
