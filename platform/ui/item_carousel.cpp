// The item carousel: focus kept in its asset, swipes and arrow keys, and the row of items.
#include "platform/ui/item_carousel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/ui_module.h"

namespace hp {

int ItemCarousel::Clamp(int index) const {
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  if (loop) return ((index % n) + n) % n;
  return std::clamp(index, 0, n - 1);
}

void ItemCarousel::SetFocus(int index) {
  const int before = focus_;
  focus_ = Clamp(index);
  if (data) data->savedFocusIndex = focus_;
  if (focus_ == before) return;
  onFocusChanged.Invoke();
  auto listeners = focusListeners;
  for (auto& fn : listeners) fn(focus_);
}

void ItemCarousel::Move(int step) { SetFocus(focus_ + step); }

// The asset is the truth: a focus written there from outside (the menu's start, the level
// outcome) is taken over, clamped to the items there are.
void ItemCarousel::FollowAsset() {
  if (!data || items.empty() || data->savedFocusIndex == focus_) return;
  SetFocus(data->savedFocusIndex);
}

void ItemCarousel::OnEnable() {
  if (data && !items.empty()) focus_ = Clamp(data->savedFocusIndex);
  Place(1.f);
}

void ItemCarousel::Update() {
  FollowAsset();
  if (arrowKeys) {
    if (Input::GetKeyDown("Right")) Next();
    if (Input::GetKeyDown("Left")) Previous();
  }
  // Unscaled: menus are used at any time scale.
  Place(std::min(1.f, Time::unscaledDeltaTime() * 12.f));
}

void ItemCarousel::Place(float t) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    GameObject* item = items[i].get();
    if (!item) continue;
    glm::vec3& pos = item->transform().localPosition;
    glm::vec3& scale = item->transform().localScale;
    const float targetX = (static_cast<float>(i) - static_cast<float>(focus_)) * spacing;
    const float targetScale = static_cast<int>(i) == focus_ ? 1.f : unfocusedScale;
    pos.x += (targetX - pos.x) * t;
    const float s = scale.x + (targetScale - scale.x) * t;
    scale = {s, s, scale.z};
  }
}

void ItemCarousel::OnPointerDown() {
  pressStart_ = Input::mousePosition();
  swiped_ = false;
}

// One step per press: moving the finger to the left brings the next item.
void ItemCarousel::OnPointerDrag() {
  if (swiped_) return;
  const float dx = Input::mousePosition().x - pressStart_.x;
  if (std::fabs(dx) <= swipeDistance * UiModule::Current().ScaleOf(gameObject())) return;
  swiped_ = true;
  Move(dx < 0.f ? 1 : -1);
}

}  // namespace hp
