// Sprite faces.
#include "platform/render/sprite_renderer.h"

namespace hp {

// Copies the picture name and tint into the first material, creating one if needed, for drawing.
void SpriteRenderer::SetSprite(const std::string& picture) {
  sprite_ = picture;
  Sync();
}

void SpriteRenderer::Sync() {
  if (materials.empty()) materials.emplace_back();
  materials[0].mainTexture = sprite_;
  materials[0].color = color;
}

HP_COMPONENT(SpriteRenderer);

}  // namespace hp
