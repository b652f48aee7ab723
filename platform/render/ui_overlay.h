// Where the renderer finds the UI's quads each frame: the UI module sets `source` (an engine
// module, so each engine has its own); without one the frame has no overlay.
#pragma once
#include <functional>

#include "platform/render/draw_list.h"

namespace hp {

class Runtime;

class UiOverlay {
 public:
  explicit UiOverlay(Runtime&) {}
  std::function<const UiDrawList*()> source;
  const UiDrawList* Current() const { return source ? source() : nullptr; }
};

}  // namespace hp
