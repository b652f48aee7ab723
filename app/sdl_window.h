// The SDL window and its GL context (or SDL's offscreen driver, the same code path without a
// display), the renderer drawing the engine's world into it, and the window's events fed to the
// engine's input: mouse as the pointer, wheel as scroll, keys by name, Esc/Android back as
// "Escape", F11 for full screen, resizes to Screen.
#pragma once
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"

struct SDL_Window;

namespace hp {

class Engine;

struct WindowOptions {
  int width = 540;  // in screen points; the drawable may hold more pixels (high DPI)
  int height = 960;
  bool offscreen = false;  // use SDL's offscreen driver whatever the environment says
  bool vsync = true;
  int samples = 1;  // the scene's multisampling; 1: none, its edges smoothed as it is copied out
  int shadowMapSize = 1024;
  bool gles = false;  // ask for OpenGL ES 3.0 (the phones' GL) first
  std::string title = "Heartpath";
};

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window, makes a GL 3.3 core context (else GL ES 3.0) and the renderer. On failure
  // `error` says which step failed and why.
  [[nodiscard]] bool Open(const WindowOptions& options, std::string& error);
  // Whether this SDL build has the offscreen video driver at all.
  static bool HasOffscreenDriver();

  glr::GlRenderer& renderer() { return *renderer_; }
  void DrawableSize(int& width, int& height) const;
  const std::string& driver() const { return driver_; }
  bool gles() const { return gles_; }

  // Draws the engine's world in its render phase, every frame, at Screen's size.
  void AttachTo(Engine& engine);
  // Readies the frames to come before any is shown: draws the engine's world once as the next
  // frame will draw it, copies it to the window without showing it and waits for the GL. Software
  // GL builds each program's code for the states it draws with at its first draw (tens of ms
  // apiece); this way that happens behind the loading, not in the first frames. The game calls it
  // once its first scene is read; a scene switched to later is drawn first in its switch frame,
  // which carries that work instead (and draws its pieces dissolving too, as a level's spawn
  // will draw them).
  void PrepareFrames(Engine& engine);
  // Handles pending window events; false once the window was asked to close.
  bool PumpEvents(Engine& engine);
  // Shows the last frame (scaled to the drawable) and waits for the display.
  void Present();
  void ToggleFullscreen();

 private:
  void SyncScreenSize();
  void DrawWorld(Engine& engine);
  void DrawDissolving(const RenderFrame& frame);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  bool countedAsDrawing_ = false;
  const void* drawnScene_ = nullptr;  // the scene of the last frame drawn
  bool gles_ = false;
  std::string driver_;
  std::unique_ptr<glr::GlRenderer> renderer_;
  int windowWidth_ = 0, windowHeight_ = 0;
  // Fingers by SDL's id: the first is the pointer (SDL turns it into the mouse), the second the
  // other half of a pinch; any more are ignored. 0 is no finger.
  long long firstFinger_ = 0, secondFinger_ = 0;
};

}  // namespace hp
