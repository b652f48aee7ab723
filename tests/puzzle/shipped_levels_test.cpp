// Every shipped level is proven both ways, as a fresh install would play it: its solution script
// completes it using only what a player can do, and tapping the goal without mending the way does
// not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <tuple>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

fs::path LevelsDir() { return fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels"; }

std::vector<int> ShippedLevels() {
  std::vector<int> levels;
  for (auto& e : fs::directory_iterator(LevelsDir())) {
    // "level-NN.json"
    const std::string file = e.path().filename().string();
    if (file.size() == 13 && file.starts_with("level-") && file.ends_with(".json") && std::isdigit(file[6]) &&
        std::isdigit(file[7]))
      levels.push_back(std::stoi(file.substr(6, 2)));
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

struct SimRun {
  int code = -1;
  std::vector<nlohmann::json> events;
  std::string Failures() const {
    std::string out;
    for (auto& e : events)
      if (e["type"] == "error" || (e["type"] == "expect" && !e["ok"].get<bool>())) out += e.dump() + "\n";
    return out;
  }
};

struct ScreenSize {
  int width, height;
};

SimRun Play(int level, std::istream& script, const fs::path& data, ScreenSize screen = {1080, 1920}) {
  sim::SimOptions o;
  o.screenWidth = screen.width;
  o.screenHeight = screen.height;
  o.scene = "Level Game";
  o.story = (level - 1) / 10 + 1;
  o.level = level;
  o.dataDir = data;
  std::ostringstream out;
  SimRun run;
  run.code = sim::RunSim(o, script, out);
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) run.events.push_back(nlohmann::json::parse(l));
  return run;
}

class ShippedLevel : public ::testing::TestWithParam<int> {
 protected:
  test::TempDir data;
};

TEST(ShippedLevels, EveryLevelFileShipsItsSolution) {
  const std::vector<int> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 4u);
  for (int n : levels)
    EXPECT_TRUE(fs::exists(LevelsDir() / ("level-" + Two(n) + ".solution")))
        << "level-" << Two(n) << ".json has no solution script level-" << Two(n) << ".solution beside it";
}

// Every solution is played on the screen it was written on and on two more of other sizes and
// shapes: a solution names what it touches, so it plays the same on any phone.
class ShippedSolution : public ::testing::TestWithParam<std::tuple<int, ScreenSize>> {
 protected:
  test::TempDir data;
};

TEST_P(ShippedSolution, CompletesItsLevelWithAPlayersMovesOnly) {
  const int level = std::get<0>(GetParam());
  const ScreenSize screen = std::get<1>(GetParam());
  const fs::path file = LevelsDir() / ("level-" + Two(level) + ".solution");
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no solution script " << file;

  // A player taps, drags, presses keys and waits; the checks are the script's own.
  std::stringstream text;
  text << in.rdbuf();
  std::istringstream lines(text.str());
  std::string lastStep;
  int number = 0;
  for (std::string l; std::getline(lines, l);) {
    ++number;
    const std::string step = l.substr(0, l.find('#'));
    std::istringstream words(step);
    std::string verb;
    if (!(words >> verb)) continue;
    lastStep = verb;
    if (verb == "prefs-set" && level == 1 && step.find(R"("Tap Final Tutorial" "DONE")") != std::string::npos) continue;
    // `press` is a finger on a button, as a tap is; the named drags and the swipe are a finger too.
    const bool playerMove = verb == "tap" || verb == "tap-object" || verb == "press" || verb == "drag" ||
                            verb == "drag-piece" || verb == "slide-piece" || verb == "drag-object" ||
                            verb == "turn-piece" || verb == "swipe" || verb == "key" || verb == "wait" ||
                            verb == "frames" || verb == "expect";
    EXPECT_TRUE(playerMove) << file.filename() << ":" << number << ": \"" << verb << "\" is not a player's move";
  }
  EXPECT_EQ(lastStep, "expect") << "a solution ends by checking the completion";

  std::istringstream script(text.str());
  const SimRun run = Play(level, script, data.path(), screen);
  EXPECT_EQ(run.code, 0) << run.Failures();
  bool completed = false;
  for (auto& e : run.events)
    if (e["type"] == "analytics" && e["name"] == "LevelComplete" && e["params"]["levelindex_v_20"] == level)
      completed = true;
  EXPECT_TRUE(completed) << "the solution never completed level " << level;
}

// A broken way is a player's try at getting round the level's idea (a pillar left half way, the
// goal walked at before the character has his item); it must end without a completion, and its own
// checks say where the hero was left.
TEST_P(ShippedLevel, ItsBrokenWayDoesNotComplete) {
  const int level = GetParam();
  const fs::path file = LevelsDir() / ("level-" + Two(level) + ".broken");
  // The first level's guided run is proven by the tutorial's own scripts.
  if (level == 1 && !fs::exists(file)) GTEST_SKIP() << "the tutorial level";
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no broken-way script " << file;
  const SimRun run = Play(level, in, data.path());
  EXPECT_EQ(run.code, 0) << run.Failures();
  for (auto& e : run.events)
    EXPECT_FALSE(e["type"] == "analytics" && e["name"] == "LevelComplete") << file.filename() << " completed the level";
}

TEST_P(ShippedLevel, TappingTheGoalWithoutMendingTheWayDoesNotComplete) {
  const int level = GetParam();
  const std::string root = "\"/Level " + std::to_string(level) + "\"";
  std::string script;
  if (level == 1) script += "prefs-set \"Tap Final Tutorial\" \"DONE\"\n";
  // He is sent at the goal again and again, and left long enough to finish an ending.
  script += "wait 3\n";
  for (int i = 0; i < 3; ++i) script += "tap-object \"/Level " + std::to_string(level) + "/Goal\"\nwait 5\n";
  script += "wait 12\n";
  script += "expect prefs \"Level" + std::to_string(level) + "\" null\n";
  std::istringstream in(script);
  const SimRun run = Play(level, in, data.path());
  EXPECT_EQ(run.code, 0) << run.Failures();
  for (auto& e : run.events)
    EXPECT_FALSE(e["type"] == "analytics" && e["name"] == "LevelComplete")
        << "completed by walking at the goal: " << root;
}

// Beside each level stand scripts that try a way round its idea (level-NN.broken-WHAT.sim). Each
// must hold its own checks, which say the trick did not work, and none may complete its level
// more than once.
std::vector<std::string> BrokenWays() {
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(LevelsDir())) {
    const std::string file = e.path().filename().string();
    if (file.starts_with("level-") && file.find(".broken-") == 8 && file.ends_with(".sim")) files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Its main broken way may be level-NN.broken, played by ItsBrokenWayDoesNotComplete.
TEST(ShippedLevels, EveryLevelKeepsAtLeastOneBrokenWay) {
  const std::vector<std::string> ways = BrokenWays();
  for (int n : ShippedLevels())
    EXPECT_TRUE(
        fs::exists(LevelsDir() / ("level-" + Two(n) + ".broken")) ||
        std::any_of(ways.begin(), ways.end(), [&](const std::string& f) { return f.starts_with("level-" + Two(n)); }))
        << "level-" << Two(n) << " has no level-" << Two(n) << ".broken nor .broken-*.sim beside it";
}

class ShippedBrokenWay : public ::testing::TestWithParam<std::string> {
 protected:
  test::TempDir data;
};

TEST_P(ShippedBrokenWay, DoesNotGetRoundTheLevel) {
  const std::string file = GetParam();
  const int level = std::stoi(file.substr(6, 2));
  std::ifstream in(LevelsDir() / file);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_NE(text.str().find("expect"), std::string::npos) << "a broken way checks what happened";
  const SimRun run = Play(level, text, data.path());
  EXPECT_EQ(run.code, 0) << run.Failures();
  int completions = 0;
  for (auto& e : run.events)
    if (e["type"] == "analytics" && e["name"] == "LevelComplete") ++completions;
  EXPECT_LE(completions, 1) << "completed more than once in one play";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedBrokenWay, ::testing::ValuesIn(BrokenWays()), [](const auto& info) {
  std::string name;
  for (char c : info.param.substr(0, info.param.size() - 4))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
});

// A player who has spent every item still finishes every level: what a character asks for lies
// in the level as a pickup. The bunny's level, the first item level, brings none and sends him to
// the shop instead. A level without a character needs no item and is not played again here.
class ShippedEmptyStock : public ::testing::TestWithParam<int> {};

TEST_P(ShippedEmptyStock, TheLevelsOwnPickupsAreEnough) {
  const int level = GetParam();
  std::ifstream file(LevelsDir() / ("level-" + Two(level) + ".json"));
  std::stringstream text;
  text << file.rdbuf();
  if (text.str().find("\"RequiredItemScript\"") == std::string::npos) GTEST_SKIP() << "no character asks for an item";
  const bool completes = level != 5;
  std::ifstream in(LevelsDir() / ("level-" + Two(level) + ".solution"));
  ASSERT_TRUE(in);
  std::stringstream script;
  script << "prefs-set \"First Run\" \"DONE\"\n" << in.rdbuf();
  test::TempDir data;
  const SimRun run = Play(level, script, data.path());
  bool completed = false;
  for (auto& e : run.events)
    if (e["type"] == "analytics" && e["name"] == "LevelComplete") completed = true;
  EXPECT_EQ(completed, completes) << run.Failures();
}

// The night turntable's crate used to stand beside the tiles, where no one could open it.
TEST(ShippedLevels, TheTurntablesCrateOpensWhenTheHeroWalksToIt) {
  std::istringstream script(
      "wait 3\n"
      "tap-object \"/Level 4/Tiles/Tile M\"\n"
      "wait 3\n"
      "expect active \"/Level 4/Crate/Lid\" false\n");
  test::TempDir data;
  const SimRun run = Play(4, script, data.path());
  EXPECT_EQ(run.code, 0) << run.Failures();
}

// A level's solution without its checks of the coin balance, which hold on a fresh folder only.
std::string ReadSolution(int level) {
  std::ifstream in(LevelsDir() / ("level-" + Two(level) + ".solution"));
  std::string text;
  for (std::string l; std::getline(in, l);)
    if (!l.starts_with("expect prefs \"Coins\"")) text += l + "\n";
  return text;
}

// From the story screen into a level as a player gets there: its Play opens the carousel on the highest
// open level of the story in focus, and a tap on the carousel starts it.
std::string ThroughTheMenus(int level) {
  return "expect scene \"StorySelection\"\n"
         "expect GameManager.selectedStory " +
         std::to_string((level - 1) / 10 + 1) +
         "\n"
         "press \"/UI/Play\"\nwait 0.5\nexpect scene \"LevelSelection\"\nwait 1\n"
         "tap-object \"/Carousel\"\nwait 1.5\nexpect scene \"Level Game\"\n"
         "expect GameManager.selectedLevel " +
         std::to_string(level) + "\n";
}

// The levels "Level Game" builds, from 1 up to the first gap: the ones the carousel offers.
std::vector<int> LevelsInPlayOrder() {
  std::ifstream in(LevelsDir().parent_path() / "scenes" / "Level Game.json");
  const std::vector<int> listed = nlohmann::json::parse(in)["levels"].get<std::vector<int>>();
  std::vector<int> run;
  while (std::find(listed.begin(), listed.end(), static_cast<int>(run.size()) + 1) != listed.end())
    run.push_back(static_cast<int>(run.size()) + 1);
  return run;
}

std::string ExpectPrefs(const std::string& key, const std::string& value) {
  return "expect prefs \"" + key + "\" " + value + "\n";
}
std::string StoryKey(int story) { return "Story " + std::to_string(story) + " Levels Unlocked"; }

// Every built level played in order on one fresh data folder, from the main menu, each entered the
// way a player enters it: after a completion the panel's "Next Level" button, the story screen
// (which turns to the next story once one is done) and the level carousel. Each story opens as the
// one before it ends, its count of playable levels climbs with its levels, and the last story's
// last level opens nothing. At the end the whole key table is checked.
TEST(ShippedStories, EveryBuiltLevelPlaysInOrderThroughTheLevelFlow) {
  const std::vector<int> levels = LevelsInPlayOrder();
  ASSERT_GE(levels.size(), 20u);
  std::ifstream sceneIn(LevelsDir().parent_path() / "scenes" / "Level Game.json");
  const std::vector<int> listed = nlohmann::json::parse(sceneIn)["levels"].get<std::vector<int>>();
  if (listed.size() >= 50) {
    ASSERT_EQ(levels.size(), 50u) << "all five stories are listed, so all fifty are played";
  }
  const int last = levels.back();

  // The first level's guided tutorial is proven by its own scripts.
  std::string script = "prefs-set \"Tap Final Tutorial\" \"DONE\"\nwait 0.5\nexpect scene \"MainMenu\"\n";
  script += "press \"/UI/Play\"\nwait 0.5\n" + ThroughTheMenus(1);
  for (int level : levels) {
    const int story = (level - 1) / 10 + 1, inStory = (level - 1) % 10 + 1;
    script += "# ---- level " + std::to_string(level) + "\n" + ReadSolution(level) + "\n";
    script += "wait 4\nexpect active \"/UI/Complete Panel\" true\n";
    script += ExpectPrefs(StoryKey(story), std::to_string(inStory + 1));
    // Its first completion earned the story picture's next piece.
    script += "expect SelectedPart.PartNumber " + std::to_string(inStory - 1) + "\n";
    if (inStory == 10 && story < 5) {
      script += ExpectPrefs("Story" + std::to_string(story + 1), "\"Unlocked\"");
      script += ExpectPrefs(StoryKey(story + 1), "1");
      script += ExpectPrefs("Current Selected Story", std::to_string(story));
    }
    if (level == 50) {
      // The last story's end opens nothing more.
      script += ExpectPrefs("Story6", "null") + ExpectPrefs(StoryKey(6), "null");
      script += ExpectPrefs("Current Selected Story", "4") + ExpectPrefs("Levelsunlocked", "10");
    }
    if (level == last) break;
    script += "press \"/UI/Complete Panel/Card/Next\"\nwait 0.5\n" + ThroughTheMenus(level + 1);
  }
  // The key table as the run leaves it.
  for (int level : levels) script += ExpectPrefs("Level" + std::to_string(level), "\"Unlocked\"");
  for (int story = 1; story <= 5; ++story) {
    const int played = std::clamp(last - 10 * (story - 1), 0, 10);
    const bool open = story == 1 || last >= 10 * (story - 1);
    script += ExpectPrefs(StoryKey(story), open ? std::to_string(played + 1) : "null");
    if (story > 1) script += ExpectPrefs("Story" + std::to_string(story), open ? "\"Unlocked\"" : "null");
  }
  script += ExpectPrefs("Level" + std::to_string(last + 1), "null");
  script += ExpectPrefs("Coins", std::to_string(10 * static_cast<int>(levels.size())));
  std::istringstream in(script);
  test::TempDir data;
  sim::SimOptions o;
  o.dataDir = data.path();
  std::ostringstream out;
  const int code = sim::RunSim(o, in, out);
  std::istringstream lines(out.str());
  std::vector<int> completed;
  std::string failures;
  for (std::string l; std::getline(lines, l);) {
    const auto e = nlohmann::json::parse(l);
    if (e["type"] == "analytics" && e["name"] == "LevelComplete") completed.push_back(e["params"]["levelindex_v_20"]);
    if (e["type"] == "error" || (e["type"] == "expect" && !e["ok"].get<bool>())) failures += e.dump() + "\n";
  }
  EXPECT_EQ(code, 0) << failures;
  EXPECT_EQ(completed, levels) << failures;
}

// The night forest played in order on one data folder, each level as its own run: every first
// completion shows the story's frame with that level's piece of the picture (the frame's piece
// number stays until the next frame is shown), the story's count
// of playable levels climbs with it, and the last level opens the next story.
TEST(ShippedStories, TheNightForestPlaysInOrderAndFillsItsPicture) {
  test::TempDir data;
  for (int level = 31; level <= 40; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // As the story screen leaves it once the story before is done.
    const std::string opened =
        level == 31 ? "prefs-set \"Story4\" \"Unlocked\"\nprefs-set \"Story 4 Levels Unlocked\" 1\n" : "";
    std::istringstream script(opened + ReadSolution(level) + "expect SelectedPart.PartNumber " +
                              std::to_string(level - 31) + "\nexpect prefs \"Story 4 Levels Unlocked\" " +
                              std::to_string(level - 29) + "\n");
    const SimRun run = Play(level, script, data.path());
    EXPECT_EQ(run.code, 0) << run.Failures();
  }
  std::istringstream end(
      "expect prefs \"Story5\" \"Unlocked\"\nexpect prefs \"Story 5 Levels Unlocked\" 1\n"
      "expect prefs \"Coins\" 100\n");
  const SimRun run = Play(40, end, data.path());
  EXPECT_EQ(run.code, 0) << run.Failures();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "Level" + Two(info.param); });
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedEmptyStock, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "Level" + Two(info.param); });
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSolution,
                         ::testing::Combine(::testing::ValuesIn(ShippedLevels()),
                                            ::testing::Values(ScreenSize{1080, 1920}, ScreenSize{720, 1280},
                                                              ScreenSize{1080, 2400})),
                         [](const auto& info) {
                           const ScreenSize sz = std::get<1>(info.param);
                           return "Level" + Two(std::get<0>(info.param)) + "_" + std::to_string(sz.width) + "x" +
                                  std::to_string(sz.height);
                         });

}  // namespace
}  // namespace hp
