// The sim's script language, its JSON-lines output and its exit status.
#include "app/sim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "app/sim_script.h"
#include "app/validate.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "tests/support/temp_dir.h"

namespace hp {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Scripts reach this component through the names given in Describe: set and expect use its fields,
// call uses its operations. Its Update polls the raw input, so it sees presses anywhere on the
// screen and needs no collider.
class SimProbe : public Behaviour {
 public:
  // One value for the whole process, not one per component: it outlives scenes and runs, so a test
  // that reads it should set it first.
  static inline int shared = 0;
  int count = 0;
  // The failing expectation "1.2 ~0.1" relies on this default: 1 is 0.2 away from 1.2, twice the
  // tolerance.
  float speed = 1.f;
  std::string word = "hello";
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  // The steps test compares the params as a whole, so a key added here has to be added there too.
  void Say() { Analytics().CustomEvent("Probe", {{"count", count}, {"word", word}}); }
  void Save() { Prefs().SetInt("Probe Count", count); }
  // Changes the scene from game code, where the script's own load step does it from outside.
  void Leave() { SceneManager::LoadScene("Second"); }
  int presses = 0, releases = 0, spaces = 0;
  // Sums the movement over the frames. The drag of 384 pixels in the pointer test adds up to 2 on
  // the default 1080 x 1920 screen, and the jump from the tap at x 100 to the drag's start at x 0
  // adds nothing.
  float dragged = 0.f;
  void Update() override {
    presses += Input::GetMouseButtonDown(0);
    releases += Input::GetMouseButtonUp(0);
    spaces += Input::GetKeyDown("Space");
    dragged += Input::GetAxis("Mouse X");
  }
  static void Describe(ClassInfo<SimProbe>& c) {
    c.Field("count", &SimProbe::count);
    c.Field("speed", &SimProbe::speed);
    c.Field("word", &SimProbe::word);
    c.Operation("Bump", &SimProbe::Bump);
    c.Operation("Add", &SimProbe::Add);
    c.Operation("Say", &SimProbe::Say);
    c.Operation("Save", &SimProbe::Save);
    c.Operation("Leave", &SimProbe::Leave);
    // A static member has no object behind it, so it is registered by plain pointer; scripts still
    // address it like a field, as SimProbe.shared.
    c.Static("shared", &SimProbe::shared);
    c.Field("presses", &SimProbe::presses);
    c.Field("releases", &SimProbe::releases);
    c.Field("spaces", &SimProbe::spaces);
    c.Field("dragged", &SimProbe::dragged);
  }
};
HP_COMPONENT(SimProbe);

// Counts presses delivered to this object through OnPointerDown instead of polling the button, so
// a tap that lands elsewhere leaves it alone.
class TapCounter : public Behaviour {
 public:
  int downs = 0;
  void OnPointerDown() override { ++downs; }
  static void Describe(ClassInfo<TapCounter>& c) { c.Field("downs", &TapCounter::downs); }
};
HP_COMPONENT(TapCounter);

// Where the pointer went down and came up.
class FingerProbe : public Behaviour {
 public:
  // Screen pixels, with z held at 0 once set, because scripts compare a vector as three numbers.
  // The -1 start is no point on the screen, so a press that never came cannot pass for one at the
  // origin.
  glm::vec3 down{-1.f}, up{-1.f};
  void Update() override {
    const glm::vec2 m = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) down = {m.x, m.y, 0.f};
    if (Input::GetMouseButtonUp(0)) up = {m.x, m.y, 0.f};
  }
  static void Describe(ClassInfo<FingerProbe>& c) {
    c.Field("down", &FingerProbe::down);
    c.Field("up", &FingerProbe::up);
  }
};
HP_COMPONENT(FingerProbe);

