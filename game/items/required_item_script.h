// RequiredItemScript: the trigger volume of a story character who wants an item before he lets
// the hero pass. So far only what the hero's side needs of it: the character's body, which the
// place swap acts on. The request itself (bubble, shaking button, inventory header) comes with
// the item characters.
#pragma once

#include "platform/scene/object.h"

namespace hp {

class RequiredItemScript : public Behaviour {
 public:
  Ref<GameObject> relatedObject;  // the character's body

  static void Describe(ClassInfo<RequiredItemScript>& c) {
    c.Field("relatedObject", &RequiredItemScript::relatedObject);
  }
};

}  // namespace hp
