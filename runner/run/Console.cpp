// The runner's consoles: printing path, global consoles and output settings.
#include "runner/run/Console.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Holds a console object that is built at compile time and never destroyed: the consoles must
// work during every static constructor and destructor of the program.
template <class T>
union ConsoleStorage {
    T console;
    template <class... A>
    constexpr explicit ConsoleStorage(A... args) : console(args...) {}
    ~ConsoleStorage() {}
};

constinit ConsoleStorage<TConsole> s_errorConsole(static_cast<unsigned char>(1));
constinit ConsoleStorage<TConsole> s_infoConsole(static_cast<unsigned char>(0));
constinit ConsoleStorage<DummyConsole> s_silentDebugConsole;
// The printing form of the debug console: a non-zero selector, so it appends to the
// "-debugoutput" file like the error console.
constinit ConsoleStorage<TConsole> s_printingDebugConsole(static_cast<unsigned char>(1));

// Output settings. The file names are guarded by s_settingsLock; the printing path copies the name
// it needs under the lock and also appends under it, so that the texts of different threads land
// whole in the log file. The flags and hooks are atomics read without the lock.
std::atomic<bool> s_outputDebugString{false};
std::atomic<ConsoleOutputHook> s_outputHook{nullptr};
std::atomic<ConsoleOutputHook> s_logSink{nullptr};
std::atomic<ConsoleDebugStringSink> s_debugStringSink{nullptr};

std::mutex& SettingsLock()
{
    // Built on first use and never destroyed, so printing from static destructors stays valid.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Heap copies owned by the settings; null when the file is off.
char* s_outputFile = nullptr;
char* s_debugOutputFile = nullptr;

// Replaces a setting's file name with a copy of `name` (null or empty turns it off).
void ReplaceFileName(char*& slot, const char* name)
{
    char* copy = nullptr;
    if (name && name[0]) {
        size_t n = std::strlen(name);
        copy = new char[n + 1];
        std::memcpy(copy, name, n + 1);
    }
    char* old;
    {
        std::lock_guard<std::mutex> guard(SettingsLock());
        old = slot;
        slot = copy;
    }
    delete[] old;
}

bool CopyFileName(const char* slot, char* out, int outSize)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    if (out && outSize > 0) {
        out[0] = 0;
        if (slot) std::snprintf(out, static_cast<size_t>(outSize), "%s", slot);
    }
    return slot != nullptr;
}

// Appends the text to the log file the selector names, when that file is set. The file is opened
// and closed for every text so that the log survives a crash and other processes can follow it.
void AppendToLogFile(int fileSelector, const char* text)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    const char* name = (fileSelector == 1) ? s_debugOutputFile : (fileSelector == 0 ? s_outputFile : nullptr);
    if (!name) return;
    if (FILE* f = std::fopen(name, "a+")) {
        std::fprintf(f, "%s", text);
        std::fclose(f);
    }
}

void DefaultDebugStringSink(const char* text)
{
    std::fputs(text, stderr);
}

} // namespace

tagIConsole* g_pErrorConsole = &s_errorConsole.console;
tagIConsole* g_pInfoConsole = &s_infoConsole.console;
tagIConsole* g_pDebugConsole = &s_silentDebugConsole.console;

// Collapses the two-character line ends of either order into "\n" so that standard output never
// shows doubled or stray carriage returns; the log file keeps the text as given.
int Console_NormaliseLineEnds(const char* text, char* out, int outSize)
{
    if (!out || outSize <= 0) return 0;
    int n = 0;
    if (text) {
        for (const char* p = text; *p && n < outSize - 1; ++p) {
            if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
                out[n++] = '\n';
                ++p;
            } else {
                out[n++] = *p;
            }
        }
    }
    out[n] = 0;
    return n;
}

