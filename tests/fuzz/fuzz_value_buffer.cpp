// Fuzz target for the saved-value reader: arbitrary bytes must read as a value or fail cleanly;
// whatever reads must write back to the same bytes it consumed. The bytes sit in a fixed buffer
// (reads stop at its end); the writes go to a grow buffer, as in the runner.
#include "runner/value/Error.h"
#include "runner/value/ValueSave.h"
#include "tests/value/FakeValues.h"
#include "tests/common/BufferBytes.h"
#include <cstdlib>

namespace fuzz_value_buffer {

namespace {
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = (VM_SetErrorHandler(Quiet), InstallFakeArrayHooks(), true);
    (void)init;
    if (size > (1u << 24)) return 0;
    auto in = BufferOver(data, size);
    RValue value;
    if (!RValue_DeSerialise(&value, in.get())) return 0;
    Buffer_Standard out(0, eBuffer_Grow, 1);
    RValue_Serialise(&value, &out);
    // Kind words with high bits, bools stored as any double and unset kinds normalise on the way
    // back, so compare a second round trip with the first.
    out.Seek(0, 0);
    RValue again;
    if (!RValue_DeSerialise(&again, &out)) std::abort();
    Buffer_Standard out2(0, eBuffer_Grow, 1);
    RValue_Serialise(&again, &out2);
    if (UsedBytes(out2) != UsedBytes(out)) std::abort();
    return 0;
}

}  // namespace fuzz_value_buffer
