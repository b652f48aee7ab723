// TutorialScript: the guided first level. So far the part that decides at the start whether
// level 1 runs as the tutorial, and the first step (the camera-swipe hints).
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
  bool bargainTutorialShown = false;
  bool verticlePillarDragTutorialShown = false;
  bool horizontalTapTutorialShown = false;
  bool horizontalPillarDragTutorialShown = false;
  bool finalTapTutorialShown = false;
  std::vector<Ref<GameObject>> walkableTiles;   // tagged "Walkable" while the tutorial runs
  std::vector<Ref<GameObject>> itemsToDisable;  // tutorial-only objects

  void Start() override;

  // Step 1. Started by the caller as a routine of the caller's own behaviour.
  Routine ShowCamerSwipeTutorial();

  // True while level 1 is still to be played as the tutorial.
  static bool TutorialPending();

  static void Describe(ClassInfo<TutorialScript>& c) {
    c.Static("instance", &TutorialScript::instance);
    c.Field("cameraTutorialWait", &TutorialScript::cameraTutorialWait);
    c.Field("cameraSwipeTutorialObjects", &TutorialScript::cameraSwipeTutorialObjects);
    c.Field("walkableTiles", &TutorialScript::walkableTiles);
    c.Field("itemsToDisable", &TutorialScript::itemsToDisable);
  }
};

}  // namespace hp
