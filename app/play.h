// heartpath play: the game in its window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace hp {

struct PlayOptions {
  std::string scene = "MainMenu";
  std::optional<int> story;  // set only to start on a level directly
  std::optional<int> level;
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  std::uint64_t seed = 1;
  int width = 540, height = 960;
  std::optional<long long> frames;  // quit after this many frames
};

// Frames a run on a driver with nothing to show (offscreen) lasts when none are given.
constexpr long long kPlayFramesWithoutDisplay = 600;

// 0 after the player closed the window (or the frames ran out); 1 when no window could be
// opened; 2 when the scene failed to load.
int RunPlay(const PlayOptions& options, std::ostream& err);

}  // namespace hp
