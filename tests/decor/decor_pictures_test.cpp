// The dioramas' own pictures: the water repeats without a seam (it scrolls across a stream), and
// the contact shadow is dark in the middle and gone at its rim.
#include "game/decor/decor_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/pictures.h"

namespace hp {
namespace {

int DecorPixel(const UiImage& img, int x, int y, int c) {
  return img
      .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(c)];
}

// The largest step in colour between two neighbouring pixels, `dx`/`dy` apart, wrapping round.
int DecorLargestStep(const UiImage& img, int dx, int dy, bool acrossTheEdgeOnly) {
  int largest = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const int nx = (x + dx) % img.width, ny = (y + dy) % img.height;
      const bool acrossEdge = nx < x || ny < y;
      if (acrossTheEdgeOnly != acrossEdge) continue;
      for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(DecorPixel(img, x, y, c) - DecorPixel(img, nx, ny, c)));
    }
  return largest;
}

TEST(DecorPictures, TheWaterRepeatsWithoutASeam) {
  ASSERT_TRUE(Pictures::Has(kWaterPicture));
  auto water = Pictures::Find(kWaterPicture);
  ASSERT_TRUE(water);
  ASSERT_EQ(water->width, kWaterPictureSize);
  for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(dx ? "across" : "down");
    const int inside = DecorLargestStep(*water, dx, dy, false);
    EXPECT_GT(inside, 0) << "not one flat colour";
    EXPECT_LE(DecorLargestStep(*water, dx, dy, true), inside) << "the edges meet as the inside does";
  }
}

TEST(DecorPictures, TheContactShadowFadesToNothingAtItsRim) {
  auto shadow = DrawDecorPicture(kContactShadowPicture);
  ASSERT_TRUE(shadow);
  const int mid = shadow->width / 2;
  EXPECT_GT(DecorPixel(*shadow, mid, mid, 3), 230);
  EXPECT_EQ(DecorPixel(*shadow, 0, mid, 3), 0);
  EXPECT_EQ(DecorPixel(*shadow, 0, 0, 3), 0);
  EXPECT_EQ(DecorPixel(*shadow, mid, mid, 0), 0) << "black";
  EXPECT_EQ(DrawDecorPicture("Lava"), nullptr);
}

}  // namespace
}  // namespace hp
