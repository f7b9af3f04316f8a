// The buffer class: construction, typed access, seeking, resizing and the byte helpers. Copies
// and fills are BufferCopy.cpp; files, text encodings, digests, compression and surfaces are the
// transforms of runner/file/Buffer_Transforms.cpp.
#include "runner/buffer/IBuffer.h"

#include <climits>
#include <cstring>

#include "runner/value/ArgGetters.h"
#include "runner/value/RealCast.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/platform/MemoryManager.h"

namespace {

// The mask works only for a power of two, which Buffer_RoundAlignment provides. The address moves
// up by at most alignment - 1 bytes, covered by the extra bytes NewBlock asks for: 0x1003 with
// alignment 16 becomes 0x1010.
uint8_t* AlignUp(void* block, int32_t alignment)
{
    const uintptr_t a = uintptr_t(alignment);
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + a - 1) & ~(a - 1));
}

// A block of size + alignment bytes (cleared); null when memory runs out.
void* NewBlock(int64_t size, int32_t alignment)
{
    return MemoryManager_Alloc(uint64_t(size) + uint64_t(alignment), __FILE__, __LINE__, true);
}

// The result of % takes the sign of the dividend, so a negative remainder is lifted into 0 to m -
// 1: -3 with m = 8 gives 5. m must be positive.
inline int64_t PhaseMod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

inline void SetInt32(RValue* out, int32_t n)
{
    // Widened through uint32_t so that the upper half of v64 is zero: -1 is stored as
    // 0x00000000FFFFFFFF.
    out->v64 = int64_t(uint32_t(n));
    out->flags = 0;
    out->kind = VALUE_INT32;
}
inline void SetInt64(RValue* out, int64_t n)
{
    out->v64 = n;
    out->flags = 0;
    out->kind = VALUE_INT64;
}
inline void SetReal(RValue* out, double d)
{
    out->val = d;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

// A string value holding `length` bytes of `text` (no terminator needed in the source).
void SetText(RValue* out, const uint8_t* text, size_t length)
{
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    // When memory runs out the value becomes an empty text; the caller is not told.
    if (!copy) {
        RValue_SetString(out, "");
        return;
    }
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    RValue_SetStringAdopt(out, copy, uint32_t(length));
}

// Converts the little-endian bytes of a numeric type into the value (the value table's read
// column). Types without a width are not passed here.
void Decode(int type, const uint8_t* b, RValue* out)
{
    switch (type) {
    case eBuffer_U8: SetInt32(out, b[0]); break;
    case eBuffer_S8: SetInt32(out, int8_t(b[0])); break;
    case eBuffer_U16: SetInt32(out, int32_t(uint16_t(b[0] | b[1] << 8))); break;
    // The cast to int16_t restores the sign: the bytes FE FF give 0xFFFE, which becomes -2.
    case eBuffer_S16: SetInt32(out, int16_t(uint16_t(b[0] | b[1] << 8))); break;
    case eBuffer_U32: {
        uint32_t v;
        std::memcpy(&v, b, 4);
        // Held as a 64-bit value because numbers from 2147483648 up do not fit a signed 32-bit
        // one.
        SetInt64(out, int64_t(v));
        break;
    }
    case eBuffer_S32: {
        int32_t v;
        std::memcpy(&v, b, 4);
        SetInt32(out, v);
        break;
    }
    case eBuffer_F16: {
        const uint32_t bits = Buffer_HalfToFloat(uint16_t(b[0] | b[1] << 8));
        float f;
        std::memcpy(&f, &bits, 4);
        SetReal(out, f);
        break;
    }
    case eBuffer_F32: {
        float f;
        std::memcpy(&f, b, 4);
        SetReal(out, f);
        break;
    }
    case eBuffer_F64: {
        double d;
        std::memcpy(&d, b, 8);
        SetReal(out, d);
        break;
    }
    case eBuffer_Bool: SetInt32(out, b[0]); break;
    case eBuffer_U64: {
        int64_t v;
        std::memcpy(&v, b, 8);
        // The bit pattern is kept in a signed value, so eight bytes of FF come out as -1.
        SetInt64(out, v);
        break;
    }
    default: SetReal(out, 0.0); break;
    }
}

}  // namespace

// ---- free helpers ----

