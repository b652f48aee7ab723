// The look of materials by name. Scene files name their materials ("Grass Tile", "Pillar Glow")
// and may tint them; assets/render/materials.json says what each name looks like, with keyword
// rules for names it does not list, so that a new level's "Desert Sand" comes out sandy.
#pragma once
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

struct Material;

struct MaterialLook {
  glm::vec4 color{0.85f, 0.82f, 0.76f, 1.f};
  glm::vec3 emission{0.f};
  std::string texture;
  float shininess = 0.f;  // 0 matte .. 1 glossy
};

// What a renderer draws for one material: the library's look tinted by the material's colour,
// its "_Emission" colour when it has one, and its dissolve ("_TimeOffs": 1 hidden, 0 shown).
struct ResolvedMaterial {
  glm::vec4 color{1.f};
  glm::vec3 emission{0.f};
  float dissolve = 0.f;
  float shininess = 0.f;
  std::string texture;
  glm::vec2 textureOffset{0.f};
  glm::vec2 textureScale{1.f};  // how many times the picture repeats across the mesh's texture space
  bool transparent() const { return color.a < 0.999f; }
};

class MaterialLibrary {
 public:
  // Reads `file`; a missing or broken file leaves the built-in defaults and returns the error.
  [[nodiscard]] std::string Load(const std::filesystem::path& file);

  // The look of a name: listed, else by keyword, else the default; an empty name is plain white.
  const MaterialLook& Look(std::string_view name) const;
  ResolvedMaterial Resolve(const Material& material) const;

  // The library of the running engine's assets, read on first use.
  static const MaterialLibrary& ForAssets(const std::filesystem::path& assetsDir);

 private:
  struct Named {
    std::string name;
    MaterialLook look;
  };
  std::vector<Named> exact_;
  std::vector<Named> keywords_;  // matched as words inside the name, case-insensitively, in order
  MaterialLook fallback_;
};

}  // namespace hp
