// Dialogs through the desktop's dialog program (zenity, else kdialog): text input, yes/no
// questions, messages, logins and the open and save file choosers, each either modal (the call
// waits) or started in the background and polled until it closes.
//
// Every dialog runs the program with an argument vector (never a shell or one command line), so
// captions, prompts, defaults and filters from scripts are plain arguments. Without a display, in
// console mode (headless runs, tests) or with no dialog program installed, nothing is started:
// the modal calls answer Cancel at once and Dialog_StartAsync gives null, so nothing ever waits for
// a user who is not there.
#pragma once
#include <string>
#include <vector>

enum class DialogKind { kInput = 0, kQuestion = 1, kMessage = 2, kLogin = 3 };

struct DialogTexts {
    std::string caption;
    std::string prompt;       // the message of a message dialog
    std::string defaultText;  // text input: the default; login: the user name
    std::string password;     // login: the default password (the dialog programs cannot show it)
};

struct DialogAnswer {
    bool ok = false;       // OK / Yes
    std::string text;      // the typed text; login: the user name
    std::string password;  // login only
};

// The dialog program to use ("zenity", "kdialog") and its path; empty when none is installed or
// dialogs cannot be shown now.
std::string Dialog_ChooserProgram(std::string* path);

// The argument vectors (argument 0, the program, excluded) for a program ("zenity" or
// "kdialog"). Empty when that program cannot show the kind.
std::vector<std::string> Dialog_ChooserArguments(const std::string& program, DialogKind kind, const DialogTexts& texts);
// File choosers: the filter is the list of description and pattern pairs separated by '|'
// ("Saves|*.sav|All files|*.*"); patterns within one entry are separated by ';'.
std::vector<std::string> Dialog_FileChooserArguments(const std::string& program, bool save, const std::string& filter,
                                                     const std::string& defaultName, const std::string& folder,
                                                     const std::string& title);
// The default extension of a save filter: the text after the first '.' that follows the first
// '|', up to the next ';', '|' or end; "" when there is none or it is a wildcard.
std::string Dialog_DefaultExtension(const std::string& filter);
// Reads a dialog program's output for a kind (exit code 0 is OK).
DialogAnswer Dialog_ParseAnswer(const std::string& program, DialogKind kind, int exitCode, const std::string& output);

// Modal dialogs: true on OK / Yes.
bool Dialog_InputQuery(const DialogTexts& texts, std::string* answer);
bool Dialog_AskQuestion(const DialogTexts& texts);
// The chosen path, or "" on Cancel (a save adds the default extension to a name without one).
std::string Dialog_AskFileName(bool save, const std::string& filter, const std::string& defaultName,
                               const std::string& folder, const std::string& title);

// A dialog running in the background.
class CDialogProcess;
// Starts the dialog; null when it cannot be shown (see above).
CDialogProcess* Dialog_StartAsync(DialogKind kind, const DialogTexts& texts);
// Without waiting: true once the dialog has closed, with its answer.
bool Dialog_PollAsync(CDialogProcess* dialog, DialogAnswer* answer);
// Ends the dialog (if still open) and frees it.
void Dialog_CloseAsync(CDialogProcess* dialog);
