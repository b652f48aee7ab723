// What the UI hands the renderer each frame: coloured and textured quads in screen pixels (origin
// top left, y down), drawn in order over the 3D scene. Images are plain RGBA8 pixels; an image
// bumps its version when its pixels change so that the renderer re-uploads it.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hp {

struct UiImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows from the top
  std::uint32_t version = 0;
};

struct UiQuad {
  glm::vec4 rect{0.f};                   // x, y, width, height in pixels
  glm::vec4 uv{0.f, 0.f, 1.f, 1.f};      // u0, v0, u1, v1 in the image (v0 = top row)
  glm::vec4 color{1.f};                  // multiplies the image (or is the colour when there is none)
  std::shared_ptr<const UiImage> image;  // null: a flat colour
  glm::vec4 clip{0.f, 0.f, -1.f, -1.f};  // scissor rectangle in pixels; width < 0: none
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  void Clear() { quads.clear(); }
};

}  // namespace hp
