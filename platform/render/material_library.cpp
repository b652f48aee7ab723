// Material looks from assets/render/materials.json.
#include "platform/render/material_library.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/render/components.h"

namespace hp {
namespace {

// Reads surface looks from a JSON file and combines them with a material's own values into what is
// drawn. ForAssets loads one library per assets directory, and Resolve asks Look for the base look
// before applying the material's values. Look tries exact names, then keywords, then the default.
// Keywords are lowered here at load and names at lookup, so keywords ignore case while exact names
// do not.
std::string LowerCaseOfName(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A missing key counts as success and leaves `out` alone, which is how defaults carry through. A
// shorter list changes only its own components: three numbers for "color" keep the alpha already
// there.
bool ReadLookVec(const nlohmann::json& j, const char* key, glm::vec4& out, std::size_t minSize) {
  if (!j.contains(key)) return true;
  const auto& a = j.at(key);
  if (!a.is_array() || a.size() < minSize || a.size() > 4) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Checked first because get<float> throws on a string or a list.
    if (!a[i].is_number()) return false;
    out[static_cast<int>(i)] = a[i].get<float>();
  }
  return true;
}

bool ReadLook(const nlohmann::json& j, MaterialLook& look) {
  if (!j.is_object()) return false;
  // Widened to four components to share the reader; the fourth is dropped again below.
  glm::vec4 emission(look.emission, 0.f);
  if (!ReadLookVec(j, "color", look.color, 3) || !ReadLookVec(j, "emission", emission, 3)) return false;
  look.emission = glm::vec3(emission);
  if (j.contains("texture")) {
    if (!j["texture"].is_string()) return false;
    look.texture = j["texture"].get<std::string>();
  }
  if (j.contains("shininess")) {
    if (!j["shininess"].is_number()) return false;
    look.shininess = j["shininess"].get<float>();
  }
  return true;
}

}  // namespace

// Returns an empty string on success, otherwise the reason.
std::string MaterialLibrary::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return file.string() + ": cannot be read";
  // With exceptions turned off, a syntax error comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return file.string() + ": not a JSON object";
  std::vector<Named> exact, keywords;
  MaterialLook fallback;
  if (j.contains("default") && !ReadLook(j["default"], fallback))
    return file.string() + ": default: not a material look";
  if (j.contains("materials")) {
    if (!j["materials"].is_object()) return file.string() + ": materials: not an object";
    for (auto it = j["materials"].begin(); it != j["materials"].end(); ++it) {
      // Each entry starts from the default look, so one that gives only "shininess" keeps the
      // default's colour.
      MaterialLook look = fallback;
      if (!ReadLook(it.value(), look)) return file.string() + ": materials: " + it.key() + ": not a material look";
      exact.push_back({it.key(), look});
    }
  }
  if (j.contains("keywords")) {
    if (!j["keywords"].is_array()) return file.string() + ": keywords: not a list";
    for (const auto& k : j["keywords"]) {
      MaterialLook look = fallback;
      if (!k.is_object() || !k.contains("match") || !k["match"].is_string() || !ReadLook(k, look))
        return file.string() + ": keywords: each needs \"match\" and a look";
      keywords.push_back({LowerCaseOfName(k["match"].get<std::string>()), look});
    }
  }
  // Replaced only once the whole file has passed, so a failed load leaves the previous looks in
  // place.
  exact_ = std::move(exact);
  keywords_ = std::move(keywords);
  fallback_ = fallback;
  return {};
}

// The reference may point into this library's lists, so don't hold it across another Load.
const MaterialLook& MaterialLibrary::Look(std::string_view name) const {
  // A material without a name is just its own colour and picture (a particle's item picture).
  static const MaterialLook plain{glm::vec4(1.f), glm::vec3(0.f), {}, 0.f};
  if (name.empty()) return plain;
  for (const Named& n : exact_)
    if (n.name == name) return n.look;
  std::string lower = LowerCaseOfName(name);
  // The first match in file order wins: with "sand" listed before "sandstone", the name
  // "sandstone" gets the look of "sand".
  for (const Named& k : keywords_) {
    // A keyword matches at the start of a word: "sand" in "desert sand" and "sandstone", not in
    // "thousand".
    for (std::size_t at = lower.find(k.name); at != std::string::npos; at = lower.find(k.name, at + 1))
      if (at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]))) return k.look;
  }
  return fallback_;
}

ResolvedMaterial MaterialLibrary::Resolve(const Material& material) const {
  const MaterialLook& look = Look(material.name);
  ResolvedMaterial r;
  // Multiplied per component, alpha included: 0.8 in the look and 0.5 in the material give 0.4.
  r.color = look.color * material.color;
  auto emission = material.colors.find("_Emission");
  // The material's emission replaces the look's rather than adding to it.
  r.emission = emission != material.colors.end() ? glm::vec3(emission->second) : look.emission;
  r.dissolve = std::clamp(material.GetFloat("_TimeOffs"), 0.f, 1.f);
  r.shininess = look.shininess;
  r.texture = material.mainTexture.empty() ? look.texture : material.mainTexture;
  r.textureOffset = material.mainTextureOffset;
  r.textureScale = material.mainTextureScale;
  return r;
}

const MaterialLibrary& MaterialLibrary::ForAssets(const std::filesystem::path& assetsDir) {
  static std::mutex lock;
  static std::map<std::filesystem::path, MaterialLibrary> loaded;
  // Held through the load, so two threads can't both read the same file.
  std::lock_guard<std::mutex> guard(lock);
  auto it = loaded.find(assetsDir);
  if (it != loaded.end()) return it->second;
  MaterialLibrary lib;
  std::string error = lib.Load(assetsDir / "render" / "materials.json");
  if (!error.empty()) Log::Warning("materials: " + error + "; every material is drawn in the default colour");
  // A failed load is stored too, so the warning comes once per path. Map entries don't move, so
  // references handed out earlier stay valid as more are added.
  return loaded.emplace(assetsDir, std::move(lib)).first->second;
}

}  // namespace hp
