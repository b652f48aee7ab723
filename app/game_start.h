// Starting the game on a chosen story and level, as the level carousel would have left it: the
// numbers go into GameManager as soon as the game-wide state is built, before any hook reads them.
#pragma once
#include <optional>

namespace hp {

class Engine;
class Scene;

// Sets GameManager.selectedStory / selectedLevel on the scene's GameManager; false when the scene
// has none (the numbers then wait for the next scene that has one).
bool PresetStoryAndLevel(Scene& scene, std::optional<int> story, std::optional<int> level);

// Installs that on the engine's scene loads, once: the first built scene with a GameManager gets
// the numbers.
void PresetStoryAndLevelOnLoad(Engine& engine, std::optional<int> story, std::optional<int> level);

}  // namespace hp
