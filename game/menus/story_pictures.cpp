// Story pictures painted as layers of soft-edged shapes (signed distances, each filled only over
// the box that holds it), and the jigsaw cut that makes their pieces.
#include "game/menus/story_pictures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <glm/glm.hpp>
#include <initializer_list>
#include <map>
#include <mutex>

#include "game/menus/picture_canvas.h"
#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"

namespace hp::menus {
namespace {

// One piece per level: LEVELS.md gives every story ten levels.
constexpr std::array<int, kStoryCount> kStoryPieceCounts{10, 10, 10, 10, 10};

using namespace paint;  // NOLINT: the painting helpers of this folder

// ---- Shared parts of the pictures ----------------------------------------------------------

constexpr float kStoryOutline = 0.004f;

// The constant distance -1 counts as deep inside, so every pixel is covered. The gradient ends at
// `horizon` and ColorMix holds `bottom` below it: with 0.62, the halfway colour lies at y 0.31.
void PaintSky(PictureCanvas& c, Rgba top, Rgba bottom, float horizon) {
  c.FillVertical(
      {0.f, 0.f}, {1.f, 1.f}, [](Vec2) { return -1.f; }, top, bottom, 0.f, horizon);
}

// Rolling ground whose top runs `base` ± `amp`: everything below it is filled.
void PaintHills(PictureCanvas& c, float base, float amp, float freq, float phase, Rgba top, Rgba bottom) {
  // With y running down, points below the wave get a negative distance and are filled. `freq`
  // counts waves across the picture. The factor 0.9 allows for the slope, where the straight-down
  // distance is longer than the true one.
  auto shape = [=](Vec2 p) {
    const float h = base + amp * std::sin(freq * p.x * 6.2831853f + phase);
    return (h - p.y) * 0.9f;
  };
  // The box and the gradient both start at the highest crest a wave can reach: base 0.56 with amp
  // 0.04 gives 0.52.
  c.FillVertical({0.f, base - amp}, {1.f, 1.f}, shape, top, bottom, base - amp, 1.f);
}

// `at` is the middle of the cloud and `s` scales the whole of it. Taking the smallest distance
// joins the ellipse and the three puffs into one shape, so a half-transparent colour does not
// double where they overlap.
void PaintCloud(PictureCanvas& c, Vec2 at, float s, Rgba color) {
  auto shape = [=](Vec2 p) {
    float d = ShapeEllipse(p, at + Vec2(0.f, 0.02f) * s, Vec2(0.16f, 0.045f) * s);
    d = std::min(d, ShapeCircle(p, at + Vec2(-0.06f, -0.01f) * s, 0.05f * s));
    d = std::min(d, ShapeCircle(p, at + Vec2(0.03f, -0.035f) * s, 0.065f * s));
    return std::min(d, ShapeCircle(p, at + Vec2(0.1f, 0.f) * s, 0.045f * s));
  };
  // The box must hold every puff or it would be cut flat: at scale 1 the tallest reaches 0.035 +
  // 0.065 = 0.1 up, under 0.11, and the ellipse 0.16 sideways, under 0.17.
  c.Fill(at - Vec2(0.17f, 0.11f) * s, at + Vec2(0.17f, 0.08f) * s, shape, color);
}

// Five petals stand 72 degrees apart, each centred 0.9 r out with radius 0.75 r, so the flower
// reaches 1.65 r. The petals stop 0.15 r short of the middle, and the yellow disc painted last
// closes that hole.
void PaintFlower(PictureCanvas& c, Vec2 at, float r, Rgba petal) {
  for (int i = 0; i < 5; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 5.f;
    const Vec2 pc = at + Vec2(std::cos(a), std::sin(a)) * r * 0.9f;
    c.Fill(
        pc - Vec2(r), pc + Vec2(r), [=](Vec2 p) { return ShapeCircle(p, pc, r * 0.75f); }, petal);
  }
  c.Fill(at - Vec2(r), at + Vec2(r), [=](Vec2 p) { return ShapeCircle(p, at, r * 0.55f); }, {1.f, 0.86f, 0.35f, 1.f});
}

// `foot` is where the trunk meets the ground and `h` sets every size but the trunk's paint box.
// That box is 0.03 to each side while the trunk takes 0.06 h, so h should stay within 0.5; a tree
// of 0.3 needs 0.018.
void PaintRoundTree(PictureCanvas& c, Vec2 foot, float h, Rgba leaves) {
  c.Fill(
      foot - Vec2(0.03f, h * 0.6f), foot + Vec2(0.03f, 0.f),
      [=](Vec2 p) {
        return ShapeBox(p, foot - Vec2(0.f, h * 0.28f), {h * 0.06f, h * 0.3f}, h * 0.03f);
      },
      {0.55f, 0.36f, 0.24f, 1.f}, kStoryOutline);
  // The main ball sits 0.68 h up with radius 0.3 h, so the tree ends 0.98 h above its foot. The
  // crown is painted after the trunk to hide its upper end.
  const Vec2 crown = foot - Vec2(0.f, h * 0.68f);
  auto shape = [=](Vec2 p) {
    float d = ShapeCircle(p, crown, h * 0.3f);
    d = std::min(d, ShapeCircle(p, crown + Vec2(-h * 0.22f, h * 0.1f), h * 0.22f));
    return std::min(d, ShapeCircle(p, crown + Vec2(h * 0.22f, h * 0.08f), h * 0.24f));
  };
  c.Fill(crown - Vec2(h * 0.5f), crown + Vec2(h * 0.5f), shape, leaves, kStoryOutline);
  c.Fill(
      crown - Vec2(h * 0.5f), crown + Vec2(h * 0.5f),
      [=](Vec2 p) { return ShapeCircle(p, crown + Vec2(-h * 0.1f, -h * 0.1f), h * 0.12f); },
      ColorMix(leaves, Rgba(1.f), 0.25f));
}

// A `snow` colour with alpha 0 leaves the caps out, and an `outline` of 0 gives a plain
// silhouette.
void PaintPine(PictureCanvas& c, Vec2 foot, float h, Rgba needles, Rgba snow = Rgba(0.f),
               float outline = kStoryOutline) {
  c.Fill(
      foot - Vec2(0.02f, h * 0.2f), foot + Vec2(0.02f, 0.f),
      [=](Vec2 p) {
        return ShapeBox(p, foot - Vec2(0.f, h * 0.08f), {h * 0.05f, h * 0.1f}, 0.f);
      },
      {0.42f, 0.28f, 0.2f, 1.f}, outline);
  for (int tier = 0; tier < 3; ++tier) {
    const float t = static_cast<float>(tier);
    // The tiers start 0.15, 0.4 and 0.65 h above the foot and are 0.42 h tall, so each overlaps
    // the one below by 0.17 h and the tip ends 1.07 h up. Going from the lowest to the highest
    // lets each upper tier cover the tip beneath it.
    const float base = foot.y - h * (0.15f + 0.25f * t), top = base - h * 0.42f, half = h * (0.3f - 0.06f * t);
    std::vector<Vec2> tri{{foot.x - half, base}, {foot.x + half, base}, {foot.x, top}};
    c.Fill(
        {foot.x - half, top}, {foot.x + half, base}, [tri](Vec2 p) { return ShapePolygon(p, tri); }, needles, outline);
    if (snow.a > 0.f) {
      // The cap is the tier's own tip: 45% of the way down, the triangle is 45% of its full width,
      // so the cap's corners fall exactly on the tier's sides.
      std::vector<Vec2> cap{{foot.x - half * 0.45f, top + (base - top) * 0.45f},
                            {foot.x + half * 0.45f, top + (base - top) * 0.45f},
                            {foot.x, top}};
      c.Fill(
          {foot.x - half, top}, {foot.x + half, base}, [cap](Vec2 p) { return ShapePolygon(p, cap); }, snow);
    }
  }
}

// The hero (in blue) and his partner (in pink) hand in hand, feet at `feet`, `h` tall, under a
// heart. `scarf` gives them scarves for the cold.
void PaintCouple(PictureCanvas& c, Vec2 feet, float h, bool scarf = false) {
  const Rgba skin{1.f, 0.84f, 0.7f, 1.f};
  const Rgba heroBody{0.3f, 0.52f, 0.92f, 1.f}, partnerBody{0.96f, 0.5f, 0.62f, 1.f};
  const Rgba eye{0.2f, 0.14f, 0.12f, 1.f}, cheek{1.f, 0.55f, 0.55f, 0.55f};
  // Each figure stands 0.3 h from `feet`, which is the point between them, not under either one.
  const float gap = h * 0.3f;
  const Vec2 hero = feet - Vec2(gap, 0.f), partner = feet + Vec2(gap, 0.f);
  c.Fill(feet - Vec2(h * 0.8f, h * 0.1f), feet + Vec2(h * 0.8f, h * 0.1f),
         [=](Vec2 p) {
           return ShapeEllipse(p, feet + Vec2(0.f, h * 0.01f), {h * 0.7f, h * 0.06f});
         },
         {0.1f, 0.08f, 0.05f, 0.22f});

  struct Figure {
    Vec2 foot;
    float height;
    Rgba body, legs, hair;
    bool partner;
  };
  const Figure figures[2] = {
      {hero, h, heroBody, {0.25f, 0.3f, 0.45f, 1.f}, {0.45f, 0.29f, 0.18f, 1.f}, false},
      {partner, h * 0.92f, partnerBody, {0.62f, 0.3f, 0.38f, 1.f}, {0.6f, 0.3f, 0.2f, 1.f}, true}};
  // The inner hands meet between them.
  const Vec2 hands = feet - Vec2(0.f, h * 0.42f);
  // One figure is finished before the next begins, so where they overlap the partner lies over the
  // hero. Within a figure too, later parts cover earlier ones, which makes the order of the fills
  // matter.
  for (const Figure& f : figures) {
    const float fh = f.height;
    // The landmarks are fractions of the figure's own height: hip 0.22, chest 0.45, head centre
    // 0.8. With a head radius of 0.2, the bare head ends exactly at full height.
    const Vec2 hip = f.foot - Vec2(0.f, fh * 0.22f);
    const Vec2 chest = f.foot - Vec2(0.f, fh * 0.45f);
    const Vec2 head = f.foot - Vec2(0.f, fh * 0.8f);
    const float headR = fh * 0.2f;
    // The sign toward the other figure: multiplying sideways offsets by it mirrors the arms,
    // fringe and gaze, so that both figures share the same code.
    const float inward = f.partner ? -1.f : 1.f;
    const Vec2 lo = f.foot - Vec2(fh * 0.5f, fh * 1.05f), hi = f.foot + Vec2(fh * 0.5f, fh * 0.02f);
    // Legs, then the arm that hangs at the outer side, the body, the arm that holds hands.
    for (float side : {-1.f, 1.f})
      c.Fill(
          lo, hi,
          [=](Vec2 p) {
            return ShapeCapsule(p, hip + Vec2(side * fh * 0.07f, 0.f), f.foot + Vec2(side * fh * 0.08f, -fh * 0.03f),
                                fh * 0.055f);
          },
          f.legs, kStoryOutline);
    const Vec2 shoulderOut = chest + Vec2(-inward * fh * 0.14f, -fh * 0.08f);
    c.Fill(
        lo, hi,
        [=](Vec2 p) {
          return ShapeCapsule(p, shoulderOut, shoulderOut + Vec2(-inward * fh * 0.08f, fh * 0.22f), fh * 0.05f);
        },
        f.body, kStoryOutline);
    if (f.partner) {
      // A dress that widens to the knees.
      std::vector<Vec2> dress{chest + Vec2(-fh * 0.13f, -fh * 0.14f), chest + Vec2(fh * 0.13f, -fh * 0.14f),
                              hip + Vec2(fh * 0.22f, fh * 0.06f), hip + Vec2(-fh * 0.22f, fh * 0.06f)};
      // Subtracting from a signed distance grows the shape, here by 0.006, and rounds the corners
      // of the dress.
      c.Fill(
          lo, hi, [dress](Vec2 p) { return ShapePolygon(p, dress) - 0.006f; }, f.body, kStoryOutline);
    } else {
      c.Fill(
          lo, hi,
          [=](Vec2 p) {
            return ShapeBox(p, (chest + hip) * 0.5f - Vec2(0.f, fh * 0.03f), {fh * 0.15f, fh * 0.2f}, fh * 0.1f);
          },
          f.body, kStoryOutline);
    }
    const Vec2 shoulderIn = chest + Vec2(inward * fh * 0.12f, -fh * 0.08f);
    // This arm ends at `hands`, a point shared by both figures and measured from `h`, not from
    // each figure's own height; otherwise the shorter partner's hand would miss the hero's.
    c.Fill(
        lo, hi + Vec2(fh, 0.f) * 0.3f, [=](Vec2 p) { return ShapeCapsule(p, shoulderIn, hands, fh * 0.05f); }, f.body,
        kStoryOutline);
    if (scarf)
      c.Fill(
          lo, hi,
          [=](Vec2 p) {
            return ShapeBox(p, chest - Vec2(0.f, fh * 0.14f), {fh * 0.14f, fh * 0.04f}, fh * 0.03f);
          },
          f.partner ? Rgba{0.98f, 0.85f, 0.35f, 1.f} : Rgba{0.86f, 0.25f, 0.25f, 1.f}, kStoryOutline);
    // Hair behind the head (the partner's falls to her shoulders), the face, the fringe.
    if (f.partner)
      c.Fill(
          lo, hi,
          [=](Vec2 p) {
            return std::min(ShapeCircle(p, head - Vec2(0.f, headR * 0.1f), headR * 1.12f),
                            ShapeBox(p, head + Vec2(0.f, headR * 0.55f), {headR * 1.05f, headR * 0.6f}, headR * 0.4f));
          },
          f.hair, kStoryOutline);
    c.Fill(
        lo, hi, [=](Vec2 p) { return ShapeCircle(p, head, headR); }, skin, kStoryOutline);
    c.Fill(
        lo, hi,
        [=](Vec2 p) {
          // The larger of two distances keeps only their overlap: a disc slightly bigger than the
          // head, above a slanting line. The line drops toward the other figure, so the fringe
          // hangs lower on that side.
          return std::max(ShapeCircle(p, head - Vec2(0.f, headR * 0.05f), headR * 1.04f),
                          p.y - (head.y - headR * 0.35f) - (p.x - head.x) * 0.35f * inward);
        },
        f.hair, kStoryOutline);
    // Eyes look toward the other one; rosy cheeks and a smile.
    for (float side : {-1.f, 1.f}) {
      // The eyes sit 0.38 head radii to each side, then both shift 0.1 inward: for the hero that
      // gives -0.28 and +0.48.
      const Vec2 e = head + Vec2(side * headR * 0.38f + inward * headR * 0.1f, headR * 0.12f);
      c.Fill(
          lo, hi,
          [=](Vec2 p) {
            return ShapeEllipse(p, e, {headR * 0.09f, headR * 0.13f});
          },
          eye);
      c.Fill(
          lo, hi, [=](Vec2 p) { return ShapeCircle(p, e + Vec2(side * headR * 0.12f, headR * 0.3f), headR * 0.13f); },
          cheek);
    }
    const Vec2 mouth = head + Vec2(inward * headR * 0.1f, headR * 0.3f);
    c.Fill(
        lo, hi,
        [=](Vec2 p) {
          // The absolute value turns the disc into a thin ring, and the second term keeps only
          // what lies below the mouth's centre, which leaves a smile.
          return std::max(std::fabs(ShapeCircle(p, mouth, headR * 0.22f)) - headR * 0.045f,
                          mouth.y + headR * 0.05f - p.y);
        },
        eye);
  }
  // Painted after both figures, so that one hand covers the ends of both arms.
  c.Fill(
      hands - Vec2(h * 0.1f), hands + Vec2(h * 0.1f), [=](Vec2 p) { return ShapeCircle(p, hands, h * 0.055f); }, skin,
      kStoryOutline);
  // The heart between them, glowing a little.
  const Vec2 heart = feet - Vec2(0.f, h * 1.22f);
  c.Glow(heart, h * 0.4f, {1.f, 0.75f, 0.8f, 0.55f});
  c.Fill(
      heart - Vec2(h * 0.2f), heart + Vec2(h * 0.2f), [=](Vec2 p) { return ShapeHeart(p, heart, h * 0.22f); },
      {0.93f, 0.27f, 0.38f, 1.f}, kStoryOutline);
  c.Fill(heart - Vec2(h * 0.2f), heart + Vec2(h * 0.2f),
         [=](Vec2 p) { return ShapeCircle(p, heart + Vec2(-h * 0.06f, -h * 0.04f), h * 0.025f); },
         {1.f, 1.f, 1.f, 0.8f});
}

// ---- The five pictures ---------------------------------------------------------------------

// Story 1: a spring meadow in warm daylight.
void PaintMeadow(PictureCanvas& c) {
  // Each picture is built from back to front, since a fill covers what is already there: sky,
  // light, far ground, near ground, details, and the couple last.
  PaintSky(c, {0.55f, 0.78f, 0.96f, 1.f}, {0.93f, 0.96f, 0.88f, 1.f}, 0.62f);
  c.Glow({0.8f, 0.17f}, 0.3f, {1.f, 0.96f, 0.7f, 0.8f});
  c.Fill({0.7f, 0.07f}, {0.9f, 0.27f},
         [](Vec2 p) {
           return ShapeCircle(p, {0.8f, 0.17f}, 0.075f);
         },
         {1.f, 0.88f, 0.45f, 1.f});
  PaintCloud(c, {0.25f, 0.16f}, 1.f, {1.f, 1.f, 1.f, 0.95f});
  PaintCloud(c, {0.58f, 0.28f}, 0.7f, {1.f, 1.f, 1.f, 0.9f});
  PaintHills(c, 0.56f, 0.04f, 1.3f, 0.6f, {0.62f, 0.82f, 0.52f, 1.f}, {0.55f, 0.76f, 0.45f, 1.f});
  PaintRoundTree(c, {0.16f, 0.7f}, 0.3f, {0.38f, 0.68f, 0.34f, 1.f});
  PaintRoundTree(c, {0.88f, 0.64f}, 0.2f, {0.45f, 0.72f, 0.38f, 1.f});
  PaintHills(c, 0.7f, 0.03f, 0.9f, 2.4f, {0.5f, 0.78f, 0.4f, 1.f}, {0.4f, 0.66f, 0.32f, 1.f});
  // A sandy path winding toward the couple.
  c.Fill({0.f, 0.75f}, {1.f, 1.f},
         [](Vec2 p) {
           // The middle line sways by 0.12 while the path widens toward the viewer: its half width
           // is 0.065 at y 0.78 and 0.175 at the bottom. The 0.78 term cuts the path off at its
           // far end.
           const float mid = 0.5f + 0.12f * std::sin((p.y - 0.75f) * 9.f);
           const float half = 0.05f + (p.y - 0.75f) * 0.5f;
           return std::max(std::fabs(p.x - mid) - half, 0.78f - p.y);
         },
         {0.93f, 0.84f, 0.62f, 1.f});
  const Rgba petals[3] = {{1.f, 1.f, 1.f, 1.f}, {1.f, 0.62f, 0.72f, 1.f}, {0.98f, 0.85f, 0.35f, 1.f}};
  const Vec2 spots[] = {{0.08f, 0.82f}, {0.2f, 0.9f},   {0.3f, 0.78f}, {0.72f, 0.8f},  {0.83f, 0.9f},
                        {0.93f, 0.78f}, {0.12f, 0.95f}, {0.9f, 0.96f}, {0.62f, 0.95f}, {0.36f, 0.94f}};
  for (std::size_t i = 0; i < std::size(spots); ++i) PaintFlower(c, spots[i], 0.014f, petals[i % 3]);
  PaintCouple(c, {0.5f, 0.9f}, 0.34f);
}

// Story 2: a desert canyon late in the day, with long shadows.
void PaintCanyon(PictureCanvas& c) {
  PaintSky(c, {0.98f, 0.68f, 0.48f, 1.f}, {1.f, 0.9f, 0.7f, 1.f}, 0.6f);
  c.Glow({0.22f, 0.46f}, 0.32f, {1.f, 0.9f, 0.6f, 0.85f});
  c.Fill({0.1f, 0.34f}, {0.34f, 0.58f},
         [](Vec2 p) {
           return ShapeCircle(p, {0.22f, 0.46f}, 0.09f);
         },
         {1.f, 0.83f, 0.5f, 1.f});
  // Mesas, their far sides in shadow.
  auto mesa = [&](float x0, float x1, float top, float foot, Rgba lit, Rgba shade) {
    // The corners run once around the outline, from the left foot over the flat top to the right
    // foot. ShapePolygon joins the last corner to the first, so the base needs no extra point.
    std::vector<Vec2> v{{x0, foot},        {x0 + 0.04f, top + 0.03f}, {x0 + 0.06f, top},
                        {x1 - 0.05f, top}, {x1 - 0.03f, top + 0.04f}, {x1, foot}};
    c.Fill(
        {x0, top}, {x1, foot}, [v](Vec2 p) { return ShapePolygon(p, v); }, lit, kStoryOutline);
    const float mid = x0 + (x1 - x0) * 0.62f;
    // The overlap of the mesa with everything right of `mid`, the side away from the sun. Adding
    // 0.002 shrinks the polygon a little, so the shade stays off the outline. For the mesa from
    // 0.48 to 0.98, `mid` is 0.79.
    c.Fill(
        {mid, top}, {x1, foot}, [=](Vec2 p) { return std::max(ShapePolygon(p, v) + 0.002f, mid - p.x); }, shade);
    for (float band : {0.35f, 0.6f})
      c.Fill(
          {x0, top}, {x1, foot},
          [=](Vec2 p) {
            // A stripe 0.012 thick, cut to the mesa's outline. With top 0.3 and foot 0.66, the two
            // stripes lie at y 0.426 and 0.516.
            return std::max(ShapePolygon(p, v) + 0.002f, std::fabs(p.y - (top + (foot - top) * band)) - 0.006f);
          },
          ColorMix(lit, shade, 0.5f));
  };
  mesa(0.48f, 0.98f, 0.3f, 0.66f, {0.86f, 0.5f, 0.36f, 1.f}, {0.7f, 0.38f, 0.3f, 1.f});
  // A start left of the picture is fine, as Paint limits its box to the canvas; the mesa simply
  // runs off the edge.
  mesa(-0.1f, 0.3f, 0.42f, 0.66f, {0.8f, 0.46f, 0.34f, 1.f}, {0.66f, 0.36f, 0.28f, 1.f});
  PaintHills(c, 0.66f, 0.02f, 1.1f, 0.3f, {0.96f, 0.8f, 0.56f, 1.f}, {0.92f, 0.72f, 0.48f, 1.f});
  PaintHills(c, 0.8f, 0.025f, 0.8f, 1.9f, {0.98f, 0.84f, 0.6f, 1.f}, {0.94f, 0.76f, 0.5f, 1.f});
  // Cacti with their shadows stretched away from the sun.
  auto cactus = [&](Vec2 foot, float h) {
    // The shadow starts at the foot and stretches 1.4 h to the right, because the sun stands at
    // the left. It comes before the plant, which then stands on it.
    c.Fill({foot.x, foot.y - 0.02f}, {foot.x + h * 1.4f, foot.y + 0.03f},
           [=](Vec2 p) {
             return ShapeEllipse(p, foot + Vec2(h * 0.7f, 0.008f), {h * 0.7f, h * 0.05f});
           },
           {0.45f, 0.22f, 0.12f, 0.25f});
    auto shape = [=](Vec2 p) {
      float d = ShapeBox(p, foot - Vec2(0.f, h * 0.5f), {h * 0.1f, h * 0.5f}, h * 0.1f);
      // Each arm is two capsules sharing an elbow, one going out and one going up; the left arm
      // leaves the trunk at 0.45 h and the right one at 0.3 h.
      d = std::min(d,
                   ShapeCapsule(p, foot + Vec2(-h * 0.1f, -h * 0.45f), foot + Vec2(-h * 0.3f, -h * 0.45f), h * 0.07f));
      d = std::min(d,
                   ShapeCapsule(p, foot + Vec2(-h * 0.3f, -h * 0.45f), foot + Vec2(-h * 0.3f, -h * 0.7f), h * 0.07f));
      d = std::min(d, ShapeCapsule(p, foot + Vec2(h * 0.1f, -h * 0.3f), foot + Vec2(h * 0.28f, -h * 0.3f), h * 0.07f));
      return std::min(
          d, ShapeCapsule(p, foot + Vec2(h * 0.28f, -h * 0.3f), foot + Vec2(h * 0.28f, -h * 0.55f), h * 0.07f));
    };
    c.Fill(foot - Vec2(h * 0.45f, h * 1.05f), foot + Vec2(h * 0.45f, 0.01f), shape, {0.42f, 0.62f, 0.38f, 1.f},
           kStoryOutline);
  };
  cactus({0.14f, 0.84f}, 0.2f);
  cactus({0.86f, 0.76f}, 0.13f);
  // Pebbles, and the couple's long shadow.
  for (Vec2 s : {Vec2(0.3f, 0.95f), Vec2(0.7f, 0.93f), Vec2(0.92f, 0.9f), Vec2(0.06f, 0.96f)})
    c.Fill(
        s - Vec2(0.02f), s + Vec2(0.02f),
        [=](Vec2 p) {
          return ShapeEllipse(p, s, {0.016f, 0.009f});
        },
        {0.78f, 0.55f, 0.4f, 1.f}, kStoryOutline);
  // Spans x 0.5 to 0.98, so it begins under the couple, and must be painted before them to lie
  // behind their feet.
  c.Fill({0.5f, 0.86f}, {1.f, 0.94f},
         [](Vec2 p) {
           return ShapeEllipse(p, {0.74f, 0.905f}, {0.24f, 0.022f});
         },
         {0.45f, 0.22f, 0.12f, 0.22f});
  PaintCouple(c, {0.5f, 0.9f}, 0.34f);
}

// Story 3: snowy peaks in blue light, fog in the valleys.
void PaintPeaks(PictureCanvas& c) {
  PaintSky(c, {0.5f, 0.66f, 0.9f, 1.f}, {0.86f, 0.91f, 0.98f, 1.f}, 0.6f);
  auto peak = [&](Vec2 top, float half, float foot, Rgba rock) {
    std::vector<Vec2> v{{top.x - half, foot}, top, {top.x + half, foot}};
    c.Fill(
        {top.x - half, top.y}, {top.x + half, foot}, [v](Vec2 p) { return ShapePolygon(p, v); }, rock, kStoryOutline);
    // The same 0.32 for height and width puts the cap's outer corners on the mountain's slopes.
    // The points between them lie at uneven depths, from 0.78 to 1.05 of the cap's height, which
    // gives the snow its ragged lower edge.
    const float capH = (foot - top.y) * 0.32f, capW = half * 0.32f;
    std::vector<Vec2> cap{{top.x - capW, top.y + capH},  {top.x - capW * 0.4f, top.y + capH * 0.8f},
                          {top.x, top.y + capH * 1.05f}, {top.x + capW * 0.5f, top.y + capH * 0.78f},
                          {top.x + capW, top.y + capH},  top};
    c.Fill({top.x - half, top.y}, {top.x + half, foot}, [cap](Vec2 p) { return ShapePolygon(p, cap); },
           {0.98f, 0.99f, 1.f, 1.f});
    // A thin dark layer over the right face, laid after the cap so that it tints snow and rock
    // alike.
    std::vector<Vec2> shade{top, {top.x + half, foot}, {top.x + half * 0.15f, foot}};
    c.Fill({top.x, top.y}, {top.x + half, foot}, [shade](Vec2 p) { return ShapePolygon(p, shade) + 0.002f; },
           {0.2f, 0.28f, 0.5f, 0.18f});
  };
  peak({0.3f, 0.18f}, 0.38f, 0.66f, {0.52f, 0.6f, 0.8f, 1.f});
  peak({0.74f, 0.1f}, 0.42f, 0.66f, {0.46f, 0.55f, 0.76f, 1.f});
  // Fog lying in the valley.
  for (Vec2 f : {Vec2(0.2f, 0.6f), Vec2(0.62f, 0.62f), Vec2(0.95f, 0.58f)})
    c.Fill(f - Vec2(0.3f, 0.06f), f + Vec2(0.3f, 0.06f),
           [=](Vec2 p) {
             return ShapeEllipse(p, f, {0.28f, 0.045f});
           },
           {1.f, 1.f, 1.f, 0.6f});
  PaintHills(c, 0.68f, 0.03f, 1.f, 0.8f, {0.93f, 0.96f, 1.f, 1.f}, {0.84f, 0.9f, 0.98f, 1.f});
  const Rgba pine{0.22f, 0.42f, 0.46f, 1.f};
  PaintPine(c, {0.1f, 0.8f}, 0.32f, pine, {0.97f, 0.98f, 1.f, 1.f});
  PaintPine(c, {0.24f, 0.76f}, 0.22f, ColorMix(pine, Rgba(0.6f, 0.7f, 0.85f, 1.f), 0.25f), {0.97f, 0.98f, 1.f, 1.f});
  PaintPine(c, {0.88f, 0.79f}, 0.28f, pine, {0.97f, 0.98f, 1.f, 1.f});
  PaintHills(c, 0.82f, 0.02f, 0.7f, 2.2f, {0.97f, 0.98f, 1.f, 1.f}, {0.86f, 0.91f, 0.99f, 1.f});
  // Falling snow.
  for (int i = 0; i < 40; ++i) {
    // The remainder of a growing product scatters the flakes without a random source, so the
    // picture is the same each time it is painted. Flake 0 lands at (0.411, 0.355), and the radii
    // repeat as 0.004, 0.007 and 0.01.
    const Vec2 s{std::fmod(0.137f * static_cast<float>(i * 7 + 3), 1.f),
                 std::fmod(0.071f * static_cast<float>(i * 11 + 5), 0.95f)};
    const float r = 0.004f + 0.003f * static_cast<float>(i % 3);
    c.Fill(s - Vec2(r * 2.f), s + Vec2(r * 2.f), [=](Vec2 p) { return ShapeCircle(p, s, r); }, {1.f, 1.f, 1.f, 0.9f});
  }
  PaintCouple(c, {0.5f, 0.9f}, 0.34f, true);
}

// Story 4: the night forest, fireflies and a campfire.
void PaintNightForest(PictureCanvas& c) {
  PaintSky(c, {0.07f, 0.09f, 0.24f, 1.f}, {0.2f, 0.22f, 0.42f, 1.f}, 0.7f);
  for (int i = 0; i < 45; ++i) {
    // Scattered like the snow in PaintPeaks, but kept to the upper half; the trees and hills that
    // follow cover the stars behind them.
    const Vec2 s{std::fmod(0.173f * static_cast<float>(i * 5 + 1), 1.f),
                 std::fmod(0.093f * static_cast<float>(i * 3 + 2), 0.5f)};
    const float r = 0.0025f + 0.002f * static_cast<float>(i % 3);
    c.Fill(s - Vec2(r * 2.f), s + Vec2(r * 2.f), [=](Vec2 p) { return ShapeCircle(p, s, r); },
           {1.f, 0.97f, 0.85f, 0.9f});
  }
  c.Glow({0.76f, 0.16f}, 0.24f, {0.95f, 0.93f, 0.75f, 0.5f});
  c.Fill({0.68f, 0.08f}, {0.84f, 0.24f},
         [](Vec2 p) {
           // Negating a distance swaps inside and outside, so this takes the second disc out of
           // the first and leaves a crescent. At (0.8, 0.13), the middle of the second disc, the
           // result is +0.06, which is outside.
           return std::max(ShapeCircle(p, {0.76f, 0.16f}, 0.07f), -ShapeCircle(p, {0.8f, 0.13f}, 0.06f));
         },
         {1.f, 0.96f, 0.8f, 1.f});
  const Rgba far{0.12f, 0.22f, 0.27f, 1.f}, near{0.08f, 0.16f, 0.18f, 1.f};
  // Seven trees stand 0.155 apart, from x 0.04 to 0.97. Foot and height repeat in steps of two and
  // three, so the row does not look even.
  for (int i = 0; i < 7; ++i)
    PaintPine(c, {0.04f + 0.155f * static_cast<float>(i), 0.66f + 0.02f * static_cast<float>(i % 2)},
              0.36f + 0.05f * static_cast<float>(i % 3), far, Rgba(0.f), 0.f);
  PaintHills(c, 0.7f, 0.02f, 1.2f, 0.4f, {0.14f, 0.26f, 0.22f, 1.f}, {0.1f, 0.2f, 0.17f, 1.f});
  PaintPine(c, {0.08f, 0.9f}, 0.5f, near, Rgba(0.f), 0.f);
  PaintPine(c, {0.93f, 0.88f}, 0.44f, near, Rgba(0.f), 0.f);
  // The campfire warms the ground around it.
  const Vec2 fire{0.77f, 0.86f};
  c.Glow(fire - Vec2(0.f, 0.04f), 0.34f, {1.f, 0.62f, 0.28f, 0.55f});
  // A weaker light behind where the couple will stand. It comes before PaintCouple, so it warms
  // the scene around them and not the figures.
  c.Glow({0.5f, 0.72f}, 0.3f, {1.f, 0.7f, 0.4f, 0.18f});
  for (float tilt : {-1.f, 1.f})
    c.Fill(
        fire - Vec2(0.08f, 0.04f), fire + Vec2(0.08f, 0.03f),
        [=](Vec2 p) {
          // The tilt of -1 or 1 swaps the log's ends from left to right, so that the two logs
          // cross.
          return ShapeCapsule(p, fire + Vec2(-0.055f * tilt, 0.01f), fire + Vec2(0.055f * tilt, -0.012f), 0.012f);
        },
        {0.5f, 0.32f, 0.2f, 1.f}, kStoryOutline);
  // Corners in order around the flame, with three peaks of which the middle one is the tallest,
  // 0.11 above the fire's base. The 0.004 taken off below rounds the points.
  std::vector<Vec2> flame{{fire.x - 0.04f, fire.y - 0.005f},  {fire.x - 0.03f, fire.y - 0.06f},
                          {fire.x - 0.012f, fire.y - 0.045f}, {fire.x, fire.y - 0.11f},
                          {fire.x + 0.018f, fire.y - 0.05f},  {fire.x + 0.032f, fire.y - 0.07f},
                          {fire.x + 0.04f, fire.y - 0.005f}};
  c.Fill(fire - Vec2(0.05f, 0.12f), fire + Vec2(0.05f, 0.01f),
         [flame](Vec2 p) { return ShapePolygon(p, flame) - 0.004f; }, {1.f, 0.55f, 0.2f, 1.f});
  c.Fill(fire - Vec2(0.05f, 0.12f), fire + Vec2(0.05f, 0.01f),
         [fire](Vec2 p) {
           return ShapeEllipse(p, fire - Vec2(0.f, 0.03f), {0.018f, 0.03f});
         },
         {1.f, 0.9f, 0.45f, 1.f});
  // Fireflies.
  for (Vec2 f : {Vec2(0.2f, 0.55f), Vec2(0.33f, 0.42f), Vec2(0.62f, 0.5f), Vec2(0.85f, 0.45f), Vec2(0.45f, 0.33f),
                 Vec2(0.12f, 0.7f), Vec2(0.68f, 0.66f), Vec2(0.92f, 0.62f), Vec2(0.28f, 0.74f)}) {
    c.Glow(f, 0.035f, {0.95f, 1.f, 0.5f, 0.8f});
    c.Fill(f - Vec2(0.01f), f + Vec2(0.01f), [=](Vec2 p) { return ShapeCircle(p, f, 0.005f); }, {1.f, 1.f, 0.75f, 1.f});
  }
  // The couple stands left of the middle here, with the campfire at x 0.77 on their right.
  PaintCouple(c, {0.44f, 0.9f}, 0.34f);
}

// Story 5: a floating sky garden at dawn.
void PaintSkyGarden(PictureCanvas& c) {
  PaintSky(c, {0.99f, 0.66f, 0.7f, 1.f}, {1.f, 0.9f, 0.68f, 1.f}, 0.75f);
  c.Glow({0.5f, 0.62f}, 0.45f, {1.f, 0.94f, 0.7f, 0.8f});
  c.Fill({0.38f, 0.5f}, {0.62f, 0.74f},
         [](Vec2 p) {
           return ShapeCircle(p, {0.5f, 0.62f}, 0.1f);
         },
         {1.f, 0.93f, 0.62f, 1.f});
  PaintCloud(c, {0.2f, 0.7f}, 1.6f, {1.f, 0.88f, 0.88f, 0.95f});
  PaintCloud(c, {0.82f, 0.74f}, 1.4f, {1.f, 0.9f, 0.86f, 0.95f});
  PaintCloud(c, {0.72f, 0.2f}, 0.8f, {1.f, 0.93f, 0.93f, 0.9f});
  // Islands: a grassy top over an earth cone with a drip of roots.
  auto island = [&](Vec2 top, float half, float depth) {
    // `top` is the middle of the flat upper side, and the earth narrows to a point `depth` below
    // it. The grass comes afterwards to cover that flat edge.
    std::vector<Vec2> earth{{top.x - half, top.y},
                            {top.x + half, top.y},
                            {top.x + half * 0.45f, top.y + depth * 0.6f},
                            {top.x, top.y + depth},
                            {top.x - half * 0.5f, top.y + depth * 0.55f}};
    c.Fill(
        {top.x - half, top.y}, {top.x + half, top.y + depth},
        [earth](Vec2 p) { return ShapePolygon(p, earth) - 0.004f; }, {0.66f, 0.48f, 0.38f, 1.f}, kStoryOutline);
    c.Fill(
        {top.x - half - 0.01f, top.y - 0.03f}, {top.x + half + 0.01f, top.y + 0.03f},
        [=](Vec2 p) {
          return ShapeEllipse(p, top, {half + 0.01f, 0.025f + half * 0.04f});
        },
        {0.52f, 0.8f, 0.45f, 1.f}, kStoryOutline);
  };
  island({0.14f, 0.36f}, 0.11f, 0.14f);
  PaintRoundTree(c, {0.14f, 0.35f}, 0.14f, {0.6f, 0.78f, 0.42f, 1.f});
  island({0.86f, 0.46f}, 0.09f, 0.12f);
  PaintFlower(c, {0.83f, 0.44f}, 0.012f, {1.f, 0.62f, 0.72f, 1.f});
  PaintFlower(c, {0.89f, 0.45f}, 0.012f, {1.f, 1.f, 1.f, 1.f});
  // The couple's island reaches y 1.18, past the bottom of the picture, so only its upper part
  // shows.
  island({0.5f, 0.9f}, 0.38f, 0.28f);
  // A flower arch over the couple.
  c.Fill(
      {0.22f, 0.4f}, {0.78f, 0.91f},
      [](Vec2 p) {
        // A band along the ellipse, cut off below y 0.9 to leave an arch. ShapeEllipse scales by
        // the shorter radius, so the band is 0.012 to each side at the flanks but about 0.02 at
        // the crown, where the radius is 0.4.
        const float ring = std::fabs(ShapeEllipse(p, {0.5f, 0.9f}, {0.24f, 0.4f})) - 0.012f;
        return std::max(ring, p.y - 0.9f);
      },
      {0.5f, 0.72f, 0.4f, 1.f}, kStoryOutline);
  const Rgba petals[3] = {{1.f, 0.62f, 0.72f, 1.f}, {1.f, 1.f, 1.f, 1.f}, {0.98f, 0.8f, 0.4f, 1.f}};
  for (int i = 0; i < 11; ++i) {
    // The angles run from 0.04 to 0.96 of a half turn, so the flowers stop just short of the
    // ground. The minus signs start them at the left and lift them, as y runs down: flower 5 sits
    // at the crown, (0.5, 0.5).
    const float a = 3.14159265f * (0.04f + 0.92f * static_cast<float>(i) / 10.f);
    PaintFlower(c, Vec2(0.5f, 0.9f) + Vec2(-std::cos(a) * 0.24f, -std::sin(a) * 0.4f), 0.015f, petals[i % 3]);
  }
  for (Vec2 s : {Vec2(0.18f, 0.88f), Vec2(0.8f, 0.89f), Vec2(0.3f, 0.9f), Vec2(0.7f, 0.91f)})
    PaintFlower(c, s, 0.012f, petals[0]);
  PaintCouple(c, {0.5f, 0.88f}, 0.32f);
}

// An unknown number leaves the canvas transparent; DrawStoryPicture turns such numbers away before
// it gets here.
void PaintStory(PictureCanvas& c, int story) {
  switch (story) {
    case 1:
      return PaintMeadow(c);
    case 2:
      return PaintCanyon(c);
    case 3:
      return PaintPeaks(c);
    case 4:
      return PaintNightForest(c);
    case 5:
      return PaintSkyGarden(c);
    default:
      return;
  }
}

// ---- The cut ---------------------------------------------------------------------------------

struct PieceKnob {
  Vec2 centre;  // pixels
  float radius;
  // The piece, counted from 0, that gets every pixel of this disc, including those beyond its
  // seam.
  int owner;
};

// A fixed, even-looking choice of which way each knob points.
bool KnobPointsForward(int seam) { return ((static_cast<unsigned>(seam) * 2654435761u) >> 13) & 1u; }

// Kept at namespace scope, made before any worker that fills it starts, so that it outlives the
// workers' futures below at exit.
std::mutex gStoryCutsLock;
// Cuts by story number, guarded by gStoryCutsLock. StoryPieceCut hands out references into it: a
// std::map keeps its entries in place as others are added, but erasing one would leave such a
// reference dangling.
std::map<int, PieceCut> gStoryCuts;

// Guards the list of workers only; the cuts have their own lock, so a worker building a cut does
// not hold up PrepareStoryPictures.
std::mutex& StoryPrepareLock() {
  static std::mutex m;
  return m;
}
// A future's destructor waits for its worker: at exit, for a worker still painting.
std::vector<std::future<void>>& StoryPrepareWorkers() {
  static std::vector<std::future<void>> w;
  return w;
}

// The value itself carries nothing: its initialiser exists to register the pictures at start-up.
// That can happen before other globals are built, but the piece counts it needs are constexpr and
// so already in place.
const bool kStoryPicturesRegistered = [] {
  for (int s = 1; s <= kStoryCount; ++s) {
    Pictures::Register(StoryPictureName(s), [s] { return DrawStoryPicture(s); });
    for (int p = 1; p <= StoryPieceCount(s); ++p)
      Pictures::Register(StoryPieceName(s, p), [s, p]() -> std::shared_ptr<UiImage> {
        // The piece is cut from the picture the registry gives for the whole story, so piece and
        // whole agree. Names count pieces from 1 and the cut counts them from 0, hence p - 1.
        std::shared_ptr<const UiImage> whole = Pictures::Find(StoryPictureName(s));
        return whole ? CutPiece(*whole, StoryPieceCut(s), p - 1) : nullptr;
      });
  }
  return true;
}();

}  // namespace

int StoryPieceCount(int story) {
  (void)kStoryPicturesRegistered;
  // The other functions here take a count of 0 to mean that there is no such story.
  return story >= 1 && story <= kStoryCount ? kStoryPieceCounts[static_cast<std::size_t>(story - 1)] : 0;
}

std::string StoryPictureName(int story) { return "Story " + std::to_string(story) + " Picture"; }
std::string StoryPieceName(int story, int piece) {
  return "Story " + std::to_string(story) + " Piece " + std::to_string(piece);
}

// Lays the pieces out in rows, places a round knob on the seams, then gives every pixel one owner
// and notes each piece's bounds. Ten pieces make 3 rows, as the root 3.16 rounds to 3. Counts and
// sizes below 1 are raised to 1, so the divisions below never meet a zero.
PieceCut::PieceCut(int count, int size) : count_(std::max(count, 1)), size_(std::max(size, 1)) {
  const int rows = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(count_)))));
  // Columns per row; what does not divide evenly goes to the middle rows first.
  std::vector<int> cols(static_cast<std::size_t>(rows), count_ / rows);
  std::vector<int> order(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) order[static_cast<std::size_t>(r)] = r;
  const float middle = static_cast<float>(rows - 1) * 0.5f;
  // Rows nearest the middle come first; for 3 rows the order is 1, 0, 2. The stable sort keeps the
  // upper of two equally distant rows ahead, so the layout does not depend on the library.
  std::stable_sort(order.begin(), order.end(), [middle](int a, int b) {
    return std::fabs(static_cast<float>(a) - middle) < std::fabs(static_cast<float>(b) - middle);
  });
  // Ten pieces in 3 rows leave one over, which goes to row 1 and gives 3, 4 and 3 columns.
  for (int k = 0; k < count_ % rows; ++k) ++cols[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
  std::vector<int> first(static_cast<std::size_t>(rows), 0);
  // The index of each row's first piece: 0, 3 and 7 for rows of 3, 4 and 3.
  for (int r = 1; r < rows; ++r)
    first[static_cast<std::size_t>(r)] = first[static_cast<std::size_t>(r - 1)] + cols[static_cast<std::size_t>(r - 1)];

  const float S = static_cast<float>(size_);
  const float rowH = S / static_cast<float>(rows);
  auto colW = [&](int r) { return S / static_cast<float>(cols[static_cast<std::size_t>(r)]); };
  auto pieceIn = [&](int r, float x) {
    // The clamp keeps a position at the far right in the last column, should the division round up
    // to the column count.
    const int c = std::clamp(static_cast<int>(x / colW(r)), 0, cols[static_cast<std::size_t>(r)] - 1);
    return first[static_cast<std::size_t>(r)] + c;
  };
  // The smallest row height or column width limits every knob: for 3, 4 and 3 columns it is a
  // quarter of the size, and R becomes 0.0425 of the size.
  float narrowest = rowH;
  for (int r = 0; r < rows; ++r) narrowest = std::min(narrowest, colW(r));
  // Small enough that a knob neither reaches the next seam nor meets another knob.
  const float R = 0.17f * narrowest;

  std::vector<PieceKnob> knobs;
  // Runs on through both loops and picks each knob's direction, so a change in the order of the
  // loops would change the shape of the pieces.
  int seam = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 1; c < cols[static_cast<std::size_t>(r)]; ++c, ++seam) {
      const float x = colW(r) * static_cast<float>(c), y = rowH * (static_cast<float>(r) + 0.5f);
      // The knob's centre lies 0.7 R past the seam, so it reaches 1.7 R into the neighbour and 0.3
      // R back, which ties it to its owner. Pointing right, it belongs to the piece on the left, c
      // - 1.
      const bool right = KnobPointsForward(seam);
      knobs.push_back(
          {{x + (right ? 0.7f : -0.7f) * R, y}, R, first[static_cast<std::size_t>(r)] + (right ? c - 1 : c)});
    }
  for (int r = 0; r + 1 < rows; ++r) {
    const float y = rowH * static_cast<float>(r + 1);
    // Rows may differ in columns, so the seam between them is split wherever a column edge of
    // either row meets it. Each section then has a single piece above and a single piece below.
    std::vector<float> edges{0.f, S};
    for (int k : {r, r + 1})
      for (int c = 1; c < cols[static_cast<std::size_t>(k)]; ++c) edges.push_back(colW(k) * static_cast<float>(c));
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i + 1 < edges.size(); ++i, ++seam) {
      // Too short for a knob, including the empty sections where both rows share an edge. Between
      // 3 and 4 columns, the sections of 1/12 fall under 3 R = 0.1275 and stay straight, while
      // those of 1/6 get a knob. `seam` still advances.
      if (edges[i + 1] - edges[i] < 3.f * R) continue;
      const float x = (edges[i] + edges[i + 1]) * 0.5f;
      const bool down = KnobPointsForward(seam);
      knobs.push_back({{x, y + (down ? 0.7f : -0.7f) * R}, R, down ? pieceIn(r, x) : pieceIn(r + 1, x)});
    }
  }

  owner_.resize(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_));
  // The boxes start inside out, so the first pixel sets all four sides. A piece without pixels
  // keeps -1 and gets the default PieceRect below.
  std::vector<glm::ivec4> box(static_cast<std::size_t>(count_), glm::ivec4(size_, size_, -1, -1));
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) {
      const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      int owner = -1;
      // Knobs are tried before the plain grid, because a knob takes pixels that the grid would
      // give to the neighbour.
      for (const PieceKnob& k : knobs)
        if (glm::length(p - k.centre) < k.radius) {
          owner = k.owner;
          break;
        }
      if (owner < 0) owner = pieceIn(std::min(rows - 1, static_cast<int>(p.y / rowH)), p.x);
      // Each pixel gets exactly one owner, so the pieces together fill the picture with neither
      // gaps nor overlaps.
      owner_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)] = owner;
      glm::ivec4& b = box[static_cast<std::size_t>(owner)];
      b = {std::min(b.x, x), std::min(b.y, y), std::max(b.z, x), std::max(b.w, y)};
    }
  // The largest x and y belong to the piece, hence the + 1: columns 4 to 9 are 6 wide.
  for (const glm::ivec4& b : box)
    bounds_.push_back(b.z < 0 ? PieceRect{} : PieceRect{b.x, b.y, b.z - b.x + 1, b.w - b.y + 1});
}

