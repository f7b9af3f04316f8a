// Fuzzes the shader blob reader: any bytes must be refused cleanly or read within bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/gpu/GpuShaderBlob.h"

namespace fuzz_shader_blob {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GpuShaderBlobInfo info;
  std::string err;
  if (GpuShaderBlob_Parse(data, size, &info, &err)) {
    auto again = GpuShaderBlob_Build(info);
    GpuShaderBlobInfo round;
    if (!GpuShaderBlob_Parse(again.data(), again.size(), &round, &err)) __builtin_trap();
  }
  return 0;
}

}  // namespace fuzz_shader_blob
