// The system's installed fonts, as the font module's file lookup needs them: a fontconfig query for
// a font file by its file name (compared without case). Only a plain file name is looked up: a name
// with a folder separator, "." or "..", or longer than 255 bytes finds nothing, so a script's name can
// never reach a file outside the fonts fontconfig knows.
//
// Safe on any thread (fontconfig's configuration is loaded once, under a lock).
#pragma once
#include <string>

// The absolute path of an installed font file named `fileName`, or "" when there is none.
std::string SystemFonts_FindFile(const char* fileName);
