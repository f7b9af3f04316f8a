// Copies between buffers and memory, and the fill of a range with one value.
#include <climits>
#include <cstring>
#include <numeric>

#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"

namespace {

inline int64_t Mod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// The shared walk of both copy helpers once offsets and length are settled: chunks bounded by
// both ends, each side wrapping to 0 at its length. `raise` is called with the end of each chunk.
template <class Raise>
int64_t CopyChunks(uint8_t* dst, int64_t dstLength, int64_t d, const uint8_t* src, int64_t srcLength, int64_t s,
                   int64_t n, Raise raise)
{
    // A run longer than the destination writes over itself: only its last dstLength bytes stay.
    // When the two areas are apart the walk starts there (d and s moved on by the bytes skipped,
    // the destination's end reached as the whole walk would reach it), so a copy of 2^31 bytes
    // into a ring of a few bytes costs a few chunks rather than 2^31 of them.
    if (n > dstLength && (dst + dstLength <= src || src + srcLength <= dst)) {
        const int64_t skip = n - dstLength;
        d = (d + skip) % dstLength;
        s = (s + skip) % srcLength;
        n = dstLength;
        raise(dstLength);
    }
    while (n > 0) {
        int64_t chunk = n;
        if (chunk > dstLength - d) chunk = dstLength - d;
        if (chunk > srcLength - s) chunk = srcLength - s;
        if (chunk <= 0) break;
        std::memmove(dst + d, src + s, size_t(chunk));
        raise(d + chunk);
        n -= chunk;
        d = (d + chunk) % dstLength;
        s = (s + chunk) % srcLength;
    }
    return d;
}

// Source side of the copy rules: offset and length for a source that wraps or not. Returns false
// when it does not wrap after all.
bool SettleSource(int64_t sourceLength, int64_t* offset, int64_t* n, bool wraps)
{
    if (wraps) {
        *offset = Mod(*offset, sourceLength);
        if (*offset + *n <= sourceLength) wraps = false;
    } else {
        if (*offset < 0) *offset = 0;
        if (*offset > sourceLength - 1) *offset = sourceLength - 1;
        if (*n > sourceLength - *offset) *n = sourceLength - *offset;
    }
    return wraps;
}

}  // namespace

int32_t Buffer_CopyFromMemory(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset,
                              int32_t size, int32_t destinationOffset, bool mayGrow, bool destinationWraps,
                              bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    int64_t s = sourceOffset;
    sourceWraps = SettleSource(sourceLength, &s, &n, sourceWraps);
    int64_t d = destinationOffset > 0 ? destinationOffset : 0;
    if (mayGrow && destination->m_Type == eBuffer_Grow) {
        if (d + n > INT32_MAX) return -1;
        if (d + n > destination->m_Size) destination->Resize(d + n);
        if (d + n > destination->m_Size) return -1;
        destinationWraps = false;
    } else {
        const int64_t size0 = destination->m_Size;
        if (size0 < 1) return -1;
        if (destinationWraps) {
            d = Mod(destinationOffset, size0);
            if (d + n <= size0) destinationWraps = false;
        } else {
            if (d >= size0) return -1;
            if (n > size0 - d) n = size0 - d;
        }
    }
    uint8_t* dst = destination->m_pData;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (!destinationWraps && !sourceWraps) {
        if (n > 0) std::memmove(dst + d, src + s, size_t(n));
        destination->RaiseUsed(d + n);
        return int32_t(d + n);
    }
    return int32_t(CopyChunks(dst, destination->m_Size, d, src, sourceLength, s, n,
                              [&](int64_t end) { destination->RaiseUsed(end); }));
}

int32_t Buffer_CopyMemoryWrapped(void* destination, int32_t destinationLength, const void* source,
                                 int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                 bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1 || destinationLength < 1) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    int64_t s = sourceOffset;
    sourceWraps = SettleSource(sourceLength, &s, &n, sourceWraps);
    int64_t d;
    if (destinationWraps) {
        d = Mod(destinationOffset, destinationLength);
        if (d + n <= destinationLength) destinationWraps = false;
    } else {
        d = destinationOffset > 0 ? destinationOffset : 0;
        if (d >= destinationLength) return -1;
        if (n > destinationLength - d) n = destinationLength - d;
    }
    uint8_t* dst = static_cast<uint8_t*>(destination);
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (!destinationWraps && !sourceWraps) {
        if (n > 0) std::memmove(dst + d, src + s, size_t(n));
        return int32_t(d + n);
    }
    return int32_t(CopyChunks(dst, destinationLength, d, src, sourceLength, s, n, [](int64_t) {}));
}

