// Registration of the UI and tween components.
#include "platform/anim/tweens.h"
#include "platform/ui/text.h"

namespace hp {
HP_COMPONENT(Text);
HP_COMPONENT(Tweens);
}  // namespace hp
