// The gameplay camera controller on a small level scene: the level's start angles and camera
// group, swipes on the "rotate" area through the axis-input provider (and what blocks them),
// shake, the field-of-view limits and the level-1 swing.
#include "game/camera/gameplay_camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/input/touch_area.h"
#include "platform/render/components.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// What each test may vary in the scene that Build makes. The defaults give the full scene, and a
// test names only what it changes, as in Build({.withRig = false}).
struct CameraControllerOptions {
  bool cameraTurnedOn = true;
  bool withRig = true;
  bool tutorialDone = true;
};

// Holds the engine and plain pointers into the scene it builds. The pointers are null until Build
// has run, so each test calls Build first; rig and swing stay null when withRig is false. Build
// runs no frame itself, which leaves a test free to add objects or change fields before the first
// one.
class GameplayCamera : public ::testing::Test {
 protected:
  void Build(const CameraControllerOptions& o = {}) {
    Screen::SetSize(1080, 1920);  // a tenth of the height, 192 pixels, is one unit of swipe
    // Written before the scene is built, so the value is already there whenever a component first
    // reads it.
    if (o.tutorialDone) engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
    engine.BuildScene("Level Game", [&](Scene& s) {
      GameManager* gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
      gm->selectedLevel = 1;
      GameObject* cam = s.CreateObject("Main Camera");
      cam->tag = "MainCamera";
      main = cam->AddComponent<Camera>();
      if (o.withRig) {
        rig = s.CreateObject("Gameplay Rig")->AddComponent<FreeLookCamera>();
        // The gains turn swipe units into axis values: 192 pixels is one unit, which moves x by 10
        // and y by 0.1. The swipe tests' expected numbers rest on these two.
        rig->xAxis.gain = 10.f;
        rig->yAxis.gain = 0.1f;
        swing = s.CreateObject("Level 1 Rig")->AddComponent<FreeLookCamera>();
        // The tests expect the other rig to hold the view once the overview is over, so this one
        // is put at the bottom.
        swing->priority = 0;
      }
      auto* area = s.CreateObject("Rotate Area")->AddComponent<OnScreenTouchArea>();
      area->areaName = "rotate";
      area->overColliders = true;
      hero = s.CreateObject("Hero")->AddComponent<PlayerController>();
      hero->gameObject().tag = "Player";
      hero->isPlayer = true;
      tutorial = s.CreateObject("Tutorial")->AddComponent<TutorialScript>();
      GameObject* root = s.CreateObject("Level 1");
      root->transform().localPosition = {20.f, 0.f, 0.f};
      group = s.CreateObject("Cameras", root);
      // Off to begin with, so that finding it active later shows that the controller switched it
      // on.
      group->SetActive(false);
      GameObject* ov = s.CreateObject("Overview Camera", group);
      // Local to a level root that stands at x = 20, so in the world this camera is at (20, 10,
      // -10). A mix-up of local and world positions would show.
      ov->transform().localPosition = {0.f, 10.f, -10.f};
      overview = ov->AddComponent<VirtualCamera>();
      ctrl = s.CreateObject("Gameplay Camera")->AddComponent<GameplayCameraController>();
      ctrl->freeLookCamera = rig;
      ctrl->level1LookCamera = swing;
      ctrl->cameraTurnedOn = o.cameraTurnedOn;
      ctrl->minFov = 30.f;
      ctrl->maxFov = 60.f;
      // The share of the remaining distance to its target that the lens covers in a frame: from 90
      // toward 60 it goes to 75, then 67.5.
      ctrl->damping = 0.5f;
      // Degrees asked for by one unit of scroll.
      ctrl->sensitivity = 10.f;
      ctrl->speedToLerp = 2.f;
      // The table is indexed by level number. Level 1 is selected, so slot 1 is filled in and slot
      // 0 is left at its defaults.
      ctrl->cameras.resize(2);
      // The group, its overview camera, the rig's start values for x and y, and the seconds the
      // overview lasts.
      ctrl->cameras[1] = {group, ov, 30.f, 0.7f, 3.f};
    });
  }
  Input& input() { return engine->Module<Input>(); }
  CameraBrain& brain() { return engine->Module<CameraBrain>(); }
  // A drag of `dx`, `dy` pixels on empty screen during one frame, after a frame held still.
  void Swipe(float dx, float dy) {
    // Takes three frames in all, so anything that runs by the frame moves on by three. The finger
    // lifts where the drag ended, which adds no further movement.
    const glm::vec2 at{540.f, 960.f};
    input().PointerDown(at);
    engine.Frame();
    input().PointerMove(at + glm::vec2(dx, dy));
    engine.Frame();
    input().PointerUp(at + glm::vec2(dx, dy));
    engine.Frame();
  }

