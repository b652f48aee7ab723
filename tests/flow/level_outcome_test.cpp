// GameplayController: level start bookkeeping, completion and story progress, pause, and the
// level screen's controls.
#include <gtest/gtest.h>

#include <map>

#include "game/flow/pref_keys.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

// Both helpers throw if the event has no such parameter or holds it as another type, so a test
// that uses them checks the type sent as well as the value.
int IntParam(const LocalAnalytics::Event& e, std::size_t i) { return std::get<int>(e.params.at(i).second); }
float FloatParam(const LocalAnalytics::Event& e, std::size_t i) { return std::get<float>(e.params.at(i).second); }

// ---- start ----------------------------------------------------------------------------------

class FlowLevelStart : public FlowTest {};

TEST_F(FlowLevelStart, LiftsAPauseSendsLevelStartAndFogsTheFirstSecond) {
  Build({.level = 7});
  Time::SetTimeScale(0.f);  // as a restart from the pause panel leaves it
  engine().Frame();

  EXPECT_EQ(Time::timeScale(), 1.f);
  auto starts = EventsNamed("LevelStart");
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(starts[0].params.size(), 1u);
  EXPECT_EQ(starts[0].params[0].first, "levelindex_v_20");
  EXPECT_EQ(IntParam(starts[0], 0), 7);

  // The fixture builds the fog switched off, so finding it on shows that the level start did it.
  // The two steps below look at about 0.9 s and 1.1 s, either side of the one-second limit.
  EXPECT_TRUE(scene.fog->enabled());
  engine().Seconds(0.9f);
  EXPECT_TRUE(scene.fog->enabled());
  engine().Seconds(0.2f);
  EXPECT_FALSE(scene.fog->enabled());
}

TEST_F(FlowLevelStart, OnlyLevelFourLowersTheFog) {
  // Levels 3 and 5 are the neighbours of 4, so a comparison that takes in a range of levels would
  // fail here.
  for (auto [level, height] : {std::pair{3, 1.f}, {4, 0.2f}, {5, 1.f}}) {
    NewRun();
    Build({.level = level});
    engine().Frame();
    EXPECT_FLOAT_EQ(scene.fog->height, height) << "level " << level;
  }
}

// ---- completion -----------------------------------------------------------------------------

class FlowCompletion : public FlowTest {
 protected:
  void Complete() { scene.outcome->LevelComplete(); }
  // The frame (first completion) or panel (repeat) shows after this much.
  float Wait() const { return 0.5f; }
};

TEST_F(FlowCompletion, FirstCompletionInTheMiddleOfAStory) {
  // The story's count equals the level being played, which makes this the newest open level of a
  // story of ten: the count goes from 5 to 6 and the next story stays shut.
  prefs().SetInt("Story 1 Levels Unlocked", 5);
  prefs().SetInt("Levelsunlocked", 4);
  Build({.level = 5, .story = 1});
  engine().Seconds(2.f);
  Complete();

  EXPECT_EQ(prefs().GetString("Level5"), "Unlocked");
  // The level key is written without a space, unlike the story keys; this guards the spelling that
  // saved progress depends on.
  EXPECT_FALSE(prefs().HasKey("Level 5"));
  EXPECT_EQ(prefs().GetInt("Story 1 Levels Unlocked"), 6);
  EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 5) << "the count before the completion";
  // Stored counting from 0, so story 1 is saved as 0.
  EXPECT_EQ(prefs().GetInt("Current Selected Story"), 0);
  EXPECT_FALSE(prefs().HasKey("Story 2 Levels Unlocked"));
  EXPECT_EQ(prefs().GetInt("Coins"), 10);
  EXPECT_EQ(scene.completeClip->playCount(), 1);

  auto done = EventsNamed("LevelComplete");
  ASSERT_EQ(done.size(), 1u);
  ASSERT_EQ(done[0].params.size(), 2u);
  EXPECT_EQ(done[0].params[0].first, "levelindex_v_20");
  EXPECT_EQ(IntParam(done[0], 0), 5);
  EXPECT_EQ(done[0].params[1].first, "playtime");
  EXPECT_NEAR(FloatParam(done[0], 1), 2.f, 0.05f);

  // Frame with the new piece for 3 seconds, then the panel; a first completion asks for no ad.
  int interstitials = 0;
  // The callback refers to a local of this test; the fixture clears it when the test is torn down.
  GameplayAdsScript::showInterstitial = [&] { ++interstitials; };
  // With a wait of 0.5 s the checks fall at 0.4, 0.6, 3.4 and 3.6 s after the completion, on both
  // sides of the frame's appearance at 0.5 s and the panel's at 3.5 s.
  engine().Seconds(Wait() - 0.1f);
  EXPECT_FALSE(scene.frames[1]->activeSelf());
  engine().Seconds(0.2f);
  EXPECT_TRUE(scene.frames[1]->activeSelf());
  EXPECT_EQ(SelectedPart::PartNumber, 4) << "levelsEquals[5] is piece 5, index 4";
  EXPECT_FALSE(scene.completePanel->activeSelf());
  engine().Seconds(2.8f);
  EXPECT_FALSE(scene.completePanel->activeSelf());
  engine().Seconds(0.2f);
  EXPECT_TRUE(scene.completePanel->activeSelf());
  EXPECT_FALSE(scene.frames[1]->activeSelf());
  EXPECT_EQ(scene.gm->adCounter, 0);
  EXPECT_EQ(interstitials, 0);
}

