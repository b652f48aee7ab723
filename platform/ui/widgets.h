// UI widgets: images and panels, and what a press works on: buttons, toggles and event
// triggers. Presses come from the UI module (platform/ui/ui_module.h) through the pointer hooks.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"
#include "platform/ui/sprites.h"

namespace hp {

// A picture (a named sprite, tinted by `color`) or, without a sprite, a flat colour filling the
// object's rectangle. Sprites with a border are drawn nine-sliced, their border at one canvas
// unit per sprite pixel.
class Image : public Behaviour {
 public:
  glm::vec4 color{1.f};
  UiSpriteName sprite;
  bool preserveAspect = false;  // fit the picture inside the rectangle rather than stretch it
  bool raycastTarget = true;    // takes presses (and so keeps them from what lies below)
  void SetAlpha(float a) { color.a = a; }
  static void Describe(ClassInfo<Image>& c) {
    c.Field("color", &Image::color);
    c.Field("sprite", &Image::sprite);
    c.Field("preserveAspect", &Image::preserveAspect);
    c.Field("raycastTarget", &Image::raycastTarget);
    c.Operation("SetAlpha", &Image::SetAlpha);
  }
};

// A panel is an image with a panel's defaults: a rounded card.
class Panel : public Image {
 public:
  Panel() {
    sprite = "RoundedRect";
    color = {1.f, 0.98f, 0.95f, 1.f};  // opaque: the level must not ghost through a card
  }
  static void Describe(ClassInfo<Panel>& c) { c.Base<Image>(); }
};

// What a press lands on: the nearest widget from the object under the pointer up to its canvas.
class UiWidget : public Behaviour {
 public:
  virtual bool IsInteractable() const { return true; }
};

// A widget with the pressed and disabled looks: it tints the Image on its own object.
class Selectable : public UiWidget {
 public:
  bool interactable = true;
  glm::vec4 normalColor{1.f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const override { return interactable; }
  void SetInteractable(bool on);
  bool pressed() const { return pressed_; }
  // The tint for the current state.
  glm::vec4 Tint() const;

  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDisable() override { pressed_ = false; }

  static void Describe(ClassInfo<Selectable>& c) {
    c.Field("interactable", &Selectable::interactable);
    c.Field("normalColor", &Selectable::normalColor);
    c.Field("pressedColor", &Selectable::pressedColor);
    c.Field("disabledColor", &Selectable::disabledColor);
    c.Operation("SetInteractable", &Selectable::SetInteractable);
  }

 protected:
  // A press that began here ended over this widget while it could be pressed.
  virtual void Clicked() {}

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  CallbackList onClick;
  // As a click would, without the pointer (a key that presses the button, for one).
  void Click();
  static void Describe(ClassInfo<Button>& c) {
    c.Base<Selectable>();
    c.Field("onClick", &Button::onClick);
    c.Operation("Click", &Button::Click);
  }

 protected:
  void Clicked() override { Click(); }
};

// A switch. `onValueChanged` runs its scene entries as written and hands the new value to the
// code-side value listeners; `checkmark` is shown while the toggle is on.
class Toggle : public Selectable {
 public:
  bool isOn = true;
  Ref<GameObject> checkmark;
  CallbackList onValueChanged;
  std::vector<std::function<void(bool)>> valueListeners;

  void AddValueListener(std::function<void(bool)> fn) { valueListeners.push_back(std::move(fn)); }
  void SetIsOn(bool on);  // calls the listeners when the value changes
  void SetIsOnWithoutNotify(bool on);
  void OnEnable() override;

  static void Describe(ClassInfo<Toggle>& c) {
    c.Base<Selectable>();
    c.Field("isOn", &Toggle::isOn);
    c.Field("checkmark", &Toggle::checkmark);
    c.Field("onValueChanged", &Toggle::onValueChanged);
    c.Operation("SetIsOn", &Toggle::SetIsOn);
  }

 protected:
  void Clicked() override { SetIsOn(!isOn); }
};

// Pointer callbacks for any UI object: down, up, and click (up over the object the press began
// on).
class EventTrigger : public UiWidget {
 public:
  CallbackList onPointerDown;
  CallbackList onPointerUp;
  CallbackList onPointerClick;
  void OnPointerDown() override { onPointerDown.Invoke(); }
  void OnPointerUp() override;
  static void Describe(ClassInfo<EventTrigger>& c) {
    c.Field("onPointerDown", &EventTrigger::onPointerDown);
    c.Field("onPointerUp", &EventTrigger::onPointerUp);
    c.Field("onPointerClick", &EventTrigger::onPointerClick);
  }
};

}  // namespace hp
