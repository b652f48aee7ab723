// Fuzz target: one scene file, read and built (never activated) beside the shipped prefabs,
// levels and settings. Whatever the bytes, the loader reports or builds; it never crashes,
// hangs or throws.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"

namespace {
namespace fs = std::filesystem;

// An assets folder of its own whose scenes/ holds only the input; everything else is the
// game's, so that prefabs, levels and sound names resolve as they do in play.
struct SceneFuzzWorld {
  fs::path assets;
  std::unique_ptr<hp::Engine> engine;

  SceneFuzzWorld() {
    assets = fs::temp_directory_path() / ("heartpath-fuzz-scene-" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::create_directories(assets / "scenes");
    for (const auto& e : fs::directory_iterator(HEARTPATH_DEFAULT_ASSETS))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    hp::Log::SetEcho(false);
    hp::EngineOptions o;
    o.assetsDir = assets;
    o.dataDir = assets / "data";
    o.prefs = std::make_unique<hp::MemoryPreferenceStore>();
    o.analytics = std::make_unique<hp::LocalAnalytics>();
    engine = std::make_unique<hp::Engine>(std::move(o));
  }
  ~SceneFuzzWorld() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(assets, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SceneFuzzWorld world;
  {
    std::ofstream out(world.assets / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const hp::SceneLoader& loader = world.engine->scenes().loader();
  hp::SceneBuild build = loader.Load(world.engine->world(), "Fuzz");
  // A build with problems is never half-used; one without must have made a scene.
  if (build.issues.empty() && !build.scene) std::abort();
  build.scene.reset();
  return 0;
}
