// The story pictures and their pieces: every story has its picture under its name, and its
// pieces put back together give that picture, each pixel from exactly one piece.
#include "game/menus/story_pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"

namespace hp::menus {
namespace {

TEST(StoryPictures, EveryStoryHasItsOwnPictureUnderItsName) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int s = 1; s <= kStoryCount; ++s) {
    SCOPED_TRACE("story " + std::to_string(s));
    std::shared_ptr<const UiImage> img = Pictures::Find(StoryPictureName(s));
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, kStoryPictureSize);
    ASSERT_EQ(img->height, kStoryPictureSize);
    ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(kStoryPictureSize * kStoryPictureSize * 4));
    EXPECT_GT(img->version, 0u);
    EXPECT_TRUE(seen.insert(img->rgba).second) << "looks like another story";
    EXPECT_GT(StoryPieceCount(s), 0);
    // UI images name it as a sprite, and drawing it makes it only once.
    const UiSprite* sprite = UiSprites::Find(StoryPictureName(s));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->image, img);
    EXPECT_TRUE(UiSprites::Has(StoryPieceName(s, StoryPieceCount(s))));
    EXPECT_FALSE(UiSprites::Has(StoryPieceName(s, StoryPieceCount(s) + 1)));
  }
  for (int s : {0, 6}) {
    EXPECT_EQ(StoryPieceCount(s), 0);
    EXPECT_EQ(Pictures::Find(StoryPictureName(s)), nullptr);
    EXPECT_EQ(Pictures::Find(StoryPieceName(s, 1)), nullptr);
  }
}

// Laid at their bounds, the registered pieces cover the picture once over: no gap, no overlap,
// and each pixel is the picture's own (or, along a cut, its darkened seam).
TEST(StoryPictures, PiecesTileTheWholePictureExactly) {
  constexpr int S = kStoryPictureSize;
  for (int s = 1; s <= kStoryCount; ++s) {
    SCOPED_TRACE("story " + std::to_string(s));
    std::shared_ptr<const UiImage> whole = Pictures::Find(StoryPictureName(s));
    ASSERT_NE(whole, nullptr);
    const PieceCut& cut = StoryPieceCut(s);
    ASSERT_EQ(cut.count(), StoryPieceCount(s));
    std::vector<int> cover(static_cast<std::size_t>(S * S), 0);
    int wrongColour = 0;
    for (int p = 0; p < cut.count(); ++p) {
      std::shared_ptr<const UiImage> piece = Pictures::Find(StoryPieceName(s, p + 1));
      ASSERT_NE(piece, nullptr) << "piece " << p + 1;
      const PieceRect& b = cut.Bounds(p);
      ASSERT_EQ(piece->width, b.w);
      ASSERT_EQ(piece->height, b.h);
      ASSERT_GE(b.x, 0);
      ASSERT_GE(b.y, 0);
      ASSERT_LE(b.x + b.w, S);
      ASSERT_LE(b.y + b.h, S);
      for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
          const std::uint8_t* px = &piece->rgba[static_cast<std::size_t>((y * b.w + x) * 4)];
          if (px[3] == 0) continue;
          const std::size_t at = static_cast<std::size_t>((b.y + y) * S + b.x + x);
          ++cover[at];
          const std::uint8_t* want = &whole->rgba[at * 4];
          for (int c = 0; c < 4; ++c) {
            const int seam = static_cast<int>(std::lround(want[c] * 0.78f));
            if (px[c] != want[c] && !(c < 3 && px[c] == seam)) ++wrongColour;
          }
        }
    }
    int gaps = 0, overlaps = 0;
    for (int n : cover) {
      gaps += n == 0;
      overlaps += n > 1;
    }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(wrongColour, 0);
  }
}

// The piece count is a story's data: the cut serves any count, each piece in one place, and the
// pieces run in reading order.
TEST(StoryPictures, TheCutGivesEveryPieceItsOwnPlaceForAnyCount) {
  for (int count : {1, 2, 3, 5, 8, 10, 12, 16}) {
    SCOPED_TRACE("count " + std::to_string(count));
    PieceCut cut(count, 240);
    ASSERT_EQ(cut.count(), count);
    std::vector<int> pixels(static_cast<std::size_t>(count), 0);
    std::vector<glm::dvec2> centroid(static_cast<std::size_t>(count), glm::dvec2(0.0));
    for (int y = 0; y < cut.size(); ++y)
      for (int x = 0; x < cut.size(); ++x) {
        const int p = cut.PieceAt(x, y);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, count);
        ++pixels[static_cast<std::size_t>(p)];
        centroid[static_cast<std::size_t>(p)] += glm::dvec2(x, y);
        const PieceRect& b = cut.Bounds(p);
        ASSERT_TRUE(x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) << "outside its bounds";
      }
    const int fair = 240 * 240 / count;
    for (int p = 0; p < count; ++p) {
      EXPECT_GT(pixels[static_cast<std::size_t>(p)], fair / 2) << "piece " << p + 1 << " is a sliver";
      if (p > 0) {
        // Knobs move a piece's middle a little; rows are a whole piece apart.
        const glm::dvec2 a =
            centroid[static_cast<std::size_t>(p - 1)] / static_cast<double>(pixels[static_cast<std::size_t>(p - 1)]);
        const glm::dvec2 b =
            centroid[static_cast<std::size_t>(p)] / static_cast<double>(pixels[static_cast<std::size_t>(p)]);
        EXPECT_TRUE(b.y > a.y + 30 || (std::abs(b.y - a.y) <= 30 && b.x > a.x))
            << "piece " << p + 1 << " out of reading order";
      }
    }
    EXPECT_EQ(cut.PieceAt(0, 0), 0);
    EXPECT_EQ(cut.PieceAt(cut.size() - 1, cut.size() - 1), count - 1);
  }
}

}  // namespace
}  // namespace hp::menus
