// PlayerMove: axes to movement, keys to actions.
#include "game/characters/player_move.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/components.h"

namespace hp {
namespace {

// The turn about the vertical axis that looks along a level direction.
glm::quat LookAlong(const glm::vec3& level) {
  // Takes the angle from +z towards +x, so (1, 0, 0) gives 90 degrees and turns +z onto +x; the
  // vector's length does not matter.
  return glm::angleAxis(std::atan2(level.x, level.z), glm::vec3(0.f, 1.f, 0.f));
}

}  // namespace

void PlayerMove::Update() {
  Walk();
  if (Input::GetKeyDown("Space") && !spaceAction.empty()) spaceAction.Invoke();
  if (Input::GetKeyDown("Return") && !enterAction.empty()) enterAction.Invoke();
}

void PlayerMove::Walk() {
  const glm::vec3 input(Input::GetAxis("Horizontal"), 0.f, Input::GetAxis("Vertical"));
  if (glm::length(input) == 0.f) return;
  glm::vec3 forward(0.f, 0.f, 1.f);
  if (!worldDirection) {
    const Camera* view = Camera::main();
    if (!view) return;
    // Forward runs from the camera to the character, not along the camera's own facing, so
    // positive "Vertical" input walks him away from the camera.
    forward = transform().position() - view->transform().position();
  }
  forward.y = 0.f;
  // With the camera straight above or below, nothing level is left to normalize, so he stays put.
  if (glm::length(forward) <= 0.001f) return;
  forward = glm::normalize(forward);
  const glm::vec3 movement = LookAlong(forward) * input;
  const float length = glm::length(movement);
  if (length <= 0.001f) return;
  // The input's length is kept: an axis at 0.5 moves him at half of speed.
  transform().SetPosition(transform().position() + movement * speed * Time::deltaTime());
  if (rotatePlayer) transform().SetRotation(LookAlong(movement / length));
}

HP_COMPONENT(PlayerMove);

}  // namespace hp
