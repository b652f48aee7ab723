// Every shipped level is proven both ways, as a fresh install would play it: its solution script
// completes it using only what a player can do, and tapping the goal without mending the way does
// not.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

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

SimRun Play(int level, std::istream& script, const fs::path& data) {
  sim::SimOptions o;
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

TEST_P(ShippedLevel, ItsSolutionCompletesItWithAPlayersMovesOnly) {
  const int level = GetParam();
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
    // `press` is a finger on a button, and the steps that name what they drag are drags.
    const bool playerMove = verb == "tap" || verb == "tap-object" || verb == "press" || verb == "drag" ||
                            verb == "drag-piece" || verb == "drag-object" || verb == "swipe" || verb == "key" ||
                            verb == "wait" || verb == "frames" || verb == "expect";
    EXPECT_TRUE(playerMove) << file.filename() << ":" << number << ": \"" << verb << "\" is not a player's move";
  }
  EXPECT_EQ(lastStep, "expect") << "a solution ends by checking the completion";

  std::istringstream script(text.str());
  const SimRun run = Play(level, script, data.path());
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

}  // namespace
}  // namespace hp
