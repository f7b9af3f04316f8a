// Argument blocks made up to a count: how the runtime pads a block of a call's arguments with
// undefined values, whether the count is known when the code is written (a built-in routine that
// reads its first N arguments, BuiltinArgs<N>) or only at the call (the interpreter calling a
// built-in with fewer values than it declares, a method value called with fewer than its length).
// (A script frame of the interpreter pads on the interpreter's stack instead, where the frame
// reads its arguments: VM_PadArgumentsInPlace.)
//
// The given block is used as it is when it holds enough values, which costs one comparison.
// Otherwise the block is a copy: counted copies of the given values, then undefined ones, inline
// up to `Inline` values, on the heap beyond; the copies are released with the padder, so a callee
// that writes into its arguments leaves the caller's values as they were.
#pragma once
#include <cstddef>
#include <cstdint>

struct RValue;

// The copy block of `declared` values (on the heap; null never) and its release.
RValue* Code_AllocArgumentBlock(int32_t declared);
// block[0 .. count) = counted copies of given[0 .. count), block[count .. declared) = undefined.
void Code_FillArgumentBlock(RValue* block, const RValue* given, int32_t count, int32_t declared);
// Releases the `made` values of a block, and frees it when it is on the heap.
void Code_ReleaseArgumentBlock(RValue* block, int32_t made, bool onHeap);

template <int32_t Inline> class CodePaddedArguments {
public:
    // A negative count counts as none.
    CodePaddedArguments(int32_t argc, RValue* given, int32_t declared) : values(given), count(argc < 0 ? 0 : argc)
    {
        if (__builtin_expect(declared > count, 0)) Pad(declared);
    }
    ~CodePaddedArguments()
    {
        if (m_made) Code_ReleaseArgumentBlock(values, m_made, m_made > Inline);
    }
    CodePaddedArguments(const CodePaddedArguments&) = delete;
    CodePaddedArguments& operator=(const CodePaddedArguments&) = delete;

    RValue* values;  // the block
    int32_t count;   // its length: the given count, or the declared one when that is more

private:
    static constexpr size_t kValueSize = 16;
    void Pad(int32_t declared)
    {
        RValue* block = declared <= Inline ? reinterpret_cast<RValue*>(m_inline) : Code_AllocArgumentBlock(declared);
        Code_FillArgumentBlock(block, values, count, declared);
        values = block;
        count = declared;
        m_made = declared;
    }
    int32_t m_made = 0;
    alignas(16) unsigned char m_inline[Inline * kValueSize];
};
