// The shipped scenes' banner placements in the sim: the ad manager made in the main menu lives
// on, the level selection shows the banner once it has loaded, the story selection hides it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/sim.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {
using nlohmann::json;

// The actions of the "ad" lines of one kind, or of every kind.
std::vector<std::string> AdActions(const std::string& output, const std::string& kind = "") {
  std::vector<std::string> out;
  std::istringstream text(output);
  for (std::string l; std::getline(text, l);) {
    const json j = json::parse(l);
    if (j["type"] == "ad" && (kind.empty() || j["kind"] == kind)) out.push_back(j["action"].get<std::string>());
  }
  return out;
}

TEST(AdPlacementsSim, TheBannerShowsOnTheLevelSelectionAndHidesOnTheStorySelection) {
  TempDir temp;
  sim::SimOptions o;
  o.dataDir = temp.path() / "data";
  std::istringstream in(R"(wait 1
load "LevelSelection"
expect scene "LevelSelection"
load "StorySelection"
load "MainMenu"
)");
  std::ostringstream out;
  ASSERT_EQ(sim::RunSim(o, in, out), 0) << out.str();
  // Made and hidden at once in the menu; shown by the level selection; hidden by the story
  // selection and by the menu again.
  EXPECT_EQ(AdActions(out.str(), "banner"),
            (std::vector<std::string>{"request", "hide", "loaded", "show", "hide", "hide"}))
      << out.str();
}

TEST(AdPlacementsSim, OfflineNoAdIsAskedFor) {
  TempDir temp;
  sim::SimOptions o;
  o.dataDir = temp.path() / "data";
  o.offline = true;
  std::istringstream in("wait 1\nload \"LevelSelection\"\nload \"StorySelection\"\n");
  std::ostringstream out;
  ASSERT_EQ(sim::RunSim(o, in, out), 0) << out.str();
  EXPECT_TRUE(AdActions(out.str()).empty()) << out.str();
}

}  // namespace
}  // namespace hp::test
