/*
 * Lets scripts build, fill, submit and freeze vertex buffers, which they hold as tagged
 * references. A buffer moves through states that the routines test: F_VertexBegin opens it for
 * writing in a format, the element writers add bytes, F_VertexEnd moves the open format into the
 * finished one, and submitting needs that finished format. The writers, submits and freeze come in
 * a checked and an unchecked form, paired by name in a swap table that VertexBuffer_SetReleaseMode
 * switches between. Other routines fill a buffer by copying from a byte buffer or from another
 * vertex buffer, clamping the copy to what the source holds.
 */
#include "runner/function/Function_VertexBuffer.h"

#include <cmath>
#include <cstring>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/RealCast.h"

namespace {

using R = RValue;

// Packs the kind tag into the upper 32 bits and the index into the lower 32. The index goes
// through uint32_t first: a plain widening of -1 would set the upper half too and wipe out the
// tag.
void SetBufferRef(R& result, int32_t index) {
  RValue_Free(&result);
  result.v64 = int64_t((uint64_t(kRefTagVertexBuffer) << 32) | uint64_t(uint32_t(index)));
  result.flags = 0;
  result.kind = VALUE_REF;
}

// The three checked handle getters differ only in the tag the reference must carry. The format
// getter returns an unsigned id because VertexFormat_Find is asked with one.
int32_t VertexBufferArg(const R* args, int i) { return KZGRefCheck(args, i, kRefTagVertexBuffer, nullptr, true, false); }
int32_t ByteBufferArg(const R* args, int i) { return KZGRefCheck(args, i, kRefTagBuffer, nullptr, true, false); }
uint32_t FormatArg(const R* args, int i) {
  return uint32_t(KZGRefCheck(args, i, kRefTagVertexFormat, nullptr, true, false));
}

// The argument getters with the common case (a real) inline.
inline float ArgF(const R* a, int i) {
  return RValue_Kind(&a[i]) == VALUE_REAL ? Real_ToFloat(a[i].val) : KZGF(a, i);
}
inline uint32_t ArgU32(const R* a, int i) {
  const R& v = a[i];
  // Casting a double outside the target's range is undefined in C++, so only values from 0 up to
  // but not including 4294967296 are cast here. NaN fails both comparisons and, like negatives,
  // goes to KZGU32.
  if (RValue_Kind(&v) == VALUE_REAL && v.val >= 0 && v.val < 4294967296.0) return uint32_t(v.val);
  return KZGU32(a, i);
}
inline int32_t ArgI32(const R* a, int i) {
  const R& v = a[i];
  // The bounds are those of the value before truncation: -2147483648.5 still truncates to the
  // lowest int32, and 2147483647.9 to the highest, so both take the quick path. Anything beyond,
  // and NaN, is left to KZGI32.
  if (RValue_Kind(&v) == VALUE_REAL && v.val > -2147483649.0 && v.val < 2147483648.0) return int32_t(v.val);
  return KZGI32(a, i);
}
// A vertex-buffer argument: the reference's index, else the checked getter.
inline int32_t ArgBuffer(const R* a, int i) {
  const R& v = a[i];
  // The upper half must equal the vertex-buffer tag before the lower half is taken as the index; a
  // reference of another kind falls through to the getter that checks it.
  if (RValue_Kind(&v) == VALUE_REF && (uint64_t(v.v64) >> 32) == uint64_t(kRefTagVertexBuffer))
    return int32_t(uint32_t(uint64_t(v.v64)));
  return KZGRefCheck(a, i, kRefTagVertexBuffer, nullptr, true, false);
}

// The handle of the unchecked routines: a vertex-buffer reference or a number, nothing reported.
int32_t UncheckedIndex(const R& a) {
  // Kinds and values that cannot give an index yield -1, which the callers pass to
  // VertexBuffer_Get and then test the result for null.
  switch (RValue_Kind(&a)) {
    case VALUE_REF: return int32_t(uint32_t(uint64_t(a.v64)));
    // The range test comes before the cast because casting NaN, an infinity or a too large double
    // is undefined. A fraction is dropped, so 2.9 gives index 2.
    case VALUE_REAL: return std::isfinite(a.val) && a.val >= -1 && a.val < 2147483647.0 ? int32_t(a.val) : -1;
    case VALUE_INT32: return a.v32;
    case VALUE_INT64: return a.v64 >= -1 && a.v64 <= INT32_MAX ? int32_t(a.v64) : -1;
    default: return -1;
  }
}

// ---- element writers ----

enum EWriter { W_POSITION, W_POSITION_3D, W_COLOUR, W_COLOR, W_ARGB, W_TEXCOORD, W_NORMAL, W_FLOAT1, W_FLOAT2,
               // The values index kWriters, so a new entry needs its row at the same position
               // there; W_COUNT sizes that table and stays last.
               W_FLOAT3, W_FLOAT4, W_UBYTE4, W_COUNT };
struct WriterDesc {
  VertexElementWrite element;
  // Counts the buffer argument as well: vertex_position takes the buffer and two floats, so 3.
  int32_t argc;
};
// For the float elements argc is one more than bytes / 4, as with 12 bytes and 4 arguments. The
// colour rows split colour and alpha into two arguments for one 4-byte element, and vertex_ubyte4
// takes each byte as its own argument. The table is constexpr so that ElementBytes can size its
// copy at compile time.
constexpr WriterDesc kWriters[W_COUNT] = {
    {{VU_POSITION, VT_FLOAT2, 8, "vertex_position"}, 3},
    {{VU_POSITION, VT_FLOAT3, 12, "vertex_position_3d"}, 4},
    {{VU_COLOUR, VT_COLOUR, 4, "vertex_colour"}, 3},
    {{VU_COLOUR, VT_COLOUR, 4, "vertex_color"}, 3},
    {{VU_COLOUR, VT_COLOUR, 4, "vertex_argb"}, 2},
    {{VU_TEXCOORD, VT_FLOAT2, 8, "vertex_texcoord"}, 3},
    {{VU_NORMAL, VT_FLOAT3, 12, "vertex_normal"}, 4},
    {{0, VT_FLOAT1, 4, "vertex_float1"}, 2},
    {{0, VT_FLOAT2, 8, "vertex_float2"}, 3},
    {{0, VT_FLOAT3, 12, "vertex_float3"}, 4},
    {{0, VT_FLOAT4, 16, "vertex_float4"}, 5},
    {{0, VT_UBYTE4, 4, "vertex_ubyte4"}, 5},
};

// The element's bytes from the arguments after the buffer.
template <int W>
inline void ElementBytes(const R* args, uint8_t out[16]) {
  if constexpr (W == W_COLOUR || W == W_COLOR) {
    // Alpha arrives as a fraction and is scaled to a byte by truncation, not rounding: 0.5 gives
    // 127.5 and then 127.
    const double a = std::trunc((RValue_Kind(&args[2]) == VALUE_REAL ? args[2].val : KZGR(args, 2)) * 255.0);
    // Clamped before the cast, which would be undefined for a value out of range. Written as !(a >
    // 0) rather than a <= 0 so that NaN also becomes 0.
    const uint32_t alpha = !(a > 0) ? 0u : a >= 255 ? 255u : uint32_t(a);
    // The mask drops whatever the script left in the top byte, so alpha comes from its own
    // argument alone. Colour 0x0000FF with alpha 0.5 gives 0x7F0000FF.
    const uint32_t c = (ArgU32(args, 1) & 0xFFFFFFu) | alpha << 24;
    memcpy(out, &c, 4);
  } else if constexpr (W == W_ARGB) {
    // Here the script supplies all 32 bits, alpha included, so nothing is masked or scaled.
    const uint32_t c = ArgU32(args, 1);
    memcpy(out, &c, 4);
  } else if constexpr (W == W_UBYTE4) {
    // Keeps the low 8 bits of each argument without clamping: 256 is stored as 0 and -1 as 255.
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(ArgI32(args, 1 + i));
  } else {
    // The float count follows from the element size, so a 12-byte element reads three arguments.
    // It must stay at four or fewer to fit f and the 16-byte output; bytes of out past the element
    // are left unset.
    constexpr int n = int(kWriters[W].element.bytes / 4);
    float f[4];
    for (int i = 0; i < n; ++i) f[i] = ArgF(args, 1 + i);
    memcpy(out, f, size_t(n) * 4);
  }
}

// One instance per writer, so the element and argument count are fixed at compile time. The result
// is 0 whether or not the write succeeds; a failure shows only through the reported error. The
// argument count is tested first because everything after it reads args.
template <int W>
void WriterChecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, 0.0);
  if (argc != kWriters[W].argc) {
    VM_ErrorText("VERTEX BUILDER: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(ArgBuffer(args, 0));
  if (!v || v->frozen) {
    VM_ErrorText("VERTEX BUILDER: Illegal vertex buffer specified.");
    return;
  }
  // The writing field holds a format only between vertex_begin and vertex_end, and an element has
  // no layout to be matched against outside that span.
  if (v->writing == kNoVertexFormat) {
    VM_ErrorText("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    return;
  }
  // Large enough for the widest element, the 16 bytes of vertex_float4.
  uint8_t bytes[16];
  ElementBytes<W>(args, bytes);
  // The write returns null on success and otherwise the text to report.
  if (const char* error = VertexBuffer_WriteElement(v, kWriters[W].element, bytes)) VM_ErrorText(error);
}

// The quiet twin of WriterChecked: too few arguments or an unknown buffer end the call without a
// report, extra arguments are tolerated, and result is not touched. VertexBuffer_AppendElement
// receives just the bytes and their length, not the element's usage or type.
template <int W>
void WriterUnchecked(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  if (argc < kWriters[W].argc) return;  // the arguments are read unconditionally below
  VertexBuffer* v = VertexBuffer_Get(UncheckedIndex(args[0]));
  if (!v) return;
  uint8_t bytes[16];
  ElementBytes<W>(args, bytes);
  VertexBuffer_AppendElement(v, bytes, kWriters[W].element.bytes);
}

// ---- submit and freeze ----

// The texture argument: a texture index (-1 none) or a texture page entry a getter handed out.
bool TextureArg(const R* args, int i, GPUTexture** out) {
  *out = nullptr;
  // A true return does not promise a texture: -1 means none was wanted, and a page whose record
  // cannot be resolved also leaves *out null. False is kept for a value that names neither a
  // texture nor a page entry.
  const int64_t value = KZGPointerOrNumber(args, i);
  if (value == -1) return true;
  int page = -1;
  // The range is tested before narrowing to int, so a pointer-sized value is not mistaken for a
  // small index. A value refused here is still tried as a texture page entry, whose page then
  // takes the same path.
  if (value >= 0 && value <= INT32_MAX && Texture_EnsureLoaded(int(value), false, false, false, true))
    page = int(value);
  else if (const TexturePageEntry* e = TPE_FromScriptValue(value))
    page = e->page;
  if (page < 0) return false;
  TextureRecord* r = Texture_Resolve(page, false, false, false, true);
  *out = r ? r->texture : nullptr;
  return true;
}

// Shared by both checked forms; ext adds the offset and count arguments. The result stays -1 on
// every path, a successful submit included, so scripts cannot tell success from it.
void Submit(R& result, int32_t argc, R* args, bool ext) {
  const char* name = ext ? "vertex_submit_ext" : "vertex_submit";
  RValue_SetReal(&result, -1.0);
  if (argc != (ext ? 5 : 3)) {
    VM_Error("%s: Illegal argument count", name);
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v) {
    VM_Error("%s: Illegal vertex buffer specified.", name);
    return;
  }
  // Without a finished format there is no description of how the stored bytes divide into
  // vertices. F_VertexEnd sets it, and so does a copy from another vertex buffer into one that had
  // none.
  if (v->format == kNoVertexFormat) {
    VM_Error("%s: Must finish with vertex_end() before submitting.", name);
    return;
  }
  const int32_t type = KZGI32(args, 1);
  // A frozen buffer accepts one primitive type fewer: type 6 passes while the buffer is unfrozen
  // and is an error once it is frozen.
  if (type < 1 || type > (v->frozen ? 5 : 6)) {
    VM_Error("%s: Primitive type error.", name);
    return;
  }
  // The plain form passes these defaults on. For the extended form only the sign of the offset is
  // judged here; the count goes to VertexBuffer_Submit as the script gave it.
  int64_t first = 0, count = -1;
  if (ext) {
    first = KZGI32(args, 3);
    count = KZGI32(args, 4);
    if (first < 0) {
      VM_ErrorText("vertex_submit_ext: offset cannot be a negative number!");
      return;
    }
  }
  // Resolved last, since it can ask for a texture to be loaded; a call refused by the earlier
  // tests never gets that far.
  GPUTexture* texture = nullptr;
  if (!TextureArg(args, 2, &texture)) {
    VM_ErrorText("vertex_submit: trying to use a texture that does not exist");
    return;
  }
  switch (VertexBuffer_Submit(v, type, texture, first, count)) {
    case VS_FORMAT_INVALID: VM_ErrorText("vertex_submit: vertex format invalid"); break;
    case VS_FORMAT_UNSUPPORTED:
      VM_ErrorText("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
                   "position and colour)");
      break;
    default: break;
  }
}

// These two fix the ext flag, giving Submit the signature the built-in table needs.
void SubmitChecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) { Submit(result, argc, args, false); }
void SubmitExtChecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) { Submit(result, argc, args, true); }

