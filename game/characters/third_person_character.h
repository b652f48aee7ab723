// ThirdPersonCharacter: the walking motor of the hero and the story characters. Each frame its
// controller hands it a desired velocity; it turns the character toward it, moves the rigid body
// at it, keeps the animation parameters in step and finds out whether the feet are on the ground.
//
// The character's origin is at its feet. The motor holds the feet on the ground itself (a short
// ray down from a little above them), so the body's collider may start above the feet: steps up
// to `groundCheckLift` are walked over instead of run into.
//
// The first step that finds the ground is the landing (the game's own addition to the motor): it
// hands the character to its PlayerController and fixes its height and uprightness to the body.
#pragma once
#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/physics/physics.h"
#include "platform/scene/object.h"

namespace hp {

class ThirdPersonCharacter : public Behaviour {
 public:
  float movingTurnSpeed = 360.f;      // degrees per second while walking at runSpeed
  float stationaryTurnSpeed = 180.f;  // degrees per second when turning on the spot
  float runSpeed = 3.5f;              // the speed at which "Forward" reaches 1
  float moveSpeedMultiplier = 1.f;
  float gravityMultiplier = 2.f;     // total pull while airborne, in units of the world's gravity
  float groundCheckLift = 0.4f;      // the ground ray starts this far above the feet
  float groundCheckDistance = 0.1f;  // and reaches this far below them
  float runCycleLegOffset = 0.2f;    // where in the run cycle the left foot leads
  float runCycleLength = 0.66f;      // seconds of one run cycle at runSpeed
  // False until the first grounded step, true from then on.
  bool isOnGround = false;

  void OnCreate() override;
  // One step at `velocity` (world units per second; only x and z are walked). Crouching and
  // jumping are not part of this game's moves: both are taken as off.
  void Move(glm::vec3 velocity, bool crouch, bool jump);
  // Stands still where it is (its controller was switched off mid-walk).
  void Halt();
  // Whether the last step found ground under the feet.
  bool grounded() const { return grounded_; }

  static void Describe(ClassInfo<ThirdPersonCharacter>& c) {
    c.Field("movingTurnSpeed", &ThirdPersonCharacter::movingTurnSpeed);
    c.Field("stationaryTurnSpeed", &ThirdPersonCharacter::stationaryTurnSpeed);
    c.Field("runSpeed", &ThirdPersonCharacter::runSpeed);
    c.Field("moveSpeedMultiplier", &ThirdPersonCharacter::moveSpeedMultiplier);
    c.Field("gravityMultiplier", &ThirdPersonCharacter::gravityMultiplier);
    c.Field("groundCheckLift", &ThirdPersonCharacter::groundCheckLift);
    c.Field("groundCheckDistance", &ThirdPersonCharacter::groundCheckDistance);
    c.Field("runCycleLegOffset", &ThirdPersonCharacter::runCycleLegOffset);
    c.Field("runCycleLength", &ThirdPersonCharacter::runCycleLength);
    c.Field("isOnGround", &ThirdPersonCharacter::isOnGround);
  }

 private:
  // The ground under the feet, not counting the character's own colliders.
  bool FindGround(RaycastHit& hit) const;
  void Turn(const glm::vec3& flat, float forwardAmount, float dt);
  void Land();

  Ref<Rigidbody> body_;
  Ref<Animator> animator_;
  bool grounded_ = false;
  float cycle_ = 0.f;  // run cycle phase, 0..1
};

}  // namespace hp
