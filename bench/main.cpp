// The benchmark program: the fixed benchmarks, and those made for each level the scene holds.
#include <benchmark/benchmark.h>

#include "bench/levels.h"

int main(int argc, char** argv) {
  hp::RegisterLevelFrameBenchmarks();
  hp::RegisterPlaySolutionBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
