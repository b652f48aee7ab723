// GameManager: one instance per run across scene loads, and the story offsets of level numbers.
#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// The list is moved into the component, so the braces at each call become that manager's own story
// counts.
GameManager* AddGameManager(Scene& s, std::vector<int> storyLevels) {
  auto* gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->storyLevels = std::move(storyLevels);
  return gm;
}

TEST(FlowGameState, GetLevelNumberSumsTheEarlierStories) {
  TestEngine engine;
  GameManager* gm = nullptr;
  // Uneven counts make a skipped or doubled entry show in the sum: story 2 gives 2 + 10 = 12,
  // story 3 adds 12 for 24, story 4 adds 8 for 32 and story 5 adds 9 for 41. The final 11 enters
  // no offset.
  engine.BuildScene("MainMenu", [&](Scene& s) { gm = AddGameManager(s, {2, 10, 12, 8, 9, 11}); });
  const int untouched = 77;
  struct Case {
    int story;
    int offset;
  };
  // Entry 0 is a base that every offset includes; stories outside 2..5 (story 1 too) leave the
  // last offset in place, which is why the carousel never uses it for story 1.
  for (Case c :
       {Case{2, 12}, {3, 24}, {4, 32}, {5, 41}, {1, untouched}, {0, untouched}, {6, untouched}, {-1, untouched}}) {
    // Set again for each row, or a story that leaves the offset alone would show the previous
    // row's sum instead of 77.
    gm->correctLevelNum = untouched;
    gm->selectedStory = c.story;
    gm->GetLevelNumber();
    EXPECT_EQ(gm->correctLevelNum, c.offset) << "story " << c.story;
  }
}

TEST(FlowGameState, GetLevelNumberWithTooFewStoryCountsKeepsTheOffset) {
  TestEngine engine;
  GameManager* gm = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) { gm = AddGameManager(s, {0, 10, 10}); });
  LogCapture log;
  // Story 4 needs entries 0..3 and only three are there. A sum cut short would give 20, so an
  // offset still at 10 shows that nothing was written.
  gm->correctLevelNum = 10;
  gm->selectedStory = 4;
  gm->GetLevelNumber();
  EXPECT_EQ(gm->correctLevelNum, 10);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "storyLevels"));
  gm->selectedStory = 3;  // entries 0..2 are there
  gm->GetLevelNumber();
  EXPECT_EQ(gm->correctLevelNum, 20);
}

TEST(FlowGameState, ACopyArrivingWithALaterSceneDestroysItselfAndTheFirstKeepsItsState) {
  TestEngine engine;
  GameManager* first = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) { first = AddGameManager(s, {0, 10, 10, 10, 10, 10}); });
  ASSERT_EQ(GameManager::instance.get(), first);
  first->selectedLevel = 14;
  first->selectedStory = 2;
  first->adCounter = 1;

  Ref<GameManager> copy;
  // The copy brings different counts, so the check on the first manager's list would catch them
  // being taken over.
  engine.BuildScene("StorySelection", [&](Scene& s) { copy = AddGameManager(s, {0, 1, 1, 1, 1, 1}); });
  engine.Frame();

  EXPECT_FALSE(copy) << "the copy's object is destroyed";
  ASSERT_EQ(GameManager::instance.get(), first) << "the first survived the scene change";
  EXPECT_EQ(first->selectedLevel, 14);
  EXPECT_EQ(first->selectedStory, 2);
  EXPECT_EQ(first->adCounter, 1);
  EXPECT_EQ(first->storyLevels, (std::vector<int>{0, 10, 10, 10, 10, 10}));
  EXPECT_EQ(engine.world().FindComponents(TypeRegistry::Get<GameManager>(), true).size(), 1u);
}

TEST(FlowGameState, AGameManagerWhoseObjectIsGoneIsReplacedByTheNextOne) {
  TestEngine engine;
  GameManager* first = nullptr;
  engine.BuildScene("MainMenu", [&](Scene& s) { first = AddGameManager(s, {}); });
  Destroy(first->gameObject());
  engine.Frame();
  // Must hold before the next scene is built: a manager still counted as alive would keep its
  // place, and the newcomer would give way as in the test above.
  ASSERT_FALSE(GameManager::instance);

  GameManager* second = nullptr;
  engine.BuildScene("StorySelection", [&](Scene& s) { second = AddGameManager(s, {}); });
  engine.Frame();
  EXPECT_EQ(GameManager::instance.get(), second);
}

}  // namespace
}  // namespace hp::test
