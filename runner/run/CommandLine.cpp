// Command-line switches, options.ini and the restart arguments.
#include "runner/run/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/extension/DLL.h"
#include "runner/file/IniFile.h"
#include "runner/platform/FileImage.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/HttpRequest.h"
#include "runner/value/Error.h"
#include "runner/vm/VM_Exec.h"

namespace {

// Turns start-up input into one process-wide settings record and passes the results on to the
// modules that need them. Runner_ParseCommandLine resets part of the record, matches each token
// against the switch table and then pushes the outcome to the VM, options, extension, timing and
// console code. Runner_ReadOptionsIni changes the same record from a file and is meant to come
// after it: parsing clears the debug flag that the file may set, and the file read respects a
// sleep margin given as a switch. Runner_BuildRestartArguments turns the stored exit game into
// arguments for a following run.
CRunSettings s_settings;
std::vector<std::string> s_arguments;
std::string s_programName;

// Counts switches and their values together; tokens past the limit are ignored.
constexpr size_t kMaxTokens = 100;
constexpr size_t kMaxTokenLength = 4095;
constexpr uint32_t kOverlayShown = 0x40000002u;
constexpr uint32_t kOverlayAudio = 0x40000010u;

// Lenient, unlike OwnNumber: "12x" gives 12, and text without a leading number, or an empty value,
// gives 0.
int32_t Decimal(const std::string& s) { return std::atoi(s.c_str()); }

// Our own switches' numbers: decimal digits only, within [low, high]. A malformed one is reported
// once (the first), so a typo such as "-frames 1O" never runs the game for a different count.
bool OwnNumber(CRunSettings& s, const char* name, const std::string& a, long long low, long long high, const char* what,
               long long* out)
{
    // Eighteen digits always fit in a long long, so the conversion below cannot overflow. A sign,
    // a space or a missing value fails here too.
    bool ok = !a.empty() && a.size() <= 18 && a.find_first_not_of("0123456789") == std::string::npos;
    if (ok) {
        *out = std::atoll(a.c_str());
        // The number is written even when it is out of range, so callers may use it only when the
        // result is true.
        ok = *out >= low && *out <= high;
    }
    // Later errors do not replace the first one, which is the one nearest the user's mistake.
    if (!ok && s.commandLineError.empty())
        s.commandLineError = std::string(name) + " needs " + what + ", not \"" + a + "\"";
    return ok;
}

// The values are counts compared with >=, so kTwo also takes the first value.
enum SwitchArgs { kNone = 0, kOne = 1, kTwo = 2 };
// One row of the switch table. The action receives both strings whatever args says; those not
// taken or not given are empty.
struct SwitchEntry {
    const char* name;
    SwitchArgs args;
    void (*act)(CRunSettings& s, const std::string& a, const std::string& b);
};

// The switches in the order they are compared; the first match acts.
const SwitchEntry kSwitches[] = {
    {"-debug", kNone, [](CRunSettings& s, const std::string&, const std::string&) {
         // Order matters: "-debug -game x" turns debugging on, while "-game x -debug" does not.
         // The game path is not reset between parses, so one from an earlier parse blocks the
         // switch as well.
         if (!s.game.empty()) return;  // only while no game path is known
         s.debug = true;
         s.debugOverlay[0] = s.debugOverlay[1] = kOverlayShown;
     }},
    {"-trace", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.trace = true; }},
    {"-vmtrace", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.vmTrace = true; }},
    {"-ext", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.extensionCallsDisabled = true; }},
    {"-noerrors", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.noErrors = true; }},
    {"-oldexec", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.codeExecution = false; }},
    {"-noaudio", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.noAudio = true; }},
    {"-inawindow", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.inAWindow = true; }},
    {"-minidump", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.minidump = true; }},
    {"-fullminidump", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.fullMinidump = true; }},
    {"-outputdebugstring", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.outputDebugString = true; }},
    {"-minidumpdir", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.minidumpDir = a; }},
    {"-game", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.game = a; }},
    {"-exit", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.exitGame = a; }},
    {"-dir", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.dir = a; }},
    {"-kzdebugpath", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.kzdebugPath = a; }},
    {"-record", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         s.recording = true;
         s.recordFile = a;
     }},
    {"-steam", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.steam = true; }},
    {"-software", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.software = true; }},
    {"-intel", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.intel = true; }},
    {"-audiodebug", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.debugOverlay[0] |= kOverlayAudio; }},
    {"-networkdebug", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.networkDebug = true; }},
    {"-vanillaGFX", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.vanillaGFX = true; }},
    {"-playback", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         s.playback = true;
         s.playbackFile = a;
     }},
    {"-output", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.outputFile = a; }},
    {"-debugoutput", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.debugOutputFile = a; }},
    {"-headless", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.headless = true; }},
    {"-profiledump", kTwo, [](CRunSettings& s, const std::string& a, const std::string& b) {
         s.profileDumpFile = a;
         // A missing interval reads as 0.
         s.profileInterval = Decimal(b);
     }},
    {"-sleepmargin", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         s.sleepMargin = Decimal(a);
         // Kept apart from the value so that a margin of 0 still counts as given and outranks
         // options.ini.
         s.sleepMarginSet = true;
     }},
    {"-multivb", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.multiVB = true; }},
    {"-novb", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.noVB = true; }},
    {"-compresstextures", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.compressTextures = true; }},
    {"-manualvsync", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.manualVSync = true; }},
    {"-nodirectinput", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.noDirectInput = true; }},
    {"-runTest", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.runTest = true; }},
    {"-wallpaper", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.wallpaper = true; }},
    {"-monitor", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.monitor = a; }},
    // Ours: tests, benchmarks and CI end the game after a number of frames.
    {"-frames", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         long long n = 0;
         // On a malformed number the limit keeps its earlier value and only commandLineError
         // records the problem.
         if (OwnNumber(s, "-frames", a, 0, INT64_MAX, "a number of frames", &n)) s.frameLimit = n;
     }},
    {"-lastframe", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.lastFramePath = a; }},
    {"-snapshot", kTwo, [](CRunSettings& s, const std::string& a, const std::string& b) {
         long long n = 0;
         if (!OwnNumber(s, "-snapshot", a, 1, INT64_MAX, "a frame number from 1 and a file", &n)) return;
         // Reached when the number is good but the command line ends after it, as in "-snapshot
         // 5".
         if (b.empty()) {
             if (s.commandLineError.empty()) s.commandLineError = "-snapshot needs a file after the frame number";
             return;
         }
         // Each use adds an entry, so the switch can be repeated for several frames.
         s.snapshots.push_back({n, b});
     }},
    {"-audiowav", kOne, [](CRunSettings& s, const std::string& a, const std::string&) { s.audioWavPath = a; }},
    {"-fixedstep", kNone, [](CRunSettings& s, const std::string&, const std::string&) { s.fixedStep = true; }},
    {"-debugserver", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         long long port = 0;
         // The range check makes the narrowing cast lossless.
         if (OwnNumber(s, "-debugserver", a, 0, 65535, "a port from 0 to 65535", &port)) s.debugServerPort = int32_t(port);
     }},
    {"-startroom", kOne, [](CRunSettings& s, const std::string& a, const std::string&) {
         // A separate flag, so that the switch counts as given even when its value is empty.
         s.startRoomGiven = true;
         s.startRoom = a;
     }},
};

