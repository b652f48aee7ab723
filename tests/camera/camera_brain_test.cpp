// The free-look rig's geometry and axes, and the camera brain: which live camera it shows, how it
// blends on a switch and hands back, and the one axis-input provider.
#include "platform/camera/camera_brain.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/camera/virtual_camera.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Plays small scenes frame by frame and checks where the main camera ends up. Virtual cameras only
// offer a pose; the brain picks one of them by priority and then by latest activation, and writes
// its pose and field of view to the main camera during a frame. A change made by a test therefore
// shows on the main camera only after the engine has run on. Axis input takes the other direction,
// from one provider function set on the brain to the rig while that rig is the camera shown.
void ExpectNearRigVec(const glm::vec3& a, const glm::vec3& b, float tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// GoogleTest builds a new fixture for each test, so every test has its own engine and scene. The
// raw pointers only refer to objects that live in that scene.
class CameraRigTest : public ::testing::Test {
 protected:
  // A main camera, the orbit centre at (10, 0, 5) and a rig with easy orbits round it.
  void SetUp() override {
    Scene& s = engine.NewScene();
    GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    main = cam->AddComponent<Camera>();
    centre = s.CreateObject("Centre");
    // Away from the origin, so that an orbit taken round the world's origin by mistake would fail
    // the position checks.
    centre->transform().localPosition = {10.f, 0.f, 5.f};
    rig = AddRig(s, "Rig");
  }
  FreeLookCamera* AddRig(Scene& s, const std::string& name) {
    auto* r = s.CreateObject(name)->AddComponent<FreeLookCamera>();
    r->follow = centre;
    // Height comes first, then radius: {4, 1} puts the camera 4 above the centre and 1 away from
    // it.
    r->topRig = {4.f, 1.f, {}};
    r->middleRig = {2.f, 3.f, {}};
    r->bottomRig = {0.5f, 2.f, {}};
    return r;
  }
  VirtualCamera* AddFixed(const std::string& name, glm::vec3 at, bool active = true) {
    GameObject* g = engine.world().activeScene()->CreateObject(name);
    g->transform().localPosition = at;
    auto* v = g->AddComponent<VirtualCamera>();
    v->fieldOfView = 30.f;
    g->SetActive(active);
    return v;
  }
  CameraBrain& brain() { return engine->Module<CameraBrain>(); }
  glm::vec3 MainAt() const { return main->transform().position(); }

  TestEngine engine;
  Camera* main = nullptr;
  GameObject* centre = nullptr;
  FreeLookCamera* rig = nullptr;
};

// ---- rig geometry ---------------------------------------------------------------------------

struct RigOrbitCase {
  // x is the heading in degrees, with 0 on the -z side of the centre. y goes from 0 on the bottom
  // orbit through 0.5 on the middle one to 1 on the top.
  float x, y;
  glm::vec3 offset;  // from the centre
};

class CameraRigOrbits : public CameraRigTest, public ::testing::WithParamInterface<RigOrbitCase> {};

TEST_P(CameraRigOrbits, TheAxesPlaceTheCameraOnTheBlendedOrbitLookingAtTheCentre) {
  const RigOrbitCase& c = GetParam();
  rig->xAxis.value = c.x;
  rig->yAxis.value = c.y;
  engine.Frame();
  const CameraPose p = rig->Pose();
  const glm::vec3 expected = centre->transform().position() + c.offset;
  ExpectNearRigVec(p.position, expected, 1e-4f, "rig pose");
  ExpectNearRigVec(MainAt(), expected, 1e-4f, "the main camera is put there");
  ExpectNearRigVec(main->transform().forward(), glm::normalize(-c.offset), 1e-4f, "looking at the centre");
  // The camera's own x axis stays level as long as it does not roll, so its y part must be 0.
  EXPECT_NEAR((main->transform().rotation() * glm::vec3(1.f, 0.f, 0.f)).y, 0.f, 1e-4f) << "no roll";
}

// Height and radius are blended separately. At y 0.75, halfway from {2, 3} to {4, 1}, the height
// is 3 and the radius 2. The heading then turns that offset, so 90 degrees takes it from -z to -x.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraRigOrbits,
    ::testing::Values(RigOrbitCase{0.f, 0.5f, {0.f, 2.f, -3.f}},      // middle orbit, behind the centre
                      RigOrbitCase{0.f, 1.f, {0.f, 4.f, -1.f}},       // top
                      RigOrbitCase{0.f, 0.f, {0.f, 0.5f, -2.f}},      // bottom
                      RigOrbitCase{0.f, 0.75f, {0.f, 3.f, -2.f}},     // halfway between middle and top
                      RigOrbitCase{0.f, 0.25f, {0.f, 1.25f, -2.5f}},  // halfway between bottom and middle
                      RigOrbitCase{90.f, 0.5f, {-3.f, 2.f, 0.f}},     // a quarter turn
                      RigOrbitCase{180.f, 0.5f, {0.f, 2.f, 3.f}},     // the far side
                      RigOrbitCase{-90.f, 1.f, {1.f, 4.f, 0.f}},      // the other way round, on top
                      RigOrbitCase{0.f, 1.5f, {0.f, 4.f, -1.f}},      // beyond the range: the top orbit
                      RigOrbitCase{0.f, -2.f, {0.f, 0.5f, -2.f}}));   // and below it: the bottom one

