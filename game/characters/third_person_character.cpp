// ThirdPersonCharacter: ground check, turning, body velocity, animation parameters, landing.
#include "game/characters/third_person_character.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "game/characters/player_controller.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics_world.h"

namespace hp {
namespace {

bool IsWithin(const GameObject* g, const GameObject& root) {
  for (; g; g = g->parent())
    if (g == &root) return true;
  return false;
}

float Heading(const glm::vec3& v) { return std::atan2(v.x, v.z); }

glm::vec3 Gravity() {
  Engine* e = Engine::CurrentOrNull();
  PhysicsWorld* physics = e ? e->FindModule<PhysicsWorld>() : nullptr;
  return physics ? physics->gravity() : glm::vec3(0.f, -9.81f, 0.f);
}

}  // namespace

void ThirdPersonCharacter::OnCreate() {
  body_ = gameObject().GetComponent<Rigidbody>();
  animator_ = gameObject().GetComponent<Animator>();
  if (!animator_) animator_ = gameObject().GetComponentInChildren<Animator>(true);
}

bool ThirdPersonCharacter::FindGround(RaycastHit& hit) const {
  const glm::vec3 feet = transform().position();
  const float lift = std::max(groundCheckLift, 0.f);
  const float reach = lift + std::max(groundCheckDistance, 0.f);
  const Rigidbody* own = body_.get();
  // The ray starts inside the character's own collider; those hits are skipped, nearest first.
  for (const RaycastHit& h : Physics::RaycastAll(feet + glm::vec3(0.f, lift, 0.f), {0.f, -1.f, 0.f}, reach)) {
    const Collider* c = h.collider.get();
    if (!c) continue;
    if (IsWithin(&c->gameObject(), gameObject())) continue;
    if (own && c->attachedRigidbody() == own) continue;
    hit = h;
    return true;
  }
  return false;
}

void ThirdPersonCharacter::Move(glm::vec3 velocity, bool /*crouch*/, bool /*jump*/) {
  const float dt = Time::deltaTime();
  glm::vec3 flat(velocity.x, 0.f, velocity.z);
  if (!std::isfinite(flat.x) || !std::isfinite(flat.z)) flat = glm::vec3(0.f);
  const float speed = glm::length(flat);

  RaycastHit ground;
  grounded_ = FindGround(ground);

  const glm::quat facing = transform().rotation();
  const glm::vec3 local = glm::inverse(facing) * flat;
  const float forwardAmount = runSpeed > 0.f ? std::clamp(local.z / runSpeed, 0.f, 1.f) : 0.f;
  if (speed > 1e-3f) Turn(flat, forwardAmount, dt);

  Rigidbody* rb = body_.get();
  if (rb) {
    glm::vec3 v = flat * moveSpeedMultiplier;
    if (grounded_) {
      // Feet on the ground: no falling, and the height follows the ground (small steps, a
      // landing that found the ground a little early or late).
      v.y = 0.f;
      glm::vec3 at = transform().position();
      if (std::abs(at.y - ground.point.y) > 1e-5f) {
        at.y = ground.point.y;
        transform().SetPosition(at);
      }
    } else {
      // The body's own gravity pulls once; the rest of the multiplier is added here.
      v.y = rb->velocity.y;
      if (rb->useGravity) v.y += (gravityMultiplier - 1.f) * Gravity().y * dt;
    }
    rb->velocity = v;
  }

  if (Animator* anim = animator_.get()) {
    const glm::vec3 after = glm::inverse(transform().rotation()) * flat;
    const float turn = speed > 1e-3f ? Heading(after) : 0.f;
    anim->SetFloat("Forward", forwardAmount);
    anim->SetFloat("Turn", std::clamp(turn, -1.f, 1.f));
    anim->SetBool("Crouch", false);
    anim->SetBool("OnGround", grounded_);
    if (runCycleLength > 0.f) cycle_ = std::fmod(cycle_ + dt * forwardAmount / runCycleLength, 1.f);
    if (!grounded_) {
      anim->SetFloat("Jump", rb ? rb->velocity.y : 0.f);
      // Which leg leads as the feet leave the ground, so the fall starts on the right foot.
      const float phase = std::fmod(cycle_ + runCycleLegOffset, 1.f);
      anim->SetFloat("JumpLeg", (phase < 0.5f ? 1.f : -1.f) * forwardAmount);
    }
  }

  if (grounded_ && !isOnGround) Land();
}

void ThirdPersonCharacter::Turn(const glm::vec3& flat, float forwardAmount, float dt) {
  const glm::vec3 f = transform().forward();
  const float now = std::abs(f.x) + std::abs(f.z) > 1e-4f ? Heading(f) : Heading(flat);
  float turn = std::remainder(Heading(flat) - now, glm::two_pi<float>());
  const float rate = stationaryTurnSpeed + (movingTurnSpeed - stationaryTurnSpeed) * forwardAmount;
  const float most = glm::radians(std::max(rate, 0.f)) * dt;
  turn = std::clamp(turn, -most, most);
  transform().SetRotation(glm::angleAxis(now + turn, glm::vec3(0.f, 1.f, 0.f)));
}

void ThirdPersonCharacter::Halt() {
  if (Rigidbody* rb = body_.get()) rb->velocity = glm::vec3(0.f, rb->velocity.y, 0.f);
  if (Animator* anim = animator_.get()) {
    anim->SetFloat("Forward", 0.f);
    anim->SetFloat("Turn", 0.f);
  }
}

void ThirdPersonCharacter::Land() {
  isOnGround = true;
  if (auto* controller = gameObject().GetComponent<PlayerController>()) controller->SetEnabled(true);
  NavMeshAgent* agent = gameObject().GetComponent<NavMeshAgent>();
  if (agent) agent->SetEnabled(false);
  if (Rigidbody* rb = body_.get()) rb->constraints = Rigidbody::FreezePositionY | Rigidbody::FreezeRotation;
  // Enabled again, the agent stands afresh where the character came down.
  if (agent) agent->SetEnabled(true);
}

HP_COMPONENT(ThirdPersonCharacter);

}  // namespace hp
