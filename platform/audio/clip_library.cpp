// Clip library: recipes found, read, synthesized and cached by name.
#include "platform/audio/clip_library.h"

#include <algorithm>

#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace hp {
namespace fs = std::filesystem;

ClipLibrary::ClipLibrary(fs::path assetsDir, int sampleRate) : assets_(std::move(assetsDir)), rate_(sampleRate) {}

bool ClipLibrary::IsClipName(const std::string& clip) {
  if (clip.empty() || clip.size() > 64 || clip[0] == '.') return false;
  return std::all_of(clip.begin(), clip.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' ||
           ch == '.' || ch == ' ';
  });
}

bool ClipLibrary::HasRecipe(const fs::path& assetsDir, const std::string& clip) {
  std::error_code ec;
  return IsClipName(clip) && fs::is_regular_file(assetsDir / RecipeFile(clip), ec);
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(assets_ / "sounds", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const AudioClip> ClipLibrary::Get(const std::string& clip) {
  if (auto it = cache_.find(clip); it != cache_.end()) return it->second;
  std::shared_ptr<const AudioClip> made;
  if (!HasRecipe(assets_, clip)) {
    Log::Warning("sound \"" + clip + "\": there is no recipe " + RecipeFile(clip));
  } else {
    RecipeRead read = ReadSoundRecipe(assets_ / RecipeFile(clip), RecipeFile(clip));
    for (const LoadIssue& i : read.issues) Log::Error(i.ToString());
    if (read.recipe) made = std::make_shared<const AudioClip>(SynthesizeClip(*read.recipe, rate_));
  }
  cache_[clip] = made;
  return made;
}

std::vector<LoadIssue> ClipLibrary::CheckAll() const {
  std::vector<LoadIssue> issues;
  for (const std::string& name : Names()) {
    const std::string file = RecipeFile(name);
    if (!IsClipName(name)) {
      issues.push_back({file, "", "", "a clip's file name holds letters, digits, '-', '_', '.' and spaces only"});
      continue;
    }
    RecipeRead read = ReadSoundRecipe(assets_ / file, file);
    issues.insert(issues.end(), read.issues.begin(), read.issues.end());
  }
  return issues;
}

void DecodeClipName(const Json& j, std::string& clip, DecodeContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected a clip name, found " + j.dump());
  std::string name = j.get<std::string>();
  if (!name.empty()) {
    if (!ClipLibrary::IsClipName(name)) return ctx.Error("\"" + name + "\" is not a clip name");
    if (Runtime* engine = Runtime::CurrentOrNull(); engine && !ClipLibrary::HasRecipe(engine->assetsDir(), name))
      return ctx.Error("no sound \"" + name + "\": there is no recipe " + ClipLibrary::RecipeFile(name));
  }
  clip = std::move(name);
}

}  // namespace hp
