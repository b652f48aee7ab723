// heartpath pictures: the story and level pictures as files, the level pictures rendered from
// the levels, and the scene data of a story's frame.
#pragma once
#include <filesystem>
#include <ostream>
#include <vector>

namespace hp {

// Writes every story picture and each of its pieces, every level picture and the lock picture
// as PNG into `dir` ("story-1.png", "story-1-piece-01.png", "level-01.png", "level-lock.png").
// 0 on success.
int WriteStoryPictures(const std::filesystem::path& dir, std::ostream& err);

// Prints the level scene's object "Story S Frame" (under /UI): the frame card, its title, the
// faint whole picture, the resting pieces and the arriving pieces with their tweens, placed
// where the story's cut puts them. 0 on success, 2 for a number that is not a story.
int PrintStoryFrame(int story, std::ostream& out, std::ostream& err);

// Renders each level of the level scene (or those of `levels`) from its overview camera,
// offscreen and without the UI, into assets/pictures/level-NN.png: the level pictures of the
// level carousel. Needs offscreen GL. 0 when every picture was written.
int RenderLevelPictures(const std::filesystem::path& assetsDir, std::vector<int> levels, std::ostream& err);

}  // namespace hp
