// scr_funcoes_array_csv: a CSV table (rows of cell texts, as csv_para_array makes them) read by
// column name. A column is the first cell of the header row, from the left, equal to the name by
// the script value comparison (byte for byte). The functions keep no state. Only a missing column
// and a row past the end (or one that orders below no number, as undefined) are answered with a
// message; any other bad index (a negative row, a header row outside the table, a data row shorter
// than the column, a table that is no array) is the runtime's index error, as table[i][j] in a
// script gives it, so a malformed sheet stops the import at its first bad cell instead of importing
// it as an empty text.
#include <string>

#include "game/core/Contract.h"
#include "game/import/Import.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace funcoes_array_csv {

Builtin b_array_create("array_create"), b_show_debug_message("show_debug_message");
#define KZ_GAME_CSV_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_CSV_ACCESS(KZ_GAME_CSV_GLOBAL)
#undef KZ_GAME_CSV_GLOBAL

void Log(CInstance* self, const std::string& text) { Call(self, nullptr, b_show_debug_message, {text.c_str()}); }

// An index as the runtime's array access converts it (a real truncated toward zero).
int32_t Index(const RValue& v) { return RValue_ToInt32(&v); }

// The column of the name in the header row, or -1 (logged with the caller's spelling of "cabeçalho":
// the filter writes it with a cedilla, the other lookups without).

int32_t Column(CInstance* self, const RValue& table, const RValue& name, const RValue& headerRow, const char* cabecalho)
{
    // A header row that is no array is an empty header; one outside the table is an index error.
    const RValue& header = CheckedElement(table, Index(headerRow));
    const int32_t n = LengthOf(header);
    for (int32_t i = 0; i < n; ++i)
        if (Equal(*ElementAt(header, i), name)) return i;
    Log(self, "Coluna '" + TextForm(self, name) + "' n\xC3\xA3o encontrada no " + cabecalho + ".");
    return -1;
}
const char* const kSemCedilha = "cabecalho";
const char* const kComCedilha = "cabe\xC3\xA7" "alho";

// Whether the row index is below the table's row count, by the script comparison: an index that
// cannot be ordered against a number (undefined) is not below it, so it gets the row message; a
// numeric text compares by its number.
bool RowInTable(const RValue& table, const RValue& row)
{
    const Arg rows(LengthOf(table));
    return Less(row, rows.v);
}

void LogRowOutOfRange(CInstance* self, const RValue& row)
{
    Log(self, "Linha '" + TextForm(self, row) + "' est\xC3\xA1 fora do intervalo da planilha.");
}

// A cell of a row, read in place: a row shorter than the column (or no array) is the index error.
const RValue& Cell(const RValue& row, int32_t column) { return CheckedElement(row, column); }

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
    if (RowInTable(table, row)) result = Cell(CheckedElement(table, Index(row)), column);
    else LogRowOutOfRange(self, row);
    return result;
}

RValue& array_csv_get_row_count(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, LengthOf(Param(argc, args, 0)));
    return result;
}

// The cells of a row: 0 for a row that is not an array, and 0 (logged) for a row past the end; a
// negative row is the index error.
RValue& array_csv_get_column_count(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& row = Param(argc, args, 1);
    RValue_SetReal(&result, 0);
    if (RowInTable(table, row)) RValue_SetReal(&result, LengthOf(CheckedElement(table, Index(row))));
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
        const int32_t rows = LengthOf(table);
        int32_t n = 0;
        for (int32_t i = Index(headerRow) + 1; i < rows; ++i) SetElement(out, n++, Cell(*ElementAt(table, i), column));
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
        const int32_t first = Index(headerRow);
        int32_t n = 0;
        SetElement(out, n++, ElementOf(table, first));
        const int32_t rows = LengthOf(table);
        for (int32_t i = first + 1; i < rows; ++i) {
            const RValue& row = *ElementAt(table, i);
            if (Equal(Cell(row, column), value)) SetElement(out, n++, row);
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
