// Text resources: files that ship with the game under assets/text/, looked up by name without
// their extension ("Weapon" finds assets/text/Weapon.xml).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace hp {

struct TextResource {
  std::filesystem::path file;  // where it was found
  std::string text;            // the file's bytes as they stand
};

// The extensions tried, in this order; the first file found is the resource.
inline constexpr const char* kTextResourceExtensions[] = {".xml", ".txt", ".json"};

// Finds `name` in `assetsDir`/text. A name is one or more '/'-separated parts, none of them empty,
// "." or "..": a resource name never reaches outside the text folder. When nothing is found or
// the file cannot be read, `error` (if given) says why and the result is empty.
std::optional<TextResource> LoadTextResource(const std::filesystem::path& assetsDir, const std::string& name,
                                             std::string* error = nullptr);
// The same, from the current engine's assets.
std::optional<TextResource> LoadTextResource(const std::string& name, std::string* error = nullptr);

}  // namespace hp