// Builds a small project in a temporary folder and plays scripts on it. gtest makes a fresh
// fixture for each test, so files and preferences last from one Run to the next within a test but
// not beyond it. The tests read the result from Run's exit code, from the parsed output in lines
// and from the frame counts.
struct Sim : ::testing::Test {
  Sim() {
    // Has to come before the writes, since an ofstream does not create missing folders.
    fs::create_directories(root / "assets" / "scenes");
    // "Level 2" is inactive and has a space in its name, which covers both quoted paths and a
    // child that is inactive only through its parent.
    Write("scenes/First.json", R"({"objects": [
      {"name": "Probe", "components": [{"type": "SimProbe"}]},
      {"name": "Level 2", "active": false, "children": [{"name": "Start"}]}]})");
    Write("scenes/Second.json", R"({"objects": [{"name": "Other"}]})");
    // The Zone is a trigger between the camera and the Box. On its way to the Box's centre the
    // line from the camera passes (1.6, 0.8) at z -2, close to the Zone's centre at (2, 1), so a
    // tap on the Box has to go through it.
    Write("scenes/Taps.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Box", "position": [2, 1, 0], "components": [{"type": "BoxCollider"}, {"type": "TapCounter"}]},
      {"name": "Zone", "position": [2, 1, -2], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
    // A piece that follows the finger at once (speed 60 at 60 frames a second) between x -4 and 4,
    // a pole that can be stood in front of its centre, and a tile that is no piece at all.
    Write("scenes/Pieces.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 3, -10], "rotation": [15, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Piece", "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "size": [2, 1, 1]},
        {"type": "ObjectDragScript", "alongX": true, "speed": 60, "minVal": -4, "maxVal": 4}]},
      {"name": "Slider", "position": [0, -2, 0], "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "size": [1, 0.5, 1]},
        {"type": "ObjectDragScript", "alongZ": true, "speed": 60, "minVal": -2, "maxVal": 3}]},
      {"name": "Pole", "active": false, "position": [0, 0.1, -1.5], "components": [{"type": "BoxCollider", "size": [0.6, 0.9, 0.2]}]},
      {"name": "Wall", "active": false, "position": [0, 0, -2], "components": [{"type": "BoxCollider", "size": [8, 8, 0.2]}]},
      {"name": "Fingers", "components": [{"type": "FingerProbe"}]},
      {"name": "Wheel", "position": [3, 2, 3], "components": [{"type": "BoxCollider"}, {"type": "DragToRotate"},
        {"type": "TurnSettle", "speed": 20}], "children": [{"name": "Tip", "position": [0, 0, 1]}]},
      {"name": "Spinner", "position": [-3, 2, 3], "components": [{"type": "BoxCollider"}, {"type": "DragToRotate"}],
        "children": [{"name": "Tip", "position": [0, 0, 1]}]}]})");
    // A string in the int field count makes this scene fail to load. The file is there in each
    // test, but matters only to those that load it.
    Write("scenes/Broken.json",
          R"({"objects": [{"name": "X", "components": [{"type": "SimProbe", "count": "many"}]}]})");
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a Run
  // reads it. An existing file is overwritten.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / "assets" / rel) << text; }

  // Plays one script from start to end and returns the exit status: 0 when all went well, 1 when
  // an expectation failed, 2 when the script is malformed or something in it could not be done.
  int Run(const std::string& script, const std::string& scene = "First", std::optional<long long> stopAt = {},
          glm::ivec2 screen = {1080, 1920}) {
    sim::SimOptions o;
    o.screenWidth = screen.x;
    o.screenHeight = screen.y;
    o.scene = scene;
    o.stopAtFrame = stopAt;
    // Counts from the frame noted in onEngineReady, so the number is this run's own frames
    // whatever the frame counter began at. If the hook is not called, the value of the previous
    // Run stays.
    o.afterScript = [this](Engine&) { framesAtEnd = static_cast<long long>(Time::frameCount()) - framesAtStart; };
    o.onEngineReady = [this](Engine&) { framesAtStart = static_cast<long long>(Time::frameCount()); };
    o.assetsDir = root / "assets";
    // The same folder for each Run of a test, which is what lets preferences carry over from one
    // to the next.
    o.dataDir = root / "data";
    std::istringstream in(script);
    std::ostringstream out;
    int code = sim::RunSim(o, in, out);
    // Of and lines.back() speak of the latest Run alone; a test that needs earlier output has to
    // copy it before running again.
    lines.clear();
    std::istringstream text(out.str());
    // json::parse throws on anything that is not JSON, so a stray line of plain text in the output
    // fails the test.
    for (std::string l; std::getline(text, l);) lines.push_back(json::parse(l));
    return code;
  }
  // Copies the matching lines in output order, so index 0 is the earliest. Each line must have a
  // "type", because operator[] on a const json cannot add a missing key.
  std::vector<json> Of(const std::string& type) const {
    std::vector<json> out;
    for (auto& l : lines)
      if (l["type"] == type) out.push_back(l);
    return out;
  }

  // Has to stay above root: members are initialised in the order they are declared, and root is
  // taken from temp.
  test::TempDir temp;
  fs::path root = temp.path();
  std::vector<json> lines;
  // The -1 keeps "no script has finished yet" apart from a run of 0 frames.
  long long framesAtStart = 0, framesAtEnd = -1;
};

