// GameplayCameraController: the level scene's camera controller. It feeds the gameplay rig's two
// orbit axes from swipes on the touch area "rotate", shows the selected level's camera group
// (its overview camera for the level's few seconds) and sets the level's starting angles, keeps
// the rig's field of view within limits, shakes the rig on request, and on level 1 can swing a
// second rig round to a fixed angle. `CameraClass` is its per-level record.
#pragma once
#include <string>
#include <vector>

#include "platform/camera/virtual_camera.h"
#include "platform/scene/object.h"

namespace hp {

struct CameraClass {
  Ref<GameObject> parentCams;
  Ref<GameObject> overviewCamera;
  float xAxisRotation = 0.f;
  float yAxisRotation = 0.f;
  float overviewCameraDeactivationTime = 0.f;

  static void Describe(ClassInfo<CameraClass>& c) {
    c.Field("parentCams", &CameraClass::parentCams);
    c.Field("overviewCamera", &CameraClass::overviewCamera);
    c.Field("xAxisRotation", &CameraClass::xAxisRotation);
    c.Field("yAxisRotation", &CameraClass::yAxisRotation);
    c.Field("overviewCameraDeactivationTime", &CameraClass::overviewCameraDeactivationTime);
  }
};

class GameplayCameraController : public Behaviour {
 public:
  static inline Ref<GameplayCameraController> instance;

  bool canShake = false;
  float ShakeDuration = 0.3f;
  float ShakeAmplitude = 1.2f;
  float ShakeFrequency = 2.f;
  Ref<FreeLookCamera> freeLookCamera;
  float sensitivity = 0.f;  // field-of-view change per unit of the scroll axis
  float minFov = 0.f;
  float maxFov = 0.f;
  float damping = 0.f;  // fraction per frame, not per second
  bool cameraTurnedOn = false;
  // One record per level slot, by level number; its length is also the level scene's count of
  // level slots.
  std::vector<CameraClass> cameras;
  Ref<FreeLookCamera> level1LookCamera;
  float speedToLerp = 0.f;
  bool lerpCamOne = false;

  void OnCreate() override;
  void Start() override;
  void LateUpdate() override;

  // The rigs' axis-input provider while this controller is the scene's.
  float HandleAxisInputDelegate(const std::string& axisName);
  void DeactivateOverviewCam();
  void StartShake();
  void StopShake();
  void ShakeCamera();
  void ZoomInOut();
  void LerpLevel1CamToVisible();

  static void Describe(ClassInfo<GameplayCameraController>& c) {
    c.Static("instance", &GameplayCameraController::instance);
    c.Field("canShake", &GameplayCameraController::canShake);
    c.Field("ShakeDuration", &GameplayCameraController::ShakeDuration);
    c.Field("ShakeAmplitude", &GameplayCameraController::ShakeAmplitude);
    c.Field("ShakeFrequency", &GameplayCameraController::ShakeFrequency);
    c.Field("freeLookCamera", &GameplayCameraController::freeLookCamera);
    c.Field("sensitivity", &GameplayCameraController::sensitivity);
    c.Field("minFov", &GameplayCameraController::minFov);
    c.Field("maxFov", &GameplayCameraController::maxFov);
    c.Field("damping", &GameplayCameraController::damping);
    c.Field("cameraTurnedOn", &GameplayCameraController::cameraTurnedOn);
    c.Field("cameras", &GameplayCameraController::cameras);
    c.Field("level1LookCamera", &GameplayCameraController::level1LookCamera);
    c.Field("speedToLerp", &GameplayCameraController::speedToLerp);
    c.Field("lerpCamOne", &GameplayCameraController::lerpCamOne);
    c.Operation("DeactivateOverviewCam", &GameplayCameraController::DeactivateOverviewCam);
    c.Operation("StartShake", &GameplayCameraController::StartShake);
    c.Operation("StopShake", &GameplayCameraController::StopShake);
    c.Operation("ShakeCamera", &GameplayCameraController::ShakeCamera);
    c.Operation("ZoomInOut", &GameplayCameraController::ZoomInOut);
    c.Operation("LerpLevel1CamToVisible", &GameplayCameraController::LerpLevel1CamToVisible);
  }

 private:
  // The noise channel of sub-rig `index` (0 top, 1 middle, 2 bottom) of the rig whose channels
  // the start hook fetched; null when it fetched none.
  CameraNoise* NoiseChannel(int index) const;

  float ShakeElapsedTime = 0.f;
  Ref<FreeLookCamera> noiseRig_;
  // The level whose record the start hook used: the overview camera switched off later is that
  // level's, even if the level number moves on in between (NextLevel).
  int level_ = 0;
};

}  // namespace hp
