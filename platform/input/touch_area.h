// OnScreenTouchArea: a named on-screen touch area as scene data. While live it registers its
// rectangle with the input module, whose TouchAreaAxis then reports drags that begin inside it.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class OnScreenTouchArea : public Behaviour {
 public:
  std::string areaName;
  glm::vec4 rect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height in 0..1 from the top left
  float sensitivity = 1.f;
  bool overColliders = false;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassInfo<OnScreenTouchArea>& c) {
    c.Field("areaName", &OnScreenTouchArea::areaName);
    c.Field("rect", &OnScreenTouchArea::rect);
    c.Field("sensitivity", &OnScreenTouchArea::sensitivity);
    c.Field("overColliders", &OnScreenTouchArea::overColliders);
  }

 private:
  std::string registered_;  // the name it went in under, should the field change meanwhile
};

}  // namespace hp
