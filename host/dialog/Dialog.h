// Modal message boxes: show_message, fatal start-up messages and the code-error dialog. With a
// display they are system message boxes; without one, or in headless runs, or when the console mode
// is forced (tests), the text goes to the console and the call returns at once with the default
// answer, so nothing ever waits for a user who is not there.
#pragma once
#include <string>

enum class DialogMode {
  kAuto,     // system boxes when a display exists, console otherwise
  kConsole,  // always the console (headless runs, tests)
};

void Dialog_SetMode(DialogMode mode);
DialogMode Dialog_GetMode();

// Where console-mode dialogs write (null restores standard error). Tests capture it here.
void Dialog_SetConsoleWriter(void (*writer)(const char* text));

// True when the next dialog would be a system box (mode and display allow it).
bool Dialog_UsesSystemBoxes();

// A message with an OK button; caption is the window caption. Returns 1 (OK).
int Dialog_ShowMessage(const char* caption, const char* text);

// The code-error dialog ("Code Error"): Abort, Ignore (only when offerIgnore) and Copy (puts the
// text on the clipboard and shows the box again). Returns true when the game should abort. On the
// console: true unless Ignore is offered.
bool Dialog_ShowError(const char* text, bool offerIgnore);
