// The system clipboard's plain text. With SDL's video running (a window on a display) the text is
// the desktop's clipboard; without it (offscreen, tests without a display) a clipboard private to
// this process stands in, so copy and paste inside the game still round-trip.
#pragma once
#include <string>

bool Clipboard_HasText();
// The text in UTF-8, or "" when there is none.
std::string Clipboard_GetText();
// An empty text clears the clipboard.
void Clipboard_SetText(const std::string& utf8);
