// Draggable pieces driven by a finger through the camera: following and the travel limits, the
// capture zones on release and where settling ends, the glow, what a press tells the hero and his
// taps, the path checks while a piece settles, and the hero riding a piece.
#include <algorithm>
#include <cmath>

#include "game/puzzle/object_drag_script.h"
#include "platform/nav/nav_system.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace hp::test {
namespace {

class DragPieceTest : public PuzzleSceneTest {
 protected:
  // A camera, the piece and (at `heroAt`, if given) the hero; one frame has run.
  ObjectDragScript* PieceScene(const PieceSetup& p, const glm::vec3* heroAt = nullptr) {
    Build([&](Scene& s) {
      AddCameraFor(s, p.axis);
      piece = AddPiece(s, p);
      if (heroAt) hero = AddHero(s, *heroAt);
    });
    engine().Frame();
    return piece;
  }
  // A press and release where the piece stands, the finger not moving.
  void Tap() {
    Press(piece);
    Release();
  }
  // Frames until the piece stops settling (at most 10 s); the frames in which it settled,
  // counting the one that was already run (the release frame).
  int SettleFully() {
    int frames = 1;
    for (int i = 0; i < 600 && piece->snap; ++i, ++frames) engine().Frame();
    return frames;
  }
  float Coord() const { return On(piece->transform().position(), axis); }

