// Turning the level itself instead of orbiting the camera: ShiftLevel turns its object a set
// angle per push of the "Horizontal" or "Vertical" axis, SwipeLevel turns a target a quarter turn
// on a long sideways swipe, Test plays the "Left" and "Right" tweens from the keyboard, and
// DragToRotate spins an object about its own vertical axis under a dragging finger.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/object.h"

namespace hp {

class ShiftLevel : public Behaviour {
 public:
  float angle = 0.f;  // degrees per step, 0..360

  void Start() override;
  void Update() override;
  void CheckForHorizontalInput();
  void CheckForVerticalInput();
  void HorizontalRotation();
  void VerticalRotation();

  static void Describe(ClassInfo<ShiftLevel>& c) {
    c.Field("angle", &ShiftLevel::angle);
    c.Operation("CheckForHorizontalInput", &ShiftLevel::CheckForHorizontalInput);
    c.Operation("CheckForVerticalInput", &ShiftLevel::CheckForVerticalInput);
    c.Operation("HorizontalRotation", &ShiftLevel::HorizontalRotation);
    c.Operation("VerticalRotation", &ShiftLevel::VerticalRotation);
  }

 private:
  // One fixed step's share of the turn about a world axis; the step ends once `angle` is reached.
  void TurnStep(const glm::vec3& worldAxis, bool& flag);
  float tempAngle = 0.f;
  bool horizontalFlag = false;
  bool verticalFlag = false;
  bool isRotating = false;
  int Direction = 1;
};

class SwipeLevel : public Behaviour {
 public:
  Ref<GameObject> diamond;  // what a swipe turns

  // Reads this frame's touch; a counted swipe turns `diamond` and plays "Left" or "Right".
  void touchcontrol();

  static void Describe(ClassInfo<SwipeLevel>& c) {
    c.Field("diamond", &SwipeLevel::diamond);
    c.Operation("touchcontrol", &SwipeLevel::touchcontrol);
  }

 private:
  glm::vec3 fp{0.f};
  glm::vec2 lp{0.f};
};

class Test : public Behaviour {
 public:
  void Update() override;
  static void Describe(ClassInfo<Test>&) {}
};

class DragToRotate : public Behaviour {
 public:
  static constexpr float Sensitivity = 0.4f;  // degrees per pixel

  void Update() override;
  void OnPointerDown() override;
  void OnPointerUp() override;

  static void Describe(ClassInfo<DragToRotate>&) {}

 private:
  glm::vec3 _recentMousePosition{0.f};
  glm::vec3 _mouseOffset{0.f};
  glm::vec3 _rotation{0.f};
  bool _isRotating = false;
};

}  // namespace hp
