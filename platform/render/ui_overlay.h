// Where the renderer finds the UI's quads each frame: the UI module sets `source` (an engine
// module, so each engine has its own); without one the frame has no overlay.
#pragma once
#include <functional>

#include "platform/ui/draw_list.h"

namespace hp {

class Engine;

class UiOverlay {
 public:
  explicit UiOverlay(Engine&) {}
  std::function<const UiDrawList*()> source;
  const UiDrawList* Current() const { return source ? source() : nullptr; }
};

}  // namespace hp