TEST_F(FlowCompletion, ARepeatPaysAndReportsButLeavesProgressAlone) {
  // Level 12 has no key yet, so the first call counts as a first completion and moves the count
  // from 4 to 5; the second call is the repeat.
  prefs().SetInt("Story 2 Levels Unlocked", 4);
  Build({.level = 12, .story = 2});
  engine().Frame();
  Complete();
  engine().Seconds(Wait() + 3.2f);
  ASSERT_TRUE(scene.completePanel->activeSelf());
  EXPECT_EQ(prefs().GetInt("Coins"), 10);
  EXPECT_EQ(prefs().GetInt("Story 2 Levels Unlocked"), 5);

  // Hidden by hand, so that seeing the panel again can only come from the second completion.
  scene.completePanel->SetActive(false);
  const std::map<std::string, PrefValue> before = prefs().All();
  Complete();
  EXPECT_EQ(prefs().GetInt("Coins"), 20);
  std::map<std::string, PrefValue> after = prefs().All();
  // The old coin value is put back into the copy, so one comparison covers every other key,
  // including any that were added or removed.
  after["Coins"] = before.at("Coins");
  EXPECT_EQ(after, before) << "only the coins change on a repeat";
  EXPECT_EQ(EventsNamed("LevelComplete").size(), 2u);

  // Straight to the panel after the wait, no frame.
  engine().Seconds(Wait() + 0.1f);
  EXPECT_TRUE(scene.completePanel->activeSelf());
  EXPECT_FALSE(scene.frames[2]->activeSelf());
  // The first completion left the counter at 0; only the repeat counted.
  EXPECT_EQ(scene.gm->adCounter, 1);
}

TEST_F(FlowCompletion, RepeatsAskForAnInterstitialEverySecondTimeUnlessAdsAreOff) {
  for (int removeAds : {0, 1}) {
    NewRun();
    prefs().SetInt("remove_ads", removeAds);
    // Marks the level as already completed, so all three calls below are repeats.
    prefs().SetString("Level3", "Unlocked");
    Build({.level = 3});
    engine().Frame();
    std::vector<int> counterAfter;
    int interstitials = 0;
    // Set after NewRun, which clears the callback along with the other statics.
    GameplayAdsScript::showInterstitial = [&] { ++interstitials; };
    for (int repeat = 0; repeat < 3; ++repeat) {
      Complete();
      engine().Seconds(Wait() + 0.1f);
      counterAfter.push_back(scene.gm->adCounter);
    }
    if (removeAds == 0) {
      // The counter goes from 0 to 1, the second repeat asks for the ad and leaves it at 0, and
      // the third starts again at 1.
      EXPECT_EQ(counterAfter, (std::vector<int>{1, 0, 1}));
      EXPECT_EQ(interstitials, 1);
    } else {
      // With ads removed the counter does not move at all.
      EXPECT_EQ(counterAfter, (std::vector<int>{0, 0, 0}));
      EXPECT_EQ(interstitials, 0);
    }
  }
}

TEST_F(FlowCompletion, AStorysLastLevelOpensTheNextStory) {
  // Stops at story 4 because story 5 has no successor and is covered by a test of its own.
  for (int story = 1; story <= 4; ++story) {
    SCOPED_TRACE("story " + std::to_string(story));
    NewRun();
    const std::string next = std::to_string(story + 1);
    // A count of 10 matches the story's ten levels, so completing level story * 10 is what ends
    // the story and takes the count to 11.
    prefs().SetInt("Story " + std::to_string(story) + " Levels Unlocked", 10);
    Build({.level = story * 10, .story = story});
    engine().Frame();
    Complete();

    EXPECT_EQ(prefs().GetInt("Story " + std::to_string(story) + " Levels Unlocked"), 11);
    EXPECT_EQ(prefs().GetInt("Story " + next + " Levels Unlocked"), 1);
    // Counting from 0, the finished story's number is the index of the next one: after story 2 the
    // saved value is 2, meaning story 3.
    EXPECT_EQ(prefs().GetInt("Current Selected Story"), story);
    // In the middle of a story this key takes the count before the completion, which would be 10
    // here; when a new story opens it is 0.
    EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 0);
    EXPECT_EQ(prefs().GetString("Story" + next), "Unlocked");
    EXPECT_EQ(scene.outcome->itemData->savedFocusIndex, story) << "the carousel opens on the new story";
    engine().Seconds(Wait() + 0.1f);
    EXPECT_TRUE(scene.frames[static_cast<std::size_t>(story)]->activeSelf()) << "the finished story's frame";
  }
}

