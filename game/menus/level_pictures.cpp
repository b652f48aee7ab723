// Level pictures: the rendered files, and the painted cards that stand in for them.
#include "game/menus/level_pictures.h"

#include <array>
#include <cstdio>

#include "game/menus/picture_canvas.h"
#include "game/menus/story_pictures.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/picture_files.h"
#include "platform/render/pictures.h"

namespace hp::menus {
namespace {

using namespace paint;  // NOLINT: the painting helpers of this folder

// The colours of one story's cards. The rows of kLevelCardColours fill these fields by position,
// so reordering them here would recolour the cards.
struct LevelCardColours {
  Rgba skyTop, skyBottom, tileTop, tileSide, earth;
};

// Each story's light and ground, as its picture has them.
const std::array<LevelCardColours, kStoryCount> kLevelCardColours{{
    {{0.55f, 0.78f, 0.96f, 1.f},
     {0.93f, 0.96f, 0.88f, 1.f},
     {0.5f, 0.78f, 0.4f, 1.f},
     {0.55f, 0.4f, 0.28f, 1.f},
     {0.45f, 0.32f, 0.22f, 1.f}},
    {{0.98f, 0.68f, 0.48f, 1.f},
     {1.f, 0.9f, 0.7f, 1.f},
     {0.96f, 0.8f, 0.56f, 1.f},
     {0.8f, 0.46f, 0.34f, 1.f},
     {0.66f, 0.36f, 0.28f, 1.f}},
    {{0.5f, 0.66f, 0.9f, 1.f},
     {0.86f, 0.91f, 0.98f, 1.f},
     {0.95f, 0.97f, 1.f, 1.f},
     {0.52f, 0.6f, 0.8f, 1.f},
     {0.42f, 0.5f, 0.7f, 1.f}},
    {{0.07f, 0.09f, 0.24f, 1.f},
     {0.2f, 0.22f, 0.42f, 1.f},
     {0.2f, 0.36f, 0.3f, 1.f},
     {0.3f, 0.22f, 0.18f, 1.f},
     {0.22f, 0.16f, 0.13f, 1.f}},
    {{0.99f, 0.66f, 0.7f, 1.f},
     {1.f, 0.9f, 0.68f, 1.f},
     {0.52f, 0.8f, 0.45f, 1.f},
     {0.66f, 0.48f, 0.38f, 1.f},
     {0.55f, 0.4f, 0.32f, 1.f}},
}};

// In canvas units, where the card is 1 wide.
constexpr float kCardOutline = 0.006f;

// A block of the diorama on the isometric grid: its top and its two lit sides.
void PaintTile(PictureCanvas& c, Vec2 centre, float a, float b, float t, Rgba top, Rgba side) {
  // y grows downward, so -b is the far corner and +b the near one. The two sides hang t below the
  // near edges: a 0.085, b 0.05 and t 0.05 make a block 0.17 wide and 0.15 high.
  const std::vector<Vec2> topFace{centre + Vec2(0.f, -b), centre + Vec2(a, 0.f), centre + Vec2(0.f, b),
                                  centre + Vec2(-a, 0.f)};
  const std::vector<Vec2> left{centre + Vec2(-a, 0.f), centre + Vec2(0.f, b), centre + Vec2(0.f, b + t),
                               centre + Vec2(-a, t)};
  const std::vector<Vec2> right{centre + Vec2(0.f, b), centre + Vec2(a, 0.f), centre + Vec2(a, t),
                                centre + Vec2(0.f, b + t)};
  // One box that holds all three faces, used for each fill.
  const Vec2 lo = centre - Vec2(a, b), hi = centre + Vec2(a, b + t);
  c.Fill(
      lo, hi, [left](Vec2 p) { return ShapePolygon(p, left); }, side, kCardOutline);
  // Mixed a fifth toward black, so the right side stands apart from the left.
  c.Fill(
      lo, hi, [right](Vec2 p) { return ShapePolygon(p, right); }, ColorMix(side, Rgba(0.f, 0.f, 0.f, 1.f), 0.2f),
      kCardOutline);
  // Painted last, so its outline lies over the edges it shares with the sides.
  c.Fill(
      lo, hi, [topFace](Vec2 p) { return ShapePolygon(p, topFace); }, top, kCardOutline);
}

// A number in seven rounded segments.
void PaintNumber(PictureCanvas& c, int number, Vec2 centre, float h) {
  // Segments a..g as pairs of end points on a unit digit 0.5 wide and 1 tall.
  static const std::array<std::array<Vec2, 2>, 7> kSegments{{{Vec2(0.f, 0.f), Vec2(0.5f, 0.f)},
                                                             {Vec2(0.5f, 0.f), Vec2(0.5f, 0.5f)},
                                                             {Vec2(0.5f, 0.5f), Vec2(0.5f, 1.f)},
                                                             {Vec2(0.f, 1.f), Vec2(0.5f, 1.f)},
                                                             {Vec2(0.f, 0.5f), Vec2(0.f, 1.f)},
                                                             {Vec2(0.f, 0.f), Vec2(0.f, 0.5f)},
                                                             {Vec2(0.f, 0.5f), Vec2(0.5f, 0.5f)}}};
  // Indexed by the digit; bit s of a mask switches on stroke s of kSegments, so the two tables
  // must keep the same order.
  static const std::array<int, 10> kDigitSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const std::string text = std::to_string(number);
  const float digitW = h * 0.5f, gap = h * 0.32f;
  // There is one gap fewer than there are digits. Two digits at h 0.2 take 2 * 0.1 + 0.064 =
  // 0.264, so the first starts 0.132 left of the centre.
  const float total = static_cast<float>(text.size()) * digitW + static_cast<float>(text.size() - 1) * gap;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Vec2 origin = centre + Vec2(-total * 0.5f + static_cast<float>(i) * (digitW + gap), -h * 0.5f);
    // Works for digits only: the number must not be negative, as a minus sign would index outside
    // the table.
    const int mask = kDigitSegments[static_cast<std::size_t>(text[i] - '0')];
    auto digit = [=](Vec2 p) {
      // The smallest distance to a lit stroke joins the strokes into one shape, so the outline
      // runs round the whole digit and not round each stroke.
      float d = 1e9f;
      for (std::size_t s = 0; s < 7; ++s)
        if (mask & (1 << s))
          d = std::min(d, ShapeCapsule(p, origin + kSegments[s][0] * h, origin + kSegments[s][1] * h, h * 0.09f));
      return d;
    };
    // The margin of 0.2 h leaves room for the stroke's radius of 0.09 h and the outline of 0.05 h.
    c.Fill(origin - Vec2(h * 0.2f), origin + Vec2(digitW + h * 0.2f, h * 1.2f), digit, {1.f, 0.99f, 0.95f, 1.f},
           h * 0.05f);
  }
}

// Runs during static initialisation, so the functions it calls then, StoryPieceCount among them,
// must not need a running engine. Only names and loaders are registered here; files are looked up
// and cards drawn when a loader is called.
const bool kLevelPicturesRegistered = [] {
  for (int level = 1; level <= LevelPictureCount(); ++level)
    Pictures::Register(LevelPictureName(level), [level]() -> std::shared_ptr<UiImage> {
      // A picture may be asked for with no engine running; the default assets folder is used then.
      const Engine* engine = Engine::CurrentOrNull();
      const std::filesystem::path file = LevelPictureFile(engine ? engine->assetsDir() : DefaultAssetsDir(), level);
      std::error_code ec;
      // With the error code a failed check gives false instead of throwing, and the card is drawn.
      // A missing file is passed over silently, while one that cannot be read is logged.
      if (std::filesystem::exists(file, ec)) {
        std::string error;
        if (std::shared_ptr<UiImage> img = ReadPictureFile(file, error)) return img;
        Log::Warning("level picture: " + error + "; a painted card stands in");
      }
      return DrawLevelCard(level);
    });
  Pictures::Register(kLevelLockPicture, [] { return DrawLevelLock(); });
  return true;
}();

}  // namespace

