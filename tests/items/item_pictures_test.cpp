// The item pictures: one per kind, registered under the kind's name, a sticker on a clear
// background, and each kind different from the others.
#include "game/items/item_pictures.h"

#include <gtest/gtest.h>

#include <set>

#include "game/items/item_kinds.h"
#include "platform/render/pictures.h"

namespace hp::items {
namespace {

TEST(ItemPictures, EveryKindHasItsOwnStickerUnderItsName) {
  std::set<std::vector<std::uint8_t>> seen;
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    std::shared_ptr<const UiImage> img = Pictures::Find(kind);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, kItemPictureSize);
    ASSERT_EQ(img->height, kItemPictureSize);
    ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(kItemPictureSize * kItemPictureSize * 4));
    EXPECT_GT(img->version, 0u);  // a renderer uploads what it has not seen at this version
    auto alpha = [&](int x, int y) { return img->rgba[static_cast<std::size_t>((y * kItemPictureSize + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(kItemPictureSize - 1, kItemPictureSize - 1), 0);
    EXPECT_EQ(alpha(kItemPictureSize / 2, kItemPictureSize / 2), 255);
    EXPECT_TRUE(seen.insert(img->rgba).second) << "looks like another kind";
    // Made once: the registry hands out the same picture.
    EXPECT_EQ(Pictures::Find(kind), img);
  }
  EXPECT_EQ(DrawItemPicture("Sword"), nullptr);
  EXPECT_EQ(Pictures::Find("Sword"), nullptr);
}

}  // namespace
}  // namespace hp::items
