// The navmesh core on its own: baking boxes, paths around gaps and obstacles, partial and failed
// queries, and the numbers a level maker relies on (steps, gaps, slopes, headroom).
#include "platform/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>

#include "tests/nav/nav_diorama.h"

namespace hp {
namespace {

using navtest::Tile;

// Taken from default-constructed settings, the same ones Baked() uses when a test passes none, so
// the expected edges move with the default radius.
constexpr float kRadius = NavMeshSettings{}.agentRadius;

using navtest::Show;

std::string Show(std::span<const glm::vec3> corners) {
  std::string s;
  for (const glm::vec3& c : corners) s += Show(c) + " ";
  return s;
}

// Calls `fn` at points every 2 cm along the path's segments.
void Walk(std::span<const glm::vec3> corners, const std::function<void(const glm::vec3&)>& fn) {
  // Written as i + 1 < size() because size() - 1 would wrap round on an empty path. With no
  // corners or only one, `fn` is not called at all, so a test that puts its checks in `fn` must
  // also check that there is a path.
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const float length = glm::distance(corners[i], corners[i + 1]);
    // At least one step, so that two equal corners do not divide zero by zero below. A segment of
    // 0.05 gives ceil(2.5) = 3 steps and four points about 1.7 cm apart. Both ends are included,
    // so a corner shared by two segments is visited twice.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.02f)));
    for (int k = 0; k <= steps; ++k) fn(glm::mix(corners[i], corners[i + 1], static_cast<float>(k) / steps));
  }
}

// Over a tile, with ground all around within nearly the agent radius: what the mesh promises.
bool Standable(const std::vector<Tile>& tiles, const glm::vec3& p) {
  // The 3 cm taken off the radius is slack for a mesh edge that does not fall exactly one radius
  // from the tile's edge.
  const float r = kRadius - 0.03f;
  // Eight points on a circle, 45° apart, stand for the agent's rim. TileAt counts a tile's borders
  // as part of it, so a point on the seam of two tiles passes. Height plays no part here: only x
  // and z are looked up.
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * 0.25f * 3.14159265f;
    if (!navtest::TileAt(tiles, p.x + r * std::cos(a), p.z + r * std::sin(a))) return false;
  }
  return navtest::TileAt(tiles, p.x, p.z) != nullptr;
}

struct Path {
  NavStatus status = NavStatus::Failed;
  std::vector<glm::vec3> corners;
};

// Runs a query with a buffer of `capacity` corners and trims it to what was written. The count
// starts at -1 and is clamped to zero, so a query that left it alone would give an empty path and
// not a huge resize.
Path FindPath(NavMesh& mesh, const glm::vec3& from, const glm::vec3& to, std::size_t capacity = 64) {
  Path p;
  p.corners.resize(capacity);
  int count = -1;
  p.status = mesh.FindPath(from, to, p.corners, count);
  p.corners.resize(static_cast<std::size_t>(std::max(count, 0)));
  return p;
}

// Bakes and expects success, returning the same mesh. The check is an EXPECT because gtest's
// ASSERT macros need a void function; after a failure the test therefore goes on with whatever
// mesh is there. Calling it again on one mesh is a re-bake, which several tests below depend on.
NavMesh& Baked(NavMesh& mesh, std::span<const NavBox> solids, std::span<const NavBox> obstacles = {},
               const NavMeshSettings& settings = {}) {
  const NavStatus status = mesh.Bake(solids, obstacles, settings);
  EXPECT_EQ(status, NavStatus::Complete) << mesh.lastError();
  return mesh;
}

// Takes full sizes and halves them, since NavBox holds half extents; the yaw turns the box about
// the vertical axis through its centre.
NavBox Box(const glm::vec3& center, const glm::vec3& size, float yawDegrees = 0.f) {
  NavBox b;
  b.center = center;
  b.halfExtents = size * 0.5f;
  b.rotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.f, 1.f, 0.f));
  return b;
}

// Bakes the bridged diorama anew for each test and keeps the tile list it was made from, so
// results can be held against the tiles themselves and not against the mesh's own idea of them.
struct NavDiorama : ::testing::Test {
  void SetUp() override { Baked(mesh, navtest::DioramaBoxes()); }
  std::vector<Tile> tiles = navtest::DioramaTiles();
  NavMesh mesh;
};

