// The content tables' loading script files, the shared row access and the getter families, and the
// getter script files that bind each table's getters (Content.h holds the column lists).
#include "game/content/Content.h"

#include <cstdlib>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/Files.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Textures.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueOps.h"

namespace game {

#define KZ_CONTENT_TABLE_GLOBAL(e, var, file, loader, prints) Global var(#var);
KZ_CONTENT_TABLES(KZ_CONTENT_TABLE_GLOBAL)
#undef KZ_CONTENT_TABLE_GLOBAL

namespace content {

#define KZ_CONTENT_TABLE_POINTER(e, var, file, loader, prints) &var,
Global* const g_tables[] = {KZ_CONTENT_TABLES(KZ_CONTENT_TABLE_POINTER)};
#undef KZ_CONTENT_TABLE_POINTER
#define KZ_CONTENT_LOOKUP_GLOBAL(e, name) Global(#name),
Global g_lookups[] = {KZ_CONTENT_LOOKUPS(KZ_CONTENT_LOOKUP_GLOBAL)};
#undef KZ_CONTENT_LOOKUP_GLOBAL

enum Family { Plain, PerLevel, ClassList, Function, SizePair, BattleSet, Planning, Asset, Scaled, Micro };

Builtin fn_show_debug_message("show_debug_message"), fn_string("string"), fn_json_parse("json_parse");
Builtin fn_array_create("array_create"), fn_array_push("array_push"), fn_array_concat("array_concat");
Builtin fn_asset_get_index("asset_get_index"), fn_array_length("array_length");
Variable v_working_directory("working_directory");

namespace k {
const Const vazio{""}, nao_se_aplica{"N\xC3\x83O SE APLICA"}, menos{"-"};
}  // namespace k

// The number all the decimal digits of a text spell, read as one number ("X1Y2" gives 12); false
// for a text without any.
bool DigitsOf(const char* text, double* out)
{
    std::string digits;  // ids are short: no allocation below 16 digits
    for (const char* c = text; *c; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    if (digits.empty()) return false;
    *out = std::strtod(digits.c_str(), nullptr);
    return true;
}

// The getter's own copy of an id: a text replaced by the number its digits spell (a text without
// any is the conversion error of the empty text), anything else as it is.
RValue IdOf(const RValue& id)
{
    if (RValue_Kind(&id) != VALUE_STRING) return id;
    double n = 0;
    if (!DigitsOf(RValue_StringOrEmpty(&id), &n)) RValue_ToReal(&k::vazio.v);  // raises the conversion error
    RValue number;
    RValue_SetReal(&number, n);
    return number;
}

// The row an id names, converted as a row number is (a real truncated toward zero, undefined an
// error).
int32_t RowOf(const RValue& id)
{
    const RValue converted = IdOf(id);
    return RValue_ToInt32(&converted);
}

// The row access every getter shares: cell `column` of the row `row` of the table.
RValue Cell(int table, int32_t row, int32_t column)
{
    RValue rows = GetGlobal(*g_tables[table]);
    RValue* r = RValue_ArrayElement(&rows, row);
    return *RValue_ArrayElement(r, column);
}

// The behaviour registered under a name in the owning area's map, through the lookup that area
// binds; undefined while that area is not there to bind it (as for a name it does not hold).
RValue Behaviour(CInstance* self, CInstance* other, int lookup, const RValue& name)
{
    RValue fn = GetGlobal(g_lookups[lookup]), result;
    if (RValue_Kind(&fn) != VALUE_OBJECT) return result;
    RValue arg = name;
    RValue* args[] = {&arg};
    VM_CallMethod(self, other, &result, 1, &fn, args);
    return result;
}

// The class list: the rarity (when asked) then the four class columns from `first`, in a new
// array without the placeholders; duplicates stay.
RValue Classes(CInstance* self, int table, int32_t row, int32_t rarityColumn, int32_t first, bool withRarity)
{
    RValue list = Call(self, nullptr, fn_array_create, {0});
    if (withRarity) Call(self, nullptr, fn_array_push, {list, Cell(table, row, rarityColumn)});
    list = Call(self, nullptr, fn_array_concat,
                {list, Cell(table, row, first), Cell(table, row, first + 1), Cell(table, row, first + 2), Cell(table, row, first + 3)});
    for (const Const* placeholder : {&k::nao_se_aplica, &k::menos, &k::vazio}) CallFn(self, nullptr, &array_remove, {list, *placeholder});
    return list;
}

template <int T, int32_t C, Family F, int X>
RValue& Get(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& second = Param(argc, args, 1);
    const bool secondGiven = RValue_Kind(&second) != VALUE_UNDEFINED;
    // These two take the default of the second argument, then convert the id's text, then the
    // second argument itself, and only then the id as a row number.
    if constexpr (F == PerLevel) {
        const RValue id = IdOf(Param(argc, args, 0));
        // level - 1 as the script's subtraction: a text level is read as a number, a level of
        // another kind is its type error.
        RValue level;
        if (secondGiven) level = second;
        else RValue_SetReal(&level, 1);
        const RValue index = RValue_SubInt32(&level, 1);
        const int32_t element = RValue_ToInt32(&index);
        RValue levels = Cell(T, RValue_ToInt32(&id), C);
        result = *RValue_ArrayElement(&levels, element);
    } else if constexpr (F == ClassList) {
        const RValue id = IdOf(Param(argc, args, 0));
        const bool withRarity = secondGiven && RValue_ToBool(&second);
        result = Classes(self, T, RValue_ToInt32(&id), X, C, withRarity);
    } else {
        RValue cell = Cell(T, RowOf(Param(argc, args, 0)), C);
        if constexpr (F == Plain) result = cell;
        else if constexpr (F == Function) result = Behaviour(self, other, X, cell);
        else if constexpr (F == SizePair) result = CallFn(self, nullptr, &texture_size_get_sprites, {cell});
        else if constexpr (F == BattleSet) result = CallFn(self, nullptr, &sprite_peleja_create, {cell});
        else if constexpr (F == Planning) result = ElementOf(CallFn(self, nullptr, &sprite_peleja_create, {cell}), 0);
        else if constexpr (F == Asset) result = Call(self, nullptr, fn_asset_get_index, {cell});
        // The two products are the script's multiplication: a cell that is not a number (a text
        // included) is its type error, not a number read from the text.
        else if constexpr (F == Micro) result = RValue_MulInt32(&cell, 1000000);
        else if constexpr (F == Scaled) {
            RValue effects = GetGlobal(dificuldades_efeitos), difficulty = GetGlobal(dificuldade_atual);
            RValue* row = RValue_ArrayElement(&effects, RValue_ToInt32(&difficulty));
            result = RValue_Mul(&cell, RValue_ArrayElement(row, 0));
        }
    }
    return result;
}

void Warn(CInstance* self, const std::string& text) { Call(self, nullptr, fn_show_debug_message, {text.c_str()}); }

// Loads a table into its global. A table that is missing, does not decipher or holds no rows is
// named once (every getter on it would fail far from the cause); a row whose id digits name another
// row is named too, as every getter would read the wrong row for it.
void LoadTable(CInstance* self, CInstance* other, int table, const char* file)
{
    const std::string name = std::string("conteudos/") + file;
    RValue rows = CallFn(self, other, &array_from_json_file_carregar, {(Text(GetBuiltinGlobal(v_working_directory)) + name).c_str()});
    if (RValue_Kind(&rows) != VALUE_ARRAY) rows = Call(self, nullptr, fn_array_create, {0});
    if (CallReal(self, nullptr, fn_array_length, {rows}) == 0)
        Warn(self, name + ": the table file is missing, cannot be deciphered or holds no rows; the table is empty");
    // The faith-healer table's rows carry no ids: only its own scripts read it.
    const int32_t n = table == benzedeira ? 0 : int32_t(CallReal(self, nullptr, fn_array_length, {rows}));
    for (int32_t i = 0; i < n; ++i) {
        RValue id = ElementOf(ElementOf(rows, i), 0);
        double digits = -1;
        if (RValue_Kind(&id) != VALUE_STRING || !DigitsOf(Text(id), &digits) || digits != i)
            Warn(self, name + ": row " + std::to_string(i) + " holds the id \"" + Text(Call(self, nullptr, fn_string, {id})) +
                           "\", whose digits do not name that row");
    }
    SetGlobal(*g_tables[table], rows);
}

}  // namespace content

using namespace content;

// The loading script files: each loads its table; two print it, through a format constant of
// their own (made only for those two).
#define KZ_CONTENT_PRINT_FORMAT_false(var, loader)
#define KZ_CONTENT_PRINT_FORMAT_true(var, loader) \
    namespace content::loader##_k {               \
    const Const impresso{#var " >>> {0}"};        \
    }
#define KZ_CONTENT_PRINT_false(e, loader)
#define KZ_CONTENT_PRINT_true(e, loader)       \
    Call(self, nullptr, fn_show_debug_message, \
         {Call(self, nullptr, fn_string, {content::loader##_k::impresso, GetGlobal(*g_tables[e])})});
#define KZ_CONTENT_DEFINE_LOADER(e, var, file, loader, prints)                           \
    KZ_CONTENT_PRINT_FORMAT_##prints(var, loader)                                        \
    RValue& loader(CInstance* self, CInstance* other, RValue& result, int, RValue**)     \
    {                                                                                    \
        RValue_SetUndefined(&result);                                                    \
        LoadTable(self, other, e, file);                                                 \
        KZ_CONTENT_PRINT_##prints(e, loader) return result;                              \
    }
KZ_CONTENT_TABLES(KZ_CONTENT_DEFINE_LOADER)
#undef KZ_CONTENT_DEFINE_LOADER
#undef KZ_CONTENT_PRINT_true
#undef KZ_CONTENT_PRINT_false
#undef KZ_CONTENT_PRINT_FORMAT_true
#undef KZ_CONTENT_PRINT_FORMAT_false

// The getters, and the globals their script files bind them to.
#define KZ_CONTENT_DEFINE_GETTER(table, name, column, family, extra)                                \
    namespace content {                                                                             \
    Global g_conteudo_##table##_get_##name("conteudo_" #table "_get_" #name);                      \
    }                                                                                               \
    RValue& conteudo_##table##_get_##name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) \
    {                                                                                               \
        return Get<table, column, family, extra>(self, other, result, argc, args);                 \
    }
#define KZ_CONTENT_DEFINE_FILE(file, list) list(KZ_CONTENT_DEFINE_GETTER)
KZ_CONTENT_GETTER_FILES(KZ_CONTENT_DEFINE_FILE)
#undef KZ_CONTENT_DEFINE_FILE
#undef KZ_CONTENT_DEFINE_GETTER

// The getter script files: each binds its getters, in declaration order, and does nothing else.
#define KZ_CONTENT_BIND_GETTER(table, name, column, family, extra) \
    BindGlobal(content::g_conteudo_##table##_get_##name, &conteudo_##table##_get_##name);
#define KZ_CONTENT_DEFINE_FILE(file, list)                                     \
    RValue& file(CInstance*, CInstance*, RValue& result, int, RValue**)        \
    {                                                                          \
        list(KZ_CONTENT_BIND_GETTER) RValue_SetUndefined(&result);             \
        return result;                                                         \
    }
KZ_CONTENT_GETTER_FILES(KZ_CONTENT_DEFINE_FILE)
#undef KZ_CONTENT_DEFINE_FILE
#undef KZ_CONTENT_BIND_GETTER

}  // namespace game