TEST_F(Sim, StepsActOnTheGameAndExpectationsHold) {
  int code = Run(R"(# a comment line
frames 2
set SimProbe.count 4
call SimProbe.Add 3
call /Probe.Bump
expect SimProbe.count 8
expect /Probe:SimProbe.word "hello"
set SimProbe.speed 0.3
expect SimProbe.speed 0.3
expect SimProbe.speed 0.32 ~0.05
expect "/Level 2/Start".position [0.01, 0, -0.01] ~0.02
set SimProbe.shared 5
expect SimProbe.shared 5
expect active "/Level 2" false
set "/Level 2".active true
expect active "/Level 2/Start" true
expect "/Level 2/Start".position [0, 0, 0]
prefs-set "Tap Final Tutorial" "DONE"
prefs-set "Coins" 30
expect prefs "Coins" 30
expect prefs "Tap Final Tutorial" "DONE"
expect prefs "Never" null
call SimProbe.Save
call SimProbe.Say
expect event analytics "Probe" {"count": 8}
wait 0.5
expect scene "First"
dump prefs
)");
  EXPECT_EQ(code, 0);
  // Prints the offending lines themselves, since the exit code alone would not tell which step
  // went wrong.
  for (auto& e : Of("error")) ADD_FAILURE() << e.dump();
  for (auto& e : Of("expect")) EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
  // An ASSERT, because the next line indexes the result and an empty vector has no element 0.
  ASSERT_EQ(Of("prefs").size(), 1u);
  EXPECT_EQ(Of("prefs")[0]["values"]["Probe Count"], 8);
  // The script's event expectation names only count and holds although the event also carries
  // word; here the whole set of params is compared.
  EXPECT_EQ(Of("analytics")[0]["params"], (json{{"count", 8}, {"word", "hello"}}));
  EXPECT_EQ(Of("scene")[0]["name"], "First");
  for (auto& l : lines) {
    EXPECT_TRUE(l.contains("frame") && l.contains("time") && l.contains("type")) << l.dump();
  }
  EXPECT_EQ(lines.back()["frame"], 32);  // 2 frames + 30 for half a second
}

// A run cut at a frame (what `heartpath shot --at` takes its picture at): the script stops there,
// mid-wait if need be, and what comes after never runs; a script that ends sooner is followed by
// frames up to it.
TEST_F(Sim, ARunStoppedAtAFrameEndsThereWhateverTheScriptHasLeft) {
  const std::string script = "frames 10\ncall SimProbe.Bump\nwait 1\ncall SimProbe.Bump\nexpect SimProbe.count 1\n";
  // By then Bump has run twice, so count is 2 and not 1. The frames add up to 10 plus 60 for the
  // second of waiting.
  EXPECT_EQ(Run(script), 1) << "uncut, the last expectation fails";
  EXPECT_EQ(framesAtEnd, 70);
  // Frame 40 falls inside the wait, which lasts from frame 10 to frame 70.
  EXPECT_EQ(Run(script, "First", 40), 0);
  EXPECT_EQ(framesAtEnd, 40);
  // Exit 0 would not prove this by itself: with a single Bump done, count is 1 and the expectation
  // would have held had it run.
  EXPECT_TRUE(Of("expect").empty());
  // The script uses 5 frames and the run adds 25 more to reach 30.
  EXPECT_EQ(Run("frames 5\n", "First", 30), 0);
  EXPECT_EQ(framesAtEnd, 30);
}

