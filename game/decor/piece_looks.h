// How a piece shows that it moves, laid on every level of the scene as it loads: the one look of
// "you can move this" (arrows along the travel, grooves, a column's flutes), the mark a switch
// shares with the piece it drives, and fixed rocks that never pass for a piece. Only looks:
// every part is a mesh without a collider, so taps, the navmesh and the pieces' travel are as
// the level made them.
#pragma once
#include "platform/scene/object.h"

namespace hp {

class Scene;

class PieceLooks : public Behaviour {
 public:
  void OnCreate() override;
  static void Describe(ClassInfo<PieceLooks>&) {}
};

// Dresses every piece, switch and rock of the scene, switched on or not. A piece already dressed
// is left as it is, so a second call adds nothing.
void DressPieces(Scene& scene);

// The name of the group of looks laid on a piece (a child of the piece).
inline constexpr const char* kPieceLookName = "Piece Look";

}  // namespace hp
