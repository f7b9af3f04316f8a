/*
 * Gives scripts their shader calls: choosing a shader, finding its uniforms and samplers, writing
 * uniform values and binding textures to stages. Drawing is batched and a shader change may still
 * be pending, so every uniform setter first flushes the queued vertices and applies that change,
 * and only then reads its arguments and writes. Array and buffer setters copy their source into a
 * temporary block of floats or integers before passing it on. Texture arguments share one
 * resolver, used by both the stage binding and the texel size queries. A table at the end
 * registers the built-ins in a fixed order.
 */
#include "runner/function/Function_Shader.h"

#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/gc/ScriptArray.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/shader/Shader.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

constexpr int64_t kRefTagShader = 0x1000008;

// A shader argument: a shader reference or its plain index.
int32_t ShaderArg(const RValue* args, int index) { return KZGRefCheck(args, index, kRefTagShader, nullptr, true, false); }

// The uniform setters first apply a pending shader change, so they write into the shader the
// script chose.
void BeforeUniformWrite() {
  // Vertices queued so far belong to the old uniform values, so they are drawn before anything
  // changes. The pending shader is applied after that; in the reverse order the queued vertices
  // would be drawn with the new shader.
  VertexBuilder_Flush();
  if (Shader_IsChangePending()) Shader_Flush();
}

// An array argument (after the type and count checks the setters share); null after reporting.
ScriptArray* ArrayArg(const RValue* args, int index) {
  // A value of array kind may still hold a null pointer, so both are tested before the length is
  // read.
  if (RValue_Kind(&args[index]) != VALUE_ARRAY || !args[index].arr) {
    VM_ErrorText("Illegal argument type");
    return nullptr;
  }
  ScriptArray* a = args[index].arr;
  // An empty array is refused here, so callers can rely on at least one element.
  if (a->length <= 0) {
    VM_ErrorText("Illegal array count");
    return nullptr;
  }
  return a;
}

// What a texture argument names: a texture record that can be drawn with, "no texture", or
// nothing that can be used (a page entry whose page cannot load, or a number no getter handed out).
enum class ETextureArg { Texture, None, Unusable };
ETextureArg ResolveTextureArg(int64_t value, TextureRecord** out) {
  *out = nullptr;
  // The number is tried as a texture index first. The range test comes before the cast to int, so
  // that a large pointer value cannot be cut down to a small, valid looking index.
  if (value >= 0 && value <= INT32_MAX && Texture_EnsureLoaded(int(value), false, false, false, true)) {
    *out = Texture_Resolve(int(value), false, false, false, true);
    return *out ? ETextureArg::Texture : ETextureArg::None;
  }
  // An index inside the allocated range that did not load means "no texture", as -1 does. This
  // must be settled before the next step, which would otherwise look up a plain index as a page
  // entry.
  if (value == -1 || (value >= 0 && value < Texture_GetAllocatedCount())) return ETextureArg::None;
  // What remains may be a page entry; its page is the texture to load. A failure here is Unusable
  // and not None, so a stage keeps its texture and is not cleared.
  const TexturePageEntry* e = TPE_FromScriptValue(value);
  if (!e || !Texture_EnsureLoaded(e->page, false, false, false, true)) return ETextureArg::Unusable;
  *out = Texture_Resolve(e->page, false, false, false, true);
  return *out ? ETextureArg::Texture : ETextureArg::Unusable;
}

// Takes up to four loose values after the handle and ignores further ones. With a handle and the
// values 1 and 2, argc is 3, count is 2 and v holds 1, 2, 0, 0; with six values count is held at
// 4, the size of v.
void SetUniformValues(int32_t argc, const RValue* args, bool integers) {
  // Runs before the argument check, so even a call without arguments flushes the batch and applies
  // a pending shader.
  BeforeUniformWrite();
  if (argc < 1) return;
  const int handle = KZGI32(args, 0);
  const int count = argc - 1 > 4 ? 4 : argc - 1;
  if (integers) {
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) v[i] = KZGI32(args, 1 + i);
    Shader_SetUniformI(handle, count, v);
  } else {
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) v[i] = KZGF(args, 1 + i);
    Shader_SetUniformF(handle, count, v);
  }
}

}  // namespace

// ---- choosing the shader ---------------------------------------------------------------------

void F_ShaderSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc < 1) {
    VM_ErrorText("Illegal shader handle");
    return;
  }
  Builtin_ShaderSet(ShaderArg(args, 0));
}

