/*
 * Each call checks again whether SDL video is running, then uses the desktop's clipboard or one
 * process-wide string; text is not copied between the two.
 */
#include "host/window/Clipboard.h"

#include <SDL.h>

namespace {
std::string& LocalClipboard()
{
    static std::string text;
    return text;
}
bool SdlVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool Clipboard_HasText()
{
    if (SdlVideoUp()) return SDL_HasClipboardText() == SDL_TRUE;
    return !LocalClipboard().empty();
}

std::string Clipboard_GetText()
{
    if (SdlVideoUp()) {
        char* text = SDL_GetClipboardText();  // "" (never null on success) when there is none
        // The copy comes first because SDL's buffer must be released with SDL_free.
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    return LocalClipboard();
}

void Clipboard_SetText(const std::string& utf8)
{
    if (SdlVideoUp()) {
        SDL_SetClipboardText(utf8.c_str());
        return;
    }
    LocalClipboard() = utf8;
}
