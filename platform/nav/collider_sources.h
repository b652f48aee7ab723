// The level's solid colliders as walkable geometry for the navmesh.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace hp {

class Collider;
class Rigidbody;
class NavMeshModifier;
class World;

// Every enabled, solid collider of an active object that stands still or is moved by its
// transform (no rigidbody, or a kinematic one), as a world-space box. Colliders of characters
// (under a NavMeshAgent) and of dynamic bodies are not ground.
void CollectColliderSolids(std::vector<NavBox>& out);

// The same boxes, for a caller that asks every frame: which colliders may be ground is worked
// out again only when the world's objects or components have changed, so a frame costs a look
// at each live collider and nothing for the objects of levels that are switched off.
//
// Ground on the move is no ground: a collider whose box has moved in each of the last two frames
// it was looked at, and is by then more than a cell from where it last stood still, is left out
// until it stands still for a frame again. So a piece that slides, rises or turns costs the
// navmesh a few bakes of its tiles (its first steps, without it, and where it came to rest)
// rather than one every frame, and no one is routed over a place it is leaving or crossing. A
// piece put somewhere in one step (a teleport) is ground there in that same frame, and one that
// only stirs (a settle of a few millimetres, a held piece under a still finger) stays ground
// all along, baked where it is each frame.
class ColliderGround {
 public:
  explicit ColliderGround(float cellSize = NavMeshSettings{}.cellSize) : cellSize_(cellSize) {}
  // The mesh's cell: a box closer than kNavStillTolerance of one to where it was stands still.
  void SetCellSize(float cellSize) { cellSize_ = cellSize; }
  void Collect(std::vector<NavBox>& out);

 private:
  struct Motion {
    NavBox box;         // where it was when looked at
    int moving = 0;     // frames in a row, up to that one, in which it had moved
    NavBox rest;        // where it last stood still
    bool away = false;  // left out: on the move, and off its rest by more than a cell
  };
  // Looked at again within the same frame (a second bake after MarkDirty), a collider is judged
  // against the frame before, as at the first look.
  struct Track {
    bool seen = false;
    std::uint64_t frame = 0;  // the last frame it was looked at
    Motion now, before;       // as of that frame and of the one it was looked at before it
  };
  struct Candidate {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;                // the one attachedRigidbody() finds, if any
    std::vector<NavMeshModifier*> modifiers;  // on the object and above it
    Track track;
  };
  void Gather(World& world);
  bool Ground(Track& track, const NavBox& box, std::uint64_t frame) const;
  const World* world_ = nullptr;
  std::uint64_t version_ = 0;
  float cellSize_;
  std::vector<Candidate> candidates_;
};

}  // namespace hp
