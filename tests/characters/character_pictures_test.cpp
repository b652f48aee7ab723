// The characters' painted pictures: each is a shape on a clear ground (it sits in a bubble or a
// round header), made under its name through the picture registry.
#include "game/characters/character_pictures.h"

#include <gtest/gtest.h>

#include "platform/render/pictures.h"

namespace hp {
namespace {

TEST(CharacterPictures, EachIsAShapeOnAClearGroundAndUnknownNamesGiveNone) {
  for (const char* name : {"Heart", "Bunny Face", "Fox Face"}) {
    std::shared_ptr<const UiImage> img = Pictures::Find(name);
    ASSERT_NE(img, nullptr) << name;
    ASSERT_EQ(img->width, kCharacterPictureSize);
    ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4));
    std::size_t clear = 0, solid = 0;
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) {
      clear += img->rgba[i] == 0;
      solid += img->rgba[i] == 255;
    }
    const std::size_t all = img->rgba.size() / 4;
    EXPECT_GT(clear, all / 10) << name << ": the corners are see-through";
    EXPECT_GT(solid, all / 5) << name << ": the shape fills a good part of the picture";
    EXPECT_EQ(img->rgba[3], 0) << name << ": the top left corner is clear";
  }
  EXPECT_EQ(DrawCharacterPicture("Dragon Face"), nullptr);
}

}  // namespace
}  // namespace hp
