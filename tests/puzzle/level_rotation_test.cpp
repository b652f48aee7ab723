// Turning a level instead of the camera: the fixed steps of ShiftLevel from the arrow keys, the
// quarter turns of a long sideways swipe, the keyboard tweens of Test, and a finger spinning an
// object with DragToRotate.
#include "game/puzzle/level_rotation.h"

#include <cmath>
#include <cstdlib>

#include "platform/anim/tweens.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace hp {

// Whatever calls the swipe check in a level; here, every frame.
class LevelRotationSwipeCaller : public Behaviour {
 public:
  // Filled in while the scene is built; Update skips the call in a frame where it resolves to
  // null.
  Ref<SwipeLevel> swipe;
  void Update() override {
    if (SwipeLevel* s = swipe.get()) s->touchcontrol();
  }
  static void Describe(ClassInfo<LevelRotationSwipeCaller>&) {}
};
HP_COMPONENT(LevelRotationSwipeCaller);

namespace test {
namespace {

constexpr glm::vec3 kLevelRotationUp{0.f, 1.f, 0.f};
constexpr glm::vec3 kLevelRotationRight{1.f, 0.f, 0.f};

// The axis must be of unit length, because angleAxis doesn't normalise it. The side it is
// multiplied on matters: turn * start turns about a world axis, start * turn about the object's
// own.
glm::quat LevelRotationTurn(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

// Degrees between two orientations.
float LevelRotationApart(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same orientation, hence abs. Rounding can lift the dot
  // just above 1, where acos gives NaN, hence min. For a quarter turn the dot is cos 45° = 0.707,
  // acos gives 45° and doubling gives 90°. Results lie between 0 and 180, so a full turn counts as
  // no distance.
  const float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.f * std::acos(d));
}

class LevelRotationTest : public PuzzleSceneTest {
 protected:
  void Key(const std::string& key, bool down) { input().Key(key, down); }
  // A key held for the next frame only.
  void TapKey(const std::string& key) {
    // The frame run here is the one that sees the press, so it is already the first frame of any
    // step it starts; the tests count on from 1, not 0. The release is first seen by the next
    // frame the caller runs.
    Key(key, true);
    engine().Frame();
    Key(key, false);
  }
};

// ---- ShiftLevel -------------------------------------------------------------------------------

class LevelRotationShift : public LevelRotationTest {
 protected:
  // The level tilted and turned to start with, a tile off its centre.
  void ShiftScene(float angle) {
    // Must run before anything reads level, tile or shift, which are null until then. The level's
    // tilt makes world axes differ from its own, and its place off the origin makes a turn about
    // the origin differ from one about itself.
    Build([&](Scene& s) {
      level = s.CreateObject("Level");
      level->transform().localPosition = {1.f, 0.f, 2.f};
      level->transform().localRotation = glm::quat(glm::radians(glm::vec3(20.f, 35.f, 0.f)));
      tile = s.CreateObject("Tile", level);
      tile->transform().localPosition = {3.f, 0.5f, -1.f};
      shift = level->AddComponent<ShiftLevel>();
      shift->angle = angle;
    });
    // One frame passes before the reference pose is taken, so every later angle is measured from
    // the pose the running scene has, before a key is down.
    engine().Frame();
    start = level->transform().rotation();
    tileStart = tile->transform().position();
  }
  // The level's orientation after a world-space turn from where it started.
  float ApartFrom(float degrees, const glm::vec3& axis) const {
    // The turn stands on the left of start, so it is about a world axis. With the level tilted by
    // 20° and turned by 35°, a turn about its own axes would land elsewhere and show up as degrees
    // apart.
    return LevelRotationApart(level->transform().rotation(), LevelRotationTurn(degrees, axis) * start);
  }