  ObjectDragScript* piece = nullptr;
  PlayerController* hero = nullptr;
  char axis = 'x';
};

// ---- release: which zone captures the piece, and where settling ends ------------------------

struct DragPieceCaptureCase {
  const char* name;
  char axis;
  float release;  // where the piece is when the finger lifts
  bool pushed;    // moved there while held (beyond the travel), not dragged
  bool captured;  // settling starts
  float ends;     // where it comes to rest
  bool minLerpAfter;
  bool midLerpAfter = false;
  float maxVal = 4.f;
  bool hasMidVal = false;
  friend void PrintTo(const DragPieceCaptureCase& c, std::ostream* os) { *os << c.name; }
};

class DragPieceCapture : public DragPieceTest, public ::testing::WithParamInterface<DragPieceCaptureCase> {};

TEST_P(DragPieceCapture, ReleaseSettlesAtTheCapturingEndOrStaysPut) {
  const DragPieceCaptureCase& c = GetParam();
  axis = c.axis;
  PieceSetup p;
  p.axis = c.axis;
  p.maxVal = c.maxVal;
  p.midVal = 2.f;
  p.hasMidVal = c.hasMidVal;
  p.at = With({0.f, 0.f, 0.f}, c.axis, c.pushed ? 2.f : c.release);
  // Held still while the release spot is set up, so that it is exactly where the case says.
  p.speed = 0.f;
  PieceSetup keep = p;
  // The hero rides it on the path, so that every settling frame shows: a piece pushed beyond an
  // end is back at that end before its first settling step, which then ends at once.
  const glm::vec3 heroAt = p.at + glm::vec3(0.f, 0.5f, 0.f);
  PieceScene(p, &heroAt);
  engine().Frame(2);
  ASSERT_TRUE(hero->playerIn);
  hero->canMoveOnPath = true;
  int settlingFrames = 0;
  hero->onPlayerActiveOnPlatform.AddListener([&] { ++settlingFrames; });
  // Pressed beside the hero, who would take a press through his middle from above.
  PressAt(piece->transform().position() + glm::vec3(0.8f, 0.f, 0.f));
  const glm::vec3 before = piece->transform().position();
  if (c.pushed) piece->transform().SetPosition(With(before, c.axis, c.release));
  Release();

  piece->speed = 6.f;
  SettleFully();
  engine().Frame(30);
  EXPECT_FALSE(piece->snap);
  EXPECT_EQ(settlingFrames > 0, c.captured) << settlingFrames << " settling frames";
  if (c.captured) {
    EXPECT_NEAR(Coord(), c.ends, keep.stoppingThreshold + 1e-6f);
  } else {
    EXPECT_FLOAT_EQ(Coord(), c.ends) << "no drift outside the capture zones";
  }
  EXPECT_EQ(piece->minLerp, c.minLerpAfter);
  EXPECT_EQ(piece->midLerp, c.midLerpAfter);
  // Off the axis nothing moved.
  for (char other : {'x', 'y', 'z'}) {
    if (other != c.axis) {
      EXPECT_FLOAT_EQ(On(piece->transform().position(), other), On(before, other));
    }
  }
}

// Travel 0..4 (0..1.5 for the short ones), capture distance 1, middle stop 2 where it exists.
INSTANTIATE_TEST_SUITE_P(
    Zones, DragPieceCapture,
    ::testing::Values(
        DragPieceCaptureCase{"XNearTheLowerEnd", 'x', 0.5f, false, true, 0.f, true},
        DragPieceCaptureCase{"XExactlyTheDistanceFromTheLowerEnd", 'x', 1.f, false, true, 0.f, true},
        DragPieceCaptureCase{"XJustOutsideTheLowerZone", 'x', 1.25f, false, false, 1.25f, false},
        DragPieceCaptureCase{"XInTheMiddle", 'x', 2.f, false, false, 2.f, false},
        DragPieceCaptureCase{"XExactlyTheDistanceFromTheUpperEnd", 'x', 3.f, false, true, 4.f, false},
        DragPieceCaptureCase{"XNearTheUpperEnd", 'x', 3.5f, false, true, 4.f, false},
        // Beyond an end the signed difference is negative: still that end's zone.
        DragPieceCaptureCase{"XPushedFarBelowTheLowerEnd", 'x', -3.f, true, true, 0.f, true},
        DragPieceCaptureCase{"XPushedFarAboveTheUpperEnd", 'x', 7.f, true, true, 4.f, false},
        DragPieceCaptureCase{"XShortTravelCapturedByBothEndsGoesLow", 'x', 0.75f, false, true, 0.f, true, false, 1.5f},
        DragPieceCaptureCase{"ZExactlyTheDistanceFromTheLowerEnd", 'z', 1.f, false, true, 0.f, true},
        DragPieceCaptureCase{"ZInTheMiddle", 'z', 2.f, false, false, 2.f, false},
        DragPieceCaptureCase{"ZExactlyTheDistanceFromTheUpperEnd", 'z', 3.f, false, true, 4.f, false},
        DragPieceCaptureCase{"ZPushedFarBelowTheLowerEnd", 'z', -3.f, true, true, 0.f, true},
        DragPieceCaptureCase{"ZShortTravelCapturedByBothEndsGoesLow", 'z', 0.75f, false, true, 0.f, true, false, 1.5f},
        // The vertical axis measures both ways and clears its flags as it arrives.
        DragPieceCaptureCase{"YExactlyTheDistanceFromTheLowerEnd", 'y', 1.f, false, true, 0.f, false},
        DragPieceCaptureCase{"YInTheMiddleWithoutAStop", 'y', 2.f, false, false, 2.f, false},
        DragPieceCaptureCase{"YExactlyTheDistanceFromTheUpperEnd", 'y', 3.f, false, true, 4.f, false},
        DragPieceCaptureCase{"YPushedFarBelowIsInNoZone", 'y', -3.f, true, false, 0.f, false},
        DragPieceCaptureCase{"YPushedFarAboveIsInNoZone", 'y', 7.f, true, false, 4.f, false},
        DragPieceCaptureCase{"YShortTravelCapturedByBothEndsGoesLow", 'y', 0.75f, false, true, 0.f, false, false, 1.5f},
        DragPieceCaptureCase{"YNearTheStop", 'y', 2.5f, false, true, 2.f, false, false, 4.f, true},
        DragPieceCaptureCase{"YStopNotSetIsNoZone", 'y', 2.5f, false, false, 2.5f, false},
        // In an end's zone and the stop's: the ends are asked first.
        DragPieceCaptureCase{"YLowerEndBeforeTheStop", 'y', 1.f, false, true, 0.f, false, false, 4.f, true},
        DragPieceCaptureCase{"YUpperEndBeforeTheStop", 'y', 3.f, false, true, 4.f, false, false, 4.f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A settling that a new press interrupted keeps its target flag, and that flag outranks the zone
// the next release is in.
struct DragPieceInterruptCase {
  const char* name;
  char axis;
  float first, second;  // release spots
  float ends;
  friend void PrintTo(const DragPieceInterruptCase& c, std::ostream* os) { *os << c.name; }
};

class DragPieceInterrupted : public DragPieceTest, public ::testing::WithParamInterface<DragPieceInterruptCase> {};

TEST_P(DragPieceInterrupted, ALaterReleaseSettlesWhereTheKeptFlagsSay) {
  const DragPieceInterruptCase& c = GetParam();
  axis = c.axis;
  PieceSetup p;
  p.axis = c.axis;
  p.midVal = 2.f;
  p.hasMidVal = c.axis == 'y';
  p.at = With({0.f, 0.f, 0.f}, c.axis, c.first);
  p.speed = 0.f;  // settling never gets anywhere until the second release
  PieceScene(p);
  Tap();
  ASSERT_TRUE(piece->snap);
  Press(piece);
  piece->transform().SetPosition(With(piece->transform().position(), c.axis, c.second));
  Release();
  piece->speed = 6.f;
  SettleFully();
  EXPECT_FALSE(piece->snap);
  EXPECT_NEAR(Coord(), c.ends, p.stoppingThreshold + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, DragPieceInterrupted,
    ::testing::Values(DragPieceInterruptCase{"StopThenUpperEndSettlesAtTheStop", 'y', 2.5f, 3.5f, 2.f},
                      DragPieceInterruptCase{"LowerEndThenStopSettlesAtTheLowerEnd", 'y', 0.5f, 2.5f, 0.f},
                      DragPieceInterruptCase{"LowerEndThenNoZoneGoesOnToTheLowerEnd", 'x', 0.5f, 2.f, 0.f},
                      DragPieceInterruptCase{"LowerEndThenUpperEndGoesUp", 'x', 0.5f, 3.5f, 4.f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- following the finger and the axis lock -----------------------------------------------

TEST_F(DragPieceTest, FollowsTheFingerAlongItsAxisAndStopsAtAnEndWhileTheFingerGoesOn) {
  PieceSetup p;
  p.at = {1.5f, 0.f, 0.f};
  PieceScene(p);
  Press(piece);
  DragTo({2.5f, 0.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 2.5f, 1e-4f);
  DragTo({6.f, 0.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 4.f, 1e-4f);
  EXPECT_LE(piece->transform().position().x, 4.f);
  DragTo({9.f, 0.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 4.f, 1e-4f);
  DragTo({-5.f, 0.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 0.f, 1e-4f);
  EXPECT_GE(piece->transform().position().x, 0.f);
  // The finger off the axis moves the piece along it only.
  DragTo({2.f, 3.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 2.f, 1e-4f);
  EXPECT_FLOAT_EQ(piece->transform().position().y, 0.f);
  EXPECT_FLOAT_EQ(piece->transform().position().z, 0.f);

  Release();
  EXPECT_FALSE(piece->snap);
  const glm::vec3 left = piece->transform().position();
  engine().Seconds(1.f);
  EXPECT_EQ(piece->transform().position(), left) << "let go outside the zones, it stays where the drag left it";
}

TEST_F(DragPieceTest, KeepsThePointItWasGrabbedByUnderTheFinger) {
  PieceSetup p;
  p.at = {1.f, 0.f, 0.f};
  PieceScene(p);
  // Pressed near its right edge: moving the finger one unit moves the piece one unit.
  const glm::vec3 grab{1.8f, 0.2f, 0.f};
  PressAt({grab.x, grab.y, -1.f});
  ASSERT_NEAR(piece->transform().position().x, 1.f, 1e-4f) << "pressing alone does not move it";
  const glm::vec2 oneUnit = ScreenOf(grab + glm::vec3(1.f, 0.f, 0.f)) - ScreenOf(grab);
  input().PointerMove(finger() + oneUnit);
  engine().Frame();
  EXPECT_NEAR(piece->transform().position().x, 2.f, 1e-3f);
}

TEST_F(DragPieceTest, SmoothFollowingMovesAShareOfTheWayEachFrame) {
  PieceSetup p;
  p.at = {1.f, 0.f, 0.f};
  p.speed = 6.f;  // a tenth of the way per frame
  PieceScene(p);
  Press(piece);
  DragTo({3.f, 0.f, 0.f});
  EXPECT_NEAR(piece->transform().position().x, 1.2f, 1e-3f);
  engine().Frame();
  EXPECT_NEAR(piece->transform().position().x, 1.38f, 1e-3f) << "held still, it goes on toward the finger";
}

struct DragPieceLockCase {
  char axis;
  glm::vec3 pushedTo;
  glm::vec3 back;
  friend void PrintTo(const DragPieceLockCase& c, std::ostream* os) {
    *os << c.axis << " piece pushed to (" << c.pushedTo.x << ", " << c.pushedTo.y << ", " << c.pushedTo.z << ")";
  }
};

class DragPieceAxisLock : public DragPieceTest, public ::testing::WithParamInterface<DragPieceLockCase> {};

TEST_P(DragPieceAxisLock, APushedPieceComesBackToItsAxisAndTravelHeldOrNot) {
  const DragPieceLockCase& c = GetParam();
  PieceSetup p;
  p.axis = c.axis;
  p.at = With({0.f, 0.f, 0.f}, c.axis, 2.f);
  PieceScene(p);
  piece->transform().SetPosition(c.pushedTo);
  engine().Frame();
  EXPECT_EQ(piece->transform().position(), c.back);
  Press(piece);
  piece->transform().SetPosition(c.pushedTo);
  engine().Frame();
  EXPECT_NEAR(glm::length(piece->transform().position() - c.back), 0.f, 1e-4f) << "held";
}

INSTANTIATE_TEST_SUITE_P(Axes, DragPieceAxisLock,
                         ::testing::Values(DragPieceLockCase{'x', {3.f, 1.f, -2.f}, {3.f, 0.f, 0.f}},
                                           DragPieceLockCase{'x', {9.f, 0.f, 0.f}, {4.f, 0.f, 0.f}},
                                           DragPieceLockCase{'x', {-1.f, 0.5f, 0.f}, {0.f, 0.f, 0.f}},
                                           DragPieceLockCase{'y', {1.f, 3.f, 1.f}, {0.f, 3.f, 0.f}},
                                           DragPieceLockCase{'y', {0.f, -2.f, 0.f}, {0.f, 0.f, 0.f}},
                                           DragPieceLockCase{'z', {2.f, 2.f, 1.f}, {0.f, 0.f, 1.f}},
                                           DragPieceLockCase{'z', {0.f, 0.f, 5.f}, {0.f, 0.f, 4.f}}));

// ---- glow -----------------------------------------------------------------------------------

TEST_F(DragPieceTest, GlowEasesTowardTheHeldColourAndBackFromWhereverItGot) {
  PieceSetup p;
  p.at = {2.f, 0.f, 0.f};
  p.speed = 6.f;
  PieceScene(p);
  Material& glow = GlowOf(piece);
  const glm::vec4 start = p.colorStart, end = p.colorEnd;
  glow.SetColor("_Emission", start);
  engine().Frame(5);
  EXPECT_EQ(glow.GetColor("_Emission"), start) << "untouched before the first press";
  auto near = [](glm::vec4 a, glm::vec4 b) { return glm::length(a - b) < 1e-4f; };
  auto toward = [](glm::vec4 from, glm::vec4 to, int frames) {
    for (int i = 0; i < frames; ++i) from += (to - from) * 0.1f;
    return from;
  };

  Press(piece);  // the press frame eases once
  engine().Frame(2);
  glm::vec4 expected = toward(start, end, 3);
  EXPECT_TRUE(near(glow.GetColor("_Emission"), expected)) << glm::length(glow.GetColor("_Emission") - expected);
  Release();
  engine().Frame();
  expected = toward(expected, start, 2);
  EXPECT_TRUE(near(glow.GetColor("_Emission"), expected)) << "back toward the resting colour from where it was";
  Press(piece);
  expected = toward(expected, end, 1);
  EXPECT_TRUE(near(glow.GetColor("_Emission"), expected)) << "and the next press turns it round again";
  engine().Seconds(3.f);
  EXPECT_TRUE(near(glow.GetColor("_Emission"), end));
  EXPECT_EQ(piece->gameObject().GetComponent<MeshRenderer>()->materials[0].colors.count("_Emission"), 0u)
      << "only the named material glows";
}

// ---- what a press tells the body, the hero and his taps ---------------------------------------

TEST_F(DragPieceTest, PressAndReleaseSetTheBodysDragTheHerosRotationLockAndHisClickTime) {
  PieceSetup p;
  p.at = {2.f, 0.f, 0.f};
  const glm::vec3 away{-6.f, 0.f, 6.f};
  PieceScene(p, &away);
  Rigidbody* body = piece->gameObject().GetComponent<Rigidbody>();
  EXPECT_FALSE(hero->cannotRotate);

  Press(piece);
  EXPECT_FLOAT_EQ(body->drag, p.dragStart);
  EXPECT_TRUE(hero->cannotRotate);
  engine().Frame(2);
  EXPECT_TRUE(hero->cannotRotate);
  Release();
  EXPECT_FLOAT_EQ(body->drag, p.dragVal);
  EXPECT_FALSE(hero->cannotRotate);
  // Drag frames: the press frame, two held frames and the release frame.
  EXPECT_NEAR(hero->clickTime, 4 * hero->clickTimeIncrement, 1e-6f);

  engine().Seconds(0.95f);
  EXPECT_NEAR(hero->clickTime, 4 * hero->clickTimeIncrement, 1e-6f) << "taps stay refused for a second";
  engine().Seconds(0.1f);
  EXPECT_FLOAT_EQ(hero->clickTime, 0.f);
}

// ---- path checks while settling --------------------------------------------------------------

struct DragPiecePathCase {
  const char* name;
  bool canMoveOnPath;
  bool onBoard;
  bool calls;
  friend void PrintTo(const DragPiecePathCase& c, std::ostream* os) { *os << c.name; }
};

class DragPiecePathCheck : public DragPieceTest, public ::testing::WithParamInterface<DragPiecePathCase> {};

TEST_P(DragPiecePathCheck, EverySettlingFrameTellsTheRidingHeroATenthOfASecondLater) {
  const DragPiecePathCase& c = GetParam();
  PieceSetup p;
  p.at = {0.8f, 0.f, 0.f};
  p.speed = 6.f;
  const glm::vec3 heroAt = c.onBoard ? glm::vec3(0.8f, 0.5f, 0.f) : glm::vec3(-6.f, 0.f, 6.f);
  PieceScene(p, &heroAt);
  engine().Frame(2);
  ASSERT_EQ(hero->playerIn, c.onBoard);
  hero->canMoveOnPath = c.canMoveOnPath;
  int told = 0;
  hero->onPlayerActiveOnPlatform.AddListener([&] { ++told; });

  Tap();
  ASSERT_TRUE(piece->snap);
  int frames = 1;
  for (int i = 1; i < 600 && piece->snap; ++i, ++frames) {
    engine().Frame();
    if (i == 5) {
      EXPECT_EQ(told, 0) << "not before a tenth of a second";
    }
    if (i == 7 && c.calls) {
      EXPECT_GE(told, 1);
    }
  }
  ASSERT_GT(frames, 10);
  engine().Seconds(0.3f);
  EXPECT_EQ(told, c.calls ? frames : 0) << frames << " settling frames";
}

INSTANTIATE_TEST_SUITE_P(Hero, DragPiecePathCheck,
                         ::testing::Values(DragPiecePathCase{"RidingAndOnThePath", true, true, true},
                                           DragPiecePathCase{"RidingOffThePath", false, true, false},
                                           DragPiecePathCase{"OnThePathNotRiding", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- riding ---------------------------------------------------------------------------------

TEST_F(DragPieceTest, TheHeroBoardsRidesAndLeavesOnlyOnceTheFingerHasLetGo) {
  PieceSetup p;
  p.at = {2.f, 0.f, 0.f};
  const glm::vec3 away{-6.f, 0.f, 6.f};
  PieceScene(p, &away);
  GameObject& heroObject = hero->gameObject();
  GameObject& pieceObject = piece->gameObject();
  Place(&heroObject, {2.f, 0.5f, 0.f});
  EXPECT_TRUE(hero->playerIn);
  EXPECT_EQ(heroObject.parent(), &pieceObject);
  EXPECT_NEAR(glm::length(heroObject.transform().position() - glm::vec3(2.f, 0.5f, 0.f)), 0.f, 1e-5f)
      << "boarding keeps where he stands";

  Press(piece);
  DragTo({3.f, 0.f, 0.f});
  EXPECT_NEAR(heroObject.transform().position().x, 3.f, 1e-3f) << "he rides along";
  // Stepping off a held piece: the volume says he left, he stays on board.
  Place(&heroObject, {3.f, 0.5f, 8.f});
  EXPECT_TRUE(hero->playerIn);
  EXPECT_EQ(heroObject.parent(), &pieceObject);
  Place(&heroObject, {3.f, 0.5f, 0.f});
  Release();

  const glm::vec3 off{3.f, 0.5f, 8.f};
  Place(&heroObject, off);
  EXPECT_FALSE(hero->playerIn);
  EXPECT_EQ(heroObject.parent(), nullptr) << "back at the scene root";
  EXPECT_NEAR(glm::length(heroObject.transform().position() - off), 0.f, 1e-4f);
}

// Held still at its dock while he walked off onto solid ground, the piece kept him as its child,
// and its next slide carried him through the air. Whether a finger held it or none had touched it
// yet, he gets off at the next release or press, unless he has come back aboard.
TEST_F(DragPieceTest, AHeroWhoWalkedOffWhileKeptAboardIsNotCarriedByTheNextSlide) {
  struct Case {
    const char* name;
    bool pressedWhileHeWalks;
    bool comesBack;
  };
  for (Case c : {Case{"held", true, false}, Case{"untouched", false, false}, Case{"held, back aboard", true, true}}) {
    SCOPED_TRACE(c.name);
    PieceSetup p;
    p.at = {2.f, 0.f, 0.f};
    const glm::vec3 away{-6.f, 0.f, 6.f};
    PieceScene(p, &away);
    GameObject& heroObject = hero->gameObject();
    Place(&heroObject, {2.f, 0.5f, 0.f});
    ASSERT_EQ(heroObject.parent(), &piece->gameObject());
    const glm::vec3 ground{2.f, 0.5f, 8.f};
    if (c.pressedWhileHeWalks) Press(piece);
    Place(&heroObject, ground);
    if (c.comesBack) Place(&heroObject, {2.f, 0.5f, 0.f});
    if (c.pressedWhileHeWalks) Release();
    // The next slide, half a unit along (and not into a capture zone).
    Press(piece);
    DragTo({2.5f, 0.f, 0.f});
    Release();
    if (c.comesBack) {
      EXPECT_EQ(heroObject.parent(), &piece->gameObject());
      EXPECT_TRUE(hero->playerIn);
      EXPECT_NEAR(heroObject.transform().position().x, 2.5f, 1e-3f) << "he rides along";
    } else {
      EXPECT_EQ(heroObject.parent(), nullptr);
      EXPECT_FALSE(hero->playerIn);
      EXPECT_NEAR(glm::length(heroObject.transform().position() - ground), 0.f, 1e-4f) << "left where he stood";
    }
  }
}

// He stepped off a held piece onto the tile beyond, and the finger slid the piece back: kept on
// board, he was carried off that tile, and the ride had switched his agent off. Let go, he hung
// in the air and never took a tap again. Now he lands on the nearest ground, or, with none near,
// goes back aboard the piece.
TEST_F(DragPieceTest, AHeroCarriedOffHisGroundByAHeldPieceLandsOrGoesBackAboard) {
  for (bool tileBeyond : {true, false}) {
    SCOPED_TRACE(tileBeyond ? "the tile he walked to is near" : "no ground near");
    PieceSetup p;
    p.at = {4.f, 0.f, 0.f};
    Build([&](Scene& s) {
      AddFrontCamera(s);
      if (tileBeyond) {
        GameObject* tile = s.CreateObject("Beyond");
        tile->transform().localPosition = {6.f, 0.f, 0.f};
        tile->AddComponent<BoxCollider>()->size = {2.f, 1.f, 2.f};
      }
      piece = AddPiece(s, p);
      hero = AddHero(s, {4.f, 0.5f, 0.f}, true);
    });
    engine().Frame(2);
    GameObject& heroObject = hero->gameObject();
    ASSERT_EQ(heroObject.parent(), &piece->gameObject());
    NavMeshAgent* agent = heroObject.GetComponent<NavMeshAgent>();
    Press(piece);
    Place(&heroObject, {5.6f, 0.5f, 0.f});
    agent->SetEnabled(false);  // as the ride does when the piece leaves its dock
    DragTo({2.f, 0.f, 0.f});
    ASSERT_NEAR(heroObject.transform().position().x, 3.6f, 1e-3f) << "kept on board, he was carried";
    Release();
    engine().Frame(2);
    const glm::vec3 at = heroObject.transform().position();
    if (tileBeyond) {
      EXPECT_EQ(heroObject.parent(), nullptr);
      EXPECT_FALSE(hero->playerIn);
      EXPECT_TRUE(agent->enabled());
      EXPECT_GE(at.x, 5.f) << "on the tile beyond";
      EXPECT_NEAR(at.y, 0.5f, 0.1f);
    } else {
      EXPECT_EQ(heroObject.parent(), &piece->gameObject());
      EXPECT_TRUE(hero->playerIn);
      EXPECT_NEAR(at.x, 2.f, 1e-3f) << "back on the piece's deck";
      EXPECT_NEAR(at.y, 0.5f, 1e-3f);
    }
  }
}

// A platform let go between its capture zones stays there, touching the ground at both of its
// sides; it must not join them. Settled at an end it does.
TEST_F(DragPieceTest, APieceRestingOutsideItsCaptureZonesBridgesNothing) {
  axis = 'z';
  PieceSetup p;
  p.axis = 'z';
  p.at = {0.f, 0.f, -4.f};
  p.minVal = -4.f;
  p.maxVal = 0.f;
  p.xThreshold = 0.5f;
  Build([&](Scene& s) {
    AddTopCamera(s);
    for (float x : {-2.f, 2.f}) {
      GameObject* tile = s.CreateObject(x < 0 ? "Near" : "Far");
      tile->transform().localPosition = {x, 0.f, 0.f};
      tile->AddComponent<BoxCollider>()->size = {2.f, 1.f, 6.f};
    }
    piece = AddPiece(s, p);
  });
  engine().Frame();
  auto crossing = [&] {
    engine().Frame(2);
    glm::vec3 corners[32];
    int count = 0;
    return engine()->Module<NavSystem>().FindPath({-2.f, 0.5f, 0.f}, {2.f, 0.5f, 0.f}, corners, count) ==
           NavStatus::Complete;
  };
  EXPECT_FALSE(crossing()) << "the gap is open";
  for (float halfWay : {-1.5f, -2.f, -2.9f}) {
    SCOPED_TRACE(halfWay);
    Press(piece);
    DragTo({0.f, 0.f, halfWay});
    Release();
    ASSERT_NEAR(Coord(), halfWay, 1e-3f) << "left where it was let go";
    EXPECT_FALSE(crossing());
  }
  Press(piece);
  DragTo({0.f, 0.f, -0.3f});
  Release();
  SettleFully();
  EXPECT_NEAR(Coord(), 0.f, 0.05f);
  EXPECT_TRUE(crossing()) << "settled in the gap it joins the two sides";
  Press(piece);
  DragTo({0.f, 0.f, -1.f});
  EXPECT_TRUE(crossing()) << "held, it is ground wherever it is";
  Release();
  EXPECT_FALSE(crossing());
}

TEST_F(DragPieceTest, OnlyTheHeroBoards) {
  PieceSetup p;
  p.at = {2.f, 0.f, 0.f};
  const glm::vec3 away{-6.f, 0.f, 6.f};
  PieceScene(p, &away);
  GameObject* crate = AddWalker(*world().activeScene(), "Crate", "Untagged", {-6.f, 0.f, -6.f});
  Place(crate, {2.f, 1.f, 0.f});
  EXPECT_EQ(crate->parent(), nullptr);
  EXPECT_FALSE(hero->playerIn);
}

// ---- the bare variant -----------------------------------------------------------------------

class DragPieceTestingDrag : public DragPieceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DragPieceTestingDrag, FollowsWithoutLimitsAndLocksRotationOnlyWithAHeroInstance) {
  const bool heroInstance = GetParam();
  TestingDrag* bare = nullptr;
  Build([&](Scene& s) {
    AddFrontCamera(s);
    GameObject* go = s.CreateObject("Bare");
    go->transform().localPosition = {1.f, 0.f, 0.f};
    go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<BoxCollider>()->size = {2.f, 1.f, 2.f};
    bare = go->AddComponent<TestingDrag>();
    bare->alongX = true;
    bare->speed = 60.f;
    bare->dragStart = 5.f;
    bare->dragVal = 0.5f;
    // Tagged "Player" either way; only a controller marked as the hero makes the instance.
    hero = AddHero(s, {-6.f, 0.f, 6.f}, false, heroInstance);
  });
  engine().Frame();
  ASSERT_EQ(PlayerController::instance.get() != nullptr, heroInstance);
  Rigidbody* body = bare->gameObject().GetComponent<Rigidbody>();

  PressAt(bare->transform().position());
  EXPECT_EQ(hero->cannotRotate, heroInstance);
  EXPECT_FLOAT_EQ(body->drag, 5.f);
  DragTo({9.f, 2.f, 0.f});
  EXPECT_NEAR(bare->transform().position().x, 9.f, 1e-3f) << "no travel limits";
  EXPECT_FLOAT_EQ(bare->transform().position().y, 0.f);
  DragTo({-12.f, 0.f, 0.f});
  EXPECT_NEAR(bare->transform().position().x, -12.f, 1e-3f);
  Release();
  EXPECT_FLOAT_EQ(body->drag, 5.f) << "its release drag is never applied";
  EXPECT_EQ(hero->cannotRotate, heroInstance) << "and it never clears the lock";
  EXPECT_FLOAT_EQ(hero->clickTime, 0.f);
  const glm::vec3 left = bare->transform().position();
  engine().Seconds(0.5f);
  EXPECT_EQ(bare->transform().position(), left) << "no settling";
}

INSTANTIATE_TEST_SUITE_P(Instance, DragPieceTestingDrag, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HeroInstance" : "NoHeroInstance"; });

}  // namespace
}  // namespace hp::test
