// A small grow buffer for tests and fuzz targets: the typed writes and reads that saved values use
// (types 5, 6, 8, 9, 11, 12), little-endian, with reads that stop at the end of the data.
#pragma once
#include "runner/buffer/IBuffer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include <cstring>
#include <vector>

// Keeps written values in one growing byte vector and hands them back in the order they went in.
// Write appends at the end and leaves pos alone, while a successful Read moves pos forward, so
// data can be read from the start straight after writing. Types are not stored with the values, so
// a reader must ask for the same types in the same order.
class MemoryBuffer : public IBuffer {
public:
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    int Write(int type, const RValue* value) override
    {
        switch (type) {
        case eBuffer_U32: return Put(uint32_t(KZGU32(value, 0)));
        case eBuffer_S32: return Put(int32_t(KZGI32(value, 0)));
        case eBuffer_F32: return Put(KZGF(value, 0));
        case eBuffer_F64: return Put(KZGR(value, 0));
        case eBuffer_U64: return Put(uint64_t(RValue_ToInt64(value)));
        case eBuffer_String: {
            const char* text = KZGS(value, 0);
            // The terminating zero is stored too, because Read finds the end of a string by it.
            bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
            return 0;
        }
        default: return -1;
        }
    }

    int Read(int type, RValue* out) override
    {
        switch (type) {
        case eBuffer_U32: {
            uint32_t v;
            if (!Get(&v)) return Past(out);
            RValue_SetInt64(out, v);
            return 0;
        }
        case eBuffer_S32: {
            int32_t v;
            if (!Get(&v)) return Past(out);
            RValue_Free(out);
            out->kind = VALUE_INT32;
            // Going through uint32_t clears the upper half of the payload: -1 is held as
            // 0x00000000FFFFFFFF, the form Int32() in FakeValues.h also makes.
            out->v64 = int64_t(uint32_t(v));
            return 0;
        }
        case eBuffer_F32: {
            float v;
            if (!Get(&v)) return Past(out);
            RValue_SetReal(out, v);
            return 0;
        }
        case eBuffer_F64: {
            double v;
            if (!Get(&v)) return Past(out);
            RValue_SetReal(out, v);
            return 0;
        }
        case eBuffer_U64: {
            uint64_t v;
            if (!Get(&v)) return Past(out);
            RValue_SetInt64(out, int64_t(v));
            return 0;
        }
        case eBuffer_String: {
            // Text with no terminator before the end counts as past the end, and pos stays where
            // it was.
            const void* end = pos < bytes.size() ? std::memchr(bytes.data() + pos, 0, bytes.size() - pos) : nullptr;
            if (!end) return Past(out);
            RValue_SetString(out, reinterpret_cast<const char*>(bytes.data() + pos));
            pos = size_t(static_cast<const uint8_t*>(end) - bytes.data()) + 1;
            return 0;
        }
        default: return -1;
        }
    }

private:
    template <class T> int Put(T v)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
        return 0;
    }
    template <class T> bool Get(T* v)
    {
        // The subtraction is unsigned: with 4 bytes and pos 6 it wraps to a huge number, and the
        // second test is what refuses the read.
        if (bytes.size() - pos < sizeof(T) || pos > bytes.size()) return false;
        std::memcpy(v, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
    int Past(RValue* out)
    {
        RValue_SetReal(out, -3.0);
        return -1;
    }
};
