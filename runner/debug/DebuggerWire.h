// runner/debug: the debug tools. This file: the byte readers and writers of the remote debugger's
// packets, shared by the files that answer its commands. Little-endian throughout.
//
// A request is read through DbgReader, which never reads past the packet: a value that would
// cross its end reads as zero and marks the reader short, so a loop over a count the request
// gives ends as soon as the bytes do. Replies grow in a plain byte vector.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RValue;

struct DbgReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool isShort = false;

    DbgReader(const uint8_t* d, size_t n) : data(d), size(n) {}
    size_t Left() const { return size - at; }
    // `n` bytes at the read position (advanced past them), or null (and short) when fewer are left.
    const uint8_t* Take(size_t n)
    {
        if (isShort || n > Left()) {
            isShort = true;
            at = size;
            return nullptr;
        }
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        if (!p) return 0;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64()
    {
        const uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    double F64()
    {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // A debugger string: u32 length + 1, the text and its zero byte. False (and short) when the
    // length runs past the packet or is 0; the text stops at its first zero byte.
    bool String(std::string* out)
    {
        const uint32_t n = U32();
        if (isShort || n == 0 || n > Left()) {
            isShort = true;
            at = size;
            return false;
        }
        const char* p = reinterpret_cast<const char*>(data + at);
        out->assign(p, strnlen(p, n - 1));
        at += n;
        return true;
    }
};

struct DbgWriter {
    std::vector<uint8_t>& out;

    size_t Size() const { return out.size(); }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out.insert(out.end(), b, b + 4);
    }
    void S32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v)
    {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void F64(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        U64(v);
    }
    // The debugger string of a text ("<null>" for none).
    void String(const char* text)
    {
        if (!text) text = "<null>";
        const size_t n = std::strlen(text);
        U32(uint32_t(n + 1));
        out.insert(out.end(), text, text + n);
        out.push_back(0);
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // A u32 written now and set later (counts that are known once their entries are written).
    size_t Placeholder()
    {
        U32(0);
        return out.size() - 4;
    }
    void Patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

// The reply header: magic, the length (patched once the body is written), the command.
void Dbg_BeginReply(DbgWriter& w, uint32_t command);

// The queries that list entries: a u32 count, then the entries. `entry` reads one entry and writes
// its answer; it returns false, having written nothing, when the request ended before the entry
// did. The reply's count is that of the entries answered, so a count larger than the request
// holds ends where the request does.
template <class Entry> void Dbg_ForEachEntry(DbgReader& r, DbgWriter& w, Entry&& entry)
{
    const uint32_t count = r.U32();
    const size_t countAt = w.Placeholder();
    uint32_t answered = 0;
    for (uint32_t k = 0; k < count && !r.isShort; ++k) {
        if (!entry()) break;
        ++answered;
    }
    w.Patch(countAt, answered);
}
