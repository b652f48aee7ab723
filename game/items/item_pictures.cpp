// Item pictures as signed-distance shapes, filled with a soft edge and outlined like stickers.
#include "game/items/item_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "game/items/item_kinds.h"
#include "game/menus/picture_canvas.h"
#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"

namespace hp::items {
namespace {

using ItemSdf = std::function<float(glm::vec2)>;  // distance in picture units (0..1), < 0 inside

float CircleSdf(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
// `half` already includes the rounding: the box is shrunk by r and the result grown by r again.
// The first term is the distance outside the shrunken box, the second the negative depth inside
// it. For half.x 0.4 and r 0.05, a point 0.4 to the right of the centre has q.x 0.05 and gives
// 0.05 - 0.05 = 0, on the edge.
float RoundedRectSdf(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
  glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Item pictures are painted on the game's picture canvas, outlined like stickers in a darker ink
// than the story pictures'.
class ItemCanvas {
 public:
  explicit ItemCanvas(int size) : canvas_(size, size) {}

  // Paints `shape` in `color` over what is there, with a dark outline `outline` wide.
  void Fill(const ItemSdf& shape, glm::vec4 color, float outline = 0.f) {
    canvas_.Fill({0.f, 0.f}, {1.f, 1.f}, shape, color, outline, kStickerInk);
  }
  std::shared_ptr<UiImage> Image() const { return canvas_.Image(); }

 private:
  static constexpr glm::vec4 kStickerInk{0.22f, 0.16f, 0.14f, 1.f};
  menus::paint::PictureCanvas canvas_;
};

// In picture units, so the line is a fortieth of the picture's side at any canvas size.
constexpr float kItemOutline = 0.025f;

// Layers go on from the bottom bun upwards, each over the last, with the seeds at the end so that
// the top bun does not cover them. y grows downwards.
void DrawBurger(ItemCanvas& c) {
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.7f}, {0.36f, 0.08f}, 0.07f);
      },
      {0.86f, 0.6f, 0.3f, 1.f}, kItemOutline);
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.57f}, {0.38f, 0.07f}, 0.06f);
      },
      {0.45f, 0.27f, 0.16f, 1.f}, kItemOutline);
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.48f}, {0.4f, 0.035f}, 0.03f);
      },
      {0.45f, 0.78f, 0.3f, 1.f}, kItemOutline);
  // The top bun: a half disc.
  c.Fill(
      [](glm::vec2 p) {
        // max keeps only what lies in both shapes: the disc spans y 0.1 to 0.82, and the cut
        // leaves the part above 0.43.
        return std::max(CircleSdf(p, {0.5f, 0.46f}, 0.36f), p.y - 0.43f);
      },
      {0.93f, 0.66f, 0.32f, 1.f}, kItemOutline);
  for (glm::vec2 seed : {glm::vec2(0.38f, 0.3f), glm::vec2(0.52f, 0.24f), glm::vec2(0.64f, 0.32f)})
    c.Fill([seed](glm::vec2 p) { return RoundedRectSdf(p, seed, {0.025f, 0.012f}, 0.01f); }, {1.f, 0.96f, 0.82f, 1.f});
}

void DrawBone(ItemCanvas& c) {
  // The shaft and four knobs are joined by min into one shape before filling, so a single outline
  // runs round the whole bone instead of crossing its joints. The knobs sit at the shaft's ends, x
  // 0.5 - 0.27 and 0.5 + 0.27.
  ItemSdf bone = [](glm::vec2 p) {
    float d = RoundedRectSdf(p, {0.5f, 0.5f}, {0.27f, 0.08f}, 0.04f);
    for (glm::vec2 end :
         {glm::vec2(0.23f, 0.42f), glm::vec2(0.23f, 0.58f), glm::vec2(0.77f, 0.42f), glm::vec2(0.77f, 0.58f)})
      d = std::min(d, CircleSdf(p, end, 0.1f));
    return d;
  };
  c.Fill(bone, {0.97f, 0.94f, 0.86f, 1.f}, kItemOutline);
}

void DrawCash(ItemCanvas& c) {
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.5f}, {0.4f, 0.24f}, 0.05f);
      },
      {0.42f, 0.74f, 0.4f, 1.f}, kItemOutline);
  // Inset by 0.07 on every side, which leaves a darker border of the note showing.
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.5f}, {0.33f, 0.17f}, 0.03f) + 0.f;
      },
      {0.55f, 0.84f, 0.5f, 1.f});
  c.Fill([](glm::vec2 p) { return CircleSdf(p, {0.5f, 0.5f}, 0.11f); }, {0.3f, 0.6f, 0.3f, 1.f});
}

