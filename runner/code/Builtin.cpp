#include "runner/code/Builtin.h"

#include <new>

#include "runner/value/RValue.h"

const BuiltinFunction* g_CodeCurrentBuiltin = nullptr;

const char* Code_GetFunctionName(const BuiltinFunction* function)
{
    return (function && function->name) ? function->name : "Unknown Function";
}

const char* Code_CurrentFunctionName() { return Code_GetFunctionName(g_CodeCurrentBuiltin); }

void Code_CallBuiltinPadded(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self, CInstance* other,
                            int32_t argc, RValue* args)
{
    if (argc < 0) argc = 0;
    if (declared <= argc) {
        routine(result, self, other, argc, args);
        return;
    }
    // The given arguments copied, the rest undefined; small counts on the stack.
    constexpr int32_t kSmall = 16;
    alignas(RValue) unsigned char small[sizeof(RValue) * kSmall];
    RValue* padded = declared <= kSmall ? reinterpret_cast<RValue*>(small)
                                        : static_cast<RValue*>(::operator new(sizeof(RValue) * size_t(declared)));
    struct Release {
        RValue* v;
        int32_t n;
        bool heap;
        ~Release()
        {
            for (int32_t i = 0; i < n; ++i) v[i].~RValue();
            if (heap) ::operator delete(v);
        }
    } release{padded, 0, declared > kSmall};
    for (; release.n < declared; ++release.n) {
        if (release.n < argc) new (&padded[release.n]) RValue(args[release.n]);
        else new (&padded[release.n]) RValue();
    }
    routine(result, self, other, declared, padded);
}
