// The controller mapping database: which raw axis, button or hat of a joystick model plays which
// standard control, in the one-line text format "GUID,name,key:value,...".
//
// Lines are kept newest first for the whole run; a lookup walks from the newest, so a line added
// later wins over an older one for the same GUID. Mappings of the database are never freed; a
// mapping made for one pad (a test mapping) belongs to that pad.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kGamepadMappingKeys = 40;

// Input kinds of an entry.
enum : int32_t { kMapNone = 0, kMapAxis = 1, kMapButton = 2, kMapHat = 3 };
// Entry flags.
enum : int32_t { kMapPositiveHalf = 1, kMapNegativeHalf = 2, kMapInverted = 4 };
// Platforms of a line.
enum : int32_t { kMapPlatformWindows = 0, kMapPlatformMac = 1, kMapPlatformAndroid = 4, kMapPlatformLinux = 6 };
// This system's platform: lookups match only its lines.
constexpr int32_t kMapPlatformHere = kMapPlatformLinux;

struct GamepadMappingEntry {
    int32_t kind = kMapNone;
    int32_t number = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;
};

struct GamepadMapping {
    GamepadMapping* next = nullptr;
    std::string guid;
    std::string name;
    int32_t platform = kMapPlatformHere;
    bool inDatabase = false;
    GamepadMappingEntry entries[kGamepadMappingKeys];
};

// The key text of entry `key` (0 to 39), null out of range; the number of a key text (any case),
// -1 when unknown.
const char* GamepadMapping_KeyName(int32_t key);
int32_t GamepadMapping_KeyNumber(const char* name);

// One line -> a new mapping the caller owns, or null when the line lacks two commas. Bad values
// print "Unable to parse gamepad mapping value - %s" and leave their key empty.
GamepadMapping* GamepadMapping_ParseString(const char* line);
// The line format: GUID, name, platform, then every non-empty key in key order; ends with ",".
std::string GamepadMapping_ToString(const GamepadMapping* mapping);
// Sets marks[i] for every device axis (button) an entry reads, i < count; clears the rest first.
void GamepadMapping_MarkAxes(const GamepadMapping* mapping, bool* marks, int32_t count);
void GamepadMapping_MarkButtons(const GamepadMapping* mapping, bool* marks, int32_t count);
// The standard control `key` from the raw inputs: -1 to 1 for the four whole axes (16, 19, 22, 25),
// -1 to 0 for the "-" halves, 0 to 1 for the rest; 0 when nothing qualifies.
float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int32_t key, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount);

// ---- the database ----

// Parses every line of the text into the database (comments start with "#"); lines that give no
// mapping print "Unable to parse mapping string - %s\n" on the debug console. Returns the number added.
int32_t GamepadMappingDB_ParseText(const char* text, size_t length);
// Adds one mapping (taking it over) at the head of the database.
void GamepadMappingDB_Add(GamepadMapping* mapping);
// The file from the save area when it is there, else from the bundle; 0 for a missing file.
int32_t GamepadMappingDB_AddFromFile(const char* fileName);
// The newest mapping of this platform for the GUID text (any case). When none matches exactly,
// the CRC digits (4-7) and then also the version digits (24-27) are ignored, as SDL does.
GamepadMapping* GamepadMappingDB_Find(const char* guid);
// The newest mapping (the database's head), null when empty.
const GamepadMapping* GamepadMappingDB_Head();
// Builds a run's database from the built-in list alone (at registration), dropping every mapping
// of an earlier run: no pad may hold one of them.
void GamepadMappingDB_Build(const std::string& builtinText);
// Then, once per build when the game's files can be resolved (pad start-up): "gamecontrollerdb.txt"
// and the SDL_GAMECONTROLLERCONFIG environment variable as one line, in that order.
void GamepadMappingDB_AddStartupLines();
// Frees every mapping (tests and shutdown of a test process).
void GamepadMappingDB_Clear();
