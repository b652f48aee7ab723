// The SDL audio device: the default output, fed from the engine's mixer by SDL's audio
// callback. Only this folder sees SDL; the game and the headless tools never include it.
#pragma once

namespace hp {
class Runtime;
}

namespace hp::audio {

// Opens the default output through SDL (initialising SDL's audio part itself) and makes it the
// engine's audio device; it closes with the engine. False, with the reason logged, when SDL has
// no device to give: the game then plays on without sound (the headless device keeps time).
[[nodiscard]] bool OpenSdlDevice(Runtime& engine);

}  // namespace hp::audio
