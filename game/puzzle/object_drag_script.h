// ObjectDragScript: a draggable puzzle piece (pillar or platform). For now only its presence:
// the level's spawn enables the pieces once the hero is in, so that nothing moves before that.
#pragma once

#include "platform/scene/object.h"

namespace hp {

class ObjectDragScript : public Behaviour {
 public:
  static void Describe(ClassInfo<ObjectDragScript>&) {}
};

}  // namespace hp