TEST_F(FlowCompletion, TheLastLevelOfStoryFiveOpensNothing) {
  prefs().SetInt("Story 5 Levels Unlocked", 10);
  Build({.level = 50, .story = 5});
  // A value that neither story 5 nor a sixth story would produce, so a carousel index that was
  // written to would show.
  scene.outcome->itemData->savedFocusIndex = 2;
  engine().Frame();
  Complete();

  EXPECT_EQ(prefs().GetInt("Story 5 Levels Unlocked"), 11);
  // With no story to open, the last level is recorded as one in the middle of a story: the old
  // count of 10, and story 5 saved as index 4.
  EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 10);
  EXPECT_EQ(prefs().GetInt("Current Selected Story"), 4);
  EXPECT_FALSE(prefs().HasKey("Story 6 Levels Unlocked"));
  EXPECT_FALSE(prefs().HasKey("Story6"));
  EXPECT_EQ(scene.outcome->itemData->savedFocusIndex, 2);
  EXPECT_EQ(prefs().GetInt("Coins"), 10);
}

TEST_F(FlowCompletion, ACountAlreadyPastTheStoryChangesNoProgress) {
  // 11 is what finishing a ten-level story leaves behind, and 12 lies beyond it.
  for (int count : {11, 12}) {
    SCOPED_TRACE("count " + std::to_string(count));
    NewRun();
    prefs().SetInt("Story 2 Levels Unlocked", count);
    // This value and the story index below differ from what a progress update would write, so they
    // show that the keys were left alone.
    prefs().SetInt("Levelsunlocked", 7);
    prefs().SetInt("Current Selected Story", 3);
    Build({.level = 15, .story = 2});
    engine().Frame();
    Complete();

    // The level itself is still recorded and paid as a first completion; only the story's progress
    // is held back.
    EXPECT_EQ(prefs().GetString("Level15"), "Unlocked");
    EXPECT_EQ(prefs().GetInt("Story 2 Levels Unlocked"), count);
    EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 7);
    EXPECT_EQ(prefs().GetInt("Current Selected Story"), 3);
    EXPECT_FALSE(prefs().HasKey("Story3"));
    EXPECT_EQ(prefs().GetInt("Coins"), 10);
    EXPECT_EQ(EventsNamed("LevelComplete").size(), 1u);
  }
}

TEST_F(FlowCompletion, AStoryNumberOutsideOneToFiveStillCompletesTheLevelWithoutAFrame) {
  for (int story : {0, 6}) {
    SCOPED_TRACE("story " + std::to_string(story));
    NewRun();
    Build({.level = 8, .story = story});
    engine().Frame();
    // Counted after the first frame, so that any key written at level start is not taken for one
    // from the completion.
    const std::size_t keysBefore = prefs().All().size();
    Complete();

    EXPECT_EQ(prefs().GetString("Level8"), "Unlocked");
    EXPECT_EQ(prefs().GetInt("Coins"), 10);
    EXPECT_EQ(prefs().All().size(), keysBefore + 2) << "the level key and the coins, nothing else";
    engine().Seconds(Wait() + 0.1f);
    for (std::size_t s = 1; s <= 5; ++s) EXPECT_FALSE(scene.frames[s]->activeSelf());
    // The panel keeps the timing of a first completion although no frame is shown: still off at
    // 0.6 s, on by 3.6 s.
    EXPECT_FALSE(scene.completePanel->activeSelf());
    engine().Seconds(3.f);
    EXPECT_TRUE(scene.completePanel->activeSelf());
  }
}

TEST_F(FlowCompletion, ALevelWithoutAPieceNumberSkipsTheFrameButStillShowsThePanel) {
  Build({.level = 5, .story = 1});
  // Leaves entries 0..3, so level 5 has no piece number.
  scene.outcome->levelsEquals.resize(4);
  // Level 5 would normally set this to 4, so a 2 that stays shows that no piece was chosen.
  SelectedPart::PartNumber = 2;
  engine().Frame();
  LogCapture log;
  Complete();
  engine().Seconds(Wait() + 0.1f);

  EXPECT_TRUE(log.Contains(LogLevel::Warning, "level 5: GameplayController.levelsEquals"));
  EXPECT_FALSE(scene.frames[1]->activeSelf());
  EXPECT_EQ(SelectedPart::PartNumber, 2);
  engine().Seconds(3.f);
  EXPECT_TRUE(scene.completePanel->activeSelf());
  EXPECT_EQ(prefs().GetString("Level5"), "Unlocked");
}

