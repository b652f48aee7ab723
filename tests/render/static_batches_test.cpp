// Merging still looks for drawing: which items go in a merged mesh, when they leave it, and that
// a merged mesh puts every vertex where the item's own matrix would.
#include "platform/render/static_batches.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace hp {
namespace {

RenderItem BatchItem(const std::string& mesh, glm::vec3 at, glm::vec4 colour) {
  RenderItem item;
  item.mesh = mesh;
  item.model = glm::translate(glm::mat4(1.f), at);
  item.material.color = colour;
  return item;
}

// Three grey boxes, a red one and a grey sphere, all opaque.
RenderFrame BatchFrame() {
  RenderFrame f;
  const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.f), red(0.9f, 0.1f, 0.1f, 1.f);
  f.items = {BatchItem("box", {0.f, 0.f, 0.f}, grey), BatchItem("box", {1.f, 0.f, 0.f}, grey),
             BatchItem("box", {2.f, 0.f, 0.f}, grey), BatchItem("box", {3.f, 0.f, 0.f}, red),
             BatchItem("sphere", {4.f, 0.f, 0.f}, grey)};
  f.opaqueCount = f.items.size();
  return f;
}

void RunBatchFrames(StaticBatcher& batcher, const RenderFrame& f, std::uint32_t n) {
  const std::vector<int> details(f.opaqueCount, 0);
  for (std::uint32_t i = 0; i < n; ++i) batcher.Update(f, details);
}

TEST(StaticBatches, LooksThatStandStillAreMergedByMaterialAndOnlyThey) {
  StaticBatcher batcher;
  RenderFrame f = BatchFrame();
  RunBatchFrames(batcher, f, StaticBatcher::kStillFrames);
  EXPECT_TRUE(batcher.batches().empty()) << "merged before they had stood still long enough";
  RunBatchFrames(batcher, f, 1);
  ASSERT_EQ(batcher.batches().size(), 1u);
  // The grey boxes share a look; the red box and the sphere (no box rim) are alone in theirs and
  // are drawn as they are.
  EXPECT_EQ(batcher.batches()[0].items, (std::vector<std::size_t>{0, 1, 2}));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(batcher.Batched(i), i < 3) << i;
}

TEST(StaticBatches, AnItemThatChangesLeavesItsBatchUntilItHasStoodStillAgain) {
  struct Case {
    const char* what;
    std::function<void(RenderItem&)> change;
    bool rejoins;  // after standing still again
  } cases[] = {
      {"moves", [](RenderItem& i) { i.model = glm::translate(i.model, glm::vec3(0.f, 0.01f, 0.f)); }, true},
      // Now alone in its look: a merged mesh of one saves nothing.
      {"glows", [](RenderItem& i) { i.material.emission = glm::vec3(0.2f); }, false},
      // A dissolving look keeps a shader of its own however long it stands.
      {"dissolves", [](RenderItem& i) { i.material.dissolve = 0.4f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StaticBatcher batcher;
    RenderFrame f = BatchFrame();
    RunBatchFrames(batcher, f, StaticBatcher::kStillFrames + 1);
    ASSERT_EQ(batcher.batches().size(), 1u);
    const std::uint64_t before = batcher.batches()[0].members;
    c.change(f.items[1]);
    RunBatchFrames(batcher, f, 1);
    ASSERT_EQ(batcher.batches().size(), 1u);
    EXPECT_FALSE(batcher.Batched(1));
    EXPECT_EQ(batcher.batches()[0].items, (std::vector<std::size_t>{0, 2}));
    EXPECT_NE(batcher.batches()[0].members, before) << "the merged mesh would still show it where it was";
    RunBatchFrames(batcher, f, StaticBatcher::kStillFrames + 1);
    EXPECT_EQ(batcher.Batched(1), c.rejoins);
  }
}

TEST(StaticBatches, AFinerOrCoarserMeshOrAnItemGoneRemakesTheMergedMesh) {
  StaticBatcher batcher;
  RenderFrame f = BatchFrame();
  RunBatchFrames(batcher, f, StaticBatcher::kStillFrames + 1);
  const std::uint64_t before = batcher.batches().at(0).members;
  std::vector<int> details(f.opaqueCount, 0);
  details[0] = 1;  // zoomed: another mesh detail
  batcher.Update(f, details);
  EXPECT_FALSE(batcher.Batched(0));
  ASSERT_EQ(batcher.batches().size(), 1u);
  EXPECT_EQ(batcher.batches()[0].items, (std::vector<std::size_t>{1, 2}));
  RunBatchFrames(batcher, f, 1);  // back to the old detail: it has to stand still again first
  EXPECT_FALSE(batcher.Batched(0));

  // Items gone from the frame are forgotten: the rest, standing where they stood, keep merging.
  StaticBatcher other;
  RunBatchFrames(other, f, StaticBatcher::kStillFrames + 1);
  f.items.erase(f.items.begin() + 2);
  f.opaqueCount = f.items.size();
  RunBatchFrames(other, f, 1);
  ASSERT_EQ(other.batches().size(), 1u);
  EXPECT_EQ(other.batches()[0].items, (std::vector<std::size_t>{0, 1}));
  EXPECT_NE(other.batches()[0].members, before);
}

TEST(StaticBatches, AMergedMeshPlacesEachVertexAsTheItemsMatrixDoes) {
  const glm::mat4 model =
      glm::scale(glm::rotate(glm::translate(glm::mat4(1.f), glm::vec3(2.f, 1.f, -3.f)), 0.7f, glm::vec3(0.f, 1.f, 0.f)),
                 glm::vec3(2.f, 0.5f, 1.f));
  const MeshData& pond = BuiltinMesh("pond");
  WorldMesh world;
  world.Append(BuiltinMesh("box"), 0, glm::mat4(1.f));
  const std::size_t boxVertices = world.vertices.size();
  world.Append(pond, 1, model);  // the bank only
  ASSERT_EQ(boxVertices, BuiltinMesh("box").vertices.size());
  const auto [first, count] = pond.SlotRange(1);
  ASSERT_EQ(world.indices.size(), BuiltinMesh("box").indices.size() + count);
  const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(model)));
  for (std::uint32_t k = 0; k < count; ++k) {
    const MeshVertex& source = pond.vertices[pond.indices[first + k]];
    const std::uint32_t at = world.indices[BuiltinMesh("box").indices.size() + k];
    ASSERT_GE(at, boxVertices);
    const MeshVertex& placed = world.vertices[at];
    const glm::vec3 want = glm::vec3(model * glm::vec4(source.position, 1.f));
    ASSERT_NEAR(glm::distance(placed.position, want), 0.f, 1e-5f);
    ASSERT_NEAR(glm::distance(placed.normal, glm::normalize(normals * source.normal)), 0.f, 1e-5f);
    ASSERT_EQ(placed.uv, source.uv);
  }
  // Only the vertices the slot uses come along.
  EXPECT_LE(world.vertices.size() - boxVertices, pond.vertices.size());
}

}  // namespace
}  // namespace hp
