// The tutorials on the shipped scene, played by scripts as CI plays them: level 1's eight steps
// from a fresh install, then the next start on the same install as a plain level; the run that
// does everything at the wrong place and still finishes; and level 5's hint, shown once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

fs::path TutorialLevelsDir() { return fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets" / "levels"; }

std::string TutorialScriptText(const std::string& name) {
  std::ifstream in(TutorialLevelsDir() / name);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a script on a level and reports every error and failed expectation; the count of
// expectations that held comes back in `held`.
int PlayLevel(int level, const std::string& script, const fs::path& data, int& held) {
  sim::SimOptions o;
  o.scene = "Level Game";
  o.story = 1;
  o.level = level;
  o.dataDir = data;
  std::istringstream in(script);
  std::ostringstream out;
  const int code = sim::RunSim(o, in, out);
  held = 0;
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    const nlohmann::json e = nlohmann::json::parse(l);
    if (e["type"] == "error") ADD_FAILURE() << e.dump();
    if (e["type"] == "expect") {
      if (e["ok"].get<bool>())
        ++held;
      else
        ADD_FAILURE() << e.dump();
    }
  }
  return code;
}

TEST(TutorialLevel, TheGuidedRunTeachesAllEightStepsAndTheNextStartIsAPlainLevel) {
  test::TempDir data;
  int held = 0;
  EXPECT_EQ(PlayLevel(1, TutorialScriptText("level-01.tutorial.sim"), data.path(), held), 0);
  EXPECT_GT(held, 10) << "the script's checks ran";

  // Same install: no hint, the camera free at once, and the level's own solution finishes it.
  std::string plain = TutorialScriptText("level-01.solution");
  plain.erase(plain.find("prefs-set"), plain.find('\n', plain.find("prefs-set")) - plain.find("prefs-set"));
  const std::string start =
      "expect prefs \"Tap Final Tutorial\" \"DONE\"\n"
      "frames 2\n"
      "expect active \"/UI/Tutorial\" false\n"
      "expect active \"/Level 1/Tutorial Cameras\" false\n"
      "expect TutorialScript.swipeAllowed true\n"
      "expect TutorialScript.finalTapTutorialShown true\n";
  EXPECT_EQ(PlayLevel(1, start + plain, data.path(), held), 0);
  EXPECT_GT(held, 5);
}

TEST(TutorialLevel, WrongMovesInEveryStepAndARestartLeaveItFinishable) {
  test::TempDir data;
  int held = 0;
  EXPECT_EQ(PlayLevel(1, TutorialScriptText("level-01.tutorial-broken.sim"), data.path(), held), 0);
  EXPECT_GT(held, 10) << "the script's checks ran";
}

TEST(TutorialLevel, SkipTutorialEndsItForGoodAndTheLevelPlaysOn) {
  test::TempDir data;
  const std::string skip =
      "wait 5.5\n"
      "expect active \"/UI/Tutorial/Swipe Hint\" true\n"
      "press \"/UI/Tutorial/Skip\"\n"
      "expect prefs \"Tap Final Tutorial\" \"DONE\"\n"
      "expect active \"/UI/Tutorial\" false\n"
      "expect TutorialScript.swipeAllowed true\n"
      "wait 1.5\n"
      "expect active \"/UI/Tutorial\" false\n"
      "tap-object \"/Level 1/Tiles/Tile C\"\n"
      "wait 4\n"
      "expect PlayerInventoryScript.inventoryOpenned true\n";
  int held = 0;
  EXPECT_EQ(PlayLevel(1, skip, data.path(), held), 0);
  EXPECT_GT(held, 5);
}

// The first item level's hint, on the shipped level: its hand toward the burger and the ray on
// the bunny while the hero stands before him, the second ray once he is past; never again after.
TEST(TutorialLevel, TheFirstItemLevelsHintShowsOnItsFirstPlayOnly) {
  test::TempDir data;
  const std::string hint = "/Level 5/Tutorial Hint/";
  std::string first = TutorialScriptText("level-05.solution");
  first.insert(first.find("press \"/UI/Inventory/Burger\""),
               "expect active \"" + hint + "Canvas/Item Hand\" true\nexpect active \"" + hint +
                   "First Ray\" true\nexpect active \"" + hint + "Canvas/Tap Spot\" true\n");
  first = "wait 2.2\nexpect active \"" + hint + "Canvas/Swipe\" true\nexpect active \"" + hint +
          "Canvas/Swipe Text\" true\n" + first + "expect active \"" + hint +
          "Second Ray\" true\nexpect prefs \"Tutorial Shown\" 1\n";
  int held = 0;
  EXPECT_EQ(PlayLevel(5, first, data.path(), held), 0);
  EXPECT_GT(held, 5);

  std::string again = TutorialScriptText("level-05.solution");
  // The first play spent one of the stock's burgers.
  const std::string stock = "expect prefs \"Burger Count\" 3";
  again.replace(again.find(stock), stock.size(), "expect prefs \"Burger Count\" 2");
  again.insert(again.find("press \"/UI/Inventory/Burger\""), "expect active \"" + hint + "Canvas/Item Hand\" false\n");
  again = "wait 2.2\nexpect active \"" + hint + "Canvas/Swipe\" false\nexpect active \"" + hint +
          "Canvas/Tap Spot\" false\n" + again + "expect active \"" + hint + "Second Ray\" false\n";
  EXPECT_EQ(PlayLevel(5, again, data.path(), held), 0);
}

}  // namespace
}  // namespace hp