// One level for each piece of each story. The initialiser of kLevelPicturesRegistered calls this
// itself, so the result must not depend on that flag.
int LevelPictureCount() {
  (void)kLevelPicturesRegistered;
  int n = 0;
  for (int s = 1; s <= kStoryCount; ++s) n += StoryPieceCount(s);
  return n;
}

int StoryOfLevel(int level) {
  if (level < 1) return 0;
  // Takes off each story's levels until the rest fits in one; the subtraction uses s before it is
  // advanced. With 10 levels in each of the first two stories, level 13 becomes 3 and story 2 is
  // returned. A level past the last story gives 0.
  for (int s = 1; s <= kStoryCount; level -= StoryPieceCount(s), ++s)
    if (level <= StoryPieceCount(s)) return s;
  return 0;
}

// Counts from 1 within the story, and gives 0 for a level that belongs to none.
int LevelInStory(int level) {
  const int story = StoryOfLevel(level);
  if (story == 0) return 0;
  for (int s = 1; s < story; ++s) level -= StoryPieceCount(s);
  return level;
}

// The key shared by the registration above and the carousel's Picture, so both must build it here.
std::string LevelPictureName(int level) { return "Level " + std::to_string(level) + " Picture"; }

std::filesystem::path LevelPictureFile(const std::filesystem::path& assetsDir, int level) {
  char name[32];
  // Two digits is a minimum: 7 gives level-07.png and 100 gives level-100.png. The buffer holds
  // the longest int.
  std::snprintf(name, sizeof name, "level-%02d.png", level);
  return assetsDir / "pictures" / name;
}

