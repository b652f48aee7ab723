// SDL itself, loaded the first time the program calls into it. SDL2 brings some forty libraries
// with it (X11, Wayland, PulseAudio, ALSA, libdecor, ...); linked the usual way, every start of
// the program loads and relocates them all, the command line tools and `--help` included, which
// is most of what such a start costs. So the program does not link SDL: each SDL function it
// uses is defined here with the prototype of SDL's own header (the compiler holds the two
// together) and hands its call on to the library, which is opened on the first call.
// Without the library (or without one of its functions, in an older SDL) a call does nothing and
// returns what SDL returns on failure: SDL_InitSubSystem fails and SDL_GetError says why, which
// is where every use of SDL starts.
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

struct SdlLibrary {
  void* handle = nullptr;
  std::string error;
};

const SdlLibrary& TheSdlLibrary() {
  static const SdlLibrary library = [] {
    SdlLibrary l;
    // SDL2's name on Linux for every 2.x release, then the name of a development link.
    for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
      l.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (l.handle) return l;
      const char* why = dlerror();
      l.error += std::string(l.error.empty() ? "" : "; ") + (why ? why : name);
    }
    l.error = "cannot load SDL2 (" + l.error + ")";
    return l;
  }();
  return library;
}

template <class Fn>
Fn SdlFunction(const char* name) {
  const SdlLibrary& l = TheSdlLibrary();
  void* symbol = l.handle ? dlsym(l.handle, name) : nullptr;
  Fn fn = nullptr;
  static_assert(sizeof(fn) == sizeof(symbol));
  std::memcpy(&fn, &symbol, sizeof(fn));
  return fn;
}

}  // namespace

// Each function looks its target up once; the lookup is thread-safe, as SDL's calls are.
#define HP_SDL_FORWARD_OR(failed, ret, name, params, args)      \
  extern "C" ret SDLCALL name params {                          \
    static const auto fn = SdlFunction<decltype(&name)>(#name); \
    if (!fn) return static_cast<ret>(failed);                   \
    return fn args;                                             \
  }
// Functions whose failure is null, zero or nothing; those that report failure as a negative
// number say so with HP_SDL_FORWARD_OR(-1, ...).
#define HP_SDL_FORWARD(ret, name, params, args) HP_SDL_FORWARD_OR(0, ret, name, params, args)

extern "C" const char* SDLCALL SDL_GetError(void) {
  static const auto fn = SdlFunction<decltype(&SDL_GetError)>("SDL_GetError");
  return fn ? fn() : TheSdlLibrary().error.c_str();
}

extern "C" int SDLCALL SDL_InitSubSystem(Uint32 flags) {
  static const auto fn = SdlFunction<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
  return fn ? fn(flags) : -1;
}

HP_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
HP_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
HP_SDL_FORWARD(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
               (name, value, priority))
HP_SDL_FORWARD(void, SDL_Delay, (Uint32 ms), (ms))
HP_SDL_FORWARD(Uint64, SDL_GetPerformanceCounter, (void), ())
HP_SDL_FORWARD(Uint64, SDL_GetPerformanceFrequency, (void), ())

// Video and GL.
HP_SDL_FORWARD(int, SDL_GetNumVideoDrivers, (void), ())
HP_SDL_FORWARD(const char*, SDL_GetVideoDriver, (int index), (index))
HP_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
HP_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
               (title, x, y, w, h, flags))
HP_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
HP_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
HP_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
HP_SDL_FORWARD_OR(-1, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
HP_SDL_FORWARD_OR(-1, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
HP_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
HP_SDL_FORWARD_OR(-1, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
HP_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
HP_SDL_FORWARD(void*, SDL_GL_GetProcAddress, (const char* proc), (proc))
HP_SDL_FORWARD_OR(-1, int, SDL_GL_SetSwapInterval, (int interval), (interval))
HP_SDL_FORWARD_OR(-1, int, SDL_GL_GetSwapInterval, (void), ())
HP_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
HP_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))

// Events, the cursor, the clipboard and links.
HP_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
HP_SDL_FORWARD(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
HP_SDL_FORWARD_OR(-1, int, SDL_ShowCursor, (int toggle), (toggle))
HP_SDL_FORWARD_OR(-1, int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled))
HP_SDL_FORWARD_OR(-1, int, SDL_SetClipboardText, (const char* text), (text))
HP_SDL_FORWARD_OR(-1, int, SDL_OpenURL, (const char* url), (url))

// Sound.
HP_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
               (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                int allowed_changes),
               (device, iscapture, desired, obtained, allowed_changes))
HP_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
HP_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
HP_SDL_FORWARD(const char*, SDL_GetCurrentAudioDriver, (void), ())