  TestEngine engine;
  Camera* main = nullptr;
  FreeLookCamera* rig = nullptr;
  FreeLookCamera* swing = nullptr;
  PlayerController* hero = nullptr;
  TutorialScript* tutorial = nullptr;
  GameObject* group = nullptr;
  VirtualCamera* overview = nullptr;
  GameplayCameraController* ctrl = nullptr;
};

TEST_F(GameplayCamera, TheLevelStartsAtItsAnglesOnItsOverviewCameraAndHandsBackToTheRig) {
  Build();
  engine.Frame();
  EXPECT_EQ(GameplayCameraController::instance.get(), ctrl);
  EXPECT_FLOAT_EQ(rig->xAxis.value, 30.f);
  EXPECT_FLOAT_EQ(rig->yAxis.value, 0.7f);
  EXPECT_TRUE(group->activeSelf());
  EXPECT_EQ(rig->follow.get(), group) << "the rig orbits the selected level";
  EXPECT_EQ(brain().activeCamera(), overview);
  EXPECT_EQ(main->transform().position(), overview->transform().position());

  // One frame has already run, so this reaches about 2.92 s of the 3 s overview, and the next 0.2
  // s carries it past the end.
  engine.Seconds(2.9f);
  EXPECT_TRUE(overview->gameObject().activeSelf());
  engine.Seconds(0.2f);
  EXPECT_FALSE(overview->gameObject().activeSelf());
  EXPECT_EQ(brain().activeCamera(), rig);
  // Time for the blend to finish; until then the main camera is still on its way to the rig's
  // pose.
  engine.Seconds(1.f);
  EXPECT_LT(glm::distance(main->transform().position(), rig->Pose().position), 1e-4f);
}

// A close-up made a plain Camera was switched on by its volume and changed nothing on the screen;
// a virtual camera of a higher priority than the rig takes the view, and back again.
TEST_F(GameplayCamera, AGroupsCloseUpTakesTheViewAsAVirtualCameraAndAPlainCameraIsReported) {
  Build();
  GameObject* plain = engine.world().activeScene()->CreateObject("Goal Camera", group);
  plain->AddComponent<Camera>();
  GameObject* closeUp = engine.world().activeScene()->CreateObject("Close Up", group);
  closeUp->transform().localPosition = {3.f, 4.f, -4.f};
  // Switched off before it gets its camera, so its higher priority does not take the view from the
  // overview at the start.
  closeUp->SetActive(false);
  auto* close = closeUp->AddComponent<VirtualCamera>();
  close->priority = 30;
  // Has to exist before the first frame, which is when the warning is logged.
  LogCapture log;
  engine.Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "/Level 1/Cameras/Goal Camera is a Camera, which never shows"));
  engine.Seconds(4.f);
  ASSERT_EQ(brain().activeCamera(), rig);
  closeUp->SetActive(true);
  engine.Seconds(1.f);
  EXPECT_EQ(brain().activeCamera(), close);
  EXPECT_LT(glm::distance(main->transform().position(), close->Pose().position), 1e-4f);
  closeUp->SetActive(false);
  engine.Seconds(1.f);
  EXPECT_EQ(brain().activeCamera(), rig);
}

