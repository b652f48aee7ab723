// Text labels. Headless for now: the string is kept for the renderer and for tests.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/object.h"

namespace hp {

class Text : public Behaviour {
 public:
  std::string text;
  float fontSize = 36.f;
  glm::vec4 color{0.15f, 0.12f, 0.1f, 1.f};
  static void Describe(ClassInfo<Text>& c) {
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize);
    c.Field("color", &Text::color);
  }
};

}  // namespace hp