int32_t Buffer_Sizeof(int type)
{
    // Indexed by type id. A width of 0 (ids 0, 11 and 13, and anything outside the table) means
    // there is no fixed size; ReadGeneral and Peek test for it before they decode.
    static const int8_t kWidths[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    return (type >= 0 && type <= 13) ? kWidths[type] : 0;
}

// Rounds up to a power of two, which the masks in AlignUp and AlignSeek depend on: 5 becomes 8,
// and 0 or a negative alignment becomes 1. Doubling stops once kBufferMaxAlignment is reached.
int32_t Buffer_RoundAlignment(int32_t alignment)
{
    int32_t a = 1;
    while (a < alignment && a < kBufferMaxAlignment) a <<= 1;
    return a;
}

// Works on the binary32 bits: the exponent bias changes from 127 to 15 and the mantissa shrinks
// from 23 to 10 bits. For 1.0 the exponent field is 127, so e is 15 and the result 0x3C00. The
// sign survives in every case, zero included.
uint16_t Buffer_FloatToHalf(double value)
{
    const float f = float(value);
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint32_t sign = (x >> 16) & 0x8000u;
    const uint32_t exp = (x >> 23) & 0xFFu;
    const uint32_t mant = x & 0x7FFFFFu;
    if (exp == 0xFF) {
        if (mant == 0) return uint16_t(sign | 0x7C00u);
        return uint16_t(sign | ((mant & 0x400000u) ? 0x7E00u : 0x7C00u));  // quiet NaN, else infinity
    }
    const int e = int(exp) - 127 + 15;
    if (e >= 31) return uint16_t(sign | 0x7C00u);
    if (e <= 0) {
        // Below the normal range: a subnormal by truncation; the unit is 2^-24, so the count is the
        // 24-bit significand shifted right by 126 - exp.
        if (exp == 0) return uint16_t(sign);
        // 2^-15 has exp 112, so the shift is 14 and 0x800000 becomes 0x200, that is 512 units of
        // 2^-24. Beyond a shift of 24 no bit would be left.
        const int shift = 126 - int(exp);
        if (shift > 24) return uint16_t(sign);
        return uint16_t(sign | ((mant | 0x800000u) >> shift));
    }
    uint32_t h = sign | (uint32_t(e) << 10) | (mant >> 13);
    // 65520 shows the carry: e is 30 and the kept mantissa 0x3FF, giving 0x7BFF; the dropped bit
    // is set, so adding 1 gives 0x7C00, infinity.
    if (mant & 0x1000u) h += 1;  // ties away from zero; a carry moves into the exponent (maybe infinity)
    return uint16_t(h);
}

uint32_t Buffer_HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t exp = (half >> 10) & 0x1Fu;
    uint32_t mant = half & 0x3FFu;
    if (exp == 0x1F) return sign | 0x7F800000u | (mant << 13);
    if (exp == 0) {
        if (mant == 0) return sign;
        // Subnormal: normalise into a binary32 normal number.
        int e = -1;
        // Shifts until the implicit leading bit appears at 0x400, counting the extra shifts in e.
        // The smallest value, 0x0001, needs ten shifts, so e ends at 9 and the exponent field is
        // 112 - 9 = 103, which is 2^-24.
        do {
            ++e;
            mant <<= 1;
        } while (!(mant & 0x400u));
        mant &= 0x3FFu;
        return sign | (uint32_t(127 - 15 - e) << 23) | (mant << 13);
    }
    return sign | ((exp - 15 + 127) << 23) | (mant << 13);
}

// ---- construction ----

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment)
{
    if (size < 0) size = 0;
    m_Alignment = Buffer_RoundAlignment(alignment);
    m_Type = type;
    m_pBlock = NewBlock(size, m_Alignment);
    // Data pointer and size are set only when there is a block, so a failed allocation does not
    // claim bytes that are not there.
    if (m_pBlock) {
        m_pData = AlignUp(m_pBlock, m_Alignment);
        m_Size = size;
        const int64_t blockSize = int64_t(size) + m_Alignment;
        // Clamped because a size near INT32_MAX plus the alignment no longer fits 32 bits.
        m_BlockSize = blockSize > INT32_MAX ? INT32_MAX : int32_t(blockSize);
    }
    m_OwnsBlock = true;
}