TEST_F(Sim, AFailedExpectationExitsOneAndTheRunGoesOn) {
  EXPECT_EQ(Run("expect SimProbe.speed 1.2 ~0.1\n"), 1);
  // The first expectation finds 0 and fails, Bump raises count to 1 and the second holds. The
  // later success does not undo the exit status.
  EXPECT_EQ(Run("expect SimProbe.count 1\ncall SimProbe.Bump\nexpect SimProbe.count 1\n"), 1);
  auto e = Of("expect");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_FALSE(e[0]["ok"].get<bool>());
  EXPECT_EQ(e[0]["found"], 0);
  // Script lines are counted from 1.
  EXPECT_EQ(e[0]["line"], 1);
  EXPECT_TRUE(e[1]["ok"].get<bool>());
}

TEST_F(Sim, BadScriptsExitTwoWithTheLineNumberBeforeAnythingRuns) {
  const std::pair<const char*, const char*> cases[] = {
      {"frames 1\nfly away\n", "unknown step"},
      {"frames 1\nframes\n", "usage: frames N"},
      {"frames 1\nwait soon\n", "expected a number"},
      {"frames 1\nset SimProbe 3\n", "TARGET.member"},
      {"frames 1\nprefs-set Coins 3\n", "double quotes"},
      {"frames 1\nprefs-set \"Coins\" 1.5\n", "integer or a string"},
      {"frames 1\nexpect active /Probe maybe\n", "true or false"},
      {"frames 1\nload \"First\n", "not a valid value"},
      {"frames 1\nexpect SimProbe.speed 1 0.1\n", "~NUMBER"},
  };
  for (auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Run(script), 2);
    auto errors = Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_NE(errors[0]["message"].get<std::string>().find(message), std::string::npos) << errors[0].dump();
    EXPECT_TRUE(Of("scene").empty());  // nothing ran
  }
}

// These scripts are well formed and fail only when the step meets the game: a type, object or
// operation that is not there, a string for an int, an object that cannot be pressed, a scene that
// does not load.
TEST_F(Sim, StepsThatCannotRunStopTheRunWithExitTwo) {
  const char* cases[] = {"call Nobody.Bump\n",  "expect /Nowhere.count 1\n",
                         "call SimProbe.Fly\n", "set SimProbe.count \"x\"\n",
                         "press /Probe\n",      "load \"Broken\"\n"};
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    // The added step would succeed on its own, so the 2 also shows that a good step after the
    // failure does not replace the status.
    EXPECT_EQ(Run(std::string(script) + "call SimProbe.Bump\n"), 2);
    EXPECT_FALSE(Of("error").empty());
  }
}

TEST_F(Sim, ASceneThatFailsToLoadExitsTwoAndListsItsProblems) {
  EXPECT_EQ(Run("frames 1\n", "Broken"), 2);
  auto errors = Of("error");
  ASSERT_FALSE(errors.empty());
  // The start scene itself fails here, and the first issue has to name the component and the field
  // at fault.
  EXPECT_NE(errors[0]["issues"][0].get<std::string>().find("SimProbe.count"), std::string::npos);
}

TEST_F(Sim, SceneChangesMadeByTheGameArePrinted) {
  // The frame after Leave lets the change of scene happen before it is checked. Second has no
  // SimProbe, so the last expectation can be met only once First is loaded again.
  EXPECT_EQ(Run("call SimProbe.Leave\nframes 1\nexpect scene \"Second\"\nload \"First\"\nexpect SimProbe.count 0\n"),
            0);
  auto scenes = Of("scene");
  // First at the start, Second through Leave, First again through the load step.
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[1]["name"], "Second");
}

TEST_F(Sim, PointerAndKeyStepsPressAndReleaseAcrossFrames) {
  // The tap and the drag each press and release once, which makes 2 of each; the key step counts
  // only towards spaces.
  EXPECT_EQ(Run("tap 100 100\ndrag 0 500 384 500 0.5\nkey Space\nexpect SimProbe.presses 2\n"
                "expect SimProbe.releases 2\nexpect SimProbe.spaces 1\nexpect SimProbe.dragged 2\n"),
            0);
  // The tap and the key take 2 frames each, and the drag takes 30 for its half second plus 2.
  EXPECT_EQ(lines.back()["frame"], 2 + 32 + 2);
}

