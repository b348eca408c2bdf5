/*
 * Puts copied text on the system clipboard through SDL, and keeps a copy of its own that answers
 * pastes while SDL's video subsystem isn't running, since SDL's clipboard belongs to the video
 * driver.
 */
#include "backends/desktop/DesktopClipboard.h"

#include "rl/Log.h"

#include <SDL.h>

namespace backends {

void DesktopClipboard::SetClipboardText(const std::string& text) {
    fallback_ = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        rl::logWarning(std::string("The text could not be put on the clipboard: ") + SDL_GetError());
    }
}

std::string DesktopClipboard::GetClipboardText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return fallback_;
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return {};
    }
    std::string out(text);
    SDL_free(text);
    return out;
}

} // namespace backends