namespace {

// Writes a text of any length to every output of the printing path: the output hook, the
// debugger channel, the log file and standard output (line ends normalised). Works only with the
// caller's stack buffers, or a heap copy for a text too long for them: any thread may be printing
// at the same time.
void PrintUncut(int fileSelector, const char* text)
{
    if (ConsoleOutputHook hook = s_outputHook.load(std::memory_order_acquire)) hook(text);
    if (ConsoleOutputHook sink = s_logSink.load(std::memory_order_acquire)) sink(text);

    if (s_outputDebugString.load(std::memory_order_relaxed)) {
        ConsoleDebugStringSink sink = s_debugStringSink.load(std::memory_order_acquire);
        (sink ? sink : DefaultDebugStringSink)(text);
    }

    AppendToLogFile(fileSelector, text);

    size_t length = std::strlen(text);
    char small[kConsoleTextSize];
    std::string large;
    char* out = small;
    int outSize = kConsoleTextSize;
    if (length >= static_cast<size_t>(kConsoleTextSize)) {
        large.resize(length + 1);
        out = large.data();
        outSize = static_cast<int>(length + 1);
    }
    int n = Console_NormaliseLineEnds(text, out, outSize);
    // One fwrite per text: stdio locks the stream for the call, so a text is never split by
    // another thread's text.
    std::fwrite(out, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
}

// The argument of a format that only prints one text whole ("%s", or "%s" and a line end); null
// for every other format.
const char* WholeTextFormat(const char* format, bool* newline)
{
    if (format[0] != '%' || format[1] != 's') return nullptr;
    if (format[2] == 0) {
        *newline = false;
        return format;
    }
    if (format[2] == '\n' && format[3] == 0) {
        *newline = true;
        return format;
    }
    return nullptr;
}

} // namespace

// The printing path of every TConsole for formatted texts: cut at 4095 characters.
void Console_Print(int fileSelector, const char* text)
{
    if (!text) return;
    char cut[kConsoleTextSize];
    if (std::strlen(text) >= static_cast<size_t>(kConsoleTextSize)) {
        std::memcpy(cut, text, kConsoleTextSize - 1);
        cut[kConsoleTextSize - 1] = 0;
        text = cut;
    }
    PrintUncut(fileSelector, text);
}

void Console_PrintWhole(int fileSelector, const char* text, bool newline)
{
    if (!text) return;
    if (!newline) {
        PrintUncut(fileSelector, text);
        return;
    }
    size_t length = std::strlen(text);
    char small[kConsoleTextSize];
    std::string large;
    char* line = small;
    if (length + 2 > sizeof small) {
        large.resize(length + 2);
        line = large.data();
    }
    std::memcpy(line, text, length);
    line[length] = '\n';
    line[length + 1] = 0;
    PrintUncut(fileSelector, line);
}

void TConsole::OutputV(const char* format, va_list args)
{
    if (!format) return;
    // A text printed whole (a value's text) is not a formatted line: it keeps its end and its
    // line end however long it is. Only formatting is bounded by the console's 4096 bytes.
    bool newline = false;
    if (WholeTextFormat(format, &newline)) {
        va_list copy;
        va_copy(copy, args);
        const char* text = va_arg(copy, const char*);
        va_end(copy);
        if (text && std::strlen(text) + 2 > static_cast<size_t>(kConsoleTextSize)) {
            Console_PrintWhole(fileSelector, text, newline);
            return;
        }
    }
    char text[kConsoleTextSize];
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (n < 0) text[0] = 0;  // an encoding error prints an empty text rather than garbage
    Console_Print(fileSelector, text);
}

char* TConsole::Output(const char* format, ...)
{
    if (!format) return nullptr;
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
    return nullptr;
}

void Console_VPrintf(tagIConsole* console, const char* format, va_list args)
{
    if (!console || !format) return;
    char text[kConsoleTextSize];
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
    console->Output("%s", text);
}

void Console_SetOutputDebugString(bool enabled)
{
    s_outputDebugString.store(enabled, std::memory_order_relaxed);
}

bool Console_GetOutputDebugString()
{
    return s_outputDebugString.load(std::memory_order_relaxed);
}

void Console_SetOutputFile(const char* fileName)
{
    ReplaceFileName(s_outputFile, fileName);
}

// The debug console object is swapped, never freed, so a thread that read the old pointer still
// prints through a live object.
void Console_SetDebugOutputFile(const char* fileName)
{
    ReplaceFileName(s_debugOutputFile, fileName);
    bool on = fileName && fileName[0];
    g_pDebugConsole = on ? static_cast<tagIConsole*>(&s_printingDebugConsole.console)
                         : static_cast<tagIConsole*>(&s_silentDebugConsole.console);
}

bool Console_GetOutputFile(char* out, int outSize)
{
    return CopyFileName(s_outputFile, out, outSize);
}

bool Console_GetDebugOutputFile(char* out, int outSize)
{
    return CopyFileName(s_debugOutputFile, out, outSize);
}

void Console_SetOutputHook(ConsoleOutputHook hook)
{
    s_outputHook.store(hook, std::memory_order_release);
}

ConsoleOutputHook Console_GetOutputHook()
{
    return s_outputHook.load(std::memory_order_acquire);
}

void Console_SetLogSink(ConsoleOutputHook sink)
{
    s_logSink.store(sink, std::memory_order_release);
}

void Console_SetDebugStringSink(ConsoleDebugStringSink sink)
{
    s_debugStringSink.store(sink, std::memory_order_release);
}

void Console_ResetSettings()
{
    Console_SetOutputDebugString(false);
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);
    Console_SetOutputHook(nullptr);
    Console_SetLogSink(nullptr);
    Console_SetDebugStringSink(nullptr);
}
