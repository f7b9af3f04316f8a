// Run settings: what the command line and the game's options.ini ask of one run of the runner.
//
// The command line arrives as an argument vector (the process's argv on Linux, or the vector start-up
// builds for a restart), so a path holding blanks or quotes is one argument and never needs quoting.
// `Runner_SplitCommandLine` turns a single command-line text into such a vector with the classic
// rules (blanks separate, a double quote toggles quoting and is dropped) for callers that hold text.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CRunSettings {
    bool debug = false;
    uint32_t debugOverlay[2] = {0, 0};
    bool trace = false;
    bool vmTrace = false;
    bool extensionCallsDisabled = false;  // "-ext"
    bool noErrors = false;
    bool codeExecution = true;            // cleared by "-oldexec"
    bool noAudio = false;
    bool inAWindow = false;
    bool minidump = false;
    bool fullMinidump = false;
    bool outputDebugString = false;
    bool steam = false;
    bool software = false;
    bool intel = false;
    bool networkDebug = false;
    bool vanillaGFX = false;
    bool headless = false;
    bool multiVB = false;
    bool noVB = false;
    bool compressTextures = false;
    bool manualVSync = false;
    bool noDirectInput = false;
    bool runTest = false;
    bool wallpaper = false;
    bool recording = false;
    bool playback = false;
    bool sleepMarginSet = false;
    int32_t sleepMargin = 10;
    int32_t profileInterval = 0;
    std::string minidumpDir, game, exitGame, dir, kzdebugPath, recordFile, playbackFile, outputFile,
        debugOutputFile, profileDumpFile, monitor;
    // Our own test switch "-frames N": the game ends through the normal game-end path after N frames
    // (-1: no limit).
    int64_t frameLimit = -1;
    // Our own test switch "-lastframe <file.png>": the last frame drawn is written there as a PNG at
    // shutdown; a headless run then draws on the offscreen GL device instead of the null device.
    std::string lastFramePath;
    // Our own test switch "-snapshot <frame> <file.png>", repeatable: the frame of that number (the
    // first frame is 1) is written there as -lastframe writes the last one, on the same device.
    std::vector<std::pair<int64_t, std::string>> snapshots;
    // Our own test switch "-audiowav <file.wav>": the sound goes to a WAV file (32-bit float, stereo,
    // 48000 Hz), frame-locked to the main loop: rate / game speed frames after each audio tick.
    std::string audioWavPath;
    // Our own test switch "-fixedstep": time moves exactly 1/60 s a frame on a stepped clock and
    // nothing waits, so two runs give identical frames.
    bool fixedStep = false;
    // Our own switch "-startroom NAME|INDEX": the game starts in that room instead of the first one
    // of the room order (resolved once the data file is loaded; an unknown room ends start-up with
    // an error). Not carried into a chained game.
    bool startRoomGiven = false;
    std::string startRoom;
    // Our own switch "-debugserver PORT": a remote debugger's server listens on the port (on
    // 127.0.0.1 unless options.ini's "DebugServerAnyAddress" is set). -1: no server.
    int32_t debugServerPort = -1;
    bool debugServerAnyAddress = false;
    // The first malformed value given to one of our own switches above (-frames, -snapshot,
    // -debugserver), as a message; empty when there is none. The executables refuse to start then.
    std::string commandLineError;
    // options.ini, section "DEFAULT".
    bool orientLandscape = true, orientLandscapeFlipped = true, orientPortrait = true, orientPortraitFlipped = true;
};

CRunSettings& Runner_Settings();
// The built-ins a live wallpaper may not use: in live-wallpaper mode this reports "Error :: <name>
// invalid in a Live Wallpaper" and answers true; otherwise false.
bool Runner_RefusedInWallpaper(const char* name);
// The tokens of the last parsed command line, in order.
const std::vector<std::string>& Runner_Arguments();
// The program as named on the command line (the process's argv[0]): the token the script
// built-ins number 0, ahead of the arguments. Set once by the executable's main; a parse keeps it.
// Empty until set (the built-ins then name the executable's own path).
void Runner_SetProgramName(const std::string& name);
const std::string& Runner_ProgramName();

// Resets code execution (on), the debug overlays and debug flag, extension calls (on), recording
// and playback, audio (on), the windowed-mode override and the start room; the other settings, such
// as the default game path set before, stay. Then, unless `argv` is null, reads the switches
// (compared exactly and case-sensitively; the first match acts; unknown tokens are skipped; a switch
// with an argument takes the next token, or "" at the end). At most 100 tokens are read. Our own
// switches that take a number want a whole decimal number; any other value is named in
// `commandLineError` (the first one only) and leaves that switch's setting as it was.
void Runner_ParseCommandLine(const std::vector<std::string>* argv);

// Reads the token at or after position into out and returns the position after it; at the end of
// the text (only separators left) it returns position unchanged and appends nothing. Bytes 0x20 and
// below separate outside quotes, a double quote toggles quoting and is not copied, and a token longer
// than 4095 bytes is cut.
const char* Runner_NextArgument(const char* position, std::vector<std::string>* out);

// Splits a command-line text into tokens with Runner_NextArgument.
std::vector<std::string> Runner_SplitCommandLine(const char* text);

// Reads options.ini (path given): the "DEFAULT" keys OrientLandscape, OrientLandscapeFlipped,
// OrientPortrait, OrientPortraitFlipped, Debug and Trace, after the pre-graphics settings of the
// options module; and our own "DEFAULT" key HttpMaxResponseBytes (the HTTP response bound). A
// missing file changes nothing. False when the file cannot be read (or is not a regular file).
bool Runner_ReadOptionsIni(const char* path);

// The argument vector of the next run when the game chains to another one ("-exit"); empty when
// there is none.
std::vector<std::string> Runner_BuildRestartArguments();
