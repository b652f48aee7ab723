// The item kinds' pictures for the inventory and the shop, painted as silhouettes that the
// images tint with each kind's colour: "Burger Icon", "Bone Icon", "Cash Icon", "Football Icon",
// "Potion Icon", the refusal "Hand Icon" and the shop's "Coin Icon".
#include <algorithm>
#include <cmath>

#include "platform/ui/sprites.h"

namespace hp {
namespace {

// Signed distances in pixels: negative inside.
float ItemIconBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}
float ItemIconCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// A pixel of antialiased edge.
float ItemIconCoverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

const bool kItemIconsRegistered = [] {
  constexpr int S = 128;
  auto reg = [](const char* name, auto&& shape) {
    UiSprites::Register(name, UiSprite{UiSprites::Paint(S, S, [shape](float x, float y) { return ItemIconCoverage(shape(x, y)); }), {}});
  };
  // Two buns with the patty showing between them.
  reg("Burger Icon", [](float x, float y) {
    const float top = std::max(ItemIconCircle(x, y, 64, 78, 50), y - 56.f);
    const float patty = ItemIconBox(x, y, 64, 68, 52, 7, 6);
    const float bottom = ItemIconBox(x, y, 64, 90, 48, 11, 10);
    return std::min({top, patty, bottom});
  });
  // A shaft with two knuckles at each end.
  reg("Bone Icon", [](float x, float y) {
    const float shaft = ItemIconBox(x, y, 64, 64, 34, 10, 4);
    float knuckles = 1e3f;
    for (float kx : {26.f, 102.f})
      for (float ky : {52.f, 76.f}) knuckles = std::min(knuckles, ItemIconCircle(x, y, kx, ky, 15));
    return std::min(shaft, knuckles);
  });
  // A banknote with its round mark cut out.
  reg("Cash Icon", [](float x, float y) {
    const float note = ItemIconBox(x, y, 64, 64, 54, 32, 8);
    const float mark = std::fabs(ItemIconCircle(x, y, 64, 64, 14)) - 4.f;
    return std::max(note, -mark);
  });
  // A ball with its middle patch cut out.
  reg("Football Icon", [](float x, float y) {
    const float ball = ItemIconCircle(x, y, 64, 64, 52);
    const float patch = ItemIconCircle(x, y, 64, 64, 16);
    return std::max(ball, -patch);
  });
  // A round flask with its neck and stopper.
  reg("Potion Icon", [](float x, float y) {
    const float belly = ItemIconCircle(x, y, 64, 80, 40);
    const float neck = ItemIconBox(x, y, 64, 32, 13, 22, 3);
    const float stopper = ItemIconBox(x, y, 64, 12, 18, 8, 4);
    return std::min({belly, neck, stopper});
  });
  // An open palm held up: no thanks.
  reg("Hand Icon", [](float x, float y) {
    float d = ItemIconBox(x, y, 64, 84, 34, 34, 16);
    for (int i = 0; i < 4; ++i) d = std::min(d, ItemIconBox(x, y, 36.f + 18.6f * static_cast<float>(i), 40, 7, 26, 7));
    return std::min(d, ItemIconBox(x, y, 22, 74, 7, 20, 7));
  });
  // A coin: a disc with a raised rim, for the shop's coin credits.
  reg("Coin Icon", [](float x, float y) {
    const float rim = std::max(ItemIconCircle(x, y, 64, 64, 56), -ItemIconCircle(x, y, 64, 64, 46));
    return std::min(rim, ItemIconCircle(x, y, 64, 64, 38));
  });
  return true;
}();

}  // namespace
}  // namespace hp