void F_ShaderReset(RValue&, CInstance*, CInstance*, int32_t, RValue*) { Builtin_ShaderReset(); }

void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // Reads the pending record, so a script that has just set a shader sees that choice without
  // waiting for a flush.
  const ShaderRecord* r = Shader_GetPending();
  RValue_Free(&result);
  // The reference carries 8 in its top byte and the index below it: index 3 gives 0x08000003.
  // Without a shader the result is the number -1, not a reference.
  if (r)
    RValue_InitRef(&result, (uint32_t(8) << 24) | uint32_t(r->index));
  else
    RValue_InitReal(&result, -1.0);
}

// An empty slot inside the table answers as an index outside it: "<undefined>", -1 and 0.
void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Without an argument the name is looked up for index -1, which gives the same answer as any
  // index outside the table.
  RValue_SetString(&result, Shader_GetName(argc >= 1 ? ShaderArg(args, 0) : -1));
}

void F_ShaderGetUniform(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_SetReal(&result, -1.0);
  if (argc < 2) return;
  const ShaderRecord* r = Shader_Get(ShaderArg(args, 0));
  RValue_SetReal(&result, double(Shader_GetUniform(r, KZGS(args, 1))));
}

void F_ShaderGetSamplerIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_SetReal(&result, -1.0);
  if (argc < 2) return;
  const ShaderRecord* r = Shader_Get(ShaderArg(args, 0));
  RValue_SetReal(&result, double(Shader_GetSamplerRegister(r, KZGS(args, 1))));
}

void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const ShaderRecord* r = argc >= 1 ? Shader_Get(ShaderArg(args, 0)) : nullptr;
  // A missing argument or an unknown shader answers 0, the same as a shader that has an error.
  RValue_SetReal(&result, r && !r->hasError ? 1.0 : 0.0);
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&result, 1.0); }

// ---- uniforms --------------------------------------------------------------------------------

void F_ShaderSetUniformF(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetUniformValues(argc, args, false);
}

void F_ShaderSetUniformI(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetUniformValues(argc, args, true);
}

void F_ShaderSetUniformFArray(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  BeforeUniformWrite();
  if (argc < 2) {
    VM_ErrorText("Illegal argument type");
    return;
  }
  ScriptArray* a = ArrayArg(args, 1);
  if (!a) return;
  // Script array elements are tagged values, so they are converted one by one into a contiguous
  // block. The block lives only until this function returns.
  std::vector<float> v(size_t(a->length));
  for (int32_t i = 0; i < a->length; ++i) v[size_t(i)] = float(RValue_AsReal(&a->items[i]));
  Shader_SetUniformFArray(KZGI32(args, 0), a->length, v.data());
}

void F_ShaderSetUniformIArray(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  BeforeUniformWrite();
  if (argc < 2) {
    VM_ErrorText("Illegal argument type");
    return;
  }
  ScriptArray* a = ArrayArg(args, 1);
  if (!a) return;
  // Works as the float version does, but converts each element to a 32-bit integer.
  std::vector<int32_t> v(size_t(a->length));
  for (int32_t i = 0; i < a->length; ++i) v[size_t(i)] = RValue_AsInt32(&a->items[i]);
  Shader_SetUniformIArray(KZGI32(args, 0), a->length, v.data());
}

// The range check is made in 64 bits: offset + 4 x count cannot wrap round to a small number.
void F_ShaderSetUniformFBuffer(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  BeforeUniformWrite();
  if (argc < 4) {
    VM_ErrorText("Illegal argument type");
    return;
  }
  const int handle = KZGI32(args, 0);
  const int32_t index = KZGRefCheck(args, 1, kRefTagBuffer, nullptr, true, false);
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    VM_Error("Illegal Buffer Index %d", index);
    return;
  }
  const int32_t offset = KZGI32(args, 2);
  if (offset < 0) {
    VM_Error("Illegal Buffer Offset %d", offset);
    return;
  }
  const int32_t count = KZGI32(args, 3);
  // The end of the read may equal the buffer size but not pass it. In a 64-byte buffer with offset
  // 48, a count of 4 ends at 64 and is accepted, while 5 would end at 68 and is refused. This
  // check also bounds the size of the vector below.
  if (count <= 0 || int64_t(offset) + 4 * int64_t(count) > int64_t(b->Size())) {
    VM_Error("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
    return;
  }
  std::vector<float> v(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    RValue f;
    RValue_InitReal(&f, 0.0);
    // Each value is peeked at its own byte position, 4 bytes apart, as a 32-bit float. The value
    // is initialised before the call and freed after its number is taken.
    b->Peek(int64_t(offset) + 4 * int64_t(i), eBuffer_F32, &f);
    v[size_t(i)] = float(RValue_AsReal(&f));
    RValue_Free(&f);
  }
  Shader_SetUniformFArray(handle, count, v.data());
}