// Takes the block as it is: the data starts at its first byte, without being moved up to the
// alignment. With `owns` false the block stays the caller's, and neither the destructor nor Resize
// frees it.
IBuffer::IBuffer(void* block, int32_t size, int32_t type, int32_t alignment, bool owns)
{
    m_Alignment = Buffer_RoundAlignment(alignment);
    m_Type = type;
    m_pBlock = block;
    m_pData = static_cast<uint8_t*>(block);
    m_Size = block && size > 0 ? size : 0;
    const int64_t blockSize = int64_t(m_Size) + m_Alignment;
    m_BlockSize = blockSize > INT32_MAX ? INT32_MAX : int32_t(blockSize);
    m_OwnsBlock = owns;
}

IBuffer::IBuffer() = default;

IBuffer::~IBuffer()
{
    // Frees m_pBlock and not m_pData, which AlignUp may have moved past the start of the
    // allocation.
    if (m_OwnsBlock && m_pBlock) MemoryManager_Free(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
    m_Size = m_BlockSize = m_UsedSize = 0;
}

// ---- positions ----

int64_t IBuffer::AlignSeek()
{
    // Rounds the position up to the alignment, counted along the endless stream of a wrap buffer
    // and not from the start of the block; m_Phase holds the stream offset of the block's start,
    // modulo the alignment. With size 10, alignment 4 and phase 0, position 9 rounds to 12, wraps
    // to 2 and leaves phase 2. From position 3 the next call then gives 6, which is stream
    // position 16.
    int64_t p = m_Seek;
    if (m_Alignment > 1) {
        const int64_t a = m_Alignment;
        p = ((p + m_Phase + a - 1) & ~(a - 1)) - m_Phase;
    }
    if (m_Type == eBuffer_Wrap && m_Size > 0 && p >= m_Size) {
        // Each pass of the size carries size mod alignment into the phase.
        const int64_t laps = p / m_Size;
        m_Phase = int32_t(PhaseMod(m_Phase + (laps % m_Alignment) * (m_Size % m_Alignment), m_Alignment));
        p -= laps * m_Size;
    }
    // A position that does not fit is returned but not stored. It lies beyond any possible size,
    // so the typed reads and writes reject it.
    if (p <= INT32_MAX) m_Seek = int32_t(p);
    return p;
}

// Turns the value into the bytes to store, without touching the buffer. Numbers go into `local`;
// for texts *bytes points at the characters obtained from the value, so it must be used before the
// value changes. False means an unknown type or a text that is not there.
bool IBuffer::Encode(int type, const RValue* value, uint8_t local[8], const uint8_t** bytes, int64_t* width) const
{
    *bytes = local;
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8: local[0] = uint8_t(KZGI32(value, 0)); *width = 1; return true;
    case eBuffer_U16: {
        const uint32_t v = KZGU32(value, 0);
        local[0] = uint8_t(v);
        local[1] = uint8_t(v >> 8);
        *width = 2;
        return true;
    }
    case eBuffer_S16: {
        const uint32_t v = uint32_t(KZGI32(value, 0));
        local[0] = uint8_t(v);
        local[1] = uint8_t(v >> 8);
        *width = 2;
        return true;
    }
    case eBuffer_U32: {
        const uint32_t v = KZGU32(value, 0);
        std::memcpy(local, &v, 4);
        *width = 4;
        return true;
    }
    case eBuffer_S32: {
        const int32_t v = KZGI32(value, 0);
        std::memcpy(local, &v, 4);
        *width = 4;
        return true;
    }
    case eBuffer_F16: {
        const uint16_t h = Buffer_FloatToHalf(KZGR(value, 0));
        local[0] = uint8_t(h);
        local[1] = uint8_t(h >> 8);
        *width = 2;
        return true;
    }
    case eBuffer_F32: {
        const float f = KZGF(value, 0);
        std::memcpy(local, &f, 4);
        *width = 4;
        return true;
    }
    case eBuffer_F64: {
        const double d = KZGR(value, 0);
        std::memcpy(local, &d, 8);
        *width = 8;
        return true;
    }
    case eBuffer_Bool: local[0] = KZGB(value, 0) ? 1 : 0; *width = 1; return true;
    case eBuffer_U64: {
        const int64_t v = RValue_ToInt64(value);
        std::memcpy(local, &v, 8);
        *width = 8;
        return true;
    }
    // The two text types differ only in the terminator: "ab" has width 3 as a string and 2 as
    // text, and an empty text has width 0.
    case eBuffer_String:
    case eBuffer_Text: {
        if (RValue_Kind(value) == VALUE_STRING && (!value->str || !value->str->text)) return false;
        const char* text = KZGS(value, 0);
        if (!text) return false;
        *bytes = reinterpret_cast<const uint8_t*>(text);
        *width = int64_t(std::strlen(text)) + (type == eBuffer_String ? 1 : 0);
        return true;
    }
    default: return false;
    }
}

