// Runtime error reports (see ErrorReport.h).
#include "runner/run/ErrorReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dialog/Dialog.h"
#include "host/system/Process.h"
#include "runner/datafile/Options.h"
#include "runner/io/IO_Events.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/run/EventNames.h"
#include "runner/value/Error.h"

namespace {

// Counts the terminator, so a formatted piece holds at most 32767 characters, and so does the
// finished report.
constexpr size_t kReportBufferSize = 32 * 1024;

// Run_ExecContext hands this out by reference, so a report reads whatever was last written here.
// shaderName is a bare pointer and must stay valid until the report is formatted.
CExecContext s_context;
ErrorTraceProvider s_trace = nullptr;
ErrorByteCodeProvider s_byteCode = nullptr;
ErrorThrowHook s_throw = nullptr;
ErrorTimelineNameFn s_timelineName = nullptr;
void (*s_abortHook)() = nullptr;
void (*s_inputClear)() = IO_Clear;
bool (*s_debuggerConnected)() = nullptr;
void (*s_debuggerPause)(const char*) = nullptr;
bool s_noDialogs = false;

// Once set, Error_ShowMessage returns at once until Error_PrepareRestart or Error_ResetState
// clears it.
bool s_aborting = false;
bool s_occurred = false;
std::string s_lastText;
ErrorForm s_form;

// Passing null to %s is undefined, so looked-up names go through here first.
const char* OrUnknown(const char* s) { return s ? s : "<undefined>"; }

// printf into a std::string bounded like the report's fixed buffer.
std::string Format(const char* fmt, ...) KZ_PRINTF_FUNC(1, 2);
std::string Format(const char* fmt, ...) {
    std::vector<char> buf(kReportBufferSize);
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    va_end(ap);
    return std::string(buf.data());
}

}  // namespace

CExecContext& Run_ExecContext() { return s_context; }

// Walks back from the end over the digits: "vxl_Object_Step_12" stops at the last underscore and
// gives 12.
int32_t Error_ActionNumber(const char* runningUnit) {
    if (!runningUnit || std::strncmp(runningUnit, "vxl_Object", 10) != 0) return 1;
    const char* end = runningUnit + std::strlen(runningUnit);
    const char* p = end;
    while (p > runningUnit && p[-1] >= '0' && p[-1] <= '9') --p;
    // Without trailing digits strtol would give 0, so the default of 1 is returned instead.
    if (p == end) return 1;
    return (int32_t)std::strtol(p, nullptr, 10);
}

void Error_SetTraceProvider(ErrorTraceProvider fn) { s_trace = fn; }
void Error_SetByteCodeProvider(ErrorByteCodeProvider fn) { s_byteCode = fn; }
void Error_SetThrowHook(ErrorThrowHook fn) { s_throw = fn; }
void Error_SetTimelineNameResolver(ErrorTimelineNameFn fn) { s_timelineName = fn; }
void Error_SetAbortHook(void (*fn)()) { s_abortHook = fn; }
void Error_SetInputClearHook(void (*fn)()) { s_inputClear = fn ? fn : IO_Clear; }
void Error_SetDebuggerHooks(bool (*isConnected)(), void (*pauseWithError)(const char*)) {
    s_debuggerConnected = isConnected;
    s_debuggerPause = pauseWithError;
}
void Error_SetNoDialogs(bool noDialogs) { s_noDialogs = noDialogs; }

// The message goes in as an argument, not as the format, so percent signs in it print as they
// stand. The room and shader heads leave the action number out.
std::string Error_FormatHead(const CExecContext& c, int32_t action, const char* message) {
    if (!message) message = "";
    std::string head;
    switch (c.eventType) {
        case kExecEventRoomCreation:
            head = Format("%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "", OrUnknown(Room_GetName(c.roomIndex)),
                          message);
            break;
        case kExecEventShaderCompile:
            head = Format("%s%s\n\n\n%s\n",
                          c.shaderFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                           : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                          OrUnknown(c.shaderName), message);
            break;
        // Here objectIndex holds a timeline index, so it must not reach Object_GetName; with no
        // resolver installed the name reads <undefined>.
        case kExecEventTimeline:
            head = Format("%sERROR in action number %d\nat time step%d of time line %s:\n%s", "", action, c.eventSubtype,
                          OrUnknown(s_timelineName ? s_timelineName(c.objectIndex) : nullptr), message);
            break;
        default:
            head = Format("%sERROR in action number %d\nof %s for object %s:\n%s", "", action,
                          Event_GetName(c.eventType, c.eventSubtype), OrUnknown(Object_GetName(c.objectIndex)), message);
            break;
    }
    return head;
}

