// Three small script files: clamp2 and string_lettersdigits_universal, one function each, and
// scr_acampamento, which defines nothing. Each global script binds its file's function to the
// global of the same name as a method value.
#include <string>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"

namespace game {
namespace small_scripts {

Builtin b_clamp("clamp"), b_string_length("string_length"), b_string_char_at("string_char_at"), b_ord("ord");
Global g_clamp2("clamp2"), g_string_lettersdigits_universal("string_lettersdigits_universal");

namespace lettersdigits_k {
const Const vazio{""};
}  // namespace lettersdigits_k

// Digits, ASCII letters, the micro sign and the accented Latin-1 letters (without the
// multiplication and division signs).
bool IsWordCharacter(double c)
{
    return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c == 181 || (c >= 192 && c <= 214) ||
           (c >= 216 && c <= 246) || (c >= 248 && c <= 255);
}

}  // namespace small_scripts

// value held between low and high; 0 when high is below low (a comparison with undefined is not).
RValue& clamp2(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue &value = Param(argc, args, 0), &low = Param(argc, args, 1), &high = Param(argc, args, 2);
    if (Less(high, low)) RValue_SetReal(&result, 0);
    else RValue_SetReal(&result, CallReal(self, nullptr, small_scripts::b_clamp, {value, low, high}));
    return result;
}

// The string's word characters (letters, digits, accented Latin-1 letters), others dropped; callers
// pass one character and get it back or the empty string.
RValue& string_lettersdigits_universal(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& str = Param(argc, args, 0);
    RValue out = small_scripts::lettersdigits_k::vazio.v;
    const double n = CallReal(self, nullptr, small_scripts::b_string_length, {str});
    std::string kept;
    for (double i = 1; i <= n; ++i) {
        RValue c = Call(self, nullptr, small_scripts::b_string_char_at, {str, i});
        if (small_scripts::IsWordCharacter(CallReal(self, nullptr, small_scripts::b_ord, {c}))) kept += Text(c);
    }
    if (kept.empty()) result = out;
    else RValue_SetString(&result, kept.c_str());
    return result;
}

RValue& global_clamp2(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(small_scripts::g_clamp2, &clamp2);
    return result;
}

RValue& global_string_lettersdigits_universal(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(small_scripts::g_string_lettersdigits_universal, &string_lettersdigits_universal);
    return result;
}

RValue& global_scr_acampamento(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

}  // namespace game