// Makes room for a typed write by doubling, so that a run of small writes does not reallocate each
// time. An empty buffer starts at 4 or 8 bytes; a size of 10 that must hold 25 goes to 20 and then
// 40.
bool IBuffer::GrowTyped(int64_t end)
{
    if (end > INT32_MAX) return false;
    int64_t n;
    if (m_Size == 0) {
        n = end <= 4 ? 4 : 8;
        while (n < end) n <<= 1;
    } else {
        n = m_Size;
        while (n < end) n <<= 1;
    }
    if (n > INT32_MAX) n = INT32_MAX;  // still holds `end`
    const int32_t before = m_Size;
    Resize(n);
    // Resize does not report failure by its result, so success is judged from the size.
    return m_Size != before || m_Size >= end;
}

// Copies in pieces, going back to 0 at the end of the block. p must lie inside the block, as
// AlignSeek leaves it. With size 10, four bytes at 8 fill 8, 9, 0 and 1 and leave the position at
// 2. Data longer than the block overwrites its own beginning.
void IBuffer::WrapWrite(int64_t p, const uint8_t* bytes, int64_t n)
{
    while (n > 0) {
        const int64_t chunk = n < m_Size - p ? n : m_Size - p;
        std::memcpy(m_pData + p, bytes, size_t(chunk));
        bytes += chunk;
        n -= chunk;
        p += chunk;
        if (p >= m_Size) {
            p = 0;
            // Each pass over the end moves the block's start on by m_Size in the stream, so later
            // alignment still counts from the stream's origin.
            m_Phase = int32_t(PhaseMod(int64_t(m_Phase) + m_Size, m_Alignment));
        }
    }
    m_Seek = int32_t(p);
}

// ---- typed access ----

int IBuffer::Write(int type, const RValue* value)
{
    // The commonest writes first: a real stored as a byte or a 32-bit float where it fits, in a
    // buffer without alignment (so no phase and no padding). Same result as the general path.
    if (m_Alignment == 1 && RValue_Kind(value) == VALUE_REAL) {
        const int64_t at = m_Seek;
        if ((type == eBuffer_U8 || type == eBuffer_S8) && at < m_Size) {
            // The cast keeps the low 8 bits, so 300 is stored as 44 and both byte types can share
            // this path.
            m_pData[at] = uint8_t(Real_TruncToInt64(value->val));
            m_Seek = int32_t(at + 1);
            RaiseUsed(at + 1);
            return 0;
        }
        if (type == eBuffer_F32 && at + 4 <= m_Size) {
            const float f = Real_ToFloat(value->val);
            std::memcpy(m_pData + at, &f, 4);
            m_Seek = int32_t(at + 4);
            RaiseUsed(at + 4);
            return 0;
        }
    }
    // Also reached by these common writes when the buffer is full; the general path then grows,
    // wraps or refuses.
    return WriteGeneral(type, value);
}

// Answers 0 when written, -1 when the value cannot be encoded as the type and -2 when there is no
// room. The alignment is applied first, so a refused write may still have moved the position up to
// the next boundary.
int IBuffer::WriteGeneral(int type, const RValue* value)
{
    const int64_t p = AlignSeek();
    // A wrap buffer gets here only with size 0, since AlignSeek folds the position of any other
    // back into the block.
    if (p >= m_Size && m_Type != eBuffer_Grow) return -2;
    uint8_t local[8];
    const uint8_t* bytes;
    int64_t width;
    if (!Encode(type, value, local, &bytes, &width)) return -1;
    const int64_t end = p + width;
    if (end > m_Size) {
        if (m_Type == eBuffer_Grow) {
            if (!GrowTyped(end) || end > m_Size) return -2;
        } else if (m_Type == eBuffer_Wrap) {
            WrapWrite(p, bytes, width);
            // The write ran past the end and on from the start, so the whole block counts as used.
            m_UsedSize = m_Size;
            return 0;
        } else {
            return -2;
        }
    }
    if (width == 1) m_pData[p] = bytes[0];
    else std::memcpy(m_pData + p, bytes, size_t(width));
    // In a wrap buffer that was filled exactly to its end this equals m_Size; the next AlignSeek
    // folds it to 0 and updates the phase.
    m_Seek = int32_t(end);
    RaiseUsed(end);
    return 0;
}

