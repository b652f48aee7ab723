// Character pictures in the storybook style of the story pictures: soft shapes, ink outlines.
#include "game/characters/character_pictures.h"

#include "game/menus/picture_canvas.h"
#include "platform/render/pictures.h"

namespace hp {
namespace {

using namespace menus::paint;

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
           return std::max(std::abs(ShapeCircle(p, {0.5f, 0.73f}, 0.05f)) - 0.008f, 0.73f - p.y);
         },
         {0.35f, 0.22f, 0.2f, 1.f});
}

void PaintFoxFace(PictureCanvas& c) {
  const Rgba fur{0.93f, 0.52f, 0.22f, 1.f}, cream{0.99f, 0.93f, 0.84f, 1.f}, dark{0.3f, 0.18f, 0.14f, 1.f};
  for (float s : {-1.f, 1.f}) {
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
        return std::min(ShapeEllipse(p, {0.5f, 0.74f}, {0.26f, 0.16f}),
                        ShapePolygon(p, {{0.3f, 0.72f}, {0.7f, 0.72f}, {0.5f, 0.92f}}));
      },
      cream);
  PaintFaceFeatures(c, 0.58f, {1.f, 0.55f, 0.45f, 0.5f});
  c.Fill(
      {0.44f, 0.68f}, {0.56f, 0.76f},
      [](Vec2 p) {
        return ShapeEllipse(p, {0.5f, 0.71f}, {0.045f, 0.032f});
      },
      dark);
}

const bool kCharacterPicturesRegistered = [] {
  for (const char* name : {"Heart", "Bunny Face", "Fox Face"})
    Pictures::Register(name, [n = std::string(name)] { return DrawCharacterPicture(n); });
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
  else
    return nullptr;
  return c.Image();
}

}  // namespace hp