// "True", "False", or an integer (non-zero true); a missing key leaves the flag alone.
void ReadFlag(const char* v, bool* flag)
{
    if (!v) return;
    // The words are matched exactly, capitals included. Anything else goes through atoi, so "2"
    // and "-1" are true, while "0" and a word such as "yes" are false.
    if (std::strcmp(v, "True") == 0) *flag = true;
    else if (std::strcmp(v, "False") == 0) *flag = false;
    else *flag = std::atoi(v) != 0;
}

// options.ini as the pre-graphics settings read it: the runner's ini reader (IniFile) over the
// file's text, so a byte-order mark, quoted values, comments after values and repeated keys read as
// in every other ini file. Sections are offered in the order the file gives them.
class COptionsIniFile final : public IOptionsIni {
public:
    explicit COptionsIniFile(const std::string& text)
    {
        // Passed as a C string, so a zero byte in the file ends the text.
        m_ini.OpenFromString(text.c_str());
        for (const auto& entry : m_ini.Sections()) m_order.push_back(&entry.second);
        // The section ids carry the file's order, which the container they are stored in need not
        // follow.
        std::sort(m_order.begin(), m_order.end(), [](const IniSection* a, const IniSection* b) { return a->id < b->id; });
    }
    int GetSectionCount() const override { return int(m_order.size()); }
    const char* GetSectionName(int i) const override
    {
        // An index out of range gives null rather than failing.
        return i >= 0 && i < int(m_order.size()) ? m_order[size_t(i)]->name.c_str() : nullptr;
    }
    const char* GetValue(const char* section, const char* key) const override
    {
        // A missing key gives null, which callers use to keep their current setting. A found value
        // points into m_ini and is valid only while this object lives.
        const IniKey* k = m_ini.FindKey(section ? section : "", key ? key : "");
        return k ? k->value.c_str() : nullptr;
    }

private:
    mutable IniFile m_ini;  // its look-ups are not const, though they change nothing
    std::vector<const IniSection*> m_order;
};

}  // namespace

