// The runtime the modules hook into: one module of each class, made on first use, the phases of
// the frame with their handlers in rank order, and the parts the engine hands to the modules
// (the world, the scene manager, the preference store) found by their type. The engine
// (platform/engine/engine.h) is the one runtime there is; modules see only this face of it, so
// that none of them needs the engine that assembles them all.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hp {

class Runtime {
 public:
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The running engine; Current() throws without one.
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::mt19937& random() { return random_; }

  // Engine modules (physics, navigation, input, ...): one per engine, made on first use with
  // `T(Runtime&)`, destroyed after the world. A module hooks into its phase with AddPhaseHandler.
  template <class T>
  T& Module() {
    auto& slot = modules_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *std::static_pointer_cast<T>(slot);
  }
  template <class T>
  T* FindModule() const {
    auto it = modules_.find(std::type_index(typeid(T)));
    return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // A part the engine owns and hands out (World, SceneManager, PreferenceStore, ...). Keyed by
  // the pointer type, which names a class that need not be complete here.
  template <class T>
  T& Part() const {
    auto it = parts_.find(std::type_index(typeid(T*)));
    if (it == parts_.end()) throw std::logic_error(std::string("the engine has no part ") + typeid(T*).name());
    return *static_cast<T*>(it->second);
  }

  // The phases of a frame that modules hook into (docs/frame-order.md).
  enum class Phase { Input, FixedStep, Pointer, Animation, Cameras, Render };
  static constexpr int kPhaseCount = 6;
  // Where a handler runs within its phase: lower ranks first, whatever order the modules were
  // made in; handlers of one rank run in the order they were added.
  enum class Rank : int {
    // Input: the frame's input state is read before anything that may look at it runs.
    InputState = 0,
    MainThreadJobs = 10,  // jobs other threads handed over, in the order posted
    Services = 20,        // the local services advance on unscaled time
    // FixedStep: the physics world's step.
    Physics = 0,
    // Pointer: input decides where a press began (over the UI or a collider) and calls the
    // collider's hooks; then the UI calls its widgets' hooks for a press that began over it.
    ColliderPointer = 0,
    UiPointer = 10,
    // Animation: animation controllers and tweens, then the navigation agents.
    Tweens = 0,
    Navigation = 10,
    // Cameras: the camera brain places the main camera.
    CameraBrain = 0,
    // Render: the picture, then the frame's sound.
    Picture = 0,
    Sound = 10,
    // Any phase: after the engine's own handlers.
    Late = 100,
  };
  void AddPhaseHandler(Phase phase, Rank rank, std::function<void()> fn);

 protected:
  Runtime(std::filesystem::path assetsDir, std::filesystem::path dataDir, std::uint64_t seed);
  ~Runtime();

  template <class T>
  void ProvidePart(T& part) {
    parts_[std::type_index(typeid(T*))] = &part;
  }
  void RunPhase(Phase phase);
  // Modules go after the world, in the engine's destructor.
  void DestroyModules() { modules_.clear(); }

 private:
  struct Handler {
    int rank;
    std::uint64_t order;
    std::function<void()> fn;
  };
  std::filesystem::path assetsDir_;
  std::filesystem::path dataDir_;
  std::mt19937 random_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> modules_;
  std::unordered_map<std::type_index, void*> parts_;
  std::vector<Handler> phases_[kPhaseCount];
  std::uint64_t handlersAdded_ = 0;
  Runtime* previous_ = nullptr;
};

}  // namespace hp