TEST_F(NavDiorama, MeshLiesOnTheTileTopsAndNotOverTheGap) {
  EXPECT_FALSE(mesh.empty());
  EXPECT_GT(mesh.polyCount(), 0);
  struct Case {
    glm::vec3 probe;
    bool found;
    glm::vec3 expected;
  } cases[] = {
      {{1.5f, 0.3f, 1.5f}, true, {1.5f, 0.f, 1.5f}},
      {{8.5f, 0.3f, 1.5f}, true, {8.5f, 0.25f, 1.5f}},  // raised tile, height exact
      {{5.5f, 0.3f, 8.5f}, true, {5.5f, 0.f, 8.5f}},    // the bridge
      {{0.05f, 0.f, 5.f}, true, {kRadius, 0.f, 5.f}},   // the mesh keeps the radius from the edge
      {{5.5f, 0.f, 4.5f}, false, {}},                   // middle of the gap
      {{1.5f, 3.f, 1.5f}, false, {}},                   // too high above the floor
  };
  // Each probe reaches 0.5. The middle of the gap is 1.5 from the tiles on either side and the
  // high probe is 3 above the floor, so both must miss, while 0.3 above a floor must still hit.
  for (const Case& c : cases) {
    glm::vec3 out;
    const bool found = mesh.SamplePosition(c.probe, 0.5f, out);
    // Stops on a mismatch, because `out` is only worth reading when the sample was found and a
    // place was expected.
    ASSERT_EQ(found, c.found) << Show(c.probe);
    if (found) {
      EXPECT_LT(glm::distance(out, c.expected), 0.011f) << Show(c.probe) << " -> " << Show(out);
    }
  }
}

TEST_F(NavDiorama, BenchPathIsCompleteAndCrossesOnTheBridgeRow) {
  const glm::vec3 from{0.5f, 0.f, 0.5f}, to{9.5f, 0.25f, 0.5f};
  const Path p = FindPath(mesh, from, to);
  ASSERT_EQ(p.status, NavStatus::Complete) << Show(p.corners);
  // The straight line from start to end runs over the gap, so a way round by the bridge needs at
  // least one corner between its two ends.
  ASSERT_GE(p.corners.size(), 3u);
  EXPECT_LT(glm::distance(p.corners.front(), from), 0.011f);
  EXPECT_LT(glm::distance(p.corners.back(), to), 0.011f);
  // Guards against an empty check: the lane test below runs only for points with x between 4 and
  // 7, and would pass unnoticed if the path had none there.
  bool crossed = false;
  Walk(p.corners, [&](const glm::vec3& q) {
    if (q.x > 4.f && q.x < 7.f) {
      crossed = true;
      // The bridge row covers z from 8 to 9, and the agent's centre must stay a radius inside both
      // edges, give or take 3 cm.
      EXPECT_TRUE(q.z >= 8.f + kRadius - 0.03f && q.z <= 9.f - kRadius + 0.03f) << "off the bridge lane at " << Show(q);
    }
    EXPECT_TRUE(Standable(tiles, q)) << Show(q) << " on " << Show(p.corners);
  });
  EXPECT_TRUE(crossed);
}

TEST_F(NavDiorama, PathsStayOverTilesWithRoomForTheAgent) {
  struct Case {
    glm::vec3 from, to;
  } cases[] = {
      {{0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}},  // over the bridge and up the step
      {{9.5f, 0.25f, 0.5f}, {0.5f, 0.f, 0.5f}},  // and back down
      {{3.5f, 0.f, 0.5f}, {7.5f, 0.25f, 0.5f}},  // just across the gap: the long way round
      {{2.f, 0.f, 9.5f}, {8.f, 0.f, 3.5f}},     {{0.5f, 0.f, 9.5f}, {3.5f, 0.f, 0.5f}},  // within one side: straight
      {{7.5f, 0.f, 9.5f}, {9.5f, 0.25f, 2.f}},
  };
  for (const Case& c : cases) {
    const Path p = FindPath(mesh, c.from, c.to);
    ASSERT_EQ(p.status, NavStatus::Complete) << Show(c.from) << " to " << Show(c.to);
    EXPECT_LT(navtest::TileAt(tiles, c.to.x, c.to.z) ? glm::distance(p.corners.back(), c.to) : 0.f, 0.011f);
    Walk(p.corners,
         [&](const glm::vec3& q) { EXPECT_TRUE(Standable(tiles, q)) << Show(q) << " on " << Show(p.corners); });
  }
}

