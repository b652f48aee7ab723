// Text labels: UTF-8 text in DejaVu Sans, aligned in the object's rectangle and wrapped to its
// width. The UI module lays them out and draws them from the font's glyph atlas.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/scene/object.h"

namespace hp {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct Codec<TextAnchor> {
  static const char* Name() { return "text alignment"; }
  static void Decode(const Json& j, TextAnchor& v, DecodeContext& ctx);
  static Json Encode(const TextAnchor& v);
};

class Text : public Behaviour {
 public:
  std::string text;
  float fontSize = 36.f;  // em size in canvas units
  glm::vec4 color{0.15f, 0.12f, 0.1f, 1.f};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;            // break lines at the rectangle's width; lines past its height still show
  bool raycastTarget = false;  // labels let presses through to what lies below
  void SetText(const std::string& t) { text = t; }
  static void Describe(ClassInfo<Text>& c) {
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize);
    c.Field("color", &Text::color);
    c.Field("alignment", &Text::alignment);
    c.Field("wrap", &Text::wrap);
    c.Field("raycastTarget", &Text::raycastTarget);
    c.Operation("SetText", &Text::SetText);
  }
};

}  // namespace hp
