// Widgets: canvas scale, the pressed and disabled looks, clicks, toggles and event triggers,
// text alignment names; and the registration of every UI class.
#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/item_carousel.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace hp {
namespace {
constexpr const char* kTextAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}  // namespace

void Canvas::OnCreate() {
  // The module comes with the first canvas; a scene without UI never makes it.
  if (Runtime* e = Runtime::CurrentOrNull()) e->Module<UiModule>();
}

float Canvas::ScaleFactor() const {
  const float rw = std::max(referenceResolution.x, 1.f), rh = std::max(referenceResolution.y, 1.f);
  return std::min(static_cast<float>(Screen::width()) / rw, static_cast<float>(Screen::height()) / rh);
}

glm::vec2 Canvas::Size() const {
  const float s = ScaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Codec<TextAnchor>::Decode(const Json& j, TextAnchor& v, DecodeContext& ctx) {
  if (j.is_string())
    for (int i = 0; i < 9; ++i)
      if (j.get<std::string>() == kTextAnchorNames[i]) {
        v = static_cast<TextAnchor>(i);
        return;
      }
  ctx.Error(
      "expected an alignment (UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, "
      "LowerLeft, LowerCenter, LowerRight), found " +
      j.dump());
}

Json Codec<TextAnchor>::Encode(const TextAnchor& v) { return kTextAnchorNames[static_cast<int>(v)]; }

void Selectable::SetInteractable(bool on) {
  interactable = on;
  if (!on) pressed_ = false;
}

glm::vec4 Selectable::Tint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown() { pressed_ = interactable; }

void Selectable::OnPointerUp() {
  const bool wasPressed = pressed_;
  pressed_ = false;
  // Checked again at the release: the widget may have been switched off while held.
  if (wasPressed && interactable && isActiveAndEnabled() && UiModule::Current().releasedOverPressed()) Clicked();
}

void Button::Click() { onClick.Invoke(); }

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  if (GameObject* mark = checkmark.get()) mark->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke();
  auto listeners = valueListeners;  // a listener may add another
  for (auto& fn : listeners) fn(on);
}

void Toggle::OnEnable() { SetIsOnWithoutNotify(isOn); }

void EventTrigger::OnPointerUp() {
  onPointerUp.Invoke();
  if (UiModule::Current().releasedOverPressed()) onPointerClick.Invoke();
}

HP_COMPONENT(Canvas);
HP_COMPONENT(RectTransform);
HP_COMPONENT(Image);
HP_COMPONENT(Panel);
HP_COMPONENT(Selectable);
HP_COMPONENT(Button);
HP_COMPONENT(Toggle);
HP_COMPONENT(EventTrigger);
HP_COMPONENT(ItemCarousel);

}  // namespace hp
