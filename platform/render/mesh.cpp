// Built-in meshes. Triangles are generated in whatever order is natural for each shape and then
// turned to face outwards by their vertex normals, so no builder has to get its winding right by
// hand in a left-handed world.
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace hp {
namespace {

constexpr float kMeshPi = 3.14159265358979f;

// Front faces wind counter-clockwise on screen. The world is left-handed (x right, y up, z
// forward), so seen from outside a front face's math cross product points inwards.
void FaceMeshOutwards(MeshData& m) {
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const MeshVertex& b = m.vertices[m.indices[t + 1]];
    const MeshVertex& c = m.vertices[m.indices[t + 2]];
    glm::vec3 rhNormal = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(rhNormal, a.normal + b.normal + c.normal) > 0.f) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

void AddMeshGrid(MeshData& m, std::uint32_t first, int columns, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::uint32_t i0 = first + static_cast<std::uint32_t>(r * (columns + 1) + c);
      std::uint32_t i1 = i0 + 1, i2 = i0 + static_cast<std::uint32_t>(columns + 1), i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i1, i3, i0, i3, i2});
    }
}

// A disc at height y facing `up` (+1) or down (-1).
void AddMeshDisc(MeshData& m, float radius, float y, float up, int slices) {
  auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({{0.f, y, 0.f}, {0.f, up, 0.f}, {0.5f, 0.5f}});
  for (int i = 0; i <= slices; ++i) {
    float a = 2.f * kMeshPi * static_cast<float>(i) / static_cast<float>(slices);
    float x = std::cos(a), z = std::sin(a);
    m.vertices.push_back({{x * radius, y, z * radius}, {0.f, up, 0.f}, {0.5f + 0.5f * x, 0.5f + 0.5f * z}});
  }
  for (int i = 0; i < slices; ++i)
    m.indices.insert(m.indices.end(),
                     {centre, centre + 1 + static_cast<std::uint32_t>(i), centre + 2 + static_cast<std::uint32_t>(i)});
}

// A surface of revolution around y from a profile of (radius, y, normal radius, normal y) rings.
void AddMeshLathe(MeshData& m, const std::vector<glm::vec4>& profile, int slices) {
  auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (std::size_t r = 0; r < profile.size(); ++r) {
    const glm::vec4& p = profile[r];
    for (int i = 0; i <= slices; ++i) {
      float a = 2.f * kMeshPi * static_cast<float>(i) / static_cast<float>(slices);
      float x = std::cos(a), z = std::sin(a);
      glm::vec3 n{x * p.z, p.w, z * p.z};
      float len = glm::length(n);
      m.vertices.push_back({{x * p.x, p.y, z * p.x},
                            len > 0.f ? n / len : glm::vec3(0.f, 1.f, 0.f),
                            {static_cast<float>(i) / static_cast<float>(slices),
                             static_cast<float>(r) / static_cast<float>(profile.size() - 1)}});
    }
  }
  AddMeshGrid(m, first, slices, static_cast<int>(profile.size()) - 1);
}

// An axis-aligned box at `centre`, faces outward, texture mapped per face.
void AppendMeshBox(MeshData& m, glm::vec3 centre, glm::vec3 size) {
  MeshData box = MakeBox(size);
  const auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (MeshVertex v : box.vertices) {
    v.position += centre;
    m.vertices.push_back(v);
  }
  for (std::uint32_t i : box.indices) m.indices.push_back(first + i);
}

// A flat triangle facing away from the origin (the shapes built of these are star-shaped round
// their centre), texture mapped from above.
void AppendMeshFacet(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  if (glm::dot(n, a + b + c) < 0.f) n = -n;
  const auto first = static_cast<std::uint32_t>(m.vertices.size());
  for (glm::vec3 p : {a, b, c})
    m.vertices.push_back({p, n, {std::clamp(p.x + 0.5f, 0.f, 1.f), std::clamp(p.z + 0.5f, 0.f, 1.f)}});
  m.indices.insert(m.indices.end(), {first, first + 1, first + 2});
}

