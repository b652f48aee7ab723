// The turn buttons' glyphs, "Turn Left" and "Turn Right": a turntable with the diorama on it and
// an arrow running round its front edge, so that they read as "turn the level" and never as
// Restart's circular arrow.
#include <algorithm>
#include <cmath>

#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"

namespace hp {
namespace {

// Signed distances in pixels, negative inside.
float TurnGlyphEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float ux = (x - cx) / rx, uy = (y - cy) / ry;
  const float len = std::hypot(ux, uy);
  // The level set's gradient turns the ellipse's value into a distance near its edge.
  const float grad = std::hypot(ux / rx, uy / ry) / std::max(len, 1e-4f);
  return (len - 1.f) / std::max(grad, 1e-4f);
}
float TurnGlyphBox(float x, float y, float cx, float cy, float hw, float hh) {
  const float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f);
}
// A triangle given by its corners in either order: the largest distance to its edges' lines.
float TurnGlyphTriangle(float x, float y, const float (&v)[6]) {
  float d = -1e9f;
  const float cx = (v[0] + v[2] + v[4]) / 3.f, cy = (v[1] + v[3] + v[5]) / 3.f;
  for (int i = 0; i < 3; ++i) {
    const float ax = v[2 * i], ay = v[2 * i + 1], bx = v[(2 * i + 2) % 6], by = v[(2 * i + 3) % 6];
    float nx = by - ay, ny = ax - bx;
    const float n = std::max(std::hypot(nx, ny), 1e-4f);
    nx /= n, ny /= n;
    if ((cx - ax) * nx + (cy - ay) * ny > 0.f) nx = -nx, ny = -ny;  // outward
    d = std::max(d, (x - ax) * nx + (y - ay) * ny);
  }
  return d;
}

// The glyph turning to the left, on a 128 × 128 picture (y down); the other is its mirror.
float TurnLeftGlyph(float x, float y) {
  constexpr float kCx = 64.f, kCy = 72.f, kRx = 48.f, kRy = 24.f, kBand = 5.f;
  // The turntable and the little diorama standing on it.
  float d = TurnGlyphEllipse(x, y, 64.f, 70.f, 30.f, 11.f);
  d = std::min(d, TurnGlyphBox(x, y, 58.f, 54.f, 9.f, 13.f));
  d = std::min(d, TurnGlyphBox(x, y, 74.f, 60.f, 7.f, 7.f));
  // The arrow's band round the front half, from the right end to near the left, then its head.
  const float t = std::atan2((y - kCy) / kRy, (x - kCx) / kRx);
  constexpr float kFrom = 0.2f, kTo = 2.75f;  // radians, y down: the front is 0..pi
  if (t >= kFrom && t <= kTo) d = std::min(d, std::fabs(TurnGlyphEllipse(x, y, kCx, kCy, kRx, kRy)) - kBand);
  const float ex = kCx + kRx * std::cos(kTo), ey = kCy + kRy * std::sin(kTo);
  float tx = -kRx * std::sin(kTo), ty = kRy * std::cos(kTo);
  const float tl = std::hypot(tx, ty);
  tx /= tl, ty /= tl;
  const float nx = -ty, ny = tx;
  const float head[6] = {ex + tx * 22.f, ey + ty * 22.f, ex + nx * 15.f,
                         ey + ny * 15.f, ex - nx * 15.f, ey - ny * 15.f};
  return std::min(d, TurnGlyphTriangle(x, y, head));
}

// Registered as pictures, painted the first time something draws them (or when a level that
// names them is read ahead): painted here, in a static initialiser, they cost every start of the
// program its time, `--help` too.
const bool kTurnGlyphsRegistered = [] {
  constexpr int S = 128;
  auto paint = [](bool mirrored) {
    return UiSprites::Paint(S, S, [mirrored](float x, float y) {
      return std::clamp(0.5f - TurnLeftGlyph(mirrored ? 128.f - x : x, y), 0.f, 1.f);
    });
  };
  Pictures::Register("Turn Left", [paint] { return paint(false); });
  Pictures::Register("Turn Right", [paint] { return paint(true); });
  UiSprites::MakeAheadWhenNamed({"Turn Left", "Turn Right"});
  return true;
}();

}  // namespace
}  // namespace hp
