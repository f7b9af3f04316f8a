// Fuzz target for the CSV reader behind load_csv: any bytes, held exactly (no terminator after the
// last one), give a grid of the text's shape (the first line's fields by its lines) whose cells are
// strings or the real 0 of a short line, never a read past the text; the cells together hold no
// more bytes than the text (quotes, separators and line ends only take bytes away).
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/ds/DS.h"
#include "runner/ds/DS_Csv.h"
#include "runner/ds/DS_Grid.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/Support.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace fuzz_load_csv {

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    const std::vector<char> text(data, data + size);
    const char* bytes = text.empty() ? nullptr : text.data();
    // The grid is as large as the text's shape says (a long first line by many short ones is a big
    // grid from a small text); shapes past a million cells are not built here.
    const CSVShape shape = Support_ParseCSV(bytes, size, nullptr, nullptr);
    if (shape.columns < 0 || shape.rows < 0) __builtin_trap();
    if (int64_t(shape.columns) * shape.rows > (1 << 20)) return 0;
    const int32_t index = Support_LoadCSVGridFromText(bytes, size);
    CDS_Grid* grid = g_DSGrids.Get(index);
    if (!grid) __builtin_trap();
    if (shape.rows > 0 && (grid->width != shape.columns || grid->height != shape.rows)) __builtin_trap();
    size_t held = 0;
    for (int32_t y = 0; y < grid->height; ++y) {
        for (int32_t x = 0; x < grid->width; ++x) {
            const RValue* cell = grid->Cell(x, y);
            if (cell->Kind() == VALUE_STRING) held += std::strlen(RValue_StringOrEmpty(cell));
            else if (cell->Kind() != VALUE_REAL || cell->val != 0.0) __builtin_trap();
        }
    }
    if (held > size) __builtin_trap();
    delete grid;
    g_DSGrids.Release(index);
    return 0;
}

}  // namespace fuzz_load_csv
