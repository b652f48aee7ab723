// DesolvingSpawner: the materialise countdown.
#include "game/flow/desolving_spawner.h"

#include <algorithm>

#include "game/flow/effects_spawning_script.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace hp {

// Materialises a model by counting m_fTime down and writing it to the materials through
// SetTimeOffs. Start puts the model at 1, and Update then idles until
// EffectsSpawningScript::SpawnPlayer raises dissolveNow.
void DesolvingSpawner::Start() {
  m_Renderer = gameObject().GetComponent<SkinnedMeshRenderer>();
  if (!m_Renderer || m_Renderer->materials.size() < 2)
    Log::Warning("DesolvingSpawner on " + gameObject().Path() +
                 ": the dissolve drives two materials of a skinned mesh renderer; this object has " +
                 std::to_string(m_Renderer ? m_Renderer->materials.size() : 0) + "; the missing ones are skipped");
  SetTimeOffs(1.f);
  // Replaces any value the field held before, so from an m_fTime of 1 the countdown reaches the
  // 0.1 cut-off after about 0.9 seconds.
  m_fDestruktionSpeed = 1.f;
}

void DesolvingSpawner::Update() {
  EffectsSpawningScript* spawn = EffectsSpawningScript::instance.get();
  if (!spawn || !spawn->dissolveNow) return;
  m_fTime = std::max(0.f, m_fTime - Time::deltaTime() * m_fDestruktionSpeed);
  SetTimeOffs(m_fTime);
  if (m_fTime <= 0.1f) {
    // Close enough: show it whole. The flag is shared, so other models still fading stop here.
    SetTimeOffs(0.f);
    spawn->dissolveNow = false;
  }
}

void DesolvingSpawner::SetTimeOffs(float value) {
  SkinnedMeshRenderer* renderer = m_Renderer.get();
  if (!renderer) return;
  // Fewer than two materials is allowed: the loop covers those present, and a third or later one
  // is left alone.
  const std::size_t driven = std::min<std::size_t>(2, renderer->materials.size());
  for (std::size_t i = 0; i < driven; ++i) renderer->materials[i].SetFloat("_TimeOffs", value);
}

HP_COMPONENT(DesolvingSpawner);

}  // namespace hp