TEST_F(NavDiorama, StartOffTheMeshFails) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const glm::vec3& start :
       {glm::vec3(5.5f, 0.f, 4.5f), glm::vec3(1.5f, -4.f, 1.5f), glm::vec3(-3.f, 0.f, 5.f), glm::vec3(nan, 0.f, 1.f)}) {
    std::vector<glm::vec3> corners(8, glm::vec3(7.f));
    // Starts at -1 so that the check for 0 shows the failing query wrote the count itself. The
    // starts lie in the gap, far below the floor, outside the level and at no number at all; the
    // last must fail like the rest.
    int count = -1;
    EXPECT_EQ(mesh.FindPath(start, {1.5f, 0.f, 1.5f}, corners, count), NavStatus::Failed) << Show(start);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(NavDiorama, ShortCornerBufferGivesTheFirstCornersAndSaysSo) {
  const Path whole = FindPath(mesh, {0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f});
  // The whole path must have at least four corners, or a buffer of three would not cut it short
  // and the checks below would prove nothing.
  ASSERT_GE(whole.corners.size(), 4u);
  const Path cut = FindPath(mesh, {0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}, 3);
  EXPECT_EQ(cut.status, NavStatus::Truncated);
  ASSERT_EQ(cut.corners.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(glm::distance(cut.corners[i], whole.corners[i]), 1e-4f);
  // No room at all is still a cut path and not a failed one: both ends are on the mesh and a way
  // exists.
  EXPECT_EQ(FindPath(mesh, {0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}, 0).status, NavStatus::Truncated);
}

// A path cut short on its way to a point it cannot reach says both: the truncation does not hide
// that the end is out of reach, nor the reverse.
TEST(NavPartial, ACutShortPathToAnUnreachableEndIsTruncatedAndPartial) {
  NavMesh unbridged;
  Baked(unbridged, navtest::DioramaBoxes(false));
  const Path whole = FindPath(unbridged, {1.5f, 0.f, 1.5f}, {8.5f, 0.f, 5.f});
  ASSERT_EQ(whole.status, NavStatus::Partial);
  // At least two corners, so that the capacity of 1 below really is too small.
  ASSERT_GE(whole.corners.size(), 2u);
  struct Case {
    glm::vec3 to;
    std::size_t capacity;
    NavStatus want;
  } cases[] = {
      {{8.5f, 0.f, 5.f}, 1, NavStatus::Truncated | NavStatus::Partial},
      {{8.5f, 0.f, 5.f}, 0, NavStatus::Truncated | NavStatus::Partial},
      {{8.5f, 0.f, 5.f}, 64, NavStatus::Partial},
      {{2.5f, 0.f, 1.5f}, 0, NavStatus::Truncated},  // reachable: truncated alone
  };
  // The two facts are separate bits of the status. Each is compared as part of the whole value and
  // then through HasNavDetail, which must pick one out whether or not the other is set.
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.to) + " with room for " + std::to_string(c.capacity));
    const NavStatus got = FindPath(unbridged, {1.5f, 0.f, 1.5f}, c.to, c.capacity).status;
    EXPECT_EQ(got, c.want) << NavStatusName(got);
    EXPECT_EQ(HasNavDetail(got, NavStatus::Partial), HasNavDetail(c.want, NavStatus::Partial));
    EXPECT_EQ(HasNavDetail(got, NavStatus::Truncated), HasNavDetail(c.want, NavStatus::Truncated));
  }
  EXPECT_STREQ(NavStatusName(NavStatus::Truncated | NavStatus::Partial), "Truncated, Partial");
}

