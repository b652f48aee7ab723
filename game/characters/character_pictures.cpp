// Character pictures in the storybook style of the story pictures: soft shapes, ink outlines.
#include "game/characters/character_pictures.h"

#include <cmath>

#include "game/characters/hero_looks.h"
#include "game/menus/picture_canvas.h"
#include "platform/render/pictures.h"

namespace hp {
namespace {

using namespace menus::paint;

// Paints each picture as a stack of filled shapes in 0 to 1 coordinates with y growing downwards,
// later fills lying over earlier ones. A shape function gives a value below zero inside, so min
// joins shapes and max keeps their overlap. Static initialisation registers a maker for each name;
// the maker calls DrawCharacterPicture, which matches the name again, runs one painter on a fresh
// canvas and returns its image. A new fixed name therefore has to be added both to the
// registration list and to that chain of comparisons.
constexpr float kFaceOutline = 0.018f;

void PaintHeart(PictureCanvas& c) {
  c.Glow({0.5f, 0.5f}, 0.5f, {1.f, 0.75f, 0.8f, 0.45f});
  c.Fill(
      {0.1f, 0.14f}, {0.9f, 0.9f},
      [](Vec2 p) {
        return ShapeHeart(p, {0.5f, 0.46f}, 0.72f);
      },
      {0.93f, 0.3f, 0.42f, 1.f}, kFaceOutline);
  c.Fill({0.26f, 0.24f}, {0.44f, 0.42f},
         [](Vec2 p) {
           return ShapeEllipse(p, {0.35f, 0.33f}, {0.07f, 0.05f});
         },
         {1.f, 1.f, 1.f, 0.75f});
}

// Eyes, cheeks and a smile, shared by both faces.
void PaintFaceFeatures(PictureCanvas& c, float eyesY, Rgba cheek) {
  for (float x : {0.39f, 0.61f}) {
    c.Fill({x - 0.05f, eyesY - 0.05f}, {x + 0.05f, eyesY + 0.05f},
           [=](Vec2 p) {
             return ShapeCircle(p, {x, eyesY}, 0.035f);
           },
           {0.18f, 0.13f, 0.12f, 1.f});
    // The glint is shifted the same way in both eyes, not mirrored, so the light seems to come
    // from one side.
    c.Fill({x - 0.02f, eyesY - 0.03f}, {x + 0.02f, eyesY},
           [=](Vec2 p) {
             return ShapeCircle(p, {x + 0.01f, eyesY - 0.012f}, 0.011f);
           },
           {1.f, 1.f, 1.f, 1.f});
  }
  for (float x : {0.31f, 0.69f})
    c.Fill(
        {x - 0.07f, eyesY + 0.04f}, {x + 0.07f, eyesY + 0.14f},
        [=](Vec2 p) {
          return ShapeEllipse(p, {x, eyesY + 0.09f}, {0.055f, 0.035f});
        },
        cheek);
}

void PaintBunnyFace(PictureCanvas& c) {
  const Rgba fur{0.97f, 0.95f, 0.93f, 1.f}, inner{0.98f, 0.7f, 0.76f, 1.f};
  // The ears go first so that the head hides their lower ends: they reach down to y 0.26 + 0.22 =
  // 0.48, while the head begins at 0.63 - 0.29 = 0.34.
  for (float x : {0.36f, 0.64f}) {
    c.Fill(
        {x - 0.12f, 0.02f}, {x + 0.12f, 0.5f},
        [=](Vec2 p) {
          return ShapeEllipse(p, {x, 0.26f}, {0.09f, 0.22f});
        },
        fur, kFaceOutline);
    c.Fill(
        {x - 0.06f, 0.08f}, {x + 0.06f, 0.44f},
        [=](Vec2 p) {
          return ShapeEllipse(p, {x, 0.27f}, {0.045f, 0.16f});
        },
        inner);
  }
  c.Fill(
      {0.14f, 0.3f}, {0.86f, 0.96f},
      [](Vec2 p) {
        return ShapeEllipse(p, {0.5f, 0.63f}, {0.32f, 0.29f});
      },
      fur, kFaceOutline);
  PaintFaceFeatures(c, 0.6f, {1.f, 0.62f, 0.68f, 0.7f});
  c.Fill(
      {0.45f, 0.66f}, {0.55f, 0.74f},
      [](Vec2 p) {
        return ShapeEllipse(p, {0.5f, 0.7f}, {0.035f, 0.025f});
      },
      inner);
  c.Fill({0.42f, 0.72f}, {0.58f, 0.82f},
         [](Vec2 p) {
           // Taking abs and subtracting 0.008 turns the circle into a ring 0.016 thick, and the
           // max keeps only the part below y 0.73. At (0.5, 0.78) the result is -0.008, inside; at
           // (0.5, 0.68) it is 0.05, outside.
           return std::max(std::abs(ShapeCircle(p, {0.5f, 0.73f}, 0.05f)) - 0.008f, 0.73f - p.y);
         },
         {0.35f, 0.22f, 0.2f, 1.f});
}

void PaintFoxFace(PictureCanvas& c) {
  const Rgba fur{0.93f, 0.52f, 0.22f, 1.f}, cream{0.99f, 0.93f, 0.84f, 1.f}, dark{0.3f, 0.18f, 0.14f, 1.f};
  for (float s : {-1.f, 1.f}) {
    // The sign s mirrors the ear about x 0.5: the inner corner a lies at 0.38 for -1 and at 0.62
    // for 1.
    const Vec2 a{0.5f + s * 0.12f, 0.34f}, b{0.5f + s * 0.34f, 0.08f}, d{0.5f + s * 0.36f, 0.44f};
    c.Fill(
        {0.08f, 0.04f}, {0.92f, 0.5f},
        [=](Vec2 p) {
          return ShapePolygon(p, {a, b, d});
        },
        fur, kFaceOutline);
    const Vec2 ia{0.5f + s * 0.2f, 0.34f}, ib{0.5f + s * 0.32f, 0.16f}, id{0.5f + s * 0.33f, 0.38f};
    c.Fill(
        {0.1f, 0.1f}, {0.9f, 0.44f},
        [=](Vec2 p) {
          return ShapePolygon(p, {ia, ib, id});
        },
        dark);
  }
  c.Fill(
      {0.12f, 0.26f}, {0.88f, 0.94f},
      [](Vec2 p) {
        return ShapeEllipse(p, {0.5f, 0.6f}, {0.34f, 0.3f});
      },
      fur, kFaceOutline);
  // The white of the muzzle and cheeks, a point at the chin.
  c.Fill(
      {0.16f, 0.52f}, {0.84f, 0.94f},
      [](Vec2 p) {
        // The triangle's tip at y 0.92 reaches just past the ellipse's lowest point, 0.74 + 0.16 =
        // 0.90, which makes the pointed chin.
        return std::min(ShapeEllipse(p, {0.5f, 0.74f}, {0.26f, 0.16f}),
                        ShapePolygon(p, {{0.3f, 0.72f}, {0.7f, 0.72f}, {0.5f, 0.92f}}));
      },
      cream);
  // Has to follow the muzzle, whose cream would otherwise cover part of the cheeks.
  PaintFaceFeatures(c, 0.58f, {1.f, 0.55f, 0.45f, 0.5f});
  c.Fill(
      {0.44f, 0.68f}, {0.56f, 0.76f},
      [](Vec2 p) {
        return ShapeEllipse(p, {0.5f, 0.71f}, {0.045f, 0.032f});
      },
      dark);
}

// The hero's portrait in one of his looks: head and shoulders on a round card, drawn from the
// same look as his figure (colours, build, head and hair) so that the two agree.
void PaintHeroPortrait(PictureCanvas& c, const HeroLookStyle& look) {
  const Rgba card = ColorMix(look.top, Rgba(1.f), 0.72f);
  c.Fill(
      {0.f, 0.f}, {1.f, 1.f},
      [](Vec2 p) {
        return ShapeCircle(p, {0.5f, 0.5f}, 0.48f);
      },
      card, kFaceOutline);
  const Rgba hair = look.hair, top = look.top, trim = look.trim;
  // The head grows about a fixed centre. The hair is measured in headR so that it scales along;
  // the worked numbers below take a head scale of 1, a radius of 0.2.
  const float headR = 0.2f * look.headScale;
  const Vec2 head{0.5f, 0.46f};
  // Everything is kept inside the card.
  auto inCard = [](Vec2 p, float d) { return std::max(d, ShapeCircle(p, {0.5f, 0.5f}, 0.465f)); };
  // Long hair falls behind the shoulders.
  if (look.style == HeroHair::Long)
    c.Fill(
        {0.2f, 0.3f}, {0.8f, 0.86f},
        [=](Vec2 p) {
          return inCard(p, ShapeBox(p, {0.5f, 0.6f}, {headR * 1.15f, 0.2f}, 0.1f));
        },
        hair, kFaceOutline);
  // Shoulders, as broad as the build.
  const float shoulders = 0.25f * look.girth;
  c.Fill(
      {0.f, 0.62f}, {1.f, 1.f},
      [=](Vec2 p) {
        // The ellipse runs down to y 1.28, far beyond the card; inCard cuts it at radius 0.465,
        // just within the card's own 0.48.
        return inCard(p, ShapeEllipse(p, {0.5f, 0.98f}, {shoulders, 0.3f}));
      },
      top, kFaceOutline);
  if (look.style == HeroHair::Curls)  // the hood on the shoulders
    c.Fill(
        {0.2f, 0.6f}, {0.8f, 0.8f},
        [=](Vec2 p) {
          return ShapeEllipse(p, {0.5f, 0.7f}, {shoulders * 0.85f, 0.06f});
        },
        trim, kFaceOutline);
  if (look.style == HeroHair::Spikes)  // the collar
    c.Fill(
        {0.3f, 0.6f}, {0.7f, 0.76f},
        [=](Vec2 p) {
          return ShapeBox(p, {0.5f, 0.68f}, {0.12f, 0.05f}, 0.03f);
        },
        trim, kFaceOutline);
  // Painted after the shoulders, hood and collar, so the chin at y 0.66 overlaps their upper
  // edges.
  c.Fill(
      {0.2f, 0.2f}, {0.8f, 0.8f}, [=](Vec2 p) { return ShapeCircle(p, head, headR); }, look.skin, kFaceOutline);
  // The hair over the crown, set back from the face as on the figure.
  auto cap = [=](Vec2 p) {
    // The top of a circle a little above the head, cut off at the brow.
    return std::max(ShapeCircle(p, head - Vec2(0.f, headR * 0.16f), headR * 1.04f), p.y - (head.y - headR * 0.38f));
  };
  // The cap spans y 0.22 to 0.384. Tousled, Curls and Spikes join their extra shapes to it with
  // min and fill once, so a single outline runs round the whole hair instead of lines crossing it.
  switch (look.style) {
    case HeroHair::Tousled:
      c.Fill(
          {0.2f, 0.1f}, {0.8f, 0.5f},
          [=](Vec2 p) {
            float d = cap(p);
            d = std::min(d, ShapeEllipse(p, head + Vec2(headR * 0.25f, -headR * 0.5f), {headR * 0.62f, headR * 0.3f}));
            return std::min(d, ShapeCircle(p, head + Vec2(-headR * 0.1f, -headR * 1.08f), headR * 0.22f));
          },
          hair, kFaceOutline);
      break;
    case HeroHair::Curls:
      c.Fill(
          {0.15f, 0.08f}, {0.85f, 0.6f},
          [=](Vec2 p) {
            float d = cap(p);
            for (int i = 0; i < 7; ++i) {
              // Spreads seven curls from 9 to 171 degrees, left to right over the crown, with i =
              // 3 at the top. The divisor 6 is the loop count less one and has to change with it.
              const float a = 3.14159f * (0.05f + 0.9f * static_cast<float>(i) / 6.f);
              d = std::min(
                  d, ShapeCircle(p, head + Vec2(-std::cos(a), -std::sin(a) * 0.95f) * headR * 0.98f, headR * 0.3f));
            }
            return d;
          },
          hair, kFaceOutline);
      break;
    case HeroHair::Spikes:
      c.Fill(
          {0.15f, 0.02f}, {0.85f, 0.5f},
          [=](Vec2 p) {
            float d = cap(p);
            for (int i = 0; i < 5; ++i) {
              const float s = static_cast<float>(i - 2);
              // Bases stand 0.36 headR apart but are 0.48 wide, so neighbouring spikes overlap
              // without gaps. Tips are spaced wider, 0.62, which fans them out, and the middle one
              // is tallest: 1.55 headR against 1.23 at the ends.
              const Vec2 base = head + Vec2(s * headR * 0.36f, -headR * 0.62f);
              const Vec2 tip = head + Vec2(s * headR * 0.62f, -headR * (1.55f - std::fabs(s) * 0.16f));
              d = std::min(d, ShapePolygon(p, {base - Vec2(headR * 0.24f, 0.f), base + Vec2(headR * 0.24f, 0.f), tip}));
            }
            return d;
          },
          hair, kFaceOutline);
      break;
    case HeroHair::Long:
      c.Fill({0.2f, 0.1f}, {0.8f, 0.6f}, cap, hair, kFaceOutline);
      c.Fill(
          {0.3f, 0.02f}, {0.7f, 0.3f},
          [=](Vec2 p) {
            const float y0 = head.y - headR * 1.05f, y1 = head.y - headR * 1.55f;
            // The points go round the outline: along the base at y 0.25, then right to left over
            // three peaks at 0.15 with two notches at 0.205 between them. Another order would make
            // the edges cross.
            std::vector<Vec2> crown{{0.5f - headR * 0.5f, y0}, {0.5f + headR * 0.5f, y0}};
            crown.push_back({0.5f + headR * 0.55f, y1});
            crown.push_back({0.5f + headR * 0.25f, y0 - (y0 - y1) * 0.45f});
            crown.push_back({0.5f, y1});
            crown.push_back({0.5f - headR * 0.25f, y0 - (y0 - y1) * 0.45f});
            crown.push_back({0.5f - headR * 0.55f, y1});
            return ShapePolygon(p, crown);
          },
          trim, kFaceOutline);
      break;
  }
  // Only the height of the features follows the head size; their spacing and size stay fixed.
  PaintFaceFeatures(c, head.y + headR * 0.1f, {1.f, 0.55f, 0.55f, 0.55f});
  c.Fill({0.42f, 0.5f}, {0.58f, 0.64f},
         [=](Vec2 p) {
           const Vec2 m = head + Vec2(0.f, headR * 0.38f);
           return std::max(std::abs(ShapeCircle(p, m, 0.05f)) - 0.008f, m.y - p.y);
         },
         {0.35f, 0.22f, 0.2f, 1.f});
}

// Registration and lookup both build the name here, so the two cannot drift apart.
std::string HeroPortraitName(int look) { return std::string("Hero ") + HeroLookAt(look).name + " Portrait"; }

// Runs during static initialisation and already reads the look names, so those have to be usable
// by then. Each maker owns a copy of its name, and nothing is painted until it is called.
const bool kCharacterPicturesRegistered = [] {
  for (const char* name : {"Heart", "Bunny Face", "Fox Face"})
    Pictures::Register(name, [n = std::string(name)] { return DrawCharacterPicture(n); });
  for (int look = 0; look < kHeroLookCount; ++look)
    Pictures::Register(HeroPortraitName(look), [n = HeroPortraitName(look)] { return DrawCharacterPicture(n); });
  return true;
}();

}  // namespace

std::shared_ptr<UiImage> DrawCharacterPicture(const std::string& name) {
  (void)kCharacterPicturesRegistered;
  PictureCanvas c(kCharacterPictureSize, kCharacterPictureSize);
  if (name == "Heart")
    PaintHeart(c);
  else if (name == "Bunny Face")
    PaintBunnyFace(c);
  else if (name == "Fox Face")
    PaintFoxFace(c);
  else {
    // The bound is tested first, so no name is asked for past the last look. Ending at
    // kHeroLookCount means that nothing matched, and the caller gets null.
    int look = 0;
    while (look < kHeroLookCount && HeroPortraitName(look) != name) ++look;
    if (look == kHeroLookCount) return nullptr;
    PaintHeroPortrait(c, HeroLookAt(look));
  }
  return c.Image();
}

}  // namespace hp