// Builds a story's cut on first use and keeps it. The lock is held while building, so a second
// caller waits for the finished cut instead of making its own.
const PieceCut& StoryPieceCut(int story) {
  std::lock_guard<std::mutex> guard(gStoryCutsLock);
  auto it = gStoryCuts.find(story);
  if (it == gStoryCuts.end()) it = gStoryCuts.emplace(story, PieceCut(StoryPieceCount(story), kStoryPictureSize)).first;
  return it->second;
}

void PrepareStoryPictures(int story) {
  // Nothing is prepared for an unknown story or when no window draws.
  if (StoryPieceCount(story) == 0 || !UiSprites::WindowDraws()) return;
  std::lock_guard<std::mutex> guard(StoryPrepareLock());
  auto& workers = StoryPrepareWorkers();
  // Drops finished workers so that the list does not grow. The zero wait only asks for the state;
  // erasing one still running would block here until it ended.
  std::erase_if(workers, [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  // The future has to be kept: one from std::async waits in its destructor, so dropping it would
  // make this call as slow as the painting.
  workers.push_back(std::async(std::launch::async, [story] {
    for (int p = 1; p <= StoryPieceCount(story); ++p) (void)Pictures::Find(StoryPieceName(story, p));
  }));
}

std::shared_ptr<UiImage> DrawStoryPicture(int story) {
  if (StoryPieceCount(story) == 0) return nullptr;
  PictureCanvas c(kStoryPictureSize, kStoryPictureSize);
  PaintStory(c, story);
  return c.Image();
}

std::shared_ptr<UiImage> CutPiece(const UiImage& picture, const PieceCut& cut, int piece) {
  // Picture and cut must have the same size, as the loops below use one row length for both.
  if (piece < 0 || piece >= cut.count() || picture.width != cut.size() || picture.height != cut.size()) return nullptr;
  const PieceRect& r = cut.Bounds(piece);
  auto img = std::make_shared<UiImage>();
  img->width = r.w;
  img->height = r.h;
  // Starts fully transparent, so pixels in the box that belong to neighbours stay clear and the
  // piece keeps its jigsaw outline.
  img->rgba.assign(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4, 0);
  const int n = cut.size();
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (cut.PieceAt(x, y) != piece) continue;
      // A pixel on the cut is darkened a little, so that the pieces read as pieces.
      bool edge = false;
      for (glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
        const int nx = x + d.x, ny = y + d.y;
        // Neighbours beyond the picture do not count, so its outer border is not darkened. Both
        // pieces at a seam darken their own side, which makes the line two pixels wide when they
        // lie together.
        if (nx >= 0 && ny >= 0 && nx < n && ny < n && cut.PieceAt(nx, ny) != piece) edge = true;
      }
      const std::size_t from =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)) * 4;
      // The source is addressed in the whole picture and the target within the piece's box: with a
      // box starting at (10, 20), pixel (12, 21) goes to column 2 of row 1.
      const std::size_t to =
          (static_cast<std::size_t>(y - r.y) * static_cast<std::size_t>(r.w) + static_cast<std::size_t>(x - r.x)) * 4;
      for (int ch = 0; ch < 3; ++ch) {
        const float v = picture.rgba[from + static_cast<std::size_t>(ch)];
        // An edge value of 200 becomes 156. Alpha is copied unchanged below, so the seam gets
        // darker but not thinner.
        img->rgba[to + static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(std::lround(edge ? v * 0.78f : v));
      }
      img->rgba[to + 3] = picture.rgba[from + 3];
    }
  img->version = 1;
  return img;
}

}  // namespace hp::menus
