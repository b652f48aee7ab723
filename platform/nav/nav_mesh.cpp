// NavMesh: the Recast bake of boxes into a single-tile Detour navmesh, and the Detour queries on it.
#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace hp {
namespace {

static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "corners are handed to Detour as float triples");

constexpr int kMaxPathPolys = 256;
constexpr int kMaxSearchNodes = 2048;
constexpr int kMaxMoveVisited = 16;
// A single tile's heightfield holds a pointer per cell; past this the level wants tiling.
constexpr long long kMaxCells = 4'000'000;
constexpr unsigned short kWalkFlag = 1;

// Recast reports failures only through its context: keep the first error for lastError().
class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<std::size_t>(len));
  }
};

struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastFree>;

// The 12 triangles of a box over its corner indices, wound so that Recast's normal
// (cross(v1 - v0, v2 - v0)) points out of the box: a rotation keeps that, so one table serves all.
const std::array<int, 36>& BoxTriangles() {
  static const std::array<int, 36> table = [] {
    std::array<int, 36> t{};
    int n = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int side = 0; side < 2; ++side) {
        int quad[4];
        const int bits[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) quad[k] = (side << axis) | (bits[k][0] << u) | (bits[k][1] << v);
        auto local = [](int i) { return glm::vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f); };
        glm::vec3 outward(0.f);
        outward[axis] = side ? 1.f : -1.f;
        const glm::vec3 normal = glm::cross(local(quad[1]) - local(quad[0]), local(quad[2]) - local(quad[0]));
        if (glm::dot(normal, outward) < 0.f) std::swap(quad[1], quad[3]);
        for (int i : {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]}) t[static_cast<std::size_t>(n++)] = i;
      }
    }
    return t;
  }();
  return table;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The outline of a box seen from above (x, z), as a convex polygon.
int FootprintHull(const NavBox& box, float (&out)[8 * 3]) {
  std::array<glm::vec2, 8> pts;
  const auto corners = box.Corners();
  for (std::size_t i = 0; i < 8; ++i) pts[i] = {corners[i].x, corners[i].z};
  std::sort(pts.begin(), pts.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::array<glm::vec2, 16> hull;
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.f) --k;
    hull[k++] = pts[i];
  }
  for (int i = 6, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.f) --k;
    hull[k++] = pts[i];
  }
  const int n = std::min(k - 1, 8);
  for (int i = 0; i < n; ++i) {
    out[i * 3 + 0] = hull[i].x;
    out[i * 3 + 1] = box.center.y;
    out[i * 3 + 2] = hull[i].y;
  }
  return n;
}

// Fills the cells whose centre lies inside an upright box's footprint with one span from its
// bottom to its top. Heights are nudged a twentieth of a cell inward so that a top on a multiple
// of the cell height (as level tops are) is not rounded up a cell by float error.
bool FillUpright(const NavBox& box, const rcConfig& cfg, unsigned char area, rcContext& ctx, rcHeightfield& hf) {
  constexpr float kNudge = 0.05f;
  const glm::quat q = glm::normalize(box.rotation);
  const glm::vec3 ax = q * glm::vec3(1.f, 0.f, 0.f), az = q * glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 h = glm::abs(box.halfExtents);
  const glm::vec3& c = box.center;
  const float ex = std::abs(ax.x) * h.x + std::abs(az.x) * h.z;
  const float ez = std::abs(ax.z) * h.x + std::abs(az.z) * h.z;
  const int x0 = std::max(0, static_cast<int>(std::ceil((c.x - ex - cfg.bmin[0]) / cfg.cs - 0.5f)));
  const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((c.x + ex - cfg.bmin[0]) / cfg.cs - 0.5f)));
  const int z0 = std::max(0, static_cast<int>(std::ceil((c.z - ez - cfg.bmin[2]) / cfg.cs - 0.5f)));
  const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((c.z + ez - cfg.bmin[2]) / cfg.cs - 0.5f)));
  const int bottom = static_cast<int>(std::floor((c.y - h.y - cfg.bmin[1]) / cfg.ch + kNudge));
  const int top = static_cast<int>(std::ceil((c.y + h.y - cfg.bmin[1]) / cfg.ch - kNudge));
  const int smin = std::clamp(bottom, 0, RC_SPAN_MAX_HEIGHT - 1);
  const int smax = std::clamp(top, smin + 1, RC_SPAN_MAX_HEIGHT);
  constexpr float kEdge = 1e-5f;
  for (int z = z0; z <= z1; ++z) {
    const float dz = cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs - c.z;
    for (int x = x0; x <= x1; ++x) {
      const float dx = cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs - c.x;
      if (std::abs(dx * ax.x + dz * ax.z) > h.x + kEdge || std::abs(dx * az.x + dz * az.z) > h.z + kEdge) continue;
      if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area,
                     cfg.walkableClimb))
        return false;
    }
  }
  return true;
}

}  // namespace

