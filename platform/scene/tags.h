// The tags the runtime itself looks for. The game's own tags are named in game/flow/tags.h.
#pragma once

namespace hp::tags {

// The camera Camera::main() prefers.
inline constexpr const char* kMainCamera = "MainCamera";

}  // namespace hp::tags