  GameObject* level = nullptr;
  GameObject* tile = nullptr;
  ShiftLevel* shift = nullptr;
  // The constructor takes w first, so this is the identity until ShiftScene stores the real pose.
  glm::quat start{1.f, 0.f, 0.f, 0.f};
  glm::vec3 tileStart{0.f};
};

struct LevelRotationKeyCase {
  const char* key;
  glm::vec3 axis;
  float sign;
  // gtest finds this by argument lookup and prints the key name for a failing case instead of the
  // raw bytes of the struct.
  friend void PrintTo(const LevelRotationKeyCase& c, std::ostream* os) { *os << c.key; }
};

// The parameter comes in through WithParamInterface rather than TestWithParam, so the same fixture
// also serves the plain TEST_F cases below.
class LevelRotationShiftKeys : public LevelRotationShift, public ::testing::WithParamInterface<LevelRotationKeyCase> {};

TEST_P(LevelRotationShiftKeys, APushTurnsTheLevelOneStepAboutTheWorldAxisInItsSense) {
  const LevelRotationKeyCase& c = GetParam();
  ShiftScene(90.f);
  TapKey(c.key);
  // With the frame inside TapKey this makes 49, and 49 × 1.8° = 88.2°. Checking one frame short of
  // the end catches a step that jumps to its goal or finishes early.
  engine().Frame(48);
  EXPECT_LT(ApartFrom(c.sign * 88.2f, c.axis), 0.01f) << "49 of the 50 frames";
  engine().Frame();
  EXPECT_LT(ApartFrom(c.sign * 90.f, c.axis), 0.01f);
  // Were the step to run on or start again, 20 more frames would add up to 36°.
  engine().Frame(20);
  EXPECT_LT(ApartFrom(c.sign * 90.f, c.axis), 0.01f) << "one step only";
  // The tile turned with it about the level's own position.
  const glm::vec3 pivot = level->transform().position();
  // The tile's starting offset from the level is turned and added back. A turn that left the tile
  // behind or went round the world origin would miss this point.
  const glm::vec3 expected = pivot + LevelRotationTurn(c.sign * 90.f, c.axis) * (tileStart - pivot);
  EXPECT_LT(glm::length(tile->transform().position() - expected), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Keys, LevelRotationShiftKeys,
                         ::testing::Values(LevelRotationKeyCase{"Right", kLevelRotationUp, 1.f},
                                           LevelRotationKeyCase{"D", kLevelRotationUp, 1.f},
                                           LevelRotationKeyCase{"Left", kLevelRotationUp, -1.f},
                                           LevelRotationKeyCase{"A", kLevelRotationUp, -1.f},
                                           LevelRotationKeyCase{"Up", kLevelRotationRight, 1.f},
                                           LevelRotationKeyCase{"W", kLevelRotationRight, 1.f},
                                           LevelRotationKeyCase{"Down", kLevelRotationRight, -1.f},
                                           LevelRotationKeyCase{"S", kLevelRotationRight, -1.f}),
                         [](const auto& info) { return std::string(info.param.key); });

// Fifty fixed steps of angle/50 whatever the angle: a step neither stops short nor overshoots.
// For 10, 72 or 270 degrees the fiftieth is not exact in binary and fifty of them add up to a
// hair under the angle, which must not cost a 51st frame (and a 51st share of the turn).
class LevelRotationShiftAngle : public LevelRotationShift, public ::testing::WithParamInterface<float> {};

TEST_P(LevelRotationShiftAngle, AStepLastsFiftyFramesAndTurnsByTheAngle) {
  const float angle = GetParam();
  ShiftScene(angle);
  TapKey("Right");
  engine().Frame(48);
  // One share short of the end: 9.8° for 10, 264.6° for 270. For 360 this is the check that shows
  // a turn, 352.8° being 7.2° from the start, since the finished full turn looks the same as none.
  EXPECT_LT(ApartFrom(angle * 49.f / 50.f, kLevelRotationUp), 0.01f);
  engine().Frame();
  EXPECT_LT(ApartFrom(angle, kLevelRotationUp), 0.01f) << "after 50 frames";
  // A 51st share would show clearly against the 0.01° tolerance: even the smallest angle, 10°,
  // would go 0.2° too far.
  engine().Frame(10);
  EXPECT_LT(ApartFrom(angle, kLevelRotationUp), 0.01f) << "and no further";
}

// The name keeps only the whole degrees, so two angles with the same whole part would clash, as
// test names in a suite must differ.
INSTANTIATE_TEST_SUITE_P(Angles, LevelRotationShiftAngle, ::testing::Values(90.f, 45.f, 360.f, 10.f, 72.f, 270.f),
                         [](const auto& info) { return "Deg" + std::to_string(static_cast<int>(info.param)); });

TEST_F(LevelRotationShift, BothAxesInOneFrameTurnHorizontallyOnly) {
  ShiftScene(90.f);
  Key("Right", true);
  Key("Up", true);
  engine().Frame();
  Key("Right", false);
  Key("Up", false);
  // Both keys are up after one frame, and 80 more run well past the 50 of a step, so a vertical
  // turn saved up for later would have shown too.
  engine().Frame(80);
  EXPECT_LT(ApartFrom(90.f, kLevelRotationUp), 0.01f);
}

TEST_F(LevelRotationShift, InputDuringATurnIsIgnored) {
  ShiftScene(90.f);
  TapKey("Right");
  // The step is at frame 11 here. Left is then held for frames 12 to 31 and Up for 22 to 31, both
  // let go well before frame 50, so neither can start a step of its own.
  engine().Frame(10);
  Key("Left", true);
  engine().Frame(10);
  Key("Up", true);
  engine().Frame(10);
  Key("Left", false);
  Key("Up", false);
  // Runs on to frame 91, far enough for a remembered key press to have turned the level further.
  engine().Frame(60);
  EXPECT_LT(ApartFrom(90.f, kLevelRotationUp), 0.01f);
}

TEST_F(LevelRotationShift, HoldingTheKeyStartsTheNextStepInTheFrameAfter) {
  ShiftScene(90.f);
  Key("Left", true);
  // No TapKey here, so these 50 frames are the whole first step.
  engine().Frame(50);
  EXPECT_LT(ApartFrom(-90.f, kLevelRotationUp), 0.01f);
  // Frame 51 already carries the first 1.8° of the second step, so there is no idle frame between
  // the two.
  engine().Frame();
  EXPECT_LT(ApartFrom(-91.8f, kLevelRotationUp), 0.01f);
  // Completes the second step at frame 100. The key has to go up before frame 101, or a third step
  // would begin and the last check fail.
  engine().Frame(49);
  Key("Left", false);
  engine().Frame(20);
  EXPECT_LT(ApartFrom(-180.f, kLevelRotationUp), 0.01f);
}

TEST_F(LevelRotationShift, AZeroAngleStepEndsAfterOneFrameWithoutTurning) {
  ShiftScene(0.f);
  TapKey("Right");
  EXPECT_LT(ApartFrom(0.f, kLevelRotationUp), 1e-3f);
  // Over already: the next push is taken at once.
  shift->angle = 90.f;
  // Had the zero step lasted 50 frames like the others, this push would be ignored and the level
  // would still stand at 0° below.
  TapKey("Left");
  engine().Frame(49);
  EXPECT_LT(ApartFrom(-90.f, kLevelRotationUp), 0.01f);
}

// ---- SwipeLevel -------------------------------------------------------------------------------

struct LevelRotationSwipeCase {
  const char* name;
  // Screen pixels with y growing downwards. The cases sit right at the limits: 300 to 685 is 385
  // px and counts, 300 to 684 is 384 and doesn't; 600 px sideways against 600 or 601 up doesn't
  // count either.
  glm::vec2 from, to;
  int turn;  // +1 right, -1 left, 0 not a swipe
  friend void PrintTo(const LevelRotationSwipeCase& c, std::ostream* os) { *os << c.name; }
};

class LevelRotationSwipe : public LevelRotationTest, public ::testing::WithParamInterface<LevelRotationSwipeCase> {};

TEST_P(LevelRotationSwipe, OnlyALongSidewaysSwipeTurnsTheTargetAQuarter) {
  const LevelRotationSwipeCase& c = GetParam();
  SwipeLevel* swipe = nullptr;
  Tweens* tweens = nullptr;
  GameObject* diamond = nullptr;
  // Tilted on all three axes, so a turn about the world's vertical can't pass for one about the
  // diamond's own.
  const glm::quat diamondStart = glm::quat(glm::radians(glm::vec3(20.f, 10.f, 5.f)));
  Build([&](Scene& s) {
    GameObject* table = s.CreateObject("Turntable");
    table->transform().localRotation = LevelRotationTurn(30.f, kLevelRotationUp);
    tweens = table->AddComponent<Tweens>();
    Tween left, right;
    left.id = "Left";
    right.id = "Right";
    tweens->tweens = {left, right};
    swipe = table->AddComponent<SwipeLevel>();
    diamond = s.CreateObject("Diamond");
    diamond->transform().localRotation = diamondStart;
    swipe->diamond = diamond;
    s.CreateObject("Caller")->AddComponent<LevelRotationSwipeCaller>()->swipe = swipe;
  });
  // Runs before the log is captured, so lines written while the scene starts don't count against
  // the total below.
  engine().Frame();
  LogCapture log;
  input().PointerDown(c.from);
  engine().Frame();
  input().PointerMove((c.from + c.to) * 0.5f);
  engine().Frame();
  // The end point arrives together with the release, so the swipe has to be measured to here and
  // not to the halfway point. The second frame afterwards would reveal a swipe that is counted
  // twice.
  input().PointerUp(c.to);
  engine().Frame(2);

  EXPECT_EQ(tweens->RestartCount("Right"), c.turn > 0 ? 1 : 0);
  EXPECT_EQ(tweens->RestartCount("Left"), c.turn < 0 ? 1 : 0);
  // A quarter turn about the diamond's own vertical axis.
  const glm::quat expected = diamondStart * LevelRotationTurn(90.f * static_cast<float>(c.turn), kLevelRotationUp);
  // The expected turn stands on the right of diamondStart, which makes it local. With turn 0 it is
  // the identity, so a rejected swipe must leave the diamond exactly as it was.
  EXPECT_LT(LevelRotationApart(diamond->transform().localRotation, expected), 0.01f);
  // A right swipe logs the turntable's own yaw, and nothing else is logged.
  int yawLines = 0;
  for (const LogLine& l : log.lines) {
    char* end = nullptr;
    // The line counts only if the number is its whole text, which is what the check for the
    // terminator at end ensures. The tolerance allows for yaw being recovered from a rotation and
    // printed.
    const float yaw = std::strtof(l.text.c_str(), &end);
    if (l.level == LogLevel::Info && end && *end == '\0' && std::abs(yaw - 30.f) < 0.01f) ++yawLines;
  }
  EXPECT_EQ(yawLines, c.turn > 0 ? 1 : 0);
  // Any line that isn't the yaw makes the total larger than yawLines, so this also demands silence
  // for left swipes and for drags that are no swipe.
  EXPECT_EQ(log.lines.size(), static_cast<std::size_t>(yawLines));
}

// The screen is 1080×1920: a swipe must cover more than 384 px sideways, and more sideways than up.
INSTANTIATE_TEST_SUITE_P(
    Swipes, LevelRotationSwipe,
    ::testing::Values(LevelRotationSwipeCase{"RightLongEnough", {300.f, 900.f}, {685.f, 900.f}, 1},
                      LevelRotationSwipeCase{"RightExactlyAFifthOfTheHeight", {300.f, 900.f}, {684.f, 900.f}, 0},
                      LevelRotationSwipeCase{"LeftLongEnough", {800.f, 900.f}, {415.f, 900.f}, -1},
                      LevelRotationSwipeCase{"LeftExactlyAFifthOfTheHeight", {800.f, 900.f}, {416.f, 900.f}, 0},
                      LevelRotationSwipeCase{"RightAndSomewhatDown", {100.f, 600.f}, {900.f, 900.f}, 1},
                      LevelRotationSwipeCase{"AsMuchUpAsSideways", {100.f, 1200.f}, {700.f, 600.f}, 0},
                      LevelRotationSwipeCase{"MoreUpThanSideways", {100.f, 1500.f}, {700.f, 899.f}, 0},
                      LevelRotationSwipeCase{"LongAndVertical", {500.f, 100.f}, {560.f, 1800.f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Test -------------------------------------------------------------------------------------

TEST_F(LevelRotationTest, KeysSAndAPlayTheLeftAndRightTweens) {
  Tweens* tweens = nullptr;
  Build([&](Scene& s) {
    GameObject* go = s.CreateObject("Keyboard Turntable");
    tweens = go->AddComponent<Tweens>();
    Tween left, right;
    left.id = "Left";
    right.id = "Right";
    tweens->tweens = {left, right};
    // The qualifier is needed: within a fixture derived from gtest's own Test, the bare name would
    // mean that base class.
    go->AddComponent<hp::Test>();
  });
  engine().Frame();
  Key("S", true);
  engine().Frame(3);
  Key("S", false);
  engine().Frame();
  EXPECT_EQ(tweens->RestartCount("Left"), 1) << "once per key press, however long it is held";
  EXPECT_EQ(tweens->RestartCount("Right"), 0);
  TapKey("A");
  EXPECT_EQ(tweens->RestartCount("Right"), 1);
  EXPECT_EQ(tweens->RestartCount("Left"), 1);
  // Both keys go down in one frame and both tweens restart, unlike ShiftLevel, where the
  // horizontal key wins.
  Key("S", true);
  Key("A", true);
  engine().Frame();
  EXPECT_EQ(tweens->RestartCount("Left"), 2);
  EXPECT_EQ(tweens->RestartCount("Right"), 2);
}

TEST_F(LevelRotationTest, AMissingTweenIdIsOneWarningAndNothingElse) {
  Tweens* tweens = nullptr;
  Build([&](Scene& s) {
    GameObject* go = s.CreateObject("Keyboard Turntable");
    tweens = go->AddComponent<Tweens>();
    Tween right;
    right.id = "Right";
    tweens->tweens = {right};
    go->AddComponent<hp::Test>();
  });
  engine().Frame();
  LogCapture log;
  TapKey("S");
  // A frame with the key up lies between the taps, so the second one is a new press and not the
  // first still held.
  engine().Frame();
  TapKey("S");
  engine().Frame();
  // The restart is counted even though no tween has that id, which proves that both presses got
  // through and that the second simply gave no further warning.
  EXPECT_EQ(tweens->RestartCount("Left"), 2);
  // Fatal on purpose: the lines below index the first entry and must not run on an empty log.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines[0].text.find("\"Left\""), std::string::npos) << log.lines[0].text;
  EXPECT_FALSE(tweens->IsPlaying("Right"));
}

// ---- DragToRotate -----------------------------------------------------------------------------

struct LevelRotationDragCase {
  const char* name;
  glm::vec2 move;  // pixels, y down the screen
  // Degrees about the object's own vertical axis. The cases follow -0.4 × (x - y): 50 px right
  // gives -20, 50 right with 25 up gives -0.4 × 75 = -30, and 40 right with 40 down cancels to 0.
  float yaw;
  friend void PrintTo(const LevelRotationDragCase& c, std::ostream* os) { *os << c.name; }
};

class LevelRotationDrag : public LevelRotationTest, public ::testing::WithParamInterface<LevelRotationDragCase> {};

TEST_P(LevelRotationDrag, TheFingerSpinsTheObjectAboutItsOwnVerticalAxis) {
  const LevelRotationDragCase& c = GetParam();
  GameObject* wheel = nullptr;
  // The 15° tilt separates the wheel's own vertical axis from the world's.
  const glm::quat wheelStart = glm::quat(glm::radians(glm::vec3(15.f, 40.f, 0.f)));
  Build([&](Scene& s) {
    AddFrontCamera(s);
    wheel = s.CreateObject("Wheel");
    wheel->transform().localRotation = wheelStart;
    wheel->AddComponent<BoxCollider>()->size = {2.f, 2.f, 2.f};
    wheel->AddComponent<DragToRotate>();
  });
  engine().Frame();
  PressAt({0.f, 0.f, 0.f});
  EXPECT_LT(LevelRotationApart(wheel->transform().localRotation, wheelStart), 1e-3f) << "a press alone";
  input().PointerMove(finger() + c.move);
  engine().Frame();
  const glm::quat turned = wheelStart * LevelRotationTurn(c.yaw, kLevelRotationUp);
  EXPECT_LT(LevelRotationApart(wheel->transform().localRotation, turned), 0.01f);
  // The finger is still down but at rest. A turn taken from the distance to the press point in
  // each frame, rather than from the latest movement, would go on growing here.
  engine().Frame(3);
  EXPECT_LT(LevelRotationApart(wheel->transform().localRotation, turned), 0.01f) << "a still finger";

  // Moving in the release frame and after it turns nothing.
  input().PointerMove(finger() + c.move + glm::vec2(120.f, -80.f));
  // The extra (120, -80) would be worth -0.4 × 200 = -80° if the release frame still turned the
  // wheel.
  input().PointerUp(finger() + c.move + glm::vec2(120.f, -80.f));
  engine().Frame();
  input().PointerMove(finger());
  engine().Frame();
  EXPECT_LT(LevelRotationApart(wheel->transform().localRotation, turned), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Moves, LevelRotationDrag,
                         ::testing::Values(LevelRotationDragCase{"Right", {50.f, 0.f}, -20.f},
                                           LevelRotationDragCase{"Up", {0.f, -50.f}, -20.f},
                                           LevelRotationDragCase{"Left", {-50.f, 0.f}, 20.f},
                                           LevelRotationDragCase{"Down", {0.f, 50.f}, 20.f},
                                           LevelRotationDragCase{"RightAndUp", {50.f, -25.f}, -30.f},
                                           LevelRotationDragCase{"RightAndAsMuchDown", {40.f, 40.f}, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRotationTest, ADragThatBeganElsewhereDoesNotSpinTheObject) {
  GameObject* wheel = nullptr;
  Build([&](Scene& s) {
    AddFrontCamera(s);
    wheel = s.CreateObject("Wheel");
    wheel->AddComponent<BoxCollider>()->size = {2.f, 2.f, 2.f};
    wheel->AddComponent<DragToRotate>();
  });
  engine().Frame();
  // Well outside the 2-unit box at the origin, so the press doesn't begin on the wheel.
  PressAt({4.f, 6.f, 0.f});
  input().PointerMove(ScreenOf({0.f, 0.f, 0.f}));
  engine().Frame();
  // The finger is over the wheel by now, and 200 px sideways would give -80° if being over it were
  // enough to take up the drag.
  input().PointerMove(ScreenOf({0.f, 0.f, 0.f}) + glm::vec2(200.f, 0.f));
  engine().Frame();
  EXPECT_LT(LevelRotationApart(wheel->transform().localRotation, glm::quat(1.f, 0.f, 0.f, 0.f)), 1e-3f);
}

}  // namespace
}  // namespace test
}  // namespace hp
