// Pictures made on first use: a story picture and its cut are made when the story's frame first
// shows after a completion, so their cost is a stall at that moment.
#include <benchmark/benchmark.h>

#include "game/menus/level_pictures.h"
#include "game/menus/story_pictures.h"

namespace hp {
namespace {

void BM_PaintStoryPicture(benchmark::State& state) {
  const int story = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(menus::DrawStoryPicture(story));
}
BENCHMARK(BM_PaintStoryPicture)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// The ten pieces' ownership of every pixel, and cropping all of them out of the picture.
void BM_CutStoryIntoPieces(benchmark::State& state) {
  auto picture = menus::DrawStoryPicture(1);
  for (auto _ : state) {
    menus::PieceCut cut(10, menus::kStoryPictureSize);
    for (int p = 0; p < cut.count(); ++p) benchmark::DoNotOptimize(menus::CutPiece(*picture, cut, p));
  }
}
BENCHMARK(BM_CutStoryIntoPieces)->Unit(benchmark::kMillisecond);

void BM_PaintLevelCard(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(menus::DrawLevelCard(17));
}
BENCHMARK(BM_PaintLevelCard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hp
