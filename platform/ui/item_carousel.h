// The item carousel of the menus: a row of items with one in focus, moved by a swipe across it
// or the arrow keys. Its shared data asset keeps the focus index that the carousel opens on; the
// level scene writes it too, so it is an asset, not a scene object.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/callback_list.h"
#include "platform/scene/object.h"
#include "platform/ui/widgets.h"

namespace hp {

struct ItemCarouselData {
  static constexpr const char* kAssetKind = "ItemCarouselData";
  std::string assetName;
  int savedFocusIndex = 0;
};

// The focus lives in the asset: whoever writes `savedFocusIndex` (the menu at its start, the
// level outcome) moves the carousel, and every change the player makes is kept there. Without an
// asset the carousel keeps its own. Items are placed in a row, `spacing` canvas units apart with
// the focused one at the carousel's centre, and ease there.
class ItemCarousel : public UiWidget {
 public:
  std::shared_ptr<ItemCarouselData> data;
  std::vector<Ref<GameObject>> items;
  float spacing = 600.f;
  float unfocusedScale = 0.8f;
  float swipeDistance = 60.f;  // canvas units a press must travel sideways to move the focus
  bool loop = false;           // past the last item comes the first
  bool arrowKeys = true;
  CallbackList onFocusChanged;
  std::vector<std::function<void(int)>> focusListeners;

  int focusIndex() const { return focus_; }
  void Next() { Move(1); }
  void Previous() { Move(-1); }
  void SetFocus(int index);

  void OnEnable() override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerDrag() override;
  void OnPointerUp() override { swiped_ = false; }

  static void Describe(ClassInfo<ItemCarousel>& c) {
    c.Field("data", &ItemCarousel::data);
    c.Field("items", &ItemCarousel::items);
    c.Field("spacing", &ItemCarousel::spacing);
    c.Field("unfocusedScale", &ItemCarousel::unfocusedScale);
    c.Field("swipeDistance", &ItemCarousel::swipeDistance);
    c.Field("loop", &ItemCarousel::loop);
    c.Field("arrowKeys", &ItemCarousel::arrowKeys);
    c.Field("onFocusChanged", &ItemCarousel::onFocusChanged);
    c.Operation("Next", &ItemCarousel::Next);
    c.Operation("Previous", &ItemCarousel::Previous);
    c.Operation("SetFocus", &ItemCarousel::SetFocus);
  }

 private:
  void Move(int step);
  int Clamp(int index) const;
  void FollowAsset();
  void Place(float t);
  int focus_ = 0;
  bool swiped_ = false;
  glm::vec2 pressStart_{0.f};
};

}  // namespace hp
