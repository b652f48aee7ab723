// Merging still looks for drawing.
#include "platform/render/static_batches.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace hp {
namespace {

// FNV-1a over the bytes a batch depends on.
struct BatchHash {
  std::uint64_t value = 1469598103934665603ull;
  void Mix(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t b = 0; b < size; ++b) value = (value ^ bytes[b]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    Mix(&v, sizeof(v));
  }
  void Add(const std::string& s) {
    Add(s.size());
    Mix(s.data(), s.size());
  }
};

// What the lit shader takes from an item besides its matrix: items alike in this draw alike.
void MixBatchLook(BatchHash& h, const RenderItem& item) {
  const ResolvedMaterial& m = item.material;
  h.Add(m.color);
  h.Add(m.emission);
  h.Add(m.shininess);
  h.Add(m.texture);
  h.Add(m.textureOffset);
  h.Add(m.textureScale);
  h.Add(item.mesh == "box");  // the thin rim round a box's faces
}

}  // namespace

void WorldMesh::Append(const MeshData& mesh, int slot, const glm::mat4& model) {
  const auto [first, count] = mesh.SlotRange(slot);
  if (count == 0) return;
  const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
  // Each vertex of the slot once, in the order first used.
  constexpr std::uint32_t kNotYet = ~std::uint32_t(0);
  std::vector<std::uint32_t> placed(mesh.vertices.size(), kNotYet);
  indices.reserve(indices.size() + count);
  for (std::uint32_t k = first; k < first + count; ++k) {
    const std::uint32_t source = mesh.indices[k];
    if (placed[source] == kNotYet) {
      placed[source] = static_cast<std::uint32_t>(vertices.size());
      const MeshVertex& v = mesh.vertices[source];
      MeshVertex w;
      w.position = glm::vec3(model * glm::vec4(v.position, 1.f));
      const glm::vec3 n = normalMat * v.normal;
      const float length = glm::length(n);
      w.normal = length > 0.f ? n / length : v.normal;
      w.uv = v.uv;
      vertices.push_back(w);
    }
    indices.push_back(placed[source]);
  }
}

void StaticBatcher::Update(const RenderFrame& f, const std::vector<int>& details) {
  ++frame_;
  const std::size_t n = std::min(f.opaqueCount, details.size());
  inBatch_.assign(n, 0);
  // Still items by look, in the frame's order.
  std::map<std::uint64_t, std::vector<std::size_t>> byLook;
  std::vector<std::uint64_t> identities(n), poses(n);
  const GameObject* previous = nullptr;
  std::uint32_t part = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const RenderItem& item = f.items[i];
    part = i > 0 && item.object == previous ? part + 1 : 0;
    previous = item.object;
    BatchHash id;
    id.Add(item.object);
    id.Add(item.mesh);
    id.Add(item.slot);
    id.Add(part);
    BatchHash pose;
    pose.Add(item.model);
    pose.Add(details[i]);
    pose.Add(item.material.dissolve);
    MixBatchLook(pose, item);
    identities[i] = id.value;
    poses[i] = pose.value;
    Track& t = tracks_[id.value];
    t.still = t.frame + 1 == frame_ && t.pose == pose.value ? t.still + 1 : 0;
    t.pose = pose.value;
    t.frame = frame_;
    // A dissolving look takes a shader of its own.
    if (t.still < kStillFrames || item.material.dissolve > 0.f) continue;
    BatchHash look;
    MixBatchLook(look, item);
    byLook[look.value].push_back(i);
  }
  for (auto it = tracks_.begin(); it != tracks_.end();)
    it = it->second.frame == frame_ ? std::next(it) : tracks_.erase(it);

  batches_.clear();
  for (auto& [look, items] : byLook) {
    if (items.size() < 2) continue;  // nothing to save on a lone look
    StaticBatch b;
    b.look = look;
    BatchHash members;
    for (std::size_t i : items) {
      members.Add(identities[i]);
      members.Add(poses[i]);
      inBatch_[i] = 1;
    }
    b.members = members.value;
    b.items = std::move(items);
    batches_.push_back(std::move(b));
  }
}

}  // namespace hp
