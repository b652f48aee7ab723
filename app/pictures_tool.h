// heartpath pictures: the story pictures as files, and the scene data of a story's frame.
#pragma once
#include <filesystem>
#include <ostream>

namespace hp {

// Writes every story picture and each of its pieces as PNG into `dir` ("story-1.png",
// "story-1-piece-01.png", ...). 0 on success.
int WriteStoryPictures(const std::filesystem::path& dir, std::ostream& err);

// Prints the level scene's object "Story S Frame" (under /UI): the frame card, its title, the
// faint whole picture, the resting pieces and the arriving pieces with their tweens, placed
// where the story's cut puts them. 0 on success, 2 for a number that is not a story.
int PrintStoryFrame(int story, std::ostream& out, std::ostream& err);

}  // namespace hp
