// GameManager: the game-wide state that lives for the whole run (the story and level picked,
// the interstitial counter) and the level numbering across stories.
#pragma once
#include <vector>

#include "platform/scene/object.h"

namespace hp {

class GameManager : public Behaviour {
 public:
  static inline Ref<GameManager> instance;
  int selectedLevel = 0;
  int adCounter = 0;
  int totalNumberOfLevels = 0;
  int selectedStory = 0;
  // Entry 0 is a base added to every story offset; entries 1 to 5 are the stories' level counts.
  std::vector<int> storyLevels;
  int correctLevelNum = 0;

  void OnCreate() override;
  void MakeSingleton();
  void GetLevelNumber();

  static void Describe(ClassInfo<GameManager>& c) {
    c.Static("instance", &GameManager::instance);
    c.Field("selectedLevel", &GameManager::selectedLevel);
    c.Field("adCounter", &GameManager::adCounter);
    c.Field("totalNumberOfLevels", &GameManager::totalNumberOfLevels);
    c.Field("selectedStory", &GameManager::selectedStory);
    c.Field("storyLevels", &GameManager::storyLevels);
    c.Field("correctLevelNum", &GameManager::correctLevelNum);
    c.Operation("GetLevelNumber", &GameManager::GetLevelNumber);
  }
};

// The level being played, or 0 (no level) when there is no game-wide state, as when the level
// scene is opened on its own.
int SelectedLevel();
// The story being played, or 0 likewise.
int SelectedStory();

}  // namespace hp