TEST_F(GameplayCamera, WithTheCameraTurnedOffNoStartAnglesNoShakeNoZoomButSwipesStillTurnTheRig) {
  Build({.cameraTurnedOn = false});
  // Well above maxFov. If the limits were applied, a single frame would already bring it down to
  // 75.
  rig->fieldOfView = 90.f;
  engine.Frame();
  // The rig's own values, 0 and 0.5, where the level's table would have set 30 and 0.7.
  EXPECT_FLOAT_EQ(rig->xAxis.value, 0.f);
  EXPECT_FLOAT_EQ(rig->yAxis.value, 0.5f);
  EXPECT_TRUE(group->activeSelf()) << "the camera group is still shown";
  ctrl->StartShake();
  // Set directly, past the check in LerpLevel1CamToVisible, to show that the swing stays put even
  // when it is asked for.
  ctrl->lerpCamOne = true;
  engine.Frame(5);
  EXPECT_FLOAT_EQ(rig->fieldOfView, 90.f);
  EXPECT_FLOAT_EQ(rig->Noise(0)->amplitudeGain, 0.f);
  EXPECT_FLOAT_EQ(swing->xAxis.value, 0.f);
  // Gives the view to the rig at once instead of waiting out the 3 seconds. Later tests do the
  // same.
  overview->gameObject().SetActive(false);
  engine.Frame();
  Swipe(192.f, 0.f);
  EXPECT_NEAR(rig->xAxis.value, 10.f, 1e-4f);
}

// A swipe across a tenth of the screen height is one unit of the touch area's axis.
struct RigSwipeCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits only.
  const char* name;
  bool swipeAllowed;
  bool cannotRotate;
  bool turns;
};

class GameplayCameraSwipes : public GameplayCamera, public ::testing::WithParamInterface<RigSwipeCase> {};

