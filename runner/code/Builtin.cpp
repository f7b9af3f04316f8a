/*
 * Names the current built-in for messages and pads short argument blocks: a block starts as raw
 * memory, is filled with constructed values, and is released by the padder's destructor after the
 * routine returns.
 */
#include "runner/code/Builtin.h"

#include <new>

#include "runner/platform/MemoryManager.h"
#include "runner/value/RValue.h"

const BuiltinFunction* g_CodeCurrentBuiltin = nullptr;

const char* Code_GetFunctionName(const BuiltinFunction* function)
{
    return (function && function->name) ? function->name : "Unknown Function";
}

const char* Code_CurrentFunctionName() { return Code_GetFunctionName(g_CodeCurrentBuiltin); }

// RValue is only forward-declared in ArgumentPadding.h, so the literal 16s there are checked here.
static_assert(sizeof(RValue) == 16, "argument blocks keep values of 16 bytes inline");
static_assert(alignof(RValue) <= 16, "argument blocks align their inline values to 16");

RValue* Code_AllocArgumentBlock(int32_t declared)
{
    return static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(declared)));
}

void Code_FillArgumentBlock(RValue* block, const RValue* given, int32_t count, int32_t declared)
{
    for (int32_t i = 0; i < declared; ++i) {
        // Placement new, as no RValue exists in the raw block yet to assign to.
        if (i < count) new (&block[i]) RValue(given[i]);
        else new (&block[i]) RValue();
    }
}

void Code_ReleaseArgumentBlock(RValue* block, int32_t made, bool onHeap)
{
    for (int32_t i = 0; i < made; ++i) block[i].~RValue();
    if (onHeap) KZ_FREE(block);
}

void Code_CallBuiltinPadded(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self, CInstance* other,
                            int32_t argc, RValue* args)
{
    // A declared count of -1 never pads, so the routine works on the caller's own block.
    PaddedArguments padded(argc, args, declared);
    // With 1 value given of 3 declared, argc stays 1 and slots 1 and 2 read undefined.
    routine(result, self, other, argc < 0 ? 0 : argc, padded.values);
}
