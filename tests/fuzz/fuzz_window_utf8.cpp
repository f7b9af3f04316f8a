// Text input decoding: arbitrary bytes must decode without reading past the input, and every code
// point delivered must be a Unicode scalar value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/window/Utf8.h"

namespace fuzz_window_utf8 {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Window_DecodeUtf8(reinterpret_cast<const char*>(data), size,
                    [](uint32_t c, void*) {
                      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) abort();
                    },
                    nullptr);
  return 0;
}

}  // namespace fuzz_window_utf8
