// DesolvingSpawner: makes a skinned model materialise while the spawn runs, by driving the
// dissolve shader's "_TimeOffs" (1 = not there yet, 0 = fully shown) on its first two materials.
#pragma once

#include "platform/render/components.h"
#include "platform/scene/object.h"

namespace hp {

class DesolvingSpawner : public Behaviour {
 public:
  float m_fDestruktionSpeed = 0.1f;  // per second; the start hook makes it 1
  float m_fTime = 1.f;

  void Start() override;
  void Update() override;
  void EnableDissolve() {}

  static void Describe(ClassInfo<DesolvingSpawner>& c) {
    c.Field("m_fDestruktionSpeed", &DesolvingSpawner::m_fDestruktionSpeed);
    c.Field("m_fTime", &DesolvingSpawner::m_fTime);
    c.Operation("EnableDissolve", &DesolvingSpawner::EnableDissolve);
  }

 private:
  void SetTimeOffs(float value);
  // The materials are driven where they live, in the renderer, so that what is drawn changes.
  Ref<SkinnedMeshRenderer> m_Renderer;
};

}  // namespace hp
