// SelectedPart: the story picture's earned-piece display inside a story frame. For now only the
// shared index of the piece just earned, which the level's completion sets before the frame
// is shown.
#pragma once

#include "platform/scene/object.h"

namespace hp {

class SelectedPart : public Behaviour {
 public:
  static inline int PartNumber = 0;  // zero-based

  static void Describe(ClassInfo<SelectedPart>& c) { c.Static("PartNumber", &SelectedPart::PartNumber); }
};

}  // namespace hp
