// The general utility scripts every game area calls directly: array, text, ini-array, CSV and JSON
// helpers, number formatting, smoothing, text-state set-up, remapping and the pie drawing; and the
// two one-function scripts clamp2 and string_lettersdigits_universal. Each is a script function
// (the compiled script signature), and each script file's global script binds its functions to
// global variables of the same names as method values, so script code can read them by name.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

// The functions of scr_utilitarios in file order (the order its global script binds them).
#define KZ_GAME_UTILITIES(F)                                                                        \
    F(array_to_string_ini) F(string_to_array_ini) F(ini_read_array) F(string_int)                   \
    F(array_encontrar_indice_por_valor_do_subarray) F(string_random) F(file_text_read_string_all)   \
    F(csv_para_array) F(array_remove) F(array_remove_substring) F(array_strings_to_array_assets)    \
    F(array_strings_to_array_real) F(json_format)                                                   \
    F(is_point_in_viewport) F(lerp_delta_time) F(numero_encurtado) F(draw_set_text)                 \
    F(draw_set_text_reset) F(math_remap) F(array_subtract) F(array_choose) F(draw_pie) F(map_value)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_UTILITIES(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(clamp2)
KZ_GAME_DECLARE_FUNCTION(string_lettersdigits_universal)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
