// Which levels are built into "Level Game", and whether the level counts that the scenes give
// agree with them and with the story pictures: GameManager.storyLevels (the prefab), the story
// screen's story<N>LevelsNum, the pieces of each story's picture. The built levels are the
// level scene's "levels" list; they run from 1 without a gap, story after story, except that a
// whole story may be built before the one ahead of it. A story whose first level is not in that
// run yet is "coming soon"; a level past the run is never offered.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace hp {

// The levels 1 to N that "Level Game" builds (the run from 1 of its "levels" list), read once
// per assets folder. 0 when the scene cannot be read (with a logged error).
int BuiltLevelCount(const std::filesystem::path& assetsDir);
// The same for the running engine's assets.
int BuiltLevelCount();

// Every disagreement between the level counts of the assets in `assetsDir`, one message each;
// empty when they agree.
std::vector<std::string> CheckLevelCounts(const std::filesystem::path& assetsDir);

}  // namespace hp