TEST_F(CameraRigTest, OrbitWeightsFollowTheVerticalAxis) {
  // The weights stand for top, middle and bottom and add up to 1. Only the two orbits next to y
  // take part: 0.9 is (0.9 - 0.5) / 0.5 = 0.8 of the way from the middle to the top.
  const struct {
    float y;
    glm::vec3 weights;
  } rows[] = {{0.f, {0.f, 0.f, 1.f}},
              {0.25f, {0.f, 0.5f, 0.5f}},
              {0.5f, {0.f, 1.f, 0.f}},
              {0.9f, {0.8f, 0.2f, 0.f}},
              {1.f, {1.f, 0.f, 0.f}}};
  for (const auto& r : rows) {
    rig->yAxis.value = r.y;
    ExpectNearRigVec(rig->RigWeights(), r.weights, 1e-5f, "y " + std::to_string(r.y));
  }
}

TEST_F(CameraRigTest, AxisInputMovesByTheGainWrapsTheHeadingAndStopsThePitchAtItsEnds) {
  float mouseX = 0.f, mouseY = 0.f;
  std::string askedFor;
  // The provider reads the two locals by reference, so setting them later is enough to move the
  // mouse. Any other axis name gets 99, which would throw the values far off.
  brain().SetAxisInputProvider([&](const std::string& name) {
    askedFor += name + ";";
    return name == "Mouse X" ? mouseX : name == "Mouse Y" ? mouseY : 99.f;
  });
  rig->xAxis.gain = 30.f;
  rig->yAxis.gain = 0.1f;
  rig->xAxis.value = 170.f;
  mouseX = 1.f;
  mouseY = 2.f;
  engine.Frame();
  EXPECT_EQ(askedFor, "Mouse X;Mouse Y;") << "each axis read once a frame, under its own name";
  EXPECT_NEAR(rig->xAxis.value, -160.f, 1e-4f) << "200 degrees comes round to -160";
  // The axis moves by input times gain each frame: 0.5 + 2 * 0.1 = 0.7.
  EXPECT_NEAR(rig->yAxis.value, 0.7f, 1e-5f);
  mouseX = 0.f;
  mouseY = 10.f;
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->yAxis.value, 1.f) << "held at the top";
  // From the top, an input of 3 now takes 0.3 away instead of adding it. The -100 after it pushes
  // upwards and is held at 1 again.
  rig->yAxis.invert = true;
  mouseY = 3.f;
  engine.Frame();
  EXPECT_NEAR(rig->yAxis.value, 0.7f, 1e-5f) << "inverted";
  mouseY = -100.f;
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->yAxis.value, 1.f);
}

