// Story progress: counts, seeding and repair.
#include "game/flow/story_progress.h"

#include "game/flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace hp {

// Entry 0 is the base, not a story, so it is refused like a number past the table; the 0 makes
// loops over that story's levels end at once.
int StoryLevelTable::Count(int story) const {
  if (story < 1 || story >= static_cast<int>(storyLevels.size())) return 0;
  return storyLevels[static_cast<std::size_t>(story)];
}

// With storyLevels {0, 10, 20}, story 3 begins at level 0 + 10 + 20 + 1 = 31.
int StoryLevelTable::FirstLevel(int story) const {
  int first = storyLevels.empty() ? 0 : storyLevels[0];
  for (int s = 1; s < story; ++s) first += Count(s);
  return first + 1;
}

int CompletedLevels(const PreferenceStore& prefs, const StoryLevelTable& table, int story) {
  int done = 0;
  const int first = table.FirstLevel(story);
  for (int i = 0; i < table.Count(story); ++i)
    if (prefs.GetString(keys::LevelKey(first + i)) == keys::kUnlocked) ++done;
  return done;
}

// Stops at the first gap: with only levels 1, 2 and 4 of story 1 completed this gives 2, while
// CompletedLevels gives 3.
int CompletedRun(const PreferenceStore& prefs, const StoryLevelTable& table, int story) {
  int run = 0;
  const int first = table.FirstLevel(story);
  while (run < table.Count(story) && prefs.GetString(keys::LevelKey(first + run)) == keys::kUnlocked) ++run;
  return run;
}

void SeedStoryProgress(PreferenceStore& prefs) {
  if (!prefs.HasKey(keys::StoryLevelsUnlockedKey(1))) {
    // A value already there belongs to a story in progress; it is kept.
    if (!prefs.HasKey(keys::kLevelsunlocked)) prefs.SetInt(keys::kLevelsunlocked, 0);
    prefs.SetInt(keys::StoryLevelsUnlockedKey(1), 1);
  }
  if (!prefs.HasKey(keys::StoryKey(1))) prefs.SetString(keys::StoryKey(1), keys::kUnlocked);
}

bool RepairStoryProgress(PreferenceStore& prefs, const StoryLevelTable& table) {
  SeedStoryProgress(prefs);
  bool wrote = false;
  // Ascending order matters: a story opened in one pass is examined in the next, so one call can
  // open several stories in turn.
  for (int s = 1; s <= 5; ++s) {
    if (prefs.GetString(keys::StoryKey(s)) != keys::kUnlocked) continue;
    const int levels = table.Count(s);
    // Without this, an empty story would reach a count of 1, equal to levels + 1, and open the
    // next story as if finished.
    if (levels <= 0) continue;
    const std::string countKey = keys::StoryLevelsUnlockedKey(s);
    const int count = prefs.GetInt(countKey);
    // Three levels done in a row make 4; all of 10 make 11, the finished mark tested below.
    const int wanted = 1 + CompletedRun(prefs, table, s);
    if (count < wanted) {
      Log::Info("story " + std::to_string(s) + ": " + std::to_string(wanted - 1) +
                " levels completed in a row; its open levels go from " + std::to_string(count) + " to " +
                std::to_string(wanted));
      prefs.SetInt(countKey, wanted);
      wrote = true;
    }
    if (prefs.GetInt(countKey) == levels + 1 && s < 5 && prefs.GetString(keys::StoryKey(s + 1)) != keys::kUnlocked) {
      if (prefs.GetInt(keys::StoryLevelsUnlockedKey(s + 1)) < 1) prefs.SetInt(keys::StoryLevelsUnlockedKey(s + 1), 1);
      prefs.SetString(keys::StoryKey(s + 1), keys::kUnlocked);
      wrote = true;
    }
  }
  return wrote;
}

}  // namespace hp
