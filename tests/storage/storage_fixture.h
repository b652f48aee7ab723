// Engines that share one data folder across "runs", and the helpers the storage tests use to
// lay out folders and read files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/storage/loading_and_saving_data.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_dir.h"

namespace hp::test {

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One run of the game: its own engine and preference store over a data folder that outlives it.
struct StorageRun {
  explicit StorageRun(const std::filesystem::path& dataDir, std::filesystem::path assets = {}) {
    EngineOptions o;
    o.assetsDir = std::move(assets);
    o.dataDir = dataDir;
    auto store = std::make_unique<MemoryPreferenceStore>();
    prefs = store.get();
    o.prefs = std::move(store);
    o.analytics = std::make_unique<LocalAnalytics>();
    Log::SetEcho(false);
    engine = std::make_unique<Engine>(std::move(o));
  }
  PersistentDataSettings& settings() { return engine->Module<PersistentDataSettings>(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(1.f / 60.f);
  }
  // A scene holding the behaviour; its start hook runs on the first frame.
  LoadingAndSavingData* StartData() {
    auto scene = std::make_unique<Scene>(engine->world(), "MainMenu");
    data = scene->CreateObject("Weapon Data")->AddComponent<LoadingAndSavingData>();
    engine->world().Activate(std::move(scene));
    Frame();
    return data;
  }

  std::unique_ptr<Engine> engine;
  MemoryPreferenceStore* prefs = nullptr;
  LoadingAndSavingData* data = nullptr;
};

}  // namespace hp::test
