// Input: one pointer (touch and mouse are the same pointer), a second finger for pinches, keys,
// the named axes, named on-screen touch areas, and the pointer hooks of colliders. Backends (the window, the sim) feed
// events between frames; frame step 1 turns them into this frame's state.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/object.h"

namespace hp {

class Runtime;
struct Ray;

class Input {
 public:
  explicit Input(Runtime& engine);

  // ---- fed by backends, between frames ----
  void PointerDown(glm::vec2 screen);
  void PointerMove(glm::vec2 screen);
  void PointerUp(glm::vec2 screen);
  void Key(const std::string& name, bool down);
  void Scroll(float amount);
  // A second finger, down while the first (the pointer) is held: the two make a pinch. The pointer
  // keeps its meaning for everything else, but stands still while the pinch lasts.
  void SecondTouchDown(glm::vec2 screen);
  void SecondTouchMove(glm::vec2 screen);
  void SecondTouchUp(glm::vec2 screen);
  // On-screen controls push a named axis ("Horizontal", "Vertical") as a key would, until they
  // set it back to 0; the axis reads the keys and these together, within -1..1.
  void SetVirtualAxis(const std::string& name, float value);

  // ---- this frame's state ----
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 mousePosition();
  static bool GetKeyDown(const std::string& name);
  static bool GetKey(const std::string& name);
  static bool GetKeyUp(const std::string& name);
  // "Horizontal" and "Vertical" (arrow keys and WASD, -1..1), "Mouse X" and "Mouse Y" (pointer
  // movement this frame while held, in units of 1/10 of the screen height, y up), and
  // "Mouse ScrollWheel". Other names read 0.
  static float GetAxis(const std::string& name);
  // The horizontal (0) or vertical (1) axis of a named touch area: the pointer's movement this
  // frame, while a press that began inside the area, not over the UI and (unless the area takes
  // them) not on a collider is held.
  static float TouchAreaAxis(const std::string& area, int axis);
  // How much the two fingers of a pinch spread this frame: their distance now over their
  // distance at the end of the last frame (above 1 spreading, below 1 closing); 1 without a pinch.
  static float PinchScale();
  // Two fingers are down.
  static bool Pinching();
  // A second finger came down during the press being held (or released this frame): it was a
  // pinch, not a tap nor a swipe.
  static bool PressWasPinch();

  static Input* Current();

  // Touch areas in normalised screen rectangles (0..1 from the top left).
  struct TouchArea {
    glm::vec4 rect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height
    float sensitivity = 1.f;
    // Presses on colliders count too: a drag over the level's floor and tiles orbits the camera,
    // and whatever is dragged keeps the camera still through its own flags.
    bool overColliders = false;
  };
  void SetTouchArea(const std::string& name, const TouchArea& area) { areas_[name] = area; }
  void RemoveTouchArea(const std::string& name) { areas_.erase(name); }

  // What a press lands on: by default the closest solid collider's object under the ray (a test
  // may replace it), and whether a screen point is over the UI (set by the UI module, which then
  // keeps the press from the level).
  static GameObject* PickCollider(const Ray& ray);
  std::function<GameObject*(const Ray&)> pickObject;
  std::function<bool(glm::vec2)> overUi;

  GameObject* pressedObject() const { return pressed_.get(); }
  // The press being held (or released this frame) began over the UI.
  static bool PressBeganOverUi();

 private:
  struct Event {
    enum Kind { Down, Move, Up, KeyDown, KeyUp, Wheel, SecondDown, SecondMove, SecondUp } kind;
    glm::vec2 position{0.f};
    std::string key;
    float amount = 0.f;
  };
  void BeginFrame();
  void PointerHooks();

  Runtime& engine_;
  std::vector<Event> queue_;
  bool down_ = false, held_ = false, up_ = false;
  glm::vec2 position_{0.f}, lastPosition_{0.f}, delta_{0.f};
  bool pressOnObject_ = false, pressOnUi_ = false;
  std::set<std::string> keysHeld_, keysDown_, keysUp_;
  float scroll_ = 0.f;
  bool second_ = false;      // the second finger is down
  bool pinchPress_ = false;  // the press held (or just released) had a second finger
  glm::vec2 finger_{0.f};    // the first finger where it really is (the pointer stands still in a pinch)
  glm::vec2 secondFinger_{0.f};
  float pinchScale_ = 1.f;
  std::map<std::string, float> virtualAxes_;
  std::map<std::string, TouchArea> areas_;
  std::string pressArea_;
  Ref<GameObject> pressed_;
};

}  // namespace hp
