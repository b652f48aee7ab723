// Navigation for the running game: collects walkable boxes and carving obstacles from their
// providers, keeps the navmesh baked, and moves the NavMeshAgents every frame.
//
// When things happen:
//   - Baking is lazy and happens at most once per frame: the first query of a frame (an agent
//     step, SetDestination, FindPath, SamplePosition, mesh()) re-bakes if something changed.
//     "Changed" is a provider added or removed, MarkDirty(), new settings, or any box differing
//     from the last bake by more than a thousandth of a cell (checked once per frame, so a moved
//     tile or obstacle is noticed on its own). A change made after this frame's bake shows up in
//     the next frame's mesh. A bake builds only the mesh tiles whose boxes changed (NavMesh).
//   - Agents move in the Animation step of the frame (step 8 of docs/frame-order.md): after
//     Update and timed calls, so a destination set in Update is walked the same frame, and
//     before LateUpdate, so cameras see where the agents are now.
//   - After a re-bake every agent is placed again at its position and re-plans its path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "platform/core/handle.h"
#include "platform/nav/nav_mesh.h"

namespace hp {

class Runtime;
class NavMeshAgent;

class NavSystem {
 public:
  using BoxProvider = std::function<void(std::vector<NavBox>& out)>;

  explicit NavSystem(Runtime& engine);
  // The running engine's system: made if need be, or only if it exists already.
  static NavSystem* Current();
  static NavSystem* CurrentIfMade();
  ~NavSystem();
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  // A provider appends world-space boxes each time the system looks; the key removes it again.
  // Sources are walked on (their walkable tops become the mesh); obstacles carve it.
  int AddSourceProvider(BoxProvider provider);
  int AddObstacleProvider(BoxProvider provider);
  void RemoveProvider(int key);
  // Forces a re-bake at the next query (at most once per frame still).
  void MarkDirty();

  const NavMeshSettings& settings() const { return settings_; }
  void SetSettings(const NavMeshSettings& settings);

  // The mesh as of this frame, baked first if needed.
  NavMesh& mesh();
  [[nodiscard]] NavStatus FindPath(const glm::vec3& start, const glm::vec3& end, std::span<glm::vec3> corners,
                                   int& count);
  [[nodiscard]] bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out);

  std::uint64_t bakeCount() const { return bakeCount_; }
  // The boxes of the last bake, for debug drawing.
  std::span<const NavBox> bakedSolids() const { return bakedSolids_; }
  std::span<const NavBox> bakedObstacles() const { return bakedObstacles_; }

 private:
  friend class NavMeshAgent;
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  void Step();
  void EnsureBaked();
  std::size_t Gather(std::vector<NavBox>& solids, std::vector<NavBox>& obstacles);  // boxes left out

  NavMeshSettings settings_;
  NavMesh mesh_;
  std::map<int, BoxProvider> sources_;
  std::map<int, BoxProvider> obstacles_;
  int nextKey_ = 1;
  bool dirty_ = true;
  bool baking_ = false;
  bool everBaked_ = false;
  std::uint64_t bakedFrame_ = 0;
  std::uint64_t checkedFrame_ = 0;
  bool everChecked_ = false;
  std::uint64_t bakeCount_ = 0;
  static bool SameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b, float cellSize);
  std::vector<NavBox> bakedSolids_, bakedObstacles_;
  std::vector<NavBox> seenSolids_, seenObstacles_;
  std::vector<Ref<NavMeshAgent>> agents_;
};

}  // namespace hp
