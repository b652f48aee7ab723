// The item carousel of the menus. Its shared data asset keeps the focus index that the carousel
// opens on; the level scene writes it too, so it is an asset, not a scene object.
#pragma once
#include <string>

#include "platform/scene/object.h"

namespace hp {

struct ItemCarouselData {
  static constexpr const char* kAssetKind = "ItemCarouselData";
  std::string assetName;
  int savedFocusIndex = 0;
};

}  // namespace hp
