// EffectsSpawningScript: the spawn sequence of a level: effect and sound at the start point,
// then after a wait the enemies, the hero and the level's contents, then the first tutorial.
#pragma once
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/object.h"

namespace hp {

struct EnemiesSpawnPointsEffect {
  std::vector<Ref<GameObject>> levelEnemies;  // empty entries are allowed

  static void Describe(ClassInfo<EnemiesSpawnPointsEffect>& c) {
    c.Field("levelEnemies", &EnemiesSpawnPointsEffect::levelEnemies);
  }
};

class EffectsSpawningScript : public Behaviour {
 public:
  static inline Ref<EffectsSpawningScript> instance;
  // Shared by every materialising model: the first to finish clears it, stopping the others.
  bool dissolveNow = false;
  Ref<GameObject> playerSpawnEffect;
  std::vector<EnemiesSpawnPointsEffect> enemies;  // by level number
  float playerActivationWait = 0.f;
  Ref<AudioSource> spawnSound;

  void OnCreate() override;
  // Called from the scene (the level intro), after the set-up.
  void SpawnPlayer();
  void EnablePlayer();
  void EnableEnemies();
  void ShowFirstTutorial();
  // Called from the scene: the camera may be swiped from now on.
  void EnableCamerSwipe();

  static void Describe(ClassInfo<EffectsSpawningScript>& c) {
    c.Static("instance", &EffectsSpawningScript::instance);
    c.Field("playerSpawnEffect", &EffectsSpawningScript::playerSpawnEffect);
    c.Field("enemies", &EffectsSpawningScript::enemies);
    c.Field("playerActivationWait", &EffectsSpawningScript::playerActivationWait);
    c.Field("spawnSound", &EffectsSpawningScript::spawnSound);
    c.Operation("SpawnPlayer", &EffectsSpawningScript::SpawnPlayer);
    c.Operation("EnablePlayer", &EffectsSpawningScript::EnablePlayer);
    c.Operation("EnableEnemies", &EffectsSpawningScript::EnableEnemies);
    c.Operation("ShowFirstTutorial", &EffectsSpawningScript::ShowFirstTutorial);
    c.Operation("EnableCamerSwipe", &EffectsSpawningScript::EnableCamerSwipe);
  }
};

}  // namespace hp
