// IBuffer: a block of bytes with a seek position, a used size and a kind that decides what happens
// at its end. Script buffers (buffer handles), buffered file handles, save games, network packets,
// rollback state and buffer sounds all use it.
//
// Kinds (the script constants):
//   0 fixed    writes that do not fit fail; reads past the end fail
//   1 grow     writes enlarge the block
//   2 wrap     positions continue at the start
//   3 fast     unsigned bytes only, fixed size (class Buffer_Fast)
//   4 vbuffer  behaves exactly as fixed
//
// Typed values (value types 1 to 13, see BufferValueType) are stored little-endian. Typed reads and
// writes first align the seek position to the buffer's alignment; a wrap buffer carries a phase so
// that alignment continues across the wrap as if the buffer were an endless stream.
//
// Invariants:
//  - 0 <= used size <= size; the used size never shrinks except through the destructor;
//  - 0 <= phase < alignment, and the phase is 0 unless the buffer wraps;
//  - size, seek position and used size are 32-bit; every position computation is done in 64 bits
//    and anything that would pass INT32_MAX is refused (-2) instead of wrapping around;
//  - a wrap buffer keeps its seek position below its size (a wrap buffer of size 0 behaves as an
//    empty fixed buffer: there is nowhere to wrap to).
//
// An IBuffer has no lock: one thread uses it at a time. The operations print nothing and raise no
// script error; the buffer built-ins turn results into messages.
#pragma once
#include <cstdint>
#include <cstring>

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

enum BufferKind : int {
    eBuffer_Fixed = 0,
    eBuffer_Grow = 1,
    eBuffer_Wrap = 2,
    eBuffer_Fast = 3,
    eBuffer_VBuffer = 4,
};

// Largest alignment a buffer takes.
constexpr int32_t kBufferMaxAlignment = 1024;

class IBuffer {
public:
    // A new cleared block of size + alignment bytes with the data aligned inside it; the requested
    // alignment is rounded up to a power of two (at most 1024). A negative size counts as 0.
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // Over the caller's block as it is (not realigned); freed on destruction when `owns` is set
    // (the block must then come from the memory manager).
    IBuffer(void* block, int32_t size, int32_t type, int32_t alignment, bool owns);
    // No block, size 0, alignment 1, a grow buffer (the loaders let it grow).
    IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    virtual ~IBuffer();

    // ---- typed access ----

    // Writes the value as the given type at the aligned seek position and advances it: 0, -1 (type
    // outside 1 to 13, or a null text), -2 (no room; or a grow buffer that would pass INT32_MAX).
    virtual int Write(int type, const RValue* value);
    // Copies `length` bytes at the seek position without alignment (type must be 1, else -4). A grow
    // buffer grows to max(size x 2, end); any other buffer answers -2 when they do not fit.
    virtual int WriteRaw(int type, const void* bytes, int32_t length);
    // Reads one value at the aligned seek position: 0 or -1; a read past the end of a non-wrap
    // buffer sets the real -3. Unsigned 32-bit and 64-bit values arrive as int64, the other integer
    // types as int32, floats as reals, texts as strings.
    virtual int Read(int type, RValue* out);
    // Read of a 32-bit or 64-bit number (types 5, 6, 8, 9 and 12) as a real, without a value in
    // between: straight from the block when the read needs no alignment padding and no wrap-around
    // and the buffer reads as every standard buffer does; else through Read. False when Read would
    // fail. Readers of long runs of numbers (saved games) call it per field.
    // True when typed reads take their bytes in place: no alignment padding, no wrap-around, and the
    // standard read rules (not the "fast" buffer's). Readers may then read or skip bytes directly.
    bool ReadsInPlace() const { return m_Alignment == 1 && m_Type != eBuffer_Wrap && m_Type != eBuffer_Fast; }
    bool ReadNumber(int type, double* out)
    {
        const int64_t at = m_Seek;
        if (ReadsInPlace() && at >= 0) {
            const uint8_t* p = m_pData + at;
            switch (type) {
            case eBuffer_S32:
            case eBuffer_U32:
            case eBuffer_F32:
                if (at + 4 > m_Size) break;
                m_Seek = int32_t(at + 4);
                if (type == eBuffer_F32) {
                    float f;
                    std::memcpy(&f, p, 4);
                    *out = f;
                } else {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    *out = type == eBuffer_S32 ? double(int32_t(u)) : double(u);
                }
                return true;
            case eBuffer_F64:
            case eBuffer_U64:
                if (at + 8 > m_Size) break;
                m_Seek = int32_t(at + 8);
                if (type == eBuffer_F64) {
                    std::memcpy(out, p, 8);
                } else {
                    int64_t v;
                    std::memcpy(&v, p, 8);
                    *out = double(v);
                }
                return true;
            default: break;
            }
        }
        return ReadNumberGeneral(type, out);
    }
    // Moves the seek position: base 0 from the start, 1 relative, 2 from the end (any other base
    // changes nothing). Returns the new position, or -2 (position unchanged) when a relative move
    // would pass INT32_MAX.
    virtual int32_t Seek(int base, int64_t offset);
    // Reads at an explicit position without alignment and without moving the seek position; the
    // value is left untouched when the position is outside the buffer.
    virtual void Peek(int64_t position, int type, RValue* out);
    // Writes at an explicit position; never grows the buffer and never moves the seek position.
    virtual void Poke(int64_t position, int type, const RValue* value);

