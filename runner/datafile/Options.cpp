// Game options: defaults, the OPTN chunk and the pre-graphics ini settings.
#include "runner/datafile/Options.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/ScriptArray.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ParseNumber.h"

namespace {
CGameOptions s_options;
std::vector<std::string> s_constantNames, s_constantValues;
std::vector<bool> s_constantNameSet, s_constantValueSet;
COptionsCommandLine s_commandLine;
Options_PreGraphicsInitCall s_preGraphicsInit = nullptr;
bool s_sleepMarginFromData = false;  // the OPTN chunk gave "@@SleepMargin"

bool Bit(uint64_t flags, int bit) { return ((flags >> bit) & 1u) != 0; }

void ClearConstants() {
    s_constantNames.clear();
    s_constantValues.clear();
    s_constantNameSet.clear();
    s_constantValueSet.clear();
}

bool Is(const char* name, const char* wanted) { return name && strcmp(name, wanted) == 0; }

int32_t DecimalOf(const char* text) { return text ? (int32_t)strtol(text, nullptr, 10) : 0; }
}  // namespace

CGameOptions& Options_Get() { return s_options; }

void Options_Reset() {
    CGameOptions& o = s_options;
    const CGameOptions d;
    o.startFullscreen = d.startFullscreen;
    o.showCursor = d.showCursor;
    o.windowColour = d.windowColour;
    o.altEnterFullscreen = d.altEnterFullscreen;
    o.showErrorDialogs = d.showErrorDialogs;
    o.pauseWhenInactive = d.pauseWhenInactive;
    o.abortOnAllErrors = d.abortOnAllErrors;
    o.allowLeavingSandbox = d.allowLeavingSandbox;
    o.sleepMargin = d.sleepMargin;
    s_sleepMarginFromData = false;
    o.versionMajor = o.versionMinor = o.versionBuild = o.versionRevision = 0;
    o.flag1 = o.flag3 = o.flag5 = o.flag20 = o.flag22 = false;
    ClearConstants();
}

// A new-format chunk (negative first word) of version 2 sets the options from its flag word and
// then reads its constants in two passes: the draw colour and the sleep margin are applied and not
// kept; the version numbers are applied and kept; every other constant is kept as copied text.
bool Options_LoadOPTN(const CChunk& chunk) {
    int32_t marker = 0;
    if (!chunk.I32(0, &marker)) {
        KZ_ERROR_PRINTF("OPTN chunk: %u bytes are too few for its format marker\n", chunk.size);
        return false;
    }
    if (marker >= 0) return true;  // the older format: its fields are not read
    int32_t version = 0;
    uint64_t flags = 0;
    uint32_t colour = 0;
    int32_t count = 0;
    if (!chunk.I32(4, &version)) {
        KZ_ERROR_PRINTF("OPTN chunk: %u bytes are too few for its version\n", chunk.size);
        return false;
    }
    if (version != 2) {
        KZ_ERROR_PRINTF("OPTN chunk: version %d is not supported\n", version);
        return false;
    }
    if (!chunk.U64(8, &flags) || !chunk.U32(20, &colour) || !chunk.I32(60, &count)) {
        KZ_ERROR_PRINTF("OPTN chunk: %u bytes are too few for its fields\n", chunk.size);
        return false;
    }
    if (count < 0 || !chunk.Has(64, (uint64_t)count * 8)) {
        KZ_ERROR_PRINTF("OPTN chunk: %d constants do not fit the chunk's %u bytes\n", count, chunk.size);
        return false;
    }
    // Resolve every constant's texts first so that a bad offset changes nothing.
    std::vector<const char*> names((size_t)count), values((size_t)count);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t nameAt = ReadLE32(chunk.data + 64 + 8 * i), valueAt = ReadLE32(chunk.data + 68 + 8 * i);
        if (!DataImage_NameChecked(nameAt, &names[i]) || !DataImage_NameChecked(valueAt, &values[i])) {
            KZ_ERROR_PRINTF("OPTN chunk: constant %d names text outside the data file\n", i);
            return false;
        }
    }

    CGameOptions& o = s_options;
    o.startFullscreen = Bit(flags, 0) && !DataFile_GetInAWindow();
    o.flag1 = Bit(flags, 1);
    o.flag3 = Bit(flags, 3);
    o.showCursor = Bit(flags, 4);
    o.flag5 = Bit(flags, 5);
    o.altEnterFullscreen = Bit(flags, 9);
    o.pauseWhenInactive = Bit(flags, 15);
    o.flag20 = Bit(flags, 20);
    o.abortOnAllErrors = Bit(flags, 21);
    o.flag22 = Bit(flags, 22);
    o.inclusiveBoxes = Bit(flags, 27);
    o.allowLeavingSandbox = Bit(flags, 28) && !s_commandLine.wallpaper;
    o.copyOnWriteArrays = Bit(flags, 29);
    o.strictJSON = !Bit(flags, 30);
    o.strictNumberParsing = !Bit(flags, 31);
    o.methodCallsSetOther = !Bit(flags, 32);
    o.audioErrorsAreScriptErrors = !Bit(flags, 33);
    o.windowColour = colour;
    Window_SetColour((int32_t)colour);

    for (int32_t i = 0; i < count; ++i) {
        if (Is(names[i], "@@SleepMargin")) {
            o.sleepMargin = DecimalOf(values[i]);
            s_sleepMarginFromData = true;
        } else if (Is(names[i], "@@DrawColour")) {
            o.drawColour = values[i] ? (uint32_t)strtoul(values[i], nullptr, 0) : 0;
            o.drawColourSet = true;
        }
    }
    ClearConstants();
    for (int32_t i = 0; i < count; ++i) {
        const char* n = names[i];
        if (Is(n, "@@SleepMargin") || Is(n, "@@DrawColour")) continue;
        if (Is(n, "@@VersionMajor")) o.versionMajor = DecimalOf(values[i]);
        else if (Is(n, "@@VersionMinor")) o.versionMinor = DecimalOf(values[i]);
        else if (Is(n, "@@VersionBuild")) o.versionBuild = DecimalOf(values[i]);
        else if (Is(n, "@@VersionRevision")) o.versionRevision = DecimalOf(values[i]);
        s_constantNames.emplace_back(n ? n : "");
        s_constantNameSet.push_back(n != nullptr);
        s_constantValues.emplace_back(values[i] ? values[i] : "");
        s_constantValueSet.push_back(values[i] != nullptr);
    }
    return true;
}