// Copies bytes at the position without alignment and without wrapping: a wrap buffer refuses what
// does not fit, as a fixed one does. -4 means a type other than the byte type, -2 no room or a
// negative length.
int IBuffer::WriteRaw(int type, const void* bytes, int32_t length)
{
    if (type != eBuffer_U8) return -4;
    if (length < 0) return -2;
    const int64_t end = int64_t(m_Seek) + length;
    if (end > m_Size) {
        if (m_Type != eBuffer_Grow || end > INT32_MAX) return -2;
        // Doubles, or goes straight to the needed end if that is more: size 10 with end 25 becomes
        // 25, where GrowTyped would give 40.
        int64_t n = int64_t(m_Size) * 2;
        if (n < end) n = end;
        if (n > INT32_MAX) n = INT32_MAX;
        Resize(n);
        if (end > m_Size) return -2;
    }
    // The copy is skipped for length 0, so `bytes` may be null then.
    if (length) std::memcpy(m_pData + m_Seek, bytes, size_t(length));
    m_Seek = int32_t(end);
    RaiseUsed(end);
    return 0;
}

int IBuffer::Read(int type, RValue* out)
{
    // Releases what `out` held, so it must be an initialised value when passed in.
    RValue_Free(out);
    // The commonest reads first, as in Write.
    if (m_Alignment == 1 && m_Type != eBuffer_Wrap) {
        const int64_t at = m_Seek;
        if (type == eBuffer_U8 && at < m_Size) {
            SetInt32(out, m_pData[at]);
            m_Seek = int32_t(at + 1);
            return 0;
        }
        if (type == eBuffer_F32 && at + 4 <= m_Size) {
            float f;
            std::memcpy(&f, m_pData + at, 4);
            SetReal(out, f);
            m_Seek = int32_t(at + 4);
            return 0;
        }
    }
    return ReadGeneral(type, out);
}

bool IBuffer::ReadNumberGeneral(int type, double* out)
{
    RValue r;
    // The result has to be checked as well as the kind: a read past the end leaves the real -3 in
    // the value, which would otherwise pass for a number.
    const bool read = Read(type, &r) == 0;
    double v = 0;
    bool number = true;
    switch (r.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: v = r.val; break;
    case VALUE_INT32: v = double(r.v32); break;
    case VALUE_INT64: v = double(r.v64); break;
    default: number = false; break;
    }
    // The value may hold a text when a text type was asked for. That read counts as a failure
    // here, yet the position has moved past the text.
    RValue_Free(&r);
    *out = read && number ? v : 0;
    return read && number;
}

int IBuffer::ReadGeneral(int type, RValue* out)
{
    SetReal(out, 0.0);
    const int64_t p = AlignSeek();
    const bool wrap = m_Type == eBuffer_Wrap && m_Size > 0;
    if (!wrap && p >= m_Size) {
        // Past the end, `out` holds -3 and the result is -1. A type without a width also answers
        // -1, but leaves 0 in `out`.
        out->val = -3.0;
        return -1;
    }
    if (type == eBuffer_String || type == eBuffer_Text) {
        const uint8_t* s = m_pData + p;
        const size_t left = size_t(m_Size - p);
        const void* zero = std::memchr(s, 0, left);
        // Without a zero the text runs to the end of the block; it does not continue at the start,
        // even in a wrap buffer.
        const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - s) : left;
        SetText(out, s, length);
        // The extra 1 skips the terminator. If there was none, the position ends one past the
        // size: three characters from 7 in a buffer of 10 lead to 11.
        const int64_t next = p + int64_t(length) + 1;
        m_Seek = next > INT32_MAX ? INT32_MAX : int32_t(next);
        return 0;
    }
    const int32_t w = Buffer_Sizeof(type);
    if (w == 0) return -1;
    if (!wrap) {
        if (p + w > m_Size) {
            out->val = -3.0;
            return -1;
        }
        if (w == 1) {
            const uint8_t b = m_pData[p];
            if (type == eBuffer_S8) SetInt32(out, int8_t(b));
            else SetInt32(out, b);
        } else {
            Decode(type, m_pData + p, out);
        }
        m_Seek = int32_t(p + w);
        return 0;
    }
    // A wrap buffer may split a number over its end, so the bytes are gathered one at a time: with
    // size 10, a 4-byte value at 8 comes from 8, 9, 0 and 1. Position and phase move on as in
    // WrapWrite.
    uint8_t local[8];
    int64_t q = p;
    for (int32_t i = 0; i < w; ++i) {
        local[i] = m_pData[q++];
        if (q >= m_Size) {
            q = 0;
            m_Phase = int32_t(PhaseMod(int64_t(m_Phase) + m_Size, m_Alignment));
        }
    }
    m_Seek = int32_t(q);
    Decode(type, local, out);
    return 0;
}

