// The story screen: seeding and repair of story progress, the unlock pass, picking a story,
// the picture pieces of a card, and the level count that every part of the game agrees on.
#include "game/menus/story_selection.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/flow/game_manager.h"
#include "game/flow/level_catalog.h"
#include "game/menus/selected_part.h"
#include "game/menus/story_pictures.h"
#include "platform/physics/physics.h"
#include "tests/flow/level_scene_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {

class StoryScreen : public ::testing::Test {
 protected:
  void Build(int buttons = 6) {
    engine.BuildScene("StorySelection", [&](Scene& s) {
      gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
      gm->storyLevels = {0, 3, 3, 3, 3, 3};
      lock = s.CreateObject("Lock");
      GameObject* play = s.CreateObject("Play");
      playButton = play->AddComponent<Button>();
      script = s.CreateObject("Stories")->AddComponent<StorySelectionScript>();
      script->story1LevelsNum = script->story2LevelsNum = script->story3LevelsNum = 3;
      script->story4LevelsNum = script->story5LevelsNum = 3;
      script->lockIcon = lock;
      script->playButton = playButton;
      colliders.clear();
      for (int i = 0; i < buttons; ++i) {
        GameObject* b = s.CreateObject("Story " + std::to_string(i));
        auto* box = b->AddComponent<BoxCollider>();
        box->SetEnabled(false);
        colliders.push_back(box);
        script->storyButtons.emplace_back(b);
      }
    });
    engine.Frame();
  }
  PreferenceStore& prefs() { return engine.prefs(); }
  TestEngine engine;
  GameManager* gm = nullptr;
  GameObject* lock = nullptr;
  Button* playButton = nullptr;
  StorySelectionScript* script = nullptr;
  std::vector<BoxCollider*> colliders;
};

TEST_F(StoryScreen, AFreshInstallOpensStoryOneOnlyAndPrimesTheCarousel) {
  Time::SetTimeScale(0.f);
  Build();
  EXPECT_EQ(Time::timeScale(), 1.f) << "a level left while paused";
  EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 0);
  EXPECT_EQ(prefs().GetInt("Story 1 Levels Unlocked"), 1);
  EXPECT_EQ(prefs().GetString("Story1"), "Unlocked");
  for (std::size_t i = 0; i < colliders.size(); ++i) EXPECT_EQ(colliders[i]->enabled(), i == 1) << "story " << i;
  // The start ends on the story in focus, so Play leads to a carousel that knows its story.
  EXPECT_EQ(gm->selectedStory, 1);
  EXPECT_EQ(gm->totalNumberOfLevels, 3);
  EXPECT_FALSE(lock->activeSelf());
  EXPECT_TRUE(playButton->interactable);
}

TEST_F(StoryScreen, OneButtonSwitchesNoCollider) {
  Build(1);
  EXPECT_FALSE(colliders[0]->enabled());
}

TEST_F(StoryScreen, TheStoredStoryPreparesLevelsunlocked) {
  // Story 4 with six open levels (index 3): "Levelsunlocked" is 5 on entry.
  prefs().SetInt("Current Selected Story", 3);
  prefs().SetInt("Story 4 Levels Unlocked", 6);
  Build();
  EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 5) << "story 4 is not built here, so the focus pass leaves it";
  EXPECT_EQ(gm->selectedStory, 4);
  EXPECT_TRUE(lock->activeSelf());
  EXPECT_FALSE(playButton->interactable);
}

TEST_F(StoryScreen, SetStoryTable) {
  Build();
  struct Case {
    int story;
    bool locked;
    int total;           // totalNumberOfLevels after
    int levelsunlocked;  // after
  };
  // Story 2 is locked (no key): the lock shows and "Levelsunlocked" is left alone, never -1.
  // Story 6 is no story: the lock shows, the count and "Levelsunlocked" stay.
  prefs().SetInt("Levelsunlocked", 0);
  for (Case c : {Case{2, true, 3, 0}, Case{6, true, 3, 0}, Case{1, false, 3, 0}}) {
    script->SetStory(c.story);
    EXPECT_EQ(gm->selectedStory, c.story);
    EXPECT_EQ(lock->activeSelf(), c.locked) << c.story;
    EXPECT_EQ(playButton->interactable, !c.locked) << c.story;
    EXPECT_EQ(gm->totalNumberOfLevels, c.total) << c.story;
    EXPECT_EQ(prefs().GetInt("Levelsunlocked"), c.levelsunlocked) << c.story;
  }
  script->SetStory(2);
  LogCapture log;
  script->StartLevelSelection();
  engine.Frame();
  EXPECT_EQ(engine->scenes().activeName(), "StorySelection") << "a locked story never opens";
}

TEST_F(StoryScreen, ACountLeftBehindIsRepairedFromTheCompletedLevels) {
  struct Case {
    std::vector<int> completed;
    int countBefore;
    int countAfter;
  };
  // Levels 1 and 2 done but the count says 2 (seeded late): it becomes 3. A gap stops the run.
  // A count ahead of the run is never lowered.
  for (Case c : {Case{{1, 2}, 2, 3}, Case{{1, 3}, 1, 2}, Case{{}, 0, 1}, Case{{1}, 3, 3}}) {
    TestEngine fresh;
    for (int n : c.completed) fresh.prefs().SetString("Level" + std::to_string(n), "Unlocked");
    if (c.countBefore) fresh.prefs().SetInt("Story 1 Levels Unlocked", c.countBefore);
    RepairStoryProgress(fresh.prefs(), {{0, 10, 10, 10, 10, 10}});
    EXPECT_EQ(fresh.prefs().GetInt("Story 1 Levels Unlocked"), c.countAfter) << c.countBefore;
  }
  // A finished story whose next one never opened (its count stuck one short) opens it.
  TestEngine fresh;
  for (int n : {1, 2, 3}) fresh.prefs().SetString("Level" + std::to_string(n), "Unlocked");
  fresh.prefs().SetInt("Story 1 Levels Unlocked", 3);
  RepairStoryProgress(fresh.prefs(), {{0, 3, 3, 3, 3, 3}});
  EXPECT_EQ(fresh.prefs().GetInt("Story 1 Levels Unlocked"), 4);
  EXPECT_EQ(fresh.prefs().GetString("Story2"), "Unlocked");
  EXPECT_EQ(fresh.prefs().GetInt("Story 2 Levels Unlocked"), 1);
}

