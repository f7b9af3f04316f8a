// Fuzz target for the content import tools: a sheet's text is parsed into a CSV table, filtered to
// its marked rows and each of its first header cells imported as a column, with the kind the input's
// first byte picks for it. The game's stand-in data file is loaded once (the tools call its
// built-ins and check its assets). Script errors (a cell a kind cannot convert) are expected; a
// crash, an overread or a hang is not.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "tests/fuzz/FuzzGame.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"
#include "runner/code/Exceptions.h"

namespace fuzz_csv_convert {

game::Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_length("array_length");

using fuzzgame::Self;
RValue Fn(CompiledScriptFn fn, std::initializer_list<game::Arg> args) { return game::CallFn(Self(), nullptr, fn, args); }

}  // namespace fuzz_csv_convert

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_csv_convert;
    if (size == 0 || size > 4096) return 0;
    const uint8_t kinds = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        RValue sheet = Fn(&game::csv_para_array, {text.c_str()});
        RValue table = Fn(&game::array_csv_filter_by_column, {sheet, "IMPORTAR PRO VEXLO?", 1, "SIM"});
        RValue records = game::Call(Self(), nullptr, b_array_create, {0});
        game::Call(Self(), nullptr, b_array_push, {records, game::Call(Self(), nullptr, b_array_create, {0})});
        RValue header = game::ElementOf(table, 0);
        const int columns = int(game::CallReal(Self(), nullptr, b_array_length, {header}));
        for (int c = 0; c < columns && c < 8; ++c) {
            const int kind = ((kinds >> (c % 4)) + c) % 14;
            records = Fn(&game::array_csv_importar_coluna_para_json, {table, game::ElementOf(header, c), records, c, kind});
        }
        Fn(&game::conteudo_check_ids, {0, records});
        Fn(&game::array_csv_get_value, {sheet, "ID", 1, 2});
        Fn(&game::array_csv_get_column_count, {sheet, 1});
    } catch (KZVXLException&) {
        // A cell the kind cannot convert: the import's fatal script error.
    }
    // The arrays of a run are garbage once it returns; a game's collector would take them between
    // frames, so collect here too, or they pile up over the runs until the memory limit.
    static int runs = 0;
    if (++runs % 64 == 0) fuzzgame::Collect();
    return 0;
}
