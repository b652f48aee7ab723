// Registration of the render-side components.
#include "platform/render/components.h"

namespace hp {
HP_COMPONENT(MeshRenderer);
HP_COMPONENT(SkinnedMeshRenderer);
HP_COMPONENT(Camera);
HP_COMPONENT(FogEffect);
HP_COMPONENT(Light);
}  // namespace hp
