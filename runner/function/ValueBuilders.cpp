/*
 * Turns plain C++ numbers, texts and texel bytes into script values that built-ins can return. The
 * array builders make a fresh array in out, then store its elements by index. The texel reader
 * decodes a format to either one real or an array of four reals, which goes through the same array
 * builder.
 */
#include "runner/function/ValueBuilders.h"

#include <cmath>
#include <cstring>

#include "runner/buffer/IBuffer.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/RValue.h"

namespace {

float HalfToFloat(uint16_t h) {
  // The helper returns the float's bit pattern as an integer, so the bytes are copied: 0x3F800000
  // must become 1.0, not 1065353216.
  const uint32_t bits = Buffer_HalfToFloat(h);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void SetRealElement(RValue* array, int32_t i, double d) {
  RValue v;
  RValue_SetReal(&v, d);
  Array_StoreElement(array, &v, nullptr, i);
}

void ArrayOfFloats(RValue* out, const float* f, int n) {
  // Room for four channels, so n must not exceed 4.
  double d[4];
  for (int i = 0; i < n; ++i) d[i] = f[i];
  Array_CreateFromReals(out, n, d);
}

}  // namespace

void Array_CreateFromReals(RValue* out, int32_t n, const double* reals) {
  Array_MakeValue(out, nullptr);
  // From the last element down: the block is sized once.
  for (int32_t i = n; i-- > 0;) SetRealElement(out, i, reals[i]);
}

void Array_CreateFromPairs(RValue* out, int32_t n, const ValuePair* pairs) {
  Array_MakeValue(out, nullptr);
  // For n = 3 this visits 2, 1, 0; for n = 0 it stores nothing and out stays an empty array.
  for (int32_t i = n; i-- > 0;) {
    RValue v;
    if (pairs[i].text)
      RValue_SetString(&v, pairs[i].text);
    else
      RValue_SetReal(&v, pairs[i].real);
    Array_StoreElement(out, &v, nullptr, i);
    // The array holds its own reference to a string, so the local one is dropped here.
    RValue_Free(&v);
  }
}

void Array_AppendValue(RValue* array, const RValue* value) {
  if (!array || !value || array->kind != VALUE_ARRAY || !array->arr) return;
  // The index equal to the length is one past the last element, so existing elements keep their
  // places.
  Array_StoreElement(array, value, nullptr, array->arr->length);
}

int32_t Array_GetValueLength(const RValue* value) {
  if (!value || value->kind != VALUE_ARRAY || !value->arr) return -1;
  return value->arr->length;
}

int32_t Texel_ToValue(RValue* out, const void* texel, uint32_t format) {
  RValue_Free(out);
  RValue_SetReal(out, 0);
  const auto* b = static_cast<const uint8_t*>(texel);
  switch (format) {
    case 6: {
      uint32_t w;
      std::memcpy(&w, b, 4);
      RValue_SetReal(out, double(w));
      return 1;
    }
    case 9: {
      uint16_t h;
      std::memcpy(&h, b, 2);
      // Missing channels are filled with 0, so scripts get four elements here too.
      const float f[4] = {HalfToFloat(h), 0, 0, 0};
      ArrayOfFloats(out, f, 4);
      return 1;
    }
    case 10: {
      float f[4] = {0, 0, 0, 0};
      std::memcpy(&f[0], b, 4);
      ArrayOfFloats(out, f, 4);
      return 1;
    }
    case 11: {
      uint16_t t;
      std::memcpy(&t, b, 2);
      auto chan = [&](int shift) {
        const float c = float((t >> shift) & 0xF);
        // Widens 4 bits to 8, truncating. A texel of 0xF00F gives blue and alpha 255, packed as
        // 0xFFFF0000.
        const uint32_t v = uint32_t(std::trunc(c / 15.0f * 255.0f));
        return v > 255 ? 255u : v;
      };
      const uint32_t blue = chan(0), green = chan(4), red = chan(8), alpha = chan(12);
      RValue_SetReal(out, double(alpha << 24 | blue << 16 | green << 8 | red));
      return 1;
    }
    case 12:
      RValue_SetReal(out, double(b[0]));
      return 1;
    case 13: {
      uint16_t t;
      std::memcpy(&t, b, 2);
      RValue_SetReal(out, double(t));
      return 1;
    }
    case 14: {
      uint16_t h[4];
      std::memcpy(h, b, 8);
      const float f[4] = {HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3])};
      ArrayOfFloats(out, f, 4);
      return 1;
    }
    case 15: {
      float f[4];
      std::memcpy(f, b, 16);
      ArrayOfFloats(out, f, 4);
      return 1;
    }
    default:
      return -1;
  }
}

KZObjectBase* Struct_NewPlain() {
  KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Struct_MakePlain(s);
  return s;
}

void Value_SetRef(RValue* out, int64_t tag, int32_t index) {
  RValue_Free(out);
  // The index goes through uint32_t so that a negative one cannot overwrite the tag: tag 2 with
  // index -1 gives 0x00000002FFFFFFFF.
  out->v64 = int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index)));
  out->flags = 0;
  out->kind = VALUE_REF;
}
