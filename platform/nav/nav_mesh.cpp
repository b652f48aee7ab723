// NavMesh: the Recast bake of boxes into a tiled Detour navmesh, and the Detour queries on it.
#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace hp {
namespace {

static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "corners are handed to Detour as float triples");

constexpr int kMaxPathPolys = 256;
constexpr int kMaxSearchNodes = 2048;
constexpr int kMaxMoveVisited = 16;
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

bool NavBoxesNear(const NavBox& a, const NavBox& b, float tolerance) {
  auto near = [tolerance](const glm::vec3& x, const glm::vec3& y) {
    return glm::all(glm::lessThanEqual(glm::abs(x - y), glm::vec3(tolerance)));
  };
  if (!near(a.center, b.center) || !near(a.halfExtents, b.halfExtents)) return false;
  if (a.rotation == b.rotation) return true;
  const glm::quat qa = glm::normalize(a.rotation), qb = glm::normalize(b.rotation);
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 half(0.f);
    half[axis] = std::abs(a.halfExtents[axis]);
    if (!near(qa * half, qb * half)) return false;
  }
  return true;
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

// One tile of the mesh as last built: the boxes that reached it (the tile is a function of them
// and the settings alone) and its place in the Detour mesh.
struct BakedTile {
  std::vector<NavBox> solids, obstacles;
  dtTileRef ref = 0;  // 0: nothing walkable came of it
  int polys = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
};

using TileKey = std::pair<int, int>;  // (x, z) on the tile grid

struct NavMesh::Impl {
  NavMeshSettings settings;
  bool haveSettings = false;
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query{dtAllocNavMeshQuery()};
  dtQueryFilter filter;
  std::string error;
  std::uint32_t generation = 0;
  int polys = 0;
  int builtLastBake = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
  glm::vec3 nearExtents{0.f};
  std::array<dtPolyRef, kMaxPathPolys> path{};
  std::map<TileKey, BakedTile> tiles;

  void Clear() {
    mesh.reset();
    tiles.clear();
    polys = 0;
  }
  bool empty() const { return !mesh || polys == 0; }
  // Detour picks the nearest of the polygons whose bounds meet the search box, however far the
  // polygon itself is: a long polygon of a neighbouring mesh tile would count as under a point
  // in a gap. Only a point on the mesh within the box counts.
  dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& extents, glm::vec3& onMesh) {
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(&p.x, &extents.x, &filter, &ref, &onMesh.x))) return 0;
    if (glm::any(glm::greaterThan(glm::abs(onMesh - p), extents + glm::vec3(1e-4f)))) return 0;
    return ref;
  }
  // A search box around `p` big enough to take in the whole mesh.
  glm::vec3 WholeMeshExtents(const glm::vec3& p) const {
    return glm::abs(p - (bmin + bmax) * 0.5f) + (bmax - bmin) * 0.5f + glm::vec3(0.1f);
  }
};

namespace {

constexpr int kMaxTiles = 4096;         // 12 bits of a polygon reference
constexpr int kMaxPolysPerTile = 1024;  // 10 bits; the salt keeps the other 10

// The part of the tile grid that a box's footprint, grown by `grow`, reaches.
void TileRange(const NavBox& box, float tileWorld, float grow, int& x0, int& z0, int& x1, int& z1) {
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& c : box.Corners()) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  x0 = static_cast<int>(std::floor((lo.x - grow) / tileWorld));
  z0 = static_cast<int>(std::floor((lo.z - grow) / tileWorld));
  x1 = static_cast<int>(std::floor((hi.x + grow) / tileWorld));
  z1 = static_cast<int>(std::floor((hi.z + grow) / tileWorld));
}

// A tile made for the mesh but not in it yet.
struct TileBuild {
  NavStatus status = NavStatus::Complete;
  std::string why;                // for a failure
  unsigned char* data = nullptr;  // Detour's tile data, ours until the mesh takes it; none: nothing walkable
  int size = 0;
  int polys = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
};

struct TileJob {
  TileKey key;
  BakedTile* want = nullptr;  // the boxes that reach it
  TileBuild built;
};

NavStatus BuildTileData(const TileKey& key, const BakedTile& tile, const NavMeshSettings& s, TileBuild& out);

