// TutorialScript: tutorial or not at the level's start, and the steps' show and hide operations;
// TutorialScript1, the first item level's hint.
#include "game/tutorial/tutorial_script.h"

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/flow/tags.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"

namespace hp {
namespace {

void TutorialSetAll(std::vector<Ref<GameObject>>& objects, bool on) {
  for (Ref<GameObject>& go : objects)
    if (go) go->SetActive(on);
}

void TutorialSetOne(Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

bool TutorialKeyDone(const char* key) { return Prefs().GetString(key) == keys::kDone; }

}  // namespace

bool TutorialScript::TutorialPending() {
  return Prefs().GetString(keys::kTapFinalTutorial) != keys::kDone && SelectedLevel() == 1;
}

void TutorialScript::Start() {
  if (!instance) instance = this;
  if (!TutorialPending()) {
    camTutorialShown = tapTutorialShown = bargainTutorialShown = verticlePillarDragTutorialShown =
        horizontalTapTutorialShown = horizontalPillarDragTutorialShown = finalTapTutorialShown = true;
    TutorialSetAll(itemsToDisable, false);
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

std::uint64_t TutorialScript::BeginShow(int step) {
  started_ |= 1u << step;
  if (step > current_) current_ = step;
  return ++showTicket_;
}

// Every show routine belongs to whoever started it, so this sequencer may be gone when its wait
// is over: each one holds a handle to it and looks before going on. A step's own key ("DONE"
// stored by other means) only keeps its hints hidden: the flags still advance, or the callers
// that wait for them would never move on.

Routine TutorialScript::ShowCamerSwipeTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kSwipeStep);
  co_await Wait(cameraTutorialWait);
  if (!self || !self->ShowStillWanted(ticket)) co_return;
  // The step teaches the swipe, so by now the camera is free whatever the hints do.
  swipeAllowed = true;
  if (TutorialKeyDone(keys::kCameraSwipeTutorial)) co_return;
  TutorialSetAll(cameraSwipeTutorialObjects, true);
}

void TutorialScript::HideCamerSwipeTutorial() {
  CancelWaitingShow();
  TutorialSetAll(cameraSwipeTutorialObjects, false);
  camTutorialShown = true;
}

Routine TutorialScript::ShowTapTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(tapTutorialIndex == 0 ? kTapStep : kTapAgainStep);
  co_await Wait(tapTutorialWait);
  if (!self || !self->ShowStillWanted(ticket)) co_return;
  tapTutorialShown = true;
  if (TutorialKeyDone(keys::kTapTutorial)) co_return;
  lerpCam = true;
  if (tapTutorialIndex == 0)
    TutorialSetAll(tapTutorialObjects, true);
  else if (tapTutorialIndex == 1)
    TutorialSetAll(tap2TutorialObjects, true);
}

void TutorialScript::HideTapTutorial() {
  CancelWaitingShow();
  if (tapTutorialIndex == 0) {
    TutorialSetAll(tapTutorialObjects, false);
    tapTutorialIndex = 1;
  } else if (tapTutorialIndex == 1) {
    TutorialSetAll(tap2TutorialObjects, false);
    tapTutorialIndex = 2;
  }
  lerpCam = false;
}

Routine TutorialScript::ShowBarginTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kBargainStep);
  co_await Wait(bargainTutorialWait);
  if (!self || !self->ShowStillWanted(ticket) || TutorialKeyDone(keys::kBargainTutorial)) co_return;
  TutorialSetAll(bargainTutorialObjects, true);
}

void TutorialScript::HideBargainTutorial() {
  CancelWaitingShow();
  TutorialSetAll(bargainTutorialObjects, false);
  bargainTutorialShown = true;
}

Routine TutorialScript::ShowVerticleDragTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kVerticalDragStep);
  TutorialSetOne(playerPuzzleCam, false);
  TutorialSetOne(tutorialVerticleDragCam, true);
  co_await Wait(verticlePillarDragTutorialWait);
  if (!self || !self->ShowStillWanted(ticket)) co_return;
  verticlePillarDragTutorialShown = true;
  if (TutorialKeyDone(keys::kVerticleDragTutorial)) co_return;
  TutorialSetAll(verticleDragTutorialObjects, true);
}

void TutorialScript::HideVerticleDragTutorial() {
  CancelWaitingShow();
  TutorialSetAll(verticleDragTutorialObjects, false);
}

Routine TutorialScript::ShowHorizontalTapTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kHorizontalTapStep);
  TutorialSetOne(tutorialVerticleDragCam, false);
  TutorialSetOne(tutorialHorizontalTapCam, true);
  horizontalTapTutorialShown = true;
  co_await Wait(horizontalTapTutorialWait);
  if (!self || !self->ShowStillWanted(ticket) || TutorialKeyDone(keys::kTapHorizontalTutorial)) co_return;
  TutorialSetAll(horizontalTapTutorialObjects, true);
}

