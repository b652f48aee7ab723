// GameplayCameraController: the selected level's camera group and overview camera.
#include "game/camera/gameplay_camera_controller.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_slots.h"

namespace hp {

void GameplayCameraController::OnCreate() {
  if (!instance) instance = this;
}

void GameplayCameraController::Start() {
  level_ = SelectedLevel();
  CameraClass* level = LevelSlot(cameras, level_, "GameplayCameraController.cameras");
  if (!level) return;
  if (level->parentCams) level->parentCams->SetActive(true);
  Invoke("DeactivateOverviewCam", level->overviewCameraDeactivationTime, [this] { DeactivateOverviewCam(); });
}

void GameplayCameraController::DeactivateOverviewCam() {
  CameraClass* level = LevelSlot(cameras, level_, "GameplayCameraController.cameras");
  if (level && level->overviewCamera) level->overviewCamera->SetActive(false);
}

HP_COMPONENT(GameplayCameraController);

}  // namespace hp
