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

}  // namespace

glm::vec3 MeshData::boundsMin() const {
  glm::vec3 lo(0.f);
  if (vertices.empty()) return lo;
  lo = vertices.front().position;
  for (const MeshVertex& v : vertices) lo = glm::min(lo, v.position);
  return lo;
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

const std::vector<std::string>& BuiltinMeshNames() {
  static const std::vector<std::string> names{"box",     "rounded box", "cylinder", "sphere",
                                              "capsule", "cone",        "plane",    "quad"};
  return names;
}

bool IsBuiltinMesh(std::string_view name) {
  const auto& names = BuiltinMeshNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {
// Segments round each round mesh at a detail (0 the full one); 0 for the flat-sided meshes.
// Never fewer than 8, so that every version still reaches the unit box on all four sides.
int RoundSegments(std::string_view name, int detail = 0) {
  int full = 0;
  if (name == "sphere" || name == "cylinder" || name == "cone") full = 32;
  if (name == "capsule") full = 24;
  return full == 0 ? 0 : std::max(8, full >> detail);
}
}  // namespace

int BuiltinMeshDetail(std::string_view name, float radius) {
  if (RoundSegments(name) == 0) return 0;
  for (int detail = kMeshDetailLevels - 1; detail > 0; --detail) {
    const auto segments = static_cast<float>(RoundSegments(name, detail));
    // How far a straight segment strays inside the circle it cuts.
    if (radius * (1.f - std::cos(kMeshPi / segments)) <= 1.f / 3.f) return detail;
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
  return cache.emplace(std::move(key), std::move(m)).first->second;
}

}  // namespace hp
