// The clip library: the game's sounds by name, each made from its recipe
// (assets/sounds/NAME.json) the first time it is asked for and kept for the run.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/reflect/type_registry.h"

namespace hp {

class ClipLibrary {
 public:
  explicit ClipLibrary(std::filesystem::path assetsDir, int sampleRate = kAudioSampleRate);

  static std::string RecipeFile(const std::string& clip) { return "sounds/" + clip + ".json"; }
  // Clip names are plain file stems: nothing that could lead out of the sounds folder.
  static bool IsClipName(const std::string& clip);
  // Whether `assetsDir` holds a recipe for `clip` (read or not).
  static bool HasRecipe(const std::filesystem::path& assetsDir, const std::string& clip);

  std::vector<std::string> Names() const;
  // The clip, made on first use; null when there is no such recipe or it is broken (the
  // problems are logged once, with the file and field).
  std::shared_ptr<const AudioClip> Get(const std::string& clip);
  bool IsMade(const std::string& clip) const { return cache_.count(clip) && cache_.at(clip); }
  // Reads every recipe and reports every problem, without keeping anything.
  std::vector<LoadIssue> CheckAll() const;

 private:
  std::filesystem::path assets_;
  int rate_;
  std::map<std::string, std::shared_ptr<const AudioClip>> cache_;  // null: known to be missing
};

// Reads a clip name field of scene data: a name with no recipe is reported like a dangling
// reference (file, object, field), so that a misspelt sound is caught by `heartpath validate`.
void DecodeClipName(const Json& j, std::string& clip, DecodeContext& ctx);

template <class T>
void DescribeClipField(ClassInfo<T>& c, const char* name, std::string T::*member) {
  c.Field(name, member);
  c.info().fields.back().decode = [member](void* self, const Json& j, DecodeContext& ctx) {
    DecodeClipName(j, static_cast<T*>(self)->*member, ctx);
  };
}

}  // namespace hp
