// A level's own sky and sun: a story set somewhere else (a canyon at dusk) recolours the camera's
// sky and turns the scene's sun while its level root is on, and puts both back when it goes off.
#pragma once
#include <glm/glm.hpp>

#include "platform/render/components.h"
#include "platform/scene/object.h"

namespace hp {

class LevelLook : public Behaviour {
 public:
  glm::vec4 sky{0.55f, 0.75f, 0.95f, 1.f};  // the camera's background
  Ref<GameObject> sun;                      // the scene's directional light
  glm::vec3 sunRotation{50.f, -30.f, 0.f};  // degrees; a low sun throws long shadows
  glm::vec4 sunColor{1.f};
  float sunIntensity = 1.f;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<LevelLook>& c) {
    c.Field("sky", &LevelLook::sky);
    c.Field("sun", &LevelLook::sun);
    c.Field("sunRotation", &LevelLook::sunRotation);
    c.Field("sunColor", &LevelLook::sunColor);
    c.Field("sunIntensity", &LevelLook::sunIntensity);
  }

 private:
  bool applied_ = false;
  glm::vec4 oldSky_{0.f};
  glm::vec3 oldSunRotation_{0.f};
  glm::vec4 oldSunColor_{1.f};
  float oldSunIntensity_ = 1.f;
};

}  // namespace hp
