// The orbit camera, the gyroscope tilt, the look-at and the camera shake on scenes of a few
// objects.
#include "game/camera/view_effects.h"

#include <gtest/gtest.h>

#include "game/camera/camera_rotate.h"
#include "platform/input/input.h"
#include "platform/services/gyroscope.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Google Test builds a new fixture for each test, so every test has its own engine and scene. The
// constructor makes the scene before a test body runs, because scene() dereferences the active
// scene without a null check.
class ViewEffects : public ::testing::Test {
 protected:
  Scene& scene() { return *engine.world().activeScene(); }
  Input& input() { return engine->Module<Input>(); }
  TestEngine engine;
  ViewEffects() { engine.NewScene(); }
};

// ---- CameraRotate ---------------------------------------------------------------------------

TEST(CameraRotateClamp, WrapsOneTurnThenClamps) {
  // A full turn is taken off or added once, and only strictly beyond 360 degrees. So -400 becomes
  // -40, while -800 becomes -440 and is clamped to -80. Exactly -360 is not wrapped at all and
  // clamps to -80 rather than giving 0.
  const struct {
    float angle, expected;
  } rows[] = {{-400.f, -40.f}, {400.f, 40.f},   {-370.f, -10.f}, {370.f, 10.f},  {-100.f, -80.f},
              {100.f, 80.f},   {-800.f, -80.f}, {30.f, 30.f},    {-360.f, -80.f}};
  for (const auto& r : rows) EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(r.angle, -80.f, 80.f), r.expected) << r.angle;
}

TEST_F(ViewEffects, WithoutATargetTheOrbitCameraMakesOneFiveUnitsAheadAndCirclesIt) {
  GameObject* cam = scene().CreateObject("Orbit Camera");
  cam->transform().localPosition = {1.f, 2.f, 3.f};
  auto* orbit = cam->AddComponent<CameraRotate>();
  // No frame has run yet: the target must already exist when AddComponent returns. It lies five
  // units along +z from the camera, at (1, 2, 8).
  ASSERT_TRUE(orbit->targetObject);
  EXPECT_EQ(orbit->targetObject->name, "Cam Target");
  const glm::vec3 target = orbit->targetObject->transform().position();
  EXPECT_LT(glm::distance(target, glm::vec3(1.f, 2.f, 8.f)), 1e-5f);
  // Three seconds outlast the idle wait of fifty frames, so the distance is measured after the
  // camera has really been circling.
  engine.Seconds(3.f);  // turntable mode: turning by itself
  EXPECT_NEAR(glm::distance(cam->transform().position(), target), 5.f, 1e-3f);
  EXPECT_EQ(engine.world().FindPath("/Cam Target"), orbit->targetObject.get()) << "made once, not per Init";
}

TEST_F(ViewEffects, OneSecondAfterStartTheSmallestDistanceIsThree) {
  auto* orbit = scene().CreateObject("Orbit Camera")->AddComponent<CameraRotate>();
  // The value set here holds until the one-second mark and is then overwritten with 3, so 0.9 s
  // and 1.1 s bracket the change.
  orbit->minDistance = 1.5f;
  engine.Seconds(0.9f);
  EXPECT_FLOAT_EQ(orbit->minDistance, 1.5f);
  engine.Seconds(0.2f);
  EXPECT_FLOAT_EQ(orbit->minDistance, 3.f);
}

TEST_F(ViewEffects, TheFingerTurnsTheManualOrbitButNeverBeyondEightyDegreesOfPitch) {
  auto* orbit = scene().CreateObject("Orbit Camera")->AddComponent<CameraRotate>();
  // Zero selects manual mode, which keeps the turntable from adding to the yaw that the drag is
  // measured by.
  orbit->rotateOnOff = 0.f;
  engine.Frame();
  glm::vec2 at{540.f, 1800.f};
  input().PointerDown(at);
  engine.Frame();
  // The drag adds up to 6000 pixels right and 18000 up, far off the screen. The limits are checked
  // after every frame, so a brief overshoot would fail too.
  for (int i = 0; i < 30; ++i) {
    at += glm::vec2(200.f, -600.f);  // right and far up
    input().PointerMove(at);
    engine.Frame();
    EXPECT_GE(orbit->pitch(), -80.f);
    EXPECT_LE(orbit->pitch(), 80.f);
  }
  EXPECT_FLOAT_EQ(orbit->pitch(), -80.f) << "dragging up pitches down to the limit";
  EXPECT_GT(orbit->yaw(), 100.f) << "the yaw has no limit";
  // This moves 54000 pixels down, three times the way up, which is enough to cross the whole range
  // from -80 to 80.
  for (int i = 0; i < 60; ++i) {
    at += glm::vec2(0.f, 900.f);
    input().PointerMove(at);
    engine.Frame();
  }
  EXPECT_FLOAT_EQ(orbit->pitch(), 80.f);
}

