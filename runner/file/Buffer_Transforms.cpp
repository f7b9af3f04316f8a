// The buffer operations that move a buffer's bytes to or from something else: files in the save
// area or the bundle, base64 text, digests, zlib streams and surface pixels.
//
// Two range rules decide which bytes an operation covers:
//   used range (offset, size): against the used size u; the offset clamped to 0..u-1, a negative
//     size reaching the end of the used bytes, the size clipped to u - offset; never wraps;
//   full range (offset, size): against the size s; a negative size means s; in a wrap buffer the
//     offset is brought into 0..s-1 and the range continues at 0 as often as its size asks, in
//     other buffers the offset is clamped to 0..s-1 and the size clipped to s - offset.
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferCrc.h"
#include "runner/buffer/BufferServices.h"
#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/Base64.h"
#include "runner/platform/Digest.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

namespace {

void UsedRange(const IBuffer& b, int32_t offset, int32_t size, int64_t* start, int64_t* length)
{
    const int64_t u = b.m_UsedSize;
    int64_t o = offset;
    if (o > u - 1) o = u - 1;
    if (o < 0) o = 0;
    int64_t n = size < 0 ? u - o : size;
    if (n > u - o) n = u - o;
    if (n < 0) n = 0;
    *start = o;
    *length = n;
}

// Calls fn(bytes, length) for each contiguous piece of the full range.
template <class Fn>
void ForFullRange(const IBuffer& b, int32_t offset, int32_t size, Fn fn)
{
    const int64_t s = b.m_Size;
    if (s <= 0) return;
    int64_t n = size < 0 ? s : size;
    int64_t o = offset;
    if (b.m_Type == eBuffer_Wrap) {
        o %= s;
        if (o < 0) o += s;
        while (n > 0) {
            const int64_t chunk = n < s - o ? n : s - o;
            fn(b.m_pData + o, chunk);
            n -= chunk;
            o = 0;
        }
        return;
    }
    if (o < 0) o = 0;
    if (o > s - 1) o = s - 1;
    if (n > s - o) n = s - o;
    if (n > 0) fn(b.m_pData + o, n);
}

void* Alloc(uint64_t n) { return MemoryManager_Alloc(n, __FILE__, __LINE__, false); }

// Largest inflated output: a buffer's size is 32-bit.
constexpr uint64_t kMaxInflated = uint64_t(INT32_MAX);

}  // namespace

bool IBuffer::Save(const char* name, int32_t offset, int32_t size)
{
    int64_t start, length;
    UsedRange(*this, offset, size, &start, &length);
    // The bytes go to the file straight from the buffer: the write is whole or not at all.
    return File_SaveToSaveArea(name, length ? m_pData + start : m_pData, int32_t(length));
}

int IBuffer::Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset)
{
    if (!name) return 0;
    if (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return 0;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (File_ExistsInSaveArea(name)) bytes = File_LoadFromSaveArea(name, &length);
    else if (File_ExistsInBundle(name)) bytes = File_LoadFromBundle(name, &length);
    if (!bytes) return 0;
    if (length > 0) {
        // The copy rules of Buffer_CopyFromMemory are exactly the load's: the source clamped and
        // clipped, a grow buffer grown to the end, a wrap buffer wrapped, any other clipped.
        Buffer_CopyFromMemory(this, bytes, length, sourceOffset, size, destinationOffset, m_Type == eBuffer_Grow,
                              m_Type == eBuffer_Wrap, false);
    }
    MemoryManager_Free(bytes);
    return 1;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    int64_t start, length;
    UsedRange(*this, offset, size, &start, &length);
    const int64_t room = (length + 2) / 3 * 4 + 1;
    // A range of more than about 1.6 GB has a text longer than a string can be (and longer than
    // the encoder can be told it may write): the empty string, without reading the range.
    if (room > INT32_MAX) {
        RValue_SetString(out, "");
        return;
    }
    char* text = static_cast<char*>(Alloc(uint64_t(room)));
    if (!text) {
        RValue_SetString(out, "");
        return;
    }
    if (length == 0) text[0] = '\0';
    else Base64_Encode(m_pData + start, int(length), text, int(room));
    RValue_SetStringAdopt(out, text, uint32_t(std::strlen(text)));
}

int IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t size)
{
    if (!text) return 0;
    const int decoded = Base64_DecodedLength(text);
    if (decoded <= 0) return 0;
    uint8_t* bytes = static_cast<uint8_t*>(Alloc(uint64_t(decoded)));
    if (!bytes) return 0;
    // A text whose length promises bytes can still stop at its first character (outside the
    // alphabet, or '='): nothing decoded then, which the callers must see as a failure (the
    // decoding built-in gives no buffer back), whereas a copy that places nothing still counts.
    const int got = Base64_Decode(text, bytes, decoded);
    if (got > 0)
        Buffer_CopyFromMemory(this, bytes, got, 0, size, destinationOffset, m_Type == eBuffer_Grow,
                              m_Type == eBuffer_Wrap, false);
    MemoryManager_Free(bytes);
    return got > 0 ? 1 : 0;
}