int32_t Options_GetConstantCount() { return (int32_t)s_constantNames.size(); }
const char* Options_GetConstantName(int32_t i) {
    if (i < 0 || i >= Options_GetConstantCount() || !s_constantNameSet[i]) return nullptr;
    return s_constantNames[i].c_str();
}
const char* Options_GetConstantValue(int32_t i) {
    if (i < 0 || i >= Options_GetConstantCount() || !s_constantValueSet[i]) return nullptr;
    return s_constantValues[i].c_str();
}

void Options_SetCommandLine(const COptionsCommandLine& commandLine) { s_commandLine = commandLine; }
void Options_SetPreGraphicsInitCall(Options_PreGraphicsInitCall call) { s_preGraphicsInit = call; }

void Options_ReadPreGraphics(const IOptionsIni* ini) {
    if (!ini) return;
    for (int s = 0; s < ini->GetSectionCount(); ++s) {
        const char* section = ini->GetSectionName(s);
        const char* files = section ? ini->GetValue(section, "PreGraphicsInitFile") : nullptr;
        if (!files) continue;
        const char* arg = ini->GetValue(section, "PreGraphicsInitArg");
        if (!s_preGraphicsInit || !s_preGraphicsInit(files, "PreGraphicsInitialisation", arg ? arg : ""))
            KZ_INFO_PRINTF("Failed to initialized extension, tried files: %s.\n", files);
    }
    CGameOptions& o = s_options;
    if (!s_commandLine.multiVB && !s_commandLine.noVB) {
        if (const char* v = ini->GetValue("Windows", "VertexBufferMethod")) {
            switch (DecimalOf(v)) {
                case 0: o.vertexBufferShared = true; o.vertexBufferMultiple = o.vertexBufferNone = false; break;
                case 1: o.vertexBufferMultiple = true; o.vertexBufferShared = o.vertexBufferNone = false; break;
                case 2: o.vertexBufferNone = true; o.vertexBufferShared = o.vertexBufferMultiple = false; break;
                default: break;
            }
        }
    }
    if (!s_commandLine.manualVSync) {
        if (const char* v = ini->GetValue("Windows", "AlternateSyncMethod"))
            if (DecimalOf(v) != 0) o.manualVSync = true;
    }
    if (!s_commandLine.sleepMargin) {
        if (const char* v = ini->GetValue("Windows", "SleepMargin")) {
            int32_t margin = DecimalOf(v);
            o.sleepMargin = margin < 1 ? 0 : margin;
        }
    }
}

// The consumers that keep their own copy of an option get it here, once the data file is loaded;
// a game that starts fullscreen switches the window over here too, the window being made before the
// options are read.
// The sleep margin is handed on only when the data file gave one: the command line, and otherwise
// the ini file, already set it before the data file was read, and the defaults of the second
// pass's reset must not undo that.
void Options_Apply() {
    const CGameOptions& o = s_options;
    String_SetStrictParse(o.strictNumberParsing);
    g_ArrayCopyOnWrite = o.copyOnWriteArrays;
    if (s_sleepMarginFromData && !s_commandLine.sleepMargin) Timing_SetSleepMargin(o.sleepMargin);
    if (o.startFullscreen) Window_SetFullscreen(true);
}
