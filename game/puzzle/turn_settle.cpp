// TurnSettle: the rest a finger-turned piece glides to, and the hero's camera and taps kept out
// of the way while the finger turns it.
#include "game/puzzle/turn_settle.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/characters/player_controller.h"
#include "game/puzzle/object_drag_script.h"
#include "platform/core/time.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

constexpr float kTurnClicksBackAfter = 1.f;  // as after a dragged piece
constexpr float kTurnRestTolerance = 0.05f;  // degrees: close enough to lie exactly on the rest

// The object's own yaw in degrees, read from where its local forward points.
float TurnYawOf(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0.f, 0.f, 1.f);
  return glm::degrees(std::atan2(f.x, f.z));
}

glm::quat TurnYawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }

}  // namespace

void TurnSettle::OnPointerDown() {
  held_ = true;
  settling_ = false;
  // The camera would orbit under the same finger, and the piece would slide away beneath it.
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->cannotRotate = true;
}

void TurnSettle::OnPointerDrag() {
  // Lifting the finger off the piece is no tap on it.
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->clickTime += hero->clickTimeIncrement;
}

void TurnSettle::OnPointerUp() {
  held_ = false;
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->cannotRotate = false;
  Invoke("ActivateClicks", kTurnClicksBackAfter);
  if (stepAngle <= 0.f) return;
  targetYaw_ = std::round(TurnYawOf(transform().localRotation) / stepAngle) * stepAngle;
  settling_ = true;
}

void TurnSettle::Update() {
  if (held_ || !settling_) return;
  const glm::quat target = TurnYawRotation(targetYaw_);
  glm::quat& r = transform().localRotation;
  r = glm::slerp(r, target, std::clamp(speed * Time::deltaTime(), 0.f, 1.f));
  const float apart = glm::degrees(2.f * std::acos(std::min(1.f, std::abs(glm::dot(glm::normalize(r), target)))));
  if (apart <= kTurnRestTolerance) {
    r = target;
    settling_ = false;
  }
}

void TurnSettle::ActivateClicks() {
  if (PlayerController* hero = HeroByTag(gameObject().world())) hero->clickTime = 0.f;
}

HP_COMPONENT(TurnSettle);

}  // namespace hp