// Reads at a given position without alignment and without moving the buffer's own position. If the
// position is out of range `out` keeps its old value, which is why RValue_Free comes only after
// the range checks.
void IBuffer::Peek(int64_t position, int type, RValue* out)
{
    if (position < 0) return;
    const bool wrap = m_Type == eBuffer_Wrap;
    if (wrap) {
        if (m_Size <= 0) return;
        position %= m_Size;
    }
    if (type == eBuffer_String || type == eBuffer_Text) {
        // A position equal to the size is allowed for texts and gives an empty one.
        if (position > m_Size) return;
        const uint8_t* s = m_pData + position;
        const size_t left = size_t(m_Size - position);
        const void* zero = left ? std::memchr(s, 0, left) : nullptr;
        const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - s) : left;
        RValue_Free(out);
        SetText(out, s, length);
        return;
    }
    const int32_t w = Buffer_Sizeof(type);
    // The whole value must fit: with size 10, a 4-byte type is read at 6 but not at 7. Subtracting
    // the width on the right avoids overflow for a huge position.
    if (!wrap && position > int64_t(m_Size) - w) return;
    RValue_Free(out);
    if (w == 0) {
        SetReal(out, 0.0);
        return;
    }
    uint8_t local[8];
    int64_t q = position;
    for (int32_t i = 0; i < w; ++i) {
        local[i] = m_pData[q++];
        if (q >= m_Size) q = 0;
    }
    Decode(type, local, out);
}

// Writes at a given position without alignment, growth or a change of the buffer's own position. A
// value that cannot be encoded, or does not fit whole, is dropped without a report.
void IBuffer::Poke(int64_t position, int type, const RValue* value)
{
    if (position < 0 || type < 1 || type > 13) return;
    uint8_t local[8];
    const uint8_t* bytes;
    int64_t width;
    if (!Encode(type, value, local, &bytes, &width)) return;
    const bool wrap = m_Type == eBuffer_Wrap;
    if (wrap) {
        if (m_Size <= 0) return;
        position %= m_Size;
    }
    if (type == eBuffer_U8 || type == eBuffer_S8) {
        if (position >= m_Size) return;
        m_pData[position] = bytes[0];
        RaiseUsed(position + 1);
        return;
    }
    if (!wrap) {
        // The width of a string includes its zero, so "abc" needs four free bytes.
        if (position > int64_t(m_Size) - width) return;
        if (width) std::memcpy(m_pData + position, bytes, size_t(width));
        RaiseUsed(position + width);
        return;
    }
    int64_t q = position;
    for (int64_t i = 0; i < width; ++i) {
        m_pData[q++] = bytes[i];
        if (q >= m_Size) q = 0;
    }
    RaiseUsed(position + width);
}

