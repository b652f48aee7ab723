// The built-in meshes: closed where they should be, facing outwards, normals of unit length
// pointing away from the inside, and filling the unit box every level maker scales.
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace hp {
namespace {

struct BuiltinMeshCase {
  const char* name;
  glm::vec3 min, max;
  bool closed;
  bool convex = true;  // no face turns towards the centre (grooves, arrow heads and rings do)
  int slots = 1;
};

// Counts, for every undirected edge, how often it is used in each direction. A closed surface
// with consistent winding uses every edge exactly once each way. Vertices at the same place are
// one (meshes duplicate vertices along seams and hard edges).
bool ClosedAndConsistent(const MeshData& m, std::string& why) {
  std::map<std::tuple<int, int, int>, int> ids;
  auto id = [&](std::uint32_t i) {
    glm::vec3 p = m.vertices[i].position * 1e4f;
    auto key = std::make_tuple(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                               static_cast<int>(std::lround(p.z)));
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    int a = id(m.indices[t]), b = id(m.indices[t + 1]), c = id(m.indices[t + 2]);
    if (a == b || b == c || a == c) continue;  // collapsed at a pole or a tip
    ++directed[{a, b}];
    ++directed[{b, c}];
    ++directed[{c, a}];
  }
  for (auto& [edge, n] : directed) {
    auto back = directed.find({edge.second, edge.first});
    int reverse = back == directed.end() ? 0 : back->second;
    if (n != reverse) {
      why = "edge used " + std::to_string(n) + " times one way and " + std::to_string(reverse) + " the other";
      return false;
    }
  }
  return true;
}

TEST(BuiltinMeshes, FillTheUnitBoxFaceOutwardsAndHaveUnitNormals) {
  const BuiltinMeshCase cases[] = {
      {"box", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"rounded box", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"sphere", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"cylinder", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"cone", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"capsule", {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}, true},
      {"plane", {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, false},
      {"quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false},
      {"pillar", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"arrow", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"double arrow", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"ring", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"triangle", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"diamond", glm::vec3(-0.5f), glm::vec3(0.5f), true},
      {"cross", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"rock", glm::vec3(-0.5f), glm::vec3(0.5f), true, false},
      {"pond", glm::vec3(-0.5f), glm::vec3(0.5f), true, true, 3},
      {"crystal", glm::vec3(-0.5f), glm::vec3(0.5f), true, true, 5},
  };
  ASSERT_EQ(std::size(cases), BuiltinMeshNames().size());
  for (int detail = 0; detail < kMeshDetailLevels; ++detail)
    for (const BuiltinMeshCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at detail " + std::to_string(detail));
      ASSERT_TRUE(IsBuiltinMesh(c.name));
      const MeshData& m = BuiltinMesh(c.name, detail);
      ASSERT_FALSE(m.vertices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.boundsMin()[a], c.min[a], 1e-3f);
        EXPECT_NEAR(m.boundsMax()[a], c.max[a], 1e-3f);
      }
      for (const MeshVertex& v : m.vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
        // A convex mesh round its centre: a normal never points inwards.
        if (c.closed && c.convex) {
          EXPECT_GE(glm::dot(v.normal, v.position), -1e-4f);
        }
        EXPECT_GE(v.uv.x, -1e-4f);
        EXPECT_LE(v.uv.x, 1.f + 1e-4f);
      }
      // Front faces wind counter-clockwise on screen in the left-handed world: their right-handed
      // cross product points against the outward normal.
      int facing = 0, degenerate = 0;
      for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                         &d = m.vertices[m.indices[t + 2]];
        glm::vec3 cross = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(cross) < 1e-7f) {
          ++degenerate;
          continue;
        }
        if (glm::dot(cross, a.normal + b.normal + d.normal) < 0.f) ++facing;
      }
      EXPECT_EQ(facing + degenerate, static_cast<int>(m.indices.size() / 3));
      if (c.closed) {
        std::string why;
        EXPECT_TRUE(ClosedAndConsistent(m, why)) << why;
      }
      // Each material slot draws some triangles, and together they draw each triangle once.
      ASSERT_EQ(m.slotCount(), c.slots);
      std::uint32_t next = 0;
      for (int slot = 0; slot < m.slotCount(); ++slot) {
        auto [first, count] = m.SlotRange(slot);
        EXPECT_EQ(first, next) << "slot " << slot;
        EXPECT_GT(count, 0u) << "slot " << slot;
        EXPECT_EQ(count % 3, 0u) << "slot " << slot;
        next = first + count;
      }
      EXPECT_EQ(next, m.indices.size());
      EXPECT_EQ(m.SlotRange(m.slotCount()).second, 0u);  // no slot past the last
    }
}

TEST(BuiltinMeshes, SmallRoundPiecesTakeACoarserMeshAndLargeOnesTheFullOne) {
  for (const char* name : {"sphere", "capsule", "cylinder", "cone"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BuiltinMeshDetail(name, 200.f), 0);                    // a head filling the screen
    EXPECT_EQ(BuiltinMeshDetail(name, 2.f), kMeshDetailLevels - 1);  // an eye
    int previous = kMeshDetailLevels;
    std::size_t triangles = 0;
    for (float radius : {1.f, 4.f, 8.f, 16.f, 32.f, 64.f}) {
      int detail = BuiltinMeshDetail(name, radius);
      EXPECT_LE(detail, previous) << "at " << radius << " pixels";  // never coarser when larger
      previous = detail;
    }
    for (int detail = kMeshDetailLevels - 1; detail >= 0; --detail) {
      std::size_t n = BuiltinMesh(name, detail).indices.size();
      EXPECT_GT(n, triangles) << "detail " << detail;
      triangles = n;
    }
    // The full detail is the mesh every other user of the name gets.
    EXPECT_EQ(&BuiltinMesh(name, 0), &BuiltinMesh(name));
  }
  for (const char* name : {"box", "rounded box", "plane", "quad"}) {
    EXPECT_EQ(BuiltinMeshDetail(name, 1.f), 0) << name;
    EXPECT_EQ(&BuiltinMesh(name, 2), &BuiltinMesh(name)) << name;
  }
}

TEST(BuiltinMeshes, UnknownNamesGiveNothingAndBuildersTakeTheirSizes) {
  EXPECT_FALSE(IsBuiltinMesh("teapot"));
  EXPECT_TRUE(BuiltinMesh("teapot").vertices.empty());
  // The same mesh comes back each time: backends key their uploads by name.
  EXPECT_EQ(&BuiltinMesh("sphere"), &BuiltinMesh("sphere"));

  MeshData box = MakeBox({2.f, 0.4f, 2.f});
  EXPECT_EQ(box.boundsMax(), glm::vec3(1.f, 0.2f, 1.f));
  EXPECT_EQ(box.indices.size(), 36u);
  // A rounding radius larger than the box allows is clamped: the box keeps its size.
  MeshData rounded = MakeRoundedBox({1.f, 0.2f, 1.f}, 0.5f, 3);
  EXPECT_NEAR(rounded.boundsMax().y, 0.1f, 1e-4f);
  EXPECT_NEAR(rounded.boundsMax().x, 0.5f, 1e-4f);
  MeshData capsule = MakeCapsule(0.3f, 1.6f, 16, 8);
  EXPECT_NEAR(capsule.boundsMax().y, 0.8f, 1e-4f);
  EXPECT_NEAR(capsule.boundsMax().x, 0.3f, 1e-3f);
}

}  // namespace
}  // namespace hp