void IBuffer::Md5(RValue* out, int32_t offset, int32_t size)
{
    if (m_Size == 0) return;
    MD5Context c;
    MD5_Init(&c);
    ForFullRange(*this, offset, size, [&](const uint8_t* p, int64_t n) { MD5_Update(&c, p, size_t(n)); });
    MD5_Final(&c);
    char hex[33];
    MD5_ToHex(&c, hex);
    RValue_SetString(out, hex);
}

void IBuffer::Sha1(RValue* out, int32_t offset, int32_t size)
{
    SHA1Context c;
    SHA1_Reset(&c);
    ForFullRange(*this, offset, size, [&](const uint8_t* p, int64_t n) { SHA1_Input(&c, p, size_t(n)); });
    char hex[41];
    if (!SHA1_Result(&c)) hex[0] = '\0';
    else SHA1_ToHex(&c, hex);
    RValue_SetString(out, hex);
}

void IBuffer::Crc32(RValue* out, int32_t offset, int32_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    ForFullRange(*this, offset, size, [&](const uint8_t* p, int64_t n) { crc = Buffer_Crc32Update(crc, p, n); });
    RValue_SetReal(out, double(crc));
}

uint8_t* IBuffer::Compress(int32_t offset, int32_t size, int32_t* outLength)
{
    if (outLength) *outLength = 0;
    int64_t start, length;
    UsedRange(*this, offset, size, &start, &length);
    if (length <= 0) return nullptr;
    uLongf bound = compressBound(uLong(length));
    uint8_t* block = static_cast<uint8_t*>(Alloc(bound));
    if (!block) return nullptr;
    if (compress(block, &bound, m_pData + start, uLong(length)) != Z_OK || bound > uLongf(INT32_MAX)) {
        MemoryManager_Free(block);
        return nullptr;
    }
    uint8_t* shrunk = static_cast<uint8_t*>(MemoryManager_Realloc(block, bound, __FILE__, __LINE__));
    if (shrunk) block = shrunk;
    if (outLength) *outLength = int32_t(bound);
    return block;
}

