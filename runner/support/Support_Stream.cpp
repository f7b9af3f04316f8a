// CStream: growable byte stream, hexadecimal text form and zlib decompression.
#include "runner/support/Support_Stream.h"

#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace {

// Holds bytes in one block with a single position that reads, writes and seeks share. Writes first
// pass Reserve, which grows the block or turns a borrowed view into an owned copy. The hexadecimal
// form covers the bytes before the position, and parsing such text replaces the block.
// Decompression sets up a temporary input stream, inflates it chunk by chunk into an empty output
// stream that grows as it is written, then trims the output's capacity to the data and rewinds it.
constexpr int kInflateChunk = 16384;

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// zlib's allocator: the runner's memory manager, cleared blocks; a size that would overflow is
// refused so zlib sees an ordinary allocation failure.
voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    // Both factors are widened before the multiplication: 65536 items of 65536 bytes would wrap to
    // 0 in 32 bits, while 64 bits hold every product of two 32-bit values.
    uint64_t bytes = static_cast<uint64_t>(items) * static_cast<uint64_t>(size);
    return MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
}

void ZFree(voidpf, voidpf p)
{
    MemoryManager_Free(p);
}

// Inflates the zlib stream at `input`'s position into `output`, the standard streaming pattern:
// chunks of at most 16 KB of input, each inflated into 16 KB pieces for as long as inflate fills a
// whole piece. Returns Z_OK (0) once the stream ended, else the zlib error code. Input that ends
// before the stream does is Z_DATA_ERROR.
int InflateInto(CStream& input, CStream& output)
{
    z_stream zs;
    // inflateInit reads next_in, avail_in and opaque as well as the two allocator hooks, so they
    // need defined values before the call.
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    int ret = inflateInit(&zs);
    if (ret != Z_OK) return ret;

    unsigned char in[kInflateChunk];
    unsigned char out[kInflateChunk];
    do {
        int got = input.ReadBytes(in, kInflateChunk);
        if (got <= 0) {
            // The break leads to the inflateEnd after the loop, so the zlib state is released on
            // this path too.
            ret = Z_DATA_ERROR;
            break;
        }
        zs.avail_in = static_cast<uInt>(got);
        zs.next_in = in;
        do {
            zs.avail_out = kInflateChunk;
            zs.next_out = out;
            // Z_BUF_ERROR is not among the fatal codes below. It only means that no progress was
            // possible, for example when the previous piece was filled exactly and no input is
            // left; the outer loop then fetches the next chunk.
            ret = inflate(&zs, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                inflateEnd(&zs);
                return ret;
            }
            // A chunk that expands to 40000 bytes gives pieces of 16384, 16384 and 7232; the last
            // leaves avail_out at 9152, which ends the inner loop.
            int produced = kInflateChunk - static_cast<int>(zs.avail_out);
            if (produced > 0 && output.WriteBytes(out, produced) != produced) {
                inflateEnd(&zs);
                return Z_ERRNO;
            }
        } while (zs.avail_out == 0);
    } while (ret != Z_STREAM_END);
    inflateEnd(&zs);
    return ret == Z_STREAM_END ? Z_OK : ret;
}

} // namespace

CStream::CStream(int64_t size)
{
    if (size > 0) {
        block = static_cast<uint8_t*>(KZ_ALLOC(static_cast<uint64_t>(size)));
        // The capacity stays 0 when the allocation fails, so a caller can detect failure by
        // comparing it with the size it asked for, as ZDecompress does.
        if (block) capacity = size;
    }
}

CStream::CStream(const void* bytes, int64_t size)
{
    if (bytes && size > 0) {
        notOwner = true;
        // Const is dropped only for storage: writes go through Reserve, which copies a view before
        // a byte changes. The viewed bytes must outlive their use here.
        block = static_cast<uint8_t*>(const_cast<void*>(bytes));
        capacity = size;
    }
}

CStream::~CStream()
{
    if (!notOwner && block) KZ_FREE(block);
    block = nullptr;
    capacity = 0;
}

int64_t CStream::Seek(int64_t offset, int origin)
{
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = position; break;
        case 2: base = capacity; break;
        default: return position;
    }
    int64_t target;
    // The capacity itself is a valid target: with 10 bytes, offset -3 from origin 2 gives 7 and
    // offset 0 gives 10, but offset 1 is refused.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > capacity) {
        g_pErrorConsole->Output("CStream::Seek - position %lld (origin %d) is outside the stream of %lld bytes\n",
                                static_cast<long long>(offset), origin, static_cast<long long>(capacity));
        return -1;
    }
    position = target;
    return position;
}

