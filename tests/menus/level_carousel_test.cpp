// The level carousel: where it opens, swipes and keys that turn it, locked levels, the level
// number that Play starts, and the background load of the level scene.
#include "game/menus/level_carousel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "game/flow/game_manager.h"
#include "game/flow/level_catalog.h"
#include "game/menus/level_pictures.h"
#include "platform/input/input.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

class Carousel : public ::testing::Test {
 protected:
  void Build(int story, int levels, int unlocked, std::vector<int> storyLevels = {0, 10, 10, 10, 10, 10}) {
    engine.prefs().SetInt("Levelsunlocked", unlocked);
    engine.BuildScene("LevelSelection", [&](Scene& s) {
      s.CreateObject("GameManager")->AddComponent<GameManager>();
      play = s.CreateObject("Play")->AddComponent<Button>();
      GameObject* c = s.CreateObject("Carousel");
      rot = c->AddComponent<Rotation>();
      rot->playButton = play;
      faces.clear();
      for (int k = 0; k < 4; ++k) {
        auto* f = s.CreateObject("Face " + std::to_string(k), c)->AddComponent<SpriteRenderer>();
        faces.push_back(f);
        rot->imageNo.emplace_back(f);
      }
    });
    // A GameManager of an earlier Build has kept its place; the new copy has gone.
    gm = GameManager::instance.get();
    gm->storyLevels = storyLevels;
    gm->selectedStory = story;
    gm->totalNumberOfLevels = levels;
    engine.Frame();
  }
  void Swipe(float dx, float dy = 0.f) {
    Input& in = engine->Module<Input>();
    in.PointerDown({540.f, 900.f});
    engine.Frame();
    in.PointerMove({540.f + dx * 0.5f, 900.f + dy * 0.5f});
    engine.Frame();
    in.PointerMove({540.f + dx, 900.f + dy});
    engine.Frame();
    in.PointerUp({540.f + dx, 900.f + dy});
    engine.Frame();
  }
  // The level scene is read on a worker: frames go by until it is (at most 20 s).
  void WaitForTheRead(const AsyncSceneLoad& load) {
    for (int i = 0; i < 2000 && load.progress() < 0.9f; ++i) {
      engine.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const std::string& Front() { return faces[static_cast<std::size_t>(rot->imgIndex())]->sprite(); }
  TestEngine engine;
  GameManager* gm = nullptr;
  Button* play = nullptr;
  Rotation* rot = nullptr;
  std::vector<SpriteRenderer*> faces;
};

TEST_F(Carousel, OpensOnTheHighestOpenLevelOrTheLastOne) {
  struct Case {
    int unlocked, levels, lvlno;
  };
  // -1 (a locked story's value) opens on level 1 rather than before it.
  for (Case c : {Case{0, 6, 1}, {3, 6, 4}, {6, 6, 6}, {9, 6, 6}, {-1, 6, 1}}) {
    LogCapture log;
    Build(1, c.levels, c.unlocked);
    EXPECT_EQ(rot->Lvlno, c.lvlno) << c.unlocked;
    EXPECT_EQ(rot->spIndex, c.lvlno - 1);
    EXPECT_EQ(Front(), menus::LevelPictureName(c.lvlno));
    EXPECT_FALSE(rot->levelLocked());
    EXPECT_GE(engine.prefs().GetInt("Levelsunlocked"), 0);
  }
  EXPECT_EQ(engine.prefs().GetInt("Next Level"), 1);
}

TEST_F(Carousel, AStoryWithoutLevelsGoesBackToTheStoryScreen) {
  LogCapture log;
  Build(1, 0, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no level"));
  engine.Frame();
  EXPECT_EQ(engine->scenes().activeName(), "StorySelection");
}

TEST_F(Carousel, SwipesTurnOneStepPerPressAndLockedLevelsShowTheLock) {
  Build(1, 6, 0);
  Swipe(-10.f);  // not more than 10 pixels
  EXPECT_EQ(rot->Lvlno, 1);
  Swipe(-200.f);  // finger to the left: the next level, locked
  EXPECT_EQ(rot->Lvlno, 2);
  EXPECT_EQ(Front(), "Level Lock");
  EXPECT_TRUE(rot->levelLocked());
  EXPECT_FALSE(play->interactable);
  rot->OnPointerUp();
  rot->playlevel();
  engine.Frame();
  EXPECT_FALSE(rot->starting()) << "a locked level never starts";
  EXPECT_EQ(gm->selectedLevel, 0);
  Swipe(400.f);  // back to level 1: a long drag is still one step
  EXPECT_EQ(rot->Lvlno, 1);
  Swipe(300.f);  // before level 1: the story's last level, locked
  EXPECT_EQ(rot->Lvlno, 6);
  EXPECT_TRUE(rot->levelLocked());
  Swipe(0.f, 50.f);  // straight down counts as +1
  EXPECT_EQ(rot->Lvlno, 1);
}

TEST_F(Carousel, EightStepsOverEightLevelsComeBackToTheFirstOnFaceZero) {
  Build(1, 8, 0, {0, 8, 10, 10, 10, 10});
  for (int i = 0; i < 8; ++i) {
    Input& in = engine->Module<Input>();
    in.Key("Right", true);
    engine.Frame();
    in.Key("Right", false);
    engine.Frame();
  }
  EXPECT_EQ(rot->Lvlno, 1);
  EXPECT_EQ(rot->imgIndex(), 0);
  EXPECT_FLOAT_EQ(rot->targetYaw(), 720.f);
}

TEST_F(Carousel, AHalfTurnIsEasedTheWayItWasAsked) {
  Build(1, 6, 5);
  rot->Rotate(1.f);
  rot->Rotate(1.f);  // 180° ahead: a rotation blend could take the short way either side
  float last = 0.f;
  for (int i = 0; i < 40; ++i) {
    engine.Frame();
    // The carousel's forward turns through +y: its heading moves one way only.
    const glm::vec3 f = rot->transform().localRotation * glm::vec3(0.f, 0.f, 1.f);
    const float heading = glm::degrees(std::atan2(f.x, f.z));
    const float unwrapped = heading < last - 1.f ? heading + 360.f : heading;
    EXPECT_GE(unwrapped, last - 1e-3f) << "frame " << i;
    last = unwrapped;
  }
  EXPECT_NEAR(last, 180.f, 0.5f);
}

TEST_F(Carousel, PlayStartsTheLevelNumberOfItsStoryOnce) {
  // Story 5 after stories of 10, 12, 10 and 10 levels, level 10 in front: level 52, past the
  // last level the scene holds.
  Build(5, 10, 9, {0, 10, 12, 10, 10, 10});
  EXPECT_EQ(rot->Lvlno, 10);
  EXPECT_EQ(rot->LevelNumber(), 52);
  EXPECT_EQ(rot->Lvlno, 10) << "computing the number writes nothing back";
  EXPECT_TRUE(rot->levelLocked()) << "level 52 is not built";
  Build(1, 6, 1);
  rot->playlevel();
  rot->playlevel();
  EXPECT_EQ(gm->selectedLevel, 2);
  EXPECT_EQ(rot->Lvlno, 2);
}

TEST_F(Carousel, TheHeldLevelLoadActivatesOnPlayAndIsDroppedWhenTheScreenIsLeft) {
  Build(1, 6, 0);
  std::shared_ptr<AsyncSceneLoad> load = rot->pendingLoad();
  ASSERT_TRUE(load);
  WaitForTheRead(*load);
  ASSERT_GE(load->progress(), 0.9f);
  EXPECT_EQ(engine->scenes().activeName(), "LevelSelection") << "held until Play";
  rot->HomePress();
  engine.Frame();
  EXPECT_EQ(engine->scenes().activeName(), "MainMenu");
  EXPECT_TRUE(load->abandoned());
  engine.Frame(3);
  EXPECT_EQ(engine->scenes().activeName(), "MainMenu") << "a dropped load never activates";

  Build(1, 6, 0);
  load = rot->pendingLoad();
  WaitForTheRead(*load);
  rot->PlayPress();  // no fade on this carousel: plays at once
  engine.Frame();
  EXPECT_EQ(engine->scenes().activeName(), "Level Game");
  EXPECT_EQ(gm->selectedLevel, 1);
  EXPECT_FALSE(load->abandoned());
}

TEST_F(Carousel, FromTheTapThatStartsTheFadeNothingTurnsAndPlayActsOnce) {
  engine.prefs().SetInt("Levelsunlocked", 2);
  engine.BuildScene("LevelSelection", [&](Scene& s) {
    s.CreateObject("GameManager")->AddComponent<GameManager>();
    play = s.CreateObject("Play")->AddComponent<Button>();
    GameObject* fadeObject = s.CreateObject("Fade");
    fadeObject->SetActive(false);
    auto* tweens = fadeObject->AddComponent<Tweens>();
    Tween t;
    t.id = Rotation::kFadeTween;
    t.target = "localScale";
    t.to = {2.f, 2.f, 2.f, 0.f};
    t.duration = 0.5f;
    tweens->tweens.push_back(t);
    GameObject* c = s.CreateObject("Carousel");
    rot = c->AddComponent<Rotation>();
    rot->playButton = play;
    rot->fade = tweens;
    tweens->tweens[0].onComplete.AddListener([this] { rot->playlevel(); });
    faces.clear();
    for (int k = 0; k < 4; ++k) {
      auto* f = s.CreateObject("Face " + std::to_string(k), c)->AddComponent<SpriteRenderer>();
      faces.push_back(f);
      rot->imageNo.emplace_back(f);
    }
  });
  gm = GameManager::instance.get();
  gm->storyLevels = {0, 10, 10, 10, 10, 10};
  gm->selectedStory = 1;
  gm->totalNumberOfLevels = 6;
  engine.Frame();
  ASSERT_EQ(rot->Lvlno, 3);
  rot->OnPointerUp();  // the tap on the carousel: the fade begins
  EXPECT_TRUE(rot->starting());
  EXPECT_FALSE(play->interactable);
  Swipe(-200.f);  // swipes and keys during the fade are nobody's
  Input& in = engine->Module<Input>();
  in.Key("Left", true);
  engine.Frame();
  in.Key("Left", false);
  EXPECT_EQ(rot->Lvlno, 3);
  rot->PlayPress();  // a second press restarts nothing
  engine.Seconds(0.6f);
  EXPECT_EQ(gm->selectedLevel, 3) << "the fade's end started the level in front";
  engine.Frame(2);
  EXPECT_EQ(engine->scenes().activeName(), "Level Game");
}

TEST(LevelCounts, TheShippedAssetsAgree) {
  EXPECT_EQ(CheckLevelCounts(DefaultAssetsDir()), std::vector<std::string>{});
  // Only the built levels are offered; the story screen counts from the same list.
  EXPECT_GE(BuiltLevelCount(DefaultAssetsDir()), 1);
}

TEST(LevelCounts, EachDisagreementIsReported) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "prefabs");
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "prefabs" / "GameManager.json")
      << R"({"name": "GameManager", "components": [{"type": "GameManager", "storyLevels": [0, 10, 12, 10, 10, 10]}]})";
  std::ofstream(dir.path() / "scenes" / "StorySelection.json")
      << R"({"objects": [{"name": "S", "components": [{"type": "StorySelectionScript", "story1LevelsNum": 9,
            "story2LevelsNum": 12, "story3LevelsNum": 10, "story4LevelsNum": 10, "story5LevelsNum": 10}]}]})";
  std::ofstream(dir.path() / "scenes" / "Level Game.json") << R"({"objects": [], "levels": [1, 2, 4]})";
  const std::vector<std::string> problems = CheckLevelCounts(dir.path());
  auto has = [&](const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("story1LevelsNum is 9 but GameManager.storyLevels[1] is 10"));
  EXPECT_TRUE(has("story 2's picture has 10 pieces but the story has 12 levels"));
  EXPECT_TRUE(has("level 4 is built but level 3 is not"));
  EXPECT_EQ(problems.size(), 3u);
  EXPECT_EQ(BuiltLevelCount(dir.path()), 2);
}