// Two levels completed on a fresh data folder before the story screen ever opened: story 1
// counts three open levels, so level 3 is offered (it used to count two, and level 2 never
// opened from the carousel).
class FlowSeeding : public FlowTest {};

TEST_F(FlowSeeding, LevelsPlayedBeforeTheStoryScreenCountFromOne) {
  Build({.level = 1, .story = 1});
  engine().Frame();
  scene.outcome->LevelComplete();
  scene.gm->selectedLevel = 2;  // the second level, as Next Level and the carousel lead there
  scene.outcome->LevelComplete();
  EXPECT_EQ(prefs().GetInt("Story 1 Levels Unlocked"), 3);
  EXPECT_EQ(prefs().GetInt("Levelsunlocked"), 2);
  EXPECT_EQ(prefs().GetString("Story1"), "Unlocked");
}

class StoryPicturePieces : public ::testing::Test {
 protected:
  StorySelect* Build(int story, int totalPart) {
    StorySelect* sel = nullptr;
    engine.BuildScene("StorySelection", [&](Scene& s) {
      s.CreateObject("GameManager")->AddComponent<GameManager>()->storyLevels = {0, 10, 10, 10, 10, 10};
      GameObject* picture = s.CreateObject("Picture");
      sel = picture->AddComponent<StorySelect>();
      sel->story = story;
      sel->totalPart = totalPart;
    });
    engine.Frame();
    return sel;
  }
  int Shown(const StorySelect& s) {
    int n = 0;
    for (auto& p : s.pic) n += p && p->activeSelf();
    return n;
  }
  TestEngine engine;
};

TEST_F(StoryPicturePieces, ACardKeepsThePiecesItsOwnStoryEarned) {
  // Two levels of story 2 done; "Levelsunlocked" speaks of story 1 and must not matter.
  engine.prefs().SetString("Level11", "Unlocked");
  engine.prefs().SetString("Level12", "Unlocked");
  engine.prefs().SetInt("Levelsunlocked", 7);
  StorySelect* s = Build(2, -1);
  ASSERT_EQ(s->pic.size(), static_cast<std::size_t>(menus::StoryPieceCount(2)));
  EXPECT_EQ(s->keptUpTo(), 1);
  engine.Seconds(2.9f);
  EXPECT_EQ(Shown(*s), menus::StoryPieceCount(2)) << "the pieces vanish 3 s after the screen opens";
  engine.Seconds(0.2f);
  EXPECT_EQ(Shown(*s), 2);
  EXPECT_TRUE(s->pic[0]->activeSelf());
  EXPECT_TRUE(s->pic[1]->activeSelf());
}

TEST_F(StoryPicturePieces, TotalPartAtOrBelowTheEarnedPiecesRemovesNoneAndOutOfRangeIsClamped) {
  for (int n = 1; n <= 4; ++n) engine.prefs().SetString("Level" + std::to_string(n), "Unlocked");
  StorySelect* s = Build(1, 2);
  engine.Seconds(3.2f);
  EXPECT_EQ(Shown(*s), 10) << "totalPart 2 is within the 4 earned pieces";
  LogCapture log;
  engine.prefs().SetString("Level1", "");
  StorySelect* t = Build(3, 40);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "clamped"));
  engine.Seconds(3.2f);
  EXPECT_EQ(Shown(*t), 0) << "no level of story 3 completed";
}

TEST(SpawnpicCopies, SetsThePieceAndPlacesACopyOfTheCardAtItsPlace) {
  TestEngine engine;
  Spawnpic* sp = nullptr;
  GameObject* card = nullptr;
  engine.BuildScene("StorySelection", [&](Scene& s) {
    GameObject* ui = s.CreateObject("UI");
    card = s.CreateObject("Card", ui);
    s.CreateObject("Shine", card);
    card->SetActive(false);
    GameObject* spawner = s.CreateObject("Spawner", ui);
    spawner->transform().localPosition = {3.f, 4.f, 0.f};
    sp = spawner->AddComponent<Spawnpic>();
    sp->card = card;
    sp->Num = 6;
  });
  engine.Frame();
  EXPECT_EQ(SelectedPart::PartNumber, 6);
  sp->Spawn();
  GameObject* ui = engine.world().activeScene()->FindPath("/UI");
  std::vector<GameObject*> cards;
  for (GameObject* c : ui->children())
    if (c->name == "Card") cards.push_back(c);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_NEAR(glm::distance(cards[1]->transform().position(), glm::vec3(3.f, 4.f, 0.f)), 0.f, 1e-5f);
  ASSERT_NE(cards[1]->Find("Shine"), nullptr);
  EXPECT_FALSE(cards[1]->activeSelf()) << "a copy of an inactive template is inactive too";
}

}  // namespace
}  // namespace hp::test
