// Painting pictures by code: signed-distance shapes (picture units, 0..1 across, y down;
// negative inside) filled with a soft edge, each only over the box that holds it.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/draw_list.h"

namespace hp::menus::paint {

using Vec2 = glm::vec2;
using Rgba = glm::vec4;
using ShapeSdf = std::function<float(Vec2)>;  // picture units (0..1 across, y down); < 0 inside

inline float ShapeCircle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
inline float ShapeEllipse(Vec2 p, Vec2 c, Vec2 r) {
  const float k = glm::length((p - c) / r);
  return (k - 1.f) * std::min(r.x, r.y);
}
inline float ShapeBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
inline float ShapeCapsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}
// Any simple polygon (winding either way).
inline float ShapePolygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
inline float ShapeHeart(Vec2 p, Vec2 c, float s) {
  const float lobes = std::min(ShapeCircle(p, c + Vec2(-0.26f, -0.12f) * s, 0.3f * s),
                               ShapeCircle(p, c + Vec2(0.26f, -0.12f) * s, 0.3f * s));
  const float tip =
      ShapePolygon(p, {c + Vec2(-0.53f, -0.02f) * s, c + Vec2(0.53f, -0.02f) * s, c + Vec2(0.f, 0.62f) * s});
  return std::min(lobes, tip);
}

inline Rgba ColorMix(Rgba a, Rgba b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// A picture of w × h pixels. Positions are in picture units: x runs 0..1 across the width, y
// down in the same units (to h / w at the bottom).
class PictureCanvas {
 public:
  PictureCanvas(int w, int h)
      : w_(w),
        h_(h),
        px_(1.f / static_cast<float>(w)),
        pixels_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Rgba(0.f)) {}

  float bottom() const { return static_cast<float>(h_) * px_; }

  // Paints, over the box [lo, hi], the colour `colorAt` gives at each pixel centre; its alpha is
  // how much it covers.
  template <class ColorAt>
  void Paint(Vec2 lo, Vec2 hi, const ColorAt& colorAt) {
    const float W = static_cast<float>(w_);
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * W)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y * W)) - 1);
    const int x1 = std::min(w_, static_cast<int>(std::ceil(hi.x * W)) + 1);
    const int y1 = std::min(h_, static_cast<int>(std::ceil(hi.y * W)) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Vec2 p{(static_cast<float>(x) + 0.5f) * px_, (static_cast<float>(y) + 0.5f) * px_};
        Blend(x, y, colorAt(p));
      }
  }
  // The shape in one colour, with a soft storybook outline `outline` wide when it is above 0.
  template <class Shape>
  void Fill(Vec2 lo, Vec2 hi, const Shape& shape, Rgba color, float outline = 0.f, Rgba ink = kInk) {
    Paint(lo - Vec2(outline), hi + Vec2(outline), [&](Vec2 p) {
      const float d = shape(p);
      if (outline <= 0.f) return Rgba(glm::vec3(color), color.a * Cover(d));
      // Ink under the colour, blended here so that a half-covered edge pixel stays smooth.
      const float inkA = ink.a * Cover(d - outline), colA = color.a * Cover(d);
      const float a = colA + inkA * (1.f - colA);
      if (a <= 0.f) return Rgba(0.f);
      return Rgba((glm::vec3(color) * colA + glm::vec3(ink) * inkA * (1.f - colA)) / a, a);
    });
  }
  // The shape in a colour that runs from `top` at height y0 to `bottom` at y1.
  template <class Shape>
  void FillVertical(Vec2 lo, Vec2 hi, const Shape& shape, Rgba top, Rgba bottom, float y0, float y1) {
    Paint(lo, hi, [&](Vec2 p) {
      Rgba c = ColorMix(top, bottom, (p.y - y0) / (y1 - y0));
      c.a *= Cover(shape(p));
      return c;
    });
  }
  // A soft round light, strongest at the centre and gone at `radius`.
  void Glow(Vec2 c, float radius, Rgba color) {
    Paint(c - Vec2(radius), c + Vec2(radius), [&](Vec2 p) {
      const float t = 1.f - std::min(glm::length(p - c) / radius, 1.f);
      return Rgba(glm::vec3(color), color.a * t * t);
    });
  }

  std::shared_ptr<UiImage> Image() const {
    auto img = std::make_shared<UiImage>();
    img->width = w_;
    img->height = h_;
    img->rgba.resize(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i)
      for (int c = 0; c < 4; ++c)
        img->rgba[i * 4 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i][c], 0.f, 1.f) * 255.f));
    img->version = 1;
    return img;
  }

  static constexpr Rgba kInk{0.27f, 0.19f, 0.15f, 0.85f};

 private:
  float Cover(float d) const { return std::clamp(0.5f - d / px_, 0.f, 1.f); }
  void Blend(int x, int y, Rgba c) {
    if (c.a <= 0.f) return;
    Rgba& dst = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
    const float out = c.a + dst.a * (1.f - c.a);
    dst = Rgba((glm::vec3(c) * c.a + glm::vec3(dst) * dst.a * (1.f - c.a)) / out, out);
  }
  int w_, h_;
  float px_;
  std::vector<Rgba> pixels_;
};

}  // namespace hp::menus::paint
