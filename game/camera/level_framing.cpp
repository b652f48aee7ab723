// LevelFraming: the diorama's box, the rig's framing and the establishing shot.
#include "game/camera/level_framing.h"

#include <algorithm>
#include <cmath>

#include "game/camera/gameplay_camera_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_slots.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace hp {

namespace {

// How much room a standing character takes above the point he stands on, and around it.
constexpr float kFramingFigureHeight = 1.7f;
constexpr float kFramingFigureRadius = 0.4f;

void AddFramingBounds(FrameBox& box, const Bounds& b) { box.AddBox(b.min(), b.max()); }

}  // namespace

FrameBox LevelFraming::DioramaBounds(const GameObject& root, const GameObject* start, float startRise) {
  FrameBox box;
  // Solid colliders are what the level is made of and what can be tapped: tiles, the slab, rocks,
  // crates, pieces and characters. Volumes are invisible and may reach well past the diorama.
  for (const Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (!c->isTrigger) AddFramingBounds(box, c->bounds());
  // A dragged piece may end anywhere on its travel: both ends are in the picture.
  for (const ObjectDragScript* piece : root.GetComponentsInChildren<ObjectDragScript>(true)) {
    const int axis = piece->alongX ? 0 : piece->alongY ? 1 : piece->alongZ ? 2 : -1;
    if (axis < 0) continue;
    for (const Collider* c : piece->gameObject().GetComponentsInChildren<Collider>(true)) {
      if (c->isTrigger) continue;
      const Bounds b = c->bounds();
      const float offset = b.center[axis] - piece->transform().position()[axis];
      for (const float end : {piece->minVal, piece->maxVal}) {
        Bounds moved = b;
        moved.center[axis] = end + offset;
        AddFramingBounds(box, moved);
      }
    }
  }
  if (start) {
    const glm::vec3 p = start->transform().position();
    box.AddBox(
        p - glm::vec3(kFramingFigureRadius, 0.f, kFramingFigureRadius),
        p + glm::vec3(kFramingFigureRadius, kFramingFigureHeight + std::max(startRise, 0.f), kFramingFigureRadius));
  }
  return box;
}

void LevelFraming::Start() {
  GameplayCameraController* cams = GameplayCameraController::instance.get();
  if (!cams) return;
  const int level = SelectedLevel();
  CameraClass* record = LevelSlot(cams->cameras, level, "GameplayCameraController.cameras");
  if (!record || !record->parentCams) return;
  // The camera group sits on the level's root.
  const GameObject* root = record->parentCams->parent();
  if (!root) return;
  const GameObject* start = nullptr;
  float rise = 0.f;
  if (LevelManager* levels = LevelManager::instance.get()) {
    if (Ref<GameObject>* s = LevelSlot(levels->playerPostions, level, "LevelManager.playerPostions")) start = s->get();
    rise = levels->spawnHeight;  // the hero drops in from there while the overview shows
  }
  box_ = DioramaBounds(*root, start, rise);
  if (box_.empty) return;

  FreeLookCamera* rig = freeLookCamera ? freeLookCamera.get() : cams->freeLookCamera.get();
  if (rig) rig->SetFrameBox(box_);

  startHeading_ = record->xAxisRotation;
  heading_ = startHeading_ + overviewHeading;
  if (record->overviewCamera)
    if (VirtualCamera* shot = record->overviewCamera->GetComponent<VirtualCamera>()) {
      overview_ = shot;
      if (rig) shot->framing = rig->framing;
      shot->framing.enabled = true;
      shot->lookAt = nullptr;  // it looks where the establishing angle says
      shot->SetFrameBox(box_);
      AimOverview();
    }
}

void LevelFraming::LateUpdate() {
  VirtualCamera* shot = overview_.get();
  if (!shot || !shot->isActiveAndEnabled()) return;
  const float step = std::abs(overviewDrift) * Time::deltaTime();
  const float left = startHeading_ - heading_;
  heading_ += std::abs(left) <= step ? left : std::copysign(step, left);
  AimOverview();
}

void LevelFraming::AimOverview() {
  VirtualCamera* shot = overview_.get();
  if (!shot) return;
  const float pitch = glm::radians(glm::clamp(overviewPitch, 5.f, 89.f));
  const glm::quat heading = glm::angleAxis(glm::radians(heading_), glm::vec3(0.f, 1.f, 0.f));
  const glm::vec3 look = heading * glm::vec3(0.f, -std::sin(pitch), std::cos(pitch));
  // The framed pose keeps the object's rotation; its position is the fit's.
  shot->transform().SetRotation(LookRotation(look));
  shot->transform().SetPosition(box_.center() - look * 30.f);
}

HP_COMPONENT(LevelFraming);

}  // namespace hp
