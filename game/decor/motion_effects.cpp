// Campfire flicker, bouncing and spinning.
#include "game/decor/motion_effects.h"

#include <glm/gtc/noise.hpp>
#include <random>

#include "platform/core/time.h"
#include "platform/engine/engine.h"

namespace hp {

// ---- CampfireLightBounce --------------------------------------------------------------------

void CampfireLightBounce::Start() {
  // From the engine's seeded source: a sim run flickers the same way every time.
  std::uniform_real_distribution<float> row(0.f, 65535.f);
  random = row(Engine::Current().random());
  lt = gameObject().GetComponent<Light>();
}

void CampfireLightBounce::Update() {
  Light* light = lt.get();
  if (!light) return;
  const float n = glm::clamp(0.5f * (glm::perlin(glm::vec2(random, Time::time() * Noise)) + 1.f), 0.f, 1.f);
  light->intensity = RangeDown + (RangeUp - RangeDown) * n;
}

// ---- Bounce ---------------------------------------------------------------------------------

void Bounce::Kick() {
  rb = gameObject().GetComponent<Rigidbody>();
  if (Rigidbody* body = rb.get()) {
    body->velocity = {0.f, 2.f, 0.f};
    storedVelocity = body->velocity.y;
  }
}

void Bounce::Start() { Kick(); }

void Bounce::OnCollisionEnter(Collision&) {
  if (Rigidbody* body = rb.get()) body->velocity = {0.f, storedVelocity, 0.f};
  // Each landing has a restart of its own; they do not cancel one another.
  StartRoutine(Restart());
}

Routine Bounce::Restart() {
  Ref<Bounce> self = this;
  co_await Wait(2.5f);
  if (self) Kick();
}

// ---- Rotate ---------------------------------------------------------------------------------

void Rotate::Update() {
  Transform& t = transform();
  const float degrees = static_cast<float>(speed) * Time::deltaTime();
  t.localRotation = glm::normalize(t.localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)));
}

HP_COMPONENT(CampfireLightBounce);
HP_COMPONENT(Bounce);
HP_COMPONENT(Rotate);
HP_COMPONENT(CustomGroundCheck);
HP_COMPONENT(GizmoVisualizer);
HP_COMPONENT(BubblePopupScript);

}  // namespace hp
