// The compact level sources: what the expander lays down for a piece, the mistakes it refuses,
// and the shipped level files kept in step with their sources.
#include "app/level_build.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The ending's orbit and the tilting clouds are asked for by the source; the orbit camera waits,
// off, until the volume on the goal switches it on, and it circles the goal.
TEST(LevelSource, AnOrbitEndingAndTiltingCloudsAreLaidOnlyWhenAsked) {
  struct Case {
    const char* extra;
    bool orbit, tilt;
  };
  for (const Case& c : {Case{"", false, false}, Case{R"(, "orbitEnding": true, "tilt": 5)", true, true},
                        Case{R"(, "orbitEnding": true)", true, false}}) {
    SCOPED_TRACE(c.extra);
    const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(
        std::string(R"({"level": 44, "grid": ["A..G"], "start": "A", "goal": "G")") + c.extra + "}"));
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& root = r.level["root"];
    const auto* sky = Child(root, "Sky");
    ASSERT_TRUE(sky) << "the sky garden floats";
    const auto* clouds = Child(*sky, "Clouds");
    ASSERT_TRUE(clouds);
    EXPECT_EQ(clouds->contains("components") && BuiltComponent(*clouds, "Gyroscope") != nullptr, c.tilt);
    EXPECT_FALSE(sky->contains("components")) << "the island's earth does not tilt";
    const auto* orbit = Child(root, "Ending Orbit");
    const auto* volume = Child(root, "Ending Camera Switch");
    EXPECT_EQ(orbit != nullptr, c.orbit);
    EXPECT_EQ(volume != nullptr, c.orbit);
    if (!orbit || !volume) continue;
    EXPECT_EQ((*orbit)["active"], false);
    EXPECT_EQ((*BuiltComponent(*orbit, "CameraRotate"))["targetObject"], "./Goal");
    EXPECT_EQ((*volume)["position"], (*Child(root, "Goal"))["position"]);
    const auto& on = (*BuiltComponent(*volume, "CameraSwitchScript"))["onPlayerEnter"][0];
    EXPECT_EQ(on["target"], "./Ending Orbit");
    EXPECT_EQ(on["operation"], "SetActive");
  }
}

// The snowy peaks look like themselves: snow on the way, and a mist that lies in the valleys,
// under the tops of the tiles, so that the way and the pieces stay clear above it.
TEST(LevelSource, TheSnowyPeaksBringSnowAndAValleyFog) {
  const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(R"({
    "level": 23, "grid": ["ApG"], "start": "A", "goal": "G",
    "pieces": [{"name": "Step", "kind": "pillar", "at": "p", "from": -2, "to": 0, "mid": -1, "start": 0}]
  })"));
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& root = r.level["root"];
  ASSERT_TRUE(BuiltComponent(root, "LevelLook"));
  const auto* fog = BuiltComponent(root, "FogEffect");
  ASSERT_TRUE(fog) << "the fog is the level's own, on while its root is on";
  EXPECT_LT((*fog)["height"].get<double>(), 0.2 - 1.0) << "a metre or more under the way's top";
  const auto& tile = (*Child(*Child(root, "Tiles"), "Tile A"))["components"][0]["materials"][0];
  EXPECT_EQ(tile["name"], "Snow Tile");
  // The meadow keeps the scene's own sky and no fog of its own.
  const LevelBuildResult meadow =
      ExpandLevelSource(nlohmann::json::parse(R"({"level": 3, "grid": ["AG"], "start": "A", "goal": "G"})"));
  ASSERT_TRUE(meadow.ok()) << meadow.error;
  EXPECT_FALSE(meadow.level["root"].contains("components"));
}

// A turntable of buttons turns at each push of the HUD's turn buttons, which come on with the
// hero; one turned by a finger is a single plank with its own collider, which the press lands on.
TEST(LevelSource, TurntablesTurnByTheButtonsOrUnderAFinger) {
  const LevelBuildResult r = ExpandLevelSource(nlohmann::json::parse(R"({
    "level": 31, "grid": [".......", "A.t.f.G", "......."], "start": "A", "goal": "G",
    "turntables": [{"name": "Table", "at": "t", "arms": ["-x", "+z"]},
                   {"name": "Plank", "at": "f", "turn": "finger", "arms": ["+x"], "yaw": 90}]
  })"));
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& root = r.level["root"];
  const auto* table = Child(root, "Table");
  ASSERT_TRUE(table);
  ASSERT_TRUE(BuiltComponent(*table, "ShiftLevel"));
  EXPECT_EQ((*BuiltComponent(*table, "ShiftLevel"))["angle"], 90);
  EXPECT_FALSE(BuiltComponent(*table, "BoxCollider"));
  ASSERT_TRUE(Child(*table, "Deck"));
  ASSERT_TRUE(Child(*table, "Arm Minus x"));
  EXPECT_EQ((*Child(*table, "Arm Plus z"))["position"], nlohmann::json::parse("[0, 0, 2]"));
  EXPECT_EQ((*Child(*table, "Arm Plus z"))["tag"], "Walkable");

  const auto* plank = Child(root, "Plank");
  ASSERT_TRUE(plank);
  EXPECT_EQ((*plank)["rotation"], nlohmann::json::parse("[0, 90, 0]"));
  EXPECT_EQ((*plank)["tag"], "Walkable");
  ASSERT_TRUE(BuiltComponent(*plank, "DragToRotate"));
  ASSERT_TRUE(BuiltComponent(*plank, "TurnSettle"));
  const auto* box = BuiltComponent(*plank, "BoxCollider");
  ASSERT_TRUE(box);
  // The deck's cell and the one arm: four long, centred a cell's half out along the arm.
  EXPECT_EQ((*box)["size"], nlohmann::json::parse("[4, 0.4, 2]"));
  EXPECT_EQ((*box)["center"], nlohmann::json::parse("[1, 0, 0]"));

  const auto& withHero = r.level["slots"]["ItemsEnablerScript.items"]["itemsToDisable"];
  EXPECT_EQ(std::count(withHero.begin(), withHero.end(), "/UI/Turn Buttons"), 1);
  // The night forest's sky and moon come with its levels.
  ASSERT_TRUE(root.contains("components"));
  EXPECT_EQ(root["components"][0]["type"], "LevelLook");
  EXPECT_EQ(root["components"][0]["sky"][2], 0.19);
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
      {R"({"level": 31, "grid": ["AtG"], "start": "A", "goal": "G", "turntables": [{"name": "T", "at": "t"}]})",
       "T: a turntable needs a cell on every side"},
      {R"({"level": 31, "grid": ["...", "A.t.G", "..."], "start": "A", "goal": "G",
           "turntables": [{"name": "T", "at": "t", "turn": "finger", "arms": ["-x", "+z"]}]})",
       "T: a plank turned by a finger has its arms in one line"},
      {R"({"level": 31, "grid": ["...", "A.t.G", "..."], "start": "A", "goal": "G",
           "turntables": [{"name": "T", "at": "t", "arms": ["-x", "-x"]}]})",
       "the arm -x stands twice"},
      {R"({"level": 31, "grid": ["...", "AtG", "..."], "start": "A", "goal": "G",
           "turntables": [{"name": "T", "at": "t"}]})",
       "T: its arms sweep the cell beside it"},
      {R"({"level": 31, "grid": ["...", "A.t.G", "..."], "start": "A", "goal": "G",
           "turntables": [{"name": "T", "at": "t", "turn": "wind"}]})",
       "\"turn\" is buttons or finger"},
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
