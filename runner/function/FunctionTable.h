// The static tables of the built-in modules. A module's registrar adds its rows to the built-in
// registry (Code_Function.h) in table order, and a row's position is the built-in's index, which
// scripts and compiled code see (`method`, `script_execute`, calls by index). Rows are therefore
// never inserted, moved or removed: a built-in that is not written yet keeps its row with the
// routine kNotImplemented, and the family that implements it later swaps its routine into that row.
//
// A row marked kNotImplemented is registered with a routine of its own (one per row, so each keeps
// a distinct routine and the registry can still be searched by routine) that raises the script
// error "<name>() is not implemented yet".
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"

struct BuiltinRow {
    const char* name;
    BuiltinRoutine routine; // kNotImplemented for a built-in that is not written yet
    int32_t argc;           // the registered argument count; -1 for any number
};

// The marker of a row without a built-in (never called: registration swaps in the row's own routine).
void FunctionTable_Unwritten(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
inline constexpr BuiltinRoutine kNotImplemented = &FunctionTable_Unwritten;

// Declares a built-in routine of a family (the signature every built-in has).
#define KZ_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// Raises "<name>() is not implemented yet" through VM_Error.
void FunctionTable_NotImplemented(const char* name);

namespace function_table_detail {
template <const auto& Table, std::size_t I>
void NotImplementedRow(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    FunctionTable_NotImplemented(Table[I].name);
}

template <const auto& Table, std::size_t... I> void AddRows(std::index_sequence<I...>)
{
    // A pack expansion in a braced list (evaluated in order) rather than a fold expression: clang
    // refuses folds of more than 256 terms, and the graphics table has more rows.
    const int added[] = {(Code_Function_Add(Table[I].name,
                                            Table[I].routine == kNotImplemented ? &NotImplementedRow<Table, I> : Table[I].routine,
                                            Table[I].argc, false),
                          0)...};
    (void)added;
}
} // namespace function_table_detail

// Registers every row of a module table, in order.
template <const auto& Table> void FunctionTable_Register()
{
    constexpr std::size_t n = sizeof(Table) / sizeof(Table[0]);
    function_table_detail::AddRows<Table>(std::make_index_sequence<n>());
}
