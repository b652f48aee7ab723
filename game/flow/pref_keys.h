// Preference-store keys of saved progress, and the few that are formed from a level or story
// number. Every reader and writer of progress goes through these, so a key is spelled once.
#pragma once
#include <string>

namespace hp::keys {

inline constexpr const char* kLevelsunlocked = "Levelsunlocked";
inline constexpr const char* kCurrentSelectedStory = "Current Selected Story";
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kNextLevel = "Next level";  // not "Next Level": that one is the carousel's
// The carousel's first-visit marker; never read for its value. Not "Next level", NextLevel's.
inline constexpr const char* kNextLevelCarousel = "Next Level";
// The player's sound settings: 1 switches the music (looping sources) or the other sounds off;
// absent, as on a fresh install, means on.
inline constexpr const char* kMusicOff = "Music Off";
inline constexpr const char* kSoundsOff = "Sounds Off";
inline constexpr const char* kRemoveAds = "remove_ads";
inline constexpr const char* kTapFinalTutorial = "Tap Final Tutorial";
inline constexpr const char* kCameraSwipeTutorial = "Camera Swipe Tutorial";
// Read by the tutorial's steps and never written: only the last step is saved.
inline constexpr const char* kTapTutorial = "Tap Tutorial";
inline constexpr const char* kBargainTutorial = "Bargain Tutorial";
inline constexpr const char* kVerticleDragTutorial = "Verticle Drag Tutorial";
inline constexpr const char* kTapHorizontalTutorial = "Tap Horizontal Tutorial";
inline constexpr const char* kHorizontalDragTutorial = "Horizontal Drag Tutorial";
// An int, 1 once the first item level's two-part hint has been shown.
inline constexpr const char* kTutorialShown = "Tutorial Shown";

// The hero's look chosen on the character screen: its index on the turntable (0 when absent, the
// first look). A priced look is owned once "Character <name>" is "Unlocked".
inline constexpr const char* kSelectedCharacter = "Selected Character";

inline constexpr const char* kUnlocked = "Unlocked";
inline constexpr const char* kDone = "DONE";

// "Level12": completed at least once. No space, unlike the story counts.
inline std::string LevelKey(int level) { return "Level" + std::to_string(level); }
// "Story 3 Levels Unlocked": number of playable levels of a story.
inline std::string StoryLevelsUnlockedKey(int story) { return "Story " + std::to_string(story) + " Levels Unlocked"; }
// "Character Blaze": "Unlocked" once that look has been bought.
inline std::string CharacterKey(const std::string& name) { return "Character " + name; }
// "Story3": the story is open.
inline std::string StoryKey(int story) { return "Story" + std::to_string(story); }

}  // namespace hp::keys
