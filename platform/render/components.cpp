// Registration of the render-side components.
#include "platform/render/components.h"

#include "platform/anim/tweens.h"

namespace hp {

HP_COMPONENT(MeshRenderer);
HP_COMPONENT(SkinnedMeshRenderer);
HP_COMPONENT(ParticleRenderer);
HP_COMPONENT(FogEffect);
HP_COMPONENT(Light);

namespace {
// A "color" or "alpha" tween on an object with a mesh works on its first material's colour.
const bool kMaterialTweenColorRegistered = [] {
  RegisterTweenColorTarget(tween_color_order::kMaterial, [](GameObject& go) -> glm::vec4* {
    auto* mr = go.GetComponent<MeshRenderer>();
    return mr && !mr->materials.empty() ? &mr->materials.front().color : nullptr;
  });
  return true;
}();
}  // namespace
}  // namespace hp