// When the end cannot be reached, the path must still lead to the reachable point nearest to it.
// From the left bank without a bridge that is the edge at x = 4 less the radius, at the
// destination's own z. With the bridge, x = 5.2 in the gap is still nearer to the left edge (1.2)
// than to the right one (1.8).
TEST(NavPartial, UnreachableDestinationEndsAsCloseAsTheMeshAllows) {
  NavMesh bridged, unbridged;
  Baked(bridged, navtest::DioramaBoxes(true));
  Baked(unbridged, navtest::DioramaBoxes(false));
  const float nearEdge = 4.f - kRadius;
  struct Case {
    const char* what;
    // A reference and not a copy, so the address comparison further down can tell which of the two
    // meshes a case uses.
    NavMesh& mesh;
    glm::vec3 to, end;
  } cases[] = {
      {"across an unbridged gap", unbridged, {8.5f, 0.f, 5.f}, {nearEdge, 0.f, 5.f}},
      {"up on the far raised tiles", unbridged, {8.5f, 0.25f, 1.5f}, {nearEdge, 0.f, 1.5f}},
      {"in the gap itself", unbridged, {5.5f, 0.f, 5.f}, {nearEdge, 0.f, 5.f}},
      {"in the gap, bridge or not", bridged, {5.2f, 0.f, 5.f}, {nearEdge, 0.f, 5.f}},
      {"beyond the level", bridged, {20.f, 0.f, 5.f}, {10.f - kRadius, 0.f, 5.f}},
  };
  const std::vector<Tile> tiles = navtest::DioramaTiles(false);
  for (const Case& c : cases) {
    const Path p = FindPath(c.mesh, {1.5f, 0.f, 4.f}, c.to);
    EXPECT_EQ(p.status, NavStatus::Partial) << c.what;
    ASSERT_FALSE(p.corners.empty()) << c.what;
    EXPECT_LT(navtest::Flat(p.corners.back(), c.end), 0.06f) << c.what << ": ends at " << Show(p.corners.back());
    // Only the unbridged mesh is held against these tiles, which have no bridge. The path toward x
    // = 20 crosses on the bridge row and would wrongly count as over the gap.
    if (&c.mesh == &unbridged) {
      Walk(p.corners, [&](const glm::vec3& q) { EXPECT_TRUE(Standable(tiles, q)) << c.what << " " << Show(q); });
    }
  }
}

// A clear field, to see obstacles bend paths.
std::vector<NavBox> Field() {
  std::vector<Tile> tiles;
  // Six wide and ten deep, all at height 0. The path at x = 3 runs up the middle, and a crate
  // covering x from 2 to 4 leaves two units free on each side.
  for (int z = 0; z < 10; ++z)
    for (int x = 0; x < 6; ++x) tiles.push_back({x, z, 0.f});
  return navtest::Boxes(tiles);
}

