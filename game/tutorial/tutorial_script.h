// TutorialScript: the guided first level. So far the part that decides at the start whether
// level 1 runs as the tutorial, the camera-swipe and tap steps that the hero drives, and the four
// steps that the tutorial trigger volumes drive (vertical drag, horizontal tap, horizontal drag,
// final tap), the bargain step that the item characters drive, and the easing of the gameplay
// camera rig toward a fixed view while `lerpCam` is set.
#pragma once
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
  float speedToLerp = 0.f;  // per second, for `lerpCam`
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

  void Start() override;
  void Update() override;

  // Show operations are started by the caller as routines of the caller's own behaviour; hide
  // operations are plain calls. A later hide does not cancel a show that is still waiting.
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
  // Called from the scene once the last tap is made; the only step that is saved.
  void HideFinalTapTutorial();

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
  }
};

}  // namespace hp