// A convex outline (counter-clockwise or not) in the plane of axes `u` and `v`, extruded along
// the third axis from `lo` to `hi`: caps and flat sides.
void AppendMeshPrism(MeshData& m, const std::vector<glm::vec2>& outline, int u, int v, float lo, float hi) {
  const int w = 3 - u - v;
  auto at = [&](glm::vec2 q, float depth) {
    glm::vec3 p(0.f);
    p[u] = q.x;
    p[v] = q.y;
    p[w] = depth;
    return p;
  };
  glm::vec2 mid(0.f);
  for (glm::vec2 q : outline) mid += q;
  mid /= static_cast<float>(outline.size());
  auto uvOf = [](glm::vec2 q) { return glm::clamp(q + glm::vec2(0.5f), glm::vec2(0.f), glm::vec2(1.f)); };
  for (float side : {-1.f, 1.f}) {
    glm::vec3 n(0.f);
    n[w] = side;
    const float depth = side < 0.f ? lo : hi;
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({at(mid, depth), n, uvOf(mid)});
    for (glm::vec2 q : outline) m.vertices.push_back({at(q, depth), n, uvOf(q)});
    const auto count = static_cast<std::uint32_t>(outline.size());
    for (std::uint32_t i = 0; i < count; ++i)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % count});
  }
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    glm::vec2 edgeNormal = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
    if (glm::dot(edgeNormal, (a + b) * 0.5f - mid) < 0.f) edgeNormal = -edgeNormal;
    glm::vec3 n(0.f);
    n[u] = edgeNormal.x;
    n[v] = edgeNormal.y;
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({at(a, lo), n, {0.f, 0.f}});
    m.vertices.push_back({at(b, lo), n, {1.f, 0.f}});
    m.vertices.push_back({at(a, hi), n, {0.f, 1.f}});
    m.vertices.push_back({at(b, hi), n, {1.f, 1.f}});
    AddMeshGrid(m, first, 1, 1);
  }
}

// Starts the next material slot's triangles.
void BeginMeshSlot(MeshData& m) { m.parts.push_back(static_cast<std::uint32_t>(m.indices.size())); }

}  // namespace

glm::vec3 MeshData::boundsMin() const {
  glm::vec3 lo(0.f);
  if (vertices.empty()) return lo;
  lo = vertices.front().position;
  for (const MeshVertex& v : vertices) lo = glm::min(lo, v.position);
  return lo;
}

std::pair<std::uint32_t, std::uint32_t> MeshData::SlotRange(int slot) const {
  const auto total = static_cast<std::uint32_t>(indices.size());
  if (parts.empty()) return {0u, slot == 0 ? total : 0u};
  if (slot < 0 || slot >= static_cast<int>(parts.size())) return {total, 0u};
  const std::uint32_t first = parts[static_cast<std::size_t>(slot)];
  const std::uint32_t end =
      slot + 1 < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(slot) + 1] : total;
  return {first, end - first};
}

glm::vec3 MeshData::boundsMax() const {
  glm::vec3 hi(0.f);
  if (vertices.empty()) return hi;
  hi = vertices.front().position;
  for (const MeshVertex& v : vertices) hi = glm::max(hi, v.position);
  return hi;
}