// Horizontal distance from p to an obstacle's footprint (negative inside).
float Clearance(const NavBox& box, const glm::vec3& p) {
  // Turning the offset back by the box's rotation lets a yawed crate be measured as an upright
  // rectangle.
  const glm::vec3 local = glm::inverse(box.rotation) * (p - box.center);
  const glm::vec2 d = glm::abs(glm::vec2(local.x, local.z)) - glm::vec2(box.halfExtents.x, box.halfExtents.z);
  // The first term is the distance from outside, the second the depth inside; one of them is zero.
  // With half extents 1 and 0.5, a point at (1.3, 0.9) is 0.3 and 0.4 beyond them, so 0.5 away; a
  // point at (0.8, 0) gives -0.2, its depth from the nearest side.
  return glm::length(glm::max(d, glm::vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f);
}

TEST(NavObstacle, CarvedPathKeepsTheRadiusAwayAndClearingRestoresIt) {
  const glm::vec3 from{3.f, 0.f, 1.f}, to{3.f, 0.f, 9.f};
  const std::vector<NavBox> field = Field();
  // All three stand across the straight line at x = 3: a wide crate, one turned by 45° and a post
  // only 10 cm thick, which must not slip through the bake unnoticed.
  for (const NavBox& crate : {Box({3.f, 0.5f, 5.f}, {2.f, 1.f, 1.f}), Box({3.2f, 0.5f, 5.f}, {2.f, 1.f, 1.f}, 45.f),
                              Box({3.f, 0.5f, 5.f}, {0.1f, 1.f, 0.1f})}) {
    NavMesh mesh;
    Baked(mesh, field);
    const Path open = FindPath(mesh, from, to);
    ASSERT_EQ(open.status, NavStatus::Complete);
    EXPECT_EQ(open.corners.size(), 2u) << "a clear field is crossed in a straight line";

    Baked(mesh, field, std::span(&crate, 1));
    const Path around = FindPath(mesh, from, to);
    ASSERT_EQ(around.status, NavStatus::Complete) << Show(crate.center);
    EXPECT_GT(around.corners.size(), 2u);
    Walk(around.corners, [&](const glm::vec3& q) {
      EXPECT_GE(Clearance(crate, q), kRadius - 0.01f) << Show(q) << " on " << Show(around.corners);
    });

    // The same mesh is baked again without the crate, so the hole must close even though the
    // ground itself has not changed.
    Baked(mesh, field);
    EXPECT_EQ(FindPath(mesh, from, to).corners.size(), 2u);
  }
}

TEST(NavObstacle, CarvesOnlyWhereItMeetsTheAgentFromFeetToHead) {
  // An obstacle on the bridge cuts the only way across, unless it is out of the agent's way.
  struct Case {
    const char* what;
    float bottom, top;
    NavStatus status;
  } cases[] = {
      {"standing on the bridge", 0.f, 1.f, NavStatus::Partial},
      {"sunk into it, poking up", -0.5f, 0.05f, NavStatus::Partial},
      {"at head height", 1.2f, 2.f, NavStatus::Partial},
      {"above the head", 1.7f, 2.5f, NavStatus::Complete},
      {"below the bridge", -2.f, -0.5f, NavStatus::Complete},
  };
  for (const Case& c : cases) {
    NavMesh mesh;
    // The box spans the case's bottom to top: -0.5 to 0.05 gives a centre at -0.225 and a height
    // of 0.55. In z it covers 7.9 to 9.1, more than the bridge row, so there is no squeezing past.
    // Poking up by 5 cm is enough to cut the way, although a solid step of that height would be
    // walked.
    const NavBox crate = Box({5.5f, (c.bottom + c.top) * 0.5f, 8.5f}, {0.6f, c.top - c.bottom, 1.2f});
    Baked(mesh, navtest::DioramaBoxes(), std::span(&crate, 1));
    EXPECT_EQ(FindPath(mesh, {0.5f, 0.f, 0.5f}, {9.5f, 0.25f, 0.5f}).status, c.status) << c.what;
  }
}

// Two tiles side by side; the second one moved by `rise` and `gap`.
NavStatus AcrossTwoTiles(float rise, float gap) {
  NavMesh mesh;
  // The first tile has its top at 0 and ends at x = 1. The second is 0.2 thick with its centre 0.1
  // below `rise`, so its top is at `rise`, and it begins at 1 + gap. A split shows as Partial,
  // because the start is on the mesh and only the far tile is out of reach.
  const std::vector<NavBox> boxes = {navtest::TileBox({0, 0, 0.f}),
                                     Box({1.5f + gap, rise - 0.1f, 0.5f}, {1.f, 0.2f, 1.f})};
  Baked(mesh, boxes);
  return FindPath(mesh, {0.5f, 0.f, 0.5f}, {1.5f + gap, rise, 0.5f}).status;
}

TEST(NavLevelRules, StepsUpToTheClimbAreWalkedHigherOnesSplit) {
  // The limit is pinned between 0.29 and 0.31 going up. Going down follows the same rule, with
  // -0.25 walked and -0.4 split.
  struct Case {
    float rise;
    NavStatus status;
  } cases[] = {{0.1f, NavStatus::Complete},   {0.25f, NavStatus::Complete}, {0.29f, NavStatus::Complete},
               {-0.25f, NavStatus::Complete}, {0.31f, NavStatus::Partial},  {0.5f, NavStatus::Partial},
               {-0.4f, NavStatus::Partial}};
  for (const Case& c : cases) EXPECT_EQ(AcrossTwoTiles(c.rise, 0.f), c.status) << "rise " << c.rise;
}

TEST(NavLevelRules, GapsOfACellOrMoreCutTheMesh) {
  // 0.04 must close and 0.1 must cut; widths in between are left open here.
  struct Case {
    float gap;
    NavStatus status;
  } cases[] = {
      {0.f, NavStatus::Complete}, {0.04f, NavStatus::Complete}, {0.1f, NavStatus::Partial}, {0.3f, NavStatus::Partial}};
  for (const Case& c : cases) EXPECT_EQ(AcrossTwoTiles(0.f, c.gap), c.status) << "gap " << c.gap;
}

TEST(NavLevelRules, SlopesUpToTheLimitAreWalkable) {
  for (float degrees : {0.f, 20.f, 40.f, 50.f, 70.f}) {
    NavBox ramp = Box({0.f, 0.f, 0.f}, {3.f, 0.2f, 3.f});
    ramp.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f));
    NavMesh mesh;
    Baked(mesh, std::span(&ramp, 1));
    glm::vec3 on;
    // The centre lies 0.1 under the top face measured square to it, which is about 0.29 straight
    // up even at 70°. That is inside the reach of 0.5, so a miss comes from the slope and not from
    // the distance.
    EXPECT_EQ(mesh.SamplePosition(ramp.center, 0.5f, on), degrees < 45.f) << degrees << "°";
  }
}