// Reports only a missing buffer and a negative offset. A short argument list, an unfinished
// format, a bad primitive type or an unknown texture simply ends the call, with -1 as the result.
void SubmitUnchecked(R& result, int32_t argc, R* args, bool ext) {
  RValue_SetReal(&result, -1.0);
  // The argument count guards the read of args[0], so a call without arguments ends in the same
  // error as an unknown buffer.
  VertexBuffer* v = argc >= 1 ? VertexBuffer_Get(UncheckedIndex(args[0])) : nullptr;
  if (!v) {
    VM_ErrorText("Vertex Submit being passed an invalid buffer index");
    return;
  }
  if (argc < (ext ? 5 : 3)) return;
  int64_t first = 0, count = -1;
  if (ext) {
    first = KZGI32(args, 3);
    count = KZGI32(args, 4);
    if (first < 0) {
      VM_ErrorText("vertex_submit_ext: offset cannot be a negative number!");
      return;
    }
  }
  const int32_t type = KZGI32(args, 1);
  GPUTexture* texture = nullptr;
  // The order matters: the texture argument is looked at only when the format and type tests have
  // passed.
  if (v->format == kNoVertexFormat || type < 1 || type > (v->frozen ? 5 : 6) || !TextureArg(args, 2, &texture))
    return;
  VertexBuffer_Submit(v, type, texture, first, count);
}

