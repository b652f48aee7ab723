// The window's backends for web links, sharing and the cursor: SDL opens addresses in the
// desktop's browser, a share copies the text to the clipboard, the cursor lock is SDL's
// relative mouse mode.
#pragma once

namespace hp {

class Engine;

void AttachSdlLinksAndCursor(Engine& engine);

}  // namespace hp
