// The compact level sources: what the expander lays down for a piece, the mistakes it refuses,
// and the shipped level files kept in step with their sources.
#include "app/level_build.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

const nlohmann::ordered_json* Child(const nlohmann::ordered_json& parent, const std::string& name) {
  for (const auto& c : parent["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}
const nlohmann::ordered_json* BuiltComponent(const nlohmann::ordered_json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// Level 12 sits at x = 220: a platform's travel in the source is local, the file's is world.
TEST(LevelSource, APlatformGetsWorldTravelDocksAndRails) {
  const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(R"({
    "level": 12, "grid": ["A.p.G"], "start": "A", "goal": "G",
    "pieces": [{"name": "Ferry", "kind": "platform", "at": "p", "axis": "x", "from": -2, "to": 2, "start": -2, "ride": true}]
  })"));
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& root = r.level["root"];
  EXPECT_EQ(root["position"][0], 220);
  const auto* ferry = Child(root, "Ferry");
  ASSERT_TRUE(ferry);
  EXPECT_EQ((*ferry)["position"], nlohmann::json::parse("[-2, 0, 0]"));
  const auto* drag = BuiltComponent(*ferry, "ObjectDragScript");
  ASSERT_TRUE(drag);
  EXPECT_EQ((*drag)["minVal"], 218);
  EXPECT_EQ((*drag)["maxVal"], 222);
  EXPECT_EQ((*drag)["alongX"], true);
  EXPECT_TRUE(Child(*ferry, "Keel"));
  ASSERT_TRUE(Child(root, "Ferry Near Dock"));
  EXPECT_EQ((*Child(root, "Ferry Far Dock"))["position"][0], 2);
  EXPECT_EQ((*Child(root, "Ferry Rails"))["scale"][2], 6);  // the travel and the piece's own length
  EXPECT_EQ(r.level["slots"]["ItemsEnablerScript.items"]["movablePillar"][0], "./Ferry");
  EXPECT_EQ(r.level["slots"]["GameplayController.levelsEquals"], 2);  // the story's second piece
  // The canyon's own sky comes with its levels.
  ASSERT_TRUE(root.contains("components"));
  EXPECT_EQ(root["components"][0]["type"], "LevelLook");
}

TEST(LevelSource, ASelfMovingPillarIsSetGoingByItsSwitchAndReleasesAtItsEnd) {
  const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(R"({
    "level": 3, "grid": ["ASmG"], "start": "A", "goal": "G",
    "pieces": [{"name": "Lift", "kind": "mover", "at": "m", "from": -2, "to": -1, "switch": "S"}]
  })"));
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& root = r.level["root"];
  const auto* sw = Child(root, "Lift Switch");
  ASSERT_TRUE(sw);
  const auto& call = (*BuiltComponent(*sw, "PillarAndPlayerTrigger"))["onPlayerEnter"][0];
  EXPECT_EQ(call["target"], "/Level 3/Lift");
  EXPECT_EQ(call["operation"], "MoveToEnd");
  const auto* arrival = Child(root, "Lift Arrival");
  ASSERT_TRUE(arrival);
  EXPECT_EQ((*BuiltComponent(*arrival, "PillarAndPlayerTrigger"))["endingTrigger"], true);
  // Its box spans from just below the arrived top: the rising pillar meets it only at the end.
  EXPECT_EQ((*arrival)["position"][1], 0);
  const auto* lift = Child(root, "Lift");
  EXPECT_EQ((*BuiltComponent(*lift, "PillarsMovementScript"))["endPosition"][1], -1);
  EXPECT_TRUE(r.level["slots"]["ItemsEnablerScript.items"]["movablePillar"].empty());
}

// The starting angle is the source's to choose; without one a level starts at the three-quarter
// view from the middle orbit.
TEST(LevelSource, TheStartingAngleComesFromTheSourceOrTheDefault) {
  const struct {
    const char* extra;
    double heading, tilt;
  } cases[] = {{"", 25, 0.5}, {R"(, "heading": -60)", -60, 0.5}, {R"(, "tilt": 0.9, "heading": 0)", 0, 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(
        std::string(R"({"level": 8, "grid": ["AG"], "start": "A", "goal": "G")") + c.extra + "}"));
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& record = r.level["slots"]["GameplayCameraController.cameras"];
    EXPECT_EQ(record["xAxisRotation"], c.heading);
    EXPECT_EQ(record["yAxisRotation"], c.tilt);
  }
}

TEST(LevelSource, MistakesAreRefusedWithTheEntryNamed) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {R"({"grid": ["AG"], "start": "A", "goal": "G"})", "\"level\" is missing"},
      {R"({"level": 8, "grid": ["AG"], "start": "B", "goal": "G"})", "start: \"B\" is not a mark"},
      {R"({"level": 8, "grid": ["AAG"], "start": "A", "goal": "G"})", "'A' stands more than once"},
      {R"({"level": 8, "grid": ["A*G"], "start": "A", "goal": "G"})", "unknown mark '*'"},
      {R"({"level": 8, "grid": ["ABCDEFGH"], "start": "A", "goal": "G"})", "at most 7 × 6"},
      {R"({"level": 8, "grid": ["AG"], "start": "A", "goal": "G", "goalFacing": "up"})", "facing \"up\""},
      {R"({"level": 8, "grid": ["AbG"], "start": "A", "goal": "G",
           "characters": [{"name": "Bunny", "at": "b", "wants": "Carrot"}]})",
       "none of the five kinds"},
      {R"({"level": 8, "grid": ["AG"], "start": "A", "goal": "G", "pickups": [{"kind": "Bone", "at": "x"}]})",
       "pickup Bone: \"x\" is not a mark"},
      {R"({"level": 8, "grid": ["ApG"], "start": "A", "goal": "G",
           "pieces": [{"name": "P", "kind": "pillar", "at": "p", "from": -2}]})",
       "P: \"to\" is missing"},
      {R"({"level": 8, "grid": ["ApG"], "start": "A", "goal": "G",
           "pieces": [{"name": "P", "kind": "pillar", "at": "p", "from": -2, "to": 0, "ride": true}]})",
       "only a platform is ridden"},
      {R"({"level": 8, "grid": ["AmG"], "start": "A", "goal": "G",
           "pieces": [{"name": "M", "kind": "mover", "at": "m", "from": -2, "to": -1}]})",
       "M: \"switch\" is missing"},
      {R"({"level": 8, "grid": ["AG"], "start": "A", "goal": "G", "tilt": 1.5})", "\"tilt\" is from 0"},
      {R"({"level": 8, "grid": ["AG"], "start": "A", "goal": "G", "tilt": "high"})", "\"tilt\" has the wrong type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(c.source));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(LevelSource, BuildWritesTheLevelFileAndCheckFindsOneEditedByHand) {
  test::TempDir assets;
  fs::create_directories(assets / "levels/src");
  std::ofstream(assets / "levels/src/level-09.json") << R"(// a comment is allowed
    {"level": 9, "grid": ["AG"], "start": "A", "goal": "G"})";
  std::ostringstream out;
  EXPECT_EQ(RunLevelBuild(assets.path(), /*check=*/true, out), 1) << "no level file yet";
  EXPECT_EQ(RunLevelBuild(assets.path(), false, out), 0) << out.str();
  EXPECT_EQ(RunLevelBuild(assets.path(), true, out), 0) << out.str();
  std::ofstream(assets / "levels/level-09.json", std::ios::app) << " ";
  std::ostringstream again;
  EXPECT_EQ(RunLevelBuild(assets.path(), true, again), 1);
  EXPECT_NE(again.str().find("level-09.json: differs from what levels/src/level-09.json makes"), std::string::npos)
      << again.str();
  // A source named for another level would overwrite the wrong file.
  std::ofstream(assets / "levels/src/level-10.json") << R"({"level": 11, "grid": ["AG"], "start": "A", "goal": "G"})";
  std::ostringstream misnamed;
  EXPECT_EQ(RunLevelBuild(assets.path(), false, misnamed), 1);
  EXPECT_NE(misnamed.str().find("holds level 11"), std::string::npos) << misnamed.str();
  EXPECT_FALSE(fs::exists(assets / "levels/level-11.json"));
}

TEST(LevelSource, EveryShippedLevelFileIsWhatItsSourceMakes) {
  const fs::path assets = fs::path(HEARTPATH_TEST_DIR).parent_path() / "assets";
  std::ostringstream out;
  EXPECT_EQ(RunLevelBuild(assets, /*check=*/true, out), 0) << out.str();
}

}  // namespace
}  // namespace hp
