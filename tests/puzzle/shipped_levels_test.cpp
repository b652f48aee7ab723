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
  o.story = 1;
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
    // `press` is a finger on a button, as a tap is.
    const bool playerMove = verb == "tap" || verb == "tap-object" || verb == "drag" || verb == "drag-piece" ||
                            verb == "drag-object" || verb == "swipe" || verb == "press" || verb == "key" ||
                            verb == "wait" || verb == "frames" || verb == "expect";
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

TEST(ShippedLevels, EveryLevelKeepsAtLeastOneBrokenWay) {
  const std::vector<std::string> ways = BrokenWays();
  for (int n : ShippedLevels())
    EXPECT_TRUE(std::any_of(ways.begin(), ways.end(), [&](const std::string& f) { return f.starts_with("level-" + Two(n)); }))
        << "level-" << Two(n) << " has no level-" << Two(n) << ".broken-*.sim beside it";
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

// The fox's level brings its own football: a player who has spent every item still gets by, and
// the bunny's level, which brings none, sends him to the shop instead.
TEST(ShippedItemLevels, AnEmptyStockStillPassesWhereTheLevelBringsTheItem) {
  struct Case {
    int level;
    bool completes;
  };
  for (Case c : {Case{6, true}, Case{5, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    std::ifstream in(LevelsDir() / ("level-" + Two(c.level) + ".solution"));
    ASSERT_TRUE(in);
    std::stringstream script;
    script << "prefs-set \"First Run\" \"DONE\"\n" << in.rdbuf();
    test::TempDir data;
    const SimRun run = Play(c.level, script, data.path());
    bool completed = false;
    for (auto& e : run.events)
      if (e["type"] == "analytics" && e["name"] == "LevelComplete") completed = true;
    EXPECT_EQ(completed, c.completes) << run.Failures();
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, ::testing::ValuesIn(ShippedLevels()),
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
