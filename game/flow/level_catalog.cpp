// The built levels and the agreement of the level counts.
#include "game/flow/level_catalog.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "game/menus/story_pictures.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

using Json = nlohmann::json;

// Reads the list of built levels from the level scene's JSON and checks it against the other
// places that state level counts. BuiltLevelCount gives the length of the unbroken run from level
// 1, cached per assets folder. CheckLevelCounts returns one message per disagreement, or an empty
// list when the counts agree or none of its files exists. Both go through ReadCatalogJson, which
// turns an unreadable or malformed file into an error text, and share the helpers that extract the
// levels and measure the run.
bool ReadCatalogJson(const std::filesystem::path& file, Json& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  // The false turns parse exceptions off; a syntax error gives a discarded value instead, which
  // the next test catches.
  out = Json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    error = file.string() + " is not valid JSON";
    return false;
  }
  return true;
}

std::vector<int> CatalogLevelList(const Json& scene) {
  std::vector<int> levels;
  if (auto it = scene.find("levels"); it != scene.end() && it->is_array())
    for (const Json& v : *it)
      if (v.is_number_integer()) levels.push_back(v.get<int>());
  return levels;
}

// The set makes order and duplicates irrelevant: 3, 1, 2, 2, 5 gives 3, and a list without level 1
// gives 0.
int CatalogRunFromOne(const std::vector<int>& levels) {
  std::set<int> set(levels.begin(), levels.end());
  int n = 0;
  while (set.count(n + 1)) ++n;
  return n;
}

// The first component of `type` found anywhere in the objects of a scene file.
const Json* FindCatalogComponent(const Json& objects, const std::string& type) {
  // The result points into the caller's JSON, which must outlive it.
  if (!objects.is_array()) return nullptr;
  for (const Json& o : objects) {
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const Json& comp : *c)
        if (comp.value("type", "") == type) return &comp;
    if (auto ch = o.find("children"); ch != o.end())
      if (const Json* found = FindCatalogComponent(*ch, type)) return found;
  }
  return nullptr;
}

}  // namespace

int BuiltLevelCount(const std::filesystem::path& assetsDir) {
  static std::mutex mutex;
  static std::map<std::string, int> cache;
  // Held during the file read too, so threads asking at the same time read a folder once.
  std::lock_guard lock(mutex);
  const std::string key = assetsDir.string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Json scene;
  std::string error;
  int n = 0;
  if (ReadCatalogJson(assetsDir / "scenes" / "Level Game.json", scene, error))
    n = CatalogRunFromOne(CatalogLevelList(scene));
  else
    Log::Error("the built levels are unknown: " + error);
  // A failed read is remembered as 0 as well: the file is not tried again and its error is logged
  // once per folder.
  cache[key] = n;
  return n;
}

int BuiltLevelCount() { return BuiltLevelCount(Engine::Current().assetsDir()); }

