// heartpath sim: a headless run driven by a script, printing one JSON line per event.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace hp {
class Engine;
}

namespace hp::sim {

struct Step;

struct SimOptions {
  std::string scene = "MainMenu";
  std::optional<int> story;
  std::optional<int> level;
  std::filesystem::path dataDir;    // empty: the default data folder
  std::filesystem::path assetsDir;  // empty: the game's assets
  std::uint64_t seed = 1;
  bool offline = false;
  bool storeDeclines = false;  // --store decline: the sandbox store declines every purchase
  int screenWidth = 1080;
  int screenHeight = 1920;
  // The run ends after this many frames from the scene's start, wherever the script is then (its
  // later steps are left out; a wait is cut short), and runs frames up to it when the script ends
  // sooner. Unset: the script decides.
  std::optional<long long> stopAtFrame;
  // For tools built on the sim (heartpath shot): called once the engine exists, before the scene
  // loads, and after the last step while the scene is still loaded (not after a step that could
  // not run).
  std::function<void(Engine&)> onEngineReady;
  std::function<void(Engine&)> afterScript;
  // Called before each step of the script runs (the level tool records hints with it).
  std::function<void(Engine&, const Step&)> beforeStep;
};

// Exit status: 0 every step ran and every expectation held; 1 an expectation failed; 2 a bad
// script, a scene that failed to load, or a step that could not run.
int RunSim(const SimOptions& options, std::istream& script, std::ostream& out);

}  // namespace hp::sim
