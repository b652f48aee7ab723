// A copy of the game's assets whose level scene holds any number of levels, made from the
// shipped level files in turn, for the benchmarks that show how costs grow with the levels.
#pragma once
#include <filesystem>

namespace hp {

// A fresh folder under the temporary directory; the caller removes it.
std::filesystem::path GeneratedLevelAssets(int levels);

// Registers BM_LevelFrame for each level of the level scene (bench/level_bench.cpp); main calls
// it before the benchmarks run, since the levels are known only once the scene is read.
void RegisterLevelFrameBenchmarks();

// Registers BM_PlaySolution for each level of the level scene (bench/play_bench.cpp).
void RegisterPlaySolutionBenchmarks();

}  // namespace hp
