// The UI's sprites of the items: "Burger Icon" … "Potion Icon", the kinds' own pictures for the
// inventory and the shop, and two silhouettes that their images tint: the refusal "Hand Icon" and
// the shop's "Coin Icon".
#include <algorithm>
#include <cmath>

#include "game/items/item_pictures.h"
#include "platform/render/pictures.h"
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

// Registered as pictures, which are painted the first time something draws them: painting all
// seven here, in a static initialiser, cost every start of the program (`--help` too) its time.
const bool kItemIconsRegistered = [] {
  constexpr int S = 128;
  auto reg = [](const char* name, auto shape) {
    Pictures::Register(name, [shape] {
      return UiSprites::Paint(S, S, [shape](float x, float y) { return ItemIconCoverage(shape(x, y)); });
    });
  };
  // The kinds' own pictures, in colour: the UI shows them untinted.
  for (const char* kind : {"Burger", "Bone", "Cash", "Football", "Potion"})
    Pictures::Register(std::string(kind) + " Icon", [k = std::string(kind)] { return items::DrawItemPicture(k); });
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
  // The level's inventory and shop show them as the level comes up.
  UiSprites::MakeAheadWhenNamed(
      {"Burger Icon", "Bone Icon", "Cash Icon", "Football Icon", "Potion Icon", "Hand Icon", "Coin Icon"});
  return true;
}();

}  // namespace
}  // namespace hp