TEST_F(CameraRigTest, OnlyTheCameraOnScreenTakesAxisInput) {
  brain().SetAxisInputProvider([](const std::string& name) { return name == "Mouse X" ? 1.f : 0.f; });
  engine.Frame();
  const float before = rig->xAxis.value;
  VirtualCamera* overview = AddFixed("Overview", {0.f, 10.f, -10.f});
  // The view is still blending away from the rig during these five frames, but the rig must
  // already get no input.
  engine.Frame(5);
  EXPECT_EQ(brain().activeCamera(), overview);
  EXPECT_FLOAT_EQ(rig->xAxis.value, before) << "a swipe is for the view on screen";
  overview->gameObject().SetActive(false);
  engine.Frame();
  EXPECT_GT(rig->xAxis.value, before);
}

TEST_F(CameraRigTest, NoiseIsStillAtZeroGainAndTheSameOnEveryRun) {
  rig->xAxis.value = 20.f;
  engine.Frame(10);
  const CameraPose still = rig->Pose();
  // Compared exactly: a gain of 0 must leave the pose untouched, not merely close.
  EXPECT_EQ(main->transform().position(), still.position);
  // There is one noise for each of the three orbits, at 0 to 2; an index past them gives null, as
  // the last check shows.
  for (int i = 0; i < 3; ++i) rig->Noise(i)->amplitudeGain = 1.f;
  std::vector<glm::vec3> run1;
  for (int i = 0; i < 20; ++i) {
    engine.Frame();
    run1.push_back(MainAt());
  }
  EXPECT_GT(glm::distance(run1.back(), still.position), 1e-4f) << "the noise moves the view";
  EXPECT_LT(glm::distance(run1.back(), still.position), 0.5f) << "by a wobble, not a jump";

  // The same rig in a fresh engine gives the same wobble, frame for frame.
  TestEngine other;
  Scene& s = other.NewScene();
  GameObject* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  Camera* otherMain = cam->AddComponent<Camera>();
  GameObject* c2 = s.CreateObject("Centre");
  c2->transform().localPosition = {10.f, 0.f, 5.f};
  auto* r2 = s.CreateObject("Rig")->AddComponent<FreeLookCamera>();
  r2->follow = c2;
  r2->topRig = {4.f, 1.f, {}};
  r2->middleRig = {2.f, 3.f, {}};
  r2->bottomRig = {0.5f, 2.f, {}};
  r2->xAxis.value = 20.f;
  // Runs the same ten frames before the gain goes up, so that both rigs are at the same point of
  // the noise when it starts to show.
  other.Frame(10);
  for (int i = 0; i < 3; ++i) r2->Noise(i)->amplitudeGain = 1.f;
  for (int i = 0; i < 20; ++i) {
    other.Frame();
    // Exact equality holds only if the noise depends on the frames run, and not on the wall clock
    // or on random state shared between engines.
    EXPECT_EQ(otherMain->transform().position(), run1[static_cast<std::size_t>(i)]) << "frame " << i;
  }
  EXPECT_EQ(rig->Noise(3), nullptr);
}

// ---- the brain ------------------------------------------------------------------------------

