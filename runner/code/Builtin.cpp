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

static_assert(sizeof(RValue) == 16, "PaddedArguments keeps values of 16 bytes inline");

PaddedArguments::PaddedArguments(int32_t argc, RValue* args, int32_t declared) : values(args), count(argc < 0 ? 0 : argc)
{
    if (declared <= count) return;
    RValue* block = declared <= kInline ? reinterpret_cast<RValue*>(m_inline)
                                        : static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(declared)));
    for (; m_made < declared; ++m_made) {
        if (m_made < count) new (&block[m_made]) RValue(args[m_made]);
        else new (&block[m_made]) RValue();
    }
    values = block;
    count = declared;
}

PaddedArguments::~PaddedArguments()
{
    if (m_made == 0) return;
    for (int32_t i = 0; i < m_made; ++i) values[i].~RValue();
    if (m_made > kInline) KZ_FREE(values);
}

void Code_CallBuiltinPadded(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self, CInstance* other,
                            int32_t argc, RValue* args)
{
    PaddedArguments padded(argc, args, declared);
    routine(result, self, other, argc < 0 ? 0 : argc, padded.values);
}
