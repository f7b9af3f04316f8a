// The high-score table: the ten best scores with a player name each, kept in "hiscore.dat" in the
// save area. The high-score built-ins load it on first use; the runner clears the table at
// start-up and writes it back at shutdown when it changed.
//
// "hiscore.dat", little-endian:
//   0  4  magic "HISC"
//   4  4  total size of the file in bytes (unsigned)
//   8  .. 10 entry records in rank order: name length n (4, unsigned; 0 for a nameless entry), the
//         n name bytes, (4 - n mod 4) mod 4 padding bytes of 0xF0, the score (4, signed).
// The file is outside input: every length is checked against the bytes that remain before it is
// read. A file that is short, has another magic or is shorter than its stored size leaves the table
// as it was; a name longer than 256 bytes or an entry that runs past the end stops the load at that
// entry (the entries before it are taken, it and the ones after it stay as they were).
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kHighscoreEntries = 10;
constexpr uint32_t kHighscoreMaxName = 256;

// Every entry becomes "<nobody>" with score 0 (start-up; highscore_clear also marks it loaded).
void Highscore_Clear();
// Reads "hiscore.dat" from the save area into the table; dirty is cleared in every case.
void Highscore_Load();
// The same from bytes in memory (the reader itself; also the fuzz target's entry).
void Highscore_LoadFromBytes(const uint8_t* bytes, size_t size);
// Inserts the score before the first entry whose score is strictly lower (equal scores keep their
// older entries above it); the tenth falls off. Nothing changes when no entry is lower.
void Highscore_Add(const char* name, int32_t score);
// Positions 1 to 10; the name is null for a nameless entry. Positions outside give null and 0.
const char* Highscore_GetName(int32_t position);
int32_t Highscore_GetScore(int32_t position);
// The file's bytes for the table as it is.
std::vector<uint8_t> Highscore_Serialise();
// Writes the file when the table changed since its load or last save; dirty is cleared whether
// or not the file could be written.
void Highscore_Save();

// The loaded and dirty flags (the built-ins load on first use).
bool Highscore_IsLoaded();
void Highscore_SetLoaded(bool loaded);
bool Highscore_IsDirty();
// Loads the table unless it was loaded (or cleared by script) in this run.
void Highscore_EnsureLoaded();
// Installs Highscore_Clear and Highscore_Save as the runner's start-up and shutdown steps.
void Highscore_InstallModuleHooks();