void SubmitUncheckedPlain(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  SubmitUnchecked(result, argc, args, false);
}
void SubmitExtUnchecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  SubmitUnchecked(result, argc, args, true);
}

void FreezeChecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  if (argc != 1) {
    VM_ErrorText("vertex_freeze: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v || v->frozen) {
    VM_ErrorText("vertex_freeze: Illegal vertex buffer specified.");
    return;
  }
  // Freezing is refused while a vertex_begin is still open; vertex_end clears the writing format
  // and so allows it.
  if (v->writing != kNoVertexFormat) {
    VM_ErrorText("vertex_freeze: must end the vertex builder first");
    return;
  }
  // Replaces the -1 set at the top, which is what each refused call returns.
  RValue_SetReal(&result, double(VertexBuffer_Freeze(v)));
}

// Applies the same conditions as FreezeChecked but answers a refusal with -1 alone, reporting
// nothing.
void FreezeUnchecked(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  VertexBuffer* v = argc >= 1 ? VertexBuffer_Get(UncheckedIndex(args[0])) : nullptr;
  if (!v || v->frozen || v->writing != kNoVertexFormat) return;
  RValue_SetReal(&result, double(VertexBuffer_Freeze(v)));
}

// One built-in with its two interchangeable routines. Both must accept the same script arguments,
// because switching mode changes the routine and not the call.
struct SwapRow {
  const char* name;
  BuiltinRoutine checked;
  BuiltinRoutine unchecked;
};
// The names are the lookup keys for Checked and for Code_Function_Replace, so they must match
// those in the registration table exactly.
const SwapRow kSwaps[] = {
    {"vertex_position", WriterChecked<W_POSITION>, WriterUnchecked<W_POSITION>},
    {"vertex_position_3d", WriterChecked<W_POSITION_3D>, WriterUnchecked<W_POSITION_3D>},
    {"vertex_colour", WriterChecked<W_COLOUR>, WriterUnchecked<W_COLOUR>},
    {"vertex_color", WriterChecked<W_COLOR>, WriterUnchecked<W_COLOR>},
    {"vertex_argb", WriterChecked<W_ARGB>, WriterUnchecked<W_ARGB>},
    {"vertex_texcoord", WriterChecked<W_TEXCOORD>, WriterUnchecked<W_TEXCOORD>},
    {"vertex_normal", WriterChecked<W_NORMAL>, WriterUnchecked<W_NORMAL>},
    {"vertex_float1", WriterChecked<W_FLOAT1>, WriterUnchecked<W_FLOAT1>},
    {"vertex_float2", WriterChecked<W_FLOAT2>, WriterUnchecked<W_FLOAT2>},
    {"vertex_float3", WriterChecked<W_FLOAT3>, WriterUnchecked<W_FLOAT3>},
    {"vertex_float4", WriterChecked<W_FLOAT4>, WriterUnchecked<W_FLOAT4>},
    {"vertex_ubyte4", WriterChecked<W_UBYTE4>, WriterUnchecked<W_UBYTE4>},
    {"vertex_submit", SubmitChecked, SubmitUncheckedPlain},
    {"vertex_submit_ext", SubmitExtChecked, SubmitExtUnchecked},
    {"vertex_freeze", FreezeChecked, FreezeUnchecked},
};