void IBuffer::CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset,
                     bool usedRangeCheck)
{
    if (usedRangeCheck) {
        const int64_t start = sourceOffset < m_UsedSize ? sourceOffset : m_UsedSize;
        const int64_t left = int64_t(m_UsedSize) - start;
        if ((size < left ? int64_t(size) : left) == 0) return;
    }
    if (!destination) return;
    Buffer_CopyFromMemory(destination, m_pData, m_Size, sourceOffset, size, destinationOffset,
                          destination->m_Type == eBuffer_Grow, destination->m_Type == eBuffer_Wrap,
                          m_Type == eBuffer_Wrap);
}

// Fill: a walk over the range that alternates a value and a gap. Positions are counted from the
// start of the range (`pos` below runs unwrapped) and taken modulo the size in a wrap buffer.
void IBuffer::Fill(int32_t offset, int32_t size, int type, const RValue* value, int32_t stride, bool zeroGaps)
{
    if (m_Size <= 0 || type < 1 || type > 13) return;
    uint8_t local[8];
    const uint8_t* bytes;
    int64_t w;
    if (!Encode(type, value, local, &bytes, &w)) return;
    const bool wrap = m_Type == eBuffer_Wrap;
    int64_t length = size < 0 ? m_Size : size;
    int64_t start = offset;
    if (wrap) {
        start = Mod(start, m_Size);
    } else {
        if (start < 0 || start >= m_Size) return;
        if (length > m_Size - start) length = m_Size - start;
    }
    if (stride > 0 && w > stride) w = stride;
    const int64_t end = start + length;
    const int64_t a = m_Alignment;
    // The next placement position at or after `q`.
    auto placementAtOrAfter = [&](int64_t q) -> int64_t {
        if (stride > 0) {
            const int64_t k = (q - start + stride - 1) / stride;
            return start + k * stride;
        }
        return (q + a - 1) / a * a;
    };
    // Writes `n` bytes at unwrapped position q: the value, zeros when `src` is null, nothing when
    // `write` is clear; the used size is raised to their end either way.
    auto put = [&](int64_t q, const uint8_t* src, int64_t n, bool write) {
        if (!wrap) {
            if (write && src) std::memcpy(m_pData + q, src, size_t(n));
            else if (write) std::memset(m_pData + q, 0, size_t(n));
            RaiseUsed(q + n);
            return;
        }
        int64_t p = q % m_Size;
        bool wrapped = false;
        for (int64_t left = n; left > 0;) {
            const int64_t chunk = left < m_Size - p ? left : m_Size - p;
            if (write && src) {
                std::memcpy(m_pData + p, src, size_t(chunk));
                src += chunk;
            } else if (write) {
                std::memset(m_pData + p, 0, size_t(chunk));
            }
            left -= chunk;
            p += chunk;
            if (p >= m_Size && left > 0) {
                p = 0;
                wrapped = true;
            }
        }
        RaiseUsed(wrapped ? m_Size : p);
    };
    if (w == 0) {
        // Values of no width leave only gaps: the whole range is one.
        put(start, nullptr, length, zeroGaps);
        return;
    }
    // Each step places a value (at a placement position) or the gap up to the next one, while at
    // least w bytes of the range are left; a gap cut by the end of the range covers the rest.
    int64_t pos = start;
    bool atValue = placementAtOrAfter(pos) == pos;
    // A wrap buffer's range may pass its end many times. Values start every `period` bytes (the
    // stride, or the width rounded up to the alignment), so the walk repeats itself every
    // lcm(period, size) bytes (the same values and gaps at the same places), and a stretch of that
    // length covers every place it writes to: whole repeats can be skipped as long as one full
    // repeat is still walked before the end's own cut, and the bytes and the used size come out as
    // the whole walk leaves them.
    if (wrap) {
        const int64_t period = stride > 0 ? stride : (w + a - 1) / a * a;
        const int64_t lap = period / std::gcd(period, int64_t(m_Size)) * m_Size;
        if (lap < end - pos) {  // (a lap can reach 2^62; the range is below 2^31)
            const int64_t keep = lap + period + w;
            if (end - pos > keep + lap) pos += (end - pos - keep) / lap * lap;
        }
    }
    while (pos < end && end - pos >= w) {
        if (atValue) {
            put(pos, bytes, w, true);
            pos += w;
            atValue = false;
            continue;
        }
        int64_t next = placementAtOrAfter(pos);
        if (next > end) next = end;
        if (next > pos) put(pos, nullptr, next - pos, zeroGaps);
        pos = next;
        atValue = true;
    }
}
