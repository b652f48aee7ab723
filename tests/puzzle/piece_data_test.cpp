// A draggable piece's data: what the scene loader refuses (with file, object and field), and a
// piece given bad data at run time, which must keep working as best it can without crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "game/puzzle/object_drag_script.h"
#include "tests/puzzle/puzzle_fixture.h"
#include "tests/support/temp_dir.h"

namespace hp::test {
namespace {
namespace fs = std::filesystem;

// Two table-driven suites put unusable piece data to ObjectDragScript at two moments. The load
// suite writes each row's JSON as a scene into a temporary asset folder, loads it and looks
// through the reported issues. The run-time suite builds the piece in code, spoils it before the
// build or after the first frame, then drags it with a simulated finger while the log is captured.
// A new check needs only a new row, since the rows carry both the data and the expected text.
struct PieceDataLoadCase {
  const char* name;
  const char* piece;  // the piece object's JSON
  const char* object;
  const char* message;  // "" when the piece loads cleanly
  friend void PrintTo(const PieceDataLoadCase& c, std::ostream* os) { *os << c.name; }
};

class PieceDataLoad : public ::testing::TestWithParam<PieceDataLoadCase> {
 protected:
  // Googletest makes a new fixture for each row, so rows can write the same file name without
  // meeting each other's scene.
  TempDir assets;
};

TEST_P(PieceDataLoad, TheLoaderReportsAPieceThatCannotWork) {
  const PieceDataLoadCase& c = GetParam();
  // An ofstream does not create missing directories, so the folders must exist before the scene
  // file is written.
  for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(assets / d);
  // The temporary stream closes at the end of this statement, which puts the whole file on disk
  // before the engine starts reading.
  std::ofstream(assets / "scenes/Pieces.json") << R"({"objects": [)" << c.piece << "]}";
  TestEngine engine(assets.path());
  const std::vector<LoadIssue> issues = engine->scenes().LoadNow("Pieces");
  // A row with an empty message passes only if nothing at all is reported; its object path is not
  // compared.
  if (*c.message == '\0') {
    for (const LoadIssue& i : issues) ADD_FAILURE() << i.ToString();
    return;
  }
  // One matching issue is enough, and others may stand beside it. File, object and field must be
  // equal, while the message need only contain the fragment.
  bool found = false;
  for (const LoadIssue& i : issues)
    found |= i.file == "scenes/Pieces.json" && i.object == c.object && i.field == "ObjectDragScript" &&
             i.message.find(c.message) != std::string::npos;
  EXPECT_TRUE(found) << (issues.empty() ? std::string("no problem reported") : issues[0].ToString());
  EXPECT_EQ(SceneManager::ActiveSceneName(), "") << "a scene with a problem is not loaded";
}

// In the row with the level root the piece is at local x = 1, inside 0 to 4, but its world x is 10
// + 1 = 11, so it must be refused. The last row lists the body after the script to show that
// component order does not matter.
INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceDataLoad,
    ::testing::Values(
        PieceDataLoadCase{"Sound",
                          R"({"name": "Piece", "position": [1, 0, 0], "components": [{"type": "Rigidbody"},
                              {"type": "ObjectDragScript", "alongX": true, "minVal": 0, "maxVal": 4}]})",
                          "/Piece", ""},
        PieceDataLoadCase{"EndsCrossed",
                          R"({"name": "Piece", "position": [1, 0, 0], "components": [{"type": "Rigidbody"},
                              {"type": "ObjectDragScript", "alongX": true, "minVal": 4, "maxVal": 0}]})",
                          "/Piece", "above maxVal"},
        PieceDataLoadCase{"NoAxis",
                          R"({"name": "Piece", "components": [{"type": "Rigidbody"},
                              {"type": "ObjectDragScript", "minVal": 0, "maxVal": 4}]})",
                          "/Piece", "no axis"},
        PieceDataLoadCase{"TwoAxes",
                          R"({"name": "Piece", "components": [{"type": "Rigidbody"},
                              {"type": "ObjectDragScript", "alongX": true, "alongZ": true, "minVal": 0, "maxVal": 4}]})",
                          "/Piece", "more than one axis"},
        PieceDataLoadCase{"NoBody",
                          R"({"name": "Piece", "components": [
                              {"type": "ObjectDragScript", "alongY": true, "minVal": 0, "maxVal": 4}]})",
                          "/Piece", "Rigidbody"},
        // The ends are world coordinates; this level root moves the piece off its travel.
        PieceDataLoadCase{"StartsOutsideItsTravel",
                          R"({"name": "Level", "position": [10, 0, 0], "children": [{"name": "Piece",
                              "position": [1, 0, 0], "components": [{"type": "Rigidbody"},
                              {"type": "ObjectDragScript", "alongX": true, "minVal": 0, "maxVal": 4}]}]})",
                          "/Level/Piece", "outside its travel"},
        PieceDataLoadCase{"BodyListedAfterThePiece",
                          R"({"name": "Piece", "position": [0, 0, 2], "components": [
                              {"type": "ObjectDragScript", "alongZ": true, "minVal": 0, "maxVal": 4},
                              {"type": "Rigidbody"}]})",
                          "/Piece", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bad data at run time ---------------------------------------------------------------------

