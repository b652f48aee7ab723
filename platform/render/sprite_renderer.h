// A sprite face on a 3D object: a quad (one unit square in the object's x/y plane, facing -z)
// showing a named picture of the picture registry. Drawn as any mesh renderer; headless it only
// keeps which picture it shows.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/render/components.h"

namespace hp {

class SpriteRenderer : public MeshRenderer {
 public:
  SpriteRenderer() { mesh = "quad"; }
  // The picture shown; the first material's main texture follows it.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& picture);
  glm::vec4 color{1.f};

  void OnCreate() override { Sync(); }

  static void Describe(ClassInfo<SpriteRenderer>& c) {
    c.Base<MeshRenderer>();
    c.Field("sprite", &SpriteRenderer::sprite_);
    c.Field("color", &SpriteRenderer::color);
    c.Operation("SetSprite", &SpriteRenderer::SetSprite);
  }

 private:
  void Sync();
  std::string sprite_;
};

}  // namespace hp
