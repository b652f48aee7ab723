// The screen (or window) size in pixels. Screen positions have their origin at the top left,
// x to the right and y down, as a player sees a screenshot.
#pragma once

namespace hp {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 1080;
  static inline int height_ = 1920;
};

}  // namespace hp