// Gives null for a name that has no row in kSwaps. A misspelt name in the registration table would
// therefore register a null routine, with no error at build time.
BuiltinRoutine Checked(const char* name) {
  for (const SwapRow& s : kSwaps)
    if (strcmp(s.name, name) == 0) return s.checked;
  return nullptr;
}

// The vertex size of a format argument that names an existing script format, 0 otherwise.
const VertexFormat* FormatOf(uint32_t id) { return VertexFormat_Find(id); }

}  // namespace

// ---- lifetime and state ------------------------------------------------------------------------

void F_VertexCreateBuffer(R& result, CInstance*, CInstance*, int32_t argc, R*) {
  // Set before any test so that a refused call still returns a vertex-buffer reference, one with
  // index -1.
  SetBufferRef(result, -1);
  if (argc != 0) {
    VM_ErrorText("vertex_create_buffer: Illegal argument count");
    return;
  }
  SetBufferRef(result, VertexBuffer_Create(32768));
}

void F_VertexCreateBufferExt(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  SetBufferRef(result, -1);
  if (argc < 1) return;
  const int32_t size = KZGI32(args, 0);
  // Small, zero and negative requests all become 256, so 100 gives 256 and 1000 stays 1000. The
  // comparison is made on the signed value, before the cast could turn a negative size into a huge
  // one.
  SetBufferRef(result, VertexBuffer_Create(size > 256 ? uint32_t(size) : 256u));
}

