// The runner's consoles: where progress, warnings and errors are printed.
//
// Three global consoles, each behind the small interface `tagIConsole`:
//   g_pErrorConsole  warnings and errors; also appends to the "-debugoutput" file when one is set
//   g_pInfoConsole   progress; also appends to the "-output" file when one is set
//   g_pDebugConsole  detailed logs; silent (a DummyConsole) unless a "-debugoutput" file is set,
//                    which turns it into a printing console that appends to that file
// Every printed text also goes to standard output (line ends normalised to "\n") and, when
// installed, to the output hook of the debug overlay.
//
// Usage:   g_pErrorConsole->Output("unknown Chunk %s:%d\n", tag, value);
//     or   KZ_ERROR_PRINTF("unknown Chunk %s:%d\n", tag, value);
//
// Any thread may print. Each call formats into buffers on its own stack, so texts of different
// threads may interleave line by line but never corrupt one another. The output settings
// (Console_Set...) are meant to be made during start-up; they are nonetheless safe to change while
// other threads print.
#pragma once
#include <cstdarg>

#if defined(__GNUC__)
#define KZ_PRINTF_METHOD __attribute__((format(printf, 2, 3)))
#define KZ_PRINTF_FUNC(f, a) __attribute__((format(printf, f, a)))
#else
#define KZ_PRINTF_METHOD
#define KZ_PRINTF_FUNC(f, a)
#endif

// The console interface. Virtual operations in this order: the deleting destructor, a test that
// every implementation answers with true, and the printf-style output. `Output` returns where the
// new text was stored for consoles that keep their text (the interpreter's error-stream console);
// consoles that only print return null.
struct tagIConsole {
    virtual ~tagIConsole() {}
    virtual bool Test() = 0;
    virtual char* Output(const char* format, ...) KZ_PRINTF_METHOD = 0;
};

// The printing console. `fileSelector` picks the log file it appends to: 1 the "-debugoutput"
// file, 0 the "-output" file (only when that file is set).
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(unsigned char selector = 0) : fileSelector(selector) {}
    ~TConsole() override {}
    bool Test() override { return true; }
    // Formats and prints (see Console_Print); the text is cut at 4095 characters, except that the
    // formats "%s" and "%s\n" print their text whole (see Console_PrintWhole). A null format prints
    // nothing. Always returns null.
    char* Output(const char* format, ...) override KZ_PRINTF_METHOD;
    // The same with an argument list, for wrappers that take their own variadic arguments.
    void OutputV(const char* format, va_list args);

    unsigned char fileSelector;
};

// The null console: ignores all output.
class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() {}
    ~DummyConsole() override {}
    bool Test() override { return true; }
    char* Output(const char*, ...) override KZ_PRINTF_METHOD { return nullptr; }
};

// Longest text one console call prints, terminator included; longer texts are cut.
constexpr int kConsoleTextSize = 4096;

// The three global consoles. They are valid from the start of the program (constant-initialised)
// to its very end (never destroyed), so static constructors and destructors may print too.
extern tagIConsole* g_pErrorConsole;
extern tagIConsole* g_pInfoConsole;
extern tagIConsole* g_pDebugConsole;

#define KZ_ERROR_PRINTF(...) g_pErrorConsole->Output(__VA_ARGS__)
#define KZ_INFO_PRINTF(...) g_pInfoConsole->Output(__VA_ARGS__)
#define KZ_DEBUG_PRINTF(...) g_pDebugConsole->Output(__VA_ARGS__)

// ---- Output settings (made by start-up from the command line) ----

// "-outputdebugstring": every printed text also goes to the system debugger string channel.
void Console_SetOutputDebugString(bool enabled);
bool Console_GetOutputDebugString();

// "-output" file: the info console (selector 0) appends every text to it. A null or empty name
// turns the file off.
void Console_SetOutputFile(const char* fileName);

// "-debugoutput" file: the error console (selector 1) appends every text to it, and the debug
// console becomes a printing console that prints and appends there too. A null or empty name turns
// the file off and makes the debug console silent again.
void Console_SetDebugOutputFile(const char* fileName);

// Copies the current "-output" / "-debugoutput" file name into `out` (empty when off); returns
// whether the file is set.
bool Console_GetOutputFile(char* out, int outSize);
bool Console_GetDebugOutputFile(char* out, int outSize);

// The output hook: the debug overlay installs it to receive every printed text (before line-end
// normalisation). Null removes it. The hook may be called from any thread that prints.
typedef void (*ConsoleOutputHook)(const char* text);
void Console_SetOutputHook(ConsoleOutputHook hook);
ConsoleOutputHook Console_GetOutputHook();
// The debug overlay's log sink: receives every printed text as the output hook does, in a slot of
// its own, so that the log and an output hook (a capture) neither displace nor silence each other.
// Null removes it. Called from any thread that prints.
void Console_SetLogSink(ConsoleOutputHook sink);

// The system debugger string channel used with "-outputdebugstring". The host installs its own
// sink; by default the text goes to standard error. Null restores the default.
typedef void (*ConsoleDebugStringSink)(const char* text);
void Console_SetDebugStringSink(ConsoleDebugStringSink sink);

// Back to the start state: no files, no debugger channel, no hook or log sink, silent debug console.
void Console_ResetSettings();

// ---- Helpers ----

// Prints an already formatted text through the printing path of a console with that file
// selector (hook, debugger channel, log file, standard output). Texts longer than 4095
// characters are cut.
void Console_Print(int fileSelector, const char* text);
// Prints a text whole, however long, and a line end after it when asked: a value's text is not a
// formatted line, so the 4096-byte bound of formatting does not cut it.
void Console_PrintWhole(int fileSelector, const char* text, bool newline);

// Formats with an argument list and prints the text on `console` (any implementation), for
// wrappers that take their own variadic arguments. The text is cut at 4095 characters.
void Console_VPrintf(tagIConsole* console, const char* format, va_list args);

// Turns every "\r\n" and "\n\r" pair of `text` into a single "\n", writing at most outSize - 1
// characters and a terminator into `out`; returns the length written.
int Console_NormaliseLineEnds(const char* text, char* out, int outSize);
