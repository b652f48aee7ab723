// Pictures the dioramas' materials name: the water that streams and ponds show, and the soft
// shadow laid under characters and pieces where they meet the ground.
#include "game/decor/decor_pictures.h"

#include <cmath>

#include "game/menus/picture_canvas.h"
#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"

namespace hp {
namespace {

using namespace menus::paint;

constexpr float kDecorTau = 6.2831853f;

// Water in the storybook style: a calm blue with soft light bands and a few glints. Every wave is
// a whole number of periods across the picture, so it repeats without a seam and can scroll.
std::shared_ptr<UiImage> PaintWater() {
  PictureCanvas c(kWaterPictureSize, kWaterPictureSize);
  const Rgba deep{0.56f, 0.78f, 0.98f, 1.f}, light{0.86f, 0.95f, 1.f, 1.f};
  c.Paint({0.f, 0.f}, {1.f, 1.f}, [&](Vec2 p) {
    // Ripples run across the stream (x) and sway as they go down it (y).
    const float sway = 0.06f * std::sin(kDecorTau * (p.y * 2.f)) + 0.03f * std::sin(kDecorTau * (p.y * 5.f + 0.3f));
    const float band = 0.5f + 0.5f * std::sin(kDecorTau * (p.x * 3.f + sway * 3.f));
    const float fine = 0.5f + 0.5f * std::sin(kDecorTau * (p.x * 7.f - p.y * 2.f));
    const float t = std::pow(band, 6.f) * 0.75f + std::pow(fine, 10.f) * 0.35f;
    return ColorMix(deep, light, t);
  });
  // Glints, placed so that each one that leaves an edge comes back at the other.
  const Vec2 glints[] = {{0.18f, 0.22f}, {0.62f, 0.12f}, {0.82f, 0.58f}, {0.34f, 0.74f}, {0.05f, 0.93f}};
  for (Vec2 g : glints)
    for (float dx : {-1.f, 0.f, 1.f})
      for (float dy : {-1.f, 0.f, 1.f}) {
        const Vec2 at = g + Vec2(dx, dy);
        if (at.x < -0.1f || at.x > 1.1f || at.y < -0.1f || at.y > 1.1f) continue;
        c.Fill(at - Vec2(0.08f, 0.03f), at + Vec2(0.08f, 0.03f),
               [=](Vec2 p) {
                 return ShapeEllipse(p, at, {0.06f, 0.012f});
               },
               {1.f, 1.f, 1.f, 0.8f});
      }
  return c.Image();
}

// A round shadow, darkest in the middle and fading to nothing at its rim.
std::shared_ptr<UiImage> PaintContactShadow() {
  PictureCanvas c(kContactShadowPictureSize, kContactShadowPictureSize);
  c.Paint({0.f, 0.f}, {1.f, 1.f}, [](Vec2 p) {
    const float r = glm::length(p - Vec2(0.5f)) / 0.5f;
    const float a = std::clamp(1.f - r, 0.f, 1.f);
    return Rgba(0.f, 0.f, 0.f, a * a * (3.f - 2.f * a));
  });
  return c.Image();
}

const bool kDecorPicturesRegistered = [] {
  Pictures::Register(kWaterPicture, [] { return DrawDecorPicture(kWaterPicture); });
  Pictures::Register(kContactShadowPicture, [] { return DrawDecorPicture(kContactShadowPicture); });
  UiSprites::MakeAheadWhenNamed({kWaterPicture, kContactShadowPicture});
  return true;
}();

}  // namespace

std::shared_ptr<UiImage> DrawDecorPicture(const std::string& name) {
  (void)kDecorPicturesRegistered;
  if (name == kWaterPicture) return PaintWater();
  if (name == kContactShadowPicture) return PaintContactShadow();
  return nullptr;
}

}  // namespace hp
