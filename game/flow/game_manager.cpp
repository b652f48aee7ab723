// GameManager: one instance per run, and the story offsets of the level numbering.
#include "game/flow/game_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace hp {

void GameManager::OnCreate() { MakeSingleton(); }

void GameManager::MakeSingleton() {
  if (instance && instance.get() != this) {
    // Every menu scene carries a copy so that any of them can be the first; only the first lives.
    Destroy(gameObject());
    return;
  }
  instance = this;
  DontDestroyOnLoad(gameObject());
}

void GameManager::GetLevelNumber() {
  // Story 1 needs no offset; the carousel uses its own level number there.
  if (selectedStory < 2 || selectedStory > 5) return;
  if (storyLevels.size() < static_cast<std::size_t>(selectedStory)) {
    Log::Warning("GameManager.storyLevels holds " + std::to_string(storyLevels.size()) +
                 " entries, too few for the offset of story " + std::to_string(selectedStory) + "; left at " +
                 std::to_string(correctLevelNum));
    return;
  }
  int offset = 0;
  for (int i = 0; i < selectedStory; ++i) offset += storyLevels[static_cast<std::size_t>(i)];
  correctLevelNum = offset;
}

int SelectedLevel() { return GameManager::instance ? GameManager::instance->selectedLevel : 0; }
int SelectedStory() { return GameManager::instance ? GameManager::instance->selectedStory : 0; }

HP_COMPONENT(GameManager);

}  // namespace hp