int CStream::ReadBytes(void* destination, int count)
{
    if (!destination || count <= 0) return 0;
    int64_t left = capacity - position;
    if (left <= 0) return 0;
    int n = (static_cast<int64_t>(count) < left) ? count : static_cast<int>(left);
    std::memcpy(destination, block + position, static_cast<size_t>(n));
    position += n;
    return n;
}

// Assembles the value byte by byte, so the result does not depend on the host's byte order. The
// bytes 78 56 34 12 (hexadecimal) give 0x12345678 for size 4; with only the first two left, the
// result is 0x5678 and the position moves by 2.
uint64_t CStream::ReadLittleEndian(int size)
{
    uint64_t value = 0;
    int64_t left = capacity - position;
    int n = (left < size) ? static_cast<int>(left) : size;
    for (int i = 0; i < n; ++i) value |= static_cast<uint64_t>(block[position + i]) << (8 * i);
    position += n;
    return value;
}

int32_t CStream::ReadInteger()
{
    if (position >= capacity) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(ReadLittleEndian(4)));
}

int64_t CStream::ReadInt64()
{
    if (position >= capacity) return 0;
    return static_cast<int64_t>(ReadLittleEndian(8));
}

double CStream::ReadDouble()
{
    if (position >= capacity) return 0.0;
    uint64_t bits = ReadLittleEndian(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The text's block holds only the bytes that are really there (plus the terminator), so a corrupt
// length can neither read past the stream nor ask for a huge block.
char* CStream::ReadString()
{
    int32_t length = static_cast<int32_t>(static_cast<uint32_t>(ReadLittleEndian(4)));
    if (length == 0) return nullptr;
    // A negative value needs bit 31, which comes from the fourth byte, so all four prefix bytes
    // were read and position - 4 below is the prefix's offset.
    if (length < 0) {
        g_pErrorConsole->Output("CStream::ReadString - invalid text length %d at offset %lld\n", length,
                                static_cast<long long>(position - 4));
        return nullptr;
    }
    int64_t left = capacity - position;
    int64_t n = (length < left) ? length : left;
    char* text = static_cast<char*>(KZ_CALLOC(static_cast<uint64_t>(n) + 1));
    if (!text) return nullptr;
    if (n > 0) std::memcpy(text, block + position, static_cast<size_t>(n));
    position += n;
    return text;
}

// Growth doubles the capacity (or fits the request when that is larger). A view is first copied
// into an owned block so that the bytes it looks at are never resized or written.
bool CStream::Reserve(int64_t needed)
{
    if (needed <= capacity - position && !notOwner) return true;
    int64_t want;
    if (__builtin_add_overflow(position, needed, &want)) return false;
    int64_t doubled = (capacity > std::numeric_limits<int64_t>::max() / 2) ? std::numeric_limits<int64_t>::max()
                                                                         : capacity * 2;
    // With capacity 10 and position 8, a request for 5 bytes needs 13 and gets 20, while a request
    // for 15 needs 23 and gets 23. A view that already has room keeps its capacity.
    int64_t newCapacity = (needed <= capacity - position) ? capacity : (doubled > want ? doubled : want);
    if (newCapacity <= 0) return false;
    uint8_t* grown;
    if (notOwner) {
        grown = static_cast<uint8_t*>(KZ_ALLOC(static_cast<uint64_t>(newCapacity)));
        if (!grown) return false;
        // The whole capacity is copied, not just the bytes before the position, because the bytes
        // after it remain readable.
        if (capacity > 0) std::memcpy(grown, block, static_cast<size_t>(capacity));
        notOwner = false;
    } else {
        grown = static_cast<uint8_t*>(KZ_REALLOC(block, static_cast<uint64_t>(newCapacity)));
        if (!grown) return false;
    }
    block = grown;
    capacity = newCapacity;
    return true;
}

int CStream::WriteBytes(const void* source, int count)
{
    if (!source || count <= 0) return 0;
    if (!Reserve(count)) return 0;
    // Reserve may have moved the block, so source must not point into this stream's own block.
    std::memcpy(block + position, source, static_cast<size_t>(count));
    position += count;
    return count;
}

void CStream::WriteLittleEndian(uint64_t value, int size)
{
    if (!Reserve(size)) return;
    for (int i = 0; i < size; ++i) block[position + i] = static_cast<uint8_t>(value >> (8 * i));
    position += size;
}

void CStream::WriteInteger(int32_t value)
{
    WriteLittleEndian(static_cast<uint32_t>(value), 4);
}

void CStream::WriteInt64(int64_t value)
{
    WriteLittleEndian(static_cast<uint64_t>(value), 8);
}

void CStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(bits, 8);
}

void CStream::WriteString(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    // The prefix is a signed 32-bit value and ReadString rejects negative ones, so a longer text
    // is refused before anything is written.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        g_pErrorConsole->Output("CStream::WriteString - text of %zu bytes is too long for a text field\n", length);
        return;
    }
    WriteInteger(static_cast<int32_t>(length));
    if (length > 0) WriteBytes(text, static_cast<int>(length));
}

