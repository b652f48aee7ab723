// heartpath validate: every scene built in full (and every prefab on its own), never activated.
#include "app/validate.h"

#include <set>

#include "app/level_checks.h"
#include "game/flow/level_catalog.h"
#include "game/menus/character_select.h"
#include "platform/audio/clip_library.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {
namespace fs = std::filesystem;

namespace {

// The character screens' data: a turntable the game could not show or sell from.
void CheckCharacterScreens(const GameObject& g, const std::string& file, std::vector<LoadIssue>& issues) {
  if (const CharacterSelect* select = g.GetComponent<CharacterSelect>())
    for (const std::string& problem : select->Problems()) {
      const std::size_t colon = problem.find(": ");
      issues.push_back({file, g.Path(), "CharacterSelect." + problem.substr(0, colon), problem.substr(colon + 2)});
    }
  for (const GameObject* child : g.children()) CheckCharacterScreens(*child, file, issues);
}

}  // namespace

int RunValidate(const fs::path& assetsDir, std::ostream& out) {
  Log::SetEcho(false);
  EngineOptions eo;
  eo.assetsDir = assetsDir.empty() ? DefaultAssetsDir() : assetsDir;
  eo.prefs = std::make_unique<MemoryPreferenceStore>();
  eo.analytics = std::make_unique<LocalAnalytics>();
  Engine engine(std::move(eo));
  const SceneLoader& loader = engine.scenes().loader();
  std::vector<LoadIssue> issues;
  std::set<std::string> used;
  std::vector<std::string> scenes = loader.SceneNames();
  if (scenes.empty())
    issues.push_back({"scenes/", "", "", "no scene files in " + (engine.assetsDir() / "scenes").string()});
  for (const std::string& name : scenes) {
    ParsedScene parsed = loader.Parse(name);
    for (auto& [file, doc] : parsed.files) used.insert(file);
    SceneBuild build = loader.Build(engine.world(), parsed);
    issues.insert(issues.end(), build.issues.begin(), build.issues.end());
    // Each level's layout, as the file places it: volumes the hero reaches, pieces that stay over
    // the diorama, pickups clear of the pieces.
    if (!build.scene) continue;
    for (GameObject* root : build.scene->Roots()) CheckCharacterScreens(*root, "scenes/" + name + ".json", issues);
    const MaterialLibrary& looks = MaterialLibrary::ForAssets(engine.assetsDir());
    for (GameObject* root : build.scene->Roots()) {
      std::string file = SceneLoader::SceneFile(name);
      const bool level = root->name.starts_with("Level ") && root->name.size() >= 7 &&
                         root->name.substr(6).find_first_not_of("0123456789") == std::string::npos;
      if (level) {
        const std::string number = root->name.substr(6);
        file = "levels/level-" + std::string(number.size() < 2 ? "0" : "") + number + ".json";
        for (LoadIssue& i : CheckLevelLayout(*root, file)) issues.push_back(std::move(i));
      }
      for (LoadIssue& i : CheckPictureNames(*root, file, looks)) issues.push_back(std::move(i));
    }
  }
  std::error_code ec;
  for (auto& e : fs::directory_iterator(engine.assetsDir() / "prefabs", ec)) {
    if (e.path().extension() != ".json") continue;
    SceneBuild build = loader.BuildPrefab(engine.world(), e.path().stem().string());
    if (build.scene)
      for (GameObject* root : build.scene->Roots())
        for (LoadIssue& i : CheckPictureNames(*root, SceneLoader::PrefabFile(e.path().stem().string()),
                                              MaterialLibrary::ForAssets(engine.assetsDir())))
          build.issues.push_back(std::move(i));
    for (auto& i : build.issues)
      if (std::find_if(issues.begin(), issues.end(), [&](auto& x) { return x.ToString() == i.ToString(); }) ==
          issues.end())
        issues.push_back(i);
  }
  for (auto& e : fs::directory_iterator(engine.assetsDir() / "levels", ec)) {
    if (e.path().extension() != ".json") continue;
    std::string rel = "levels/" + e.path().filename().string();
    if (!used.count(rel)) issues.push_back({rel, "", "", "no scene lists this level"});
    // Every level is proven playable by a script that solves it (docs/adding-a-level.md).
    fs::path solution = e.path();
    solution.replace_extension(".solution");
    if (!fs::exists(solution, ec))
      issues.push_back({rel, "", "", "no solution script " + solution.filename().string() + " beside it"});
  }
  // The stories' level counts, the story pictures and the built levels must tell one story.
  for (const std::string& problem : CheckLevelCounts(engine.assetsDir()))
    issues.push_back({"level counts", "", "", problem});
  // A broken recipe would otherwise only show when its sound is first played.
  std::vector<LoadIssue> sounds = ClipLibrary(engine.assetsDir()).CheckAll();
  issues.insert(issues.end(), sounds.begin(), sounds.end());
  for (auto& i : issues) out << i.ToString() << "\n";
  out << (issues.empty() ? "all scenes, prefabs and levels are clean" : std::to_string(issues.size()) + " problem(s)")
      << "\n";
  return issues.empty() ? 0 : 1;
}

}  // namespace hp