bool NavBox::finite() const {
  return Finite(center) && Finite(halfExtents) && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
         std::isfinite(rotation.y) && std::isfinite(rotation.z);
}

std::array<glm::vec3, 8> NavBox::Corners() const {
  std::array<glm::vec3, 8> out;
  const glm::vec3 h = glm::abs(halfExtents);
  const glm::quat q = glm::normalize(rotation);
  for (int i = 0; i < 8; ++i)
    out[static_cast<std::size_t>(i)] =
        center + q * glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  return out;
}

const char* NavStatusName(NavStatus status) {
  switch (status) {
    case NavStatus::Complete:
      return "Complete";
    case NavStatus::Partial:
      return "Partial";
    case NavStatus::Truncated:
      return "Truncated";
    case NavStatus::TruncatedPartial:
      return "Truncated, Partial";
    case NavStatus::Failed:
      return "Failed";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, NavStatus status) { return out << NavStatusName(status); }

struct NavMesh::Impl {
  NavMeshSettings settings;
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query{dtAllocNavMeshQuery()};
  dtQueryFilter filter;
  std::string error;
  std::uint32_t generation = 0;
  int polys = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
  glm::vec3 nearExtents{0.f};
  std::array<dtPolyRef, kMaxPathPolys> path{};
  // Kept between bakes so that a re-bake does not allocate them again.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;

  dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& extents, glm::vec3& onMesh) {
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(&p.x, &extents.x, &filter, &ref, &onMesh.x))) return 0;
    return ref;
  }
  // A search box around `p` big enough to take in the whole mesh.
  glm::vec3 WholeMeshExtents(const glm::vec3& p) const {
    return glm::abs(p - (bmin + bmax) * 0.5f) + (bmax - bmin) * 0.5f + glm::vec3(0.1f);
  }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::empty() const { return !impl_->mesh; }
int NavMesh::polyCount() const { return impl_->polys; }
const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
const std::string& NavMesh::lastError() const { return impl_->error; }
std::uint32_t NavMesh::generation() const { return impl_->generation; }

