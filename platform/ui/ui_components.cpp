// Registration of the text and tween components (the widgets register in widgets.cpp).
#include "platform/anim/tweens.h"
#include "platform/ui/text.h"

namespace hp {
HP_COMPONENT(Text);
HP_COMPONENT(Tweens);
}  // namespace hp
