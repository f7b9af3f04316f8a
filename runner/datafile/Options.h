// Game options known before the game runs: the defaults, the OPTN chunk of the data file, and the
// pre-graphics settings of the options ini file beside the data file.
//
// The options are runner globals read by their consumers (window, error dialogs, JSON, number
// parsing, method calls, audio, file sandbox, bounding boxes, arrays, drawing, timing). Options_Reset
// sets the defaults before the data file is read; the OPTN chunk then overrides them.
#pragma once
#include <cstdint>

struct CChunk;

struct CGameOptions {
    bool startFullscreen = false;
    bool showCursor = true;
    uint32_t windowColour = 0xFFFFFF;      // 0xBBGGRR
    bool altEnterFullscreen = true;
    bool showErrorDialogs = true;
    bool pauseWhenInactive = false;
    bool abortOnAllErrors = false;
    bool strictJSON = true;
    bool strictNumberParsing = true;
    bool methodCallsSetOther = true;
    bool audioErrorsAreScriptErrors = true;
    bool allowLeavingSandbox = false;
    bool inclusiveBoxes = false;
    bool copyOnWriteArrays = true;
    bool drawColourSet = false;            // the data file gave "@@DrawColour"
    uint32_t drawColour = 0;
    int32_t sleepMargin = 10;
    int32_t versionMajor = 0, versionMinor = 0, versionBuild = 0, versionRevision = 0;
    bool flag1 = false, flag3 = false, flag5 = false, flag20 = false, flag22 = false;  // kept, no consumer
    bool vertexBufferShared = false, vertexBufferMultiple = false, vertexBufferNone = false;
    bool manualVSync = false;
};

// The current options.
CGameOptions& Options_Get();

// The defaults (see CGameOptions), and no constants. The flags that the data file alone decides
// (strict JSON and number parsing, method calls, audio errors, inclusive boxes, copy-on-write) are
// not touched: they keep the program's start values until an OPTN chunk sets them.
void Options_Reset();
// The OPTN chunk loader. False for a new-format chunk of a version other than 2, or a chunk whose
// fields or constants lie outside it.
bool Options_LoadOPTN(const CChunk& chunk);

// Hands the loaded options to the consumers below the interpreter that keep their own copy (number
// parsing, arrays, the sleep margin when the data file gave one) and switches the window to
// fullscreen when the game starts so. Run by game preparation, which hands the interpreter its
// method-call option itself.
void Options_Apply();

// The constants of the OPTN chunk that the runner does not consume itself, as copied texts.
int32_t Options_GetConstantCount();
const char* Options_GetConstantName(int32_t i);
const char* Options_GetConstantValue(int32_t i);

// ---- Pre-graphics settings from the options ini file ----

// The parsed ini file as the pre-graphics settings read it.
class IOptionsIni {
public:
    virtual ~IOptionsIni() {}
    virtual int GetSectionCount() const = 0;
    virtual const char* GetSectionName(int i) const = 0;
    // The value of `key` in `section`, or null when missing.
    virtual const char* GetValue(const char* section, const char* key) const = 0;
};

// Command-line switches that take precedence over the ini file.
struct COptionsCommandLine {
    bool multiVB = false;       // "-multivb"
    bool noVB = false;          // "-novb"
    bool manualVSync = false;   // "-manualvsync"
    bool sleepMargin = false;   // "-sleepmargin"
    bool wallpaper = false;     // live-wallpaper mode: the file sandbox is never left
};
void Options_SetCommandLine(const COptionsCommandLine& commandLine);

// Calls the pre-graphics entry of a native library: (library files, function name, argument);
// returns false when none of the files exists. Installed by the native-library module.
typedef bool (*Options_PreGraphicsInitCall)(const char* files, const char* function, const char* arg);
void Options_SetPreGraphicsInitCall(Options_PreGraphicsInitCall call);

// Applies the pre-graphics settings of the ini file (null: nothing).
void Options_ReadPreGraphics(const IOptionsIni* ini);
