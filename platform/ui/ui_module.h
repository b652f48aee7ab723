// The UI module: lays out every active canvas, takes the presses that land on the UI (and keeps
// them from the level's colliders through Input::overUi), and builds the quads the renderer
// draws. Everything runs headless; see docs/ui.md.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/render/draw_list.h"

namespace hp {

class Runtime;
class GameObject;
class Canvas;
class UiFont;

class UiModule {
 public:
  explicit UiModule(Runtime& engine);
  // The running engine's UI module, made on first use.
  static UiModule& Current();

  // Every label is drawn this many times its font size: the player's text size (1 or larger).
  float textScale = 1.f;

  // Lays out every active canvas now. Queries below lay out first, so they see the UI as it is.
  void Layout();
  // The quads for this moment's UI, in drawing order (rebuilt on every call).
  const UiDrawList& drawList();

  // The object's rectangle in screen pixels (x, y from the top left, width, height); false when
  // it is not on an active canvas.
  [[nodiscard]] bool ScreenRect(const GameObject& object, glm::vec4& rect);
  // Screen pixels per canvas unit for the object's canvas (1 when it is on none).
  float ScaleOf(const GameObject& object);
  // The topmost object under the point that takes presses (an image or label that is a raycast
  // target, or a widget), and the object such a press goes to: the nearest widget from there up
  // to the canvas, else the object itself.
  GameObject* HitTest(glm::vec2 screen);
  GameObject* PressTargetAt(glm::vec2 screen);
  bool IsOverUi(glm::vec2 screen) { return HitTest(screen) != nullptr; }
  // Why a press at the centre of `object` would not reach its button, toggle or event trigger
  // ("" when it would), and that centre.
  std::string PressPoint(GameObject& object, glm::vec2& centre);

  // The press being held: the object it went to, and (on the release frame) whether the pointer
  // was let go over that object.
  GameObject* pressedObject() const { return pressed_.get(); }
  bool releasedOverPressed() const { return releasedOver_; }

 private:
  struct Node {
    GameObject* object;
    glm::vec4 rect;  // screen pixels
    float scale;     // pixels per canvas unit
    int canvas;      // index of its top-level canvas's first node
  };
  void PointerPhase();
  void LayoutChildren(GameObject& parent, glm::vec2 min, glm::vec2 max, glm::vec2 scale, glm::vec2 offset, float pixels,
                      float canvasHeight, int canvasNode);
  void DrawImage(const Node& node, UiDrawList& out);
  void DrawText(const Node& node, UiDrawList& out);
  // Labels in the level rather than on a canvas (a pickup badge's "+1"), under the UI.
  void DrawWorldLabels(UiDrawList& out);
  bool TakesPresses(const GameObject& object) const;

  Runtime& engine_;
  std::vector<Node> nodes_;
  std::unordered_map<const GameObject*, std::size_t> index_;
  UiDrawList drawList_;
  Ref<GameObject> pressed_;
  bool releasedOver_ = false;
};

}  // namespace hp
