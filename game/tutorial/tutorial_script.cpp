// TutorialScript: tutorial or not at the level's start, and the camera-swipe step's hints.
#include "game/tutorial/tutorial_script.h"

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "platform/core/engine.h"

namespace hp {

bool TutorialScript::TutorialPending() {
  return Prefs().GetString(keys::kTapFinalTutorial) != keys::kDone && SelectedLevel() == 1;
}

void TutorialScript::Start() {
  if (!instance) instance = this;
  if (!TutorialPending()) {
    camTutorialShown = tapTutorialShown = bargainTutorialShown = verticlePillarDragTutorialShown =
        horizontalTapTutorialShown = horizontalPillarDragTutorialShown = finalTapTutorialShown = true;
    for (Ref<GameObject>& go : itemsToDisable)
      if (go) go->SetActive(false);
    swipeAllowed = true;
  } else {
    // Only the taught tiles take taps until the tutorial is done.
    for (Ref<GameObject>& go : walkableTiles)
      if (go) go->tag = "Walkable";
    swipeAllowed = false;
  }
}

Routine TutorialScript::ShowCamerSwipeTutorial() {
  // The routine belongs to whoever started it, so this sequencer may be gone when it resumes.
  Ref<TutorialScript> self = this;
  co_await Wait(cameraTutorialWait);
  if (!self) co_return;
  if (Prefs().GetString(keys::kCameraSwipeTutorial) == keys::kDone) co_return;
  for (Ref<GameObject>& go : cameraSwipeTutorialObjects)
    if (go) go->SetActive(true);
}

HP_COMPONENT(TutorialScript);

}  // namespace hp
