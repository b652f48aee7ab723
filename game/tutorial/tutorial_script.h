// TutorialScript: the guided first level. It decides at the start whether level 1 runs as the
// tutorial and holds the eight steps' hints, flags, waits and cameras; the hero, the item
// characters, the inventory and the tutorial volumes call it when the player has done what a step
// asks. TutorialScript1: the small two-part hint of the first item level.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/object.h"

namespace hp {

class TutorialScript : public Behaviour {
 public:
  static inline Ref<TutorialScript> instance;

  // Step flags: all false when the scene starts; the start hook sets them all when the
  // tutorial does not run, so that no step can start.
  bool camTutorialShown = false;
  float cameraTutorialWait = 0.f;
  std::vector<Ref<GameObject>> cameraSwipeTutorialObjects;
  // The camera ignores swipes while this is false (locked until the spawn sequence allows it).
  bool swipeAllowed = false;
  bool tapTutorialShown = false;
  float tapTutorialWait = 0.f;
  std::vector<Ref<GameObject>> tapTutorialObjects;   // the first tap
  std::vector<Ref<GameObject>> tap2TutorialObjects;  // the tap after the bargain
  bool lerpCam = false;
  float speedToLerp = 0.f;   // per second, for `lerpCam`
  int tapTutorialIndex = 0;  // which tap hint set is current: 0 first, 1 second, 2 both done
  bool bargainTutorialShown = false;
  float bargainTutorialWait = 0.f;
  std::vector<Ref<GameObject>> bargainTutorialObjects;
  bool verticlePillarDragTutorialShown = false;
  float verticlePillarDragTutorialWait = 0.f;
  std::vector<Ref<GameObject>> verticleDragTutorialObjects;
  Ref<GameObject> playerPuzzleCam;
  Ref<GameObject> tutorialVerticleDragCam;
  bool horizontalTapTutorialShown = false;
  float horizontalTapTutorialWait = 0.f;
  std::vector<Ref<GameObject>> horizontalTapTutorialObjects;
  Ref<GameObject> tutorialHorizontalTapCam;
  bool horizontalPillarDragTutorialShown = false;
  float horizontalPillarDragTutorialWait = 0.f;
  std::vector<Ref<GameObject>> horizontalDragTutorialObjects;
  bool finalTapTutorialShown = false;
  float finalTapTutorialWait = 0.f;
  std::vector<Ref<GameObject>> finalTapTutorialObjects;
  Ref<GameObject> finalHorizontalTapCam;
  std::vector<Ref<GameObject>> walkableTiles;   // tagged "Walkable" while the tutorial runs
  std::vector<Ref<GameObject>> itemsToDisable;  // tutorial-only objects

  // The eight steps, in the order they are taught.
  enum Step : int {
    kSwipeStep = 1,
    kTapStep,
    kBargainStep,
    kTapAgainStep,
    kVerticalDragStep,
    kHorizontalTapStep,
    kHorizontalDragStep,
    kFinalTapStep,
  };

  void Start() override;
  void Update() override;

  // Show operations are started by the caller as routines of the caller's own behaviour; hide
  // operations are plain calls. Any hide, and the start of another show, cancels a show that is
  // still waiting, so a step the player has already passed never shows its hints late.
  Routine ShowCamerSwipeTutorial();
  void HideCamerSwipeTutorial();
  Routine ShowTapTutorial();  // the first tap and the tap after the bargain
  void HideTapTutorial();
  Routine ShowBarginTutorial();  // started by the first item-requesting character
  void HideBargainTutorial();    // the inventory, on the right hand-over
  Routine ShowVerticleDragTutorial();
  void HideVerticleDragTutorial();
  Routine ShowHorizontalTapTutorial();
  void HideHorizontalTapTutorial();
  Routine ShowHorizontalDragTutorial();
  void HideHorizontalDragTutorial();
  Routine ShowFinalTapTutorial();
  // Called from the scene once the last tap is made, and by the level's completion; the only
  // step that is saved. Does nothing once the tutorial is over (or never ran).
  void HideFinalTapTutorial();
  // The "Skip tutorial" control: ends the tutorial at once, as its last step would.
  void SkipTutorial();

  // The step's show has been started (it may still be waiting). A caller that starts a step asks
  // this first, so that no step starts twice.
  bool StepStarted(int step) const { return step >= 1 && step <= 8 && (started_ & (1u << step)) != 0; }
  // The highest step started so far, 0 before the first.
  int currentStep() const { return current_; }

  // True while level 1 is still to be played as the tutorial.
  static bool TutorialPending();

