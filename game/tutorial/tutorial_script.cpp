// TutorialScript: tutorial or not at the level's start, and the steps' show and hide operations.
#include "game/flow/tags.h"
#include "game/tutorial/tutorial_script.h"

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

void SetAll(std::vector<Ref<GameObject>>& objects, bool on) {
  for (Ref<GameObject>& go : objects)
    if (go) go->SetActive(on);
}

void SetOne(Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

bool Done(const char* key) { return Prefs().GetString(key) == keys::kDone; }

}  // namespace

bool TutorialScript::TutorialPending() {
  return Prefs().GetString(keys::kTapFinalTutorial) != keys::kDone && SelectedLevel() == 1;
}

void TutorialScript::Start() {
  if (!instance) instance = this;
  if (!TutorialPending()) {
    camTutorialShown = tapTutorialShown = bargainTutorialShown = verticlePillarDragTutorialShown =
        horizontalTapTutorialShown = horizontalPillarDragTutorialShown = finalTapTutorialShown = true;
    SetAll(itemsToDisable, false);
    swipeAllowed = true;
  } else {
    // Only the taught tiles take taps until the tutorial is done.
    for (Ref<GameObject>& go : walkableTiles)
      if (go) go->tag = tags::kWalkable;
    swipeAllowed = false;
  }
}

// While the tap step waits, the camera swings toward the view that shows the first tile.
void TutorialScript::Update() {
  if (!lerpCam) return;
  GameplayCameraController* cams = GameplayCameraController::instance.get();
  FreeLookCamera* rig = cams ? cams->freeLookCamera.get() : nullptr;
  if (!rig) return;
  const float t = glm::clamp(speedToLerp * Time::deltaTime(), 0.f, 1.f);
  rig->xAxis.value += (-0.5f - rig->xAxis.value) * t;
  rig->yAxis.value += (0.77f - rig->yAxis.value) * t;
}

// Every show routine belongs to whoever started it, so this sequencer may be gone when its wait
// is over: each one holds a handle to it and looks before going on.

Routine TutorialScript::ShowCamerSwipeTutorial() {
  Ref<TutorialScript> self = this;
  co_await Wait(cameraTutorialWait);
  if (!self || Done(keys::kCameraSwipeTutorial)) co_return;
  SetAll(cameraSwipeTutorialObjects, true);
}

void TutorialScript::HideCamerSwipeTutorial() {
  SetAll(cameraSwipeTutorialObjects, false);
  camTutorialShown = true;
}

Routine TutorialScript::ShowTapTutorial() {
  Ref<TutorialScript> self = this;
  co_await Wait(tapTutorialWait);
  if (!self || Done(keys::kTapTutorial)) co_return;
  tapTutorialShown = true;
  lerpCam = true;
  if (tapTutorialIndex == 0)
    SetAll(tapTutorialObjects, true);
  else if (tapTutorialIndex == 1)
    SetAll(tap2TutorialObjects, true);
}

void TutorialScript::HideTapTutorial() {
  if (tapTutorialIndex == 0) {
    SetAll(tapTutorialObjects, false);
    tapTutorialIndex = 1;
  } else if (tapTutorialIndex == 1) {
    SetAll(tap2TutorialObjects, false);
    tapTutorialIndex = 2;
  }
  lerpCam = false;
}

Routine TutorialScript::ShowBarginTutorial() {
  Ref<TutorialScript> self = this;
  co_await Wait(bargainTutorialWait);
  if (!self || Done(keys::kBargainTutorial)) co_return;
  SetAll(bargainTutorialObjects, true);
}

void TutorialScript::HideBargainTutorial() {
  SetAll(bargainTutorialObjects, false);
  bargainTutorialShown = true;
}

Routine TutorialScript::ShowVerticleDragTutorial() {
  Ref<TutorialScript> self = this;
  SetOne(playerPuzzleCam, false);
  SetOne(tutorialVerticleDragCam, true);
  co_await Wait(verticlePillarDragTutorialWait);
  if (!self || Done(keys::kVerticleDragTutorial)) co_return;
  verticlePillarDragTutorialShown = true;
  SetAll(verticleDragTutorialObjects, true);
}

void TutorialScript::HideVerticleDragTutorial() { SetAll(verticleDragTutorialObjects, false); }

Routine TutorialScript::ShowHorizontalTapTutorial() {
  Ref<TutorialScript> self = this;
  SetOne(tutorialVerticleDragCam, false);
  SetOne(tutorialHorizontalTapCam, true);
  horizontalTapTutorialShown = true;
  co_await Wait(horizontalTapTutorialWait);
  if (!self || Done(keys::kTapHorizontalTutorial)) co_return;
  SetAll(horizontalTapTutorialObjects, true);
}

void TutorialScript::HideHorizontalTapTutorial() { SetAll(horizontalTapTutorialObjects, false); }

Routine TutorialScript::ShowHorizontalDragTutorial() {
  Ref<TutorialScript> self = this;
  co_await Wait(horizontalPillarDragTutorialWait);
  if (!self || Done(keys::kHorizontalDragTutorial)) co_return;
  horizontalPillarDragTutorialShown = true;
  SetAll(horizontalDragTutorialObjects, true);
}

void TutorialScript::HideHorizontalDragTutorial() { SetAll(horizontalDragTutorialObjects, false); }

Routine TutorialScript::ShowFinalTapTutorial() {
  Ref<TutorialScript> self = this;
  co_await Wait(finalTapTutorialWait);
  if (!self || Done(keys::kTapFinalTutorial)) co_return;
  SetAll(finalTapTutorialObjects, true);
}

void TutorialScript::HideFinalTapTutorial() {
  SetAll(finalTapTutorialObjects, false);
  SetOne(tutorialHorizontalTapCam, false);
  SetOne(finalHorizontalTapCam, true);
  finalTapTutorialShown = true;
  Prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
}

HP_COMPONENT(TutorialScript);

}  // namespace hp