void F_VertexDeleteBuffer(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  if (argc != 1) {
    VM_ErrorText("vertex_delete_buffer: Illegal argument count");
    return;
  }
  const int32_t index = VertexBufferArg(args, 0);
  if (!VertexBuffer_Get(index)) {
    VM_ErrorText("vertex_delete_buffer: Invalid vertex buffer specified");
    return;
  }
  VertexBuffer_Delete(index);
}

void F_VertexBegin(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  if (argc < 2) return;
  VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v || v->frozen) {
    VM_ErrorText("Illegal vertex buffer specified");
    return;
  }
  // The format is looked up before the buffer is opened, so an unknown id leaves the buffer as it
  // was.
  const uint32_t format = FormatArg(args, 1);
  if (!FormatOf(format)) {
    VM_ErrorText("Illegal vertex format specified");
    return;
  }
  VertexBuffer_Begin(v, format);
}

void F_VertexEnd(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  if (argc < 1) return;
  VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v || v->frozen) {
    VM_ErrorText("Illegal vertex buffer specified.");
    return;
  }
  // A nonzero mask means that some elements of the current vertex are written and others are still
  // missing; ending there would leave a partial vertex in the buffer.
  if (v->writtenMask != 0) {
    VM_ErrorText("Must finish writing vertex before end.");
    return;
  }
  // The open format must be saved before the next line clears it. From then on the checked writers
  // refuse the buffer until another vertex_begin, while submit and freeze accept it.
  v->format = v->writing;
  v->writing = kNoVertexFormat;
  v->stride = 0;
}

void F_VertexGetNumber(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, 0.0);
  if (argc != 1) {
    VM_ErrorText("vertex_get_number: Illegal argument count");
    return;
  }
  const VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v) {
    VM_ErrorText("vertex_get_number: specified vertex buffer doesn't exists");
    return;
  }
  // Frozen buffers are answered too, as this only reads the count.
  RValue_SetReal(&result, double(v->vertexCount));
}

