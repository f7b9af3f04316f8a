/*
 * Shows messages and code errors in an SDL message box, or as text when no box is wanted or
 * possible. Dialog_UsesSystemBoxes makes that choice afresh for each dialog, from the mode and the
 * display. When SDL reports that a box failed, control falls through to ConsoleWrite, so the text
 * still comes out. The mode and the writer are atomics shared by the whole program, and the
 * setters may run at any time before a dialog.
 */
#include "host/dialog/Dialog.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "host/window/Window.h"

namespace {

std::atomic<DialogMode> g_mode{DialogMode::kAuto};
std::atomic<void (*)(const char*)> g_writer{nullptr};

void ConsoleWrite(const std::string& text) {
  // One load serves both the test and the call, so a writer cleared in between cannot lead to a
  // null call.
  if (auto w = g_writer.load()) {
    w(text.c_str());
  } else {
    fputs(text.c_str(), stderr);
    fflush(stderr);
  }
}

}  // namespace

void Dialog_SetMode(DialogMode mode) { g_mode.store(mode); }
DialogMode Dialog_GetMode() { return g_mode.load(); }
void Dialog_SetConsoleWriter(void (*writer)(const char*)) { g_writer.store(writer); }

bool Dialog_UsesSystemBoxes() { return g_mode.load() == DialogMode::kAuto && Window_DisplayAvailable(); }

int Dialog_ShowMessage(const char* caption, const char* text) {
  const char* cap = caption ? caption : "";
  const char* body = text ? text : "";
  if (Dialog_UsesSystemBoxes()) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, cap, body, 1, buttons, nullptr};
    int hit = 0;
    if (SDL_ShowMessageBox(&data, &hit) == 0) return 1;
    // No usable message box (e.g. the display went away): fall through to the console.
  }
  ConsoleWrite(std::string(cap) + ": " + body + "\n");
  return 1;
}

bool Dialog_ShowError(const char* text, bool offerIgnore) {
  const char* body = text ? text : "";
  if (Dialog_UsesSystemBoxes()) {
    enum { kAbort = 1, kIgnore = 2, kCopy = 3 };
    SDL_MessageBoxButtonData buttons[3];
    int n = 0;
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAbort, "Abort"};
    if (offerIgnore) buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIgnore, "Ignore"};
    buttons[n++] = {0, kCopy, "Copy"};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR, nullptr, "Code Error", body, n, buttons, nullptr};
    // Copy is the one choice that goes round again; the other results leave the loop.
    for (;;) {
      int hit = 0;
      if (SDL_ShowMessageBox(&data, &hit) != 0) break;  // console below
      if (hit == kCopy) {
        SDL_SetClipboardText(body);
        continue;
      }
      // Closing the box while Ignore is offered also gives false: hit is then not kAbort, and
      // !offerIgnore is false.
      if (hit == kIgnore) return false;
      // Abort, or the box was closed without a choice while Ignore is not offered.
      return hit == kAbort || !offerIgnore;
    }
  }
  ConsoleWrite(std::string("Code Error:\n") + body + "\n");
  return !offerIgnore;
}