TEST_F(Sim, TapObjectPressesTheColliderUnderItsBoundsCentreThroughTriggers) {
  // The tap at 5 5, near a corner of the screen, misses the Box, so the count stays at 1.
  EXPECT_EQ(Run("tap-object /Box\nexpect TapCounter.downs 1\ntap 5 5\nexpect TapCounter.downs 1\n", "Taps"), 0);
  EXPECT_EQ(Run("tap-object /Camera\n", "Taps"), 2);  // a camera has no collider
}

// A drag named by the piece and a distance lands the piece at the same place whatever the screen,
// also when something stands in front of the piece's centre. A piece sliding away from the camera
// moves less than the distance (the finger's point is taken at the depth of the press), but as
// much on every screen.
TEST_F(Sim, DragPieceMovesThePieceAlongItsAxisByTheDistanceOnEveryScreen) {
  // Each drag is followed by a wait of 12 frames before the position is read. The slider's 0.2 is
  // the reduced movement described above, not a slip for 2.
  const std::string script =
      "drag-piece /Piece 2 0.5\nwait 0.2\nexpect /Piece.position [2, 0, 0] ~0.05\n"
      "drag-piece /Slider 2 0.5\nwait 0.2\nexpect /Slider.position [0, -2, 0.2] ~0.05\n";
  for (glm::ivec2 screen :
       {glm::ivec2{1080, 1920}, glm::ivec2{720, 1280}, glm::ivec2{1080, 2400}, glm::ivec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    EXPECT_EQ(Run(script, "Pieces", {}, screen), 0) << lines.back().dump();
    // A new Run loads the scene afresh, so the Piece starts from 0 again and ends at -2, not back
    // at 0. This one names the component as well as the object.
    EXPECT_EQ(Run("set /Pole.active true\nframes 1\ndrag-piece \"/Piece:ObjectDragScript\" -2 0.5\nwait 0.2\n"
                  "expect /Piece.position [-2, 0, 0] ~0.05\n",
                  "Pieces", {}, screen),
              0)
        << lines.back().dump();
  }
}

// A slide is exact where a drag is not: the slider that a drag of 2 moves 0.2 slides 1.5 when told
// 1.5, also when it follows the finger slowly, and one told to go past its end stops there.
TEST_F(Sim, SlidePieceMovesThePieceExactlyTheDistanceWhateverTheCameraAndItsSpeed) {
  // No wait follows a slide, so the piece must have arrived when the step ends, even with the
  // speed down at 1.5. The slider goes 0, 1.5, 0.75. The Piece goes to -1.25, and then a slide of
  // 10 stops at its new maxVal of 1.
  const std::string script =
      "slide-piece /Slider 1.5 0.3\nexpect /Slider.position [0, -2, 1.5] ~0.01\n"
      "set /Slider:ObjectDragScript.speed 1.5\nslide-piece /Slider -0.75 0.2\nexpect /Slider.position [0, -2, 0.75] "
      "~0.01\n"
      "slide-piece /Piece -1.25 0.3\nexpect /Piece.position [-1.25, 0, 0] ~0.01\n"
      "set /Piece:ObjectDragScript.maxVal 1\nslide-piece /Piece 10 0.3\nexpect /Piece.position [1, 0, 0] ~0.01\n";
  for (glm::ivec2 screen :
       {glm::ivec2{1080, 1920}, glm::ivec2{720, 1280}, glm::ivec2{1080, 2400}, glm::ivec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    EXPECT_EQ(Run(script, "Pieces", {}, screen), 0) << lines.back().dump();
  }
}

// A piece that turns under a finger counts the finger's pixels, so a turn named in degrees is the
// same on every screen; one that settles on quarters then glides to the nearest. The tips show
// where each one's forward points.
TEST_F(Sim, TurnPieceTurnsAPieceByDegreesOnEveryScreen) {
  // The Spinner stands at (-3, 2, 3), so a turn of -45 puts its Tip 0.7071 to the left and 0.7071
  // ahead. The Wheel at 60 degrees settles on 90, which puts its Tip at (4, 2, 3); another 30
  // makes 120, whose nearest quarter is 90 again, so the Tip comes back to the same place.
  const std::string script =
      "turn-piece /Spinner -45 0.4\nexpect /Spinner/Tip.position [-3.7071, 2, 3.7071] ~0.01\n"
      "turn-piece /Wheel 60 0.4\nwait 1\nexpect /Wheel/Tip.position [4, 2, 3] ~0.01\n"
      "turn-piece /Wheel 30 0.4\nwait 1\nexpect /Wheel/Tip.position [4, 2, 3] ~0.01\n";
  for (glm::ivec2 screen :
       {glm::ivec2{1080, 1920}, glm::ivec2{720, 1280}, glm::ivec2{1080, 2400}, glm::ivec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    EXPECT_EQ(Run(script, "Pieces", {}, screen), 0) << lines.back().dump();
  }
}

TEST_F(Sim, DragObjectAndSwipeMoveTheFingerByWorldOffsetsAndScreenFractions) {
  EXPECT_EQ(Run("drag-object /Piece [1.5, 0, 0] 0.3\nwait 0.2\nexpect /Piece.position [1.5, 0, 0] ~0.05\n", "Pieces"),
            0)
      << lines.back().dump();
  // Swipes start at the centre, (540, 960), and take their fraction from the width or the height:
  // right 0.25 is 540 + 270 = 810, up 0.1 is 960 - 192 = 768. The y coordinate grows downwards.
  const struct {
    const char* swipe;
    glm::vec2 up;
  } swipes[] = {{"right 0.25", {810, 960}}, {"left 0.5", {0, 960}}, {"up 0.1", {540, 768}}, {"down 0.2", {540, 1344}}};
  for (auto& c : swipes) {
    SCOPED_TRACE(c.swipe);
    EXPECT_EQ(
        Run(std::string("swipe ") + c.swipe + " 0.25\nexpect FingerProbe.down [540, 960, 0] ~0.5\n" +
                "expect FingerProbe.up [" + std::to_string(c.up.x) + ", " + std::to_string(c.up.y) + ", 0] ~0.5\n",
            "Pieces"),
        0)
        << lines.back().dump();
  }
}

TEST_F(Sim, DragStepsThatCannotBeDoneStopTheRunAndSayWhy) {
  // These parse and fail while running. A distance of 60 is refused because the finger would leave
  // the screen, unlike the slide of 10 above, which just ends at the piece's limit. The Piece can
  // be dragged but has no DragToRotate, so it cannot be turned.
  const std::pair<const char*, const char*> cases[] = {
      {"drag-piece /Pole 1 0.5\n", "not a draggable piece"},
      {"drag-piece /Nowhere 1 0.5\n", "no object at /Nowhere"},
      {"set /Piece:ObjectDragScript.alongX false\ndrag-piece /Piece 1 0.5\n", "no drag axis"},
      {"drag-piece /Piece 60 0.5\n", "off the screen"},
      {"slide-piece /Pole 1 0.5\n", "not a draggable piece"},
      {"slide-piece /Piece 60 0.5\n", "off the screen"},
      {"drag-object /Fingers [1, 0, 0] 0.5\n", "no collider"},
      {"drag-object /Camera [1, 0, 0] 0.5\n", "no collider"},
      {"set /Wall.active true\nframes 1\ndrag-piece /Piece 1 0.5\n", "covered by /Wall"},
      {"turn-piece /Piece 90 0.5\n", "does not turn under a finger"},
      {"turn-piece /Wheel 9000 0.5\n", "pixels of screen beside it"},
  };
  for (auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Run(script, "Pieces"), 2);
    auto errors = Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].get<std::string>().find(message), std::string::npos) << errors[0].dump();
  }
  const std::pair<const char*, const char*> bad[] = {
      {"frames 1\ndrag-piece /Piece far 1\n", "expected a number"},
      {"frames 1\ndrag-piece /Piece 1\n", "usage: drag-piece"},
      {"frames 1\nslide-piece /Piece 1 -1\n", "seconds from 0"},
      {"frames 1\ndrag-object /Piece 1 1\n", "[DX, DY, DZ]"},
      {"frames 1\nswipe sideways 0.5 1\n", "left, right, up or down"},
      {"frames 1\nswipe left 0.5 -1\n", "seconds from 0"},
      {"frames 1\nturn-piece /Wheel 90\n", "usage: turn-piece"},
      {"frames 1\nturn-piece /Wheel 90 -1\n", "seconds from 0"},
      {"frames 1\nmonkey 5\n", "usage: monkey"},
      {"frames 1\nmonkey 5 2.5\n", "whole count"},
  };
  for (auto& [script, message] : bad) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Run(script, "Pieces"), 2);
    auto errors = Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_NE(errors[0]["message"].get<std::string>().find(message), std::string::npos) << errors[0].dump();
  }
}