void F_VertexGetBufferSize(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  RValue_SetReal(&result, -1.0);
  const VertexBuffer* v = argc >= 1 ? VertexBuffer_Get(VertexBufferArg(args, 0)) : nullptr;
  if (!v) {
    VM_ErrorText("Vertex Buffer index is out of range");
    return;
  }
  // This is the space allocated in bytes, not the amount written; the update routines compare
  // their end offsets against the same field.
  RValue_SetReal(&result, double(v->capacity));
}

// ---- fills -------------------------------------------------------------------------------------

namespace {
// Shared by the two creating built-ins; `prefix` starts every text.
void CreateFromBuffer(R& result, int32_t argc, R* args, bool ext) {
  const char* prefix = ext ? "vertex_create_buffer_from_buffer_ext" : "vertex_create_buffer_from_buffer";
  SetBufferRef(result, -1);
  if (argc != (ext ? 4 : 2)) {
    VM_Error("%s: Illegal argument count", prefix);
    return;
  }
  const IBuffer* b = Buffer_Get(ByteBufferArg(args, 0));
  if (!b) {
    VM_Error("%s: specified buffer doesn't exists", prefix);
    return;
  }
  const uint32_t format = FormatArg(args, 1);
  const VertexFormat* f = FormatOf(format);
  if (!f) {
    VM_Error("%s: specified vertex format doesn't exist", prefix);
    return;
  }
  int32_t offset = 0;
  int64_t count = -1;
  // Without an explicit count the new buffer is sized to the source's used bytes, with a floor of
  // 256. The sum is kept in 64 bits so that count times stride below cannot wrap.
  uint64_t capacity = uint64_t(b->UsedSize() > 256 ? b->UsedSize() : 256);
  if (ext) {
    offset = KZGI32(args, 2);
    count = KZGI32(args, 3);
    // A negative count, or one whose bytes do not fit a buffer, makes no vertex buffer.
    capacity = count < 0 ? UINT64_MAX : uint64_t(count) * f->stride;
  }
  // A capacity above INT32_MAX skips the creation and leaves index -1, so the lookup that follows
  // finds no buffer and the error is reported there.
  const int32_t index = capacity <= uint64_t(INT32_MAX) ? VertexBuffer_Create(uint32_t(capacity)) : -1;
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v) {
    VM_Error("%s: could not create vertex buffer", prefix);
    return;
  }
  VertexBuffer_FillFromBuffer(v, b, format, offset, count);
  SetBufferRef(result, index);
}

// Whether an offset falls on a 4-byte component boundary inside a vertex of the given stride.
bool OnComponent(uint64_t offset, uint32_t stride) { return (offset % stride) % 4 == 0; }
}  // namespace

void F_VertexCreateBufferFromBuffer(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  CreateFromBuffer(result, argc, args, false);
}

void F_VertexCreateBufferFromBufferExt(R& result, CInstance*, CInstance*, int32_t argc, R* args) {
  CreateFromBuffer(result, argc, args, true);
}

