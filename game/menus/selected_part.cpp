// SelectedPart: registration.
#include "game/menus/selected_part.h"

namespace hp {
HP_COMPONENT(SelectedPart);
}  // namespace hp
