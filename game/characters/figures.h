// The characters' figures, registered with the renderer (platform/render/figures.h) at start-up.
// A character's model is a body, a head with eyes, feet and arms standing on its object's origin,
// facing its forward, as tall as its capsule collider reaches. It moves with the character's
// animation parameters: a breath at rest, stepping feet and a lean while it walks ("Forward"), a
// lean into a turn ("Turn"), a lean in with a little hop for a kiss ("Kiss"), and a talking
// mouth, head and hands ("Talk", ended by "Stop Talk"). A model below its character (switched in
// by a character change) takes the character's capsule, motion and dissolve, and the
// character's own figure steps aside for it.
#pragma once
#include <vector>

#include "platform/render/figures.h"

namespace hp {

// What the registered builder does, for the one model.
void BuildCharacterFigure(const SkinnedMeshRenderer& model, const MaterialLibrary& materials,
                          std::vector<FigurePart>& out);

}  // namespace hp
