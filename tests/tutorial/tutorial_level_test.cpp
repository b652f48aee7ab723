// Level 1's guided run, played by its scripts on the shipped scene as CI plays them: the eight
// steps from a fresh install, then the next start on the same install as a plain level; and the
// run that does everything at the wrong place and still finishes.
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

// Runs a script on level 1 and reports every error and failed expectation; the count of
// expectations that held comes back in `held`.
int PlayLevelOne(const std::string& script, const fs::path& data, int& held) {
  sim::SimOptions o;
  o.scene = "Level Game";
  o.story = 1;
  o.level = 1;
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
  EXPECT_EQ(PlayLevelOne(TutorialScriptText("level-01.tutorial.sim"), data.path(), held), 0);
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
  EXPECT_EQ(PlayLevelOne(start + plain, data.path(), held), 0);
  EXPECT_GT(held, 5);
}

TEST(TutorialLevel, WrongMovesInEveryStepAndARestartLeaveItFinishable) {
  test::TempDir data;
  int held = 0;
  EXPECT_EQ(PlayLevelOne(TutorialScriptText("level-01.tutorial-broken.sim"), data.path(), held), 0);
  EXPECT_GT(held, 10) << "the script's checks ran";
}

}  // namespace
}  // namespace hp
