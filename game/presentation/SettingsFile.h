// The player's machine settings file, "config_tiko.ini" in the save area: resolution, frame rate,
// volumes, texture quality, command bindings, controller families and language. Each access is one
// closed cycle on the runner's single open ini file (open, one setting read or written, close), so no
// script keeps the file open across a call and a missing file or key yields the caller's default.
#pragma once

#include "game/core/Contract.h"

namespace game {

// The file's name and its sections.
namespace config {
extern const Const file;
extern const Const imagem, fps, volume, texture_size, comandos, joystick_tipo, idioma;
}  // namespace config

// A text value; a missing key gives the default converted to text.
RValue Config_ReadString(CInstance* self, const RValue& section, const RValue& key, const Arg& fallback);
// A number: the number at the start of the stored text (0 when it starts with none); a missing key
// gives the default.
double Config_ReadReal(CInstance* self, const RValue& section, const RValue& key, double fallback);
// A list of numbers stored as "37||65||" (empty pieces dropped); the default list is encoded the same
// way before the read, so a missing key gives it back.
RValue Config_ReadList(CInstance* self, const RValue& section, const RValue& key, const RValue& fallback);
// Stores a text / a number (the six-decimal form) and writes the file back.
void Config_WriteString(CInstance* self, const RValue& section, const RValue& key, const Arg& value);
void Config_WriteReal(CInstance* self, const RValue& section, const RValue& key, double value);

}  // namespace game
