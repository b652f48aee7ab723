// Navigation core: bakes boxes (solids to walk on, obstacles that carve) into a Detour navmesh and
// answers path and nearest-point queries on it. It knows nothing of scenes; NavSystem feeds it.
//
// What a level maker can count on with the default settings (1×1 tiles, hero radius ~0.25):
//   - steps: a rise or drop of up to 0.3 between neighbouring surfaces is walked (the 0.25 tile
//     step is); anything higher splits the mesh there. The mesh ramps over a step within ~0.4 m.
//   - gaps: a gap of 0.1 (one cell) or more between tiles cuts the mesh; one under half a cell
//     (0.05) is closed over; in between it depends on where the edges fall.
//   - edges: the mesh keeps the agent radius (0.2) from every drop, so a bridge one tile wide
//     leaves a lane 0.6 wide and a tile on its own a 0.6×0.6 patch. Edges on multiples of 0.1
//     are exact, others within 0.05.
//   - slopes: surfaces up to 45° are walkable; steeper faces (box sides) are not.
//   - headroom: a surface with less than 1.6 of clear space above it is not walkable.
//   - obstacles: carve their footprint grown by the agent radius, where they overlap the space
//     an agent standing on the surface would fill (feet to head).
//   - heights on the mesh are within 0.01 of the tops (away from a step's ramp).
// The mesh is cut into square tiles on a fixed world grid, each baked from the boxes that reach
// it (with a border wide enough that erosion and regions come out as in one piece); a bake after
// a change builds again only the tiles whose boxes changed, so a moving piece costs its own
// tiles whatever the size of the level. Those tiles are built side by side on a few helper
// threads and go into the mesh in grid order, so the mesh is the same as one built tile by tile.
#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

namespace hp {

// A world-space oriented box.
struct NavBox {
  glm::vec3 center{0.f};
  glm::vec3 halfExtents{0.5f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  bool operator==(const NavBox&) const = default;
  bool finite() const;
  std::array<glm::vec3, 8> Corners() const;  // corner i has +x when bit 0, +y bit 1, +z bit 2
};

// The same box as far as a bake can tell: centre, half extents and each turned half axis within
// `tolerance`, so that a box worked out afresh from a still transform (a rotation round-tripped
// through angles comes out a float step off) is not a change.
bool NavBoxesNear(const NavBox& a, const NavBox& b, float tolerance);
// A box that has moved by no more than this share of a cell since the last look stands still.
inline constexpr float kNavStillTolerance = 1e-3f;

// Bake settings in world units, tuned for 1×1 tiles and a hero of radius 0.25. The radius is a
// little under the hero's so that a one-tile bridge keeps a usable lane (the body overhanging a
// drop by a few centimetres reads fine). The climb takes a 0.25 step with margin. Cells of 0.1
// (half the radius, Recast's rule of thumb) put tile edges on cell edges and bake a 10×10 level
// in about 2 ms; 0.05 would cost four times the cells and miss the bake budget. Height cells of
// 0.01 cost the bake nothing and keep the mesh within a centimetre of the tops.
struct NavMeshSettings {
  float agentRadius = 0.2f;  // how far the agent's centre stays from drops and obstacles
  float agentHeight = 1.6f;  // clear space needed above a walkable surface
  float maxClimb = 0.3f;     // the highest step walked up or down
  float maxSlope = 45.f;     // degrees
  float cellSize = 0.1f;     // horizontal size of a bake cell
  float cellHeight = 0.01f;  // vertical size of a bake cell
  // Cells along a side of a mesh tile: 4.8 m, so a piece and the tiles beside it usually
  // touch one or two mesh tiles, while the border every mesh tile is baked with stays small.
  int tileCells = 48;
};

// What a bake or query came to. Callers must look at it: Partial is a normal answer, not an error.
// The details combine as Detour's do: a path cut short by the corner buffer on its way towards a
// point it cannot reach is Truncated and Partial at once. Test a detail with HasNavDetail.
enum class NavStatus : std::uint8_t {
  Complete = 0,         // the query reached its end; a bake produced a mesh (possibly an empty one)
  Partial = 1u << 0,    // the end is off the mesh or cannot be reached: the path goes as close as it can
  Truncated = 1u << 1,  // the corner buffer filled up before the end; the path is good as far as it goes
  Failed = 1u << 2,     // no answer: empty mesh, start off the mesh, bad input or a failed bake; alone
  TruncatedPartial = Partial | Truncated,
};
constexpr NavStatus operator|(NavStatus a, NavStatus b) {
  return static_cast<NavStatus>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
// True when `status` carries `detail` (Partial, Truncated or Failed).
constexpr bool HasNavDetail(NavStatus status, NavStatus detail) {
  return (static_cast<std::uint8_t>(status) & static_cast<std::uint8_t>(detail)) != 0;
}
// "Complete", "Partial", "Truncated", "Truncated, Partial", "Failed".
const char* NavStatusName(NavStatus status);
std::ostream& operator<<(std::ostream& out, NavStatus status);

// A point on the mesh and the polygon it lies in; good until the next bake (see generation()).
struct NavPoint {
  glm::vec3 position{0.f};
  std::uint64_t poly = 0;
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Replaces the mesh. Solids are rasterised, obstacles carve. On Failed the mesh is empty and
  // lastError() says why; a level with nothing walkable is Complete with an empty mesh. Only the
  // tiles whose boxes differ from the last bake are built again; the mesh is the same as a bake
  // from nothing would give.
  [[nodiscard]] NavStatus Bake(std::span<const NavBox> solids, std::span<const NavBox> obstacles,
                               const NavMeshSettings& settings);

  bool empty() const;
  int polyCount() const;
  int tileCount() const;  // mesh tiles with somewhere to walk
  // Mesh tiles built by the last Bake, walkable or not (all of them after a change of settings
  // or a failure).
  int tilesBuiltLastBake() const;
  const NavMeshSettings& settings() const;
  const std::string& lastError() const;
  std::uint32_t generation() const;  // counts bakes; a NavPoint from an older one is stale

  // Straight path from start to end: corners[0] is the start on the mesh, the last corner the
  // end (or the closest point to it that can be reached). Points within about two agent radii
  // of the mesh count as on it; an end further off is taken to the nearest mesh point (Partial).
  [[nodiscard]] NavStatus FindPath(const glm::vec3& start, const glm::vec3& end, std::span<glm::vec3> corners,
                                   int& count);
  [[nodiscard]] NavStatus FindPath(const NavPoint& start, const glm::vec3& end, std::span<glm::vec3> corners,
                                   int& count);
  // The nearest point on the mesh within maxDistance of `point`.
  [[nodiscard]] bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out);
  [[nodiscard]] bool Locate(const glm::vec3& point, float maxDistance, NavPoint& out);
  // Moves `at` toward `target` over the surface, sliding along the mesh edge where it would
  // leave the mesh; the height is set to the surface. False when `at` is stale or off the mesh.
  [[nodiscard]] bool MoveAlongSurface(NavPoint& at, const glm::vec3& target);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hp
