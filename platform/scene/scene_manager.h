// Scene manager: scenes by name from assets/scenes/, loaded at the start of the next frame,
// reloaded, or read in the background with activation held back until the game allows it.
#pragma once
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene_loader.h"

namespace hp {

class World;

class AsyncSceneLoad {
 public:
  // 0 to 0.9 while the files are read; 0.9 while activation is held; 1 once active.
  float progress() const { return progress_.load(); }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  bool failed() const { return failed_; }
  // The scene that asked for it went before it was allowed to activate; it never will.
  bool abandoned() const { return abandoned_; }

 private:
  friend class SceneManager;
  std::string name;
  std::atomic<float> progress_{0.f};
  bool done_ = false;
  bool failed_ = false;
  bool abandoned_ = false;
  std::future<ParsedScene> parsed;
};

class SceneManager {
 public:
  SceneManager(World& world, SceneLoader loader);
  ~SceneManager();

  // Game-facing calls; they act on the running engine.
  static void LoadScene(const std::string& name);
  static std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
  static void ReloadActiveScene();
  static std::string ActiveSceneName();

  void RequestLoad(const std::string& name);
  std::shared_ptr<AsyncSceneLoad> RequestLoadAsync(const std::string& name);
  // Loads at once (tools and tests). On failure the old scene stays and the issues are returned.
  [[nodiscard]] std::vector<LoadIssue> LoadNow(const std::string& name);
  // Frame step 2: carries out a pending switch.
  void Update();
  std::string activeName() const;
  const SceneLoader& loader() const { return loader_; }

  // Called with every scene that has been built but not yet activated (the sim sets values
  // there before any hook runs), and with every failed load.
  std::function<void(Scene&)> onBuilt;
  std::function<void(const std::string&, const std::vector<LoadIssue>&)> onLoadFailed;
  std::function<void(const std::string&)> onLoaded;

 private:
  bool Activate(const std::string& name, const ParsedScene& parsed, std::vector<LoadIssue>* issuesOut);
  World& world_;
  SceneLoader loader_;
  std::string pending_;
  bool hasPending_ = false;
  std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
  // Held loads whose scene went: their workers are let finish and their results thrown away.
  std::vector<std::shared_ptr<AsyncSceneLoad>> dropped_;
};

}  // namespace hp