TEST_F(ViewEffects, TheTurntableStartsOnTheFiftyFirstFrameWithoutAFinger) {
  auto* orbit = scene().CreateObject("Orbit Camera")->AddComponent<CameraRotate>();
  const float yaw0 = orbit->yaw();
  int firstTurn = 0;
  // The loop ends at the first change of yaw. If the camera never turns, firstTurn stays 0 and the
  // check below fails.
  for (int frame = 1; frame <= 60 && !firstTurn; ++frame) {
    engine.Frame();
    if (orbit->yaw() != yaw0) firstTurn = frame;
  }
  EXPECT_EQ(firstTurn, 51);
  // In manual mode the idle timer runs but never turns the camera.
  auto* manual = scene().CreateObject("Manual Camera")->AddComponent<CameraRotate>();
  manual->rotateOnOff = 0.f;
  const float m0 = manual->yaw();
  engine.Seconds(3.f);
  EXPECT_FLOAT_EQ(manual->yaw(), m0);
}

TEST_F(ViewEffects, StartRotationSwitchesBetweenTheModesAndLeavesValuesInBetween) {
  auto* orbit = scene().CreateObject("Orbit Camera")->AddComponent<CameraRotate>();
  // Values of 1 and above become 0, and values of 0 and below become 1. A value strictly between,
  // such as 0.5, matches neither case and stays.
  const struct { float before, after; } rows[] = {{1.f, 0.f}, {2.f, 0.f}, {0.f, 1.f}, {-1.f, 1.f}, {0.5f, 0.5f}};
  for (const auto& r : rows) {
    orbit->rotateOnOff = r.before;
    orbit->StartRotation();
    EXPECT_FLOAT_EQ(orbit->rotateOnOff, r.after) << r.before;
  }
  // ZoomIn takes averageDistance over as the new maxDistance.
  orbit->averageDistance = 7.f;
  orbit->ZoomIn();
  EXPECT_FLOAT_EQ(orbit->maxDistance, 7.f);
}

TEST_F(ViewEffects, ScrollingZoomsWithinTheDistanceLimits) {
  auto* orbit = scene().CreateObject("Orbit Camera")->AddComponent<CameraRotate>();
  engine.Frame();
  input().Scroll(-100.f);  // out, far past the largest distance
  engine.Frame();
  // The target distance is limited in the same frame as the scroll, while the actual distance only
  // starts easing from 5 toward it.
  EXPECT_FLOAT_EQ(orbit->targetDistance(), 20.f);
  EXPECT_GT(orbit->distance(), 5.f);
  EXPECT_LT(orbit->distance(), 20.f) << "eased, not jumped";
  input().Scroll(100.f);
  engine.Frame();
  EXPECT_FLOAT_EQ(orbit->targetDistance(), orbit->minDistance);
}

// ---- Gyroscope ------------------------------------------------------------------------------

class FixedRateGyroscope : public GyroscopeSource {
 public:
  // The source keeps pointers to the test's own variables, so the test can change the rate and
  // read the switch after the module has taken ownership of the source.
  explicit FixedRateGyroscope(glm::vec3* rate, bool* enabled) : rate_(rate), enabled_(enabled) {}
  void SetEnabled(bool on) override { *enabled_ = on; }
  glm::vec3 RotationRateUnbiased() const override { return *rate_; }

 private:
  glm::vec3* rate_;
  bool* enabled_;
};

