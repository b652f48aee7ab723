// RequiredItemScript: registration.
#include "game/items/required_item_script.h"

namespace hp {
HP_COMPONENT(RequiredItemScript);
}  // namespace hp
