// IBuffer: the byte buffer behind buffer handles, save games, network packets and rollback state.
// This is the part of its interface that the value core writes and reads saved values through:
// the typed write and read of one script value. The buffer module supplies the buffers (fixed,
// grow, wrap, fast) and the rest of the class.
//
// Value types used by the saved-value format: 5 unsigned 32-bit, 6 signed 32-bit, 8 32-bit float,
// 9 64-bit float, 11 string (text and terminating zero), 12 unsigned 64-bit. All little-endian.
#pragma once
#include <cstdint>

struct RValue;

enum BufferValueType : int {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,
    eBuffer_U64 = 12,
    eBuffer_Text = 13,
};

class IBuffer {
public:
    virtual ~IBuffer() = default;
    // Writes the value as the given type at the seek position and advances it: 0, -1 (bad type or
    // a null text), -2 (no room).
    virtual int Write(int type, const RValue* value) = 0;
    // Reads one value of the given type (numbers arrive as reals, type 6 as int32, types 5 and 12
    // as int64): 0 or -1; a read past the end of a non-wrap buffer gives the real -3.
    virtual int Read(int type, RValue* out) = 0;
    // A new copy (memory manager) of the text read as type 11, or null when none could be read.
    char* ReadString();
};
