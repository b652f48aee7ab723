// Level scenes for the benchmarks: the shipped levels copied round until there are enough.
#include "bench/levels.h"

#include <fstream>
#include <random>

#include "platform/engine/engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

void ShiftWorldTravel(Json& object, double dx) {
  if (object.contains("components"))
    for (Json& c : object["components"])
      if (c.value("type", "") == "ObjectDragScript" && c.value("alongX", false))
        for (const char* end : {"minVal", "maxVal"})
          if (c.contains(end)) c[end] = c[end].get<double>() + dx;
  if (object.contains("children"))
    for (Json& child : object["children"]) ShiftWorldTravel(child, dx);
}

}  // namespace

fs::path GeneratedLevelAssets(int levels) {
  fs::path src = DefaultAssetsDir();
  std::random_device rd;
  fs::path dst = fs::temp_directory_path() / ("heartpath-bench-" + std::to_string(rd()));
  fs::create_directories(dst);
  fs::copy(src, dst, fs::copy_options::recursive);
  std::ifstream sceneIn(dst / "scenes" / "Level Game.json");
  Json scene = Json::parse(sceneIn);
  std::vector<int> shipped = scene["levels"].get<std::vector<int>>();
  scene["levels"] = Json::array();
  for (int n = 1; n <= levels; ++n) {
    int from = shipped[static_cast<std::size_t>(n - 1) % shipped.size()];
    std::ifstream in(dst / SceneLoader::LevelFile(from));
    Json level = Json::parse(in);
    level["level"] = n;
    level["root"]["name"] = "Level " + std::to_string(n);
    // Where the shipped levels stand: level n at 20·(n−1), so that none overlaps another. A piece
    // that slides along x keeps its travel in world coordinates, so it moves with the copy.
    if (level["root"].contains("position")) {
      const double dx = 20.0 * (n - 1) - level["root"]["position"][0].get<double>();
      level["root"]["position"][0] = 20.0 * (n - 1);
      ShiftWorldTravel(level["root"], dx);
    }
    if (level.contains("slots") && level["slots"].contains("GameplayController.levelsEquals"))
      level["slots"]["GameplayController.levelsEquals"] = (n - 1) % 10 + 1;
    std::ofstream(dst / SceneLoader::LevelFile(n)) << level.dump(1);
    scene["levels"].push_back(n);
  }
  std::ofstream(dst / "scenes" / "Level Game.json") << scene.dump(1);
  return dst;
}

}  // namespace hp
