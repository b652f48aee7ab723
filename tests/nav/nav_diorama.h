// The navigation diorama shared by the nav tests and bench/nav_bench.cpp: a 10×10 grid of 1×1
// tiles, 0.2 thick, tops at y = 0; columns x = 4..6 are a gap across the level, bridged only at
// row z = 8; tiles with x >= 7 and z <= 2 are raised to a top of y = 0.25. Tile (x, z) covers
// [x, x+1]×[z, z+1].
#pragma once
#include <string>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace hp::navtest {

inline std::string Show(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

struct Tile {
  int x = 0, z = 0;
  float top = 0.f;
};

inline std::vector<Tile> DioramaTiles(bool bridged = true) {
  std::vector<Tile> tiles;
  for (int z = 0; z < 10; ++z)
    for (int x = 0; x < 10; ++x) {
      const bool gap = x >= 4 && x <= 6 && !(bridged && z == 8);
      if (gap) continue;
      tiles.push_back({x, z, x >= 7 && z <= 2 ? 0.25f : 0.f});
    }
  return tiles;
}

inline NavBox TileBox(const Tile& t, float thickness = 0.2f) {
  NavBox b;
  b.center = {t.x + 0.5f, t.top - thickness * 0.5f, t.z + 0.5f};
  b.halfExtents = {0.5f, thickness * 0.5f, 0.5f};
  return b;
}

inline std::vector<NavBox> Boxes(const std::vector<Tile>& tiles) {
  std::vector<NavBox> out;
  for (const Tile& t : tiles) out.push_back(TileBox(t));
  return out;
}

inline std::vector<NavBox> DioramaBoxes(bool bridged = true) { return Boxes(DioramaTiles(bridged)); }

// The tile under (x, z), or null over a gap.
inline const Tile* TileAt(const std::vector<Tile>& tiles, float x, float z) {
  for (const Tile& t : tiles)
    if (x >= t.x && x <= t.x + 1 && z >= t.z && z <= t.z + 1) return &t;
  return nullptr;
}

// Distance seen from above.
inline float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace hp::navtest