// Base 0 counts from the start, 1 from the current position and 2 backwards from the end; any
// other base changes nothing. Answers the new position, or -2 when it would not fit 32 bits.
int32_t IBuffer::Seek(int base, int64_t offset)
{
    switch (base) {
    case 0:
        if (offset > INT32_MAX) return -2;
        // Not limited to the size. In a grow buffer of 10 bytes, a seek to 100 followed by a byte
        // write enlarges it to 160.
        m_Seek = offset > 0 ? int32_t(offset) : 0;
        // An absolute position starts a new stream at the start of the block, so the carried phase
        // is dropped.
        m_Phase = 0;
        break;
    case 1: {
        int64_t target = int64_t(m_Seek) + offset;
        if (m_Type == eBuffer_Wrap && m_Size > 0) {
            const int64_t a = m_Alignment;
            const int64_t step = m_Size % a;
            if (target < 0) {
                // Rounded up, so that the target becomes zero or more: with size 10, -3 needs one
                // lap and becomes 7, and -10 needs one and becomes 0. The phase goes back by the
                // same laps.
                const int64_t laps = (-target + m_Size - 1) / m_Size;
                m_Phase = int32_t(PhaseMod(m_Phase - (laps % a) * step, a));
                target += laps * m_Size;
            }
            if (target >= m_Size) {
                // With size 10 and alignment 4, a target of 23 is two laps: the position becomes 3
                // and the phase grows by 2 x 2 = 4, which is 0 modulo 4.
                const int64_t laps = target / m_Size;
                m_Phase = int32_t(PhaseMod(m_Phase + (laps % a) * step, a));
                target -= laps * m_Size;
            }
        } else {
            if (target > INT32_MAX) return -2;
            if (target < 0) target = 0;
        }
        m_Seek = int32_t(target);
        break;
    }
    case 2: {
        // An offset of 2 in a buffer of 10 gives 8. Negative offsets count as 0, and those beyond
        // the size stop at the start.
        int64_t back = offset > 0 ? offset : 0;
        if (back > m_Size) back = m_Size;
        m_Seek = int32_t(m_Size - back);
        m_Phase = 0;
        break;
    }
    default: break;
    }
    return m_Seek;
}

// ---- size ----

int32_t IBuffer::Resize(int64_t newSize)
{
    // Answers the used size on success and failure alike, so callers compare m_Size to learn
    // whether it worked.
    if (newSize < 0 || newSize > INT32_MAX) return m_UsedSize;
    // The new block is obtained before the old one is given up, so a failed allocation leaves the
    // buffer as it was. The block comes cleared, so the bytes after the kept ones are zero.
    void* block = NewBlock(newSize, m_Alignment);
    if (!block) return m_UsedSize;
    uint8_t* data = AlignUp(block, m_Alignment);
    const int64_t keep = newSize < m_Size ? newSize : m_Size;
    if (keep > 0 && m_pData) std::memcpy(data, m_pData, size_t(keep));
    // Pointers taken into the old block must not be used from here on. A block that was not owned
    // is left to its owner, and the buffer owns the new one.
    if (m_OwnsBlock && m_pBlock) MemoryManager_Free(m_pBlock);
    m_pBlock = block;
    m_pData = data;
    m_Size = int32_t(newSize);
    const int64_t blockSize = newSize + m_Alignment;
    m_BlockSize = blockSize > INT32_MAX ? INT32_MAX : int32_t(blockSize);
    m_OwnsBlock = true;
    // A position that no longer lies inside the block goes back to the start, not to the new end.
    if (m_Seek >= m_Size) {
        m_Seek = 0;
        m_Phase = 0;
    }
    // Used size reaches at least the position but not past the block: used 4, position 6 and a new
    // size of 8 give 6.
    int64_t used = m_UsedSize > m_Seek ? m_UsedSize : m_Seek;
    if (used > m_Size) used = m_Size;
    m_UsedSize = int32_t(used);
    return m_UsedSize;
}

// ---- byte helpers ----

