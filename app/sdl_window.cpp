// The SDL window, its GL context and its events.
#include "app/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_frame.h"
#include "platform/render/ui_overlay.h"
#include "platform/ui/sprites.h"

namespace hp {
namespace {

void* SdlGlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

bool TryGlContext(SDL_Window* window, bool gles, SDL_GLContext& out) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  out = SDL_GL_CreateContext(window);
  return out != nullptr;
}

// The names Input knows keys by; SDL's own names already are those ("Space", "Return", "Left",
// "W", "Escape"), except Android's back key, which is the game's back key too.
std::string InputKeyName(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_AC_BACK) return "Escape";
  return SDL_GetKeyName(key.sym);
}

}  // namespace

bool SdlWindow::HasOffscreenDriver() {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (std::string(SDL_GetVideoDriver(i)) == "offscreen") return true;
  return false;
}

SdlWindow::~SdlWindow() {
  if (countedAsDrawing_) UiSprites::CountDrawingWindow(-1);
  if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const WindowOptions& options, std::string& error) {
  // Offscreen means offscreen, whatever SDL_VIDEODRIVER says.
  if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL's video: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    error = std::string("cannot open a window on the \"") + driver_ + "\" video driver: " + SDL_GetError();
    return false;
  }
  SDL_GLContext context = nullptr;
  if (TryGlContext(window_, options.gles, context)) {
    gles_ = options.gles;
  } else {
    std::string firstError = SDL_GetError();
    if (!TryGlContext(window_, !options.gles, context)) {
      error = "cannot create an OpenGL 3.3 core context nor an OpenGL ES 3.0 one (" + firstError + "; " +
              SDL_GetError() + ")";
      return false;
    }
    gles_ = !options.gles;
  }
  context_ = context;
  SDL_GL_MakeCurrent(window_, context);
  if (options.vsync && !options.offscreen && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (options.offscreen) SDL_GL_SetSwapInterval(0);
  renderer_ = std::make_unique<glr::GlRenderer>();
  glr::GlRendererOptions ro;
  ro.gles = gles_;
  ro.samples = options.samples;
  ro.shadowMapSize = options.shadowMapSize;
  if (!renderer_->Init(&SdlGlProc, ro, error)) {
    error = "the renderer cannot start on " + renderer_->rendererName() + ": " + error;
    return false;
  }
  SyncScreenSize();
  // Something draws now: scenes read in the background have their small pictures made ahead.
  UiSprites::CountDrawingWindow(1);
  countedAsDrawing_ = true;
  return true;
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
  if (width <= 0 || height <= 0) SDL_GetWindowSize(window_, &width, &height);
}

void SdlWindow::SyncScreenSize() {
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  int w = 0, h = 0;
  DrawableSize(w, h);
  Screen::SetSize(w, h);
  if (renderer_) renderer_->SetWindowSize(w, h);
}

void SdlWindow::AttachTo(Engine& engine) {
  engine.AddPhaseHandler(Engine::Phase::Render, Engine::Rank::Picture, [this, &engine] { DrawWorld(engine); });
}

void SdlWindow::DrawWorld(Engine& engine) {
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine.assetsDir());
  RenderFrame frame = CollectRenderFrame(engine.world(), lib, Screen::width(), Screen::height());
  const UiDrawList* ui = engine.Module<UiOverlay>().Current();
  if (engine.world().activeScene() != drawnScene_) {
    drawnScene_ = engine.world().activeScene();
    DrawDissolving(frame);
  }
  renderer_->Render(frame, ui);
}

