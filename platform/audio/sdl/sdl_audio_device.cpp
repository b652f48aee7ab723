// SDL audio device: 48 kHz float stereo, about 10 ms a buffer; SDL converts for the hardware.
#include "platform/audio/sdl/sdl_audio_device.h"

#include <SDL.h>

#include <span>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace hp::audio {
namespace {

// Opens SDL's default output and feeds it from the engine's audio system. OpenSdlDevice builds the
// device, lets Open start SDL's audio part and obtain an output that is still paused, hands
// ownership to the AudioSystem and only then starts playback. From there SDL's audio thread runs
// Callback, which has the system fill each buffer through Pull. The device holds a plain reference
// to the system, so the system must outlive it.
class SdlAudioDevice : public AudioDevice {
 public:
  explicit SdlAudioDevice(AudioSystem& system) : system_(system) {}
  ~SdlAudioDevice() override {
    if (id_) SDL_CloseAudioDevice(id_);  // waits for a callback under way
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "sdl"; }
  void SetPaused(bool paused) override {
    if (id_) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("no sound: SDL audio did not start: ") + SDL_GetError());
      return false;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = system_.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(system_.channels());
    want.samples = 512;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert for the hardware, so Callback can count
    // on the float format, rate and channels asked for.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!id_) {
      Log::Warning(std::string("no sound: no audio device: ") + SDL_GetError());
      return false;
    }
    Log::Info(std::string("sound on ") + SDL_GetCurrentAudioDriver() + " at " + std::to_string(have.freq) + " Hz");
    return true;
  }
  void Start() { SDL_PauseAudioDevice(id_, 0); }

 private:
  // SDL's audio thread: nothing here may wait on the main thread beyond the mixer's short lock.
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->system_.Pull(
        std::span<float>(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)));
  }

  AudioSystem& system_;
  SDL_AudioDeviceID id_ = 0;
  bool initialised_ = false;
};

}  // namespace

bool OpenSdlDevice(Runtime& engine) {
  AudioSystem& system = engine.Module<AudioSystem>();
  auto device = std::make_unique<SdlAudioDevice>(system);
  // On failure the destructor undoes just the steps Open completed, as `id_` and `initialised_`
  // record.
  if (!device->Open()) return false;
  SdlAudioDevice* raw = device.get();
  system.AttachDevice(std::move(device));
  raw->Start();
  return true;
}

}  // namespace hp::audio
