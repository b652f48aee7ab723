// SoundManager: one for the run.
#include "game/services/sound_manager.h"

#include "platform/scene/world.h"

namespace hp {

void SoundManager::OnCreate() {
  SoundManager* live = instance.get();
  if (live && live != this && !live->gameObject().destroyed()) {
    // The first one keeps playing across the scene change; this scene's copy goes, sources and all.
    Destroy(gameObject());
    return;
  }
  instance = this;
  // Only a root can outlive its scene; a manager placed deeper takes its root along.
  GameObject* root = &gameObject();
  while (root->parent()) root = root->parent();
  DontDestroyOnLoad(*root);
}

HP_COMPONENT(SoundManager);

}  // namespace hp
