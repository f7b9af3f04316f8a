// CStream: the runner's small growable byte stream.
//
// A block of bytes with a read/write position: little-endian 32/64-bit integers, doubles and
// length-prefixed texts (a signed 32-bit length, then the bytes, no terminator), conversion to and
// from upper-case hexadecimal text, and zlib decompression of a length-prefixed block. The
// data-structure text serialisers and the sprite decoder's compressed alpha channels use it.
//
// Invariant: 0 <= position <= capacity at all times; every read is bounded by the capacity, so no
// input can make a read leave the block. Texts and streams handed out are owned by the caller:
// free texts with KZ_FREE and streams with delete.
//
// A stream is used by one thread at a time; there is no lock.
#pragma once
#include <cstdint>

class CStream {
public:
    // A stream of `size` bytes (uninitialised) at position 0 that owns its block; no block when
    // size <= 0.
    explicit CStream(int64_t size = 0);
    // A view over bytes owned by someone else (notOwner): reads never free or resize them. A write
    // or FromHexString that needs more room first copies them into a block of the stream's own.
    CStream(const void* bytes, int64_t size);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // The capacity: the size of the block, which is also the end for reading.
    int64_t GetSize() const { return capacity; }
    int64_t GetPosition() const { return position; }
    const uint8_t* GetBuffer() const { return block; }
    bool IsView() const { return notOwner; }

    // Origin 0 sets position = offset, 1 adds offset, 2 sets capacity + offset; any other origin
    // changes nothing. Returns the new position. A target outside [0, capacity] is refused: the
    // position stays and the result is -1.
    int64_t Seek(int64_t offset, int origin);

    // Copies min(count, bytes left) bytes to `destination` and advances; 0 for a null destination,
    // a count <= 0 or no bytes left.
    int ReadBytes(void* destination, int count);
    // The value at the position; bytes beyond the end count as 0. When the position is at the end:
    // 0 and no change. The position advances by the field size, but never past the end.
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadDouble();
    // A text field as a new zero-terminated block (KZ_FREE), or null for the length 0. A length
    // prefix cut by the end takes only the bytes left as its low bytes. A body cut by the end gives
    // the bytes that are there. A negative length is corrupt data: it is reported on the error
    // console and gives null, with the position just after the length.
    char* ReadString();

    // Copies `count` bytes at the position, growing as needed; returns count, or 0 for a null
    // source, count <= 0, or when the stream could not grow.
    int WriteBytes(const void* source, int count);
    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // The 32-bit byte length (0 for null), then the bytes.
    void WriteString(const char* text);

    // The first `position` bytes as upper-case hexadecimal, high nibble first, in a new
    // zero-terminated block (KZ_FREE); null when nothing was written.
    char* ToHexString() const;
    // Replaces the content with the bytes of the leading complete pairs of hexadecimal digits
    // (either case) and sets the position to 0. An empty or null text changes nothing.
    void FromHexString(const char* text);

    // Decompresses the block at the source's position: a u32 length L, then L bytes of one zlib
    // stream; with L = 0 (or no room for a length) the source's whole content is the zlib stream.
    // Returns a new stream at position 0 whose capacity is the decompressed size, or null on
    // corrupt data (reported on the error console). A length that runs past the source's end is
    // corrupt data and leaves the source's position unchanged.
    static CStream* ZDecompress(CStream* source);

private:
    // Makes room for `needed` more bytes at the position: the new capacity is the larger of twice
    // the old one and position + needed. Turns a view into an owned copy first. False on failure.
    bool Reserve(int64_t needed);
    // Reads up to `size` bytes (<= 8) at the position into a zeroed little-endian value.
    uint64_t ReadLittleEndian(int size);
    void WriteLittleEndian(uint64_t value, int size);

    bool notOwner = false;
    int64_t capacity = 0;
    int64_t position = 0;
    uint8_t* block = nullptr;
};
