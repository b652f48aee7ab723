// Pictures by name: item icons, story pictures, anything a material's main texture or a UI image
// names. They are drawn by the game's own code (a maker registered under the name) and made once,
// on first use; the renderer uploads them by their version.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace hp {

class Pictures {
 public:
  using Maker = std::function<std::shared_ptr<UiImage>()>;
  // A later registration under the same name replaces the maker (and forgets a made picture).
  static void Register(const std::string& name, Maker make);
  // The picture, made now if needed; null for a name nobody registered.
  static std::shared_ptr<const UiImage> Find(const std::string& name);
  // Someone registered the name (nothing is made).
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
};

}  // namespace hp
