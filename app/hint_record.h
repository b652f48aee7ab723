// heartpath level hints: plays each level's solution headless on a fresh data folder and writes
// the milestones it passes (game/tutorial/level_hints.h) beside the level as level-NN.hints.
#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/tutorial/level_hints.h"

namespace hp {

struct HintRecording {
  std::optional<HintPath> path;
  std::string error;  // why there is no path: a move a hint cannot show, or a solution that failed
};

// Plays `solution` (the text of level-NN.solution) and records a milestone at every move; the
// level file's text goes into the file's hash.
HintRecording RecordLevelHints(const std::filesystem::path& assetsDir, int level, const std::string& solution,
                               const std::string& levelText);

// Every level with a solution (or only `levels`): records those whose hints file is missing or
// made from another text of the solution or of the level file. With `check`, writes nothing and reports them. 0 when
// all is well.
int RunLevelHints(const std::filesystem::path& assetsDir, bool check, const std::vector<int>& levels,
                  std::ostream& out);

}  // namespace hp
