// heartpath play: the window loop.
#include "app/play.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "app/game_start.h"
#include "app/sdl_links.h"
#include "app/sdl_window.h"
#include "platform/audio/sdl/sdl_audio_device.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/service_overlay.h"

namespace hp {
int RunPlay(const PlayOptions& options, std::ostream& err) {
  // The level scene names every story's pictures; a level prepares those of its own story.
  std::future<void> madeAhead = MakeAheadWhatTheSceneNames(
      options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir, options.scene, options.scene != "Level Game");
  SdlWindow window;
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  std::string error;
  if (!window.Open(wo, error)) {
    err << "heartpath: cannot open the game's window: " << error
        << "\n  Without a display, `heartpath sim` plays headless and `heartpath shot` renders pictures offscreen"
           " (or set SDL_VIDEODRIVER=offscreen).\n";
    return 1;
  }
  // SDL falls back to its offscreen driver when no display answers; a player who did not ask for
  // it would see nothing, so that counts as no window.
  bool invisible = window.driver() == "offscreen" || window.driver() == "dummy";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (invisible && !(asked && window.driver() == asked)) {
    err << "heartpath: cannot open the game's window: no display (SDL found none and fell back to its \""
        << window.driver() << "\" driver, which shows nothing)"
        << "\n  Without a display, `heartpath sim` plays headless and `heartpath shot` renders pictures offscreen"
           " (or set SDL_VIDEODRIVER=offscreen to run the window's code anyway).\n";
    return 1;
  }
  std::optional<long long> frames = options.frames;
  if (!frames && invisible) {
    frames = kPlayFramesWithoutDisplay;
    err << "heartpath: the \"" << window.driver() << "\" video driver shows nothing; playing " << *frames
        << " frames and quitting\n";
  }
  Log::Info("heartpath: drawing with " + window.renderer().rendererName() + (window.gles() ? " (GL ES)" : ""));

  EngineOptions eo;
  eo.assetsDir = options.assetsDir;
  eo.dataDir = options.dataDir;
  eo.seed = options.seed;
  Engine engine(std::move(eo));
  PresetStoryAndLevelOnLoad(engine, options.story, options.level);
  window.AttachTo(engine);
  AttachSdlLinksAndCursor(engine);
  // Without a sound device the game plays on silent; the reason is in the log.
  if (!hp::audio::OpenSdlDevice(engine)) err << "heartpath: no sound device; playing without sound\n";
  std::vector<LoadIssue> issues = engine.scenes().LoadNow(options.scene);
  if (!issues.empty()) {
    err << "heartpath: the scene \"" << options.scene << "\" cannot be loaded:\n";
    for (const LoadIssue& i : issues) err << "  " << i.ToString() << "\n";
    return 2;
  }
  // The local ad kit's banners and placeholders and the sandbox store's question, on screen.
  ServiceOverlay::Install(engine.world());
  // The GL's first-draw work happens here, behind the start, rather than in the first frames.
  window.PrepareFrames(engine);

  bool paced = invisible || SDL_GL_GetSwapInterval() != 0;
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  for (long long frame = 0; !frames || frame < *frames; ++frame) {
    if (!window.PumpEvents(engine)) break;
    Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window, a debugger) counts as one slow frame, not a jump.
    float delta = std::clamp(static_cast<float>(static_cast<double>(now - last) / ticks), 1.f / 240.f, 0.1f);
    last = now;
    engine.Step(delta);
    if (engine.quitRequested()) break;
    window.Present();
    if (!paced) {
      // No vsync from the driver: hold the frame to about the tools' pace rather than spin.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks;
      if (spent < 1.0 / kToolFrameRate) SDL_Delay(static_cast<Uint32>((1.0 / kToolFrameRate - spent) * 1000.0));
    }
  }
  engine.Quit();
  return 0;
}

}  // namespace hp
