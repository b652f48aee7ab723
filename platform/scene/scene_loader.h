// Scene files: JSON scenes with prefabs and one file per level, read in two passes (objects and
// plain fields first, then references). See docs/scene-format.md.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/type_registry.h"

namespace hp {

class Scene;
class World;
class GameObject;

// The files of one scene, read and parsed; safe to make on another thread.
struct ParsedScene {
  std::string name;
  std::map<std::string, Json> files;  // by path relative to the assets folder
  std::vector<LoadIssue> issues;
};

struct SceneBuild {
  std::unique_ptr<Scene> scene;
  std::vector<LoadIssue> issues;
  bool ok() const { return scene && issues.empty(); }
};

class SceneLoader {
 public:
  explicit SceneLoader(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {}
  const std::filesystem::path& assetsDir() const { return assets_; }

  static std::string SceneFile(const std::string& sceneName) { return "scenes/" + sceneName + ".json"; }
  static std::string PrefabFile(const std::string& prefab) { return "prefabs/" + prefab + ".json"; }
  static std::string LevelFile(int level);

  std::vector<std::string> SceneNames() const;
  // Reads the scene file and every prefab and level file it pulls in. `progress` gets 0..1.
  ParsedScene Parse(const std::string& sceneName, const std::function<void(float)>& progress = {}) const;
  // Builds the objects into a new scene that is not yet live (no hook has run).
  SceneBuild Build(World& world, const ParsedScene& parsed) const;
  SceneBuild Load(World& world, const std::string& sceneName) const { return Build(world, Parse(sceneName)); }
  // Builds one prefab on its own (validation).
  SceneBuild BuildPrefab(World& world, const std::string& prefab) const;

 private:
  std::filesystem::path assets_;
};

}  // namespace hp