  static void Describe(ClassInfo<TutorialScript>& c) {
    c.Static("instance", &TutorialScript::instance);
    c.Field("camTutorialShown", &TutorialScript::camTutorialShown);
    c.Field("cameraTutorialWait", &TutorialScript::cameraTutorialWait);
    c.Field("cameraSwipeTutorialObjects", &TutorialScript::cameraSwipeTutorialObjects);
    c.Field("swipeAllowed", &TutorialScript::swipeAllowed);
    c.Field("tapTutorialShown", &TutorialScript::tapTutorialShown);
    c.Field("tapTutorialWait", &TutorialScript::tapTutorialWait);
    c.Field("tapTutorialObjects", &TutorialScript::tapTutorialObjects);
    c.Field("tap2TutorialObjects", &TutorialScript::tap2TutorialObjects);
    c.Field("lerpCam", &TutorialScript::lerpCam);
    c.Field("speedToLerp", &TutorialScript::speedToLerp);
    c.Field("tapTutorialIndex", &TutorialScript::tapTutorialIndex);
    c.Field("bargainTutorialShown", &TutorialScript::bargainTutorialShown);
    c.Field("bargainTutorialWait", &TutorialScript::bargainTutorialWait);
    c.Field("bargainTutorialObjects", &TutorialScript::bargainTutorialObjects);
    c.Field("verticlePillarDragTutorialShown", &TutorialScript::verticlePillarDragTutorialShown);
    c.Field("verticlePillarDragTutorialWait", &TutorialScript::verticlePillarDragTutorialWait);
    c.Field("verticleDragTutorialObjects", &TutorialScript::verticleDragTutorialObjects);
    c.Field("playerPuzzleCam", &TutorialScript::playerPuzzleCam);
    c.Field("tutorialVerticleDragCam", &TutorialScript::tutorialVerticleDragCam);
    c.Field("horizontalTapTutorialShown", &TutorialScript::horizontalTapTutorialShown);
    c.Field("horizontalTapTutorialWait", &TutorialScript::horizontalTapTutorialWait);
    c.Field("horizontalTapTutorialObjects", &TutorialScript::horizontalTapTutorialObjects);
    c.Field("tutorialHorizontalTapCam", &TutorialScript::tutorialHorizontalTapCam);
    c.Field("horizontalPillarDragTutorialShown", &TutorialScript::horizontalPillarDragTutorialShown);
    c.Field("horizontalPillarDragTutorialWait", &TutorialScript::horizontalPillarDragTutorialWait);
    c.Field("horizontalDragTutorialObjects", &TutorialScript::horizontalDragTutorialObjects);
    c.Field("finalTapTutorialShown", &TutorialScript::finalTapTutorialShown);
    c.Field("finalTapTutorialWait", &TutorialScript::finalTapTutorialWait);
    c.Field("finalTapTutorialObjects", &TutorialScript::finalTapTutorialObjects);
    c.Field("finalHorizontalTapCam", &TutorialScript::finalHorizontalTapCam);
    c.Field("walkableTiles", &TutorialScript::walkableTiles);
    c.Field("itemsToDisable", &TutorialScript::itemsToDisable);
    c.Operation("ShowCamerSwipeTutorial", &TutorialScript::ShowCamerSwipeTutorial);
    c.Operation("HideCamerSwipeTutorial", &TutorialScript::HideCamerSwipeTutorial);
    c.Operation("ShowTapTutorial", &TutorialScript::ShowTapTutorial);
    c.Operation("HideTapTutorial", &TutorialScript::HideTapTutorial);
    c.Operation("ShowBarginTutorial", &TutorialScript::ShowBarginTutorial);
    c.Operation("HideBargainTutorial", &TutorialScript::HideBargainTutorial);
    c.Operation("ShowVerticleDragTutorial", &TutorialScript::ShowVerticleDragTutorial);
    c.Operation("HideVerticleDragTutorial", &TutorialScript::HideVerticleDragTutorial);
    c.Operation("ShowHorizontalTapTutorial", &TutorialScript::ShowHorizontalTapTutorial);
    c.Operation("HideHorizontalTapTutorial", &TutorialScript::HideHorizontalTapTutorial);
    c.Operation("ShowHorizontalDragTutorial", &TutorialScript::ShowHorizontalDragTutorial);
    c.Operation("HideHorizontalDragTutorial", &TutorialScript::HideHorizontalDragTutorial);
    c.Operation("ShowFinalTapTutorial", &TutorialScript::ShowFinalTapTutorial);
    c.Operation("HideFinalTapTutorial", &TutorialScript::HideFinalTapTutorial);
    c.Operation("SkipTutorial", &TutorialScript::SkipTutorial);
  }

 private:
  // Marks the step started and returns the ticket its show holds while it waits.
  std::uint64_t BeginShow(int step);
  // The show holding `ticket` is still the latest and nothing hid it meanwhile.
  bool ShowStillWanted(std::uint64_t ticket) const { return ticket == showTicket_; }
  void CancelWaitingShow() { ++showTicket_; }
  void HideEveryHint();

  std::uint32_t started_ = 0;  // bit n: step n's show was started
  int current_ = 0;
  std::uint64_t showTicket_ = 0;
};

// A two-part hint for the first level with an item character: a swipe hint and a spot to tap,
// then a hand toward the wanted item and two rays. Shown once, ever ("Tutorial Shown").
class TutorialScript1 : public Behaviour {
 public:
  Ref<GameObject> swipeCameraTutorial;
  Ref<GameObject> swipeCameraTutorialText;
  Ref<GameObject> tapSpot;
  Ref<GameObject> firstItemHand;
  Ref<GameObject> firstRay;
  Ref<GameObject> secondRay;

  void Start() override;
  Routine StartHint();
  Routine DisableTutorial();
  void ActivateObject();   // the hero reached the character
  void ActivateObject2();  // the hint's second part; marks it shown for good

  static void Describe(ClassInfo<TutorialScript1>& c) {
    c.Field("swipeCameraTutorial", &TutorialScript1::swipeCameraTutorial);
    c.Field("swipeCameraTutorialText", &TutorialScript1::swipeCameraTutorialText);
    c.Field("tapSpot", &TutorialScript1::tapSpot);
    c.Field("firstItemHand", &TutorialScript1::firstItemHand);
    c.Field("firstRay", &TutorialScript1::firstRay);
    c.Field("secondRay", &TutorialScript1::secondRay);
    c.Operation("DisableTutorial", &TutorialScript1::DisableTutorial);
    c.Operation("ActivateObject", &TutorialScript1::ActivateObject);
    c.Operation("ActivateObject2", &TutorialScript1::ActivateObject2);
  }
};

}  // namespace hp
