// scr_funcoes_array_csv: a CSV table (rows of cell texts, as csv_para_array makes them) read by
// column name. A column is the first cell of the header row, from the left, equal to the name by
// the script value comparison (byte for byte). The functions keep no state.
#include <string>

#include "game/core/Contract.h"
#include "game/import/Import.h"

namespace game {
namespace funcoes_array_csv {

Builtin b_string("string"), b_is_array("is_array"), b_array_length("array_length");
Builtin b_array_create("array_create"), b_array_push("array_push"), b_show_debug_message("show_debug_message");
#define KZ_GAME_CSV_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_CSV_ACCESS(KZ_GAME_CSV_GLOBAL)
#undef KZ_GAME_CSV_GLOBAL

namespace k {
const Const vazio{""};
}  // namespace k

int32_t Length(CInstance* self, const RValue& a)
{
    if (CallReal(self, nullptr, b_is_array, {a}) <= 0.5) return 0;
    return int32_t(CallReal(self, nullptr, b_array_length, {a}));
}
std::string StringOf(CInstance* self, const RValue& v) { return Text(Call(self, nullptr, b_string, {v})); }
void Log(CInstance* self, const std::string& text) { Call(self, nullptr, b_show_debug_message, {text.c_str()}); }

// The column of the name in the header row, or -1 (logged with the caller's spelling of "cabeçalho":
// the filter writes it with a cedilla, the other lookups without).
int32_t Column(CInstance* self, const RValue& table, const RValue& name, const RValue& headerRow, const char* cabecalho)
{
    RValue header = ElementOf(table, int32_t(Real(headerRow)));
    const int32_t n = Length(self, header);
    for (int32_t i = 0; i < n; ++i)
        if (Equal(ElementOf(header, i), name)) return i;
    Log(self, "Coluna '" + StringOf(self, name) + "' n\xC3\xA3o encontrada no " + cabecalho + ".");
    return -1;
}
const char* const kSemCedilha = "cabecalho";
const char* const kComCedilha = "cabe\xC3\xA7" "alho";

void LogRowOutOfRange(CInstance* self, const RValue& row)
{
    Log(self, "Linha '" + StringOf(self, row) + "' est\xC3\xA1 fora do intervalo da planilha.");
}

// A cell of a row; a row shorter than the column reads as the empty text, never past its end.
RValue Cell(CInstance* self, const RValue& row, int32_t column)
{
    if (column < Length(self, row)) return ElementOf(row, column);
    return k::vazio.v;
}

}  // namespace funcoes_array_csv
using namespace funcoes_array_csv;

// The cell of a row in a column, or undefined (logged) for a missing column or a row past the end.
RValue& array_csv_get_value(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& row = Param(argc, args, 3);
    RValue_SetUndefined(&result);
    const int32_t column = Column(self, table, Param(argc, args, 1), Param(argc, args, 2), kSemCedilha);
    if (column < 0) return result;
    const double r = Real(row);
    if (r >= 0 && r < Length(self, table)) result = Cell(self, ElementOf(table, int32_t(r)), column);
    else LogRowOutOfRange(self, row);
    return result;
}

RValue& array_csv_get_row_count(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, Length(self, Param(argc, args, 0)));
    return result;
}

// The cells of a row: 0 for a row that is not an array, and 0 (logged) for a row past the end.
RValue& array_csv_get_column_count(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& row = Param(argc, args, 1);
    const double r = Real(row);
    RValue_SetReal(&result, 0);
    if (r >= 0 && r < Length(self, table)) RValue_SetReal(&result, Length(self, ElementOf(table, int32_t(r))));
    else LogRowOutOfRange(self, row);
    return result;
}

// A new array of the column's cells of every row after the header row (header row 0 when omitted).
RValue& array_csv_get_column_values(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    RValue headerRow = Param(argc, args, 2);
    if (RValue_Kind(&headerRow) == VALUE_UNDEFINED) RValue_SetReal(&headerRow, 0);
    RValue out = Call(self, nullptr, b_array_create, {0});
    const int32_t column = Column(self, table, Param(argc, args, 1), headerRow, kSemCedilha);
    if (column >= 0) {
        const int32_t rows = Length(self, table);
        for (int32_t i = int32_t(Real(headerRow)) + 1; i < rows; ++i)
            Call(self, nullptr, b_array_push, {out, Cell(self, ElementOf(table, i), column)});
    }
    result = out;
    return result;
}

// A new table: the header row, then every later row whose cell in the column equals the value (the
// rows themselves, not copies). A missing column gives an empty table, without its header.
RValue& array_csv_filter_by_column(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& headerRow = Param(argc, args, 2);
    const RValue& value = Param(argc, args, 3);
    RValue out = Call(self, nullptr, b_array_create, {0});
    const int32_t column = Column(self, table, Param(argc, args, 1), headerRow, kComCedilha);
    if (column >= 0) {
        const int32_t first = int32_t(Real(headerRow));
        Call(self, nullptr, b_array_push, {out, ElementOf(table, first)});
        const int32_t rows = Length(self, table);
        for (int32_t i = first + 1; i < rows; ++i) {
            RValue row = ElementOf(table, i);
            if (Equal(Cell(self, row, column), value)) Call(self, nullptr, b_array_push, {out, row});
        }
    }
    result = out;
    return result;
}

RValue& global_scr_funcoes_array_csv(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_GAME_CSV_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CSV_ACCESS(KZ_GAME_CSV_BIND)
#undef KZ_GAME_CSV_BIND
    return result;
}

}  // namespace game
