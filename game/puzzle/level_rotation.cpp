// ShiftLevel, SwipeLevel, Test and DragToRotate.
#include "game/puzzle/level_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace hp {
namespace {

constexpr float kSwipeShare = 0.2f;  // of the screen height: a shorter swipe is not a turn
constexpr glm::vec3 kWorldUp{0.f, 1.f, 0.f};
constexpr glm::vec3 kWorldRight{1.f, 0.f, 0.f};

glm::quat YawTurn(float degrees) { return glm::angleAxis(glm::radians(degrees), kWorldUp); }

void RestartTweens(GameObject& g, const char* id) {
  if (Tweens* tweens = g.GetComponent<Tweens>())
    tweens->Restart(id);
  else
    Log::Warning(g.Path() + " has no Tweens to play \"" + std::string(id) + "\"");
}

// The object's own yaw in degrees, 0..360, read from where its local forward points.
float LocalYaw(const Transform& t) {
  const glm::vec3 f = t.localRotation * glm::vec3(0.f, 0.f, 1.f);
  float yaw = glm::degrees(std::atan2(f.x, f.z));
  if (yaw < 0.f) yaw += 360.f;
  return yaw;
}

glm::vec3 PointerAt() {
  const glm::vec2 m = Input::mousePosition();
  return {m.x, m.y, 0.f};
}

}  // namespace

// ---- ShiftLevel -------------------------------------------------------------------------------

void ShiftLevel::Start() {
  isRotating = false;
  horizontalFlag = false;
  verticalFlag = false;
}

void ShiftLevel::Update() {
  CheckForHorizontalInput();
  CheckForVerticalInput();
  if (horizontalFlag) HorizontalRotation();
  if (verticalFlag) VerticalRotation();
}

void ShiftLevel::CheckForHorizontalInput() {
  const float axis = Input::GetAxis("Horizontal");
  if (axis == 0.f || isRotating) return;
  isRotating = true;
  horizontalFlag = true;
  tempAngle = 0.f;
  Direction = axis < 0.f ? -1 : 1;
}

void ShiftLevel::CheckForVerticalInput() {
  const float axis = Input::GetAxis("Vertical");
  if (axis == 0.f || isRotating) return;
  isRotating = true;
  verticalFlag = true;
  tempAngle = 0.f;
  Direction = axis < 0.f ? -1 : 1;
}

void ShiftLevel::HorizontalRotation() { TurnStep(kWorldUp, horizontalFlag); }
void ShiftLevel::VerticalRotation() { TurnStep(kWorldRight, verticalFlag); }

void ShiftLevel::TurnStep(const glm::vec3& worldAxis, bool& flag) {
  // By the fixed step, whatever this frame lasted: a step is always the same number of frames.
  const float share = angle * Time::fixedDeltaTime();
  const glm::quat turn = glm::angleAxis(glm::radians(share * static_cast<float>(Direction)), worldAxis);
  transform().SetRotation(turn * transform().rotation());
  tempAngle += share;
  // Fifty shares of a step fall a rounding error short of the angle for most angles; without
  // the allowance the step would run a 51st frame and turn one share too far.
  if (tempAngle >= angle - 1e-4f * std::max(1.f, angle)) {
    isRotating = false;
    flag = false;
    tempAngle = 0.f;
  }
}

// ---- SwipeLevel -------------------------------------------------------------------------------

void SwipeLevel::touchcontrol() {
  const bool began = Input::GetMouseButtonDown(0);
  const bool ended = Input::GetMouseButtonUp(0);
  if (!began && !ended && !Input::GetMouseButton(0)) return;
  if (began) {
    fp = PointerAt();
    lp = glm::vec2(fp);
  }
  if (!ended) return;
  lp = Input::mousePosition();
  const float dx = std::abs(lp.x - fp.x);
  const float dy = std::abs(lp.y - fp.y);
  const float h = static_cast<float>(Screen::height());
  if (!(dx > dy && (dx > kSwipeShare * h || dy > kSwipeShare * h))) return;
  GameObject* target = diamond.get();
  if (lp.x > fp.x) {
    RestartTweens(gameObject(), "Right");
    char yaw[32];
    std::snprintf(yaw, sizeof yaw, "%g", static_cast<double>(LocalYaw(transform())));
    Log::Info(yaw);
    if (target) target->transform().localRotation = target->transform().localRotation * YawTurn(90.f);
  } else {
    RestartTweens(gameObject(), "Left");
    if (target) target->transform().localRotation = target->transform().localRotation * YawTurn(-90.f);
  }
}

// ---- Test -------------------------------------------------------------------------------------

void Test::Update() {
  if (Input::GetKeyDown("S")) RestartTweens(gameObject(), "Left");
  if (Input::GetKeyDown("A")) RestartTweens(gameObject(), "Right");
}

// ---- DragToRotate -----------------------------------------------------------------------------

void DragToRotate::OnPointerDown() {
  _isRotating = true;
  _recentMousePosition = PointerAt();
}

void DragToRotate::OnPointerUp() { _isRotating = false; }

void DragToRotate::Update() {
  if (!_isRotating) return;
  const glm::vec3 now = PointerAt();
  _mouseOffset = now - _recentMousePosition;
  // Screen y grows downward here; the turn is meant for a finger moving up as positive.
  _rotation.y = (_mouseOffset.x - _mouseOffset.y) * -Sensitivity;
  transform().localRotation = transform().localRotation * YawTurn(_rotation.y);
  _recentMousePosition = now;
}

HP_COMPONENT(ShiftLevel);
HP_COMPONENT(SwipeLevel);
HP_COMPONENT(Test);
HP_COMPONENT(DragToRotate);

}  // namespace hp
