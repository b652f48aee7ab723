// CameraRotate: an orbit camera on its own object. It circles a target at a distance, turned by
// the finger while held (manual mode), or, in turntable mode, turning slowly by itself once the
// finger has been away for a while; rotation and distance are eased every frame.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/object.h"

namespace hp {

class CameraRotate : public Behaviour {
 public:
  Ref<GameObject> targetObject;  // orbit centre; made at start when missing
  glm::vec3 targetOffset{0.f};
  float averageDistance = 5.f;
  float maxDistance = 20.f;
  float minDistance = 0.6f;  // becomes 3 a second after start
  float xSpeed = 200.f;
  float ySpeed = 200.f;
  int yMinLimit = -80;
  int yMaxLimit = 80;
  int zoomSpeed = 40;
  float zoomSpeed2 = 0.02f;
  float zoomDampening = 5.f;
  // At most 0: manual mode. Above 0: turntable mode, which starts turning once the idle timer
  // passes this value.
  float rotateOnOff = 1.f;
  float speed1 = 0.02f;   // idle timer per frame, and the ramp's base
  float speed2 = 0.005f;  // ramp growth
  float speed3 = 0.001f;  // turntable speed factor

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  void Init();
  void SetMinimumCameraDistance();
  static float ClampAngle(float angle, float min, float max);
  void StartRotation();
  void ZoomIn();

  static void Describe(ClassInfo<CameraRotate>& c) {
    c.Field("targetObject", &CameraRotate::targetObject);
    c.Field("targetOffset", &CameraRotate::targetOffset);
    c.Field("averageDistance", &CameraRotate::averageDistance);
    c.Field("maxDistance", &CameraRotate::maxDistance);
    c.Field("minDistance", &CameraRotate::minDistance);
    c.Field("xSpeed", &CameraRotate::xSpeed);
    c.Field("ySpeed", &CameraRotate::ySpeed);
    c.Field("yMinLimit", &CameraRotate::yMinLimit);
    c.Field("yMaxLimit", &CameraRotate::yMaxLimit);
    c.Field("zoomSpeed", &CameraRotate::zoomSpeed);
    c.Field("zoomSpeed2", &CameraRotate::zoomSpeed2);
    c.Field("zoomDampening", &CameraRotate::zoomDampening);
    c.Field("rotateOnOff", &CameraRotate::rotateOnOff);
    c.Field("speed1", &CameraRotate::speed1);
    c.Field("speed2", &CameraRotate::speed2);
    c.Field("speed3", &CameraRotate::speed3);
    c.Operation("Init", &CameraRotate::Init);
    c.Operation("SetMinimumCameraDistance", &CameraRotate::SetMinimumCameraDistance);
    c.Operation("StartRotation", &CameraRotate::StartRotation);
    c.Operation("ZoomIn", &CameraRotate::ZoomIn);
  }

  // The orbit as it stands, for tools and tests.
  float yaw() const { return xDeg; }
  float pitch() const { return yDeg; }
  float distance() const { return currentDistance; }
  float targetDistance() const { return desiredDistance; }

 private:
  float xDeg = 0.f;
  float yDeg = 0.f;
  float currentDistance = 0.f;
  float desiredDistance = 0.f;
  glm::quat currentRotation{1.f, 0.f, 0.f, 0.f};
  glm::quat desiredRotation{1.f, 0.f, 0.f, 0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 position{0.f};
  float idleTimer = 0.f;
  float idleSmooth = 0.f;
};

}  // namespace hp