void F_ShaderSetUniformMatrix(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  BeforeUniformWrite();
  if (argc < 1) return;
  Matrix4x4 world;
  // Copies the world matrix as it stands at this call; a later change to it does not reach the
  // uniform until the script calls again.
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Shader_SetUniformMatrices(KZGI32(args, 0), 1, world.m);
}

void F_ShaderSetUniformMatrixArray(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  BeforeUniformWrite();
  // Does not use ArrayArg, because the shortest valid array here is one full matrix of 16
  // elements.
  if (argc < 2 || RValue_Kind(&args[1]) != VALUE_ARRAY || !args[1].arr) {
    VM_ErrorText("Illegal argument type");
    return;
  }
  const ScriptArray* a = args[1].arr;
  if (a->length < 16) {
    VM_ErrorText("Illegal array count");
    return;
  }
  // Integer division drops an incomplete last matrix: 40 elements give 2 matrices, so the first 32
  // are converted and the other 8 ignored.
  const int32_t matrices = a->length / 16;
  std::vector<float> v(size_t(matrices) * 16);
  for (size_t i = 0; i < v.size(); ++i) v[i] = float(RValue_AsReal(&a->items[i]));
  Shader_SetUniformMatrices(KZGI32(args, 0), matrices, v.data());
}

// ---- texture stages ----------------------------------------------------------------------------

void F_TextureSetStage(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc < 2) return;
  // References are refused before the flush, since the argument is read below as a pointer or a
  // number.
  if (RValue_Kind(&args[1]) == VALUE_REF) {
    VM_ErrorText("texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer");
    return;
  }
  // Queued vertices must be drawn with the textures bound so far, so the batch goes out before the
  // stage changes.
  VertexBuilder_Flush();
  const int32_t stage = KZGI32(args, 0);
  TextureRecord* r = nullptr;
  const ETextureArg what = ResolveTextureArg(KZGPointerOrNumber(args, 1), &r);
  // Stages run from 0 to 7. A stage outside that range or an unusable texture leaves the bindings
  // as they are, whereas "no texture" goes on and clears the stage with null.
  if (stage < 0 || stage >= 8 || what == ETextureArg::Unusable) return;
  Graphics_SetTexture(stage, what == ETextureArg::Texture ? r->texture : nullptr);
}

namespace {
// The result starts at 1, which stays when the argument is missing, names no texture or cannot be
// used. A texel size of zero or less is also answered with 1.
void TexelSize(RValue& result, int32_t argc, RValue* args, bool width) {
  RValue_SetReal(&result, 1.0);
  if (argc < 1) return;
  TextureRecord* r = nullptr;
  if (ResolveTextureArg(KZGPointerOrNumber(args, 0), &r) != ETextureArg::Texture) return;
  const float t = width ? r->texelWidth : r->texelHeight;
  RValue_SetReal(&result, t > 0 ? double(t) : 1.0);
}
}  // namespace

void F_TextureGetTexelWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  TexelSize(result, argc, args, true);
}

void F_TextureGetTexelHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  TexelSize(result, argc, args, false);
}

// The order is part of the behaviour: compiled code calls built-ins by index.
void Shader_RegisterBuiltins() {
  // The number in each row is the declared argument count, with -1 for the two uniform setters
  // that take a varying number of values. Inserting or moving a row shifts the index of those
  // after it.
  static const BuiltinRow kTable[] = {
      {"shader_set", F_ShaderSet, 1},
      {"shader_reset", F_ShaderReset, 1},
      {"shader_current", F_ShaderCurrent, 0},
      {"shader_get_name", F_ShaderGetName, 1},
      {"shader_get_uniform", F_ShaderGetUniform, 2},
      {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
      {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
      {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
      {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
      {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
      {"shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4},
      {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
      {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
      {"shader_is_compiled", F_ShaderIsCompiled, 1},
      {"shaders_are_supported", F_ShadersAreSupported, 0},
      {"texture_set_stage", F_TextureSetStage, 2},
      {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
      {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
  };
  for (const BuiltinRow& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
