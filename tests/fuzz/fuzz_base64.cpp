// Decodes arbitrary text as base64 into a buffer of exactly the announced length (and a smaller
// one), and checks that what decodes re-encodes to a text that decodes the same. The same text also
// goes through the buffer transforms: decoded into a grow buffer, a small fixed one and a wrap one
// at an offset, and the grow buffer's encoding must decode back to its bytes.
#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/platform/Base64.h"
#include "runner/platform/ErrorHook.h"
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_base64 {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ErrorHook_SetReport([](const char*) {});
    std::vector<char> text(data, data + size);
    text.push_back(0);
    int announced = Base64_DecodedLength(text.data());
    if (announced < 0) __builtin_trap();

    std::vector<unsigned char> out(static_cast<size_t>(announced));
    int written = Base64_Decode(text.data(), out.data(), announced);
    if (written < 0 || written > announced) __builtin_trap();
    if (announced > 1) {
        std::vector<unsigned char> small(size_t(announced / 2));
        if (Base64_Decode(text.data(), small.data(), int(small.size())) > int(small.size())) __builtin_trap();
    }

    std::vector<char> coded(size_t(written + 2) / 3 * 4 + 1);
    if (!Base64_Encode(out.data(), written, coded.data(), int(coded.size()))) __builtin_trap();
    if (Base64_DecodedLength(coded.data()) != written) __builtin_trap();
    std::vector<unsigned char> again(size_t(written) + 1);
    if (Base64_Decode(coded.data(), again.data(), written) != written) __builtin_trap();
    if (written && std::memcmp(again.data(), out.data(), size_t(written)) != 0) __builtin_trap();
    // Through the buffers.
    {
        Buffer_Standard grow(0, eBuffer_Grow, 1);
        const int got = grow.Base64Decode(text.data(), 0, -1);
        if (got != (written > 0 ? 1 : 0) && announced > 0 && got != 1) __builtin_trap();
        if (written > 0 && (grow.UsedSize() != written || std::memcmp(grow.Data(), out.data(), size_t(written)) != 0))
            __builtin_trap();
        RValue coded2;
        grow.Base64Encode(&coded2, 0, -1);
        Buffer_Standard back(0, eBuffer_Grow, 1);
        back.Base64Decode(RValue_StringOrEmpty(&coded2), 0, -1);
        if (back.UsedSize() != grow.UsedSize() ||
            (grow.UsedSize() && std::memcmp(back.Data(), grow.Data(), size_t(grow.UsedSize())) != 0))
            __builtin_trap();
        Buffer_Standard fixed(3, eBuffer_Fixed, 1);
        fixed.Base64Decode(text.data(), 1, -1);
        if (fixed.UsedSize() > 3) __builtin_trap();
        Buffer_Standard wrap(5, eBuffer_Wrap, 4);
        wrap.Base64Decode(text.data(), 3, -1);
        if (wrap.UsedSize() > 5) __builtin_trap();
    }
    // A too-small output buffer is refused without writing past it.
    if (written > 0) {
        std::vector<char> tiny(coded.size() - 1);
        if (Base64_Encode(out.data(), written, tiny.data(), int(tiny.size()))) __builtin_trap();
    }
    return 0;
}

}  // namespace fuzz_base64