std::vector<std::string> CheckLevelCounts(const std::filesystem::path& assetsDir) {
  std::vector<std::string> problems;
  // An assets folder without the game's own files (a test's, a tool's) has nothing to agree on.
  namespace fs = std::filesystem;
  const fs::path files[] = {assetsDir / "prefabs" / "GameManager.json", assetsDir / "scenes" / "StorySelection.json",
                            assetsDir / "scenes" / "Level Game.json"};
  std::error_code ec;
  // One of the three files is enough to go on, so a missing partner is then reported as an error.
  if (std::none_of(std::begin(files), std::end(files), [&](const fs::path& f) { return fs::exists(f, ec); })) return {};
  Json gm, stories, level;
  std::string error;
  if (!ReadCatalogJson(assetsDir / "prefabs" / "GameManager.json", gm, error)) return {error};
  if (!ReadCatalogJson(assetsDir / "scenes" / "StorySelection.json", stories, error)) return {error};
  if (!ReadCatalogJson(assetsDir / "scenes" / "Level Game.json", level, error)) return {error};

  std::vector<int> storyLevels;
  // The search takes an array of objects, so the single prefab object is wrapped in one.
  Json prefab = Json::array();
  prefab.push_back(gm);
  if (const Json* c = FindCatalogComponent(prefab, "GameManager"); c && c->contains("storyLevels"))
    for (const Json& v : (*c)["storyLevels"]) storyLevels.push_back(v.is_number_integer() ? v.get<int>() : -1);
  if (storyLevels.size() != 6) {
    problems.push_back("prefabs/GameManager.json: GameManager.storyLevels has " + std::to_string(storyLevels.size()) +
                       " entries; it needs 6 (a base, then stories 1 to 5)");
    // With the wrong size already reported, this lets the checks below index 0 to 5.
    storyLevels.resize(6, 0);
  }
  if (storyLevels[0] != 0)
    problems.push_back("prefabs/GameManager.json: GameManager.storyLevels[0] is " + std::to_string(storyLevels[0]) +
                       "; the levels of each story follow the last story's, so it must be 0");

  // Kept in a variable because script points into it during the loop below.
  const Json storyObjects = stories.value("objects", Json::array());
  const Json* script = FindCatalogComponent(storyObjects, "StorySelectionScript");
  if (!script) problems.push_back("scenes/StorySelection.json: no StorySelectionScript");
  for (int s = 1; s <= 5; ++s) {
    const int count = storyLevels[static_cast<std::size_t>(s)];
    if (script) {
      const std::string field = "story" + std::to_string(s) + "LevelsNum";
      // A missing field reads as 0, which is reported unless the story's count is 0 too.
      const int num = script->value(field, 0);
      if (num != count)
        problems.push_back("scenes/StorySelection.json: StorySelectionScript." + field + " is " + std::to_string(num) +
                           " but GameManager.storyLevels[" + std::to_string(s) + "] is " + std::to_string(count));
    }
    if (menus::StoryPieceCount(s) != count)
      problems.push_back("story " + std::to_string(s) + "'s picture has " + std::to_string(menus::StoryPieceCount(s)) +
                         " pieces but the story has " + std::to_string(count) + " levels");
  }

  const std::vector<int> built = CatalogLevelList(level);
  const int run = CatalogRunFromOne(built);
  int total = 0;
  for (int s = 1; s <= 5; ++s) total += storyLevels[static_cast<std::size_t>(s)];
  // A whole story may be built before the one ahead of it (stories are made side by side); it is
  // not offered until the gap is filled. Part of a story past a gap is a mistake.
  const std::set<int> builtSet(built.begin(), built.end());
  // Finds the story whose range holds n and tells whether all its levels are built. With counts 3,
  // 2 and 4 and levels 1, 2 and 6 to 9 built, the run is 2, yet level 6 passes because story 3
  // spans 6 to 9. Were 9 absent, levels 6, 7 and 8 would each be reported.
  auto wholeStoryOf = [&](int n) {
    int first = 1;
    for (int s = 1; s <= 5; ++s) {
      const int count = storyLevels[static_cast<std::size_t>(s)];
      if (n < first + count) {
        for (int k = first; k < first + count; ++k)
          if (!builtSet.count(k)) return false;
        return count > 0;
      }
      first += count;
    }
    return false;
  };
  for (int n : built) {
    if (n > run && !wholeStoryOf(n))
      problems.push_back("scenes/Level Game.json: level " + std::to_string(n) + " is built but level " +
                         std::to_string(run + 1) + " is not; the built levels must run from 1 without a gap");
    // Independent of the gap test, so a level past the total that also lies beyond the run gives
    // two messages.
    if (n > total)
      problems.push_back("scenes/Level Game.json: level " + std::to_string(n) + " is past the " +
                         std::to_string(total) + " levels of the stories");
  }
  return problems;
}

}  // namespace hp