    // ---- transforms and files ----

    // Writes the used range (offset, size) into the save area; true when the file was written.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    // Reads a file (save area first, then the bundle) into the buffer: 1 when the file was read.
    virtual int Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset);
    // The used range as base64 text (a string value).
    virtual void Base64Encode(RValue* out, int32_t offset, int32_t size);
    // Decodes base64 text into the buffer at the destination offset: 1 when at least one byte
    // decoded.
    virtual int Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    // Digests of the full range as lower-case hexadecimal strings; Crc32 gives a real.
    virtual void Md5(RValue* out, int32_t offset, int32_t size);
    virtual void Sha1(RValue* out, int32_t offset, int32_t size);
    virtual void Crc32(RValue* out, int32_t offset, int32_t size);

    // ---- size and copies ----

    // A new block of the new size (contents kept up to the smaller size, the rest zeroed). Returns
    // the used size. A negative size is refused (nothing changes).
    virtual int32_t Resize(int64_t newSize);
    // Copies bytes of this buffer into another (Buffer_CopyFromMemory rules). With the used-range
    // check nothing is copied when the range holds no used byte.
    virtual void CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset,
                        bool usedRangeCheck);
    // Writes the value repeatedly over a range: at every stride bytes (stride > 0) or at the
    // multiples of the alignment, zeroing the gaps when asked.
    virtual void Fill(int32_t offset, int32_t size, int type, const RValue* value, int32_t stride, bool zeroGaps);

    // ---- surfaces (through the surface services of BufferSurface.h) ----

    virtual void GetSurface(int32_t surface);
    virtual bool GetSurfaceDepth(int32_t surface);
    virtual void SetSurface(int32_t surface, int32_t offset);
    virtual bool SetSurfaceDepth(int32_t surface, int32_t offset);

    // ---- compression ----

    // zlib stream of the used range in a new memory-manager block (null for an empty range or a
    // zlib failure); its length in *outLength.
    virtual uint8_t* Compress(int32_t offset, int32_t size, int32_t* outLength);
    // The used bytes inflated into a new memory-manager block (null, with a console line, when
    // they are not a zlib stream); the valid length in *outLength.
    virtual uint8_t* Decompress(int32_t* outLength);

    // ---- byte helpers (no alignment) ----

    // Copies elementSize x count bytes from the seek position; returns the bytes read.
    int32_t ReadBytes(void* destination, int32_t elementSize, int32_t count);
    // Copies elementSize x count bytes to the seek position (a grow buffer grows to exactly the
    // end); returns the bytes written.
    int32_t WriteBytes(const void* source, int32_t elementSize, int32_t count);
    // A new copy (memory manager) of the text read as type 11, or null when none could be read.
    char* ReadString();
    // Writes the text as type 11; a null text writes the one-character text "\x04".
    int WriteString(const char* text);

    // Raises the used size to `end` (never above the size).
    void RaiseUsed(int64_t end)
    {
        if (end > m_UsedSize) m_UsedSize = int32_t(end < m_Size ? end : m_Size);
    }
    // The used size = min(max(used size, size), buffer size): raised, never lowered.
    void SetUsedSize(int32_t size) { RaiseUsed(size); }

    uint8_t* Data() const { return m_pData; }
    int32_t Size() const { return m_Size; }
    int32_t UsedSize() const { return m_UsedSize; }
    int32_t Tell() const { return m_Seek; }
    int32_t Type() const { return m_Type; }
    int32_t Alignment() const { return m_Alignment; }
    int32_t Phase() const { return m_Phase; }

    // Fields, in the design's order.
    void* m_pBlock = nullptr;       // the owned (or borrowed) memory block
    int32_t m_BlockSize = 0;        // size + alignment when the buffer made the block itself
    uint8_t* m_pData = nullptr;     // first byte of the buffer inside the block
    int32_t m_Size = 0;             // usable bytes
    int32_t m_Alignment = 1;        // power of two, 1 to 1024
    int32_t m_Type = eBuffer_Grow;  // BufferKind
    int32_t m_Seek = 0;             // position of the next typed read or write
    int32_t m_UsedSize = 0;         // high-water mark of written bytes
    int32_t m_Phase = 0;            // wrapped distance modulo the alignment (wrap buffers)
    bool m_OwnsBlock = true;
    int32_t m_AsyncRefCount = 0;    // queued asynchronous loads into this buffer

