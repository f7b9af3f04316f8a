// Reading arguments a caller may have left out. The registry passes whatever count the caller
// gives (the registered count is informational), and no arguments at all as a null vector, so a
// routine that reads its first N arguments unconditionally reads through BuiltinArgs<N>: the
// caller's vector itself when it holds N or more, else a padded copy (ArgumentPadding.h).
#pragma once
#include <cstdint>

#include "runner/code/ArgumentPadding.h"
#include "runner/value/RValue.h"

template <int N> class BuiltinArgs : CodePaddedArguments<N> {
public:
    RValue* args;

    BuiltinArgs(int32_t argc, RValue* given) : CodePaddedArguments<N>(argc, given, N), args(this->values) {}
};
