// GameplayCameraController: the level scene's camera controller. So far its per-level camera
// records: the level's camera group is shown at the start and its overview camera switched off
// after the level's delay. The rig, swipes, shake and zoom come with the camera rig.
#pragma once
#include <vector>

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
  // One record per level slot, by level number; its length is also the level scene's count of
  // level slots.
  std::vector<CameraClass> cameras;

  void OnCreate() override;
  void Start() override;
  void DeactivateOverviewCam();

  static void Describe(ClassInfo<GameplayCameraController>& c) {
    c.Static("instance", &GameplayCameraController::instance);
    c.Field("cameras", &GameplayCameraController::cameras);
    c.Operation("DeactivateOverviewCam", &GameplayCameraController::DeactivateOverviewCam);
  }

 private:
  // The level whose record the start hook used: the overview camera switched off later is that
  // level's, even if the level number moves on in between (NextLevel).
  int level_ = 0;
};

}  // namespace hp
