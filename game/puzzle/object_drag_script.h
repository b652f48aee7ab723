// ObjectDragScript: a draggable puzzle piece (pillar or platform) that a finger moves along one
// world axis between two ends. Held, it follows the finger and glows; let go near an end (or near
// the middle stop of a vertical piece) it glides there and settles. The hero riding it is made
// its child, and while it settles it tells him when to pick up his path again.
//
// TestingDrag is the bare variant: it follows the finger with no travel limits, no settling and
// no glow.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/nav/nav_sources.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/scene/object.h"

namespace hp {

class PlayerController;

class ObjectDragScript : public Behaviour {
 public:
  bool alongX = false;
  bool alongY = false;
  bool alongZ = false;
  float speed = 0.f;      // rate of every smooth motion: following, settling, glow
  float dragVal = 0.f;    // the body's linear drag once let go
  float dragStart = 0.f;  // and while held
  // The material (by name, on this object's renderers or its children's) whose "_Emission"
  // colour glows while the piece is held.
  std::string mat;
  glm::vec4 colorEnd{0.f};
  glm::vec4 colorStart{0.f};
  bool glowStart = false;
  bool glowStop = false;
  float minVal = 0.f;  // world coordinates of the two ends on the chosen axis
  float maxVal = 0.f;
  bool activeHai = false;  // let go since the last press: only then does the hero step off
  bool snap = false;       // settling
  bool minLerp = false;    // settling toward minVal
  bool midLerp = false;    // settling toward midVal (vertical pieces)
  float xThreshold = 0.f;  // how near an end a release must be to settle there
  float stoppingThreshold = 0.f;
  float midVal = 0.f;
  bool hasMidVal = false;

  void OnEnable() override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override;
  // Where the finger holds the piece: the finger's offset from the piece's screen point at the
  // press (x, y) and the depth the piece follows the finger at (z). Tools that drag pieces read it.
  glm::vec3 Grip() const { return {posX, posY, -posZ}; }
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void ActivateClicks();
  void ActivatePlayNavMesh();

  // "" when the piece's data can work: one axis, ends in order, a body to drag.
  std::string CheckData() const;

  static void Describe(ClassInfo<ObjectDragScript>& c) {
    c.Field("alongX", &ObjectDragScript::alongX);
    c.Field("alongY", &ObjectDragScript::alongY);
    c.Field("alongZ", &ObjectDragScript::alongZ);
    c.Field("speed", &ObjectDragScript::speed);
    c.Field("dragVal", &ObjectDragScript::dragVal);
    c.Field("dragStart", &ObjectDragScript::dragStart);
    c.Field("mat", &ObjectDragScript::mat);
    c.Field("colorEnd", &ObjectDragScript::colorEnd);
    c.Field("colorStart", &ObjectDragScript::colorStart);
    c.Field("glowStart", &ObjectDragScript::glowStart);
    c.Field("glowStop", &ObjectDragScript::glowStop);
    c.Field("minVal", &ObjectDragScript::minVal);
    c.Field("maxVal", &ObjectDragScript::maxVal);
    c.Field("activeHai", &ObjectDragScript::activeHai);
    c.Field("snap", &ObjectDragScript::snap);
    c.Field("minLerp", &ObjectDragScript::minLerp);
    c.Field("midLerp", &ObjectDragScript::midLerp);
    c.Field("xThreshold", &ObjectDragScript::xThreshold);
    c.Field("stoppingThreshold", &ObjectDragScript::stoppingThreshold);
    c.Field("midVal", &ObjectDragScript::midVal);
    c.Field("hasMidVal", &ObjectDragScript::hasMidVal);
    c.Operation("ActivateClicks", &ObjectDragScript::ActivateClicks);
    c.Operation("ActivatePlayNavMesh", &ObjectDragScript::ActivatePlayNavMesh);
    c.Check(&ObjectDragScript::CheckData);
  }

 private:
  void Glow();
  void LockToAxis();
  void Settle();
  Material* GlowMaterial();
  void WarnOnce(const std::string& what);

  bool InCaptureZone(const glm::vec3& p) const;
  void SetGround(bool ground);
  void LeaveIfHeroWalkedOff();
  void LandOrReboard(PlayerController& hero);

  glm::vec3 dist{0.f};
  glm::vec3 startPos{0.f};
  Ref<Rigidbody> rb;
  float posX = 0.f, posZ = 0.f, posY = 0.f;
  glm::vec3 lastPos{0.f};
  bool warned_ = false;
  // The hero's volume reported him gone while he was kept on board (a finger held the piece, or
  // none had let go of it yet): he leaves at the next press or release.
  bool heroWalkedOff_ = false;
  // Switched on while the piece rests outside its capture zones, where it joins no way.
  Ref<NavMeshModifier> offGround_;
};

class TestingDrag : public Behaviour {
 public:
  bool alongX = false;
  bool alongY = false;
  bool alongZ = false;
  float speed = 0.f;
  float dragVal = 0.f;  // never applied: this variant has no release
  float dragStart = 0.f;

  void Start() override;
  void OnPointerDown() override;
  void OnPointerDrag() override;

  static void Describe(ClassInfo<TestingDrag>& c) {
    c.Field("alongX", &TestingDrag::alongX);
    c.Field("alongY", &TestingDrag::alongY);
    c.Field("alongZ", &TestingDrag::alongZ);
    c.Field("speed", &TestingDrag::speed);
    c.Field("dragVal", &TestingDrag::dragVal);
    c.Field("dragStart", &TestingDrag::dragStart);
  }

 private:
  glm::vec3 lastPos{0.f};
  float posX = 0.f, posZ = 0.f, posY = 0.f;
  glm::vec3 startPos{0.f};
  glm::vec3 dist{0.f};
  Ref<Rigidbody> rb;
};

// The hero's controller, found through the "Player" tag each time it is needed.
PlayerController* HeroByTag(const World& world);

}  // namespace hp