// The same seed plays the same game to the frame; another seed plays another.
TEST_F(Sim, AMonkeyRunIsReproducibleFromItsSeed) {
  // Loading Broken ends a run with 2, and play expects 0.
  fs::remove(root / "assets" / "scenes" / "Broken.json");  // the monkey loads scenes at random
  auto play = [&](int seed) {
    // Preferences left by the previous play would change the starting state, and the same seed
    // could then give a different game.
    fs::remove_all(root / "data");
    EXPECT_EQ(Run("monkey " + std::to_string(seed) + " 60\n", "Pieces"), 0);
    std::string out;
    // Joins the complete output, frame and time included, so a step that happens one frame later
    // already makes two plays differ.
    for (auto& l : lines) out += l.dump() + "\n";
    const auto m = Of("monkey");
    EXPECT_EQ(m.size(), 1u);
    return out;
  };
  const std::string first = play(11);
  EXPECT_EQ(play(11), first);
  EXPECT_NE(play(12), first);
}

TEST_F(Sim, PreferencesPersistInTheDataFolderBetweenRuns) {
  EXPECT_EQ(Run("prefs-set \"Coins\" 70\n"), 0);
  // A second RunSim that sets nothing itself, so the 70 can only come from what the first one left
  // in the data folder.
  EXPECT_EQ(Run("expect prefs \"Coins\" 70\n"), 0);
}

