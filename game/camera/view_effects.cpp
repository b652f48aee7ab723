// Gyroscope tilt, look-at and camera shake.
#include "game/camera/view_effects.h"

#include <cmath>
#include <random>

#include "game/flow/comfort_settings.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/services/gyroscope.h"

namespace hp {
namespace {

// Drives an object's local transform from device rotation, another object's position or random
// offsets. The tilt keeps its own Euler angles beside the quaternion: Start fixes the centre, then
// each update reads the kept angles, adds a step and clamps around that centre. The shake records
// a rest position on enabling and writes offsets from it until its time is spent. Without a
// gyroscope the rate is zero, so the tilt holds still.
glm::vec3 GyroRate() {
  DeviceGyroscope* g = DeviceGyroscope::Current();
  return g ? g->rotationRateUnbiased() : glm::vec3(0.f);
}

// From the engine's seeded random source, so that sim runs repeat.
glm::vec3 ShakeInsideUnitSphere() {
  std::uniform_real_distribution<float> d(-1.f, 1.f);
  auto& rng = Engine::Current().random();
  for (;;) {
    // Braces fix the draw order as x, y, z, which a repeatable run needs. Points in the cube's
    // corners are drawn again, so the spread stays even.
    const glm::vec3 p{d(rng), d(rng), d(rng)};
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

}  // namespace

// ---- Gyroscope ------------------------------------------------------------------------------

glm::vec3 Gyroscope::LocalEuler() const {
  const glm::quat q = transform().localRotation;
  // The absolute value is there because q and -q are the same rotation. Before the first write the
  // kept quaternion is all zeros, so the dot is 0 and the angles come from the conversion.
  if (std::abs(glm::dot(q, writtenRotation_)) > 1.f - 1e-6f) return written_;
  return glm::degrees(glm::eulerAngles(q));
}

void Gyroscope::SetLocalEuler(const glm::vec3& degrees) {
  transform().localRotation = glm::quat(glm::radians(degrees));
  written_ = degrees;
  writtenRotation_ = transform().localRotation;
}

// Of the two Euler triples of a rotation, the one with the smaller roll: a prop turned 150
// degrees about y reads as (10, 150, 0) rather than as (-170, 30, 180), so that its tilt limits
// lie about the axes the level maker meant.
glm::vec3 Gyroscope::StartEuler() const {
  const glm::vec3 e = glm::degrees(glm::eulerAngles(transform().localRotation));
  auto wrap = [](float a) {
    while (a > 180.f) a -= 360.f;
    while (a <= -180.f) a += 360.f;
    return a;
  };
  const glm::vec3 other{wrap(e.x + 180.f), wrap(180.f - e.y), wrap(e.z + 180.f)};
  return std::abs(other.z) < std::abs(e.z) - 1e-3f ? other : e;
}

void Gyroscope::Start() {
  if (DeviceGyroscope* g = DeviceGyroscope::Current()) g->SetEnabled(true);
  defaultrot = StartEuler();
  SetLocalEuler(defaultrot);  // from here on the angles are the ones we keep
}

void Gyroscope::Update() {
  NewrotateX();
  NewrotateY();
}

void Gyroscope::NewrotateX() {
  const glm::vec3 e = LocalEuler();
  const glm::vec3 r = GyroRate();
  // The step is a fifth of the rate, reversed. With centre 10, limit 3, angle 7.5 and rate 4, 7.5
  // - 0.8 = 6.7 is clamped to 7. A limit of 0 pins the angle to the centre.
  const float x = glm::min(glm::max(e.x + r.x / -5.f, defaultrot.x - limitx), defaultrot.x + limitx);
  SetLocalEuler({x, e.y, e.z});
}

void Gyroscope::NewrotateY() {
  const glm::vec3 e = LocalEuler();
  const glm::vec3 r = GyroRate();
  const float y = glm::min(glm::max(e.y + r.y / -5.f, defaultrot.y - limity), defaultrot.y + limity);
  SetLocalEuler({e.x, y, e.z});
}

void Gyroscope::SimpleRotating() {
  const glm::vec3 r = GyroRate();
  Transform& t = transform();
  t.localRotation = glm::normalize(t.localRotation * glm::quat(glm::radians(glm::vec3(-r.x / 3.f, -r.y / 3.f, 0.f))));
}

// ---- LookAtCameraScript ---------------------------------------------------------------------

void LookAtCameraScript::LateUpdate() {
  GameObject* target = objectToLookAt.get();
  if (!target) return;
  const glm::vec3 to = target->transform().position() - transform().position();
  if (glm::length(to) < 1e-6f) return;  // standing on the target: no direction to face
  transform().SetRotation(LookRotation(to));
}

// ---- CameraShake ----------------------------------------------------------------------------

void CameraShake::OnCreate() {
  if (!camTransform) camTransform = &gameObject();
}

void CameraShake::OnEnable() {
  // Update writes the position from this value in both branches, so a move made by other code
  // while enabled is overwritten.
  if (GameObject* g = camTransform.get()) originalPos = g->transform().localPosition;
}

void CameraShake::Update() {
  GameObject* g = camTransform.get();
  if (!g) return;
  if (shakeDuration > 0.f) {
    // Reduced motion only zeroes the offset: the time still runs down and random numbers are still
    // drawn, so the random sequence does not depend on the setting.
    const float amount = ComfortSettings::ReducedMotion() ? 0.f : shakeAmount;
    g->transform().localPosition = originalPos + ShakeInsideUnitSphere() * amount;
    shakeDuration -= Time::deltaTime() * decreaseFactor;
  } else {
    shakeDuration = 0.f;
    g->transform().localPosition = originalPos;
  }
}

void CameraShake::buttonactivate(GameObject* a) {
  if (a) a->SetActive(true);
}

void CameraShake::buttonactivatePath(const std::string& path) {
  GameObject* a = gameObject().world().FindPath(path);
  if (!a) Log::Warning("CameraShake.buttonactivate on " + gameObject().Path() + ": no object at \"" + path + "\"");
  buttonactivate(a);
}

HP_COMPONENT(Gyroscope);
HP_COMPONENT(LookAtCameraScript);
HP_COMPONENT(CameraShake);

}  // namespace hp
