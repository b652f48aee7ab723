// Small view behaviours for cameras and props: `Gyroscope` tilts an object with the phone's own
// rotation within limits around its starting angles, `LookAtCameraScript` keeps an object facing
// another, and `CameraShake` jitters an object around its resting local position while its
// shake time runs down.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class Gyroscope : public Behaviour {
 public:
  float limitx = 0.f;  // largest tilt in degrees from the starting angle, about local x
  float limity = 0.f;  // and about local y

  void Start() override;
  void Update() override;
  void NewrotateX();
  void NewrotateY();
  // Turns the object by the rates directly; no hook calls it.
  void SimpleRotating();

  static void Describe(ClassInfo<Gyroscope>& c) {
    c.Field("limitx", &Gyroscope::limitx);
    c.Field("limity", &Gyroscope::limity);
    c.Operation("NewrotateX", &Gyroscope::NewrotateX);
    c.Operation("NewrotateY", &Gyroscope::NewrotateY);
    c.Operation("SimpleRotating", &Gyroscope::SimpleRotating);
  }

 private:
  // Local Euler angles in degrees. Angles read back from a rotation come in another range than
  // the ones written (a yaw of 150 reads as a roll and pitch of 180), so the angles this
  // behaviour wrote are kept and used for as long as the rotation is still the one they made.
  glm::vec3 LocalEuler() const;
  glm::vec3 StartEuler() const;
  void SetLocalEuler(const glm::vec3& degrees);

  glm::vec3 defaultrot{0.f};
  glm::vec3 written_{0.f};
  glm::quat writtenRotation_{0.f, 0.f, 0.f, 0.f};
};

class LookAtCameraScript : public Behaviour {
 public:
  Ref<GameObject> objectToLookAt;

  void LateUpdate() override;

  static void Describe(ClassInfo<LookAtCameraScript>& c) {
    c.Field("objectToLookAt", &LookAtCameraScript::objectToLookAt);
  }
};

class CameraShake : public Behaviour {
 public:
  Ref<GameObject> camTransform;  // left empty: this object
  float shakeDuration = 0.f;     // seconds of shaking left
  float shakeAmount = 0.7f;
  float decreaseFactor = 1.f;

  void OnCreate() override;
  void OnEnable() override;
  void Update() override;
  void buttonactivate(GameObject* a);
  // From scene data, where the object is named by its path.
  void buttonactivatePath(const std::string& path);

  static void Describe(ClassInfo<CameraShake>& c) {
    c.Field("camTransform", &CameraShake::camTransform);
    c.Field("shakeDuration", &CameraShake::shakeDuration);
    c.Field("shakeAmount", &CameraShake::shakeAmount);
    c.Field("decreaseFactor", &CameraShake::decreaseFactor);
    c.Operation("buttonactivate", &CameraShake::buttonactivatePath);
  }

 private:
  glm::vec3 originalPos{0.f};
};

}  // namespace hp