struct PieceDataRunCase {
  const char* name;
  // Changes the recipe before the piece exists; nullptr keeps the defaults.
  std::function<void(PieceSetup&)> setup;
  // Changes the live component after its first frame, so the piece starts with sound values and
  // meets the bad ones later.
  std::function<void(ObjectDragScript&)> spoil;
  const char* warning;  // a fragment of the one warning expected, "" for none
  friend void PrintTo(const PieceDataRunCase& c, std::ostream* os) { *os << c.name; }
};

// PuzzleSceneTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PieceDataAtRunTime : public PuzzleSceneTest, public ::testing::WithParamInterface<PieceDataRunCase> {};

TEST_P(PieceDataAtRunTime, APieceWithBadDataIsDraggedAndReleasedWithoutHarm) {
  const PieceDataRunCase& c = GetParam();
  PieceSetup p;
  p.at = {2.f, 0.f, 0.f};
  // A tenth of the fixture's usual speed, so the piece trails the finger instead of sitting under
  // it.
  p.speed = 6.f;
  // Calling an empty std::function throws, hence the check here and before spoil.
  if (c.setup) c.setup(p);
  // Capturing begins before the scene is built, so warnings given during the build or the first
  // frame are counted too.
  LogCapture log;
  ObjectDragScript* piece = nullptr;
  // No hero in this scene either.
  Build([&](Scene& s) {
    AddFrontCamera(s);
    piece = AddPiece(s, p);
  });
  engine().Frame();
  if (c.spoil) c.spoil(*piece);
  // The second round shows that the piece can be picked up again after a release, and would reveal
  // a warning repeated with each drag.
  for (int round = 0; round < 2; ++round) {
    Press(piece);
    // The finger goes past both ends of the 0 to 4 travel and off the axis as well, then comes
    // back to 0.5 before it lifts.
    DragTo({9.f, 3.f, 0.f});
    DragTo({-6.f, -2.f, 0.f});
    DragTo({0.5f, 0.f, 0.f});
    Release();
    engine().Seconds(1.5f);
  }
  const glm::vec3 at = piece->transform().position();
  // Only a finite position is asked for, not a particular one. This matters most for the NaN row,
  // because ordinary comparisons with NaN are false and a clamp can let it through.
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  int warnings = 0;
  for (const LogLine& l : log.lines) {
    if (l.level == LogLevel::Error) ADD_FAILURE() << l.text;
    if (l.level == LogLevel::Warning) {
      ++warnings;
      // Searching for "" succeeds in any text, so rows that expect silence are caught by the count
      // below, not here.
      EXPECT_NE(l.text.find(c.warning), std::string::npos) << l.text;
    }
  }
  EXPECT_EQ(warnings, *c.warning ? 1 : 0) << "warned once, not every frame";
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, PieceDataAtRunTime,
    ::testing::Values(PieceDataRunCase{"EndsCrossed", nullptr,
                                       [](ObjectDragScript& d) {
                                         d.minVal = 4.f;
                                         d.maxVal = 0.f;
                                       },
                                       ""},
                      PieceDataRunCase{"NoAxis", nullptr, [](ObjectDragScript& d) { d.alongX = false; }, ""},
                      PieceDataRunCase{"ThreeAxes", nullptr,
                                       [](ObjectDragScript& d) {
                                         // alongX is already true from the default setup, so these
                                         // two make three axes.
                                         d.alongY = true;
                                         d.alongZ = true;
                                       },
                                       ""},
                      PieceDataRunCase{"NoBody", [](PieceSetup& p) { p.body = false; }, nullptr, "Rigidbody"},
                      PieceDataRunCase{"MaterialNotThere", [](PieceSetup& p) { p.mat = "Glass"; }, nullptr, "Glass"},
                      PieceDataRunCase{"NoMaterialNamed", [](PieceSetup& p) { p.mat = ""; }, nullptr, ""},
                      PieceDataRunCase{"NoCaptureDistanceNoStoppingDistance", nullptr,
                                       [](ObjectDragScript& d) {
                                         // No distance is below -1, so nearness alone can never
                                         // satisfy either threshold.
                                         d.xThreshold = -1.f;
                                         d.stoppingThreshold = -1.f;
                                       },
                                       ""},
                      PieceDataRunCase{"NotANumber", nullptr, [](ObjectDragScript& d) { d.maxVal = std::nanf(""); },
                                       ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hp::test