void F_VertexUpdateBufferFromBuffer(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  // The script may leave out the source offset and the size, which is why this is registered with
  // an argument count of -1 and checks the range itself.
  if (argc < 3 || argc > 5) {
    VM_ErrorText("vertex_update_buffer_from_buffer: Illegal argument count");
    return;
  }
  VertexBuffer* v = VertexBuffer_Get(VertexBufferArg(args, 0));
  if (!v) {
    VM_ErrorText("vertex_update_buffer_from_buffer: Vertex Buffer index is out of range");
    return;
  }
  const int32_t destination = KZGI32(args, 1);
  if (destination < 0) {
    VM_ErrorText("vertex_update_buffer_from_buffer: destination offset must be a positive number");
    return;
  }
  const IBuffer* b = Buffer_Get(ByteBufferArg(args, 2));
  if (!b) {
    VM_ErrorText("vertex_update_buffer_from_buffer: specified buffer doesn't exists");
    return;
  }
  const int32_t source = argc >= 4 ? KZGI32(args, 3) : 0;
  if (source < 0) {
    VM_ErrorText("vertex_update_buffer_from_buffer: source offset must be a positive number");
    return;
  }
  if (v->frozen) {
    VM_ErrorText("vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
    return;
  }
  // A zero stride is refused along with an unknown format because OnComponent takes a remainder by
  // the stride.
  const VertexFormat* f = v->format == kNoVertexFormat ? nullptr : FormatOf(v->format);
  if (!f || f->stride == 0) {
    VM_ErrorText("vertex_update_buffer_from_buffer: unknown vertex buffer format");
    return;
  }
  const int32_t sizeArg = argc >= 5 ? KZGI32(args, 4) : -1;
  // A missing or negative size means all the used bytes. The copy is then cut to what remains
  // after the source offset: with 100 bytes used, offset 40 and size 80, 60 bytes are copied.
  const int64_t size = sizeArg >= 0 ? sizeArg : b->UsedSize();
  const int64_t available = int64_t(b->UsedSize()) - source;
  const int64_t bytes = size < available ? size : available;
  // A source offset at or past the end of the data, or a size of 0, is a silent no-op rather than
  // an error.
  if (bytes <= 0) return;
  // The offset may fall inside a vertex but not inside a 4-byte component. With stride 20, offset
  // 44 leaves 4 and passes, while 46 leaves 6 and is refused.
  if (!OnComponent(uint64_t(destination), f->stride)) {
    VM_ErrorText("vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    return;
  }
  // Added in 64 bits so that a large destination offset cannot wrap. The end is held to the same
  // boundary rule: 44 plus 60 bytes is 104, which leaves 4 with stride 20 and passes.
  const uint64_t end = uint64_t(destination) + uint64_t(bytes);
  if (!OnComponent(end, f->stride)) {
    VM_ErrorText("vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
    return;
  }
  // Growing has to come before the copy, and v->data is read only afterwards, so the copy goes
  // into the storage the resize left in place.
  if (end > v->capacity && !VertexBuffer_Resize(v, end)) {
    VM_ErrorText("vertex_update_buffer_from_buffer: could not grow the vertex buffer");
    return;
  }
  memcpy(v->data + destination, b->Data() + source, size_t(bytes));
  VertexBuffer_CloseAfterCopy(v, end, f->stride, int32_t(f->elements.size()));
}

// Sizes are computed in 64 bits; a copy whose end does not fit the 32-bit capacity is refused.
void F_VertexUpdateBufferFromVertex(R&, CInstance*, CInstance*, int32_t argc, R* args) {
  if (argc < 3 || argc > 5) {
    VM_ErrorText("vertex_update_buffer_from_vertex: Illegal argument count");
    return;
  }
  const int32_t di = VertexBufferArg(args, 0);
  VertexBuffer* d = VertexBuffer_Get(di);
  if (!d) {
    VM_ErrorText("vertex_update_buffer_from_vertex: destination vertex buffer index is out of range");
    return;
  }
  const int32_t destinationVertex = KZGI32(args, 1);
  if (destinationVertex < 0) {
    VM_ErrorText("vertex_update_buffer_from_vertex: destination vertex must be a positive number");
    return;
  }
  const int32_t si = VertexBufferArg(args, 2);
  VertexBuffer* s = VertexBuffer_Get(si);
  if (!s) {
    VM_ErrorText("vertex_update_buffer_from_vertex: source vertex buffer index is out of range");
    return;
  }
  // The copy uses memcpy, whose source and destination must not overlap; two different buffers are
  // therefore required.
  if (s == d) {
    VM_ErrorText("vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
    return;
  }
  if (d->frozen) {
    VM_ErrorText("vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen");
    return;
  }
  if (s->frozen) {
    VM_ErrorText("vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
    return;
  }
  const VertexFormat* sf = s->format == kNoVertexFormat ? nullptr : FormatOf(s->format);
  if (!sf || sf->stride == 0) {
    VM_ErrorText("vertex_update_buffer_from_vertex: unknown source vertex buffer format");
    return;
  }
  // A destination with no format yet is allowed and takes the source's further down. If it has
  // one, the layouts are compared by content, so two format ids with equal elements are
  // compatible.
  const VertexFormat* df = d->format == kNoVertexFormat ? nullptr : FormatOf(d->format);
  if (df && !df->Equals(*sf)) {
    VM_ErrorText("vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex format");
    return;
  }
  const int32_t sourceVertex = argc >= 4 ? KZGI32(args, 3) : 0;
  if (sourceVertex < 0) {
    VM_ErrorText("vertex_update_buffer_from_vertex: source vertex must be a positive number");
    return;
  }
  const uint32_t stride = sf->stride;
  const int32_t countArg = argc >= 5 ? KZGI32(args, 4) : -1;
  // A missing or negative count means all the source's vertices. With stride 24, 10 vertices,
  // source vertex 4 and count 8, the 192 bytes asked for are cut to the 144 that remain.
  const int64_t count = countArg >= 0 ? countArg : s->vertexCount;
  int64_t bytes = count * int64_t(stride);
  const int64_t available = (int64_t(s->vertexCount) - sourceVertex) * int64_t(stride);
  if (available < bytes) bytes = available;
  // Never read past what the source holds.
  const int64_t held = int64_t(s->used) - int64_t(sourceVertex) * stride;
  if (held < bytes) bytes = held;
  // Starting at or past the last source vertex makes the available size zero or negative, and the
  // call ends without an error or a change.
  if (bytes <= 0) return;
  const uint64_t end = uint64_t(destinationVertex) * stride + uint64_t(bytes);
  // Tested before the resize. Continuing the example, destination vertex 3 gives 72 + 144 = 216,
  // well inside the limit.
  if (end > UINT32_MAX) {
    VM_ErrorText("vertex_update_buffer_from_vertex: the copy does not fit a vertex buffer");
    return;
  }
  if (end > d->capacity && !VertexBuffer_Resize(d, end)) {
    VM_ErrorText("vertex_update_buffer_from_vertex: the copy does not fit a vertex buffer");
    return;
  }
  // Done only after the last refusal, so a failed call does not leave the destination with a
  // format it has no data for.
  if (!df) d->format = s->format;
  memcpy(d->data + size_t(destinationVertex) * stride, s->data + size_t(sourceVertex) * stride, size_t(bytes));
  VertexBuffer_CloseAfterCopy(d, end, stride, int32_t(sf->elements.size()));
}

// ---- registration ------------------------------------------------------------------------------

void VertexBuffer_SetReleaseMode(bool release) {
  // Works in both directions, and built-ins without a row in kSwaps keep their single routine in
  // either mode.
  for (const SwapRow& s : kSwaps) Code_Function_Replace(s.name, release ? s.unchecked : s.checked);
}

// The order is part of the behaviour: compiled code calls built-ins by index.
void VertexBuffer_RegisterBuiltins() {
  VertexBuffer_InstallServices();
  // The swappable built-ins start out with their checked routines. Being a function-local static,
  // the table calls Checked only the first time through. The two update built-ins have -1 as their
  // count because they test for three to five arguments themselves.
  static const BuiltinRow kTable[] = {
      {"vertex_create_buffer", F_VertexCreateBuffer, 0},
      {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
      {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
      {"vertex_begin", F_VertexBegin, 2},
      {"vertex_end", F_VertexEnd, 1},
      {"vertex_position", Checked("vertex_position"), 3},
      {"vertex_position_3d", Checked("vertex_position_3d"), 4},
      {"vertex_colour", Checked("vertex_colour"), 3},
      {"vertex_color", Checked("vertex_color"), 3},
      {"vertex_argb", Checked("vertex_argb"), 2},
      {"vertex_texcoord", Checked("vertex_texcoord"), 3},
      {"vertex_normal", Checked("vertex_normal"), 4},
      {"vertex_float1", Checked("vertex_float1"), 2},
      {"vertex_float2", Checked("vertex_float2"), 3},
      {"vertex_float3", Checked("vertex_float3"), 4},
      {"vertex_float4", Checked("vertex_float4"), 5},
      {"vertex_ubyte4", Checked("vertex_ubyte4"), 5},
      {"vertex_submit", Checked("vertex_submit"), 3},
      {"vertex_submit_ext", Checked("vertex_submit_ext"), 5},
      {"vertex_freeze", Checked("vertex_freeze"), 1},
      {"vertex_get_number", F_VertexGetNumber, 1},
      {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
      {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
      {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
      {"vertex_update_buffer_from_buffer", F_VertexUpdateBufferFromBuffer, -1},
      {"vertex_update_buffer_from_vertex", F_VertexUpdateBufferFromVertex, -1},
  };
  // Stops the build when a row is added or dropped without changing the count, a reminder that
  // such an edit shifts the index of the built-ins registered after it.
  static_assert(sizeof kTable / sizeof kTable[0] == 26, "the vertex-buffer family has 26 built-ins");
  for (const BuiltinRow& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
