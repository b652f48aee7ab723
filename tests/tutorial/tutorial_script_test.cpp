// The tutorial sequencer on a level scene built in code: each step's wait and flags, waiting
// shows that a hide or a later step cancels, the per-step keys, the ways the tutorial ends, and
// the first item level's two-part hint.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/flow/pref_keys.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

class TutorialSteps : public FlowTest {
 public:  // the tables' cases play on the fixture
  using FlowTest::engine;
  using FlowTest::scene;
  // Level `level` on the install as it stands, one hint object per set, every wait 0.5 s.
  void Open(int level = 1) {
    // The scene has to exist first: the objects below are created in it, and the script they are
    // handed to comes from it.
    Build({.level = level});
    Scene& s = *engine().world().activeScene();
    for (const char* name : {"swipe", "tap", "tap2", "bargain", "vDrag", "hTap", "hDrag", "final"})
      hint[name] = s.CreateObject(name);
    for (const char* name : {"puzzleCam", "vDragCam", "hTapCam", "finalCam"}) cam[name] = s.CreateObject(name);
    // Everything starts switched off, so an object found active later was switched on by the
    // script or by the case itself.
    for (auto& [name, go] : hint) go->SetActive(false);
    for (auto& [name, go] : cam) go->SetActive(false);
    t = scene.tutorial;
    t->cameraSwipeTutorialObjects = {hint["swipe"]};
    t->tapTutorialObjects = {hint["tap"]};
    t->tap2TutorialObjects = {hint["tap2"]};
    t->bargainTutorialObjects = {hint["bargain"]};
    t->verticleDragTutorialObjects = {hint["vDrag"]};
    t->horizontalTapTutorialObjects = {hint["hTap"]};
    t->horizontalDragTutorialObjects = {hint["hDrag"]};
    t->finalTapTutorialObjects = {hint["final"]};
    t->playerPuzzleCam = cam["puzzleCam"];
    t->tutorialVerticleDragCam = cam["vDragCam"];
    t->tutorialHorizontalTapCam = cam["hTapCam"];
    t->finalHorizontalTapCam = cam["finalCam"];
    // One short wait for all steps keeps the timings simple: 0.2 s is always inside it, 0.6 s
    // always past it.
    t->cameraTutorialWait = t->tapTutorialWait = t->bargainTutorialWait = t->verticlePillarDragTutorialWait =
        t->horizontalTapTutorialWait = t->horizontalPillarDragTutorialWait = t->finalTapTutorialWait = 0.5f;
    // The script gets its first frame only after its object lists, cameras and waits are filled
    // in.
    engine().Frame();
  }
  // Shows are started by their callers as routines of their own.
  void Run(Routine r) { scene.spawn->StartRoutine(std::move(r)); }
  // The map is walked in key order, so the names come back alphabetically whatever order the hints
  // appeared in. Comparing the whole list also catches a hint that should have gone.
  std::vector<std::string> ShownHints() {
    std::vector<std::string> on;
    for (auto& [name, go] : hint)
      if (go->activeSelf()) on.push_back(name);
    return on;
  }

  // Open assigns the pointer and every map entry again under the same keys, so a loop can reopen
  // the level without clearing anything.
  TutorialScript* t = nullptr;
  std::map<std::string, GameObject*> hint, cam;
};

using Hints = std::vector<std::string>;