uint8_t* IBuffer::Decompress(int32_t* outLength)
{
    if (outLength) *outLength = 0;
    if (!m_pData || m_UsedSize <= 0) return nullptr;
    z_stream zs{};
    zs.next_in = m_pData;
    zs.avail_in = uInt(m_UsedSize);
    const int init = inflateInit(&zs);
    if (init != Z_OK) {
        KZ_DEBUG_PRINTF("inflateInit failed with error:%d\n", init);
        return nullptr;
    }
    const uint64_t step = uint64_t(m_UsedSize) * 2 > 8192 ? uint64_t(m_UsedSize) * 2 : 8192;
    uint64_t capacity = step;
    uint8_t* block = static_cast<uint8_t*>(Alloc(capacity));
    int ret = block ? Z_OK : Z_MEM_ERROR;
    const char* why = nullptr;
    while (block) {
        zs.next_out = block + zs.total_out;
        zs.avail_out = uInt(capacity - zs.total_out);
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret == Z_STREAM_END || (ret != Z_OK)) break;
        if (zs.avail_out == 0) {
            // The output grows by the starting amount each time; a stream that claims more than a
            // buffer can hold is refused before the memory is taken.
            if (capacity + step > kMaxInflated) {
                ret = Z_BUF_ERROR;
                why = "output larger than a buffer can hold";
                break;
            }
            uint8_t* grown = static_cast<uint8_t*>(MemoryManager_Realloc(block, capacity + step, __FILE__, __LINE__));
            if (!grown) {
                ret = Z_MEM_ERROR;
                break;
            }
            block = grown;
            capacity += step;
        }
    }
    if (ret == Z_STREAM_END && zs.total_out <= kMaxInflated) {
        inflateEnd(&zs);
        if (outLength) *outLength = int32_t(zs.total_out);
        return block;
    }
    if (!why) why = zs.msg ? zs.msg : "";
    KZ_DEBUG_PRINTF("inflate failed with error:%d %s\n", ret, why);
    inflateEnd(&zs);
    MemoryManager_Free(block);
    return nullptr;
}

// ---- surfaces ----

void IBuffer::GetSurface(int32_t surface)
{
    const BufferSurfaceServices& s = Buffer_GetSurfaceServices();
    int32_t w = 0, h = 0, b = 0;
    if (!Buffer_SurfaceExists(surface) || !s.colourFormat || !s.readColour || !s.colourFormat(surface, &w, &h, &b))
        return;
    const int64_t row = int64_t(w) * b;
    const int64_t total = row * h;
    if (w <= 0 || h <= 0 || b <= 0 || total > INT32_MAX) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(total));
    if (!s.readColour(surface, pixels.data(), pixels.size())) return;
    for (int32_t y = 0; y < h; ++y)
        if (WriteRaw(eBuffer_U8, pixels.data() + int64_t(y) * row, int32_t(row)) != 0) break;
}

bool IBuffer::GetSurfaceDepth(int32_t surface)
{
    const BufferSurfaceServices& s = Buffer_GetSurfaceServices();
    int32_t w = 0, h = 0, b = 0;
    if (!Buffer_SurfaceExists(surface) || !s.depthFormat || !s.readDepth || !s.depthFormat(surface, &w, &h, &b))
        return false;
    const int64_t row = int64_t(w) * b;
    const int64_t total = row * h;
    if (w <= 0 || h <= 0 || b <= 0 || total > INT32_MAX) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(total));
    if (!s.readDepth(surface, pixels.data(), pixels.size())) return false;
    for (int32_t y = 0; y < h; ++y)
        if (WriteRaw(eBuffer_U8, pixels.data() + int64_t(y) * row, int32_t(row)) != 0) break;
    return true;
}

void IBuffer::SetSurface(int32_t surface, int32_t offset)
{
    const BufferSurfaceServices& s = Buffer_GetSurfaceServices();
    int32_t w = 0, h = 0, b = 0;
    if (offset < 0 || !Buffer_SurfaceExists(surface) || !s.colourFormat || !s.writeColour ||
        !s.colourFormat(surface, &w, &h, &b))
        return;
    // The pixel count is formed in 64 bits: w x h x b of a large surface passes 32 bits.
    const int64_t total = int64_t(w) * h * b;
    if (w <= 0 || h <= 0 || b <= 0 || int64_t(offset) + total > m_Size) return;
    s.writeColour(surface, m_pData + offset, size_t(total));
}

bool IBuffer::SetSurfaceDepth(int32_t surface, int32_t offset)
{
    const BufferSurfaceServices& s = Buffer_GetSurfaceServices();
    int32_t w = 0, h = 0, b = 0;
    if (offset < 0 || !Buffer_SurfaceExists(surface) || !s.depthFormat || !s.writeDepth ||
        !s.depthFormat(surface, &w, &h, &b))
        return false;
    const int64_t total = int64_t(w) * h * b;
    if (w <= 0 || h <= 0 || b <= 0 || int64_t(offset) + total > m_Size) return false;
    return s.writeDepth(surface, m_pData + offset, size_t(total));
}
