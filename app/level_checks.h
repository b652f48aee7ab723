// The checks `validate` runs on every built level for the usual level-making mistakes that load
// cleanly but cannot be played: a volume the hero can never step into, a piece whose travel leaves
// the diorama, a pickup buried under a piece's travel.
#pragma once
#include <string>
#include <vector>

#include "platform/reflect/type_registry.h"
#include "platform/render/material_library.h"
#include "platform/scene/world.h"

namespace hp {

// Checks one level root ("Level N") of a built, not yet live, scene. `file` names the level file
// in the issues.
std::vector<LoadIssue> CheckLevelLayout(const GameObject& levelRoot, const std::string& file);

// Every picture that the objects from `root` down name (a material's main texture, the texture
// its look in `materials` gives) is one that something registered: a misspelt name would draw
// as plain colour and say nothing.
std::vector<LoadIssue> CheckPictureNames(const GameObject& root, const std::string& file,
                                         const MaterialLibrary& materials);

}  // namespace hp
