// Clip library: recipes found, read, synthesized and cached by name.
#include "platform/audio/clip_library.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <tuple>

#include "platform/audio/clips_ahead.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/load_ahead.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

using ClipAheadKey = std::tuple<std::string, std::string, int>;  // assets folder, clip, rate
using ClipAhead = std::shared_future<std::shared_ptr<const AudioClip>>;

// The clips made ahead; the futures of std::async wait for their work when the table goes.
struct ClipsAheadTable {
  // Guards `clips`: looking up, adding and copying a future out happen under it, while waiting for
  // a clip does not.
  std::mutex lock;
  std::map<ClipAheadKey, ClipAhead> clips;
};
// One table serves every ClipLibrary in the process. As a local static it is built on the first
// call, whichever thread makes it.
ClipsAheadTable& ClipsAheadOfUse() {
  static ClipsAheadTable table;
  return table;
}
// Normalising works on the text alone: "assets/./" and "assets/" give one key, but a relative and
// an absolute path to the same folder stay two.
ClipAheadKey ClipAheadKeyOf(const fs::path& assets, const std::string& clip, int rate) {
  return {assets.lexically_normal().string(), clip, rate};
}

// A clip made ahead, waited for if need be; null when none was asked for or it could not be
// made (the library then makes it itself and reports why).
std::shared_ptr<const AudioClip> ClipMadeAhead(const fs::path& assets, const std::string& clip, int rate) {
  // The future is copied out so that the wait below happens without the lock; a long synthesis
  // would otherwise hold up other lookups and MakeClipsAhead.
  ClipAhead ahead;
  {
    ClipsAheadTable& table = ClipsAheadOfUse();
    std::lock_guard guard(table.lock);
    auto it = table.clips.find(ClipAheadKeyOf(assets, clip, rate));
    if (it == table.clips.end()) return nullptr;
    ahead = it->second;
  }
  // Blocks until the worker is done. The entry stays in the table, so another library with the
  // same key gets the same clip.
  return ahead.get();
}

std::atomic<int>& RealTimeAudioSystems() {
  static std::atomic<int> count{0};
  return count;
}

// Registered once; what it is handed is the names of a scene being loaded in the background.
const bool kClipsAheadOfScenes = [] {
  AddLoadAheadMaker(
      [](const fs::path& assets, const std::vector<std::string>& names) {
        // The names can be of anything in a scene. Those shaped like clip names pass here, and
        // MakeClipsAhead then drops the ones with no recipe.
        std::vector<std::string> clips;
        for (const std::string& name : names)
          if (ClipLibrary::IsClipName(name)) clips.push_back(name);
        MakeClipsAhead(assets, clips);
      },
      [] { return RealTimeAudioSystems().load() > 0; });
  // The value only gives the constant something to hold; what matters is that its initialiser runs
  // the registration at program start.
  return true;
}();

}  // namespace

// Adds `change` as given, so each raise needs an equal lowering before the count is back at zero
// and making ahead stops.
void CountRealTimeAudio(int change) { RealTimeAudioSystems() += change; }

// The lock is held for the whole loop, which makes the check and the insertion one step: two
// callers cannot start the same clip twice.
void MakeClipsAhead(const fs::path& assetsDir, const std::vector<std::string>& clips, int sampleRate) {
  ClipsAheadTable& table = ClipsAheadOfUse();
  std::lock_guard guard(table.lock);
  for (const std::string& clip : clips) {
    ClipAheadKey key = ClipAheadKeyOf(assetsDir, clip, sampleRate);
    // A name without a recipe leaves no entry, so a later call looks for its file again.
    if (table.clips.count(key) || !ClipLibrary::HasRecipe(assetsDir, clip)) continue;
    // Nothing is logged from the worker: a recipe with problems gives no clip here, and the
    // library reports them when it makes the clip itself.
    table.clips.emplace(
        std::move(key),
        std::async(std::launch::async, [assetsDir, clip, sampleRate]() -> std::shared_ptr<const AudioClip> {
          RecipeRead read = ReadSoundRecipe(assetsDir / ClipLibrary::RecipeFile(clip), ClipLibrary::RecipeFile(clip));
          if (!read.recipe || !read.issues.empty()) return nullptr;
          return std::make_shared<const AudioClip>(SynthesizeClip(*read.recipe, sampleRate));
        }).share());
  }
}

ClipLibrary::ClipLibrary(fs::path assetsDir, int sampleRate) : assets_(std::move(assetsDir)), rate_(sampleRate) {}

// Separators are refused, and so is a leading dot: "menu.music" passes, while "../x" and ".hidden"
// do not.
bool ClipLibrary::IsClipName(const std::string& clip) {
  if (clip.empty() || clip.size() > 64 || clip[0] == '.') return false;
  return std::all_of(clip.begin(), clip.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' ||
           ch == '.' || ch == ' ';
  });
}

// The name is checked first, so a malformed one never reaches the disk. With the error code, a
// failed lookup counts as no recipe instead of throwing.
bool ClipLibrary::HasRecipe(const fs::path& assetsDir, const std::string& clip) {
  std::error_code ec;
  return IsClipName(clip) && fs::is_regular_file(assetsDir / RecipeFile(clip), ec);
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets `ec` and gives an empty list. Names are not checked here, which lets
  // CheckAll report the bad ones.
  for (auto& e : fs::directory_iterator(assets_ / "sounds", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Looks in the cache, then among the clips made ahead, then makes the clip itself. The cache has
// no lock, so calls on one library must not overlap.
std::shared_ptr<const AudioClip> ClipLibrary::Get(const std::string& clip) {
  if (auto it = cache_.find(clip); it != cache_.end()) return it->second;
  std::shared_ptr<const AudioClip> made = ClipMadeAhead(assets_, clip, rate_);
  if (made) return cache_[clip] = made;
  if (!HasRecipe(assets_, clip)) {
    Log::Warning("sound \"" + clip + "\": there is no recipe " + RecipeFile(clip));
  } else {
    RecipeRead read = ReadSoundRecipe(assets_ / RecipeFile(clip), RecipeFile(clip));
    for (const LoadIssue& i : read.issues) Log::Error(i.ToString());
    if (read.recipe) made = std::make_shared<const AudioClip>(SynthesizeClip(*read.recipe, rate_));
  }
  // Null is kept as well: a missing or broken recipe is reported once, and this library does not
  // look for it again.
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

// On an error `clip` keeps its old value. An empty name is accepted, and without a running engine
// there is no assets folder to search, so only the name's form is checked.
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