TEST(NavLevelRules, LowCeilingBlocksTheWayUnder) {
  for (float headroom : {1.f, 1.5f, 1.7f, 2.5f}) {
    std::vector<NavBox> boxes = navtest::Boxes({{0, 0, 0.f}, {1, 0, 0.f}, {2, 0, 0.f}});
    // With a thickness of 0.2, a centre at headroom + 0.1 puts the underside exactly at
    // `headroom`. The lintel runs from z = -1 to 2, well past the tile on both sides, and its top
    // is too high to climb, so the only way is under it.
    boxes.push_back(Box({1.5f, headroom + 0.1f, 0.5f}, {1.f, 0.2f, 3.f}));  // a lintel over the middle tile
    NavMesh mesh;
    Baked(mesh, boxes);
    EXPECT_EQ(FindPath(mesh, {0.5f, 0.f, 0.5f}, {2.5f, 0.f, 0.5f}).status,
              headroom >= NavMeshSettings{}.agentHeight ? NavStatus::Complete : NavStatus::Partial)
        << "headroom " << headroom;
  }
}

TEST(NavLevelRules, LoneTileKeepsAPatchToStandOn) {
  NavMesh mesh;
  const NavBox tile = navtest::TileBox({3, 3, 0.f});
  Baked(mesh, std::span(&tile, 1));
  glm::vec3 on;
  ASSERT_TRUE(mesh.SamplePosition({3.5f, 0.f, 3.5f}, 0.1f, on));
  // Sampling from the tile's very corner must give the nearest corner of the patch, one radius in
  // along both axes.
  ASSERT_TRUE(mesh.SamplePosition({3.f, 0.f, 3.f}, 1.f, on));
  EXPECT_NEAR(on.x, 3.f + kRadius, 0.02f);
  EXPECT_NEAR(on.z, 3.f + kRadius, 0.02f);
}

TEST(NavMoveAlongSurface, SlidesAlongTheEdgeAndFollowsTheSurfaceHeight) {
  NavMesh mesh;
  Baked(mesh, navtest::DioramaBoxes());
  struct Case {
    glm::vec3 from, toward, expected;
  } cases[] = {
      {{2.f, 0.f, 5.f}, {5.5f, 0.f, 5.5f}, {4.f - kRadius, 0.f, 5.5f}},  // into the gap: stops at the edge
      {{8.5f, 0.f, 3.8f}, {8.5f, 0.f, 2.5f}, {8.5f, 0.25f, 2.5f}},       // up the step
      {{8.5f, 0.25f, 2.f}, {8.5f, 0.25f, 4.f}, {8.5f, 0.f, 4.f}},        // and down it
  };
  for (const Case& c : cases) {
    NavPoint at;
    ASSERT_TRUE(mesh.Locate(c.from, 0.5f, at));
    // In short steps, as an agent moves.
    for (int i = 0; i < 200; ++i) {
      const glm::vec3 d = c.toward - at.position;
      const float len = glm::length(glm::vec2(d.x, d.z));
      if (len < 1e-4f) break;
      // Moves at most 0.06 seen from above, and the min() keeps the last step from overshooting
      // the target. The height of the target comes along in `d`, but the result must take its
      // height from the surface.
      ASSERT_TRUE(mesh.MoveAlongSurface(at, at.position + d * std::min(1.f, 0.06f / len)));
    }
    EXPECT_LT(glm::distance(at.position, c.expected), 0.02f) << Show(c.from) << " -> " << Show(at.position);
  }
}

NavBox Steep() {
  NavBox ramp = Box({0.5f, 0.f, 0.5f}, {3.f, 0.2f, 3.f});
  ramp.rotation = glm::angleAxis(glm::radians(60.f), glm::vec3(0.f, 0.f, 1.f));
  return ramp;
}

