// Starting the game on a chosen story and level, as the level carousel would have left it: the
// numbers go into GameManager as soon as the game-wide state is built, before any hook reads them.
#pragma once
#include <filesystem>
#include <future>
#include <optional>
#include <string>

namespace hp {

class Engine;
class Scene;

// Sets GameManager.selectedStory / selectedLevel on the scene's GameManager; false when the scene
// has none (the numbers then wait for the next scene that has one).
bool PresetStoryAndLevel(Scene& scene, std::optional<int> story, std::optional<int> level);

// Installs that on the engine's scene loads, once: the first built scene with a GameManager gets
// the numbers.
void PresetStoryAndLevelOnLoad(Engine& engine, std::optional<int> story, std::optional<int> level);

// The sounds and pictures that the scene `scene` (with the prefabs it names) names, made on
// worker threads, so that the first frames find them made: started before the window opens and
// the scene is read, they are made meanwhile rather than on the main thread in the first frame
// (the menu's music and story picture, some 40 to 80 ms). They come out the same either way.
// The future is done when everything has been made; the caller keeps it until then. Without
// `pictures`, only the sounds: the level scene names every story's pictures, and the level
// prepares those of the story being played itself.
std::future<void> MakeAheadWhatTheSceneNames(std::filesystem::path assetsDir, std::string scene, bool pictures);

}  // namespace hp
