// Input state per frame and the pointer hooks on colliders.
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/screen.h"
#include "platform/physics/physics.h"
#include "platform/view/camera.h"

namespace hp {

// Backend calls append events to a queue. BeginFrame turns the queue into one frame's flags,
// positions and key sets, and PointerHooks then reads those flags to pick the pressed object and
// call its Behaviour hooks, so it has to run after BeginFrame. The static getters read the same
// state through the current runtime and return neutral values when there is none. Both handlers
// capture this, so the Input must stay at its address for as long as the runtime may call them.
Input::Input(Runtime& engine) : engine_(engine) {
  engine.AddPhaseHandler(Runtime::Phase::Input, Runtime::Rank::InputState, [this] { BeginFrame(); });
  engine.AddPhaseHandler(Runtime::Phase::Pointer, Runtime::Rank::ColliderPointer, [this] { PointerHooks(); });
}

Input* Input::Current() {
  Runtime* e = Runtime::CurrentOrNull();
  return e ? &e->Module<Input>() : nullptr;
}

void Input::PointerDown(glm::vec2 p) { queue_.push_back({Event::Down, p, {}, 0.f}); }
void Input::PointerMove(glm::vec2 p) { queue_.push_back({Event::Move, p, {}, 0.f}); }
void Input::PointerUp(glm::vec2 p) { queue_.push_back({Event::Up, p, {}, 0.f}); }
void Input::Key(const std::string& name, bool down) {
  queue_.push_back({down ? Event::KeyDown : Event::KeyUp, {}, name, 0.f});
}
void Input::Scroll(float amount) { queue_.push_back({Event::Wheel, {}, {}, amount}); }
void Input::SecondTouchDown(glm::vec2 p) { queue_.push_back({Event::SecondDown, p, {}, 0.f}); }
void Input::SecondTouchMove(glm::vec2 p) { queue_.push_back({Event::SecondMove, p, {}, 0.f}); }
void Input::SecondTouchUp(glm::vec2 p) { queue_.push_back({Event::SecondUp, p, {}, 0.f}); }

// The closest solid collider under the pointer; trigger volumes are invisible and never take a
// press meant for what lies behind them.
GameObject* Input::PickCollider(const Ray& ray) {
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, Physics::kInfinity, hit, false)) return nullptr;
  Collider* c = hit.collider.get();
  return c ? &c->gameObject() : nullptr;
}

void Input::BeginFrame() {
  // These marks last one frame; held_ and keysHeld_ carry over.
  down_ = up_ = false;
  keysDown_.clear();
  keysUp_.clear();
  scroll_ = 0.f;
  lastPosition_ = position_;
  // Taken before the events are applied, so the pinch is measured from where the last frame ended.
  const bool pinchedBefore = held_ && second_;
  const float spreadBefore = glm::distance(finger_, secondFinger_);
  // A press and its release in the same frame still count as a press this frame and a release
  // the next, so that every press is seen held for at least one frame.
  std::vector<Event> later;
  // Once an Up is seen, later pointer events wait a frame in their order, while keys, wheel and
  // second finger still apply now. Down, Up, Down in one frame reads as down, then up, then down
  // over three frames.
  bool sawUp = false;
  for (const Event& e : queue_) {
    if (sawUp && (e.kind == Event::Down || e.kind == Event::Move || e.kind == Event::Up)) {
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case Event::Down:
        if (held_) break;
        down_ = held_ = true;
        position_ = lastPosition_ = finger_ = e.position;
        // A second finger already down makes this press a pinch from its start; otherwise the mark
        // of the former press is cleared.
        pinchPress_ = second_;
        break;
      case Event::Move:
        finger_ = e.position;
        // The mark lasts until the next Down, so the pointer stays frozen even after the second
        // finger lifts, while finger_ keeps tracking for the spread.
        if (!pinchPress_) position_ = e.position;
        break;
      case Event::Up:
        if (!held_) break;
        if (down_) {  // pressed this very frame: release next frame
          later.push_back(e);
          sawUp = true;
          break;
        }
        finger_ = e.position;
        if (!pinchPress_) position_ = e.position;
        held_ = false;
        up_ = true;
        sawUp = true;
        break;
      case Event::KeyDown:
        // A repeated key-down for a held key does not count as a new press.
        if (!keysHeld_.count(e.key)) keysDown_.insert(e.key);
        keysHeld_.insert(e.key);
        break;
      case Event::KeyUp:
        // Unlike the pointer, a key tapped within one frame is in both keysDown_ and keysUp_ but
        // never shows as held.
        if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
        break;
      case Event::Wheel:
        scroll_ += e.amount;
        break;
      case Event::SecondDown:
        second_ = true;
        secondFinger_ = e.position;
        if (held_) pinchPress_ = true;
        break;
      case Event::SecondMove:
        if (second_) secondFinger_ = e.position;
        break;
      case Event::SecondUp:
        second_ = false;
        break;
    }
  }
  // Measured over whole frames with both fingers down, so a finger that lands or lifts makes no
  // jump.
  const float spread = glm::distance(finger_, secondFinger_);
  // Spreads of 200 then 250 give 1.25. The lower bound of 1 keeps the division away from zero.
  pinchScale_ = pinchedBefore && held_ && second_ && spreadBefore > 1.f && spread > 1.f ? spread / spreadBefore : 1.f;
  queue_ = std::move(later);
  // The release frame still reports its last movement; the press frame and a hovering pointer read
  // 0.
  delta_ = (held_ || up_) && !down_ ? position_ - lastPosition_ : glm::vec2(0.f);
}

