// Scene manager: pending and background loads, carried out at frame step 2.
#include "platform/scene/scene_manager.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/load_ahead.h"
#include "platform/scene/world.h"

namespace hp {

SceneManager::SceneManager(World& world, SceneLoader loader) : world_(world), loader_(std::move(loader)) {}
SceneManager::~SceneManager() {
  for (auto& a : async_)
    if (a->parsed.valid()) a->parsed.wait();
  for (auto& a : dropped_)
    if (a->parsed.valid()) a->parsed.wait();
}

void SceneManager::LoadScene(const std::string& name) { Runtime::Current().Part<SceneManager>().RequestLoad(name); }
std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  return Runtime::Current().Part<SceneManager>().RequestLoadAsync(name);
}
void SceneManager::ReloadActiveScene() {
  SceneManager& m = Runtime::Current().Part<SceneManager>();
  m.RequestLoad(m.activeName());
}
std::string SceneManager::ActiveSceneName() { return Runtime::Current().Part<SceneManager>().activeName(); }

std::string SceneManager::activeName() const {
  Scene* s = world_.activeScene();
  return s ? s->name() : std::string();
}

void SceneManager::RequestLoad(const std::string& name) {
  pending_ = name;
  hasPending_ = true;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::RequestLoadAsync(const std::string& name) {
  auto load = std::make_shared<AsyncSceneLoad>();
  load->name = name;
  AsyncSceneLoad* raw = load.get();
  // Reading and parsing the files is the slow part and touches no scene object, so it runs on
  // a worker; the objects are built on the main thread when activation is allowed.
  load->parsed = std::async(std::launch::async, [this, name, raw] {
    ParsedScene parsed = loader_.Parse(name, [raw](float p) { raw->progress_.store(p * 0.9f); });
    // Still behind the progress the player sees: what the scene names that is slow to make is
    // made now, so that the frame that activates the scene does not stall on it.
    if (parsed.issues.empty()) MakeAheadWhatTheFilesName(loader_.assetsDir(), parsed.files);
    return parsed;
  });
  async_.push_back(load);
  return load;
}

std::vector<LoadIssue> SceneManager::LoadNow(const std::string& name) {
  std::vector<LoadIssue> issues;
  Activate(name, loader_.Parse(name), &issues);
  return issues;
}

bool SceneManager::Activate(const std::string& name, const ParsedScene& parsed, std::vector<LoadIssue>* issuesOut) {
  SceneBuild build = loader_.Build(world_, parsed);
  if (!build.ok()) {
    // Half a scene is worse than none: the current one stays.
    Log::Error("scene \"" + name + "\" not loaded: " + std::to_string(build.issues.size()) + " problem(s)");
    for (auto& i : build.issues) Log::Error(i.ToString());
    if (onLoadFailed) onLoadFailed(name, build.issues);
    if (issuesOut) *issuesOut = build.issues;
    return false;
  }
  if (onBuilt) onBuilt(*build.scene);
  // A held load belongs to the scene that asked for it (the level carousel's "Level Game"):
  // once that scene goes, nothing will ever allow it, and each visit would keep another parsed
  // scene in memory.
  for (std::size_t i = 0; i < async_.size();) {
    if (!async_[i]->allowSceneActivation) {
      async_[i]->abandoned_ = true;
      async_[i]->done_ = true;
      dropped_.push_back(std::move(async_[i]));
      async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  world_.Activate(std::move(build.scene));
  if (onLoaded) onLoaded(name);
  return true;
}

void SceneManager::Update() {
  std::erase_if(dropped_, [](const std::shared_ptr<AsyncSceneLoad>& a) {
    return !a->parsed.valid() || a->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (hasPending_) {
    hasPending_ = false;
    std::string name = pending_;
    Activate(name, loader_.Parse(name), nullptr);
  }
  for (std::size_t i = 0; i < async_.size();) {
    auto load = async_[i];
    if (load->parsed.valid() && load->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      load->progress_.store(0.9f);
      if (load->allowSceneActivation) {
        // Out of the list first: activating drops the other held loads from it.
        async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
        ParsedScene parsed = load->parsed.get();
        bool ok = Activate(load->name, parsed, nullptr);
        load->failed_ = !ok;
        load->progress_.store(1.f);
        load->done_ = true;
        i = 0;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace hp