// A piece dissolving in as a level spawns it draws with the dissolving program, whose code
// software GL builds at its first draw: some 5 to 15 ms in the frame where the hero appears. The
// frame that switches to a scene draws one plain piece and one see-through piece of it
// dissolving first (a few small draws once the code is built), so that the code is built there,
// behind the switch, rather than in the first seconds of play.
void SdlWindow::DrawDissolving(const RenderFrame& frame) {
  RenderFrame dissolving = frame;
  dissolving.items.clear();
  dissolving.billboards.clear();
  // No shadow map is drawn for it: the frame's own map is drawn afresh before the frame.
  dissolving.hasSun = false;
  bool opaqueSeen = false, seeThroughSeen = false;
  for (std::size_t i = 0; i < frame.items.size(); ++i) {
    const RenderItem& item = frame.items[i];
    const bool opaque = i < frame.opaqueCount;
    bool& seen = opaque ? opaqueSeen : seeThroughSeen;
    // The pieces that dissolve are the figures, which wear no picture.
    if (seen || !item.material.texture.empty()) continue;
    seen = true;
    dissolving.items.push_back(item);
    dissolving.items.back().material.dissolve = 0.5f;
    if (opaque) dissolving.opaqueCount = dissolving.items.size();
  }
  if (!dissolving.items.empty()) renderer_->Render(dissolving, nullptr);
}

void SdlWindow::PrepareFrames(Engine& engine) {
  // The first scene has nothing dissolving in; its frames are what is readied here.
  drawnScene_ = engine.world().activeScene();
  DrawWorld(engine);
  int w = 0, h = 0;
  DrawableSize(w, h);
  renderer_->Present(0, w, h);  // a copy to a window of another size has code of its own to build
  renderer_->Finish();
}

namespace {
// In the background the store is written and the sound falls silent until the app comes back.
void SetAppPaused(Engine& engine, bool paused) {
  engine.SetPaused(paused);
  engine.Module<AudioSystem>().SetPaused(paused);
}
}  // namespace

bool SdlWindow::PumpEvents(Engine& engine) {
  Input& input = engine.Module<Input>();
  // Mouse positions come in window points; Screen counts drawable pixels.
  auto toScreen = [this](int x, int y) {
    float sx = windowWidth_ > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(windowWidth_) : 1.f;
    float sy = windowHeight_ > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(windowHeight_) : 1.f;
    return glm::vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
  };
  // Touch positions come as fractions of the window.
  auto fingerToScreen = [](float x, float y) {
    return glm::vec2(x * static_cast<float>(Screen::width()), y * static_cast<float>(Screen::height()));
  };
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input.PointerDown(toScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input.PointerUp(toScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        input.PointerMove(toScreen(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN: {
        // Finger ids are never 0 in practice; they are offset by one so that 0 means none.
        const long long id = static_cast<long long>(e.tfinger.fingerId) + 1;
        if (!firstFinger_)
          firstFinger_ = id;
        else if (!secondFinger_ && id != firstFinger_) {
          secondFinger_ = id;
          input.SecondTouchDown(fingerToScreen(e.tfinger.x, e.tfinger.y));
        }
        break;
      }
      case SDL_FINGERMOTION:
        if (static_cast<long long>(e.tfinger.fingerId) + 1 == secondFinger_)
          input.SecondTouchMove(fingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP: {
        const long long id = static_cast<long long>(e.tfinger.fingerId) + 1;
        if (id == secondFinger_) {
          secondFinger_ = 0;
          input.SecondTouchUp(fingerToScreen(e.tfinger.x, e.tfinger.y));
        } else if (id == firstFinger_) {
          firstFinger_ = 0;
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        input.Scroll(e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y));
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
          if (!e.key.repeat) ToggleFullscreen();
          break;
        }
        if (!e.key.repeat) input.Key(InputKeyName(e.key.keysym), true);
        break;
      case SDL_KEYUP:
        input.Key(InputKeyName(e.key.keysym), false);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) SetAppPaused(engine, true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) SetAppPaused(engine, false);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        SetAppPaused(engine, true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        SetAppPaused(engine, false);
        break;
      default:
        break;
    }
  }
  return open;
}

void SdlWindow::Present() {
  int w = 0, h = 0;
  DrawableSize(w, h);
  renderer_->SetWindowSize(w, h);
  renderer_->Present(0, w, h);
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SyncScreenSize();
}

}  // namespace hp
