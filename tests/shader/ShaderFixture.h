// Shader, GPU-state and vertex-buffer tests on the recording null device: the graphics back end
// started, the built-in families registered once, script errors recorded, and shader tables loaded
// from writer-built SHDR chunks.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/GraphicsFixture.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataImage.h"
#include "runner/function/Function_Buffer.h"
#include "runner/function/Function_GPU.h"
#include "runner/function/Function_Light.h"
#include "runner/function/Function_Matrix3D.h"
#include "runner/function/Function_Shader.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Light.h"
#include "runner/shader/Shader.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "tools/datawin/DataWinWriter.h"

namespace shadertest {

inline std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

// The body of the first chunk with this tag in a FORM file, as the loader sees it.
inline bool FindChunk(std::vector<uint8_t>& file, const char* tag, CChunk* out) {
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint32_t size = ReadLE32(file.data() + at + 4);
    if (memcmp(file.data() + at, tag, 4) == 0) {
      Chunk_SetTag(out, file.data() + at);
      out->data = file.data() + at + 8;
      out->size = size;
      out->fileOffset = uint32_t(at + 8);
      return at + 8 + uint64_t(size) <= file.size();
    }
    at += 8 + size;
  }
  return false;
}

inline RValue Real(double d) {
  RValue v;
  RValue_SetReal(&v, d);
  return v;
}
inline RValue Str(const char* s) {
  RValue v;
  RValue_SetString(&v, s);
  return v;
}
inline RValue Array(const std::vector<double>& values) {
  RValue v;
  Array_MakeValue(&v, nullptr);
  for (size_t i = values.size(); i-- > 0;) {
    RValue e = Real(values[i]);
    Array_SetElement(&v, &e, nullptr, int32_t(i));
  }
  return v;
}
inline std::vector<double> Reals(const RValue& v) {
  std::vector<double> out;
  if (RValue_Kind(&v) != VALUE_ARRAY || !v.arr) return out;
  for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(RValue_AsReal(&v.arr->items[i]));
  return out;
}

// A plain vertex shader and a pixel shader of the demo's kind (position and colour in, a tint).
inline const char* kPlainVS = R"(
uniform mat4 vx_Matrices[5];
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; v_colour = in_Colour; }
)";
inline const char* kPlainPS = R"(
uniform vec4 tint;
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour * tint; }
)";

class ShaderTest : public NullGraphicsTest {
 protected:
  static inline int32_t first = -1;
  KZObjectBase* global = nullptr;
  VMErrorHandler previous = nullptr;
  std::vector<uint8_t> file;

  void SetUp() override {
    NullGraphicsTest::SetUp();
    Errors().clear();
    previous = VM_SetErrorHandler([](const char* m) { Errors().emplace_back(m); });
    Graphics_SetScriptErrorSink(nullptr);  // script errors reach the recorder above
    Variable_InitNameTables(0, 16);
    GC_Init();
    global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    if (first < 0) {
      first = g_BuiltinFunctionCount;
      Matrix3D_RegisterBuiltins();
      Shader_RegisterBuiltins();
      VertexFormat_RegisterBuiltins();
      VertexBuffer_RegisterBuiltins();
      Buffer_RegisterBuiltins();  // the buffer built-ins that read vertex buffers
    }
    Light_Reset();
    VertexBuffer_SetReleaseMode(false);
  }
  void TearDown() override {
    Shader_FreeAll();
    VertexBuffer_FreeAll();
    DataImage_Clear();
    GC_Shutdown();
    VM_SetErrorHandler(previous);
    NullGraphicsTest::TearDown();
  }

  // Writes the shaders into a data file, makes it the data image and reads its SHDR chunk.
  bool LoadShaders(const std::vector<kztools::SShader>& shaders) {
    kztools::CGame g;
    g.shaders = shaders;
    file = kztools::DataWin_BuildOrThrow(g);
    DataImage_Set(file.data(), uint32_t(file.size()), false);
    CChunk c;
    if (!FindChunk(file, "SHDR", &c)) return false;
    return Shader_Load(c);
  }
  static kztools::SShader Plain(const char* name, const char* vs = kPlainVS, const char* ps = kPlainPS, uint32_t type = 0) {
    kztools::SShader s;
    s.name = name;
    s.vertex = vs;
    s.fragment = ps;
    s.type = type;
    return s;
  }

  static RValue Call(const char* name, std::vector<RValue> args = {}) {
    int32_t index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    RValue result;
    if (index < 0) return result;
    const BuiltinFunction* prev = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
    g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()),
                                      args.empty() ? nullptr : args.data());
    Code_SetCurrentBuiltin(prev);
    return result;
  }
  static double Num(const RValue& v) { return RValue_AsReal(&v); }
  static bool HasError(const std::string& text) {
    for (const auto& e : Errors())
      if (e == text) return true;
    return false;
  }
  // The bytes of a uniform in its shadow.
  static std::vector<float> Floats(const ShaderProgram* p, int handle, int n) {
    std::vector<float> out(static_cast<size_t>(n));
    memcpy(out.data(), p->uniforms[size_t(handle)].data, size_t(n) * 4);
    return out;
  }
};

}  // namespace shadertest
