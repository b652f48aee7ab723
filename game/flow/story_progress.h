// Story progress read and repaired as a whole: how many levels of a story are completed, the
// seeding of story 1, and the repair of counts left behind by older builds.
#pragma once
#include <vector>

namespace hp {

class PreferenceStore;

// The level counts of the stories: entry 0 a base added to every offset, entries 1 to 5 the
// stories' counts (GameManager.storyLevels). Missing entries count as 0.
struct StoryLevelTable {
  std::vector<int> storyLevels;
  int Count(int story) const;
  // The level number of the first level of `story`.
  int FirstLevel(int story) const;
};

// Levels of `story` completed ("Level<n>" = "Unlocked"), all of them, in any order.
int CompletedLevels(const PreferenceStore& prefs, const StoryLevelTable& table, int story);
// The run of completed levels from the first level of `story`.
int CompletedRun(const PreferenceStore& prefs, const StoryLevelTable& table, int story);

// Story 1 open with its first level, written only where absent: "Story 1 Levels Unlocked" 1
// (and "Levelsunlocked" 0 if that is absent too), "Story1" = "Unlocked".
void SeedStoryProgress(PreferenceStore& prefs);

// Seeds, then raises the count of every open story to at least 1 + its run of completed levels
// (never past the story's count + 1), and opens the next story of one found finished. Counts
// are never lowered. Returns whether anything was written.
bool RepairStoryProgress(PreferenceStore& prefs, const StoryLevelTable& table);

}  // namespace hp
