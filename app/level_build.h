// heartpath level build: expands the compact level sources (assets/levels/src/level-NN.json: a
// tile grid with pieces, characters and pickups by name) into the level files the game loads.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace hp {

struct LevelBuildResult {
  nlohmann::ordered_json level;  // the level file, as the scene loader reads it
  std::string error;             // empty when the source was sound
  bool ok() const { return error.empty(); }
};

// One source to one level file. Every mistake in the source is an error naming the entry.
LevelBuildResult ExpandLevelSource(const nlohmann::json& source);

// Every source in assetsDir/levels/src into assetsDir/levels. With `check`, writes nothing and
// reports each level file that differs from what its source makes. 0 when all is well.
int RunLevelBuild(const std::filesystem::path& assetsDir, bool check, std::ostream& out);

}  // namespace hp