TEST_F(CameraRigTest, TheMostRecentlyActivatedCameraTakesOverAndTheLastOneHandsBack) {
  engine.Frame();
  EXPECT_EQ(brain().activeCamera(), rig);
  const glm::vec3 rigAt = rig->Pose().position;
  ExpectNearRigVec(MainAt(), rigAt, 1e-5f, "the first camera is cut to");

  VirtualCamera* overview = AddFixed("Overview", {0.f, 10.f, -10.f});
  engine.Frame();
  EXPECT_EQ(brain().activeCamera(), overview);
  EXPECT_TRUE(brain().blending());
  // The full distance of the blend. After one frame more than half of it must be left, which tells
  // a blend from a cut.
  const float d0 = glm::distance(rigAt, overview->Pose().position);
  const float left = glm::distance(MainAt(), overview->Pose().position);
  EXPECT_GT(left, 0.5f * d0) << "a blend, not a cut";
  EXPECT_LT(left, d0);
  // One frame of the blend has already run, so this whole blend time takes it past its end.
  engine.Seconds(brain().defaultBlend);
  EXPECT_FALSE(brain().blending());
  ExpectNearRigVec(MainAt(), {0.f, 10.f, -10.f}, 1e-5f, "the blend ends on the new camera");
  EXPECT_FLOAT_EQ(main->fieldOfView, 30.f) << "with its lens";

  // A second camera of the same priority, activated later, wins; switching it off hands back to
  // the overview, and switching that off hands back to the rig.
  VirtualCamera* tutorial = AddFixed("Tutorial", {5.f, 5.f, 5.f});
  engine.Seconds(1.f);
  EXPECT_EQ(brain().activeCamera(), tutorial);
  tutorial->gameObject().SetActive(false);
  engine.Seconds(1.f);
  EXPECT_EQ(brain().activeCamera(), overview);
  // Disabling the component must take the camera out just as switching off its object did for the
  // tutorial camera.
  overview->SetEnabled(false);
  engine.Frame();
  EXPECT_EQ(brain().activeCamera(), rig);
  EXPECT_TRUE(brain().blending());
  engine.Seconds(1.f);
  ExpectNearRigVec(MainAt(), rig->Pose().position, 1e-5f, "handed back to the rig");
  EXPECT_FLOAT_EQ(main->fieldOfView, rig->fieldOfView);

  // Switching the overview on again makes it the most recent once more.
  overview->SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(brain().activeCamera(), overview);
}

TEST_F(CameraRigTest, AHigherPriorityWinsOverALaterActivation) {
  VirtualCamera* high = AddFixed("High", {1.f, 1.f, 1.f});
  high->priority = 20;
  engine.Frame();
  AddFixed("Later", {2.f, 2.f, 2.f});
  engine.Frame();
  EXPECT_EQ(brain().activeCamera(), high);
  high->gameObject().SetActive(false);
  engine.Frame();
  // The rig is live as well, but of the two left with equal priority the one activated later wins.
  EXPECT_EQ(brain().activeCamera()->gameObject().name, "Later");
}

TEST_F(CameraRigTest, ASwitchDuringABlendStartsFromWhereTheViewIsWithoutAJump) {
  engine.Frame();
  VirtualCamera* a = AddFixed("A", {0.f, 10.f, -10.f});
  engine.Frame(10);
  ASSERT_TRUE(brain().blending());
  const glm::vec3 mid = MainAt();
  a->gameObject().SetActive(false);  // back to the rig before the blend is over
  engine.Frame();
  // The rig and A stand more than 16 units apart, so a step under 1 shows that the new blend
  // begins at the view on screen.
  EXPECT_LT(glm::distance(MainAt(), mid), 1.f) << "from the pose on screen, not from A";
  engine.Seconds(1.f);
  ExpectNearRigVec(MainAt(), rig->Pose().position, 1e-5f);
}

TEST_F(CameraRigTest, WithoutALiveVirtualCameraTheMainCameraIsLeftAlone) {
  rig->gameObject().SetActive(false);
  main->transform().localPosition = {1.f, 2.f, 3.f};
  engine.Frame(3);
  EXPECT_EQ(brain().activeCamera(), nullptr);
  // Exact equality again: with no camera to show, the brain must not write to the main camera at
  // all.
  EXPECT_EQ(MainAt(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(CameraRigTest, AFixedCameraCanLookAtATarget) {
  VirtualCamera* v = AddFixed("Looker", {10.f, 10.f, 5.f});
  v->lookAt = centre;
  engine.Frame();
  // The camera hangs right above the centre, so it looks along the world's vertical. An up vector
  // of (0, 1, 0) is parallel to that view and cannot fix the rotation by itself, yet the direction
  // must still come out right.
  ExpectNearRigVec(main->transform().forward(), {0.f, -1.f, 0.f}, 1e-5f, "straight down at the centre");
}

}  // namespace
}  // namespace hp::test
