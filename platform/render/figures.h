// Figures: how a character's model (a SkinnedMeshRenderer) is drawn. The renderer knows no
// character and no animation: the game registers the one builder that turns a model into the
// meshes of its body, and the renderer draws those meshes like any other. Without a builder a
// model is drawn as its own mesh where its object stands.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/material_library.h"

namespace hp {

class SkinnedMeshRenderer;

// One mesh of a figure, in world space.
struct FigurePart {
  std::string mesh;  // a built-in mesh name
  glm::mat4 model{1.f};
  ResolvedMaterial material;
};

class Figures {
 public:
  // Appends the model's parts to `out`; appending none leaves the model undrawn (a character
  // that shows another model below it, say).
  using Builder = std::function<void(const SkinnedMeshRenderer& model, const MaterialLibrary& materials,
                                     std::vector<FigurePart>& out)>;
  // Registered at start-up, from a static initialiser; a later registration replaces the builder
  // (an empty one takes it away).
  static void Register(Builder build);
  // The builder registered, or an empty function.
  static const Builder& Current();
};

}  // namespace hp
