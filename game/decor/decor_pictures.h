// The dioramas' own pictures, registered in the picture registry under these names.
#pragma once
#include <memory>
#include <string>

#include "platform/render/draw_list.h"

namespace hp {

inline constexpr const char* kWaterPicture = "Water";  // repeats without a seam: it scrolls
inline constexpr int kWaterPictureSize = 128;
inline constexpr const char* kContactShadowPicture = "Contact Shadow";  // black, alpha fading out
inline constexpr int kContactShadowPictureSize = 64;

// The picture of that name, painted now; null for a name that is none of these.
std::shared_ptr<UiImage> DrawDecorPicture(const std::string& name);

}  // namespace hp