TEST_P(GameplayCameraSwipes, SwipesTurnTheRigUnlessTheTutorialLocksItOrAPieceIsHeld) {
  const RigSwipeCase& c = GetParam();
  Build();
  engine.Frame();
  overview->gameObject().SetActive(false);
  engine.Frame();
  // Read after the start angles are in place, so the checks below measure only what the swipe
  // adds.
  const float x0 = rig->xAxis.value, y0 = rig->yAxis.value;
  tutorial->swipeAllowed = c.swipeAllowed;
  hero->cannotRotate = c.cannotRotate;
  // Pixels count downward, so a negative dy is a swipe up, and it raises the y axis.
  Swipe(192.f, -192.f);  // right and up
  if (c.turns) {
    EXPECT_NEAR(rig->xAxis.value, x0 + 10.f, 1e-4f);
    EXPECT_NEAR(rig->yAxis.value, y0 + 0.1f, 1e-4f);
  } else {
    EXPECT_FLOAT_EQ(rig->xAxis.value, x0);
    EXPECT_FLOAT_EQ(rig->yAxis.value, y0);
  }
  // Let go of the piece, or unlock the camera: the next swipe turns it.
  tutorial->swipeAllowed = true;
  hero->cannotRotate = false;
  // Read afresh, because the free case has already turned by 10. The next swipe is -384 / 192 = -2
  // units, or -20 at a gain of 10. A blocked swipe that had been saved up would spoil that sum.
  const float x1 = rig->xAxis.value;
  Swipe(-384.f, 0.f);
  EXPECT_NEAR(rig->xAxis.value, x1 - 20.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, GameplayCameraSwipes,
                         ::testing::Values(RigSwipeCase{"free", true, false, true},
                                           RigSwipeCase{"pieceHeld", true, true, false},
                                           RigSwipeCase{"tutorialLocked", false, false, false},
                                           RigSwipeCase{"both", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayCamera, OnlyTheTwoMouseAxesReadTheTouchArea) {
  Build();
  engine.Frame();
  const glm::vec2 at{540.f, 960.f};
  input().PointerDown(at);
  engine.Frame();
  input().PointerMove(at + glm::vec2(192.f, -384.f));
  engine.Frame();
  // Asked while the finger is still down, right after the frame that moved it. The results are raw
  // units without the rig's gain: 192 / 192 = 1 and, with the sign turned, 384 / 192 = 2.
  EXPECT_NEAR(ctrl->HandleAxisInputDelegate("Mouse X"), 1.f, 1e-5f);
  EXPECT_NEAR(ctrl->HandleAxisInputDelegate("Mouse Y"), 2.f, 1e-5f);
  // Names must match exactly, capitals included: "mouse x" reads 0 like an unknown axis.
  for (const char* name : {"Horizontal", "Vertical", "Mouse ScrollWheel", "mouse x", ""})
    EXPECT_EQ(ctrl->HandleAxisInputDelegate(name), 0.f) << name;
}

TEST_F(GameplayCamera, AShakeRunsItsDurationThenFallsQuietButStaysArmedUntilStopped) {
  Build();
  engine.Frame();
  overview->gameObject().SetActive(false);
  engine.Seconds(1.f);
  // Taken once the blend from the overview is over; otherwise the camera's own travel would pass
  // for shaking.
  const glm::vec3 rest = main->transform().position();
  ctrl->StartShake();
  engine.Frame(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(rig->Noise(i)->amplitudeGain, 1.2f);
    EXPECT_FLOAT_EQ(rig->Noise(i)->frequencyGain, 2.f);
  }
  EXPECT_GT(glm::distance(main->transform().position(), rest), 1e-4f) << "the view shakes";
  // About 0.38 s since the start, past the shake's duration. The second run below is still shaking
  // at 0.2 s, so the two checks bracket that duration.
  engine.Seconds(0.35f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(rig->Noise(i)->amplitudeGain, 0.f);
    EXPECT_FLOAT_EQ(rig->Noise(i)->frequencyGain, 2.f) << "left at the shake's value";
  }
  EXPECT_TRUE(ctrl->canShake);
  // The view is still, back at rest.
  engine.Frame();
  EXPECT_EQ(main->transform().position(), rest);
  // Again from the start: the full duration.
  ctrl->StartShake();
  // The flag was still set from the first run, so this also shows that starting again resets the
  // time already spent.
  engine.Seconds(0.2f);
  EXPECT_FLOAT_EQ(rig->Noise(1)->amplitudeGain, 1.2f);
  ctrl->StopShake();
  EXPECT_FALSE(ctrl->canShake);
  // Checked with no frame in between: stopping silences the noise within the call itself.
  EXPECT_FLOAT_EQ(rig->Noise(1)->amplitudeGain, 0.f);
}

TEST_F(GameplayCamera, WithoutARigTheGroupAndOverviewAreStillHandledAndNothingElseHappens) {
  Build({.withRig = false});
  // Called before the first frame and with both rig references null; neither may bring the
  // controller down.
  ctrl->StartShake();
  engine.Frame();
  EXPECT_TRUE(group->activeSelf());
  engine.Seconds(3.1f);
  EXPECT_FALSE(overview->gameObject().activeSelf());
  ctrl->StopShake();
  EXPECT_FALSE(ctrl->canShake);
}

TEST_F(GameplayCamera, TheFieldOfViewEasesIntoItsLimitsByAFractionPerFrame) {
  Build();
  engine.Frame();
  rig->fieldOfView = 90.f;
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 75.f) << "half way to 60";
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 67.5f);
  rig->fieldOfView = 40.f;
  input().Scroll(1.f);  // +10 wanted
  engine.Frame();
  // The target is 40 + 10 = 50, and half the way there is 45.
  EXPECT_FLOAT_EQ(rig->fieldOfView, 45.f);
  input().Scroll(-5.f);  // -50 wanted, held at 30
  engine.Frame();
  // 45 - 50 would be -5, so the target is held at 30, and half way from 45 is 37.5.
  EXPECT_FLOAT_EQ(rig->fieldOfView, 37.5f);
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 37.5f) << "inside the limits and no scroll: left alone";
}

TEST_F(GameplayCamera, APinchMovesTheLensWithTheFingersAndStopsAtTheLimits) {
  Build();
  engine.Frame();
  rig->fieldOfView = 50.f;
  input().PointerDown({400, 900});
  input().SecondTouchDown({600, 900});
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 50.f) << "fingers that land zoom nothing";
  // Spread to half again as far apart: what shows is half again as large.
  input().PointerMove({350, 900});
  input().SecondTouchMove({650, 900});
  engine.Frame();
  // Size on the screen goes with one over the tangent of half the angle. The fingers go from 200
  // to 300 pixels apart, so that tangent is divided by 1.5 and the lens lands near 34.5 degrees,
  // inside the limits. A pinch acts in full in its frame, without the damping that scrolling has.
  const float tan50 = std::tan(glm::radians(25.f));
  EXPECT_NEAR(std::tan(glm::radians(rig->fieldOfView) * 0.5f), tan50 / 1.5f, 1e-4f);
  // Far apart: held at the closest limit; then pinched shut: held at the widest.
  input().PointerMove({0, 900});
  input().SecondTouchMove({1000, 900});
  engine.Frame();
  // From 300 to 1000 pixels apart would ask for about 21 degrees, so the lower limit holds it.
  EXPECT_FLOAT_EQ(rig->fieldOfView, 30.f);
  input().PointerMove({495, 900});
  input().SecondTouchMove({505, 900});
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 60.f);
  input().SecondTouchUp({505, 900});
  input().PointerUp({495, 900});
  engine.Frame();
  engine.Frame();
  EXPECT_FLOAT_EQ(rig->fieldOfView, 60.f) << "let go, the lens stays";
}

