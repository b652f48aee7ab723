// TutorialHint: a hint of the guided first level that points at something in the level. Its hand
// (and ring) follow the screen point of the target through the main camera every frame, so a
// different screen shape or camera never makes it point at the wrong place; a drag or swipe hint
// moves the hand along the motion it asks for. The pictures it shows ("Tutorial Hand",
// "Tutorial Ring") are painted here too.
#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/scene/object.h"

namespace hp {

class TutorialHint : public Behaviour {
 public:
  // What the hint points at: the centre of its collider (or its position) plus `targetOffset`,
  // in world units; for an object of the interface, the middle of its rectangle. Without a
  // target the hand stays where the scene put it.
  Ref<GameObject> target;
  glm::vec3 targetOffset{0.f};
  Ref<GameObject> hand;  // a UI object anchored at the canvas's lower left, its pivot at the fingertip
  Ref<GameObject> ring;  // the same, its pivot at its middle: marks the spot itself
  // A drag: the hand travels this far in world units from the target, then starts again.
  glm::vec3 dragBy{0.f};
  // A swipe: the hand travels this far in canvas units from where it starts.
  glm::vec2 swipeBy{0.f};
  float motionSeconds = 1.4f;

  void OnEnable() override;
  void LateUpdate() override;

  // The target's point now, in canvas units of the hand's canvas (y up from the lower left);
  // false without a target, a camera or a canvas, or when the point is behind the camera.
  bool TargetOnCanvas(glm::vec3 world, glm::vec2& out) const;
  glm::vec3 TargetPoint() const;

  static void Describe(ClassInfo<TutorialHint>& c) {
    c.Field("target", &TutorialHint::target);
    c.Field("targetOffset", &TutorialHint::targetOffset);
    c.Field("hand", &TutorialHint::hand);
    c.Field("ring", &TutorialHint::ring);
    c.Field("dragBy", &TutorialHint::dragBy);
    c.Field("swipeBy", &TutorialHint::swipeBy);
    c.Field("motionSeconds", &TutorialHint::motionSeconds);
  }

 private:
  float elapsed_ = 0.f;
  glm::vec3 handHome_{0.f};
  bool homeKnown_ = false;
};

// "Tutorial Hand" or "Tutorial Ring", or null for another name.
std::shared_ptr<UiImage> DrawTutorialPicture(const std::string& name);

}  // namespace hp
