// A cursor over bytes read in place: the readers of a snapshot held in a buffer whose typed reads
// take their bytes straight from the block (IBuffer::ReadsInPlace) walk it with a position of their
// own instead of one typed read per field, and hand the position back to the buffer when they are
// done (or before they pass the rest to a typed reader).
//
// Every take is checked against the end: a take of n bytes that are not all there fails and moves
// nothing, so a reader never looks past the block whatever the counts in it say. Everything is
// inline: a take costs a compare and an add, as a reader's own position did.
#pragma once
#include <cstdint>
#include <cstring>

#include "runner/buffer/IBuffer.h"

struct ByteCursor {
    const uint8_t* data = nullptr;
    int64_t size = 0;  // the end: the buffer's size, as the typed reads count it
    int64_t pos = 0;

    // Over the buffer from its position; false (the cursor left empty) when its reads do not take
    // their bytes in place.
    bool Open(const IBuffer* b)
    {
        if (!b->ReadsInPlace() || b->Tell() < 0) return false;
        data = b->Data();
        size = b->Size();
        pos = b->Tell();
        return true;
    }
    // The buffer's position set to the cursor's.
    void Close(IBuffer* b) const { b->Seek(0, pos); }
    // Takes the position from the buffer again (after a typed reader moved it).
    void Resync(const IBuffer* b) { pos = b->Tell(); }

    int64_t Left() const { return size - pos; }
    // Whether n more bytes are there (n < 0 never is).
    bool Has(int64_t n) const { return uint64_t(n) <= uint64_t(size - pos); }
    const uint8_t* Here() const { return data + pos; }
    // The next n bytes, moved past; null (nothing moved) when they are not all there.
    const uint8_t* Take(int64_t n)
    {
        if (!Has(n)) return nullptr;
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    // Little-endian words: false (nothing moved) past the end. (Checked with Has, not through
    // Take's pointer, so that no test of the pointer follows the bounds check.)
    bool U32(uint32_t* out) { return Words(out, 1); }
    bool S32(int32_t* out)
    {
        if (!Has(4)) return false;
        std::memcpy(out, data + pos, 4);
        pos += 4;
        return true;
    }
    // n consecutive 4-byte words into out.
    bool Words(uint32_t* out, int64_t n)
    {
        if (!Has(4 * n)) return false;
        std::memcpy(out, data + pos, size_t(4 * n));
        pos += 4 * n;
        return true;
    }

    enum TextResult { kText = 0, kTextEnds = 1, kTextUnterminated = 2 };
    // The zero-terminated text at the position, moved past with its zero; *text and *length (bytes
    // before the zero) set on kText. kTextEnds: nothing left; kTextUnterminated: no zero before the
    // end. Nothing moves unless it succeeds.
    TextResult Text(const char** text, size_t* length)
    {
        if (pos >= size) return kTextEnds;
        const uint8_t* from = data + pos;
        const void* zero = std::memchr(from, 0, size_t(size - pos));
        if (!zero) return kTextUnterminated;
        const size_t n = size_t(static_cast<const uint8_t*>(zero) - from);
        pos += int64_t(n) + 1;
        *text = reinterpret_cast<const char*>(from);
        *length = n;
        return kText;
    }
};
