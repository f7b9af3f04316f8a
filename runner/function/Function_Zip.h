// The zip unpacking built-ins (zip_unzip, zip_unzip_async): script-facing argument handling and
// file-name resolution over the extraction of runner/file/Zip.h.
#pragma once
#include <string>

// Registers the zip built-ins in their table order.
void Function_Zip_Register();

// How the built-ins resolve their file names. An archive is read from the save area when it is
// there, else from the game's bundle when it is there, else the save-area path is used (and the
// open fails there). The destination is always in the save area. Absolute names are kept. With no
// save area (no game loaded) names stay as given.
std::string Zip_ResolveArchivePath(const char* name);
std::string Zip_ResolveDestination(const char* name);
// The folders used by the resolution; null or empty: the game's save area and the folder of the
// game file. Tests point them at their own folders.
void Zip_SetFolders(const char* saveArea, const char* bundle);
