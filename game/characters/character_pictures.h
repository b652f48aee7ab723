// Pictures of the characters, painted by code and registered by name: "Heart" (what the hero
// thinks of in his idle bubble) and the faces of the item characters for the inventory header,
// "Bunny Face" and "Fox Face"; and the hero's portrait in each of his looks, "Hero Robin Portrait"
// and so on (game/characters/hero_looks.h).
#pragma once
#include <memory>
#include <string>

#include "platform/render/draw_list.h"

namespace hp {

inline constexpr int kCharacterPictureSize = 128;

// The picture of that name, or null for a name this file does not paint.
std::shared_ptr<UiImage> DrawCharacterPicture(const std::string& name);

}  // namespace hp