// Both providers are optional. Without the byte-code one, bc.running stays false, which gives
// action number 1 and no position line.
std::string Error_FormatReport(const char* message, ErrorReportDetails* details) {
    if (!message) message = "";
    ErrorByteCodeInfo bc;
    if (s_byteCode) s_byteCode(&bc);
    std::vector<ErrorTraceFrame> frames;
    if (s_trace) s_trace(frames);

    const int32_t action = Error_ActionNumber(bc.running ? bc.scriptName : nullptr);
    std::vector<std::string> stack;
    for (const ErrorTraceFrame& f : frames)
        stack.push_back(f.line >= 0 ? Format("%s (line %d)", OrUnknown(f.name), f.line) : std::string(OrUnknown(f.name)));

    const std::string head = Error_FormatHead(s_context, action, message);
    std::string report = head + "\n";
    if (bc.running) {
        if (bc.hasDebugInfo)
            report += Format(" at %s (line %d) - %s\n", OrUnknown(bc.scriptName), bc.line, OrUnknown(bc.sourceLine));
        else
            report += Format("at %s\n", OrUnknown(bc.scriptName));
    }
    // Head and position are each bounded on their own, but joined they can pass the limit, so the
    // sum is cut again.
    if (report.size() >= kReportBufferSize) report.resize(kReportBufferSize - 1);
    if (details) {
        details->message = message;
        details->longMessage = report;
        // Name and line come from the innermost trace frame, not from bc; an empty trace leaves an
        // empty name and line -1 even while byte code runs.
        details->scriptName = frames.empty() ? std::string() : OrUnknown(frames[0].name);
        details->line = frames.empty() ? -1 : frames[0].line;
        details->callStack = stack;
    }
    return report;
}

// When the throw hook raises, Error_ShowMessage is not reached: the abort argument has no effect
// and error_last and error_occurred stay as they were.
void Error_Report(const char* message, bool abort, bool noThrow) {
    ErrorReportDetails details;
    const std::string report = Error_FormatReport(message, &details);
    if (!noThrow && s_throw) s_throw(details);  // raises the script exception while a game is loaded
    Error_ShowMessage(report.c_str(), abort);
}

namespace {
bool s_breakOnError = false;
}  // namespace

void Error_SetBreakOnError(bool on) { s_breakOnError = on; }
bool Error_GetBreakOnError() { return s_breakOnError; }

void Error_ShowMessage(const char* text, bool abort) {
    if (s_aborting) return;  // only the first fatal error of a run is shown
    if (!text) text = "";
    if (s_breakOnError && Process_DebuggerAttached()) Process_BreakIntoDebugger();
    const CGameOptions& options = Options_Get();
    // Must come before the dialog, so that a forced abort does not offer Ignore.
    if (options.abortOnAllErrors) abort = true;
    // If the abort is already decided, the dialog's answer is dropped; otherwise the answer
    // decides. With no dialog, a non-fatal error lets the game go on.
    if (!s_noDialogs && options.showErrorDialogs) {
        if (abort)
            Error_ShowDialog(text, false);
        else
            abort = Error_ShowDialog(text, true);
    }
    if (s_inputClear) s_inputClear();
    s_lastText = text;
    // Muting drops only this console line; the text and the occurred flag are recorded either way.
    if (!VM_IsErrorMuted()) KZ_DEBUG_PRINTF("ERROR!!! :: %s\n", text);
    s_occurred = true;
    if (abort) {
        // Set before the hook runs, so an error reported from inside the hook is dropped by the
        // test at the top.
        s_aborting = true;
        if (s_abortHook) s_abortHook();
    }
}

std::string Error_FormatDialogText(const char* text) {
    if (!text) text = "";
    // Line breaks at most double, so they always fit, but tabs grow sevenfold. For 100 tabs cap is
    // 456: the 47 header characters leave 408, enough for 58 whole tabs and two spaces of the
    // next.
    const size_t cap = std::strlen(text) * 2 + 256;  // the dialog's buffer, terminator included
    std::string out;
    auto put = [&](const char* s, size_t n) {
        // Cannot wrap below zero, because put never lets out grow past cap - 1.
        const size_t room = cap - 1 - out.size();
        out.append(s, n < room ? n : room);
    };
    put("\r\n", 2);
    put("___________________________________________", 43);
    put("\r\n", 2);
    const char* p = text;
    while (*p) {
        if (*p == '\t') {
            put("       ", 7);
            ++p;
        } else if (*p == '\n' || *p == '\r') {
            put("\r\n", 2);
            ++p;
            // Any two break characters count as a pair, so "\n\n" gives one break and "\n\n\n"
            // gives two.
            if (*p == '\n' || *p == '\r') ++p;  // the pair is one break
        } else {
            put(p, 1);
            ++p;
        }
        if (out.size() >= cap - 1) break;
    }
    return out;
}

bool Error_ShowDialog(const char* text, bool offerIgnore) {
    // Stored before the debugger test, so Error_GetForm has the text whichever way the error is
    // presented.
    s_form.text = Error_FormatDialogText(text);
    s_form.offerIgnore = offerIgnore;
    // A connected debugger suppresses the dialog even with no pause hook set. The false returned
    // means no abort was chosen; an error that was already fatal still aborts in
    // Error_ShowMessage.
    if (s_debuggerConnected && s_debuggerConnected()) {
        if (s_debuggerPause) s_debuggerPause(s_form.text.c_str());
        return false;
    }
    return Dialog_ShowError(s_form.text.c_str(), offerIgnore);
}

const ErrorForm& Error_GetForm() { return s_form; }

bool Error_IsAborting() { return s_aborting; }
// Leaves the occurred flag and last text in place, unlike Error_ResetState.
void Error_PrepareRestart() { s_aborting = false; }
bool Error_Occurred() { return s_occurred; }
void Error_SetOccurred(bool occurred) { s_occurred = occurred; }
const std::string& Error_LastText() { return s_lastText; }

// Installed hooks and the no-dialog and break-on-error settings survive this reset.
void Error_ResetState() {
    s_aborting = false;
    s_occurred = false;
    s_lastText.clear();
    s_form = ErrorForm();
    s_context = CExecContext();
}