// Having nowhere to stand is a valid outcome and not an error: the bake reports Complete, the mesh
// is empty, and queries fail with a count of 0. The small tile is 0.3 wide, which leaves nothing
// once the radius is taken off both sides.
TEST(NavEmpty, LevelsWithNowhereToStandBakeEmptyAndQueriesFail) {
  const NavBox obstacle = Box({1.f, 0.5f, 1.f}, {1.f, 1.f, 1.f});
  struct Case {
    const char* what;
    std::vector<NavBox> solids;
    std::vector<NavBox> obstacles;
  } cases[] = {
      {"no boxes at all", {}, {}},
      {"only obstacles", {}, {obstacle}},
      {"a tile too small for the agent", {Box({1.f, -0.1f, 1.f}, {0.3f, 0.2f, 0.3f})}, {}},
      {"only a ramp too steep to stand on", {Steep()}, {}},
      {"a floor wholly carved", {navtest::TileBox({0, 0, 0.f})}, {Box({0.5f, 0.5f, 0.5f}, {1.f, 1.f, 1.f})}},
  };
  for (const Case& c : cases) {
    NavMesh mesh;
    EXPECT_EQ(mesh.Bake(c.solids, c.obstacles, {}), NavStatus::Complete) << c.what;
    EXPECT_TRUE(mesh.empty()) << c.what;
    glm::vec3 corners[4];
    int count = -1;
    EXPECT_EQ(mesh.FindPath({0.5f, 0.f, 0.5f}, {0.7f, 0.f, 0.7f}, corners, count), NavStatus::Failed) << c.what;
    EXPECT_EQ(count, 0);
    glm::vec3 out;
    EXPECT_FALSE(mesh.SamplePosition({0.5f, 0.f, 0.5f}, 0.5f, out)) << c.what;
  }
}

// Unlike a level with no ground, input that cannot be baked reports Failed with a reason. It also
// drops the mesh that was there before, so callers are not left asking about a level that no
// longer matches.
TEST(NavEmpty, BadInputFailsTheBakeWithAReasonAndLeavesNoMesh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NavMeshSettings zeroCell;
  zeroCell.cellSize = 0.f;
  NavMeshSettings vertical;
  vertical.maxSlope = 90.f;
  NavMeshSettings giant;
  giant.agentHeight = 4.f;  // over 255 height cells
  // One mesh tile among many that cannot be built: the tiles built beside it are dropped too.
  std::vector<NavBox> causewayWithTower;
  for (int x = 0; x < 40; ++x) causewayWithTower.push_back(Box({x + 0.5f, -0.1f, 0.5f}, {1.f, 0.2f, 1.f}));
  // The tower stands on the causeway's tile at x = 20 and rises from y = 0 to 100, while the floor
  // around it is ordinary and could be built.
  causewayWithTower.push_back(Box({20.5f, 50.f, 0.5f}, {1.f, 100.f, 1.f}));  // taller than a tile's heights
  struct Case {
    const char* what;
    std::vector<NavBox> solids;
    std::vector<NavBox> obstacles;
    NavMeshSettings settings;
  } cases[] = {
      {"zero cell size", navtest::DioramaBoxes(), {}, zeroCell},
      {"vertical slope limit", navtest::DioramaBoxes(), {}, vertical},
      {"agent too tall for the cell height", navtest::DioramaBoxes(), {}, giant},
      {"a solid with no position", {Box({nan, 0.f, 0.f}, {1.f, 1.f, 1.f})}, {}, {}},
      {"an obstacle with no size", navtest::DioramaBoxes(), {Box({1.f, 0.f, 1.f}, {nan, 1.f, 1.f})}, {}},
      {"a level far too big for one tile", {Box({0.f, -0.1f, 0.f}, {1000.f, 0.2f, 1000.f})}, {}, {}},
      {"one mesh tile of many too tall", causewayWithTower, {}, {}},
  };
  for (const Case& c : cases) {
    NavMesh mesh;
    Baked(mesh, navtest::DioramaBoxes());  // a good mesh first: a failed bake must not leave it
    EXPECT_EQ(mesh.Bake(c.solids, c.obstacles, c.settings), NavStatus::Failed) << c.what;
    EXPECT_FALSE(mesh.lastError().empty()) << c.what;
    EXPECT_TRUE(mesh.empty()) << c.what;
    glm::vec3 out;
    // This point lies on the good diorama baked just before, so finding it would mean the old mesh
    // had outlived the failure.
    EXPECT_FALSE(mesh.SamplePosition({1.5f, 0.f, 1.5f}, 0.5f, out)) << c.what;
  }
}

}  // namespace
}  // namespace hp

