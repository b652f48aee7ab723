// The level scene's HUD and panels, driven through the sim's `press` as a player's finger
// would: restart, pause and resume, the outcome panels that GameplayController shows, and the
// reasons a press is refused.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
using nlohmann::json;

// Feeds short scripts to the sim and checks its exit code and the JSON lines it prints. Run starts
// a new simulation for a script and parses the output into `lines`, which Count and Dump then
// read, so both speak of the latest run only. The scripts press buttons by their path and check
// which panels are active, which scene is current, or which error stops the run.
class LevelHud : public ::testing::Test {
 protected:
  int Run(const std::string& script, int level = 2) {
    sim::SimOptions o;
    o.scene = "Level Game";
    o.story = 1;
    o.level = level;
    // The counter gives each run its own directory, data-1, then data-2, so what one script saves
    // cannot change how the next one in the same test starts.
    o.dataDir = temp.path() / ("data-" + std::to_string(++runs));
    std::istringstream in(script);
    std::ostringstream out;
    const int code = sim::RunSim(o, in, out);
    lines.clear();
    std::istringstream text(out.str());
    // Every output line has to be JSON by itself: parse throws on anything else, which fails the
    // test.
    for (std::string l; std::getline(text, l);) lines.push_back(json::parse(l));
    return code;
  }
  int Count(const std::string& type, const std::string& name) const {
    int n = 0;
    // Each comparison adds 0 or 1. A line without a name counts as having an empty one, but `type`
    // must be present, since operator[] on a const json must not be given a missing key.
    for (const json& l : lines) n += l["type"] == type && l.value("name", "") == name;
    return n;
  }
  std::string Dump() const {
    std::string s;
    for (const json& l : lines) s += l.dump() + "\n";
    return s;
  }
  test::TempDir temp;
  int runs = 0;
  std::vector<json> lines;
};

// The HUD comes with the hero, a little after the level starts.
constexpr const char* kHudAfterSpawn = "wait 3\nexpect active \"/UI/HUD\" true\n";

TEST_F(LevelHud, TheRestartButtonReloadsTheLevel) {
  EXPECT_EQ(Run(std::string(kHudAfterSpawn) + "press \"/UI/HUD/Restart\"\nframes 2\nexpect scene \"Level Game\"\n"), 0)
      << Dump();
  // One scene line is from the first load and one from the reload, so a press without effect would
  // leave 1.
  EXPECT_EQ(Count("scene", "Level Game"), 2) << Dump();
  EXPECT_EQ(Count("analytics", "LevelStart"), 2) << Dump();
}

TEST_F(LevelHud, PauseCoversTheLevelAndResumeLiftsIt) {
  EXPECT_EQ(Run(std::string(kHudAfterSpawn) + R"(press "/UI/HUD/Pause"
expect active "/UI/Pause Panel" true
wait 2
press "/UI/Pause Panel/Card/Resume"
expect active "/UI/Pause Panel" false
press "/UI/HUD/Pause"
press "/UI/Pause Panel/Card/Menu"
frames 1
expect scene "MainMenu"
)"),
            0)
      << Dump();
}

TEST_F(LevelHud, TheOutcomePanelsAreTheOnesGameplayControllerShows) {
  // The panels are looked at 1.5 and then 4.5 after the call: the story frame comes first and the
  // complete panel replaces it.
  EXPECT_EQ(Run(std::string(kHudAfterSpawn) + R"(call GameplayController.LevelComplete
wait 1.5
expect active "/UI/Story 1 Frame" true
expect active "/UI/Complete Panel" false
wait 3
expect active "/UI/Story 1 Frame" false
expect active "/UI/Complete Panel" true
press "/UI/Complete Panel/Card/Next"
frames 1
expect scene "StorySelection"
)"),
            0)
      << Dump();
  EXPECT_EQ(Run(std::string(kHudAfterSpawn) + R"(call GameplayController.LevelFail
wait 1.5
expect active "/UI/Fail Panel" true
press "/UI/Fail Panel/Card/Restart"
frames 1
)"),
            0)
      << Dump();
  // Run cleared the lines of the completed level, so the 2 are the load and the restart of the
  // failed one.
  EXPECT_EQ(Count("scene", "Level Game"), 2) << Dump();
}

TEST_F(LevelHud, APressThatCannotLandIsAnErrorThatNamesWhy) {
  struct Case {
    std::string script;
    std::string message;
  };
  // The second script leaves out the wait, so it finds Restart while the HUD is still inactive.
  const Case cases[] = {
      {"press \"/UI/HUD/Nowhere\"\n", "no object at /UI/HUD/Nowhere"},
      {"press \"/UI/HUD/Restart\"\n", "/UI/HUD/Restart is not active"},
      {std::string(kHudAfterSpawn) + "press /Gameplay\n", "/Gameplay has no Button, Toggle or EventTrigger"},
      {std::string(kHudAfterSpawn) +
           "call \"/UI/HUD/Restart:Button\".SetInteractable false\npress \"/UI/HUD/Restart\"\n",
       "/UI/HUD/Restart is not interactable"},
      {std::string(kHudAfterSpawn) + "set \"/UI/HUD/Restart:Button\".enabled false\npress \"/UI/HUD/Restart\"\n",
       "/UI/HUD/Restart: its Button is disabled"},
      {std::string(kHudAfterSpawn) + "press \"/UI/HUD/Pause\"\npress \"/UI/HUD/Restart\"\n",
       "/UI/HUD/Restart is covered by /UI/Pause Panel at"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), 2) << c.script;
    std::vector<json> errors;
    for (const json& l : lines)
      if (l["type"] == "error") errors.push_back(l);
    ASSERT_EQ(errors.size(), 1u) << Dump();
    // Only a part has to match, as the message for a covered button goes on after "at".
    EXPECT_NE(errors[0]["message"].get<std::string>().find(c.message), std::string::npos) << errors[0].dump();
    EXPECT_EQ(Count("scene", "Level Game"), 1) << "nothing was pressed: " << c.script;
  }
}

}  // namespace
}  // namespace hp
