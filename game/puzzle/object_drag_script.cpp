// ObjectDragScript: registration.
#include "game/puzzle/object_drag_script.h"

namespace hp {
HP_COMPONENT(ObjectDragScript);
}  // namespace hp