// A few threads that help a bake build its tiles: a piece that settles where four or six mesh
// tiles meet would otherwise cost their builds one after another in the frame it lands. The
// baking thread takes tiles too, so a bake is never slower than alone when the helpers are slow
// to wake (a busy machine). Started at the first bake of several tiles, stopped at exit.
class NavTileHelpers {
 public:
  static NavTileHelpers& Get() {
    static NavTileHelpers helpers;
    return helpers;
  }
  NavTileHelpers(const NavTileHelpers&) = delete;
  NavTileHelpers& operator=(const NavTileHelpers&) = delete;

  // Calls work(i) for every i below count, here and on the helpers; returns when all are done.
  void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count > 1) Start();
    if (count <= 1 || threads_.empty()) {
      for (std::size_t i = 0; i < count; ++i) work(i);
      return;
    }
    std::lock_guard oneAtATime(run_);
    {
      std::lock_guard guard(lock_);
      work_ = &work;
      count_ = count;
      next_ = 0;
      ++batch_;
    }
    wake_.notify_all();
    Drain(work, count);
    std::unique_lock guard(lock_);
    work_ = nullptr;  // a helper waking only now has nothing left to join
    done_.wait(guard, [this] { return busy_ == 0; });
  }

 private:
  NavTileHelpers() = default;
  ~NavTileHelpers() {
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Start() {
    std::lock_guard oneAtATime(run_);
    if (started_) return;
    started_ = true;
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned helpers = cores > 1 ? std::min(cores - 1, 3u) : 0u;
    try {
      for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      // No threads to be had: the baking thread builds every tile itself.
    }
  }

  void Drain(const std::function<void(std::size_t)>& work, std::size_t count) {
    for (std::size_t i = next_++; i < count; i = next_++) work(i);
  }

  void Help() {
    std::unique_lock guard(lock_);
    std::uint64_t seen = 0;
    for (;;) {
      wake_.wait(guard, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
      if (!work_) continue;
      const std::function<void(std::size_t)>& work = *work_;
      const std::size_t count = count_;
      ++busy_;
      guard.unlock();
      Drain(work, count);
      guard.lock();
      if (--busy_ == 0) done_.notify_all();
    }
  }

  std::mutex run_;  // one batch at a time, and the start
  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  bool started_ = false;
  bool stop_ = false;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t busy_ = 0;  // helpers inside the current batch
  std::uint64_t batch_ = 0;
};

void RunTileJobs(std::vector<TileJob>& jobs, const NavMeshSettings& settings) {
  NavTileHelpers::Get().Run(jobs.size(), [&jobs, &settings](std::size_t i) {
    TileJob& job = jobs[i];
    try {
      job.built.status = BuildTileData(job.key, *job.want, settings, job.built);
    } catch (const std::exception& e) {
      job.built.status = NavStatus::Failed;
      job.built.why = e.what();
    }
    if (job.built.status == NavStatus::Failed && job.built.data) {
      dtFree(job.built.data);
      job.built.data = nullptr;
    }
  });
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::empty() const { return impl_->empty(); }
int NavMesh::polyCount() const { return impl_->polys; }
int NavMesh::tileCount() const {
  int n = 0;
  for (const auto& [key, tile] : impl_->tiles) n += tile.ref != 0;
  return n;
}
int NavMesh::tilesBuiltLastBake() const { return impl_->builtLastBake; }
const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
const std::string& NavMesh::lastError() const { return impl_->error; }
std::uint32_t NavMesh::generation() const { return impl_->generation; }

NavStatus NavMesh::Bake(std::span<const NavBox> solids, std::span<const NavBox> obstacles,
                        const NavMeshSettings& settings) {
  Impl& m = *impl_;
  ++m.generation;
  m.error.clear();
  m.builtLastBake = 0;
  auto fail = [&m](std::string why) {
    m.Clear();
    m.error = "navmesh bake: " + std::move(why);
    return NavStatus::Failed;
  };

  const NavMeshSettings& s = settings;
  const float values[] = {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight};
  if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }) ||
      s.cellSize <= 0.f || s.cellHeight <= 0.f || s.agentHeight <= 0.f || s.agentRadius < 0.f || s.maxClimb < 0.f ||
      s.maxSlope < 0.f || s.maxSlope >= 90.f || s.tileCells < 8 || s.tileCells > 1024)
    return fail(
        "settings out of range (cell sizes and agent height must be positive, slope below 90°, 8 to 1024 cells a "
        "tile)");
  // Recast keeps the clear height above a cell in 8 bits.
  if (s.agentHeight / s.cellHeight > 255.f) return fail("agent height is more than 255 cell heights");
  for (std::size_t b = 0; b < solids.size(); ++b)
    if (!solids[b].finite()) return fail("solid box " + std::to_string(b) + " is not finite");
  for (std::size_t b = 0; b < obstacles.size(); ++b)
    if (!obstacles[b].finite()) return fail("obstacle box " + std::to_string(b) + " is not finite");

  const bool sameSettings = m.haveSettings && std::memcmp(&m.settings, &s, sizeof s) == 0;
  if (!sameSettings || !m.mesh) m.Clear();
  m.settings = s;
  m.haveSettings = true;

  // Which boxes reach which tile: a tile is baked with a border of the agent radius and three
  // cells round it, and an obstacle carves half a cell beyond its footprint.
  const float tileWorld = static_cast<float>(s.tileCells) * s.cellSize;
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  const float border = static_cast<float>(walkableRadius + 3) * s.cellSize;
  std::map<TileKey, BakedTile> wanted;
  auto spread = [&](std::span<const NavBox> boxes, float grow, bool solid) -> bool {
    for (const NavBox& box : boxes) {
      int x0, z0, x1, z1;
      TileRange(box, tileWorld, border + grow, x0, z0, x1, z1);
      if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxTiles) return false;
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          // Obstacles only matter where there is something to carve.
          if (!solid && !wanted.count({x, z})) continue;
          (solid ? wanted[{x, z}].solids : wanted[{x, z}].obstacles).push_back(box);
        }
    }
    return wanted.size() <= static_cast<std::size_t>(kMaxTiles);
  };
  if (!spread(solids, 0.f, true) || !spread(obstacles, s.cellSize, false))
    return fail("level spans more than " + std::to_string(kMaxTiles) + " tiles of " + std::to_string(tileWorld) + " m");

  if (!m.mesh && !wanted.empty()) {
    Owned<dtNavMesh> mesh(dtAllocNavMesh());
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = 0.f;
    params.tileWidth = params.tileHeight = tileWorld;
    params.maxTiles = kMaxTiles;
    params.maxPolys = kMaxPolysPerTile;
    if (!mesh || dtStatusFailed(mesh->init(&params))) return fail("Detour could not set up the tiled mesh");
    if (!m.query || dtStatusFailed(m.query->init(mesh.get(), kMaxSearchNodes))) return fail("query set-up failed");
    m.mesh = std::move(mesh);
  }

  // Tiles nothing reaches any more go; tiles whose boxes changed are built again.
  for (auto it = m.tiles.begin(); it != m.tiles.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.ref) m.mesh->removeTile(it->second.ref, nullptr, nullptr);
    it = m.tiles.erase(it);
  }
  // The tiles to build again are made side by side (each is a function of its own boxes), then
  // swapped into the mesh one after another in grid order, as a bake of one tile at a time
  // would, so that the mesh's tile slots and polygon references come out the same.
  std::vector<TileJob> jobs;
  for (auto& [key, want] : wanted) {
    auto have = m.tiles.find(key);
    if (have != m.tiles.end() && have->second.solids == want.solids && have->second.obstacles == want.obstacles)
      continue;
    jobs.push_back({key, &want, {}});
  }
  RunTileJobs(jobs, s);
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    TileJob& job = jobs[j];
    auto have = m.tiles.find(job.key);
    if (have != m.tiles.end() && have->second.ref) m.mesh->removeTile(have->second.ref, nullptr, nullptr);
    BakedTile& tile = m.tiles[job.key];
    tile.solids = std::move(job.want->solids);
    tile.obstacles = std::move(job.want->obstacles);
    tile.ref = 0;
    tile.polys = 0;
    ++m.builtLastBake;
    TileBuild& built = job.built;
    if (built.status == NavStatus::Failed) {
      for (std::size_t rest = j + 1; rest < jobs.size(); ++rest) dtFree(jobs[rest].built.data);
      return fail(built.why);
    }
    if (!built.data) continue;
    dtTileRef ref = 0;
    if (dtStatusFailed(m.mesh->addTile(built.data, built.size, DT_TILE_FREE_DATA, 0, &ref))) {
      for (std::size_t rest = j; rest < jobs.size(); ++rest) dtFree(jobs[rest].built.data);
      return fail("Detour could not load a tile");
    }
    tile.ref = ref;
    tile.polys = built.polys;
    tile.bmin = built.bmin;
    tile.bmax = built.bmax;
  }

  m.polys = 0;
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const auto& [key, tile] : m.tiles) {
    if (!tile.ref) continue;
    m.polys += tile.polys;
    lo = glm::min(lo, tile.bmin);
    hi = glm::max(hi, tile.bmax);
  }
  if (m.polys == 0) {
    m.bmin = m.bmax = glm::vec3(0.f);
  } else {
    m.bmin = lo;
    m.bmax = hi;
  }
  // Generous enough for an agent standing in the strip the erosion took off an edge.
  const float reach = 2.f * s.agentRadius + s.cellSize;
  m.nearExtents = {reach, std::max(s.maxClimb, 0.5f * s.agentHeight), reach};
  return NavStatus::Complete;
}

