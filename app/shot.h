// heartpath shot: renders a scene offscreen, through the same window and renderer code as the
// game, after a script or a number of frames, and writes the picture as PNG.
#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/sim.h"

namespace hp {

struct ShotOptions {
  sim::SimOptions sim;     // scene, story, level, data folder, seed; the screen is `width` x `height`
  std::string scriptPath;  // empty: none; "-" standard input
  std::optional<long long>
      frames;                // without a script default 240 (4 s: the hero has spawned); after a script, extra frames
  std::optional<double> at;  // the picture at this many seconds of game time (see RunShot)
  int width = 540, height = 960;
  std::filesystem::path out;
};

constexpr long long kShotDefaultFrames = 240;

// With `at`, the picture is taken when the game has run that long since the scene loaded: a
// script is cut there (a level's solution then shows the level mid-way), or followed by frames up
// to it; `frames` may not be given with it.
// 0 the picture was written and every expectation of the script held; 1 the picture was written
// but an expectation failed; 2 bad options, no offscreen GL, a bad script or scene, or the file
// could not be written. Problems go to `err`.
int RunShot(const ShotOptions& options, std::ostream& err);

}  // namespace hp
