// SDL backends for web links, sharing and the cursor.
#include "app/sdl_links.h"

#include <SDL2/SDL.h>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/cursor.h"
#include "platform/services/web_links.h"

namespace hp {

void AttachSdlLinksAndCursor(Engine& engine) {
  WebLinks& links = engine.Module<WebLinks>();
  links.openUrl = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning(std::string("SDL could not open the address: ") + SDL_GetError());
    return false;
  };
  // The desktop has no share sheet: the link goes to the clipboard for the player to paste.
  links.share = [](const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning(std::string("SDL could not copy to the clipboard: ") + SDL_GetError());
    return false;
  };
  links.shareCopiesToClipboard = true;
  engine.Module<Cursor>().apply = [](CursorLockMode mode, bool visible) {
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  };
}

}  // namespace hp