// A later story built whole may wait behind a story not built yet; one built in part may not, and
// neither is offered before the gap closes.
TEST(LevelCounts, AWholeLaterStoryMayWaitBehindAGap) {
  struct Case {
    std::string levels;
    std::vector<std::string> problems;
  };
  auto range = [](int from, int to) {
    std::string out;
    for (int n = from; n <= to; ++n) out += (out.empty() ? "" : ", ") + std::to_string(n);
    return out;
  };
  const Case cases[] = {
      {range(1, 20) + ", " + range(41, 50), {}},
      {range(1, 10) + ", " + range(31, 40) + ", " + range(41, 50), {}},
      {range(1, 20) + ", " + range(41, 49),
       [&] {
         std::vector<std::string> p;
         for (int n = 41; n <= 49; ++n)
           p.push_back("scenes/Level Game.json: level " + std::to_string(n) +
                       " is built but level 21 is not; the built levels must run from 1 without a gap");
         return p;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "prefabs");
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "prefabs" / "GameManager.json")
        << R"({"name": "GameManager", "components": [{"type": "GameManager", "storyLevels": [0, 10, 10, 10, 10, 10]}]})";
    std::ofstream(dir.path() / "scenes" / "StorySelection.json")
        << R"({"objects": [{"name": "S", "components": [{"type": "StorySelectionScript", "story1LevelsNum": 10,
              "story2LevelsNum": 10, "story3LevelsNum": 10, "story4LevelsNum": 10, "story5LevelsNum": 10}]}]})";
    std::ofstream(dir.path() / "scenes" / "Level Game.json") << R"({"objects": [], "levels": [)" << c.levels << "]}";
    EXPECT_EQ(CheckLevelCounts(dir.path()), c.problems);
    EXPECT_EQ(BuiltLevelCount(dir.path()), c.levels.starts_with(range(1, 20)) ? 20 : 10);
  }
}

}  // namespace
}  // namespace hp::test
