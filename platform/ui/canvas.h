// Canvases and anchored rectangles: where UI objects sit on the screen. See docs/ui.md.
#pragma once
#include <glm/glm.hpp>

#include "platform/scene/object.h"

namespace hp {

// The root of a UI: its children are laid out on a canvas of `referenceResolution` units,
// scaled so that the whole reference rectangle fits the screen (matching the width on screens
// taller than the reference, the height on wider ones; the other side grows). Canvases are
// drawn by `sortingOrder`, higher on top, then in scene order.
class Canvas : public Behaviour {
 public:
  glm::vec2 referenceResolution{1080.f, 1920.f};
  int sortingOrder = 0;

  void OnCreate() override;
  // Screen pixels per canvas unit, and the canvas size in units, for the current screen.
  float ScaleFactor() const;
  glm::vec2 Size() const;

  static void Describe(ClassInfo<Canvas>& c) {
    c.Field("referenceResolution", &Canvas::referenceResolution);
    c.Field("sortingOrder", &Canvas::sortingOrder);
  }
};

// The rectangle of a UI object inside its parent's. Anchors are fractions of the parent's
// rectangle (0,0 its bottom left, 1,1 its top right); the object's size is the anchors' span
// plus `sizeDelta`; its `pivot` (fractions of its own rectangle) sits at the object's position
// (x, y, in canvas units, y up) from the point between the anchors. Its scale (x, y) scales it
// about the pivot, children included. An object under a canvas without a RectTransform fills
// its parent, moved by its position.
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100.f, 100.f};

  static void Describe(ClassInfo<RectTransform>& c) {
    c.Field("anchorMin", &RectTransform::anchorMin);
    c.Field("anchorMax", &RectTransform::anchorMax);
    c.Field("pivot", &RectTransform::pivot);
    c.Field("sizeDelta", &RectTransform::sizeDelta);
  }
};

}  // namespace hp
