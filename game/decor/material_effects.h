// Decorations that work on an object's own materials: colours switched or pulsing per material
// slot, water in three staggered bands, and a scrolling texture. They read no game state.
#pragma once
#include <glm/glm.hpp>

#include "platform/render/components.h"
#include "platform/scene/object.h"

namespace hp {

// The triangle wave that rises from 0 to `length` and falls back with period 2 × length; 0 for a
// length of zero or less.
float PingPong(float value, float length);

class ChangeMaterialsColor_Instant : public Behaviour {
 public:
  bool ChangeElement0 = false;
  glm::vec4 EndColor1{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement1 = false;
  glm::vec4 EndColor2{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement2 = false;
  glm::vec4 EndColor3{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement3 = false;
  glm::vec4 EndColor4{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement4 = false;
  glm::vec4 EndColor5{0.f, 1.f, 0.f, 1.f};

  void Start() override;
  void Update() override;

  static void Describe(ClassInfo<ChangeMaterialsColor_Instant>& c) {
    c.Field("ChangeElement0", &ChangeMaterialsColor_Instant::ChangeElement0);
    c.Field("EndColor1", &ChangeMaterialsColor_Instant::EndColor1);
    c.Field("ChangeElement1", &ChangeMaterialsColor_Instant::ChangeElement1);
    c.Field("EndColor2", &ChangeMaterialsColor_Instant::EndColor2);
    c.Field("ChangeElement2", &ChangeMaterialsColor_Instant::ChangeElement2);
    c.Field("EndColor3", &ChangeMaterialsColor_Instant::EndColor3);
    c.Field("ChangeElement3", &ChangeMaterialsColor_Instant::ChangeElement3);
    c.Field("EndColor4", &ChangeMaterialsColor_Instant::EndColor4);
    c.Field("ChangeElement4", &ChangeMaterialsColor_Instant::ChangeElement4);
    c.Field("EndColor5", &ChangeMaterialsColor_Instant::EndColor5);
  }

 private:
  Ref<MeshRenderer> tree;
};

class ChangeMaterialsColor_Pulse : public Behaviour {
 public:
  bool ChangeElement0 = false;
  glm::vec4 EndColor1{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement1 = false;
  glm::vec4 EndColor2{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement2 = false;
  glm::vec4 EndColor3{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement3 = false;
  glm::vec4 EndColor4{0.f, 1.f, 0.f, 1.f};
  bool ChangeElement4 = false;
  glm::vec4 EndColor5{0.f, 1.f, 0.f, 1.f};
  float TimeToChange = 2.f;  // seconds from one colour to the other

  void Start() override;
  void Update() override;

  static void Describe(ClassInfo<ChangeMaterialsColor_Pulse>& c) {
    c.Field("ChangeElement0", &ChangeMaterialsColor_Pulse::ChangeElement0);
    c.Field("EndColor1", &ChangeMaterialsColor_Pulse::EndColor1);
    c.Field("ChangeElement1", &ChangeMaterialsColor_Pulse::ChangeElement1);
    c.Field("EndColor2", &ChangeMaterialsColor_Pulse::EndColor2);
    c.Field("ChangeElement2", &ChangeMaterialsColor_Pulse::ChangeElement2);
    c.Field("EndColor3", &ChangeMaterialsColor_Pulse::EndColor3);
    c.Field("ChangeElement3", &ChangeMaterialsColor_Pulse::ChangeElement3);
    c.Field("EndColor4", &ChangeMaterialsColor_Pulse::EndColor4);
    c.Field("ChangeElement4", &ChangeMaterialsColor_Pulse::ChangeElement4);
    c.Field("EndColor5", &ChangeMaterialsColor_Pulse::EndColor5);
    c.Field("TimeToChange", &ChangeMaterialsColor_Pulse::TimeToChange);
  }

 private:
  // Start colours of slots 0 to 4, taken from the materials at start.
  glm::vec4 colorStart1{1.f, 0.f, 0.f, 1.f};
  glm::vec4 colorStart2{1.f, 0.f, 0.f, 1.f};
  glm::vec4 colorStart3{1.f, 0.f, 0.f, 1.f};
  glm::vec4 colorStart4{1.f, 0.f, 0.f, 1.f};
  glm::vec4 colorStart5{1.f, 0.f, 0.f, 1.f};
  Ref<MeshRenderer> tree;
};

class Water_waves : public Behaviour {
 public:
  glm::vec4 colorStart{1.f, 0.f, 0.f, 1.f};
  glm::vec4 colorEnd{0.f, 1.f, 0.f, 1.f};
  float duration = 2.f;

  void Start() override;
  void Update() override;

  static void Describe(ClassInfo<Water_waves>& c) {
    c.Field("colorStart", &Water_waves::colorStart);
    c.Field("colorEnd", &Water_waves::colorEnd);
    c.Field("duration", &Water_waves::duration);
  }

 private:
  Ref<MeshRenderer> bud1;
  float delay = 0.f;
};

class MaterialShader : public Behaviour {
 public:
  float x = 0.5f;  // texture units per second, on both axes

  void Update() override;

  static void Describe(ClassInfo<MaterialShader>& c) { c.Field("x", &MaterialShader::x); }
};

}  // namespace hp
