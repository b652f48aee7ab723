// The level pictures and the lock picture: every level has a picture under its name, the shipped
// ones rendered from their levels, and the UI (an item carousel's cards, for one) shows them.
#include "game/menus/level_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/menus/story_pictures.h"
#include "platform/engine/engine.h"
#include "platform/render/picture_files.h"
#include "platform/render/pictures.h"
#include "platform/ui/item_carousel.h"
#include "tests/ui/ui_fixture.h"

namespace hp::menus {
namespace {

std::vector<int> ShippedLevels() {
  std::ifstream in(DefaultAssetsDir() / "scenes" / "Level Game.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> levels;
  if (!scene.is_discarded())
    for (const auto& n : scene.value("levels", nlohmann::json::array())) levels.push_back(n.get<int>());
  return levels;
}

TEST(LevelPictures, LevelsAreNumberedAcrossTheStories) {
  struct Case {
    int level, story, inStory;
  };
  for (Case c : {Case{1, 1, 1},
                 {10, 1, 10},
                 {11, 2, 1},
                 {26, 3, 6},
                 {40, 4, 10},
                 {50, 5, 10},
                 {0, 0, 0},
                 {51, 0, 0},
                 {-3, 0, 0}}) {
    EXPECT_EQ(StoryOfLevel(c.level), c.story) << "level " << c.level;
    EXPECT_EQ(LevelInStory(c.level), c.inStory) << "level " << c.level;
  }
  EXPECT_EQ(LevelPictureCount(), 50);
}

// Each shipped level has its picture rendered from the level; a level not rendered (yet) gets
// a painted card, and every level of every story has a picture of the carousel's size.
TEST(LevelPictures, EveryLevelHasItsPictureAndTheShippedOnesAreRendered) {
  const std::vector<int> shipped = ShippedLevels();
  ASSERT_FALSE(shipped.empty());
  for (int level : shipped) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::filesystem::path file = LevelPictureFile(DefaultAssetsDir(), level);
    std::string error;
    std::shared_ptr<UiImage> rendered = ReadPictureFile(file, error);
    ASSERT_NE(rendered, nullptr) << error << " (render it: heartpath pictures --levels --level " << level << ")";
    std::shared_ptr<const UiImage> img = Pictures::Find(LevelPictureName(level));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->rgba, rendered->rgba) << "the registry serves the rendered picture";
    EXPECT_EQ(img->width, kLevelPictureWidth);
    EXPECT_EQ(img->height, kLevelPictureHeight);
  }
  for (int level = 1; level <= LevelPictureCount(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::shared_ptr<const UiImage> img = Pictures::Find(LevelPictureName(level));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, kLevelPictureWidth);
    EXPECT_EQ(img->height, kLevelPictureHeight);
    EXPECT_GT(img->version, 0u);
  }
  EXPECT_EQ(Pictures::Find(LevelPictureName(LevelPictureCount() + 1)), nullptr);
  EXPECT_EQ(DrawLevelCard(0), nullptr);
  std::string error;
  EXPECT_EQ(ReadPictureFile(DefaultAssetsDir() / "pictures" / "no-such-level.png", error), nullptr);
  EXPECT_NE(error, "");
}

TEST(LevelPictures, PaintedCardsAndTheLockAreWholeCardsThatDiffer) {
  std::set<std::vector<std::uint8_t>> seen;
  std::vector<std::shared_ptr<const UiImage>> cards{Pictures::Find(kLevelLockPicture)};
  for (int level : {1, 2, 11, 21, 31, 41, 50}) cards.push_back(DrawLevelCard(level));
  for (const auto& img : cards) {
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, kLevelPictureWidth);
    ASSERT_EQ(img->height, kLevelPictureHeight);
    // Opaque all over: a card, not a sticker, so that a carousel face never shows through.
    std::size_t clear = 0;
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) clear += img->rgba[i] != 255;
    EXPECT_EQ(clear, 0u);
    EXPECT_TRUE(seen.insert(img->rgba).second) << "two cards look alike";
  }
}

class PictureCarousel : public test::UiFixture {};

// A carousel of cards that name pictures draws each card with its picture.
TEST_F(PictureCarousel, CardsShowTheStoryAndLevelPicturesTheyName) {
  GameObject* row = AddRect("Stories", {.size = {1080.f, 800.f}});
  auto* carousel = row->AddComponent<ItemCarousel>();
  const std::vector<std::string> names{StoryPictureName(1), StoryPictureName(4), LevelPictureName(3),
                                       kLevelLockPicture};
  for (const std::string& name : names) {
    GameObject* card = AddRect(name, {.size = {500.f, 500.f}}, row);
    card->AddComponent<Image>()->sprite = name;
    carousel->items.push_back(card);
  }
  engine.Frame();
  const UiDrawList& list = ui->drawList();
  for (const std::string& name : names) {
    std::shared_ptr<const UiImage> picture = Pictures::Find(name);
    ASSERT_NE(picture, nullptr) << name;
    const bool drawn =
        std::any_of(list.quads.begin(), list.quads.end(), [&](const UiQuad& q) { return q.image == picture; });
    EXPECT_TRUE(drawn) << name;
  }
}

}  // namespace
}  // namespace hp::menus