NavStatus NavMesh::Bake(std::span<const NavBox> solids, std::span<const NavBox> obstacles,
                        const NavMeshSettings& settings) {
  Impl& m = *impl_;
  ++m.generation;
  m.mesh.reset();
  m.polys = 0;
  m.error.clear();
  m.settings = settings;
  auto fail = [&m](std::string why) {
    m.error = "navmesh bake: " + std::move(why);
    return NavStatus::Failed;
  };

  const NavMeshSettings& s = settings;
  const float values[] = {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight};
  if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }) ||
      s.cellSize <= 0.f || s.cellHeight <= 0.f || s.agentHeight <= 0.f || s.agentRadius < 0.f || s.maxClimb < 0.f ||
      s.maxSlope < 0.f || s.maxSlope >= 90.f)
    return fail("settings out of range (cell sizes and agent height must be positive, slope below 90°)");
  // Recast keeps the clear height above a cell in 8 bits.
  if (s.agentHeight / s.cellHeight > 255.f) return fail("agent height is more than 255 cell heights");
  for (std::size_t b = 0; b < solids.size(); ++b)
    if (!solids[b].finite()) return fail("solid box " + std::to_string(b) + " is not finite");
  for (std::size_t b = 0; b < obstacles.size(); ++b)
    if (!obstacles[b].finite()) return fail("obstacle box " + std::to_string(b) + " is not finite");
  if (solids.empty()) return NavStatus::Complete;  // nothing to stand on: an empty mesh

  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const NavBox& box : solids)
    for (const glm::vec3& c : box.Corners()) {
      lo = glm::min(lo, c);
      hi = glm::max(hi, c);
    }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 0.8f;
  // Islands under 0.1 m² are scraps left between obstacles; regions under 1 m² fold into a
  // neighbour. Counted in cells, so that they mean the same at any cell size.
  cfg.minRegionArea = std::max(1, static_cast<int>(std::lround(0.1 / (double(cfg.cs) * cfg.cs))));
  cfg.mergeRegionArea = static_cast<int>(std::lround(1.0 / (double(cfg.cs) * cfg.cs)));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 3.f;  // a step up ramps over no more than ~0.3
  cfg.detailSampleMaxError = cfg.ch;
  // The grid sits on world multiples of the cell size, so that tile edges on those multiples fall
  // on cell edges and moving one box never shifts the grid under the others.
  cfg.bmin[0] = std::floor(lo.x / cfg.cs) * cfg.cs;
  cfg.bmin[1] = std::floor(lo.y / cfg.ch) * cfg.ch - cfg.ch;
  cfg.bmin[2] = std::floor(lo.z / cfg.cs) * cfg.cs;
  cfg.bmax[0] = std::ceil(hi.x / cfg.cs) * cfg.cs;
  cfg.bmax[1] = hi.y + cfg.ch;
  cfg.bmax[2] = std::ceil(hi.z / cfg.cs) * cfg.cs;
  const double cellsX = std::round((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
  const double cellsZ = std::round((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
  if (cellsX * cellsZ > double(kMaxCells))
    return fail("level is " + std::to_string(static_cast<long long>(cellsX)) + "×" +
                std::to_string(static_cast<long long>(cellsZ)) + " cells, too large for one tile at cell size " +
                std::to_string(cfg.cs));
  if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
    return fail("level is too tall for cell height " + std::to_string(cfg.ch));
  cfg.width = std::max(1, static_cast<int>(cellsX));
  cfg.height = std::max(1, static_cast<int>(cellsZ));

  BakeContext ctx;
  auto recastFailed = [&](const char* step) {
    return fail(std::string(step) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError));
  };

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return recastFailed("heightfield");
  // Upright boxes (every tile, turned about y or not) are filled cell by cell: a cell is solid
  // when its centre is inside the footprint. That is several times faster than rasterising
  // their triangles and does not grow the footprint by a cell the way triangle rasterisation
  // does. Tilted boxes (ramps) take the triangle path.
  m.verts.clear();
  m.tris.clear();
  const unsigned char topArea = s.maxSlope > 0.f ? RC_WALKABLE_AREA : RC_NULL_AREA;
  const auto& boxTris = BoxTriangles();
  for (const NavBox& box : solids) {
    const glm::quat q = glm::normalize(box.rotation);
    if ((q * glm::vec3(0.f, 1.f, 0.f)).y > 1.f - 1e-5f) {
      if (!FillUpright(box, cfg, topArea, ctx, *solid)) return recastFailed("rasterise");
      continue;
    }
    const int base = static_cast<int>(m.verts.size() / 3);
    for (const glm::vec3& c : box.Corners()) m.verts.insert(m.verts.end(), {c.x, c.y, c.z});
    for (int i : boxTris) m.tris.push_back(base + i);
  }
  if (!m.tris.empty()) {
    const int nverts = static_cast<int>(m.verts.size() / 3);
    const int ntris = static_cast<int>(m.tris.size() / 3);
    m.areas.assign(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, m.verts.data(), nverts, m.tris.data(), ntris, m.areas.data());
    if (!rcRasterizeTriangles(&ctx, m.verts.data(), nverts, m.tris.data(), m.areas.data(), ntris, *solid,
                              cfg.walkableClimb))
      return recastFailed("rasterise");
  }
  // No ledge filter: it exists to take back the cell that conservative rasterisation adds at
  // every edge, and the erosion below already keeps the agent radius from every drop.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return recastFailed("compact heightfield");
  solid.reset();

  // Carve before eroding: erosion treats carved cells as edges, which grows every obstacle by the
  // agent radius for free. The height range is the space an agent on the surface fills, so an
  // obstacle hanging above head height leaves the floor under it walkable.
  for (const NavBox& obstacle : obstacles) {
    // Grown by half a cell so that the carve (cells whose centre is inside) covers every cell
    // the obstacle touches: the agent then keeps at least its radius from it.
    NavBox o = obstacle;
    o.halfExtents = glm::abs(o.halfExtents) + glm::vec3(0.5f * cfg.cs, 0.f, 0.5f * cfg.cs);
    float poly[8 * 3];
    const int n = FootprintHull(o, poly);
    if (n < 3) continue;
    float lo = o.center.y, hi = o.center.y;
    for (const glm::vec3& c : o.Corners()) {
      lo = std::min(lo, c.y);
      hi = std::max(hi, c.y);
    }
    rcMarkConvexPolyArea(&ctx, poly, n, lo - s.agentHeight, hi, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return recastFailed("erode");
  if (!rcBuildDistanceField(&ctx, *chf)) return recastFailed("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return recastFailed("regions");

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return recastFailed("contours");
  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return recastFailed("polygons");
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return recastFailed("detail mesh");
  if (pmesh->npolys == 0) return NavStatus::Complete;  // solids, but nowhere to stand
  if (pmesh->nverts >= 0xffff) return fail("too many vertices for one tile");

  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("Detour refused the polygon mesh");

  Owned<dtNavMesh> mesh(dtAllocNavMesh());
  if (!mesh) {
    dtFree(data);
    return fail("out of memory");
  }
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("Detour could not load the tile");
  }
  if (!m.query || dtStatusFailed(m.query->init(mesh.get(), kMaxSearchNodes))) return fail("query set-up failed");
  m.mesh = std::move(mesh);
  m.polys = pmesh->npolys;
  m.bmin = {pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]};
  m.bmax = {pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]};
  // Generous enough for an agent standing in the strip the erosion took off an edge.
  const float reach = 2.f * s.agentRadius + s.cellSize;
  m.nearExtents = {reach, std::max(s.maxClimb, 0.5f * s.agentHeight), reach};
  return NavStatus::Complete;
}

NavStatus NavMesh::FindPath(const glm::vec3& start, const glm::vec3& end, std::span<glm::vec3> corners, int& count) {
  count = 0;
  Impl& m = *impl_;
  if (!m.mesh || !Finite(start)) return NavStatus::Failed;
  NavPoint from;
  dtPolyRef ref = m.Nearest(start, m.nearExtents, from.position);
  if (!ref) return NavStatus::Failed;
  from.poly = ref;
  return FindPath(from, end, corners, count);
}

NavStatus NavMesh::FindPath(const NavPoint& start, const glm::vec3& end, std::span<glm::vec3> corners, int& count) {
  count = 0;
  Impl& m = *impl_;
  if (!m.mesh || !Finite(start.position) || !Finite(end)) return NavStatus::Failed;
  const auto startRef = static_cast<dtPolyRef>(start.poly);
  if (!m.mesh->isValidPolyRef(startRef)) return NavStatus::Failed;

  glm::vec3 target;
  bool offMesh = false;
  dtPolyRef endRef = m.Nearest(end, m.nearExtents, target);
  if (!endRef) {
    endRef = m.Nearest(end, m.WholeMeshExtents(end), target);
    offMesh = true;
  }
  if (!endRef) return NavStatus::Failed;

  int npolys = 0;
  const dtStatus found = m.query->findPath(startRef, endRef, &start.position.x, &target.x, &m.filter, m.path.data(),
                                           &npolys, kMaxPathPolys);
  if (dtStatusFailed(found) || npolys == 0) return NavStatus::Failed;
  // Unreachable: Detour aims the straight path at the point of the last polygon nearest the end,
  // so that it stops at the near edge rather than pointing across the gap.
  const bool reached = m.path[static_cast<std::size_t>(npolys - 1)] == endRef;
  const NavStatus partial =
      offMesh || !reached || dtStatusDetail(found, DT_PARTIAL_RESULT) ? NavStatus::Partial : NavStatus::Complete;
  if (corners.empty()) return NavStatus::Truncated | partial;

  const dtStatus straight =
      m.query->findStraightPath(&start.position.x, &target.x, m.path.data(), npolys, &corners.data()->x, nullptr,
                                nullptr, &count, static_cast<int>(corners.size()), 0);
  if (dtStatusFailed(straight) || count == 0) {
    count = 0;
    return NavStatus::Failed;
  }
  // Both details are told: a cut-short path towards an unreachable end is still unreachable.
  if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) return NavStatus::Truncated | partial;
  return partial;
}

bool NavMesh::Locate(const glm::vec3& point, float maxDistance, NavPoint& out) {
  Impl& m = *impl_;
  if (!m.mesh || !Finite(point) || !(maxDistance >= 0.f)) return false;
  const float e = std::max(maxDistance, 1e-3f);
  glm::vec3 onMesh;
  const dtPolyRef ref = m.Nearest(point, glm::vec3(e), onMesh);
  if (!ref || glm::distance(point, onMesh) > maxDistance + 1e-4f) return false;
  out = {onMesh, ref};
  return true;
}

bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out) {
  NavPoint p;
  if (!Locate(point, maxDistance, p)) return false;
  out = p.position;
  return true;
}

bool NavMesh::MoveAlongSurface(NavPoint& at, const glm::vec3& target) {
  Impl& m = *impl_;
  const auto ref = static_cast<dtPolyRef>(at.poly);
  if (!m.mesh || !m.mesh->isValidPolyRef(ref) || !Finite(target)) return false;
  glm::vec3 result;
  dtPolyRef visited[kMaxMoveVisited];
  int nvisited = 0;
  if (dtStatusFailed(m.query->moveAlongSurface(ref, &at.position.x, &target.x, &m.filter, &result.x, visited, &nvisited,
                                               kMaxMoveVisited)) ||
      nvisited == 0)
    return false;
  const dtPolyRef now = visited[nvisited - 1];
  float h = result.y;
  if (dtStatusSucceed(m.query->getPolyHeight(now, &result.x, &h))) result.y = h;
  at = {result, now};
  return true;
}

}  // namespace hp