namespace hp {
namespace {

// A re-bake after a move builds only the tiles the moved box reaches, and what comes out answers
// every query as a bake of the same boxes from nothing does.
TEST(NavMeshTiles, ARebakeAfterAMoveBuildsOnlyWhereTheBoxWasAndIsAndMatchesAFreshBake) {
  // A long causeway of 1×1 tiles, far wider than a mesh tile, with a platform that slides.
  std::vector<NavBox> solids;
  for (int x = 0; x < 40; ++x)
    for (int z = 0; z < 3; ++z) solids.push_back(Box({x + 0.5f, -0.1f, z + 0.5f}, {1.f, 0.2f, 1.f}));
  // Taken before the push, so it is the index of the platform added next and can be used to move
  // it later.
  const std::size_t platform = solids.size();
  solids.push_back(Box({20.5f, -0.1f, 3.5f}, {1.f, 0.2f, 1.f}));
  // Stands ten units from the platform, so its carved hole must outlast a re-bake that is about
  // the platform only.
  const std::vector<NavBox> obstacles = {Box({30.5f, 0.5f, 1.5f}, {0.4f, 1.f, 0.4f}, 30.f)};
  NavMesh kept;
  Baked(kept, solids, obstacles);
  const int tiles = kept.tileCount();
  // More than four tiles, or the limit of four rebuilt tiles below would also allow a full
  // rebuild.
  ASSERT_GT(tiles, 4);
  EXPECT_GE(kept.tilesBuiltLastBake(), tiles) << "every tile is built the first time";

  Baked(kept, solids, obstacles);
  EXPECT_EQ(kept.tilesBuiltLastBake(), 0) << "nothing moved, nothing built";

  // The platform goes from x 20 to 21 over to 20.3 to 21.3. Both the place it left and the place
  // it now covers must be built again, or old ground would stay behind.
  solids[platform].center.x += 0.3f;
  Baked(kept, solids, obstacles);
  EXPECT_GE(kept.tilesBuiltLastBake(), 1);
  // Four leaves room for a box that lies over the corner where four mesh tiles meet.
  EXPECT_LE(kept.tilesBuiltLastBake(), 4) << "a platform's move rebuilt " << kept.tilesBuiltLastBake() << " tiles";

  NavMesh fresh;
  Baked(fresh, solids, obstacles);
  EXPECT_EQ(kept.polyCount(), fresh.polyCount());
  EXPECT_EQ(kept.tileCount(), fresh.tileCount());
  const glm::vec3 probes[] = {
      {0.5f, 0.f, 0.5f}, {20.8f, 0.f, 3.5f}, {30.5f, 0.f, 1.5f}, {39.5f, 0.f, 2.5f}, {20.f, 0.f, 3.9f}};
  // All 25 pairs are asked, from a probe to itself included. Some probes are poor on purpose, one
  // in the middle of the obstacle and one where the platform used to be, so the two statuses are
  // compared with each other and not with Complete.
  for (const glm::vec3& from : probes)
    for (const glm::vec3& to : probes) {
      const Path a = FindPath(kept, from, to), b = FindPath(fresh, from, to);
      ASSERT_EQ(a.status, b.status) << Show(from) << " to " << Show(to);
      ASSERT_EQ(a.corners.size(), b.corners.size()) << Show(from) << " to " << Show(to);
      for (std::size_t i = 0; i < a.corners.size(); ++i)
        EXPECT_LT(glm::distance(a.corners[i], b.corners[i]), 1e-5f)
            << Show(a.corners[i]) << " vs " << Show(b.corners[i]);
    }
}

// Across the seams of the mesh tiles the way is whole: a walk the length of the causeway is
// complete and keeps to the tiles.
TEST(NavMeshTiles, AWayAcrossManyMeshTilesIsWholeAndStraight) {
  std::vector<NavBox> solids;
  for (int x = 0; x < 30; ++x) solids.push_back(Box({x + 0.5f, -0.1f, 0.5f}, {1.f, 0.2f, 1.f}));
  NavMesh mesh;
  Baked(mesh, solids);
  // With more than three mesh tiles in one row, the way has to cross several seams; a tile not
  // joined to its neighbour would make it Partial.
  ASSERT_GT(mesh.tileCount(), 3);
  const Path p = FindPath(mesh, {0.5f, 0.f, 0.5f}, {29.5f, 0.f, 0.5f});
  ASSERT_EQ(p.status, NavStatus::Complete);
  ASSERT_GE(p.corners.size(), 2u);
  // More than two corners are accepted, as long as each stays on the lane's centre line within 1
  // cm.
  for (const glm::vec3& c : p.corners) EXPECT_NEAR(c.z, 0.5f, 0.01f) << Show(c);
}

}  // namespace
}  // namespace hp
