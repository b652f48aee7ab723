// LevelIntro: the delayed callback list.
#include "game/flow/level_intro.h"

namespace hp {

void LevelIntro::Start() {
  Invoke("IntroDone", delay, [this] { onIntroDone.Invoke(); });
}

HP_COMPONENT(LevelIntro);

}  // namespace hp
