// Decorations that move or light things: a flickering campfire light, a bouncing object, a
// spinning object; and three behaviours that scenes carry but that do nothing.
#pragma once
#include "platform/core/routine.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/object.h"

namespace hp {

class CampfireLightBounce : public Behaviour {
 public:
  float Noise = 7.f;  // flicker speed
  float RangeDown = 3.f;
  float RangeUp = 8.f;

  void Start() override;
  void Update() override;

  static void Describe(ClassInfo<CampfireLightBounce>& c) {
    c.Field("Noise", &CampfireLightBounce::Noise);
    c.Field("RangeDown", &CampfireLightBounce::RangeDown);
    c.Field("RangeUp", &CampfireLightBounce::RangeUp);
  }

 private:
  float random = 0.f;  // this fire's own noise row
  Ref<Light> lt;
};

class Bounce : public Behaviour {
 public:
  Ref<Rigidbody> rb;

  void Start() override;
  void OnCollisionEnter(Collision& collision) override;
  Routine Restart();

  static void Describe(ClassInfo<Bounce>& c) {
    c.Field("rb", &Bounce::rb);
    c.Operation("Restart", &Bounce::Restart);
  }

 private:
  void Kick();
  float storedVelocity = 0.f;
};

class Rotate : public Behaviour {
 public:
  int speed = 5;  // degrees per second about the object's own z axis

  void Update() override;

  static void Describe(ClassInfo<Rotate>& c) { c.Field("speed", &Rotate::speed); }
};

class CustomGroundCheck : public Behaviour {};
class GizmoVisualizer : public Behaviour {};
class BubblePopupScript : public Behaviour {};

}  // namespace hp
