// LevelManager: the level set-up of the level scene. All levels live side by side in the one
// scene; on creation it shows the selected level's root and places the hero above its start.
#pragma once
#include <vector>

#include "platform/scene/object.h"

namespace hp {

class LevelManager : public Behaviour {
 public:
  static inline Ref<LevelManager> instance;
  Ref<GameObject> playerGO;
  Ref<GameObject> dLight;
  std::vector<Ref<GameObject>> playerPostions;  // by level number: start point and facing
  std::vector<Ref<GameObject>> itemsToEnable;   // by level number: the level's root
  std::vector<Ref<GameObject>> itemsToDisable;
  float spawnHeight = 0.f;

  // Runs during on-create so that the level is in place before any start hook looks at it.
  void OnCreate() override;
  void ProcessLevel();

  static void Describe(ClassInfo<LevelManager>& c) {
    c.Static("instance", &LevelManager::instance);
    c.Field("playerGO", &LevelManager::playerGO);
    c.Field("dLight", &LevelManager::dLight);
    c.Field("playerPostions", &LevelManager::playerPostions);
    c.Field("itemsToEnable", &LevelManager::itemsToEnable);
    c.Field("itemsToDisable", &LevelManager::itemsToDisable);
    c.Field("spawnHeight", &LevelManager::spawnHeight);
  }
};

}  // namespace hp