int32_t IBuffer::ReadBytes(void* destination, int32_t elementSize, int32_t count)
{
    int64_t n = int64_t(elementSize) * count;
    if (n <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    // A wrap buffer delivers all n bytes, repeating its content if need be: with size 4 from
    // position 0, ten bytes come as 4, 4 and 2, and the position ends at 2. The phase is not
    // updated here.
    if (m_Type == eBuffer_Wrap && m_Size > 0) {
        int64_t p = PhaseMod(m_Seek, m_Size);
        int64_t left = n;
        while (left > 0) {
            const int64_t chunk = left < m_Size - p ? left : m_Size - p;
            std::memcpy(out, m_pData + p, size_t(chunk));
            out += chunk;
            left -= chunk;
            p += chunk;
            if (p >= m_Size) p = 0;
        }
        m_Seek = int32_t(p);
        return n > INT32_MAX ? INT32_MAX : int32_t(n);
    }
    const int64_t p = m_Seek < 0 ? 0 : m_Seek;
    if (p >= m_Size) return 0;
    // Reads what is left when less than n remains. The result counts bytes, not elements, so it
    // may end within an element.
    if (n > m_Size - p) n = m_Size - p;
    std::memcpy(out, m_pData + p, size_t(n));
    m_Seek = int32_t(p + n);
    return int32_t(n);
}

int32_t IBuffer::WriteBytes(const void* source, int32_t elementSize, int32_t count)
{
    int64_t n = int64_t(elementSize) * count;
    if (n <= 0) {
        // An empty write still counts everything before the position as used.
        RaiseUsed(m_Seek);
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (m_Type == eBuffer_Grow) {
        const int64_t end = int64_t(m_Seek) + n;
        if (end > INT32_MAX) return 0;
        // Grows to exactly the needed end, without the doubling of the typed writes, so many small
        // calls reallocate often.
        if (end > m_Size) Resize(end);
        if (end > m_Size) return 0;
    }
    if (m_Size <= 0) return 0;
    if (m_Type == eBuffer_Wrap) {
        int64_t p = PhaseMod(m_Seek, m_Size);
        int64_t left = n;
        while (left > 0) {
            const int64_t chunk = left < m_Size - p ? left : m_Size - p;
            std::memcpy(m_pData + p, in, size_t(chunk));
            in += chunk;
            left -= chunk;
            // Raised piece by piece: the piece that reaches the end marks the whole block as used.
            RaiseUsed(p + chunk);
            p += chunk;
            if (p >= m_Size) p = 0;
        }
        m_Seek = int32_t(p);
        return n > INT32_MAX ? INT32_MAX : int32_t(n);
    }
    if (m_Seek >= m_Size) return 0;
    // A write that does not fit is cut short and the stored byte count returned, where WriteRaw
    // would refuse it whole.
    if (n > m_Size - m_Seek) n = m_Size - m_Seek;
    std::memcpy(m_pData + m_Seek, in, size_t(n));
    m_Seek = int32_t(m_Seek + n);
    RaiseUsed(m_Seek);
    return int32_t(n);
}

char* IBuffer::ReadString()
{
    RValue scratch;
    // Null tells the caller that the read failed; a text comes back as a String_Dup copy, separate
    // from the buffer's bytes.
    if (Read(eBuffer_String, &scratch) != 0) return nullptr;
    const char* text = RValue_StringOrNull(&scratch);
    return text ? String_Dup(text) : nullptr;
}

int IBuffer::WriteString(const char* text)
{
    RValue scratch;
    // A null text is stored as the single character 4 and its zero, which keeps it distinct from
    // an empty text. ReadString gives that character back, not null.
    RValue_SetString(&scratch, text ? text : "\x04");
    return Write(eBuffer_String, &scratch);
}

// ---- Buffer_Fast ----

int Buffer_Fast::Write(int type, const RValue* value)
{
    // Fast buffers handle single bytes only: no alignment, no wrapping and no growth. Other types
    // answer -4 and a full buffer -2.
    if (type != eBuffer_U8) return -4;
    if (m_Seek >= m_Size) return -2;
    RaiseUsed(int64_t(m_Seek) + 1);
    m_pData[m_Seek++] = uint8_t(KZGI32(value, 0));
    return 0;
}

int Buffer_Fast::Read(int type, RValue* out)
{
    RValue_Free(out);
    SetReal(out, 0.0);
    if (type != eBuffer_U8) return -4;
    if (m_Seek >= m_Size) return -2;
    // Bytes come back as reals here, where the standard Read gives a 32-bit integer value.
    out->val = m_pData[m_Seek++];
    return 0;
}

void Buffer_Fast::Peek(int64_t position, int type, RValue* out)
{
    // `out` is replaced in every case, with 0 for a wrong type or position, unlike IBuffer::Peek,
    // which leaves it alone when out of range.
    RValue_Free(out);
    SetReal(out, 0.0);
    if (type == eBuffer_U8 && position >= 0 && position < m_Size) out->val = m_pData[position];
}

void Buffer_Fast::Poke(int64_t position, int type, const RValue* value)
{
    // Requests outside the buffer or of another type are dropped silently.
    if (type != eBuffer_U8 || position < 0 || position >= m_Size) return;
    m_pData[position] = uint8_t(KZGI32(value, 0));
    RaiseUsed(position + 1);
}