TEST_F(FlowCompletion, MissingStoryCountsSkipOnlyTheStoryProgress) {
  prefs().SetInt("Story 2 Levels Unlocked", 3);
  // Only entries 0 and 1 are given, so the level count of story 2 is missing.
  Build({.level = 13, .story = 2, .storyLevels = {0, 10}});
  engine().Frame();
  LogCapture log;
  Complete();

  EXPECT_TRUE(log.Contains(LogLevel::Warning, "level 13: GameManager.storyLevels"));
  EXPECT_EQ(prefs().GetString("Level13"), "Unlocked");
  // Stays at 3, where a normal completion would have made it 4.
  EXPECT_EQ(prefs().GetInt("Story 2 Levels Unlocked"), 3);
  EXPECT_EQ(prefs().GetInt("Coins"), 10);
}

// ---- pause ----------------------------------------------------------------------------------

class FlowPause : public FlowTest {};

TEST_F(FlowPause, PausingTwiceResumesAndThePauseIsNotPlayTime) {
  Build({.level = 2});
  engine().Frame();
  engine().Seconds(0.5f);
  scene.outcome->LevelPauseUnpause();
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_EQ(scene.pausedCalls, 1);
  EXPECT_EQ(scene.unpausedCalls, 0);

  // About half of the fog's second had passed when the pause began, so five more seconds would
  // have ended it if the pause did not hold its timer.
  engine().Seconds(5.f);
  EXPECT_TRUE(scene.fog->enabled()) << "the one-second fog waits out the pause";

  scene.outcome->LevelPauseUnpause();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(scene.pausedCalls, 1);
  EXPECT_EQ(scene.unpausedCalls, 1);
  engine().Seconds(1.5f);
  EXPECT_FALSE(scene.fog->enabled());

  scene.outcome->LevelComplete();
  auto done = EventsNamed("LevelComplete");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NEAR(FloatParam(done[0], 1), 2.f, 0.05f) << "0.5 s before and 1.5 s after the pause";
}

// ---- controls -------------------------------------------------------------------------------

class FlowControls : public FlowTest {};

TEST_F(FlowControls, NextLevelAdvancesOrWrapsThenGoesToStorySelection) {
  // 50 level slots: the camera list holds 51 entries, element 0 unused.
  for (auto [from, to] : {std::pair{1, 2}, {49, 50}, {50, 1}}) {
    SCOPED_TRACE("from level " + std::to_string(from));
    NewRun();
    Build({.level = from});
    engine().Frame();
    GameManager* gm = scene.gm;
    scene.outcome->NextLevel();
    EXPECT_EQ(gm->selectedLevel, to);
    EXPECT_EQ(prefs().GetInt("Next level"), 1);
    // The key has a small l in its second word; the other spelling must not appear beside it.
    EXPECT_FALSE(prefs().HasKey("Next Level"));
    // The selection is already changed before this frame; the story screen is the active scene
    // only after it.
    engine().Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "StorySelection");
    EXPECT_EQ(GameManager::instance.get(), gm) << "the story screen's copy gave way";
    EXPECT_EQ(gm->selectedLevel, to);
  }
}

TEST_F(FlowControls, RestartLoadsTheLevelAfreshEvenFromAPause) {
  Build({.level = 2});
  engine().Frame();
  // A Ref reads as false once its object is destroyed, which is how the test sees that the old
  // controller went with its scene.
  Ref<GameplayController> old = scene.outcome;
  scene.outcome->LevelPauseUnpause();
  scene.outcome->RestartLevel();
  engine().Frame();

  EXPECT_EQ(SceneManager::ActiveSceneName(), "Level Game");
  EXPECT_FALSE(old);
  ASSERT_TRUE(GameplayController::instance);
  EXPECT_EQ(Time::timeScale(), 1.f);
  auto starts = EventsNamed("LevelStart");
  // One start from the scene built here and one from the reload. The second still reports level 2,
  // because the selection outlives the scene.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(IntParam(starts[1], 0), 2);
}

TEST_F(FlowControls, GotoMenuLoadsTheMainMenu) {
  Build();
  engine().Frame();
  scene.outcome->GotoMenu();
  engine().Frame();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(FlowControls, FailShowsTheFailPanelAfterItsWait) {
  Build();
  engine().Frame();
  scene.outcome->LevelFail();
  // The fixture's wait is 0.75 s, so the panel is looked for at 0.65 s and again at 0.85 s.
  engine().Seconds(0.65f);
  EXPECT_FALSE(scene.failPanel->activeSelf());
  engine().Seconds(0.2f);
  EXPECT_TRUE(scene.failPanel->activeSelf());
  EXPECT_FALSE(scene.completePanel->activeSelf());
}

}  // namespace
}  // namespace hp::test