void Input::PointerHooks() {
  // Targets are gathered before the first call, so a hook that changes the component list cannot
  // upset the loop; each is checked again just before its turn.
  auto callAll = [](GameObject& g, void (Behaviour::*hook)()) {
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : g.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.push_back(b);
    for (auto& r : targets)
      if (Behaviour* b = r.get(); b && b->isActiveAndEnabled()) (b->*hook)();
  };
  if (down_) {
    pressed_ = nullptr;
    pressArea_.clear();
    // Asked only at the press, and the answer holds until the next one, wherever the pointer is
    // dragged.
    pressOnUi_ = overUi && overUi(position_);
    pressOnObject_ = false;
    if (!pressOnUi_) {
      Camera* cam = Camera::main();
      if (cam)
        pressed_ =
            pickObject ? pickObject(cam->ScreenPointToRay(position_)) : PickCollider(cam->ScreenPointToRay(position_));
      glm::vec2 n{position_.x / static_cast<float>(Screen::width()),
                  position_.y / static_cast<float>(Screen::height())};
      // The map is sorted by name, so where areas overlap the first name in that order wins. Edges
      // count as inside.
      for (auto& [name, a] : areas_)
        if (n.x >= a.rect.x && n.x <= a.rect.x + a.rect.z && n.y >= a.rect.y && n.y <= a.rect.y + a.rect.w) {
          pressArea_ = name;
          break;
        }
    }
    if (GameObject* g = pressed_.get()) {
      pressOnObject_ = true;
      callAll(*g, &Behaviour::OnPointerDown);
    }
  }
  // Fetched again because a down hook may have destroyed the object. Drag also runs on the press
  // and release frames, before Up.
  if (GameObject* g = pressed_.get()) {
    if (held_ || up_) callAll(*g, &Behaviour::OnPointerDrag);
    if (up_) callAll(*g, &Behaviour::OnPointerUp);
  }
  if (up_) pressed_ = nullptr;
}

namespace {
Input* In() { return Input::Current(); }
}  // namespace

void Input::SetVirtualAxis(const std::string& name, float value) {
  // Dropping non-finite values keeps NaN out of the clamp in GetAxis.
  if (value == 0.f || !std::isfinite(value))
    virtualAxes_.erase(name);
  else
    virtualAxes_[name] = value;
}

bool Input::PressBeganOverUi() { return In() && In()->pressOnUi_; }
float Input::PinchScale() { return In() ? In()->pinchScale_ : 1.f; }
bool Input::Pinching() { return In() && In()->held_ && In()->second_; }
bool Input::PressWasPinch() { return In() && (In()->held_ || In()->up_) && In()->pinchPress_; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && In() && In()->down_; }
bool Input::GetMouseButton(int b) { return b == 0 && In() && In()->held_; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && In() && In()->up_; }
glm::vec2 Input::mousePosition() { return In() ? In()->position_ : glm::vec2(0.f); }
bool Input::GetKeyDown(const std::string& n) { return In() && In()->keysDown_.count(n); }
bool Input::GetKey(const std::string& n) { return In() && In()->keysHeld_.count(n); }
bool Input::GetKeyUp(const std::string& n) { return In() && In()->keysUp_.count(n); }

float Input::GetAxis(const std::string& name) {
  Input* in = In();
  if (!in) return 0.f;
  auto key = [&](const char* a, const char* b) { return in->keysHeld_.count(a) || in->keysHeld_.count(b) ? 1.f : 0.f; };
  // On a screen 1080 high a unit is 108, so a move of 54 to the right reads 0.5.
  float unit = static_cast<float>(Screen::height()) / 10.f;
  auto pushed = [&](const std::string& axis) {
    auto it = in->virtualAxes_.find(axis);
    return it == in->virtualAxes_.end() ? 0.f : it->second;
  };
  // Opposite keys cancel, and a key plus a push of 0.5 is clamped from 1.5 to 1.
  if (name == "Horizontal") return std::clamp(key("Right", "D") - key("Left", "A") + pushed(name), -1.f, 1.f);
  if (name == "Vertical") return std::clamp(key("Up", "W") - key("Down", "S") + pushed(name), -1.f, 1.f);
  if (name == "Mouse X") return in->delta_.x / unit;
  if (name == "Mouse Y") return -in->delta_.y / unit;
  if (name == "Mouse ScrollWheel") return in->scroll_;
  return 0.f;
}

// pressArea_ outlives the release, so it is delta_ falling to 0 that ends the drag. The area is
// looked up on each call, so removing it mid-press reads 0.
float Input::TouchAreaAxis(const std::string& area, int axis) {
  Input* in = In();
  if (!in || in->pressArea_ != area || in->pressOnUi_ || in->pinchPress_) return 0.f;
  auto it = in->areas_.find(area);
  if (it == in->areas_.end()) return 0.f;
  if (in->pressOnObject_ && !it->second.overColliders) return 0.f;
  float unit = static_cast<float>(Screen::height()) / 10.f;
  float v = axis == 0 ? in->delta_.x / unit : -in->delta_.y / unit;
  return v * it->second.sensitivity;
}

}  // namespace hp