protected:
    // Every case of Write and Read besides their fast paths.
    int WriteGeneral(int type, const RValue* value);
    int ReadGeneral(int type, RValue* out);
    bool ReadNumberGeneral(int type, double* out);
    // The aligned position of a typed access, stored as the new seek position (for a wrap buffer
    // brought below the size with the phase step).
    int64_t AlignSeek();
    // Typed bytes of a value: width and a pointer to them (local 8-byte area or the text); false
    // for a bad type or a null text.
    bool Encode(int type, const RValue* value, uint8_t local[8], const uint8_t** bytes, int64_t* width) const;
    // Grows a grow buffer so that `end` fits with the typed rule (doubling; 4, 8, 16 ... from 0).
    bool GrowTyped(int64_t end);
    // Writes `n` bytes at p of a wrap buffer, wrapping with the phase step; the seek position ends
    // after them.
    void WrapWrite(int64_t p, const uint8_t* bytes, int64_t n);
};

// Types 0, 1, 2 and 4.
class Buffer_Standard final : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// Type 3: one unsigned byte per value, no alignment, growth or wrap. Reads answer reals and report
// the end with -2.
class Buffer_Fast final : public IBuffer {
public:
    using IBuffer::IBuffer;
    int Write(int type, const RValue* value) override;
    int Read(int type, RValue* out) override;
    void Peek(int64_t position, int type, RValue* out) override;
    void Poke(int64_t position, int type, const RValue* value) override;
};

// ---- free helpers ----

// Width of a value type: 1 to 10 and 12 as the value table says, 0 for 11, 13 and unknown codes.
int32_t Buffer_Sizeof(int type);
// IEEE binary16 from a real (narrowed to float first; round to nearest, ties away from zero;
// subnormals by truncation; quiet NaN 0x7E00, signalling NaN infinity).
uint16_t Buffer_FloatToHalf(double value);
// Exact binary16 to binary32 bits.
uint32_t Buffer_HalfToFloat(uint16_t half);
// The rounded alignment: the next power of two from 1, at most 1024.
int32_t Buffer_RoundAlignment(int32_t alignment);

// Copies `size` bytes (all of the source when negative) of `source` from `sourceOffset` into the
// destination buffer at `destinationOffset`. Growth when allowed and the destination is grow; wrap
// on either side as asked. Returns the end offset in the destination, or -1.
int32_t Buffer_CopyFromMemory(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset,
                              int32_t size, int32_t destinationOffset, bool mayGrow, bool destinationWraps,
                              bool sourceWraps);
// The same rules between two plain memory areas, without growth or used size.
int32_t Buffer_CopyMemoryWrapped(void* destination, int32_t destinationLength, const void* source,
                                 int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                 bool destinationWraps, bool sourceWraps);