MeshData MakeBox(glm::vec3 size) {
  MeshData m;
  glm::vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.f, 1.f}) {
      glm::vec3 n(0.f);
      n[axis] = sign;
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto first = static_cast<std::uint32_t>(m.vertices.size());
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          glm::vec3 p(0.f);
          p[axis] = sign * h[axis];
          p[u] = (i ? 1.f : -1.f) * h[u];
          p[v] = (j ? 1.f : -1.f) * h[v];
          m.vertices.push_back({p, n, {static_cast<float>(i), static_cast<float>(j)}});
        }
      AddMeshGrid(m, first, 1, 1);
    }
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeRoundedBox(glm::vec3 size, float radius, int segments) {
  MeshData m;
  glm::vec3 h = size * 0.5f;
  radius = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
  glm::vec3 inner = h - glm::vec3(radius);
  // Grid lines of one axis: dense across the rounded edges, none needed on the flat part.
  auto lines = [&](int axis) {
    std::vector<float> out;
    for (int k = 0; k <= segments; ++k)
      out.push_back(-inner[axis] -
                    radius * std::cos(0.5f * kMeshPi * static_cast<float>(k) / static_cast<float>(segments)));
    for (int k = 0; k <= segments; ++k)
      out.push_back(inner[axis] +
                    radius * std::sin(0.5f * kMeshPi * static_cast<float>(k) / static_cast<float>(segments)));
    return out;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.f, 1.f}) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::vector<float> us = lines(u), vs = lines(v);
      auto first = static_cast<std::uint32_t>(m.vertices.size());
      for (std::size_t j = 0; j < vs.size(); ++j)
        for (std::size_t i = 0; i < us.size(); ++i) {
          glm::vec3 p(0.f);
          p[axis] = sign * h[axis];
          p[u] = us[i];
          p[v] = vs[j];
          glm::vec3 q = glm::clamp(p, -inner, inner);
          glm::vec3 d = p - q;
          float len = glm::length(d);
          glm::vec3 n = len > 1e-6f ? d / len : glm::vec3(0.f);
          if (len <= 1e-6f) n[axis] = sign;
          m.vertices.push_back({q + n * radius, n, {(us[i] + h[u]) / size[u], (vs[j] + h[v]) / size[v]}});
        }
      AddMeshGrid(m, first, static_cast<int>(us.size()) - 1, static_cast<int>(vs.size()) - 1);
    }
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeSphere(float radius, int slices, int stacks) {
  std::vector<glm::vec4> profile;
  for (int s = 0; s <= stacks; ++s) {
    float a = kMeshPi * static_cast<float>(s) / static_cast<float>(stacks) - 0.5f * kMeshPi;
    profile.push_back({radius * std::cos(a), radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  MeshData m;
  AddMeshLathe(m, profile, slices);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeCapsule(float radius, float height, int slices, int stacks) {
  radius = std::min(radius, height * 0.5f);
  float half = height * 0.5f - radius;
  std::vector<glm::vec4> profile;
  int cap = std::max(2, stacks / 2);
  for (int s = 0; s <= cap; ++s) {  // bottom cap, pole to equator
    float a = 0.5f * kMeshPi * static_cast<float>(s) / static_cast<float>(cap) - 0.5f * kMeshPi;
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  for (int s = 0; s <= cap; ++s) {  // top cap, equator to pole
    float a = 0.5f * kMeshPi * static_cast<float>(s) / static_cast<float>(cap);
    profile.push_back({radius * std::cos(a), half + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  MeshData m;
  AddMeshLathe(m, profile, slices);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeCylinder(float radius, float height, int slices) {
  MeshData m;
  float h = height * 0.5f;
  AddMeshLathe(m, {{radius, -h, 1.f, 0.f}, {radius, h, 1.f, 0.f}}, slices);
  AddMeshDisc(m, radius, h, 1.f, slices);
  AddMeshDisc(m, radius, -h, -1.f, slices);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeCone(float radius, float height, int slices) {
  MeshData m;
  float h = height * 0.5f;
  // The side's normal leans up by the slope; the tip ring has radius 0 but keeps that normal.
  float len = std::sqrt(radius * radius + height * height);
  float nr = height / len, ny = radius / len;
  AddMeshLathe(m, {{radius, -h, nr, ny}, {0.f, h, nr, ny}}, slices);
  AddMeshDisc(m, radius, -h, -1.f, slices);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakePlane(glm::vec2 size) {
  MeshData m;
  glm::vec2 h = size * 0.5f;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      m.vertices.push_back(
          {{(i ? h.x : -h.x), 0.f, (j ? h.y : -h.y)}, {0.f, 1.f, 0.f}, {static_cast<float>(i), static_cast<float>(j)}});
  AddMeshGrid(m, 0, 1, 1);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeQuad(glm::vec2 size) {
  MeshData m;
  glm::vec2 h = size * 0.5f;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      // v runs down the picture: its top row is at the top of the quad.
      m.vertices.push_back({{(i ? h.x : -h.x), (j ? h.y : -h.y), 0.f},
                            {0.f, 0.f, -1.f},
                            {static_cast<float>(i), static_cast<float>(1 - j)}});
  AddMeshGrid(m, 0, 1, 1);
  FaceMeshOutwards(m);
  return m;
}

namespace {

MeshData MakePillarColumn() {
  // A square column: a plinth and a capital as wide as the piece (its top is the collider's
  // top, where the hero stands), a shaft between them with ribs and grooves running up and down
  // its faces, the way the column travels.
  MeshData m;
  AppendMeshBox(m, {0.f, -0.45f, 0.f}, {1.f, 0.1f, 1.f});
  AppendMeshBox(m, {0.f, 0.45f, 0.f}, {1.f, 0.1f, 1.f});
  AppendMeshBox(m, {0.f, -0.38f, 0.f}, {0.92f, 0.04f, 0.92f});
  AppendMeshBox(m, {0.f, 0.38f, 0.f}, {0.92f, 0.04f, 0.92f});
  AppendMeshBox(m, glm::vec3(0.f), {0.8f, 0.8f, 0.8f});
  for (int face = 0; face < 4; ++face) {
    const bool alongX = face < 2;
    const float out = (face % 2 == 0 ? 1.f : -1.f) * 0.42f;
    for (float u : {-0.27f, -0.09f, 0.09f, 0.27f}) {
      const glm::vec3 centre = alongX ? glm::vec3(u, 0.f, out) : glm::vec3(out, 0.f, u);
      const glm::vec3 size = alongX ? glm::vec3(0.1f, 0.72f, 0.04f) : glm::vec3(0.04f, 0.72f, 0.1f);
      AppendMeshBox(m, centre, size);
    }
  }
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeArrow(bool bothWays) {
  // Flat in x/y, pointing up y (and down too when both ways), as thick as the unit box in z.
  MeshData m;
  if (bothWays) {
    AppendMeshPrism(m, {{-0.15f, -0.22f}, {0.15f, -0.22f}, {0.15f, 0.22f}, {-0.15f, 0.22f}}, 0, 1, -0.5f, 0.5f);
    AppendMeshPrism(m, {{-0.5f, 0.2f}, {0.5f, 0.2f}, {0.f, 0.5f}}, 0, 1, -0.5f, 0.5f);
    AppendMeshPrism(m, {{-0.5f, -0.2f}, {0.f, -0.5f}, {0.5f, -0.2f}}, 0, 1, -0.5f, 0.5f);
  } else {
    AppendMeshPrism(m, {{-0.15f, -0.5f}, {0.15f, -0.5f}, {0.15f, 0.12f}, {-0.15f, 0.12f}}, 0, 1, -0.5f, 0.5f);
    AppendMeshPrism(m, {{-0.5f, 0.1f}, {0.5f, 0.1f}, {0.f, 0.5f}}, 0, 1, -0.5f, 0.5f);
  }
  FaceMeshOutwards(m);
  return m;
}

// The marks a switch shares with the piece it drives, lying flat (x/z), as tall as the unit box.
MeshData MakeMark(std::string_view shape) {
  MeshData m;
  if (shape == "ring") {
    AddMeshLathe(m,
                 {{0.5f, -0.5f, 1.f, 0.f},
                  {0.5f, 0.5f, 1.f, 0.f},
                  {0.5f, 0.5f, 0.f, 1.f},
                  {0.3f, 0.5f, 0.f, 1.f},
                  {0.3f, 0.5f, -1.f, 0.f},
                  {0.3f, -0.5f, -1.f, 0.f},
                  {0.3f, -0.5f, 0.f, -1.f},
                  {0.5f, -0.5f, 0.f, -1.f}},
                 24);
  } else if (shape == "triangle") {
    AppendMeshPrism(m, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.f, 0.5f}}, 0, 2, -0.5f, 0.5f);
  } else if (shape == "diamond") {
    AppendMeshPrism(m, {{0.f, 0.5f}, {0.5f, 0.f}, {0.f, -0.5f}, {-0.5f, 0.f}}, 0, 2, -0.5f, 0.5f);
  } else if (shape == "cross") {
    AppendMeshPrism(m, {{-0.5f, -0.16f}, {0.5f, -0.16f}, {0.5f, 0.16f}, {-0.5f, 0.16f}}, 0, 2, -0.5f, 0.5f);
    AppendMeshPrism(m, {{-0.16f, -0.5f}, {0.16f, -0.5f}, {0.16f, 0.5f}, {-0.16f, 0.5f}}, 0, 2, -0.5f, 0.5f);
  }
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeRock() {
  // A faceted boulder on a flattish bed: a coarse sphere whose points stand out by a fixed
  // pattern, stretched back to fill the unit box. Nothing about it is square, so a rock never
  // passes for a piece.
  constexpr int kSlices = 9, kStacks = 5;
  auto bump = [](int s, int i) {
    std::uint32_t h = static_cast<std::uint32_t>(s * 73856093) ^ static_cast<std::uint32_t>(i * 19349663);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    return static_cast<float>((h ^ (h >> 15)) & 1023u) / 1023.f;
  };
  MeshData m;
  std::vector<std::vector<glm::vec3>> rings;
  for (int s = 0; s <= kStacks; ++s) {
    const float a = kMeshPi * static_cast<float>(s) / kStacks - 0.5f * kMeshPi;
    std::vector<glm::vec3> ring;
    for (int i = 0; i < kSlices; ++i) {
      const float t = 2.f * kMeshPi * (static_cast<float>(i) + 0.5f * static_cast<float>(s % 2)) / kSlices;
      const bool pole = s == 0 || s == kStacks;
      const float r = 0.5f * (0.86f + 0.22f * (pole ? 0.5f : bump(s, i)));
      glm::vec3 p{std::cos(a) * std::cos(t) * r, std::sin(a) * r, std::cos(a) * std::sin(t) * r};
      p.y = std::max(p.y, -0.3f);  // the bed it sits on
      ring.push_back(pole ? glm::vec3(0.f, p.y, 0.f) : p);
    }
    rings.push_back(ring);
  }
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (auto& ring : rings)
    for (glm::vec3 p : ring) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  for (auto& ring : rings)
    for (glm::vec3& p : ring) p = (p - (lo + hi) * 0.5f) / (hi - lo);
  for (int s = 0; s < kStacks; ++s)
    for (int i = 0; i < kSlices; ++i) {
      const int j = (i + 1) % kSlices;
      const glm::vec3 a = rings[s][i], b = rings[s][j], c = rings[s + 1][i], d = rings[s + 1][j];
      if (s > 0) AppendMeshFacet(m, a, b, d);
      if (s + 1 < kStacks) AppendMeshFacet(m, a, d, c);
    }
  FaceMeshOutwards(m);
  return m;
}

MeshData MakePond() {
  // Three bands of water, each its own material slot: 0 the middle band, 1 the bank at the
  // edge (with the sides and bottom), 2 the centre.
  MeshData m;
  constexpr int kSlices = 32;
  BeginMeshSlot(m);
  AddMeshLathe(m, {{0.4f, 0.5f, 0.f, 1.f}, {0.22f, 0.5f, 0.f, 1.f}}, kSlices);
  BeginMeshSlot(m);
  AddMeshLathe(m, {{0.5f, -0.5f, 1.f, 0.f}, {0.5f, 0.5f, 1.f, 0.f}, {0.5f, 0.5f, 0.f, 1.f}, {0.4f, 0.5f, 0.f, 1.f}},
               kSlices);
  AddMeshDisc(m, 0.5f, -0.5f, -1.f, kSlices);
  BeginMeshSlot(m);
  AddMeshDisc(m, 0.22f, 0.5f, 1.f, kSlices);
  FaceMeshOutwards(m);
  return m;
}

MeshData MakeCrystal() {
  // A six-sided crystal with pointed ends, slot by slot: 0 the lower point, 1 to 3 the side
  // facets in turn round it, 4 the glowing upper point.
  MeshData m;
  auto corner = [](int k, float y) {
    const float a = kMeshPi / 3.f * static_cast<float>(k);
    // The hexagon's flats are stretched out to the unit box.
    return glm::vec3(0.5f * std::cos(a), y, 0.5f * std::sin(a) / 0.8660254f);
  };
  const glm::vec3 bottom{0.f, -0.5f, 0.f}, top{0.f, 0.5f, 0.f};
  BeginMeshSlot(m);
  for (int k = 0; k < 6; ++k) AppendMeshFacet(m, bottom, corner(k, -0.2f), corner(k + 1, -0.2f));
  for (int slot = 0; slot < 3; ++slot) {
    BeginMeshSlot(m);
    for (int k = slot; k < 6; k += 3) {
      AppendMeshFacet(m, corner(k, -0.2f), corner(k + 1, -0.2f), corner(k + 1, 0.22f));
      AppendMeshFacet(m, corner(k, -0.2f), corner(k + 1, 0.22f), corner(k, 0.22f));
    }
  }
  BeginMeshSlot(m);
  for (int k = 0; k < 6; ++k) AppendMeshFacet(m, top, corner(k, 0.22f), corner(k + 1, 0.22f));
  FaceMeshOutwards(m);
  return m;
}

}  // namespace

const std::vector<std::string>& BuiltinMeshNames() {
  static const std::vector<std::string> names{
      "box",   "rounded box",  "cylinder", "sphere",   "capsule", "cone",  "plane", "quad", "pillar",
      "arrow", "double arrow", "ring",     "triangle", "diamond", "cross", "rock",  "pond", "crystal"};
  return names;
}

bool IsBuiltinMesh(std::string_view name) {
  const auto& names = BuiltinMeshNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {
// Segments round each round mesh at a detail (0 the full one); 0 for the flat-sided meshes.
// Steps of a quarter or so, so that each piece gets close to the fewest triangles its size
// allows (a cloud of 20 pixels takes 24 segments, not 32). Always a multiple of 4, never fewer
// than 8, so that every version still reaches the unit box on all four sides.
int RoundSegments(std::string_view name, int detail = 0) {
  static constexpr int kRound[kMeshDetailLevels] = {32, 24, 16, 12, 8};
  static constexpr int kCapsule[kMeshDetailLevels] = {24, 20, 16, 12, 8};
  const int d = std::clamp(detail, 0, kMeshDetailLevels - 1);
  if (name == "sphere" || name == "cylinder" || name == "cone") return kRound[d];
  if (name == "capsule") return kCapsule[d];
  return 0;
}
}  // namespace

const MeshBounds& BuiltinMeshBounds(std::string_view name) {
  static std::mutex lock;
  static std::map<std::string, MeshBounds, std::less<>> cache;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
  }
  const MeshData& mesh = BuiltinMesh(name);
  MeshBounds bounds{mesh.boundsMin(), mesh.boundsMax()};
  std::lock_guard<std::mutex> guard(lock);
  return cache.emplace(std::string(name), bounds).first->second;
}

int BuiltinMeshDetail(std::string_view name, float radius) {
  if (RoundSegments(name) == 0) return 0;
  for (int detail = kMeshDetailLevels - 1; detail > 0; --detail) {
    const auto segments = static_cast<float>(RoundSegments(name, detail));
    // How far a straight segment strays inside the circle it cuts: half a pixel, which the
    // smoothed edges do not show (a third of a pixel cost the largest level some 6 % of its frame).
    if (radius * (1.f - std::cos(kMeshPi / segments)) <= 0.5f) return detail;
  }
  return 0;
}

const MeshData& BuiltinMesh(std::string_view name, int detail) {
  static std::mutex lock;
  static std::map<std::string, MeshData, std::less<>> cache;
  detail = RoundSegments(name) == 0 ? 0 : std::clamp(detail, 0, kMeshDetailLevels - 1);
  std::string key(name);
  if (detail > 0) key += "#" + std::to_string(detail);
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const int slices = RoundSegments(name, detail), stacks = std::max(4, slices / 2);
  MeshData m;
  if (name == "box")
    m = MakeBox();
  else if (name == "rounded box")
    m = MakeRoundedBox(glm::vec3(1.f), 0.12f, 4);
  else if (name == "cylinder")
    m = MakeCylinder(0.5f, 1.f, slices);
  else if (name == "sphere")
    m = MakeSphere(0.5f, slices, stacks);
  else if (name == "capsule")
    m = MakeCapsule(0.25f, 1.f, slices, stacks);
  else if (name == "cone")
    m = MakeCone(0.5f, 1.f, slices);
  else if (name == "plane")
    m = MakePlane();
  else if (name == "quad")
    m = MakeQuad();
  else if (name == "pillar")
    m = MakePillarColumn();
  else if (name == "arrow" || name == "double arrow")
    m = MakeArrow(name == "double arrow");
  else if (name == "ring" || name == "triangle" || name == "diamond" || name == "cross")
    m = MakeMark(name);
  else if (name == "rock")
    m = MakeRock();
  else if (name == "pond")
    m = MakePond();
  else if (name == "crystal")
    m = MakeCrystal();
  return cache.emplace(std::move(key), std::move(m)).first->second;
}

}  // namespace hp