void TutorialScript::HideHorizontalTapTutorial() {
  CancelWaitingShow();
  TutorialSetAll(horizontalTapTutorialObjects, false);
}

Routine TutorialScript::ShowHorizontalDragTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kHorizontalDragStep);
  co_await Wait(horizontalPillarDragTutorialWait);
  if (!self || !self->ShowStillWanted(ticket)) co_return;
  horizontalPillarDragTutorialShown = true;
  if (TutorialKeyDone(keys::kHorizontalDragTutorial)) co_return;
  TutorialSetAll(horizontalDragTutorialObjects, true);
}

void TutorialScript::HideHorizontalDragTutorial() {
  CancelWaitingShow();
  TutorialSetAll(horizontalDragTutorialObjects, false);
}

Routine TutorialScript::ShowFinalTapTutorial() {
  Ref<TutorialScript> self = this;
  const std::uint64_t ticket = BeginShow(kFinalTapStep);
  co_await Wait(finalTapTutorialWait);
  if (!self || !self->ShowStillWanted(ticket) || TutorialKeyDone(keys::kTapFinalTutorial)) co_return;
  TutorialSetAll(finalTapTutorialObjects, true);
}

void TutorialScript::HideEveryHint() {
  CancelWaitingShow();
  for (auto* set : {&cameraSwipeTutorialObjects, &tapTutorialObjects, &tap2TutorialObjects, &bargainTutorialObjects,
                    &verticleDragTutorialObjects, &horizontalTapTutorialObjects, &horizontalDragTutorialObjects,
                    &finalTapTutorialObjects})
    TutorialSetAll(*set, false);
  lerpCam = false;
}

void TutorialScript::HideFinalTapTutorial() {
  // Called by the goal on its way in and again by the completion: the first call ends it.
  if (finalTapTutorialShown) return;
  // Reached by the completion without the volumes (a way round them): no hint of an earlier
  // step stays behind on the ending.
  HideEveryHint();
  TutorialSetOne(playerPuzzleCam, false);
  TutorialSetOne(tutorialVerticleDragCam, false);
  TutorialSetOne(tutorialHorizontalTapCam, false);
  TutorialSetOne(finalHorizontalTapCam, true);
  camTutorialShown = tapTutorialShown = bargainTutorialShown = verticlePillarDragTutorialShown =
      horizontalTapTutorialShown = horizontalPillarDragTutorialShown = finalTapTutorialShown = true;
  swipeAllowed = true;
  Prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
}

void TutorialScript::SkipTutorial() {
  if (finalTapTutorialShown) return;
  HideEveryHint();
  // The player plays on from where he stands: the level's own camera, not the ending's.
  TutorialSetOne(playerPuzzleCam, false);
  TutorialSetOne(tutorialVerticleDragCam, false);
  TutorialSetOne(tutorialHorizontalTapCam, false);
  TutorialSetOne(finalHorizontalTapCam, false);
  camTutorialShown = tapTutorialShown = bargainTutorialShown = verticlePillarDragTutorialShown =
      horizontalTapTutorialShown = horizontalPillarDragTutorialShown = finalTapTutorialShown = true;
  tapTutorialIndex = 2;
  swipeAllowed = true;
  TutorialSetAll(itemsToDisable, false);
  Prefs().SetString(keys::kTapFinalTutorial, keys::kDone);
}

// ---- TutorialScript1 ------------------------------------------------------------------------

void TutorialScript1::Start() { StartRoutine(StartHint()); }

Routine TutorialScript1::StartHint() {
  co_await Wait(2.f);
  if (Prefs().GetInt(keys::kTutorialShown) == 1) co_return;
  TutorialSetOne(swipeCameraTutorial, true);
  TutorialSetOne(swipeCameraTutorialText, true);
  TutorialSetOne(tapSpot, true);
  StartRoutine(DisableTutorial());
}

Routine TutorialScript1::DisableTutorial() {
  co_await Wait(6.f);
  TutorialSetOne(swipeCameraTutorialText, false);
  TutorialSetOne(swipeCameraTutorial, false);
}

void TutorialScript1::ActivateObject() {
  if (Prefs().GetInt(keys::kTutorialShown) == 1) return;
  TutorialSetOne(firstItemHand, true);
  TutorialSetOne(firstRay, true);
}

void TutorialScript1::ActivateObject2() {
  if (Prefs().GetInt(keys::kTutorialShown) == 1) return;
  Prefs().SetInt(keys::kTutorialShown, 1);
  TutorialSetOne(secondRay, true);
}

HP_COMPONENT(TutorialScript);
HP_COMPONENT(TutorialScript1);

}  // namespace hp