// Needs no script, so it does without the Sim fixture and hands the folder over directly, with no
// assets level in between.
TEST(Validate, ReportsEveryProblemAndExitsOneUnlessClean) {
  test::TempDir temp;
  const fs::path& root = temp.path();
  for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(root / d);
  // Three faults of different kinds: a component type that does not exist, a field misspelt as
  // "cont", and a level that no scene lists. One call has to report all of them instead of
  // stopping at the first.
  std::ofstream(root / "scenes" / "A.json") << R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
  std::ofstream(root / "prefabs" / "P.json") << R"({"name": "P", "components": [{"type": "SimProbe", "cont": 1}]})";
  std::ofstream(root / "levels" / "level-07.json") << R"({"level": 7, "root": {"name": "Level 7"}})";
  std::ostringstream out;
  EXPECT_EQ(RunValidate(root, out), 1);
  std::string text = out.str();
  EXPECT_NE(text.find("scenes/A.json: /X: Nope: unknown component \"Nope\""), std::string::npos) << text;
  EXPECT_NE(text.find("prefabs/P.json: /P: SimProbe.cont"), std::string::npos) << text;
  EXPECT_NE(text.find("levels/level-07.json: no scene lists this level"), std::string::npos) << text;
  fs::remove(root / "scenes" / "A.json");
  fs::remove(root / "prefabs" / "P.json");
  fs::remove(root / "levels" / "level-07.json");
  std::ofstream(root / "scenes" / "A.json") << R"({"objects": [{"name": "X"}]})";
  // A stream of its own, so a failure prints the second report without the problems of the first.
  std::ostringstream clean;
  EXPECT_EQ(RunValidate(root, clean), 0) << clean.str();
}

}  // namespace
}  // namespace hp