TEST_F(ViewEffects, TheTiltFollowsThePhoneButNeverLeavesItsLimits) {
  glm::vec3 rate{0.f};
  bool sensorOn = false;
  // The source goes in before the component is added, so that the component's switching on of the
  // sensor shows in sensorOn.
  engine->Module<DeviceGyroscope>().SetSource(std::make_unique<FixedRateGyroscope>(&rate, &sensorOn));
  GameObject* prop = scene().CreateObject("Prop");
  prop->transform().localRotation = glm::quat(glm::radians(glm::vec3(10.f, 150.f, 0.f)));
  auto* tilt = prop->AddComponent<Gyroscope>();
  tilt->limitx = 5.f;
  tilt->limity = 8.f;
  engine.Frame();
  EXPECT_TRUE(sensorOn);
  auto angleTo = [&](glm::vec3 euler) {
    const glm::quat want = glm::quat(glm::radians(euler));
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the dot product just above 1, where acos would give NaN, hence the minimum.
    return glm::degrees(2.f * std::acos(glm::min(1.f, std::abs(glm::dot(prop->transform().localRotation, want)))));
  };
  EXPECT_LT(angleTo({10.f, 150.f, 0.f}), 0.01f) << "no rate: no tilt";

  // Each frame adds -0.2 times the rate: -5 gives +1 degree and 10 gives -2. The limits count from
  // the starting rotation, so x stays within 10 ± 5 and y within 150 ± 8.
  rate = {-5.f, 10.f, 0.f};  // +1 degree a frame about x, -2 about y
  engine.Frame();
  EXPECT_LT(angleTo({11.f, 148.f, 0.f}), 0.01f);
  engine.Frame(30);
  EXPECT_LT(angleTo({15.f, 142.f, 0.f}), 0.01f) << "held at the limits";
  rate = {50.f, -50.f, 0.f};
  engine.Frame(30);
  EXPECT_LT(angleTo({5.f, 158.f, 0.f}), 0.01f) << "and at the other ends";
}

TEST_F(ViewEffects, WithoutASensorTheRatesAreZero) {
  DeviceGyroscope& g = engine->Module<DeviceGyroscope>();
  g.SetEnabled(true);
  EXPECT_EQ(g.rotationRateUnbiased(), glm::vec3(0.f));
  GameObject* prop = scene().CreateObject("Prop");
  // The open limit on x leaves room for a tilt, so a rate other than zero would show in the
  // rotation.
  prop->AddComponent<Gyroscope>()->limitx = 10.f;
  engine.Frame(10);
  EXPECT_EQ(prop->transform().localRotation, glm::quat(1.f, 0.f, 0.f, 0.f));
}

// ---- LookAtCameraScript, CameraShake --------------------------------------------------------

TEST_F(ViewEffects, ALabelKeepsFacingItsTargetWithTheWorldUp) {
  GameObject* label = scene().CreateObject("Label");
  GameObject* cam = scene().CreateObject("Camera");
  label->AddComponent<LookAtCameraScript>()->objectToLookAt = cam;
  // The label stays at the origin, so the normalized camera position is the expected forward
  // direction. The third position is also raised, which makes the label pitch while its right axis
  // must stay level.
  for (glm::vec3 at : {glm::vec3(0.f, 0.f, 10.f), glm::vec3(10.f, 0.f, 0.f), glm::vec3(-3.f, 4.f, -5.f)}) {
    cam->transform().localPosition = at;
    engine.Frame();
    const glm::vec3 f = label->transform().forward();
    EXPECT_LT(glm::distance(f, glm::normalize(at)), 1e-5f);
    EXPECT_NEAR((label->transform().rotation() * glm::vec3(1.f, 0.f, 0.f)).y, 0.f, 1e-5f) << "no roll";
  }
}

TEST_F(ViewEffects, AShakeJittersWithinItsAmountAndPutsTheObjectBackExactly) {
  GameObject* cam = scene().CreateObject("Camera");
  cam->transform().localPosition = {1.f, 2.f, 3.f};
  auto* shake = cam->AddComponent<CameraShake>();
  EXPECT_EQ(shake->camTransform.get(), cam) << "its own object when left empty";
  shake->shakeAmount = 0.5f;
  shake->decreaseFactor = 2.f;
  shake->shakeDuration = 0.5f;  // a quarter of a second at twice the speed
  int moved = 0, frames = 0;
  // Each frame uses up 2/60 of the 0.5, which makes 15 frames, give or take one for rounding. The
  // cap of 100 ends the loop if the duration never runs down.
  while (shake->shakeDuration > 0.f && frames < 100) {
    engine.Frame();
    ++frames;
    const float d = glm::distance(cam->transform().localPosition, glm::vec3(1.f, 2.f, 3.f));
    EXPECT_LE(d, 0.5f + 1e-5f);
    if (d > 0.f) ++moved;
  }
  EXPECT_NEAR(frames, 15, 1);
  EXPECT_GT(moved, 10);
  // The position is restored in a frame that starts with the duration used up, so one more is
  // needed after the loop. The duration must then be exactly 0, even if the last subtraction went
  // below it.
  engine.Frame();
  EXPECT_EQ(cam->transform().localPosition, glm::vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(shake->shakeDuration, 0.f);

  GameObject* panel = scene().CreateObject("Panel");
  panel->SetActive(false);
  // The path must also find an object that is switched off, since the panel is inactive when it is
  // looked up.
  shake->buttonactivatePath("/Panel");
  EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace hp::test
