// CameraRotate: the orbit, its two modes and its easing.
#include "game/camera/camera_rotate.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

// The engine's normalised linear blend of two rotations, along the shorter way round.
glm::quat OrbitNlerp(const glm::quat& a, glm::quat b, float t) {
  t = glm::clamp(t, 0.f, 1.f);
  // A quaternion and its negative are the same rotation, so flipping b when the dot product is
  // negative keeps the blend off the long way round.
  if (glm::dot(a, b) < 0.f) b = -b;
  const glm::quat q = a * (1.f - t) + b * t;
  return glm::length(q) > 1e-6f ? glm::normalize(q) : a;
}

// The result runs from 0 to 180 and carries no sign. The clamp keeps rounding just past 1 from
// making acos return NaN.
float UnsignedAngleDegrees(const glm::vec3& a, const glm::vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0.f;
  return glm::degrees(std::acos(glm::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)));
}

}  // namespace

void CameraRotate::OnEnable() { Init(); }

void CameraRotate::Start() {
  Init();
  Invoke("SetMinimumCameraDistance", 1.f, [this] { SetMinimumCameraDistance(); });
}

// Runs from both OnEnable and Start; the second pass finds targetObject set and makes no second
// target. Each pass drops the current zoom and goes back to averageDistance.
void CameraRotate::Init() {
  Transform& cam = transform();
  if (!targetObject) {
    Scene* scene = gameObject().scene() ? gameObject().scene() : gameObject().world().activeScene();
    if (scene) {
      GameObject* target = scene->CreateObject("Cam Target");
      target->transform().SetPosition(cam.position() + cam.forward() * averageDistance);
      targetObject = target;
    }
  }
  currentDistance = desiredDistance = averageDistance;
  currentRotation = desiredRotation = rotation = cam.rotation();
  const glm::quat r = cam.rotation();
  xDeg = UnsignedAngleDegrees(glm::vec3(1.f, 0.f, 0.f), r * glm::vec3(1.f, 0.f, 0.f));
  yDeg = UnsignedAngleDegrees(glm::vec3(0.f, 1.f, 0.f), r * glm::vec3(0.f, 1.f, 0.f));
}

void CameraRotate::SetMinimumCameraDistance() { minDistance = 3.f; }

// Takes off at most one turn before limiting: with limits -80 and 80, 370 becomes 10, while 300 is
// not wrapped and gives 80.
float CameraRotate::ClampAngle(float angle, float min, float max) {
  if (angle < -360.f) angle += 360.f;
  if (angle > 360.f) angle -= 360.f;
  return glm::min(glm::max(angle, min), max);
}

// Values strictly between 0 and 1 stay as they are. A larger delay such as 5 goes to 0, and the
// next call gives 1, not 5.
void CameraRotate::StartRotation() {
  if (rotateOnOff >= 1.f)
    rotateOnOff = 0.f;
  else if (rotateOnOff <= 0.f)
    rotateOnOff = 1.f;
}

void CameraRotate::ZoomIn() { maxDistance = averageDistance; }

void CameraRotate::LateUpdate() {
  Transform& cam = transform();
  const float dt = Time::deltaTime();
  const float lo = static_cast<float>(yMinLimit), hi = static_cast<float>(yMaxLimit);
  if (rotateOnOff <= 0.f && Input::GetMouseButton(0)) {
    xDeg += Input::GetAxis("Mouse X") * xSpeed * 0.02f;
    yDeg -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
    yDeg = ClampAngle(yDeg, lo, hi);
    desiredRotation = glm::quat(glm::radians(glm::vec3(yDeg, xDeg, 0.f)));
    currentRotation = cam.rotation();
    rotation = OrbitNlerp(currentRotation, desiredRotation, zoomDampening * 0.02f * dt);
    cam.SetRotation(rotation);
    idleTimer = 0.f;
    idleSmooth = 0.f;
  } else {
    // Counts frames, not seconds: at 0.02 a frame a threshold of 1 takes about 50 frames. It also
    // counts in manual mode, where only a drag resets it.
    idleTimer += speed1;
    if (idleTimer > rotateOnOff && rotateOnOff > 0.f) {
      // The ramp feeds on itself: from 0 the first step adds (0 + 0.02) * 0.005 = 0.0001, and
      // later steps grow until the cap of 1.
      idleSmooth = glm::clamp(idleSmooth + (idleSmooth + speed1) * speed2, 0.f, 1.f);
      xDeg += dt * idleSmooth * xSpeed * speed3;
    }
    yDeg = ClampAngle(yDeg, lo, hi);
    desiredRotation = glm::quat(glm::radians(glm::vec3(yDeg, xDeg, 0.f)));
    currentRotation = cam.rotation();
    rotation = OrbitNlerp(currentRotation, desiredRotation, zoomDampening * 0.02f * 2.f * dt);
    cam.SetRotation(rotation);
  }
  desiredDistance -= Input::GetAxis("Mouse ScrollWheel") * zoomSpeed2 * static_cast<float>(zoomSpeed);
  // The upper limit is applied last, so maxDistance wins if ZoomIn has brought it below
  // minDistance.
  desiredDistance = glm::min(glm::max(desiredDistance, minDistance), maxDistance);
  currentDistance += (desiredDistance - currentDistance) * glm::clamp(zoomDampening * 0.02f * dt, 0.f, 1.f);
  // A target destroyed under the camera leaves it where it is rather than orbiting the origin.
  if (!targetObject) return;
  // Stepping back along the eased rotation's forward axis keeps the target centred when
  // targetOffset is zero. The offset is in world axes and subtracted, so a positive y lowers the
  // camera.
  position =
      targetObject->transform().position() - (rotation * glm::vec3(0.f, 0.f, 1.f) * currentDistance + targetOffset);
  cam.SetPosition(position);
}

HP_COMPONENT(CameraRotate);

}  // namespace hp
