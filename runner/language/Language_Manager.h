// The game's language tables from the LANG chunk: entry names and, per language, its name, region
// and one text per entry. All texts point into the data image. Filled once at load.
#pragma once
#include <cstdint>

#include "runner/datafile/DataImage.h"

// LANG chunk loader. With no languages or no entries the tables are empty and the current language
// is -1; otherwise the current language is 0. False (tables empty) when a count or offset does not
// fit the chunk or the data file.
bool Language_Load(const CChunk& chunk);
void Language_Free();

int32_t Language_GetCurrent();
int32_t Language_GetCount();
int32_t Language_GetEntryCount();
// Null outside the tables or for a text the file leaves out (offset 0).
const char* Language_GetEntryName(int32_t entry);
const char* Language_GetName(int32_t language);
const char* Language_GetRegion(int32_t language);
const char* Language_GetText(int32_t language, int32_t entry);
