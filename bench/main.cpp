// The benchmark program: the fixed benchmarks, and those made for each level the scene holds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/levels.h"

int main(int argc, char** argv) {
  // An engine made without a data folder uses the player's own, and a scene with a shop starts
  // the store there: the whole run gets a folder of its own instead, removed at the end.
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("heartpath-bench-data-" + std::to_string(::getpid()));
  fs::create_directories(data);
  setenv("HEARTPATH_DATA_DIR", data.c_str(), 1);

  hp::RegisterLevelFrameBenchmarks();
  hp::RegisterPlaySolutionBenchmarks();
  benchmark::Initialize(&argc, argv);
  const bool ran = !benchmark::ReportUnrecognizedArguments(argc, argv);
  if (ran) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(data, ec);
  return ran ? 0 : 1;
}
