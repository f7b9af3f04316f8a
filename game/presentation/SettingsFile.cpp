// The settings file's closed read and write cycles (see SettingsFile.h).
#include "game/presentation/SettingsFile.h"

#include "game/core/Utilities.h"

namespace game {

namespace config {
// Renaming the file, or a section below, makes settings already stored unreachable: reads then
// give the caller's default.
const Const file{"config_tiko.ini"};
const Const imagem{"imagem"}, fps{"fps"}, volume{"Volume"}, texture_size{"texture_size"}, comandos{"COMANDOS"};
const Const joystick_tipo{"joystick_tipo"}, idioma{"idioma"};
}  // namespace config

namespace {

Builtin b_ini_open("ini_open"), b_ini_close("ini_close"), b_ini_read_string("ini_read_string");
Builtin b_ini_read_real("ini_read_real"), b_ini_write_string("ini_write_string"), b_ini_write_real("ini_write_real");

// Opens the file, runs one access and closes it again (writing it back when it changed).
template <typename Access>
auto Cycle(CInstance* self, Access access)
{
    Call(self, nullptr, b_ini_open, {config::file});
    // Held in a local so that the close can run before the result is returned. Every access must
    // therefore return something, as a void one would not compile here.
    auto value = access();
    Call(self, nullptr, b_ini_close);
    return value;
}

}  // namespace

RValue Config_ReadString(CInstance* self, const RValue& section, const RValue& key, const Arg& fallback)
{
    return Cycle(self, [&] { return Call(self, nullptr, b_ini_read_string, {section, key, fallback}); });
}

double Config_ReadReal(CInstance* self, const RValue& section, const RValue& key, double fallback)
{
    // The lambda gives a double, so Cycle returns the number itself, with no RValue to convert
    // after the close.
    return Cycle(self, [&] { return CallReal(self, nullptr, b_ini_read_real, {section, key, fallback}); });
}

RValue Config_ReadList(CInstance* self, const RValue& section, const RValue& key, const RValue& fallback)
{
    return Cycle(self, [&] {
        // The script takes pointers to mutable values, so the const parameters are copied into
        // locals that live until it returns.
        RValue s = section, k = key, f = fallback, out;
        RValue* args[] = {&s, &k, &f};
        // Called inside the cycle because it reads from the ini file that is open at that moment.
        ini_read_array(self, nullptr, out, 3, args);
        return out;
    });
}

void Config_WriteString(CInstance* self, const RValue& section, const RValue& key, const Arg& value)
{
    // The call's result is returned only to satisfy Cycle, and is dropped here.
    Cycle(self, [&] { return Call(self, nullptr, b_ini_write_string, {section, key, value}); });
}

void Config_WriteReal(CInstance* self, const RValue& section, const RValue& key, double value)
{
    Cycle(self, [&] { return Call(self, nullptr, b_ini_write_real, {section, key, value}); });
}

}  // namespace game
