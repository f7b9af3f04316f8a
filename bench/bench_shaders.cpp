// Script vertex buffers and user shaders on the null device (CPU cost only).
//   BM_VertexWriterChecked: one element written by the checked vertex_position_3d / vertex_argb
//     routines, called as the interpreter calls a built-in (target: under 30 ns per element).
//   BM_VertexWriterUnchecked: the same with the release-mode routines (target: under 10 ns).
//   BM_SubmitFrozen100k: vertex_submit of a frozen 100,000-vertex buffer, which draws straight from
//     its device buffer (target: under 5 us).
//   BM_ShaderFlush14: Shader_Flush of a shader that declares all fourteen built-in uniforms, which
//     writes the matrices, lights, fog and alpha test into it (target: under 2 us).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataImage.h"
#include "runner/function/Function_Matrix3D.h"
#include "runner/function/Function_Shader.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/shader/Shader.h"
#include "runner/value/RValue.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

// Both the writer and submit benchmarks pass through here, as does the shader flush, so the static
// flag keeps the built-ins from being registered twice in one process. The rest is done anew each
// time because Stop takes the device and its factory away. The factory has to be set before
// GR_D3D_Init, and the frame opened last stays open until Stop.
void Start() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    Matrix3D_RegisterBuiltins();
    Shader_RegisterBuiltins();
    VertexFormat_RegisterBuiltins();
    VertexBuffer_RegisterBuiltins();
  }
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Start_Frame();
}
// Undoes Start in reverse: the frame is closed first, then shaders, buffers and formats are freed
// while the device still exists, and only then is the device shut down.
void Stop() {
  End_Frame(false);
  Shader_FreeAll();
  VertexBuffer_FreeAll();
  VertexFormat_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}

// Gives the table entry itself, so callers can use its routine directly and pass its address to
// Code_SetCurrentBuiltin. The name must be one that Start has registered.
BuiltinFunction& Builtin(const char* name) {
  int32_t i = -1;
  Code_Function_Find(name, &i);
  return g_BuiltinFunctions[i];
}
RValue Real(double d) {
  RValue v;
  RValue_SetReal(&v, d);
  return v;
}
// Packs the tag into the upper 32 bits and the index into the lower 32: tag 2 with index 5 gives
// 0x0000000200000005. The shift is done unsigned, and the unsigned index widens without sign bits
// that would spill into the tag.
RValue Ref(int64_t tag, uint32_t index) {
  RValue v;
  v.v64 = int64_t((uint64_t(tag) << 32) | index);
  v.kind = VALUE_REF;
  return v;
}

uint32_t Format3D() {
  VertexFormat_Begin();
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_COLOUR);
  uint32_t id = 0;
  VertexFormat_End(&id);
  return id;
}

