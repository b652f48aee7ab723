// The built-in meshes, generated on the CPU with normals and texture coordinates. Every mesh is
// centred on its object's origin and fills the unit box [-0.5, 0.5]^3, so that an object's scale
// is the size it shows; backends upload these and nothing else.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hp {

struct MeshVertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec2 uv{0.f};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  // Where each material slot's triangles begin in `indices`, in slot order; empty for a mesh of
  // one slot. Slot i runs to the start of slot i + 1 (the last to the end).
  std::vector<std::uint32_t> parts;

  int slotCount() const { return parts.empty() ? 1 : static_cast<int>(parts.size()); }
  // The first index and the number of indices of slot `slot`.
  std::pair<std::uint32_t, std::uint32_t> SlotRange(int slot) const;

  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;
};

// The names a MeshRenderer's `mesh` may take:
//   "box", "rounded box" (edges rounded by 0.12), "cylinder" (1 across, 1 tall, along y),
//   "sphere" (1 across), "capsule" (0.5 across, 1 tall, along y), "cone" (base 1 across at
//   y = -0.5, tip at y = 0.5), "plane" (1 x 1 in x/z, facing +y), "quad" (1 x 1 in x/y,
//   facing -z, towards a camera that looks along +z),
//   "pillar" (a square column: plinth, capital, a shaft grooved up and down),
//   "arrow" / "double arrow" (flat in x/y, pointing up y / both ways; as thick as the box in z),
//   "ring", "triangle", "diamond", "cross" (flat marks lying in x/z, as tall as the box),
//   "rock" (a faceted boulder), and two of several material slots: "pond" (0 the middle band,
//   1 the bank, 2 the centre) and "crystal" (0 the lower point, 1-3 the side facets, 4 the
//   upper point).
const std::vector<std::string>& BuiltinMeshNames();
bool IsBuiltinMesh(std::string_view name);

// The mesh of that name; an unknown name gives an empty mesh. Built once per name and kept.
// `detail` 1 to 4 are ever coarser versions of the round meshes (a sphere's 32 segments round
// become 24, 16, 12 and 8), for pieces drawn smaller; the flat-sided meshes have only their one
// version.
const MeshData& BuiltinMesh(std::string_view name, int detail = 0);
// The box round BuiltinMesh(name), worked out once per name: a frame asks it for every piece.
struct MeshBounds {
  glm::vec3 min{0.f}, max{0.f};
};
const MeshBounds& BuiltinMeshBounds(std::string_view name);
constexpr int kMeshDetailLevels = 5;
// The coarsest detail of that mesh whose outline, `radius` pixels (or shadow-map texels) across
// the middle, stays within half a pixel of the round shape: 0 for large pieces, the coarsest for
// the eyes and feet of a figure seen from the level's camera.
int BuiltinMeshDetail(std::string_view name, float radius);

// Builders, for tests and for models with their own proportions.
MeshData MakeBox(glm::vec3 size = glm::vec3(1.f));
MeshData MakeRoundedBox(glm::vec3 size, float radius, int segments);
MeshData MakeSphere(float radius, int slices, int stacks);
MeshData MakeCapsule(float radius, float height, int slices, int stacks);
MeshData MakeCylinder(float radius, float height, int slices);
MeshData MakeCone(float radius, float height, int slices);
MeshData MakePlane(glm::vec2 size = glm::vec2(1.f));
MeshData MakeQuad(glm::vec2 size = glm::vec2(1.f));

}  // namespace hp
