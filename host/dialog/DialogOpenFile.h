// The open-file dialog: asks the user for an existing file. With a display it runs the desktop's
// file chooser (zenity or kdialog, when one is installed); without one, in console mode (headless
// runs, tests) or with no chooser installed, it writes the prompt to the dialog console and answers
// "cancelled" at once, so nothing ever waits for a user who is not there.
#pragma once
#include <string>

// The chosen file's path, or an empty string when the dialog was cancelled or could not be shown.
// title is the dialog's caption; prompt is what the console says instead.
std::string Dialog_AskOpenFile(const char* title, const char* prompt);
