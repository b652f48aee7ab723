// The item pictures (think bubbles, inventory buttons, badges), drawn by code and registered with
// the picture registry under the kinds' names: "Burger", "Bone", "Cash", "Football", "Potion".
#pragma once
#include <memory>
#include <string>

#include "platform/render/draw_list.h"

namespace hp::items {

constexpr int kItemPictureSize = 96;

// The picture of a kind, drawn now; null for a name that is not a kind.
std::shared_ptr<UiImage> DrawItemPicture(const std::string& kind);

}  // namespace hp::items
