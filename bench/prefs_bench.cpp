// The engine commits preferences at the end of every frame in which something changed, so a
// durable commit of a frame's worth of writes has to fit in a frame with room to spare.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace {

namespace fs = std::filesystem;

// The data folder is wherever TMPDIR points, so the figure can be taken on the disk that matters.
void BM_PrefsCommit(benchmark::State& state) {
  std::random_device random;
  const fs::path dir =
      fs::temp_directory_path() / ("heartpath-bench-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  auto store = hp::SqlitePreferenceStore::Open(dir / "prefs.db");
  if (!store) {
    state.SkipWithError("cannot open the preference store");
    return;
  }

  // Progress-like keys: level results as ints, a few strings such as the current chapter.
  const int writes = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  for (int i = 0; i < writes; ++i) keys.push_back((i % 3 == 2 ? "chapter_" : "level_") + std::to_string(i) + "_stars");

  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < writes; ++i) {
      if (i % 3 == 2)
        store->SetString(keys[i], "chapter-" + std::to_string(round) + "-scene-" + std::to_string(i));
      else
        store->SetInt(keys[i], round * 31 + i);
    }
    if (!store->Commit()) {
      state.SkipWithError("commit failed");
      break;
    }
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * writes);

  store.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsCommit)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
