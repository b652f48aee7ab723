// Reading the game's configured strings.
#include "game/flow/app_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace hp {

// Settings start from the defaults in AppSettings, and fields found in the JSON file replace them
// one by one. A file that cannot be used returns the defaults early. App() hands out the copy held
// by the current engine's module, so callers share one loaded result.
AppSettings LoadAppSettings(const std::filesystem::path& file) {
  AppSettings settings;
  std::ifstream in(file);
  if (!in) {
    Log::Error("App settings: cannot read " + file.string() + "; using the built-in defaults");
    return settings;
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    Log::Error("App settings: " + file.string() + ": " + e.what() + "; using the built-in defaults");
    return settings;
  }
  // Valid JSON can still be an array or a bare number, which has no named fields to look up.
  if (!json.is_object()) {
    Log::Error("App settings: " + file.string() + " is not an object; using the built-in defaults");
    return settings;
  }
  // Each name is paired with a pointer into settings, so writing through value fills the struct
  // that is returned. A missing or mistyped field leaves its default and does not stop the others.
  for (auto [name, value] : {std::pair{"applicationIdentifier", &settings.applicationIdentifier},
                             {"privacyPolicyUrl", &settings.privacyPolicyUrl},
                             {"storeUrl", &settings.storeUrl},
                             {"shareText", &settings.shareText}}) {
    const auto it = json.find(name);
    if (it == json.end()) {
      Log::Warning(std::string("App settings: ") + file.string() + " has no " + name);
    } else if (!it->is_string()) {
      Log::Error(std::string("App settings: ") + file.string() + ": " + name + " is not a string; keeping \"" + *value +
                 "\"");
    } else {
      *value = it->get<std::string>();
    }
  }
  return settings;
}

namespace {
// Kept by the engine as one of its modules, so that each engine (a test's own included) reads
// its own assets folder once.
struct AppSettingsModule {
  explicit AppSettingsModule(Runtime& engine)
      : settings(LoadAppSettings(engine.assetsDir() / "settings" / "app.json")) {}
  AppSettings settings;
};
}  // namespace

// The reference points into the engine's module, so don't keep it beyond that engine.
const AppSettings& App() { return Engine::Current().Module<AppSettingsModule>().settings; }

}  // namespace hp
