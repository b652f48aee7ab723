// GameplayCameraController: level start, swipe input, shake, zoom limits and the level-1 swing.
#include "game/camera/gameplay_camera_controller.h"

#include <cmath>

#include "game/characters/player_controller.h"
#include "game/flow/comfort_settings.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_slots.h"
#include "game/flow/pref_keys.h"
#include "game/flow/tags.h"
#include "game/tutorial/tutorial_script.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/components.h"

namespace hp {

void GameplayCameraController::OnCreate() {
  if (!instance) instance = this;
}

void GameplayCameraController::Start() {
  // The provider holds a handle, not the controller: once this scene is gone, rigs read the
  // engine's own axes again, as if no provider had been installed.
  if (CameraBrain* brain = CameraBrain::Current())
    brain->SetAxisInputProvider([self = Ref<GameplayCameraController>(this)](const std::string& name) {
      GameplayCameraController* c = self.get();
      return c ? c->HandleAxisInputDelegate(name) : Input::GetAxis(name);
    });

  level_ = SelectedLevel();
  CameraClass* level = LevelSlot(cameras, level_, "GameplayCameraController.cameras");
  if (FreeLookCamera* rig = freeLookCamera.get()) {
    noiseRig_ = rig;
    if (cameraTurnedOn && level) {
      rig->xAxis.value = level->xAxisRotation;
      rig->yAxis.value = level->yAxisRotation;
    }
    // Levels stand side by side in one scene: a rig without targets of its own orbits the
    // selected level's camera group, which sits on the level's root.
    if (level && level->parentCams) {
      if (!rig->follow) rig->follow = level->parentCams;
      if (!rig->lookAt) rig->lookAt = level->parentCams;
    }
  }
  if (!level) return;
  if (level->parentCams) {
    level->parentCams->SetActive(true);
    // Only the main camera draws, placed by the brain: a plain Camera in the group, switched on by
    // a volume, would leave the view as it was. Say so rather than ship a switch that does nothing.
    for (Camera* cam : level->parentCams->GetComponentsInChildren<Camera>(true))
      if (!cam->gameObject().CompareTag(tags::kMainCamera))
        Log::Warning("level " + std::to_string(level_) + ": " + cam->gameObject().Path() +
                     " is a Camera, which never shows; a VirtualCamera of a higher priority takes the view");
  }
  Invoke("DeactivateOverviewCam", level->overviewCameraDeactivationTime, [this] { DeactivateOverviewCam(); });
}

float GameplayCameraController::HandleAxisInputDelegate(const std::string& axisName) {
  // Without a tutorial sequencer in the scene nothing locks the camera.
  if (TutorialScript* tutorial = TutorialScript::instance.get(); tutorial && !tutorial->swipeAllowed) return 0.f;
  if (GameObject* hero = gameObject().world().FindWithTag(tags::kPlayer))
    if (PlayerController* pc = hero->GetComponent<PlayerController>(); pc && pc->cannotRotate) return 0.f;
  if (axisName == "Mouse X") return Input::TouchAreaAxis("rotate", 0);
  if (axisName == "Mouse Y") return Input::TouchAreaAxis("rotate", 1);
  return 0.f;
}

void GameplayCameraController::LateUpdate() {
  if (!cameraTurnedOn) return;
  if (canShake) ShakeCamera();
  ZoomInOut();
  if (lerpCamOne) {
    if (FreeLookCamera* rig = level1LookCamera.get()) {
      const float v = rig->xAxis.value;
      // Reduced motion: the rig is at its angle at once, without the swing there.
      const float t = ComfortSettings::ReducedMotion() ? 1.f : glm::clamp(speedToLerp * Time::deltaTime(), 0.f, 1.f);
      rig->xAxis.value = v + (71.f - v) * t;
      if (rig->xAxis.value >= 70.f) lerpCamOne = false;
    }
  }
}

CameraNoise* GameplayCameraController::NoiseChannel(int index) const {
  FreeLookCamera* rig = noiseRig_.get();
  return rig ? rig->Noise(index) : nullptr;
}

void GameplayCameraController::ShakeCamera() {
  CameraNoise* top = NoiseChannel(FreeLookCamera::kTopRig);
  CameraNoise* middle = NoiseChannel(FreeLookCamera::kMiddleRig);
  CameraNoise* bottom = NoiseChannel(FreeLookCamera::kBottomRig);
  if (!freeLookCamera || !top || !middle || !bottom) return;
  if (ShakeElapsedTime > 0.f) {
    for (CameraNoise* n : {top, middle, bottom}) {
      n->amplitudeGain = ComfortSettings::ReducedMotion() ? 0.f : ShakeAmplitude;
      n->frequencyGain = ShakeFrequency;
    }
    ShakeElapsedTime -= Time::deltaTime();
  } else {
    for (CameraNoise* n : {top, middle, bottom}) n->amplitudeGain = 0.f;
    ShakeElapsedTime = 0.f;
  }
}

void GameplayCameraController::ZoomInOut() {
  FreeLookCamera* rig = freeLookCamera.get();
  if (!rig) return;
  const float f = rig->fieldOfView;
  // min/max rather than std::clamp: limits set the wrong way round give maxFov, not undefined
  // behaviour.
  const float target = glm::min(glm::max(f + Input::GetAxis("Mouse ScrollWheel") * sensitivity, minFov), maxFov);
  rig->fieldOfView = f + (target - f) * glm::clamp(damping, 0.f, 1.f);
  // Two fingers zoom a phone, which has no wheel: the lens follows them at once (spreading them by
  // half again shows the diorama half again as large), so the picture stays under the fingers,
  // and it stops at the same limits.
  const float spread = Input::PinchScale();
  if (spread != 1.f && std::isfinite(spread) && spread > 0.f) {
    const float half = glm::radians(rig->fieldOfView) * 0.5f;
    const float zoomed = glm::degrees(2.f * std::atan(std::tan(half) / spread));
    rig->fieldOfView = glm::min(glm::max(zoomed, minFov), maxFov);
  }
}

void GameplayCameraController::DeactivateOverviewCam() {
  CameraClass* level = LevelSlot(cameras, level_, "GameplayCameraController.cameras");
  if (level && level->overviewCamera) level->overviewCamera->SetActive(false);
}

void GameplayCameraController::StartShake() {
  canShake = true;
  ShakeElapsedTime = ShakeDuration;
}

void GameplayCameraController::StopShake() {
  for (int i = 0; i < 3; ++i)
    if (CameraNoise* n = NoiseChannel(i)) n->amplitudeGain = 0.f;
  canShake = false;
  ShakeElapsedTime = 0.f;
}

void GameplayCameraController::LerpLevel1CamToVisible() {
  if (Prefs().GetString(keys::kTapFinalTutorial) == keys::kDone) lerpCamOne = true;
}

HP_COMPONENT(GameplayCameraController);

}  // namespace hp
