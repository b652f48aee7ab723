// The game's configured strings: the application identifier, the privacy policy and store
// addresses and the share text, read from assets/settings/app.json.
#pragma once
#include <filesystem>
#include <string>

namespace hp {

struct AppSettings {
  std::string applicationIdentifier = "com.heartpath.game";
  std::string privacyPolicyUrl;
  std::string storeUrl;
  std::string shareText;
};

// Reads an app.json. A missing or malformed file, or a field of the wrong type, is logged as an
// error and leaves the defaults in place; it never throws.
AppSettings LoadAppSettings(const std::filesystem::path& file);

// The current engine's assets/settings/app.json, read at the first call of each engine run.
const AppSettings& App();

}  // namespace hp
