// SelectedPart: the earned-piece display inside a story's picture frame, which the level's
// completion switches on after a first completion. When the frame starts it shows the resting
// pieces before the one just earned, plays the piece sound and lets the new piece fly in.
#pragma once
#include <vector>

#include "platform/scene/object.h"

namespace hp {

class SelectedPart : public Behaviour {
 public:
  // The id of the prepared tween that each arriving piece carries.
  static constexpr const char* kArriveTween = "Piece Arrive";

  std::vector<Ref<GameObject>> pic;        // the arriving version of each piece, by piece index
  std::vector<Ref<GameObject>> Staticpic;  // the resting version of each piece, by piece index
  static inline int PartNumber = 0;        // zero-based index of the piece just earned

  void Start() override;
  // Shows the resting pieces 0 to PartNumber - 1.
  void activate();
  // Plays the piece sound and brings in piece PartNumber.
  void PlayAnim();

  static void Describe(ClassInfo<SelectedPart>& c) {
    c.Field("pic", &SelectedPart::pic);
    c.Field("Staticpic", &SelectedPart::Staticpic);
    c.Static("PartNumber", &SelectedPart::PartNumber);
    c.Operation("activate", &SelectedPart::activate);
    c.Operation("PlayAnim", &SelectedPart::PlayAnim);
  }

 private:
  int enablepart = 0;
};

}  // namespace hp
