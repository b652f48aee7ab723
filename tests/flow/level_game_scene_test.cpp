// The shipped scenes: "Level Game" with its four levels, and the menu placeholders that carry the
// game-wide state from scene to scene.
#include <gtest/gtest.h>

#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

// Sets the level on the scene's GameManager before any hook runs, as the level carousel does
// before it lets the level scene in.
void SelectOnLoad(TestEngine& engine, int level, int story) {
  // The level and story are captured by value because the hook runs later, during the load, when
  // this function has returned. It has to be installed before LoadNow.
  engine->scenes().onBuilt = [level, story](Scene& s) {
    for (auto& o : s.objects())
      if (auto* gm = o->GetComponent<GameManager>()) {
        gm->selectedLevel = level;
        gm->selectedStory = story;
      }
  };
}

// Looks at each root's own flag, in level order, and skips a root that is not found. Comparing the
// result with a one-name list therefore checks both that the wanted level is on and that no other
// is.
std::vector<std::string> ActiveLevelRoots(World& world) {
  std::vector<std::string> on;
  for (int n = 1; n <= 4; ++n)
    if (GameObject* root = world.FindPath("/Level " + std::to_string(n)); root && root->activeSelf())
      on.push_back(root->name);
  return on;
}

class FlowLevelGameScene : public FlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(FlowLevelGameScene, LoadsTheSelectedLevelAndSpawnsTheHeroOnIt) {
  const int level = GetParam();
  const std::string root = "Level " + std::to_string(level);
  SelectOnLoad(engine(), level, 1);
  std::vector<LoadIssue> issues = engine()->scenes().LoadNow("Level Game");
  // Every load issue is reported before the assertion below ends the test, so one run lists them
  // all.
  for (auto& i : issues) ADD_FAILURE() << i.ToString();
  ASSERT_TRUE(issues.empty());
  World& world = engine().world();

  GameObject* hero = world.FindPath("/Hero");
  GameObject* start = world.FindPath("/" + root + "/Start");
  ASSERT_TRUE(hero && start);
  ASSERT_TRUE(LevelManager::instance);
  // Measured before any frame has run, while the hero is still inactive, so the height is exactly
  // the spawn height and no fall has begun.
  const glm::vec3 above = start->transform().position() + glm::vec3(0.f, LevelManager::instance->spawnHeight, 0.f);
  EXPECT_NEAR(glm::distance(hero->transform().position(), above), 0.f, 1e-4f) << "placed above the start";
  EXPECT_EQ(ActiveLevelRoots(world), std::vector<std::string>{root});
  EXPECT_FALSE(hero->activeSelf());
  GameObject* overview = world.FindPath("/" + root + "/Cameras/Overview Camera");
  ASSERT_TRUE(overview);
  engine().Frame();
  // The camera's own flag says nothing about the group it sits in, so the check asks for the state
  // in the hierarchy.
  EXPECT_TRUE(overview->activeInHierarchy()) << "the level's cameras open on the overview";

  // Long enough for the overview's delay, the wait before the hero is switched on, and his fall to
  // the start point.
  engine().Seconds(4.f);
  // Only the overview camera goes off; the group that holds the level's cameras stays on.
  EXPECT_TRUE(world.FindPath("/" + root + "/Cameras")->activeSelf());
  EXPECT_FALSE(overview->activeSelf()) << "switched off after the level's delay";
  EXPECT_TRUE(hero->activeSelf());
  EXPECT_EQ(world.FindWithTag("Player"), hero);
  glm::vec3 at = hero->transform().position();
  // Dropped from above the start, he has landed on it.
  EXPECT_NEAR(glm::distance(at, start->transform().position()), 0.f, 1e-3f)
      << "at " << at.x << ", " << at.y << ", " << at.z;
  EXPECT_EQ(ActiveLevelRoots(world), std::vector<std::string>{root});
  EXPECT_FALSE(world.FindPath("/Extra Light")->activeSelf());
  EXPECT_TRUE(world.FindPath("/UI/HUD")->activeSelf());
  // The effect sits on the start point itself, not at the raised position where the hero was
  // placed.
  EXPECT_NEAR(glm::distance(world.FindPath("/Spawn Effect")->transform().position(), start->transform().position()),
              0.f, 1e-4f);
  // The level's pieces are enabled with the hero, no other level's.
  for (int n = 1; n <= 4; ++n)
    for (auto* piece : world.FindPath("/Level " + std::to_string(n))->GetComponentsInChildren<ObjectDragScript>(true))
      EXPECT_EQ(piece->enabled(), n == level) << "level " << n << " " << piece->gameObject().name;
  EXPECT_EQ(Time::timeScale(), 1.f);
}

