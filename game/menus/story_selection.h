// The story selection screen ("StorySelection"): five story cards in a carousel, the picked
// story's lock and play button, the seeding and repair of story progress, and the story picture
// on each card with the pieces its levels have earned.
#pragma once
#include <string>
#include <vector>

#include "game/flow/story_progress.h"
#include "platform/core/routine.h"
#include "platform/scene/object.h"
#include "platform/ui/item_carousel.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

class StorySelectionScript : public Behaviour {
 public:
  int story1LevelsNum = 0, story2LevelsNum = 0, story3LevelsNum = 0, story4LevelsNum = 0, story5LevelsNum = 0;
  std::vector<Ref<GameObject>> storyButtons;  // by story number; element 0 is never touched
  Ref<GameObject> lockIcon;
  Ref<Button> playButton;
  Ref<Text> lockReason;                     // why the picked story is locked
  Ref<ItemCarousel> storyCarousel;          // its focus picks the story
  std::vector<Ref<GameObject>> closeFirst;  // panels the back key closes before leaving

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void SetStory(int storyNum);
  void StartLevelSelection();
  void StartMenu();

  // The number of levels of a story by these fields (0 outside 1 to 5).
  int LevelsNum(int story) const;
  // A story with its first level built ("coming soon" otherwise).
  bool Built(int story) const;
  // A story the player may open: unlocked and built.
  bool Playable(int story) const;
  int pickedStory() const { return picked_; }

  static void Describe(ClassInfo<StorySelectionScript>& c) {
    c.Field("story1LevelsNum", &StorySelectionScript::story1LevelsNum);
    c.Field("story2LevelsNum", &StorySelectionScript::story2LevelsNum);
    c.Field("story3LevelsNum", &StorySelectionScript::story3LevelsNum);
    c.Field("story4LevelsNum", &StorySelectionScript::story4LevelsNum);
    c.Field("story5LevelsNum", &StorySelectionScript::story5LevelsNum);
    c.Field("storyButtons", &StorySelectionScript::storyButtons);
    c.Field("lockIcon", &StorySelectionScript::lockIcon);
    c.Field("playButton", &StorySelectionScript::playButton);
    c.Field("lockReason", &StorySelectionScript::lockReason);
    c.Field("storyCarousel", &StorySelectionScript::storyCarousel);
    c.Field("closeFirst", &StorySelectionScript::closeFirst);
    c.Operation("SetStory", &StorySelectionScript::SetStory);
    c.Operation("StartLevelSelection", &StorySelectionScript::StartLevelSelection);
    c.Operation("StartMenu", &StorySelectionScript::StartMenu);
  }

 private:
  StoryLevelTable Table() const;
  void SetPlayable(bool on);
  int picked_ = 0;
};

// What a story card says about its story: the name, "N / M" levels completed, and a lock with
// its reason while the story cannot be opened.
class StoryCard : public Behaviour {
 public:
  int story = 1;
  Ref<Text> progress;
  Ref<GameObject> lock;
  Ref<Text> lockReason;
  void OnEnable() override { Refresh(); }
  void Refresh();
  static void Describe(ClassInfo<StoryCard>& c) {
    c.Field("story", &StoryCard::story);
    c.Field("progress", &StoryCard::progress);
    c.Field("lock", &StoryCard::lock);
    c.Field("lockReason", &StoryCard::lockReason);
    c.Operation("Refresh", &StoryCard::Refresh);
  }
};

// The story picture on a card: its pieces, of which those not yet earned fly off and vanish.
// With `story` set and no pieces listed, the pieces are laid out from the story's picture cut.
class StorySelect : public Behaviour {
 public:
  static constexpr const char* kVanishTween = "Piece Vanish";
  std::vector<Ref<GameObject>> pic;
  int totalPart = -1;  // index of the last piece; -1: the last of `pic`
  int story = 0;       // 0: the pieces follow "Levelsunlocked"
  void OnCreate() override;
  void Start() override;
  void activate();
  Routine DisablePiece(Ref<GameObject> piece);
  int keptUpTo() const { return levelno; }
  static void Describe(ClassInfo<StorySelect>& c) {
    c.Field("pic", &StorySelect::pic);
    c.Field("totalPart", &StorySelect::totalPart);
    c.Field("story", &StorySelect::story);
    c.Operation("activate", &StorySelect::activate);
  }

 private:
  int levelno = 0;
};

// Marks which piece is new and places copies of a card at its own place.
class Spawnpic : public Behaviour {
 public:
  Ref<GameObject> card;
  int Num = 0;
  void Start() override;
  void Spawn();
  static void Describe(ClassInfo<Spawnpic>& c) {
    c.Field("card", &Spawnpic::card);
    c.Field("Num", &Spawnpic::Num);
    c.Operation("Spawn", &Spawnpic::Spawn);
  }
};

// The level counts of the stories as the game-wide state has them (storyLevels), or empty.
StoryLevelTable GameStoryTable();

}  // namespace hp