CRunSettings& Runner_Settings() { return s_settings; }

bool Runner_RefusedInWallpaper(const char* name)
{
    // Outside wallpaper mode nothing is reported and the result is false. True means the error has
    // already been raised for the named function.
    if (!s_settings.wallpaper) return false;
    VM_Error("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}
const std::vector<std::string>& Runner_Arguments() { return s_arguments; }
// Cut to the same length as a command-line token.
void Runner_SetProgramName(const std::string& name) { s_programName = name.substr(0, kMaxTokenLength); }
const std::string& Runner_ProgramName() { return s_programName; }

void Runner_ParseCommandLine(const std::vector<std::string>* argv)
{
    CRunSettings& s = s_settings;
    // Only the settings listed here return to their defaults. Others, such as the game path, the
    // trace flag and the snapshot list, keep what an earlier parse left in them.
    s.codeExecution = true;
    s.debugOverlay[0] = s.debugOverlay[1] = 0;
    s.debug = false;
    s.extensionCallsDisabled = false;
    s.recording = s.playback = false;
    s.noAudio = false;
    s.inAWindow = false;
    s.startRoomGiven = false;
    s.startRoom.clear();
    // Lies outside the 0 to 65535 that the switch accepts, so a given port 0 can be told from no
    // port.
    s.debugServerPort = -1;
    s.commandLineError.clear();
    s_arguments.clear();
    // A null list stops after the reset: none of the other modules is told anything.
    if (!argv) return;
    size_t n = argv->size() < kMaxTokens ? argv->size() : kMaxTokens;
    for (size_t i = 0; i < n; ++i) {
        std::string token = (*argv)[i].substr(0, kMaxTokenLength);
        // Every token is kept for Runner_Arguments, including ones that match no switch.
        s_arguments.push_back(token);
        for (const SwitchEntry& e : kSwitches) {
            if (token != e.name) continue;
            std::string a, b;
            if (e.args >= kOne) {
                // The next token is taken as the value whatever it looks like: "-game -debug" sets
                // the game to "-debug" and debugging stays off. At the end of the list the value
                // stays empty.
                if (i + 1 < n) a = (*argv)[++i].substr(0, kMaxTokenLength), s_arguments.push_back(a);
            }
            if (e.args >= kTwo) {
                if (i + 1 < n) b = (*argv)[++i].substr(0, kMaxTokenLength), s_arguments.push_back(b);
            }
            e.act(s, a, b);
            // By now i has moved past the values, so comparing further entries with the old token
            // would serve no purpose.
            break;
        }
    }
    // Settings other modules read.
    VM_SetTrace(s.trace);
    DataFile_SetInAWindow(s.inAWindow);
    COptionsCommandLine cl;
    cl.multiVB = s.multiVB;
    cl.noVB = s.noVB;
    cl.manualVSync = s.manualVSync;
    // Tells the options code only that a margin was given; the number itself goes to
    // Timing_SetSleepMargin below.
    cl.sleepMargin = s.sleepMarginSet;
    cl.wallpaper = s.wallpaper;
    Options_SetCommandLine(cl);
    DLL_SetNoNativeCalls(s.extensionCallsDisabled);
    DLL_SetLiveWallpaper(s.wallpaper);
    if (s.sleepMarginSet) Timing_SetSleepMargin(s.sleepMargin);
    // Without the switch the console keeps the output file it already has.
    if (!s.outputFile.empty()) Console_SetOutputFile(s.outputFile.c_str());
    if (!s.debugOutputFile.empty()) Console_SetDebugOutputFile(s.debugOutputFile.c_str());
    Console_SetOutputDebugString(s.outputDebugString);
}

// Appends the next token and returns the position after it. When only blanks remain it appends
// nothing and returns the position it was given, which is the caller's sign to stop.
const char* Runner_NextArgument(const char* position, std::vector<std::string>* out)
{
    // Read as unsigned so that UTF-8 bytes from 0x80 up count as text; as signed values they would
    // compare below 0x20 and split the token.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(position);
    while (*p && *p <= 0x20) ++p;
    if (!*p) return position;
    std::string token;
    bool quoted = false;
    while (*p && (quoted || *p > 0x20)) {
        // Quotes may open and close inside a token and are dropped: a"b c"d gives "ab cd", and a
        // lone pair gives an empty token. There is no escape for a quote, and an unclosed one runs
        // to the end of the text.
        if (*p == '"') quoted = !quoted;
        else if (token.size() < kMaxTokenLength) token.push_back(char(*p));
        // Advances even when the token is full, so the excess is discarded rather than becoming
        // another token.
        ++p;
    }
    out->push_back(std::move(token));
    return reinterpret_cast<const char*>(p);
}

std::vector<std::string> Runner_SplitCommandLine(const char* text)
{
    std::vector<std::string> out;
    if (!text) return out;
    for (const char* p = text;;) {
        const char* next = Runner_NextArgument(p, &out);
        // A token consumes at least one byte, so an unchanged position can only mean the end.
        if (next == p) break;
        p = next;
    }
    return out;
}

bool Runner_ReadOptionsIni(const char* path)
{
    // Opened as a regular file only: a FIFO named options.ini must not hold start-up.
    FILE* f = path ? FileImage_OpenRegular(path) : nullptr;
    // False means the file was not read and no setting has changed.
    if (!f) return false;
    KZ_DEBUG_PRINTF("Checking if INIFile exists at %s\n", path);
    KZ_DEBUG_PRINTF("INIFile %s Exists, loading....\n", path);
    std::string text;
    char block[4096];
    // Ends on a zero count, which fread gives at the end of the file and also after a read error.
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    std::fclose(f);
    const COptionsIniFile ini(text);
    // The libraries a section names are initialised before the graphics start; the extension
    // layer reports a list of which no file exists.
    Options_SetPreGraphicsInitCall([](const char* files, const char* procedure, const char* argument) {
        Extension_PreGraphicsInit(files, procedure, argument);
        return true;
    });
    // Comes after the init call is installed, so that libraries named in the sections can reach
    // it.
    Options_ReadPreGraphics(&ini);
    CRunSettings& s = s_settings;
    ReadFlag(ini.GetValue("DEFAULT", "OrientLandscape"), &s.orientLandscape);
    ReadFlag(ini.GetValue("DEFAULT", "OrientLandscapeFlipped"), &s.orientLandscapeFlipped);
    ReadFlag(ini.GetValue("DEFAULT", "OrientPortrait"), &s.orientPortrait);
    ReadFlag(ini.GetValue("DEFAULT", "OrientPortraitFlipped"), &s.orientPortraitFlipped);
    ReadFlag(ini.GetValue("DEFAULT", "DebugServerAnyAddress"), &s.debugServerAnyAddress);
    if (const char* v = ini.GetValue("DEFAULT", "Debug")) {
        // Read as a number only, unlike the flags above: "True" counts as 0 here. The key
        // overrides an earlier -debug in either direction, and sets just the first overlay word
        // where the switch sets both.
        if (std::atoi(v) != 0) {
            s.debug = true;
            s.debugOverlay[0] = kOverlayShown;
        } else {
            s.debug = false;
        }
    }
    if (const char* v = ini.GetValue("DEFAULT", "Trace")) {
        s.trace = std::atoi(v) != 0;
        // The parse has already handed its own trace flag to the VM, so a change made here must be
        // passed on again.
        VM_SetTrace(s.trace);
    }
    if (const char* v = ini.GetValue("DEFAULT", "HttpMaxResponseBytes")) HTTP_SetMaxResponseBytes(std::atoll(v));
    // A margin from the command line wins over the one in the options.
    if (!s.sleepMarginSet) Timing_SetSleepMargin(Options_Get().sleepMargin);
    return true;
}

std::vector<std::string> Runner_BuildRestartArguments()
{
    std::vector<std::string> next;
    // An empty list means that no following game was named.
    if (s_settings.exitGame.empty()) return next;
    next.push_back("-game");
    next.push_back(s_settings.exitGame);
    // Cleared so the request is used once: with "b.win" stored, the first call returns "-game",
    // "b.win" and the next returns nothing unless a new name has been set.
    s_settings.exitGame.clear();
    return next;
}