// The same four numbers that ActiveLevelRoots and the loop over the pieces run through; a further
// level has to be added in all three places.
INSTANTIATE_TEST_SUITE_P(EachLevel, FlowLevelGameScene, ::testing::Values(1, 2, 3, 4));

class FlowShippedScenes : public FlowTest {};

TEST_F(FlowShippedScenes, ACompletionShowsTheStoryFrameThenTheCompletePanel) {
  SelectOnLoad(engine(), 2, 1);
  ASSERT_TRUE(engine()->scenes().LoadNow("Level Game").empty());
  engine().Seconds(3.f);
  World& world = engine().world();
  // Called after three seconds of play, so that the level's opening is over before the
  // completion's own timing starts.
  GameplayController::instance->LevelComplete();
  engine().Seconds(1.1f);
  EXPECT_TRUE(world.FindPath("/UI/Story 1 Frame")->activeSelf());
  // The part number counts from 0, so level 2 shows the second piece as 1.
  EXPECT_EQ(SelectedPart::PartNumber, 1);
  engine().Seconds(3.f);
  // 4.1 seconds after the completion the frame has had its turn and has given way to the panel.
  EXPECT_FALSE(world.FindPath("/UI/Story 1 Frame")->activeSelf());
  EXPECT_TRUE(world.FindPath("/UI/Complete Panel")->activeSelf());
  EXPECT_EQ(prefs().GetInt("Coins"), 10);
}

TEST_F(FlowShippedScenes, LevelOneOnAFreshInstallLocksTheCameraUntilTheSwipeHint) {
  SelectOnLoad(engine(), 1, 1);
  ASSERT_TRUE(engine()->scenes().LoadNow("Level Game").empty());
  World& world = engine().world();
  GameObject* hint = world.FindPath("/UI/Tutorial/Swipe Hint");
  engine().Frame();
  ASSERT_TRUE(TutorialScript::instance);
  EXPECT_FALSE(TutorialScript::instance->swipeAllowed);
  EXPECT_EQ(world.FindPath("/Level 1/Tiles/Tile C")->tag, "Walkable");
  // Intro, spawn wait, the 2 s to the first step and the step's own wait.
  engine().Seconds(4.5f);
  // Counted from the first frame, the hint is still off at 4.5 s and on at 4.9 s, and swiping is
  // allowed by 5.5 s.
  EXPECT_FALSE(hint->activeSelf());
  engine().Seconds(0.4f);
  EXPECT_TRUE(hint->activeSelf());
  engine().Seconds(0.6f);
  EXPECT_TRUE(TutorialScript::instance->swipeAllowed);
}

TEST_F(FlowShippedScenes, TheMenusLoadAndHandTheGameManagerOn) {
  ASSERT_TRUE(engine()->scenes().LoadNow("MainMenu").empty());
  engine().Frame();
  // Held as a Ref so that the comparison after each load is with a tracked object, not with an
  // address that may have gone stale.
  Ref<GameManager> first = GameManager::instance;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->storyLevels, (std::vector<int>{0, 10, 10, 10, 10, 10}));
  first->selectedStory = 1;
  first->selectedLevel = 3;
  // The round passes through the level scene and ends on the menu it began with, so the first
  // manager also has to win against the one in its own scene. SelectOnLoad is left out because its
  // hook would write the selection again on each load.
  for (const char* name : {"StorySelection", "LevelSelection", "Level Game", "MainMenu"}) {
    SCOPED_TRACE(name);
    std::vector<LoadIssue> issues = engine()->scenes().LoadNow(name);
    for (auto& i : issues) ADD_FAILURE() << i.ToString();
    engine().Frame();
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(engine().world().FindComponents(TypeRegistry::Get<GameManager>(), true).size(), 1u);
  }
  EXPECT_EQ(first->selectedLevel, 3);
}

}  // namespace
}  // namespace hp::test
