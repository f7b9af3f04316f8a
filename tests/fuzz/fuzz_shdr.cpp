// Fuzz target for the SHDR reader: the input is the data image (a writer-made data file for the
// seeds), whose SHDR chunk is read; without a FORM header the whole input is the chunk body. Every
// count, offset and name of the chunk and of the blobs must be checked against the image: a bad
// blob only makes its shader "not compatible". Each program made is then written through every
// uniform with more bytes than any uniform holds, which must stay inside the shadows.
// Seeds: writer-made data files with compiled shaders, error-text entries, empty entries and slots.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "runner/datafile/DataImage.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/run/Console.h"
#include "runner/shader/Shader.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_shdr {

namespace {

const char* kVS = R"(
uniform mat4 vx_Matrices[5];
uniform float arr[4];
in vec3 in_Position;
in vec4 in_Colour;
out vec4 c;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; c = in_Colour * arr[1]; }
)";
const char* kPS = R"(
uniform vec4 tint;
uniform mat3 m3;
uniform sampler2D vx_BaseTexture;
in vec4 c;
out vec4 o;
void main() { o = c * tint + vec4(m3[0], 0.0); }
)";

std::vector<uint8_t> Seed(int variant) {
  kztools::CGame g;
  kztools::SShader s;
  s.name = "sh_a";
  s.vertex = kVS;
  s.fragment = kPS;
  s.type = uint32_t(variant & 1);
  s.attributes = {"in_Position", "in_Colour"};
  g.shaders.push_back(s);
  if (variant >= 1) {
    kztools::SShader e;
    e.name = "sh_err";
    e.fragmentError = "broken";
    g.shaders.push_back(e);
    kztools::SShader none;
    none.absent = variant == 2;
    none.name = "sh_none";
    g.shaders.push_back(none);
  }
  return kztools::DataWin_BuildOrThrow(g);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetMessageSink([](const char*) {});
  VM_SetErrorHandler([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 64, 64, 0);
  fuzzseeds::FromArguments(*argc, *argv, "shdr", [](const std::string& dir) {
    for (int v = 0; v < 3; ++v) fuzzseeds::Write(dir + "/seed_" + std::to_string(v), Seed(v));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DummyConsole quiet;
  g_pErrorConsole = &quiet;
  if (size < 4 || size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  CChunk chunk;
  chunk.data = image.data();
  chunk.size = uint32_t(image.size());
  chunk.fileOffset = 0;
  if (size >= 8 && memcmp(data, "FORM", 4) == 0) {
    chunk.size = 0;
    for (size_t at = 8; at + 8 <= size;) {
      const uint32_t n = ReadLE32(image.data() + at + 4);
      if (memcmp(image.data() + at, "SHDR", 4) == 0) {
        chunk.data = image.data() + at + 8;
        chunk.size = uint32_t(std::min<uint64_t>(n, size - at - 8));
        chunk.fileOffset = uint32_t(at + 8);
        break;
      }
      at += 8 + uint64_t(n);
    }
  }
  if (Shader_Load(chunk)) {
    static uint8_t big[4096];
    for (int i = 0; i < Shader_Count(); ++i) {
      ShaderRecord* r = Shader_Get(i);
      ShaderProgram* p = Shader_GetProgram(r);
      if (!p) continue;
      p->transposeMatrices = (i & 1) != 0;
      for (size_t u = 0; u < p->uniforms.size(); ++u) {
        p->SetUniform(int(u), big, sizeof big);
        p->SetUniform(int(u), big, 20);
      }
      Shader_SetPending(r);
      Shader_Flush();
    }
    Shader_SetPending(nullptr);
    Shader_Flush();
  }
  Shader_FreeAll();
  DataImage_Clear();
  return 0;
}

}  // namespace fuzz_shdr
