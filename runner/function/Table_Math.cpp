// The math module's built-in table: type tests and conversions, math, random numbers, arrays, methods,
// strings and weak references (178 rows, from is_bool).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_Math.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Function_Random.h"
#include "runner/function/Function_String.h"
#include "runner/function/Function_Types.h"
#include "runner/function/Function_WeakRef.h"

namespace {

// Maps 178 script names for types, numbers, arrays, methods, strings and weak references to their
// routines and argument counts, -1 marking a count that is not fixed, as for min or choose. Four
// routines appear under two names each, for example F_randomize as randomize and randomise, so the
// table names 174 distinct routines; both rows of such a pair must carry the same count.
// Math_RegisterBuiltins registers the table first and then runs four further registration steps
// for the number, string, array and type families. Row order is fixed, which is why related array
// rows stand in separate groups.
constexpr BuiltinRow kMath[] = {
    // Type tests and conversions
    {"is_bool", F_is_bool, 1},
    {"is_real", F_is_real, 1},
    {"is_string", F_is_string, 1},
    {"is_array", F_is_array, 1},
    {"is_ptr", F_is_ptr, 1},
    {"is_undefined", F_is_undefined, 1},
    {"is_int32", F_is_int32, 1},
    {"is_int64", F_is_int64, 1},
    {"is_handle", F_is_handle, 1},
    {"is_numeric", F_is_numeric, 1},
    {"is_struct", F_is_struct, 1},
    {"is_method", F_is_method, 1},
    {"is_callable", F_is_callable, 1},
    {"is_nan", F_is_nan, 1},
    {"is_infinity", F_is_infinity, 1},
    {"instanceof", F_instanceof, 1},
    {"is_instanceof", F_is_instanceof, 2},
    {"real", F_real, 1},
    {"bool", F_bool, 1},
    {"int64", F_int64, 1},
    {"ptr", F_ptr, 1},
    {"handle_parse", F_handle_parse, 1},
    // Math
    {"abs", F_abs, 1},
    {"round", F_round, 1},
    {"floor", F_floor, 1},
    {"ceil", F_ceil, 1},
    {"frac", F_frac, 1},
    {"sign", F_sign, 1},
    {"sqrt", F_sqrt, 1},
    {"sqr", F_sqr, 1},
    {"power", F_power, 2},
    {"exp", F_exp, 1},
    {"ln", F_ln, 1},
    {"log2", F_log2, 1},
    {"log10", F_log10, 1},
    {"logn", F_logn, 2},
    {"sin", F_sin, 1},
    {"cos", F_cos, 1},
    {"tan", F_tan, 1},
    {"arcsin", F_arcsin, 1},
    {"arccos", F_arccos, 1},
    {"arctan", F_arctan, 1},
    {"arctan2", F_arctan2, 2},
    {"dsin", F_dsin, 1},
    {"dcos", F_dcos, 1},
    {"dtan", F_dtan, 1},
    {"darcsin", F_darcsin, 1},
    {"darccos", F_darccos, 1},
    {"darctan", F_darctan, 1},
    {"darctan2", F_darctan2, 2},
    {"degtorad", F_degtorad, 1},
    {"radtodeg", F_radtodeg, 1},
    {"min", F_min, -1},
    {"max", F_max, -1},
    {"mean", F_mean, -1},
    {"median", F_median, -1},
    {"clamp", F_clamp, 3},
    {"lerp", F_lerp, 3},
    {"point_distance", F_point_distance, 4},
    {"point_distance_3d", F_point_distance_3d, 6},
    {"point_direction", F_point_direction, 4},
    {"lengthdir_x", F_lengthdir_x, 2},
    {"lengthdir_y", F_lengthdir_y, 2},
    {"dot_product", F_dot_product, 4},
    {"dot_product_3d", F_dot_product_3d, 6},
    {"dot_product_normalised", F_dot_product_normalised, 4},
    {"dot_product_normalized", F_dot_product_normalised, 4},
    {"dot_product_3d_normalised", F_dot_product_3d_normalised, 6},
    {"dot_product_3d_normalized", F_dot_product_3d_normalised, 6},
    {"angle_difference", F_angle_difference, 2},
    {"math_set_epsilon", F_math_set_epsilon, 1},
    {"math_get_epsilon", F_math_get_epsilon, 0},
    // Random numbers
    {"random", F_random, 1},
    {"random_range", F_random_range, 2},
    {"irandom", F_irandom, 1},
    {"irandom_range", F_irandom_range, 2},
    {"choose", F_choose, -1},
    {"random_set_seed", F_random_set_seed, 1},
    {"random_get_seed", F_random_get_seed, 0},
    {"randomize", F_randomize, 0},
    {"randomise", F_randomize, 0},
    // Array storage and editing
    {"array_length", F_array_length, 1},
    {"array_length_1d", F_array_length, 1},
    {"array_equals", F_array_equals, 2},
    {"array_create", F_array_create, -1},
    {"array_create_ext", F_array_create_ext, 2},
    {"array_copy", F_array_copy, 5},
    {"array_resize", F_array_resize, 2},
    {"array_push", F_array_push, -1},
    {"array_pop", F_array_pop, 1},
    {"array_shift", F_array_shift, 1},
    {"array_insert", F_array_insert, -1},
    {"array_delete", F_array_delete, 3},
    {"array_first", F_array_first, 1},
    {"array_last", F_array_last, 1},
    {"@@array_set_owner@@", F_array_set_owner, 1},
    // Array iteration and search
    {"array_foreach", F_array_foreach, -1},
    {"array_any", F_array_any, -1},
    {"array_all", F_array_all, -1},
    {"array_find_index", F_array_find_index, -1},
    {"array_filter", F_array_filter, -1},
    {"array_filter_ext", F_array_filter_ext, -1},
    {"array_map", F_array_map, -1},
    {"array_map_ext", F_array_map_ext, -1},
    {"array_copy_while", F_array_copy_while, -1},
    {"array_reduce", F_array_reduce, -1},
    {"array_contains", F_array_contains, -1},
    {"array_contains_ext", F_array_contains_ext, -1},
    {"array_get_index", F_array_get_index, -1},
    // Array sets, order and shuffle
    {"array_concat", F_array_concat, -1},
    {"array_union", F_array_union, -1},
    {"array_intersection", F_array_intersection, -1},
    {"array_unique", F_array_unique, -1},
    {"array_unique_ext", F_array_unique_ext, -1},
    {"array_reverse", F_array_reverse, -1},
    {"array_reverse_ext", F_array_reverse_ext, -1},
    {"array_shuffle", F_array_shuffle, -1},
    {"array_shuffle_ext", F_array_shuffle_ext, -1},
    {"array_sort", F_array_sort, 2},
    // Methods
    {"method", F_method, 2},
    {"method_get_index", F_method_get_index, 1},
    {"method_get_self", F_method_get_self, 1},
    {"method_call", F_method_call, -1},
    // Array element access
    {"array_length_2d", F_array_length_2d, 2},
    {"array_height_2d", F_array_height_2d, 1},
    {"array_get", F_array_get, 2},
    {"array_set", F_array_set, 3},
    {"array_set_pre", F_array_set_pre, 3},
    {"array_set_post", F_array_set_post, 3},
    {"array_get_2D", F_array_get_2D, 3},
    {"array_set_2D", F_array_set_2D, 4},
    {"array_set_2D_pre", F_array_set_2D_pre, 4},
    {"array_set_2D_post", F_array_set_2D_post, 4},
    // String conversion and formatting
    {"string", F_string, -1},
    {"string_ext", F_string_ext, 2},
    {"string_format", F_string_format, 3},
    {"typeof", F_typeof, 1},
    // Characters and search in strings
    {"string_length", F_string_length, 1},
    {"string_byte_length", F_string_byte_length, 1},
    {"string_byte_at", F_string_byte_at, 2},
    {"string_set_byte_at", F_string_set_byte_at, 3},
    {"string_char_at", F_string_char_at, 2},
    {"string_ord_at", F_string_ord_at, 2},
    {"chr", F_chr, 1},
    {"ansi_char", F_ansi_char, 1},
    {"ord", F_ord, 1},
    {"string_pos", F_string_pos, 2},
    {"string_pos_ext", F_string_pos_ext, 3},
    {"string_last_pos", F_string_last_pos, 2},
    {"string_last_pos_ext", F_string_last_pos_ext, 3},
    {"string_count", F_string_count, 2},
    {"string_starts_with", F_string_starts_with, 2},
    {"string_ends_with", F_string_ends_with, 2},
    // String editing
    {"string_copy", F_string_copy, 3},
    {"string_delete", F_string_delete, 3},
    {"string_insert", F_string_insert, 3},
    {"string_replace", F_string_replace, 3},
    {"string_replace_all", F_string_replace_all, 3},
    {"string_repeat", F_string_repeat, 2},
    {"string_upper", F_string_upper, 1},
    {"string_lower", F_string_lower, 1},
    {"string_letters", F_string_letters, 1},
    {"string_digits", F_string_digits, 1},
    {"string_lettersdigits", F_string_lettersdigits, 1},
    {"string_hash_to_newline", F_string_hash_to_newline, 1},
    {"string_trim", F_string_trim, 1},
    {"string_trim_start", F_string_trim_start, 1},
    {"string_trim_end", F_string_trim_end, 1},
    // Joining, splitting and walking strings
    {"string_concat", F_string_concat, -1},
    {"string_concat_ext", F_string_concat_ext, -1},
    {"string_join", F_string_join, -1},
    {"string_join_ext", F_string_join_ext, -1},
    {"string_split", F_string_split, -1},
    {"string_split_ext", F_string_split_ext, -1},
    {"string_foreach", F_string_foreach, -1},
    // Weak references
    {"weak_ref_create", F_weak_ref_create, 1},
    {"weak_ref_alive", F_weak_ref_alive, 1},
    {"weak_ref_any_alive", F_weak_ref_any_alive, -1},
};
// Stops the build when a row is added or dropped, since the array's length otherwise just follows
// its initializer. The number counts rows, not routines: the four shared routines count twice,
// giving 174 + 4 = 178. Equal totals do not prove equal order. Moving abs (row 22, counting from
// 0) above handle_parse (row 21) keeps 178 yet exchanges their positions, and one row inserted
// with another removed passes as well. Changing this number to silence the error would hide a
// shift of the rows behind it.
static_assert(sizeof(kMath) / sizeof(kMath[0]) == 178);

} // namespace

