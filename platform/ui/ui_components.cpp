// Registration of the text component, and of the UI's colours as tween targets (the widgets
// register in widgets.cpp).
#include "platform/anim/tweens.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {
HP_COMPONENT(Text);

namespace {
const bool kUiTweenColorsRegistered = [] {
  RegisterTweenColorTarget(tween_color_order::kText, [](GameObject& go) -> glm::vec4* {
    auto* text = go.GetComponent<Text>();
    return text ? &text->color : nullptr;
  });
  RegisterTweenColorTarget(tween_color_order::kImage, [](GameObject& go) -> glm::vec4* {
    auto* image = go.GetComponent<Image>();
    return image ? &image->color : nullptr;
  });
  return true;
}();
}  // namespace
}  // namespace hp