void DrawFootball(ItemCanvas& c) {
  c.Fill([](glm::vec2 p) { return CircleSdf(p, {0.5f, 0.5f}, 0.38f); }, {0.97f, 0.97f, 0.97f, 1.f}, kItemOutline);
  // A pentagon in the middle and five half-patches round the rim.
  auto pentagon = [](glm::vec2 p, glm::vec2 c, float r) {
    glm::vec2 q = p - c;
    // Lower than any side's distance, so the first side always replaces it.
    float d = -1e9f;
    for (int i = 0; i < 5; ++i) {
      // The sides face 72 degrees apart, the first one straight up. The largest of the five
      // distances decides, and r runs from the centre to a side, not to a corner.
      float a = 6.2831853f * static_cast<float>(i) / 5.f - 1.5707963f;
      d = std::max(d, glm::dot(q, glm::vec2(std::cos(a), std::sin(a))) - r);
    }
    return d;
  };
  c.Fill([&](glm::vec2 p) { return pentagon(p, {0.5f, 0.5f}, 0.11f); }, {0.15f, 0.15f, 0.17f, 1.f});
  for (int i = 0; i < 5; ++i) {
    // Starting a half turn from the pentagon's first side puts the patches in line with the middle
    // pentagon's corners.
    float a = 6.2831853f * static_cast<float>(i) / 5.f + 1.5707963f;
    glm::vec2 at = glm::vec2(0.5f) + 0.36f * glm::vec2(std::cos(a), std::sin(a));
    c.Fill(
        [&](glm::vec2 p) {
          // The patch centres lie 0.36 from the middle of a ball of radius 0.38, so each patch
          // would stick out without this cut.
          return std::max(pentagon(p, at, 0.08f), CircleSdf(p, {0.5f, 0.5f}, 0.38f));
        },
        {0.15f, 0.15f, 0.17f, 1.f});
  }
}

void DrawPotion(ItemCanvas& c) {
  c.Fill(
      [](glm::vec2 p) {
        // Bulb and neck overlap between y 0.35 and 0.42 and are filled as one shape, so no outline
        // separates them.
        return std::min(CircleSdf(p, {0.5f, 0.62f}, 0.27f), RoundedRectSdf(p, {0.5f, 0.3f}, {0.08f, 0.12f}, 0.02f));
      },
      {0.86f, 0.9f, 0.98f, 1.f}, kItemOutline);
  c.Fill(
      [](glm::vec2 p) {
        // The liquid's radius is 0.05 less than the bulb's, leaving a rim of glass, and the second
        // term keeps only what is below y 0.56.
        return std::max(CircleSdf(p, {0.5f, 0.62f}, 0.22f), 0.56f - p.y);
      },
      {0.68f, 0.36f, 0.9f, 1.f});
  c.Fill(
      [](glm::vec2 p) {
        return RoundedRectSdf(p, {0.5f, 0.15f}, {0.09f, 0.05f}, 0.02f);
      },
      {0.66f, 0.46f, 0.3f, 1.f}, kItemOutline);
  // Painted last and slightly transparent, so the liquid shows through the highlight.
  c.Fill([](glm::vec2 p) { return CircleSdf(p, {0.42f, 0.58f}, 0.04f); }, {1.f, 1.f, 1.f, 0.8f});
}

// Initialising this constant runs the registration at start-up. Each drawing function owns a copy
// of its kind's name.
const bool kItemPicturesRegistered = [] {
  for (const char* kind : kKinds)
    Pictures::Register(kind, [name = std::string(kind)] { return DrawItemPicture(name); });
  // The pickups of a level wear them from its first frame.
  UiSprites::MakeAheadWhenNamed(std::vector<std::string>(kKinds.begin(), kKinds.end()));
  return true;
}();

}  // namespace

// Paints a new canvas on each call. The kind must match exactly, case included; any other name
// gives null, which callers have to expect.
std::shared_ptr<UiImage> DrawItemPicture(const std::string& kind) {
  ItemCanvas c(kItemPictureSize);
  if (kind == kBurger)
    DrawBurger(c);
  else if (kind == kBone)
    DrawBone(c);
  else if (kind == kCash)
    DrawCash(c);
  else if (kind == kFootball)
    DrawFootball(c);
  else if (kind == kPotion)
    DrawPotion(c);
  else
    return nullptr;
  (void)kItemPicturesRegistered;
  return c.Image();
}

}  // namespace hp::items