// Draws the same card each time for a given level, and returns null for a level outside the
// stories.
std::shared_ptr<UiImage> DrawLevelCard(int level) {
  const int story = StoryOfLevel(level);
  if (story == 0) return nullptr;
  const LevelCardColours& k = kLevelCardColours[static_cast<std::size_t>(story - 1)];
  PictureCanvas c(kLevelPictureWidth, kLevelPictureHeight);
  const float bottom = c.bottom();
  // A constant distance of -1 counts every point as inside, so the gradient covers the whole card.
  c.FillVertical(
      {0.f, 0.f}, {1.f, bottom}, [](Vec2) { return -1.f; }, k.skyTop, k.skyBottom, 0.f, bottom);
  // A way of six blocks that turns as the level's number says, from the partner at the back to
  // the hero in front; the third is the piece that mends it, sunk below the way in the colour of
  // the pieces.
  const float a = 0.085f, b = 0.05f, t = 0.05f;
  const Vec2 origin{0.5f, 0.62f};
  std::vector<glm::ivec2> way{{0, 0}};
  // Unsigned multiplication wraps by definition, which makes the pattern repeatable. Bits 7 to 11
  // choose the five steps: for level 1 they are 1, 1, 0, 0, 1, so the way goes x, x, y, y, x and
  // ends at (3, 2).
  const unsigned bits = static_cast<unsigned>(level) * 2654435761u;
  for (int step = 0; step < 5; ++step) {
    glm::ivec2 next = way.back();
    if ((bits >> (7 + step)) & 1u)
      ++next.x;
    else
      ++next.y;
    way.push_back(next);
  }
  // Centred across the card.
  const float shift = -static_cast<float>(way.back().x - way.back().y) * a * 0.5f;
  auto at = [&](glm::ivec2 g) {
    // A step in x goes right and down, a step in y left and down.
    return origin + Vec2(shift + static_cast<float>(g.x - g.y) * a, static_cast<float>(g.x + g.y) * b);
  };
  // Each step adds one to x + y, so list order runs from back to front and nearer blocks cover
  // farther ones.
  for (std::size_t i = 0; i < way.size(); ++i) {
    Vec2 centre = at(way[i]);
    if (i == 2) {
      PaintTile(c, centre + Vec2(0.f, 0.045f), a, b, t, {0.95f, 0.6f, 0.3f, 1.f}, {0.8f, 0.42f, 0.2f, 1.f});
      continue;
    }
    PaintTile(c, centre, a, b, t, k.tileTop, k.tileSide);
  }
  // The partner at the far end under a heart, the hero at the near one.
  auto figure = [&](Vec2 foot, Rgba body) {
    c.Fill(
        foot - Vec2(0.05f, 0.12f), foot + Vec2(0.05f, 0.01f),
        [=](Vec2 p) {
          return ShapeBox(p, foot - Vec2(0.f, 0.035f), {0.022f, 0.035f}, 0.02f);
        },
        body, kCardOutline);
    // The head's top is 0.11 above the foot, within the 0.12 the fill box allows; a taller figure
    // needs a larger box.
    c.Fill(
        foot - Vec2(0.05f, 0.12f), foot + Vec2(0.05f, 0.01f),
        [=](Vec2 p) { return ShapeCircle(p, foot - Vec2(0.f, 0.088f), 0.022f); }, {1.f, 0.84f, 0.7f, 1.f},
        kCardOutline);
  };
  // The figures come after all the blocks, or the nearer blocks would cover them.
  const Vec2 end = at(way.front());
  figure(end, {0.96f, 0.5f, 0.62f, 1.f});
  figure(at(way.back()), {0.3f, 0.52f, 0.92f, 1.f});
  // The heart's box ends 0.12 above the foot, just clear of the head.
  const Vec2 heart = end - Vec2(0.f, 0.16f);
  c.Fill(
      heart - Vec2(0.04f), heart + Vec2(0.04f), [=](Vec2 p) { return ShapeHeart(p, heart, 0.045f); },
      {0.93f, 0.27f, 0.38f, 1.f}, kCardOutline);
  // The number within the story, as on the carousel's label, not the overall level number.
  PaintNumber(c, LevelInStory(level), {0.5f, 0.24f}, 0.2f);
  return c.Image();
}