// Entry point for the whole math module: one table registration followed by four argument-free
// calls, run in a fixed order with no condition between them. Filling a table row alone therefore
// does not touch whatever the four later calls set up for the same family; when a routine's
// behaviour or argument count changes, look at its family's registration call too. It hands back
// no status, so a caller cannot learn from it whether a step did its work.
void Math_RegisterBuiltins()
{
    // The table goes in before the family steps below, so a step that refers to one of these
    // built-ins finds the rows already registered. Within the table a row's place comes from its
    // position alone: is_bool is row 0, and the 22 type rows before the math group put abs at row
    // 22. kMath is passed as a template argument, so it must remain a constant with static
    // storage; a table built at run time could not be used here.
    FunctionTable_Register<kMath>();
    // From here on the steps belong to the routine families, not to kMath: what they register is
    // not counted in the 178 rows and not covered by the static_assert. Each call takes no
    // argument, so none receives the table from this function, and anything it returned would be
    // dropped.
    Math_RegisterRealForms();
    String_RegisterQuickForms();
    Array_RegisterQuickForms();
    // Type tests and conversions come last here although their rows open the table, so the order
    // of these calls does not follow the order of the groups in kMath. The methods, random number
    // and weak reference groups have no call named for them in this function; their rows are
    // registered by the table step above.
    Types_RegisterQuickForms();
}
