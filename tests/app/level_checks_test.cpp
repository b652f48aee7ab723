// validate's layout checks on small levels: volumes the hero can never step into, a piece whose
// travel leaves the diorama, a pickup under a piece's travel; and what they must let pass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/validate.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// A slab 10 × 6 at the level's origin and one 2 × 2 tile at x = -3, top at 0.2.
constexpr const char* kLayoutBase = R"(
  {"name": "Ground", "position": [0, -2.5, 0], "scale": [10, 0.5, 6],
   "components": [{"type": "BoxCollider"}, {"type": "NavMeshModifier"}]},
  {"name": "Tile A", "position": [-3, 0, 0], "scale": [2, 0.4, 2], "components": [{"type": "BoxCollider"}]})";

// Lays out a throwaway asset tree with one level, runs the check over it and returns the printed
// report; the exit code is dropped. The children are pasted in after a comma, so the text must
// hold at least one object and no trailing comma.
std::string Validate(const std::string& children) {
  test::TempDir assets;
  // An ofstream makes no directories and stays silent when it cannot open, so the folders have to
  // stand before the scene is written.
  for (const char* d : {"scenes", "prefabs", "levels", "sounds"}) fs::create_directories(assets / d);
  // With the level at x = 40, a local x of -3 is reported as 37. The stream is a temporary, closed
  // at the end of this statement, so the file is complete before the check reads it.
  std::ofstream(assets / "scenes/Layout.json") << R"({"objects": [{"name": "Level 3", "position": [40, 0, 0],
      "children": [)" << kLayoutBase << "," << children
                                               << "]}]}";
  std::ostringstream out;
  (void)RunValidate(assets.path(), out);
  return out.str();
}

TEST(LevelLayoutChecks, CatchTheUsualMistakes) {
  struct Case {
    const char* name;
    const char* children;
    const char* report;  // "" when the layout is sound
  };
  // In world terms the slab runs from x = 35 to 45. The crate's box starts at z = 1.3, past the
  // tile's edge at 1. The pillar's raised stop puts its top at -1 + 1.2 = 0.2, level with the
  // tile; sunk, it is at -0.8. The ferry is 2 wide and its stops are world x: at 45 it reaches 46,
  // past the slab, while at 43 it ends at 44, having passed over the bone at 42.
  const Case cases[] = {
      {"a goal on the tile",
       R"({"name": "Goal", "position": [-3, 0.2, 0], "components": [{"type": "BoxCollider", "isTrigger": true,
           "center": [0, 1, 0], "size": [1.2, 2, 1.2]}, {"type": "TriggerGenericScript"}]})",
       ""},
      {"a crate beside the tile, over nothing",
       R"({"name": "Crate", "position": [-3, 0.2, 2], "components": [{"type": "BoxCollider", "isTrigger": true,
           "center": [0, 0.6, 0], "size": [1.4, 1.2, 1.4]}, {"type": "CrateScript"}]})",
       "/Level 3/Crate: the crate at (37, 0.8, 2) stands off the way"},
      {"a goal floating above the tile, out of the hero's reach",
       R"({"name": "Goal", "position": [-3, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true,
           "center": [0, 1, 0], "size": [1.2, 2, 1.2]}, {"type": "TriggerGenericScript"}]})",
       "/Level 3/Goal: the goal at (37, 4, 0) stands off the way"},
      {"a switch over a sunk pillar that its raised stop brings to the way",
       R"({"name": "Pillar", "tag": "Pillar", "position": [-1, -2, 0], "components": [
           {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "size": [2, 2.4, 2]},
           {"type": "ObjectDragScript", "alongY": true, "minVal": -2, "maxVal": -1}]},
         {"name": "Switch", "position": [-1, 0.2, 0], "components": [{"type": "BoxCollider", "isTrigger": true,
           "center": [0, 1, 0], "size": [1.4, 2, 1.4]}, {"type": "PillarAndPlayerTrigger"}]})",
       ""},
      {"a platform whose far end is past the slab",
       R"({"name": "Ferry", "tag": "Pillar", "position": [-1, 0, 0], "components": [
           {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "size": [2, 0.4, 2]},
           {"type": "ObjectDragScript", "alongX": true, "minVal": 39, "maxVal": 45}]})",
       "/Level 3/Ferry: its travel leaves the diorama: at (45, 0, 0)"},
      {"a pickup on the ground under a platform's travel",
       R"({"name": "Ferry", "tag": "Pillar", "position": [-1, 0, 0], "components": [
           {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "size": [2, 0.4, 2]},
           {"type": "ObjectDragScript", "alongX": true, "minVal": 39, "maxVal": 43}]},
         {"name": "Bone", "tag": "Item Pickup", "position": [2, -0.2, 0], "components": [
           {"type": "SphereCollider", "isTrigger": true, "radius": 0.4}]})",
       "/Level 3/Bone: the pickup at (42, -0.2, 0) lies under the travel of /Level 3/Ferry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Validate(c.children);
    // A sound layout is held only to the three layout messages, so anything else reported about
    // this bare asset tree does not fail it.
    if (*c.report == '\0') {
      EXPECT_EQ(out.find("stands off the way"), std::string::npos) << out;
      EXPECT_EQ(out.find("leaves the diorama"), std::string::npos) << out;
      EXPECT_EQ(out.find("lies under the travel"), std::string::npos) << out;
    } else {
      // The level is written into a scene, yet the report is expected under the level's own file
      // name, the 3 padded to two digits.
      EXPECT_NE(out.find(std::string("levels/level-03.json: ") + c.report), std::string::npos) << out;
    }
  }
}

// A texture that no code paints would draw as a flat colour without a word: validate names it.
TEST(LevelLayoutChecks, APictureThatNothingPaintsIsReported) {
  // The first material names no picture and the second a wrong one, so the report must carry index
  // 1. "water" differs from the accepted "Water" below only in its capital: the match minds case.
  const std::string wrong = Validate(R"({"name": "Stream", "components": [{"type": "MeshRenderer",
      "materials": [{"name": "Stream"}, {"name": "Bank", "mainTexture": "water"}]}]})");
  EXPECT_NE(wrong.find("/Level 3/Stream"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("materials[1].mainTexture"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("no picture is called \"water\""), std::string::npos) << wrong;
  const std::string right = Validate(R"({"name": "Stream", "components": [{"type": "MeshRenderer",
      "materials": [{"name": "Stream", "mainTexture": "Water"}]}]})");
  EXPECT_EQ(right.find("no picture is called"), std::string::npos) << right;
}

}  // namespace
}  // namespace hp
