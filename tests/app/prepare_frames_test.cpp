// The window readies its first frames before the frame loop: it draws the scene as it stands, so
// that software GL builds its code then, without playing a frame of the game.
#include <gtest/gtest.h>

#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/sdl_window.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {

// Mesa's EGL keeps allocations until the process ends; see tests/render/offscreen_render_test.cpp.
#if defined(__SANITIZE_ADDRESS__)
using PrepareFramesLeaksIgnored = __lsan::ScopedDisabler;
#else
struct PrepareFramesLeaksIgnored {
  PrepareFramesLeaksIgnored() {}
};
#endif

std::size_t PrepareFramesColours(const std::vector<std::uint8_t>& px) {
  std::set<int> colours;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
  return colours.size();
}

TEST(PrepareFrames, TheMenuIsDrawnBeforeTheFirstFrameAndNoGameTimePasses) {
  PrepareFramesLeaksIgnored leaksIgnored;
  if (!SdlWindow::HasOffscreenDriver()) GTEST_SKIP() << "this SDL has no offscreen video driver";
  constexpr int kW = 180, kH = 320;
  SdlWindow window;
  WindowOptions wo;
  wo.width = kW;
  wo.height = kH;
  wo.offscreen = true;
  std::string error;
  ASSERT_TRUE(window.Open(wo, error)) << "no offscreen GL context: " << error;
  test::TestEngine engine;
  Screen::SetSize(kW, kH);
  window.AttachTo(*engine);
  ASSERT_TRUE(engine->scenes().LoadNow("MainMenu").empty());

  const std::uint64_t frames = Time::frameCount();
  const float time = Time::time();
  window.PrepareFrames(*engine);
  EXPECT_EQ(Time::frameCount(), frames);
  EXPECT_EQ(Time::time(), time);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> prepared = window.renderer().ReadPixels(w, h);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  // The menu's diorama and buttons, not a cleared image.
  EXPECT_GT(PrepareFramesColours(prepared), 100u);

  // The first frame after it draws as it would have anyway.
  engine->Step(kToolFrameTime);
  EXPECT_EQ(Time::frameCount(), frames + 1);
  EXPECT_GT(PrepareFramesColours(window.renderer().ReadPixels(w, h)), 100u);
}

}  // namespace
}  // namespace hp
