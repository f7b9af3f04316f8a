// Runtime error reports: turning a script error into the text the user and the log see, showing it
// (a dialog, or the console when headless), and deciding whether the game goes on.
//
// `Error_Report` builds the full report (where it happened: event, object, action number, call
// stack, interpreter position). While a game is loaded the script engine turns the report into a
// script exception through the throw hook it installs; otherwise, or when asked not to throw, the
// report is shown by `Error_ShowMessage`. The start-up splash image is in runner/run/Splash.h.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Current execution context (kept by event dispatch, room start, shader compilation) ----

constexpr int32_t kExecEventRoomCreation = -2;
constexpr int32_t kExecEventShaderCompile = -1;
constexpr int32_t kExecEventTimeline = 100000;

struct CExecContext {
    int32_t eventType = 0;      // object event 0-14, or one of the kExecEvent... values
    int32_t eventSubtype = 0;   // for a timeline: the moment's step
    int32_t objectIndex = -1;   // for a timeline: the timeline index
    int32_t roomIndex = -1;
    const char* shaderName = nullptr;
    bool shaderFragment = false;
};
CExecContext& Run_ExecContext();
// The head of a report for a context: where it happened, with the message in its place (room
// creation code, shader compilation, a timeline's moment or an object's event).
std::string Error_FormatHead(const CExecContext& context, int32_t action, const char* message);
// The action number a report names: 1, or, while byte code of an object event runs (its unit name
// begins "vxl_Object"), the number its unit name ends with. runningUnit: the innermost byte-code
// unit, null when none runs.
int32_t Error_ActionNumber(const char* runningUnit);

// ---- What the script engine supplies ----

// One frame of the script call stack, innermost first; a negative line means "no line".
struct ErrorTraceFrame {
    const char* name;
    int32_t line;
};
// The interpreter's position when byte code is running.
struct ErrorByteCodeInfo {
    bool running = false;
    const char* scriptName = nullptr;
    bool hasDebugInfo = false;
    int32_t line = 0;
    const char* sourceLine = nullptr;
};
// What a thrown script exception carries.
struct ErrorReportDetails {
    std::string message;
    std::string longMessage;  // the report text
    std::string scriptName;   // innermost unit
    int32_t line = -1;
    std::vector<std::string> callStack;
};

using ErrorTraceProvider = void (*)(std::vector<ErrorTraceFrame>& innermostFirst);
using ErrorByteCodeProvider = void (*)(ErrorByteCodeInfo* info);
// Installed by the script engine while a game is loaded: raises the script exception and does not
// return. Null: reports are shown instead.
using ErrorThrowHook = void (*)(const ErrorReportDetails& details);
using ErrorTimelineNameFn = const char* (*)(int32_t timelineIndex);
void Error_SetTraceProvider(ErrorTraceProvider fn);
void Error_SetByteCodeProvider(ErrorByteCodeProvider fn);
void Error_SetThrowHook(ErrorThrowHook fn);
void Error_SetTimelineNameResolver(ErrorTimelineNameFn fn);

// ---- What the rest of the runner supplies ----

// Abort: ends the game (room-switch state -400, then the main loop's quit). Input clear: forgets
// keys held while a dialog was up (by default, and for null, the input module's IO_Clear).
// Debugger: a connected remote debugger takes the error instead of the dialog (it receives the
// text and runs its pause loop).
void Error_SetAbortHook(void (*fn)());
void Error_SetInputClearHook(void (*fn)());
void Error_SetDebuggerHooks(bool (*isConnected)(), void (*pauseWithError)(const char* text));

// The "BreakOnError" debug command: before an error is shown, a native debugger attached to the
// process gets a breakpoint trap (nothing happens when none is attached).
void Error_SetBreakOnError(bool on);
bool Error_GetBreakOnError();

// "-headless": no dialog is ever shown.
void Error_SetNoDialogs(bool noDialogs);

// ---- The report ----

// The report text for `message` in the current context (steps 1-4 of the report): the head by
// event kind, then "\n", then the interpreter position when byte code is running.
std::string Error_FormatReport(const char* message, ErrorReportDetails* detailsOut = nullptr);
// Builds the report and raises it as a script exception (unless noThrow, or no game is loaded), or
// shows it as Error_ShowMessage does.
void Error_Report(const char* message, bool abort, bool noThrow);
// Shows a finished text: dialog (unless headless or dialogs are off), error_last and
// error_occurred, the debug console line "ERROR!!! :: %s\n", and the abort when asked.
void Error_ShowMessage(const char* text, bool abort);
// The "Code Error" dialog; true when the user chose Abort.
bool Error_ShowDialog(const char* text, bool offerIgnore);
// The dialog's text: a line of 43 underscores, then the text with tabs as seven spaces and each
// line break ("\n", "\r", or a pair of them) as "\r\n"; cut to fit 2 x length + 256 bytes.
std::string Error_FormatDialogText(const char* text);

// The error form handed to the dialog: the last formatted text and whether Ignore was offered.
struct ErrorForm {
    std::string text;
    bool offerIgnore = false;
};
const ErrorForm& Error_GetForm();

// ---- Error state ----

bool Error_IsAborting();
// Clears the aborting flag (restart for another game).
void Error_PrepareRestart();
bool Error_Occurred();                 // error_occurred
void Error_SetOccurred(bool occurred);
const std::string& Error_LastText();   // error_last
// Everything back to the start state (tests, game end).
void Error_ResetState();