namespace {

NavStatus BuildTileData(const TileKey& key, const BakedTile& tile, const NavMeshSettings& s, TileBuild& out) {
  auto fail = [&out](std::string reason) {
    out.why = std::move(reason);
    return NavStatus::Failed;
  };
  if (tile.solids.empty()) return NavStatus::Complete;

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
  // neighbour. Counted in cells, so that they mean the same at any cell size. Recast keeps
  // regions that touch a tile's border whatever their size, so an island cut by a tile edge
  // is judged whole.
  cfg.minRegionArea = std::max(1, static_cast<int>(std::lround(0.1 / (double(cfg.cs) * cfg.cs))));
  cfg.mergeRegionArea = static_cast<int>(std::lround(1.0 / (double(cfg.cs) * cfg.cs)));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 3.f;  // a step up ramps over no more than ~0.3
  cfg.detailSampleMaxError = cfg.ch;
  cfg.tileSize = s.tileCells;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + 2 * cfg.borderSize;
  cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  // The grid sits on world multiples of the cell size, so that tile edges on those multiples fall
  // on cell edges and moving one box never shifts the grid under the others.
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  float lowY = std::numeric_limits<float>::max(), highY = std::numeric_limits<float>::lowest();
  for (const NavBox& box : tile.solids)
    for (const glm::vec3& c : box.Corners()) {
      lowY = std::min(lowY, c.y);
      highY = std::max(highY, c.y);
    }
  cfg.bmin[0] = static_cast<float>(key.first) * tileWorld - pad;
  cfg.bmin[1] = std::floor(lowY / cfg.ch) * cfg.ch - cfg.ch;
  cfg.bmin[2] = static_cast<float>(key.second) * tileWorld - pad;
  cfg.bmax[0] = static_cast<float>(key.first + 1) * tileWorld + pad;
  cfg.bmax[1] = highY + cfg.ch;
  cfg.bmax[2] = static_cast<float>(key.second + 1) * tileWorld + pad;
  if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
    return fail("level is too tall for cell height " + std::to_string(cfg.ch));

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
  // Kept per thread between tiles so that a re-bake does not allocate them again.
  thread_local std::vector<float> verts;
  thread_local std::vector<int> tris;
  thread_local std::vector<unsigned char> areas;
  verts.clear();
  tris.clear();
  const unsigned char topArea = s.maxSlope > 0.f ? RC_WALKABLE_AREA : RC_NULL_AREA;
  const auto& boxTris = BoxTriangles();
  for (const NavBox& box : tile.solids) {
    const glm::quat q = glm::normalize(box.rotation);
    if ((q * glm::vec3(0.f, 1.f, 0.f)).y > 1.f - 1e-5f) {
      if (!FillUpright(box, cfg, topArea, ctx, *solid)) return recastFailed("rasterise");
      continue;
    }
    const int base = static_cast<int>(verts.size() / 3);
    for (const glm::vec3& c : box.Corners()) verts.insert(verts.end(), {c.x, c.y, c.z});
    for (int i : boxTris) tris.push_back(base + i);
  }
  if (!tris.empty()) {
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    areas.assign(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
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
  for (const NavBox& obstacle : tile.obstacles) {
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
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return recastFailed("regions");

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return recastFailed("contours");
  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return recastFailed("polygons");
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return recastFailed("detail mesh");
  if (pmesh->npolys == 0) return NavStatus::Complete;  // solids, but nowhere to stand here
  if (pmesh->nverts >= 0xffff) return fail("too many vertices in one tile");
  if (pmesh->npolys > kMaxPolysPerTile) return fail("too many polygons in one tile");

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
  params.tileX = key.first;
  params.tileY = key.second;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("Detour refused the polygon mesh");
  out.data = data;
  out.size = size;
  out.polys = pmesh->npolys;
  out.bmin = {pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]};
  out.bmax = {pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]};
  return NavStatus::Complete;
}

}  // namespace

NavStatus NavMesh::FindPath(const glm::vec3& start, const glm::vec3& end, std::span<glm::vec3> corners, int& count) {
  count = 0;
  Impl& m = *impl_;
  if (m.empty() || !Finite(start)) return NavStatus::Failed;
  NavPoint from;
  dtPolyRef ref = m.Nearest(start, m.nearExtents, from.position);
  if (!ref) return NavStatus::Failed;
  from.poly = ref;
  return FindPath(from, end, corners, count);
}

NavStatus NavMesh::FindPath(const NavPoint& start, const glm::vec3& end, std::span<glm::vec3> corners, int& count) {
  count = 0;
  Impl& m = *impl_;
  if (m.empty() || !Finite(start.position) || !Finite(end)) return NavStatus::Failed;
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
  dtStatus found = m.query->findPath(startRef, endRef, &start.position.x, &target.x, &m.filter, m.path.data(), &npolys,
                                     kMaxPathPolys);
  if (dtStatusFailed(found) || npolys == 0) return NavStatus::Failed;
  // Unreachable: the way goes to the reachable point nearest the end. Detour's partial path
  // stops in the polygon whose entry point came nearest, which depends on how the mesh happens
  // to be cut into polygons (and tiles); so every polygon the search reached is asked for its
  // point nearest the end, and the way is found again to the best of them. The straight path
  // then stops at the near edge rather than pointing across the gap.
  const bool reached = m.path[static_cast<std::size_t>(npolys - 1)] == endRef;
  if (!reached && !dtStatusDetail(found, DT_OUT_OF_NODES)) {
    const dtNodePool* pool = m.query->getNodePool();
    dtPolyRef best = 0;
    glm::vec3 bestPoint(0.f);
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 1; pool && i <= pool->getNodeCount(); ++i) {
      const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned>(i));
      if (!node || !node->id || !(node->flags & (DT_NODE_OPEN | DT_NODE_CLOSED))) continue;
      glm::vec3 p;
      if (dtStatusFailed(m.query->closestPointOnPoly(node->id, &end.x, &p.x, nullptr))) continue;
      if (const float d = glm::distance(p, end); d < bestDistance) {
        bestDistance = d;
        best = node->id;
        bestPoint = p;
      }
    }
    if (best) {
      int n = 0;
      const dtStatus again = m.query->findPath(startRef, best, &start.position.x, &bestPoint.x, &m.filter,
                                               m.path.data(), &n, kMaxPathPolys);
      if (dtStatusSucceed(again) && n > 0 && m.path[static_cast<std::size_t>(n - 1)] == best) {
        npolys = n;
        found = again;
        target = bestPoint;
      } else {
        // The search state is gone: the first answer stands.
        found = m.query->findPath(startRef, endRef, &start.position.x, &target.x, &m.filter, m.path.data(), &npolys,
                                  kMaxPathPolys);
        if (dtStatusFailed(found) || npolys == 0) return NavStatus::Failed;
      }
    }
  }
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
  if (m.empty() || !Finite(point) || !(maxDistance >= 0.f)) return false;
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
  if (m.empty() || !m.mesh->isValidPolyRef(ref) || !Finite(target)) return false;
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
