// heartpath sim: a headless run driven by a script, printing one JSON line per event.
#pragma once
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace hp::sim {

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
};

// Exit status: 0 every step ran and every expectation held; 1 an expectation failed; 2 a bad
// script, a scene that failed to load, or a step that could not run.
int RunSim(const SimOptions& options, std::istream& script, std::ostream& out);

}  // namespace hp::sim