TEST_F(TutorialSteps, EachStepShowsItsHintsAfterItsOwnWaitAndSetsItsFlagWhereItShould) {
  struct Case {
    const char* step;
    // Pointers to members let one loop body change the wait and read the flag of whichever step
    // the row names.
    float TutorialScript::*wait;
    std::function<Routine(TutorialScript&)> show;
    const char* hint;
    bool TutorialScript::*flag;  // the flag the show sets, or null
    bool flagAtOnce;             // set before the wait rather than after it
  };
  // Horizontal tap is the one row whose flag is up before its wait ends. Bargain and final tap
  // name no flag, so the loop checks only their hints.
  const std::vector<Case> cases = {
      {"swipe", &TutorialScript::cameraTutorialWait, [](TutorialScript& s) { return s.ShowCamerSwipeTutorial(); },
       "swipe", &TutorialScript::swipeAllowed, false},
      {"tap", &TutorialScript::tapTutorialWait, [](TutorialScript& s) { return s.ShowTapTutorial(); }, "tap",
       &TutorialScript::tapTutorialShown, false},
      {"bargain", &TutorialScript::bargainTutorialWait, [](TutorialScript& s) { return s.ShowBarginTutorial(); },
       "bargain", nullptr, false},
      {"vertical drag", &TutorialScript::verticlePillarDragTutorialWait,
       [](TutorialScript& s) { return s.ShowVerticleDragTutorial(); }, "vDrag",
       &TutorialScript::verticlePillarDragTutorialShown, false},
      {"horizontal tap", &TutorialScript::horizontalTapTutorialWait,
       [](TutorialScript& s) { return s.ShowHorizontalTapTutorial(); }, "hTap",
       &TutorialScript::horizontalTapTutorialShown, true},
      {"horizontal drag", &TutorialScript::horizontalPillarDragTutorialWait,
       [](TutorialScript& s) { return s.ShowHorizontalDragTutorial(); }, "hDrag",
       &TutorialScript::horizontalPillarDragTutorialShown, false},
      {"final tap", &TutorialScript::finalTapTutorialWait, [](TutorialScript& s) { return s.ShowFinalTapTutorial(); },
       "final", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    NewRun();
    Open();
    t->*c.wait = 0.8f;  // its own wait, not another step's
    Run(c.show(*t));
    // 0.75 s is past the 0.5 s the other steps have and short of this step's 0.8 s. A show that
    // read the wrong wait would already be visible here.
    engine().Seconds(0.75f);
    EXPECT_EQ(ShownHints(), Hints{});
    if (c.flag) {
      // Inside the wait the flag must equal flagAtOnce: true for horizontal tap, false for the
      // other rows that have a flag.
      EXPECT_EQ(t->*c.flag, c.flagAtOnce);
    }
    // This brings the total to 0.85 s, just past the 0.8 s wait.
    engine().Seconds(0.1f);
    EXPECT_EQ(ShownHints(), Hints{c.hint});
    if (c.flag) {
      EXPECT_TRUE(t->*c.flag);
    }
  }
}

TEST_F(TutorialSteps, TheCamerasChangeHandsAsTheStepsStartAndEnd) {
  Open();
  // Open leaves every camera off, so the player's camera is switched on by hand to give the first
  // step something to take over from.
  cam["puzzleCam"]->SetActive(true);
  // Lists every active camera, so each check below also proves that the previous one was switched
  // off.
  auto live = [&] {
    std::vector<std::string> on;
    for (auto& [name, go] : cam)
      if (go->activeSelf()) on.push_back(name);
    return on;
  };
  // No frame runs between starting the show and the check, so the camera change must happen in the
  // part of the routine that runs before its first wait.
  Run(t->ShowVerticleDragTutorial());
  EXPECT_EQ(live(), Hints{"vDragCam"}) << "at once, before the wait";
  Run(t->ShowHorizontalTapTutorial());
  EXPECT_EQ(live(), Hints{"hTapCam"});
  // The final camera comes on through the hide, not through a show, and it takes over although the
  // two earlier shows are still waiting.
  t->HideFinalTapTutorial();
  EXPECT_EQ(live(), Hints{"finalCam"});
}

TEST_F(TutorialSteps, AHideOrTheNextStepCancelsAShowStillWaiting) {
  struct Case {
    const char* what;
    // Each play receives the fixture so that a lambda without captures can reach Run, the engine
    // and the script.
    std::function<void(TutorialSteps&)> play;  // starts with a show still waiting
    Hints shownAtTheEnd;
  };
  const std::vector<Case> cases = {
      {"hidden during its wait",
       [](TutorialSteps& f) {
         // The hide comes 0.2 s into a 0.5 s wait. Without a cancel the hint would still appear
         // 0.3 s later, with nothing left to hide it.
         f.Run(f.t->ShowVerticleDragTutorial());
         f.engine().Seconds(0.2f);
         f.t->HideVerticleDragTutorial();
       },
       {}},
      {"the next volume reached during its wait",
       [](TutorialSteps& f) {
         f.Run(f.t->ShowVerticleDragTutorial());
         f.engine().Seconds(0.2f);
         f.t->HideVerticleDragTutorial();
         f.Run(f.t->ShowHorizontalTapTutorial());
       },
       {"hTap"}},
      {"a later show alone",
       [](TutorialSteps& f) {
         // No hide is called here: starting the final tap must by itself cancel the horizontal
         // drag still waiting.
         f.Run(f.t->ShowHorizontalDragTutorial());
         f.engine().Seconds(0.2f);
         f.Run(f.t->ShowFinalTapTutorial());
       },
       {"final"}},
      {"the bunny reached before the tap hint showed",
       [](TutorialSteps& f) {
         f.Run(f.t->ShowTapTutorial());
         f.engine().Seconds(0.2f);
         f.t->HideTapTutorial();
         f.Run(f.t->ShowBarginTutorial());
       },
       {"bargain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    Open();
    c.play(*this);
    // Two seconds outlast every wait, so a show that was not cancelled would be in the list by
    // now.
    engine().Seconds(2.f);
    EXPECT_EQ(ShownHints(), c.shownAtTheEnd);
  }
}

TEST_F(TutorialSteps, AStepsOwnKeyHidesOnlyItsHintsAndItsFlagsStillAdvance) {
  struct Case {
    const char* key;
    std::function<Routine(TutorialScript&)> show;
    bool TutorialScript::*flag;
  };
  // Only steps with both a key of their own and a flag are listed, which leaves out bargain and
  // the final tap.
  const std::vector<Case> cases = {
      {keys::kCameraSwipeTutorial, [](TutorialScript& s) { return s.ShowCamerSwipeTutorial(); },
       &TutorialScript::swipeAllowed},
      {keys::kTapTutorial, [](TutorialScript& s) { return s.ShowTapTutorial(); }, &TutorialScript::tapTutorialShown},
      {keys::kVerticleDragTutorial, [](TutorialScript& s) { return s.ShowVerticleDragTutorial(); },
       &TutorialScript::verticlePillarDragTutorialShown},
      {keys::kTapHorizontalTutorial, [](TutorialScript& s) { return s.ShowHorizontalTapTutorial(); },
       &TutorialScript::horizontalTapTutorialShown},
      {keys::kHorizontalDragTutorial, [](TutorialScript& s) { return s.ShowHorizontalDragTutorial(); },
       &TutorialScript::horizontalPillarDragTutorialShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    NewRun();
    // The key is written before the level opens, so it is in place whether the script reads it at
    // its start or when the show runs.
    prefs().SetString(c.key, keys::kDone);
    Open();
    Run(c.show(*t));
    engine().Seconds(1.f);
    EXPECT_EQ(ShownHints(), Hints{});
    // The flag must go up even though no hint appeared, so a step already done still counts as
    // shown or allowed.
    EXPECT_TRUE(t->*c.flag);
    EXPECT_FALSE(t->lerpCam) << "no easing toward a hint that is not shown";
  }
}

TEST_F(TutorialSteps, EveryWayOutOfTheFirstLevelSavesTheTutorialAsDone) {
  struct Case {
    const char* what;
    std::function<void(TutorialSteps&)> end;
    // The camera expected to be active at the end, or null where none may be.
    const char* liveCamera;
  };
  const std::vector<Case> cases = {
      {"the final tap", [](TutorialSteps& f) { f.t->HideFinalTapTutorial(); }, "finalCam"},
      {"the level completed with a step still showing", [](TutorialSteps& f) { f.scene.outcome->LevelComplete(); },
       "finalCam"},
      {"the skip button", [](TutorialSteps& f) { f.t->SkipTutorial(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    Open();
    // Sets up both things an ending has to clear: after 1 s the vertical drag hint is visible, and
    // then a horizontal tap show is left inside its wait.
    Run(t->ShowVerticleDragTutorial());
    engine().Seconds(1.f);
    ASSERT_EQ(ShownHints(), Hints{"vDrag"});
    Run(t->ShowHorizontalTapTutorial());  // a show waiting too
    c.end(*this);
    // One second is longer than the 0.5 s wait, so the empty hint list below also proves that the
    // waiting show was cancelled.
    engine().Seconds(1.f);
    EXPECT_EQ(prefs().GetString(keys::kTapFinalTutorial), keys::kDone);
    EXPECT_EQ(ShownHints(), Hints{});
    // The null test must come first, because comparing a string with a null pointer is undefined.
    // With null, every camera is expected to be off.
    for (auto& [name, go] : cam) EXPECT_EQ(go->activeSelf(), c.liveCamera && name == c.liveCamera) << name;
    EXPECT_TRUE(t->finalTapTutorialShown);
    EXPECT_TRUE(t->swipeAllowed);
    // Nothing more can start: every flag is up.
    for (bool flag :
         {t->camTutorialShown, t->tapTutorialShown, t->bargainTutorialShown, t->verticlePillarDragTutorialShown,
          t->horizontalTapTutorialShown, t->horizontalPillarDragTutorialShown})
      EXPECT_TRUE(flag);
  }
}

TEST_F(TutorialSteps, TheEndOfTheTutorialIsLeftAloneWhereItDoesNotRun) {
  // Level 2, and level 1 once done: the goal's call and the completion change no camera.
  for (bool done : {false, true}) {
    SCOPED_TRACE(done ? "level 1 done" : "level 2");
    NewRun();
    // Level 1 needs the key before it opens; level 2 runs without it, to show that the level
    // number alone keeps the ending quiet.
    if (done) prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
    Open(done ? 1 : 2);
    t->HideFinalTapTutorial();
    scene.outcome->LevelComplete();
    EXPECT_FALSE(cam["finalCam"]->activeSelf());
    // Level 1 still has the key written above, while level 2 must not have gained one.
    EXPECT_EQ(prefs().HasKey(keys::kTapFinalTutorial), done);
  }
}

// The index picks the hint set: 0 shows "tap", 1 shows "tap2". Each of the first two hides raises
// it by one, and the third leaves it at 2.
TEST_F(TutorialSteps, TheTapIndexMovesOnOncePerTapStepAndThenOnlyStopsTheEasing) {
  Open();
  Run(t->ShowTapTutorial());
  engine().Seconds(0.6f);
  EXPECT_TRUE(t->lerpCam);
  t->HideTapTutorial();
  EXPECT_EQ(t->tapTutorialIndex, 1);
  Run(t->ShowTapTutorial());
  engine().Seconds(0.6f);
  EXPECT_EQ(ShownHints(), Hints{"tap2"});
  EXPECT_TRUE(t->StepStarted(TutorialScript::kTapAgainStep));
  t->HideTapTutorial();
  EXPECT_EQ(t->tapTutorialIndex, 2);
  // Switched on by hand so that the third hide has easing to stop; the index must not move with
  // it.
  t->lerpCam = true;
  t->HideTapTutorial();
  EXPECT_EQ(t->tapTutorialIndex, 2);
  EXPECT_FALSE(t->lerpCam);
  EXPECT_EQ(ShownHints(), Hints{});
}

// ---- the first item level's hint ------------------------------------------------------------

class TutorialFirstItemHint : public FlowTest {
 protected:
  // Builds level 5 with the six parts under one holder, all hidden, and gives them to the script
  // before its first frame.
  void Open() {
    Build({.level = 5});
    Scene& s = *engine().world().activeScene();
    GameObject* holder = s.CreateObject("Hint");
    for (const char* name : {"swipe", "text", "spot", "hand", "ray1", "ray2"}) {
      part[name] = s.CreateObject(name, holder);
      part[name]->SetActive(false);
    }
    hint = holder->AddComponent<TutorialScript1>();
    hint->swipeCameraTutorial = part["swipe"];
    hint->swipeCameraTutorialText = part["text"];
    hint->tapSpot = part["spot"];
    hint->firstItemHand = part["hand"];
    hint->firstRay = part["ray1"];
    hint->secondRay = part["ray2"];
    engine().Frame();
  }
  // Names come in map order: hand, ray1, ray2, spot, swipe, text. The expected lists must be
  // written in that order.
  Hints On() {
    Hints on;
    for (auto& [name, go] : part)
      if (go->activeSelf()) on.push_back(name);
    return on;
  }
  TutorialScript1* hint = nullptr;
  std::map<std::string, GameObject*> part;
};

TEST_F(TutorialFirstItemHint, ShowsItsTwoPartsOnceAndNeverAgain) {
  Open();
  // The checks close in on two moments. At 1.9 s nothing is on and at 2.1 s the first part is; at
  // 7.9 s it is still complete, and at 8.2 s the swipe and its text are gone.
  engine().Seconds(1.9f);
  EXPECT_EQ(On(), Hints{});
  engine().Seconds(0.2f);
  EXPECT_EQ(On(), (Hints{"spot", "swipe", "text"}));
  engine().Seconds(5.8f);
  EXPECT_EQ(On(), (Hints{"spot", "swipe", "text"}));
  engine().Seconds(0.3f);
  EXPECT_EQ(On(), Hints{"spot"}) << "the spot to tap stays";
  hint->ActivateObject();
  EXPECT_EQ(On(), (Hints{"hand", "ray1", "spot"}));
  // The key waits for the second part, so a player who leaves between the two has not used the
  // hint up.
  EXPECT_FALSE(prefs().HasKey(keys::kTutorialShown));
  hint->ActivateObject2();
  EXPECT_EQ(On(), (Hints{"hand", "ray1", "ray2", "spot"}));
  EXPECT_EQ(prefs().GetInt(keys::kTutorialShown), 1);

  // Any later start of the level: the key is all it goes by.
  NewRun();
  prefs().SetInt(keys::kTutorialShown, 1);
  Open();
  // Nine seconds covers both moments timed above, so neither the timed part nor the two direct
  // calls may show anything once the key is set.
  engine().Seconds(9.f);
  hint->ActivateObject();
  hint->ActivateObject2();
  EXPECT_EQ(On(), Hints{});
  EXPECT_EQ(prefs().GetInt(keys::kTutorialShown), 1);
}

}  // namespace
}  // namespace hp::test
