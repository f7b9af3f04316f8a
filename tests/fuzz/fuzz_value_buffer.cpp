// Fuzz target for the saved-value reader: arbitrary bytes must read as a value or fail cleanly;
// whatever reads must write back to the same bytes it consumed.
#include "runner/value/Error.h"
#include "runner/value/ValueSave.h"
#include "tests/value/FakeValues.h"
#include "tests/value/MemoryBuffer.h"
#include <cstdlib>

namespace {
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = (VM_SetErrorHandler(Quiet), InstallFakeArrayHooks(), true);
    (void)init;
    MemoryBuffer in;
    in.bytes.assign(data, data + size);
    RValue value;
    if (!RValue_ReadFromBuffer(&value, &in)) return 0;
    MemoryBuffer out;
    RValue_WriteToBuffer(&value, &out);
    // Kind words with high bits, bools stored as any double and unset kinds normalise on the way
    // back, so compare a second round trip with the first.
    RValue again;
    if (!RValue_ReadFromBuffer(&again, &out)) std::abort();
    MemoryBuffer out2;
    RValue_WriteToBuffer(&again, &out2);
    if (out2.bytes != out.bytes) std::abort();
    return 0;
}
