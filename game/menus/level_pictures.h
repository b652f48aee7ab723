// The level pictures of the level carousel and its lock picture, registered with the picture
// registry (platform/render/pictures.h), so that UI images and materials name them:
//   "Level N Picture"  level N (1 to LevelPictureCount()): the level's diorama seen from its
//                      overview camera, rendered into assets/pictures/level-NN.png by
//                      `heartpath pictures --levels`; without that file, a card painted by code
//                      in its story's colours, so that nothing is missing headless or for a new
//                      level
//   "Level Lock"       a locked level: a padlock on a dusky card
// See docs/pictures.md.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/draw_list.h"

namespace hp::menus {

constexpr int kLevelPictureWidth = 360;
constexpr int kLevelPictureHeight = 480;
inline constexpr const char* kLevelLockPicture = "Level Lock";

// Every level of every story: one per picture piece.
int LevelPictureCount();
// The story a level number belongs to, and its number within the story (from 1); 0 for none.
int StoryOfLevel(int level);
int LevelInStory(int level);

std::string LevelPictureName(int level);  // "Level 12 Picture"
// Where the rendered picture of a level lives: assets/pictures/level-NN.png.
std::filesystem::path LevelPictureFile(const std::filesystem::path& assetsDir, int level);

// The painted stand-in for a level without its rendered picture, and the lock picture.
std::shared_ptr<UiImage> DrawLevelCard(int level);
std::shared_ptr<UiImage> DrawLevelLock();

}  // namespace hp::menus
