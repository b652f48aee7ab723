// The story pictures: one per story, painted by code in that story's setting (the hero and his
// partner in the meadow, the canyon, the snowy peaks, the night forest and the sky garden), and
// cut into jigsaw pieces that the story's levels earn one by one. Registered with the picture
// registry (platform/render/pictures.h), so UI images name them as sprites:
//   "Story S Picture"  the whole picture of story S (1 to 5), kStoryPictureSize square
//   "Story S Piece P"  piece P of it (1 to the story's piece count, the numbers that
//                      GameplayController.levelsEquals gives), cropped to the piece's bounds
// See docs/pictures.md.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace hp::menus {

constexpr int kStoryCount = 5;
constexpr int kStoryPictureSize = 720;

// The number of pieces each story's picture is cut into: one per level of the story. 0 for a
// number that is not a story.
int StoryPieceCount(int story);

std::string StoryPictureName(int story);           // "Story 2 Picture"
std::string StoryPieceName(int story, int piece);  // "Story 2 Piece 7" (piece from 1)

// A piece's place in its picture, in picture pixels (rows from the top).
struct PieceRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PieceRect&) const = default;
};

// The cut of a picture `size` pixels square into `count` jigsaw pieces: rows of nearly equal
// columns, neighbours locked by round knobs. Every pixel belongs to exactly one piece; pieces
// are numbered from 0 in reading order (left to right, top row first).
class PieceCut {
 public:
  PieceCut(int count, int size);
  int count() const { return count_; }
  int size() const { return size_; }
  // The piece (0-based) that owns the pixel at column x, row y.
  int PieceAt(int x, int y) const {
    return owner_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)];
  }
  // The smallest rectangle holding the piece's pixels, knobs included.
  const PieceRect& Bounds(int piece) const { return bounds_[static_cast<std::size_t>(piece)]; }

 private:
  int count_, size_;
  std::vector<int> owner_;
  std::vector<PieceRect> bounds_;
};

// The cut of a story's picture (made once).
const PieceCut& StoryPieceCut(int story);

// Makes a story's picture and its pieces on a worker thread, so that its frame opens without a
// stall: the level's completion asks for them a moment before the frame shows. Only while a
// window draws: a headless run shows no picture, and painting one would only take a core from
// the run; whatever does draw it (a shot) makes it at its first draw.
void PrepareStoryPictures(int story);

// The picture of a story, painted now; null for a number that is not a story.
std::shared_ptr<UiImage> DrawStoryPicture(int story);
// Piece `piece` (0-based) of `picture` as `cut` cuts it: the picture's pixels inside the piece,
// clear outside it, with a faint seam along the cut; `cut.Bounds(piece)` in size.
std::shared_ptr<UiImage> CutPiece(const UiImage& picture, const PieceCut& cut, int piece);

}  // namespace hp::menus
