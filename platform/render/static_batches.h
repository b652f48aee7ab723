// Still looks, merged for drawing. On software GL every draw call is paid on the calling
// thread (its vertices are shaded and binned there), and a diorama is mostly tiles, rocks and
// trims that never move: the renderer draws the opaque items that have kept their pose and
// material for a while as one mesh per material, already placed in the world, and only what moves
// (the characters, a sliding piece, a glowing switch) one by one. Only the drawing is merged: the
// frame's items, and the world they come from, stay as they were.
#pragma once
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace hp {

// Meshes placed in the world: positions and normals transformed, texture coordinates as they
// were, so that the lit shader draws them with the identity matrix and the same result.
struct WorldMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Adds slot `slot` of `mesh`, placed by `model` (only the vertices that slot uses).
  void Append(const MeshData& mesh, int slot, const glm::mat4& model);
};

struct StaticBatch {
  std::uint64_t look = 0;          // what its members share: the material and the box's edge rim
  std::uint64_t members = 0;       // which items, in which poses: when it changes, so must the mesh
  std::vector<std::size_t> items;  // indices into the frame's items, in the frame's order
};

class StaticBatcher {
 public:
  // How long (in frames) a look keeps its pose, mesh detail and material before it is merged:
  // long enough that a piece pausing between two moves is not merged and split again at once.
  static constexpr std::uint32_t kStillFrames = 30;

  // Sorts the frame's opaque items into batches of still looks sharing a material. `details` is
  // each opaque item's mesh detail in this frame (a zoom that changes it counts as a move). An
  // item in no batch is drawn on its own, as are the dissolving ones and lone looks.
  void Update(const RenderFrame& f, const std::vector<int>& details);

  const std::vector<StaticBatch>& batches() const { return batches_; }
  // Whether opaque item `i` of the last frame is drawn by a batch.
  bool Batched(std::size_t i) const { return i < inBatch_.size() && inBatch_[i] != 0; }

 private:
  struct Track {
    std::uint64_t pose = 0;  // pose, mesh, detail and material last seen
    std::uint32_t still = 0;
    std::uint64_t frame = 0;
  };
  std::unordered_map<std::uint64_t, Track> tracks_;  // by the item's identity (object, mesh, slot, part)
  std::vector<StaticBatch> batches_;
  std::vector<char> inBatch_;
  std::uint64_t frame_ = 0;
};

}  // namespace hp