TEST_F(GameplayCamera, TheLevelOneSwingEasesTowardSeventyOneAndStopsAtSeventy) {
  Build({.tutorialDone = false});
  engine.Frame();
  ctrl->LerpLevel1CamToVisible();
  EXPECT_FALSE(ctrl->lerpCamOne) << "only once the last tap tutorial is done";
  engine.prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
  ctrl->LerpLevel1CamToVisible();
  ASSERT_TRUE(ctrl->lerpCamOne);
  float last = swing->xAxis.value;
  int frames = 0;
  // The frame cap keeps a swing that fails to finish from hanging the test.
  while (ctrl->lerpCamOne && frames < 1000) {
    engine.Frame();
    ++frames;
    // The flag drops in the very frame that reaches 70, so while it is still set the value must be
    // below that. Easing toward 70 itself would only creep up on it, which is why the target lies
    // a little beyond.
    if (ctrl->lerpCamOne) {
      EXPECT_LT(swing->xAxis.value, 70.f);
    }
    EXPECT_GE(swing->xAxis.value, last);
    last = swing->xAxis.value;
  }
  EXPECT_FALSE(ctrl->lerpCamOne);
  EXPECT_GE(swing->xAxis.value, 70.f);
  EXPECT_LT(swing->xAxis.value, 71.f);
  engine.Frame(10);
  EXPECT_FLOAT_EQ(swing->xAxis.value, last) << "and stays there";
}

TEST_F(GameplayCamera, OnceTheControllerIsGoneRigsReadTheEngineAxesAgain) {
  Build();
  engine.Frame();
  overview->gameObject().SetActive(false);
  // Left locked through the swipe below: a provider that outlived its controller would answer 0
  // and the rig would stand still.
  tutorial->swipeAllowed = false;  // locked: the controller's provider reads 0
  engine.Frame();
  Destroy(ctrl->gameObject());
  // Lets the destruction take effect. From here on ctrl must not be used.
  engine.Frame();
  const float x0 = rig->xAxis.value;
  Swipe(192.f, 0.f);
  EXPECT_NEAR(rig->xAxis.value, x0 + 10.f, 1e-4f) << "the engine's \"Mouse X\", not the dead controller";
}

TEST_F(GameplayCamera, TheTutorialsTapStepEasesTheRigTowardItsFixedViewUntilItIsCleared) {
  Build({.tutorialDone = false});
  engine.Frame();
  overview->gameObject().SetActive(false);
  tutorial->speedToLerp = 3.f;
  rig->xAxis.value = 40.f;
  rig->yAxis.value = 0.2f;
  tutorial->lerpCam = true;
  engine.Frame();
  // Speed times the length of a frame, 3 / 60 = 0.05 of what remains. So x goes from 40 to 37.975
  // and y from 0.2 to 0.2285.
  const float t = 3.f / 60.f;
  EXPECT_NEAR(rig->xAxis.value, 40.f + (-0.5f - 40.f) * t, 1e-4f);
  EXPECT_NEAR(rig->yAxis.value, 0.2f + (0.77f - 0.2f) * t, 1e-5f);
  // Some 300 frames at 0.95 each leave almost nothing of the distance, well within the tolerances
  // below.
  engine.Seconds(5.f);
  EXPECT_NEAR(rig->xAxis.value, -0.5f, 0.01f);
  EXPECT_NEAR(rig->yAxis.value, 0.77f, 0.001f);
  tutorial->lerpCam = false;
  // Moved well away from the fixed view, so that any easing still running would show within the
  // ten frames.
  rig->xAxis.value = 10.f;
  engine.Frame(10);
  EXPECT_FLOAT_EQ(rig->xAxis.value, 10.f) << "stopped";
}

}  // namespace
}  // namespace hp::test