// Two elements per vertex; the buffer is begun again every 4096 vertices so it stays in cache.
void Writers(benchmark::State& state, bool release) {
  Start();
  VertexBuffer_SetReleaseMode(release);
  const uint32_t fmt = Format3D();
  const int32_t vb = VertexBuffer_Create(32768);
  BuiltinFunction& pos = Builtin("vertex_position_3d");
  BuiltinFunction& argb = Builtin("vertex_argb");
  BuiltinFunction& begin = Builtin("vertex_begin");
  RValue posArgs[4] = {Ref(kRefTagVertexBuffer, uint32_t(vb)), Real(1.5), Real(2.5), Real(3.5)};
  // The colour travels as a real, like any script number. A double holds every 32-bit integer
  // exactly, so 0xFF00FF00 (4278255360) loses nothing.
  RValue argbArgs[2] = {Ref(kRefTagVertexBuffer, uint32_t(vb)), Real(double(0xFF00FF00u))};
  RValue beginArgs[2] = {Ref(kRefTagVertexBuffer, uint32_t(vb)), Ref(0x8000003, fmt)};
  RValue result;
  int n = 0;
  for (auto _ : state) {
    // The low twelve bits of n are zero at 0, 4096, 8192 and so on, so the buffer is begun before
    // the very first element too.
    if ((n & 4095) == 0) begin.routine(result, nullptr, nullptr, 2, beginArgs);
    // The current built-in is switched before each routine and put back after the pair, inside the
    // timed loop, so this bookkeeping is part of the measured cost.
    const BuiltinFunction* prev = Code_SetCurrentBuiltin(&pos);
    pos.routine(result, nullptr, nullptr, 4, posArgs);
    Code_SetCurrentBuiltin(&argb);
    argb.routine(result, nullptr, nullptr, 2, argbArgs);
    Code_SetCurrentBuiltin(prev);
    ++n;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  // A rate is count over time, and inverting it gives seconds per element: 2,000 elements in 50 us
  // come out as 25e-9, which is printed as 25n.
  state.counters["ns_per_element"] =
      benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The mode is not tied to this buffer, so it is put back for the benchmarks that run next.
  VertexBuffer_SetReleaseMode(false);
  Stop();
}
void BM_VertexWriterChecked(benchmark::State& state) { Writers(state, false); }
void BM_VertexWriterUnchecked(benchmark::State& state) { Writers(state, true); }
BENCHMARK(BM_VertexWriterChecked);
BENCHMARK(BM_VertexWriterUnchecked);

void BM_SubmitFrozen100k(benchmark::State& state) {
  Start();
  const uint32_t fmt = Format3D();
  const int32_t index = VertexBuffer_Create(100000 * 16);
  VertexBuffer* v = VertexBuffer_Get(index);
  VertexBuffer_Begin(v, fmt);
  // The fields are set by hand instead of writing 100,000 vertices one by one. The bytes used must
  // equal the vertex count times the 16-byte stride, and the buffer must no longer be marked as
  // being written when it is frozen.
  v->used = 100000 * 16;
  v->vertexCount = 100000;
  v->format = fmt;
  v->writing = kNoVertexFormat;
  VertexBuffer_Freeze(v);
  BuiltinFunction& submit = Builtin("vertex_submit");
  RValue args[3] = {Ref(kRefTagVertexBuffer, uint32_t(index)), Real(4), Real(-1)};
  RValue result;
  int n = 0;
  for (auto _ : state) {
    submit.routine(result, nullptr, nullptr, 3, args);
    // The builder's frame is ended once per 1,000 submits, so its cost is spread thinly over the
    // timed iterations.
    if (++n % 1000 == 0) VertexBuilder_EndFrame();
  }
  Stop();
}
BENCHMARK(BM_SubmitFrozen100k);

void BM_ShaderFlush14(benchmark::State& state) {
  Start();
  kztools::CGame g;
  kztools::SShader s;
  s.name = "sh_all";
  // Nine of the built-in uniforms are declared here and five in the fragment source. The main
  // function uses only vx_Matrices; the others are there to be looked up and written.
  s.vertex = R"(
uniform mat4 vx_Matrices[5];
uniform vec4 vx_Lights_Direction[8];
uniform vec4 vx_Lights_PosRange[8];
uniform vec4 vx_Lights_Colour[8];
uniform vec4 vx_AmbientColour;
uniform int vx_LightingEnabled;
uniform int vx_VS_FogEnabled;
uniform float vx_FogStart;
uniform float vx_RcpFogRange;
in vec3 in_Position;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; }
)";
  s.fragment = R"(
uniform int vx_PS_FogEnabled;
uniform vec4 vx_FogColour;
uniform int vx_AlphaTestEnabled;
uniform float vx_AlphaRefValue;
uniform sampler2D vx_BaseTexture;
out vec4 o;
void main() { o = vx_FogColour; }
)";
  g.shaders.push_back(s);
  // push_back copies the record, so renaming it and pushing it again gives a second shader that
  // differs in name alone.
  s.name = "sh_all_2";
  g.shaders.push_back(s);
  std::vector<uint8_t> file = kztools::DataWin_BuildOrThrow(g);
  DataImage_Set(file.data(), uint32_t(file.size()), false);
  // Walks the chunks after the 8-byte outer header. Each has a 4-byte tag, a 4-byte length and
  // then its data, so a chunk at 8 with length 100 is followed by one at 116.
  for (size_t at = 8; at + 8 <= file.size(); at += 8 + ReadLE32(file.data() + at + 4)) {
    if (memcmp(file.data() + at, "SHDR", 4) != 0) continue;
    CChunk c;
    Chunk_SetTag(&c, file.data() + at);
    // The chunk points into the file's bytes, not at a copy, so the vector must stay alive and
    // unchanged while it is used.
    c.data = file.data() + at + 8;
    c.size = ReadLE32(file.data() + at + 4);
    c.fileOffset = uint32_t(at + 8);
    Shader_Load(c);
  }
  // Two such shaders in turn: every flush makes a change and writes all fourteen.
  ShaderRecord* r[2] = {Shader_Get(0), Shader_Get(1)};
  int handles = 0;
  // The null tests come first, so a shader that failed to load leaves the count at zero instead of
  // being dereferenced.
  for (int k = 0; k < SHB_COUNT; ++k) handles += r[0] && r[1] && r[0]->builtins[k] >= 0 && r[1]->builtins[k] >= 0;
  // After this call the timed loop runs no iterations, so the null or incomplete records are not
  // flushed.
  if (handles != SHB_COUNT) state.SkipWithError("the shaders lack some built-in uniforms");
  for (auto _ : state) {
    Shader_SetPending(r[0]);
    Shader_Flush();
    Shader_SetPending(r[1]);
    Shader_Flush();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  state.counters["ns_per_flush"] =
      benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Neither shader may stay pending once Stop frees them, so the null choice is flushed through
  // first.
  Shader_SetPending(nullptr);
  Shader_Flush();
  Stop();
  // The image is dropped while the vector behind it still exists; that vector is destroyed on
  // return.
  DataImage_Clear();
}
BENCHMARK(BM_ShaderFlush14);

}  // namespace

BENCHMARK_MAIN();
