// Reading arguments a caller may have left out. The registry passes whatever count the caller
// gives (the registered count is informational), and no arguments at all as a null vector, so a
// routine that reads its first N arguments unconditionally reads through BuiltinArgs<N>: the
// caller's vector itself when it holds N or more, else a copy padded with undefined values.
#pragma once
#include <cstdint>
#include <cstring>

#include "runner/value/RValue.h"

template <int N> class BuiltinArgs {
public:
    RValue* args;

    BuiltinArgs(int32_t argc, RValue* given) : args(given)
    {
        if (argc >= N) return;
        // Plain copies without references: the padded vector lives only for the call and is never
        // released, so the caller's values keep their counts.
        auto* padded = reinterpret_cast<RValue*>(m_storage);
        int32_t n = argc > 0 ? argc : 0;
        if (n) std::memcpy(static_cast<void*>(padded), given, sizeof(RValue) * size_t(n));
        for (int32_t i = n; i < N; ++i) {
            padded[i].v64 = 0;
            padded[i].flags = 0;
            padded[i].kind = VALUE_UNDEFINED;
        }
        args = padded;
    }
    BuiltinArgs(const BuiltinArgs&) = delete;
    BuiltinArgs& operator=(const BuiltinArgs&) = delete;

private:
    alignas(RValue) unsigned char m_storage[N * sizeof(RValue)];
};