char* CStream::ToHexString() const
{
    // The position, not the capacity, is the end, since doubling can leave unwritten bytes behind
    // it. A stream rewound to 0 therefore gives null.
    if (position <= 0) return nullptr;
    static const char digits[] = "0123456789ABCDEF";
    char* text = static_cast<char*>(KZ_CALLOC(static_cast<uint64_t>(position) * 2 + 1));
    if (!text) return nullptr;
    for (int64_t i = 0; i < position; ++i) {
        text[2 * i] = digits[block[i] >> 4];
        text[2 * i + 1] = digits[block[i] & 0xF];
    }
    return text;
}

void CStream::FromHexString(const char* text)
{
    if (!text || !text[0]) return;
    int64_t pairs = 0;
    while (HexDigitValue(text[2 * pairs]) >= 0 && HexDigitValue(text[2 * pairs + 1]) >= 0) ++pairs;

    uint8_t* bytes = nullptr;
    // Non-empty text without a leading pair, such as "G1", leaves bytes null and so empties the
    // stream. "4A6" gives the single byte 0x4A, as the odd digit is dropped.
    if (pairs > 0) {
        bytes = static_cast<uint8_t*>(KZ_ALLOC(static_cast<uint64_t>(pairs)));
        if (!bytes) {
            g_pErrorConsole->Output("CStream::FromHexString - no memory for %lld bytes\n", static_cast<long long>(pairs));
            return;
        }
        for (int64_t i = 0; i < pairs; ++i)
            bytes[i] = static_cast<uint8_t>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
    }
    // The old block is released only now, so a failed allocation above leaves the stream as it
    // was.
    if (!notOwner && block) KZ_FREE(block);
    notOwner = false;
    block = bytes;
    capacity = pairs;
    position = 0;
}

// Every length is checked against the bytes the source really holds before a view is made over
// them; corrupt or truncated data gives null and a line on the error console.
CStream* CStream::ZDecompress(CStream* source)
{
    if (!source) return nullptr;
    const int64_t start = source->position;
    uint32_t length = 0;
    if (source->position < source->capacity) length = static_cast<uint32_t>(source->ReadLittleEndian(4));

    CStream* input;
    if (length != 0) {
        int64_t left = source->capacity - source->position;
        if (static_cast<int64_t>(length) > left) {
            g_pErrorConsole->Output("ZDecompressStream: compressed length %u at offset %lld runs past the %lld bytes left\n",
                                    length, static_cast<long long>(start), static_cast<long long>(left));
            source->position = start;
            return nullptr;
        }
        // The view shares the source's bytes, so the source's block must stay in place until input
        // is deleted. The source moves past the compressed bytes here and stays there even if
        // inflation then fails.
        input = new CStream(source->block + source->position, static_cast<int64_t>(length));
        source->position += length;
    } else {
        input = new CStream(source->capacity);
        if (input->capacity != source->capacity) {
            g_pErrorConsole->Output("ZDecompressStream: no memory for a copy of %lld bytes\n",
                                    static_cast<long long>(source->capacity));
            delete input;
            source->position = start;
            return nullptr;
        }
        if (source->capacity > 0) std::memcpy(input->block, source->block, static_cast<size_t>(source->capacity));
        source->position = source->capacity;
    }

    g_pErrorConsole->Output("ZDecompressStream %d\n", static_cast<int>(length));
    CStream* output = new CStream(0);
    int ret = InflateInto(*input, *output);
    delete input;
    if (ret != Z_OK) {
        g_pErrorConsole->Output("ZDecompressStream: corrupt compressed data (zlib error %d)\n", ret);
        delete output;
        return nullptr;
    }
    g_pErrorConsole->Output("Done ZDecompressStream\n");
    // The capacity becomes the decompressed size, so readers stop at the real end of the data.
    output->capacity = output->position;
    // Rewinding must come after the capacity is taken from the position. For 20000 decompressed
    // bytes the block grows to 16384 and then 32768, and the capacity is cut to 20000.
    output->position = 0;
    return output;
}