std::shared_ptr<UiImage> DrawLevelLock() {
  PictureCanvas c(kLevelPictureWidth, kLevelPictureHeight);
  const float bottom = c.bottom();
  c.FillVertical(
      {0.f, 0.f}, {1.f, bottom}, [](Vec2) { return -1.f; }, {0.44f, 0.48f, 0.6f, 1.f}, {0.28f, 0.31f, 0.42f, 1.f}, 0.f,
      bottom);
  const Vec2 mid{0.5f, bottom * 0.5f};
  c.Glow(mid, 0.45f, {1.f, 0.95f, 0.8f, 0.25f});
  // The shackle, then the body with its keyhole.
  const Vec2 ring = mid - Vec2(0.f, 0.1f);
  // The absolute value turns the circle into a band between radii 0.095 and 0.165, and the maximum
  // cuts it off 0.06 below its centre. The body, painted next, hides the cut ends.
  c.Fill(
      ring - Vec2(0.2f), ring + Vec2(0.2f),
      [=](Vec2 p) { return std::max(std::fabs(ShapeCircle(p, ring, 0.13f)) - 0.035f, p.y - ring.y - 0.06f); },
      {0.78f, 0.8f, 0.85f, 1.f}, kCardOutline);
  // Kept as a function because the shaded band below is cut from the same shape.
  auto body = [=](Vec2 p) { return ShapeBox(p, mid + Vec2(0.f, 0.1f), {0.22f, 0.17f}, 0.05f); };
  c.Fill(mid - Vec2(0.25f, 0.1f), mid + Vec2(0.25f, 0.3f), body, {0.98f, 0.78f, 0.32f, 1.f}, kCardOutline);
  // The intersection of the body shrunk by 0.025 and everything lower than 0.06 below the middle:
  // a darker band inside the body's edge.
  c.Fill(mid - Vec2(0.25f, 0.1f), mid + Vec2(0.25f, 0.3f),
         [=](Vec2 p) { return std::max(body(p) + 0.025f, (mid.y + 0.06f) - p.y); }, {0.92f, 0.66f, 0.24f, 1.f});
  c.Fill(mid - Vec2(0.1f), mid + Vec2(0.1f, 0.25f),
         [=](Vec2 p) {
           // The minimum joins the round hole and the slot under it into one keyhole.
           return std::min(ShapeCircle(p, mid + Vec2(0.f, 0.07f), 0.04f),
                           ShapeBox(p, mid + Vec2(0.f, 0.13f), {0.014f, 0.05f}, 0.01f));
         },
         {0.3f, 0.2f, 0.14f, 1.f});
  // A translucent white spot near the upper left corner, painted last so it lies on top of the
  // body.
  c.Fill(mid - Vec2(0.25f, 0.1f), mid + Vec2(0.25f, 0.3f),
         [=](Vec2 p) { return ShapeCircle(p, mid + Vec2(-0.15f, -0.03f), 0.018f); }, {1.f, 1.f, 1.f, 0.7f});
  return c.Image();
}

}  // namespace hp::menus
