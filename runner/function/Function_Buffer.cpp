// The buffer built-ins: argument checks and error texts over the buffer table (BufferTable.h) and
// the buffer class (IBuffer.h). Registration order is the table below.
#include "runner/function/Function_Buffer.h"

#include <climits>

#include "runner/buffer/BufferAsync.h"
#include "runner/buffer/BufferServices.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/file/Zip.h"
#include "runner/value/ArgGetters.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/run/Console.h"
#include "runner/variable/Variable_Instance.h"

namespace {

using R = RValue;
constexpr int64_t kRefTagVertexBuffer = 0x8000002;

// A buffer argument decoded to its index: a number is taken as an index, a reference must be a
// buffer reference, and an index outside the table is reported by the getter.
int32_t IndexArg(R* a, int i) { return KZGRef(a, i, kRefTagBuffer, Buffer_TableLength()); }

// The buffer of argument i, or null after "Illegal Buffer Index %d".
IBuffer* BufferArg(R* a, int i)
{
    const int32_t index = IndexArg(a, i);
    IBuffer* b = Buffer_Get(index);
    // The null still goes back to the caller after the report, so every caller has to test it
    // before using the buffer.
    if (!b) VM_Error("Illegal Buffer Index %d", index);
    return b;
}

// The same lookup without any report (buffer_exists, buffer_get_type, buffer_get_alignment): any
// report a getter would make while decoding is muted.
IBuffer* QuietBuffer(R* a)
{
    // Kinds that can never name a buffer, such as arrays and undefined, are turned away before the
    // getter is asked to decode them.
    const uint32_t k = RValue_Kind(&a[0]);
    if (k != VALUE_REAL && k != VALUE_STRING && k != VALUE_INT32 && k != VALUE_INT64 && k != VALUE_BOOL &&
        k != VALUE_REF)
        return nullptr;
    // Both flags are shared error state and are put back afterwards. The seen flag is cleared
    // first, because an error noted earlier would otherwise look like a failure of this decode.
    const bool muted = VM_IsErrorMuted();
    const bool seen = VM_GetErrorSeen();
    VM_SetErrorMuted(true);
    VM_SetErrorSeen(false);
    const int32_t index = KZGRef(a, 0, kRefTagBuffer, Buffer_TableLength(), nullptr, true, true);
    const bool failed = VM_GetErrorSeen();  // a value that does not read as a number names no buffer
    VM_SetErrorMuted(muted);
    VM_SetErrorSeen(seen);
    // Two cases end in null: the value did not decode, or it decoded to an index that holds no
    // buffer.
    return failed ? nullptr : Buffer_Get(index);
}

void SetReal(R& r, double d) { RValue_SetReal(&r, d); }

// A new buffer made by a loader: in the table, or deleted.
void ReturnNewBuffer(R& r, IBuffer* b, bool keep)
{
    // Takes over b in either case, so the caller must not touch it afterwards. When the buffer is
    // dropped r is left as it was, which is why callers store their failure value beforehand.
    if (!keep) {
        delete b;
        return;
    }
    Buffer_SetRef(&r, Buffer_Adopt(b));
}

// ---- creation and deletion ----

void F_buffer_create(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The result is a real -1 on every failure and a buffer reference on success. Size 0 is
    // accepted; alignment must lie between 1 and kBufferMaxAlignment.
    SetReal(r, -1.0);
    const int32_t size = KZGI32(a, 0);
    const int32_t type = KZGI32(a, 1);
    const int32_t alignment = KZGI32(a, 2);
    if (size < 0) {
        VM_Error("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment < 1 || alignment > kBufferMaxAlignment) {
        VM_Error("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    const int32_t index = Buffer_Create(size, type, alignment);
    if (index >= 0) Buffer_SetRef(&r, index);
}

void F_buffer_delete(R&, CInstance*, CInstance*, int32_t, R* a)
{
    // The lock spans the lookup, the use count test and the delete, so that another thread taking
    // the same lock cannot change the slot between the test and the delete.
    struct Guard {
        Guard() { Buffer_AllocMutex().Lock(); }
        ~Guard() { Buffer_AllocMutex().Unlock(); }
    } guard;  // released on every way out, a script error included
    const int32_t index = IndexArg(a, 0);
    IBuffer* b = Buffer_Get(index);
    // An empty slot ends the call without the "Illegal Buffer Index" report that BufferArg gives
    // elsewhere.
    if (!b) return;
    // Async work still refers to the buffer while this count is above 0, so deletion is refused
    // and the buffer stays in its slot.
    if (b->m_AsyncRefCount > 0) {
        VM_Error("Cannot delete buffer, it's in use by %d others", b->m_AsyncRefCount);
        return;
    }
    Buffer_Delete(index);
}

// ---- typed access ----

void F_buffer_write(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    const int32_t type = KZGI32(a, 1);
    // Undefined is stopped here, before Write sees it. The text says argument 3 because it counts
    // from 1, while the value is a[2].
    if (RValue_Kind(&a[2]) == VALUE_UNDEFINED) {
        VM_Error("%s: argument 3 incorrect type (%s) expecting a Number (KZGR)", Code_CurrentFunctionName(),
                 RValue_KindName(&a[2]));
        return;
    }
    SetReal(r, b->Write(type, &a[2]));
}

void F_buffer_read(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, 0.0);
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    const int result = b->Read(KZGI32(a, 1), &r);
    if (result < 0) {
        // On failure r carries the reason, and the real -3 marks a read outside the buffer. It has
        // to be looked at before the next line overwrites it with 0. A stored value of -3 is not
        // mistaken for this, since the test runs only when Read returned a negative result.
        const bool outside = RValue_Kind(&r) == VALUE_REAL && r.val == -3.0;
        SetReal(r, 0.0);
        if (outside) VM_Error("Attempting to read from outside the buffer, returning 0");
    }
}

void F_buffer_poke(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (b) b->Poke(KZGI64(a, 1), KZGI32(a, 2), &a[3]);
}

void F_buffer_peek(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // A bad buffer index leaves undefined here, whereas buffer_read leaves 0.
    RValue_SetUndefined(&r);
    IBuffer* b = BufferArg(a, 0);
    if (b) b->Peek(KZGI64(a, 1), KZGI32(a, 2), &r);
}

void F_buffer_seek(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    IBuffer* b = BufferArg(a, 0);
    if (b) SetReal(r, b->Seek(KZGI32(a, 1), KZGI64(a, 2)));
}

// ---- files ----

void F_buffer_save(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    b->Save(KZGS(a, 1), 0, -1);
    SetReal(r, 0.0);
}

void F_buffer_save_ext(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (b) b->Save(KZGS(a, 1), KZGI32(a, 2), KZGI32(a, 3));
}

void F_buffer_load(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    // The name is read before the buffer is allocated, so an error raised by the getter leaves
    // nothing to free.
    const char* name = KZGS(a, 0);
    IBuffer* b = new Buffer_Standard();
    const bool ok = b->Load(name, 0, -1, 0) != 0;
    // A failed load is only a console line; the script sees it as the real -1 stored above.
    if (!ok) KZ_DEBUG_PRINTF("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
    ReturnNewBuffer(r, b, ok);
}

void F_buffer_load_ext(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    // Loads into an existing buffer. The two middle values are fixed at 0 and -1 as in
    // buffer_load, and the script chooses the last one; buffer_load_partial lets it choose all
    // three.
    if (b) b->Load(KZGS(a, 1), 0, -1, KZGI32(a, 2));
}

void F_buffer_load_partial(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (b) b->Load(KZGS(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4));
}

// ---- copies ----

void F_buffer_copy(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The index is kept apart from the pointer so that the error text can name it, and source and
    // destination each get their own text, which BufferArg could not give.
    const int32_t si = IndexArg(a, 0);
    IBuffer* src = Buffer_Get(si);
    if (!src) {
        VM_Error("Illegal Source Buffer Index %d", si);
        return;
    }
    const int32_t di = IndexArg(a, 3);
    IBuffer* dst = Buffer_Get(di);
    if (!dst) {
        VM_Error("Illegal Destination Buffer Index %d", di);
        return;
    }
    if (src == dst) {
        VM_Error("Source and Destination buffers can't be the same");
        return;
    }
    src->CopyTo(KZGI32(a, 1), KZGI32(a, 2), dst, KZGI32(a, 4), true);
    SetReal(r, 0.0);
}

// A negative offset counts back from the end of a buffer of `length` bytes.
int64_t FromEnd(int64_t offset, int64_t length) { return offset < 0 ? (length + offset % length) % length : offset; }

void F_buffer_copy_stride(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, 0.0);
    const int32_t si = KZGI32(a, 0);
    IBuffer* src = Buffer_Get(si);
    if (!src) {
        VM_Error("Illegal Source Buffer Index %d", si);
        return;
    }
    // Arguments are read as 32-bit numbers but held in 64 bits, so a product such as i * srcStride
    // in the loop below cannot overflow.
    int64_t srcOffset = KZGI32(a, 1);
    const int64_t size = KZGI32(a, 2);
    const int64_t srcStride = KZGI32(a, 3);
    const int64_t count = KZGI32(a, 4);
    if (size < 0) {
        VM_Error("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        VM_Error("Count cannot be a negative number");
        return;
    }
    const int32_t di = KZGI32(a, 5);
    IBuffer* dst = Buffer_Get(di);
    if (!dst) {
        VM_Error("Illegal Destination Buffer Index %d", di);
        return;
    }
    if (src == dst) {
        VM_Error("Source and Destination buffers can't be the same");
        return;
    }
    int64_t dstOffset = KZGI32(a, 6);
    const int64_t dstStride = KZGI32(a, 7);
    // An empty source or destination has no position to count back from or wrap to: nothing to copy.
    if (size == 0 || count == 0 || src->m_Size <= 0) return;
    // With a length of 10, offset -3 gives (10 - 3) % 10 = 7 and -13 also gives 7, while -10 gives
    // 0. FromEnd divides by the length, so the size test above must come first. An offset of 0 or
    // more passes unchanged, even beyond the end.
    srcOffset = FromEnd(srcOffset, src->m_Size);
    // A negative destination offset counts back from the destination's end before a grow
    // destination is sized for the copy (an empty one has no end to count from: it starts at 0).
    if (dst->m_Size > 0) dstOffset = FromEnd(dstOffset, dst->m_Size);
    else if (dstOffset < 0) dstOffset = 0;
    // Works out the end of the furthest block. Offset 4, size 2, stride 8 and count 3 give 4 + 2 +
    // 16 = 22 bytes, the last write being at 21. A negative stride adds nothing, because the first
    // block then reaches furthest.
    if (dst->m_Type == eBuffer_Grow) {
        int64_t need = dstOffset + size;
        const int64_t strideBytes = dstStride * (count - 1);
        if (need + strideBytes <= INT32_MAX && need + strideBytes >= need) need += strideBytes;
        // If the full span passes INT32_MAX, need covers the first block alone and the loop stops
        // at the end of the buffer. The buffer is only enlarged here, never shrunk.
        if (need > dst->m_Size && need <= INT32_MAX) dst->Resize(need);
    }
    // An empty destination that was not grown stops here; the wrap step below would otherwise
    // divide by 0.
    if (dst->m_Size <= 0) return;
    const bool srcWrap = src->m_Type == eBuffer_Wrap;
    const bool dstWrap = dst->m_Type == eBuffer_Wrap;
    // Copies byte by byte because each position may wrap separately. The first position outside a
    // buffer that does not wrap ends the whole copy, and the bytes written up to then stay.
    for (int64_t i = 0; i < count; ++i) {
        for (int64_t j = 0; j < size; ++j) {
            int64_t sp = srcOffset + i * srcStride + j;
            int64_t dp = dstOffset + i * dstStride + j;
            if (sp < 0 || sp >= src->m_Size) {
                if (!srcWrap) return;
                // The remainder keeps the sign of sp, hence the correction after it: with size 8,
                // position 9 becomes 1, and -3 stays -3 and then becomes 5.
                sp %= src->m_Size;
                if (sp < 0) sp += src->m_Size;
            }
            if (dp < 0 || dp >= dst->m_Size) {
                if (!dstWrap) return;
                dp %= dst->m_Size;
                if (dp < 0) dp += dst->m_Size;
            }
            dst->m_pData[dp] = src->m_pData[sp];
            // dp is an index and the used size is a length, so writing byte 0 means one byte used.
            dst->RaiseUsed(dp + 1);
        }
    }
}

// ---- queries ----

void F_buffer_exists(R& r, CInstance*, CInstance*, int32_t, R* a) { RValue_SetBool(&r, QuietBuffer(a) != nullptr); }

// Uses the silent lookup, so a script can probe any value: whatever names no buffer gives -1 and
// no error.
void F_buffer_get_type(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = QuietBuffer(a);
    SetReal(r, b ? b->m_Type : -1);
}

void F_buffer_get_alignment(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = QuietBuffer(a);
    SetReal(r, b ? b->m_Alignment : -1);
}

void F_buffer_fill(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    // Fill takes its arguments in another order than the script does: a[4] comes second, ahead of
    // the type in a[2].
    if (b) b->Fill(KZGI32(a, 1), KZGI32(a, 4), KZGI32(a, 2), &a[3], -1, true);
}

void F_buffer_get_size(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    if (IBuffer* b = BufferArg(a, 0)) SetReal(r, b->m_Size);
}

void F_buffer_tell(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    if (IBuffer* b = BufferArg(a, 0)) SetReal(r, b->m_Seek);
}

void F_buffer_resize(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    // Read as 64 bits so that a request above INT32_MAX is refused with its real figure and not
    // cut down to a small or negative one. Size 0 is allowed.
    const int64_t size = KZGI64(a, 1);
    if (size < 0 || size > INT32_MAX) {
        VM_Error("buffer_resize: Illegal size %lld", (long long)size);
        return;
    }
    // Queued loads and buffer sounds point into the block; a new block would leave them dangling.
    if (b->m_AsyncRefCount > 0) {
        VM_Error("Cannot resize buffer, it's in use by %d others", b->m_AsyncRefCount);
        return;
    }
    b->Resize(size);
}

void F_buffer_get_used_size(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetReal(r, -1.0);
    if (IBuffer* b = BufferArg(a, 0)) SetReal(r, b->m_UsedSize);
}

void F_buffer_set_used_size(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    const int32_t size = KZGI32(a, 1);
    if (size < 0) {
        VM_Error("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    b->SetUsedSize(size);
}

void F_buffer_sizeof(R& r, CInstance*, CInstance*, int32_t, R* a) { SetReal(r, Buffer_Sizeof(KZGI32(a, 0))); }

void F_buffer_get_address(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b = BufferArg(a, 0);
    if (!b) return;
    // The old result is released before the pointer overwrites it. The script receives the address
    // of the buffer's own block, so it goes stale once the buffer is deleted or a resize moves the
    // block.
    RValue_Free(&r);
    RValue_InitPointer(&r, b->m_pData);
}

// ---- digests and text ----

void F_buffer_md5(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The digest is written straight into r; with a bad buffer index r is left untouched. The
    // sha1, crc32 and base64 encode built-ins follow the same pattern.
    if (IBuffer* b = BufferArg(a, 0)) b->Md5(&r, KZGI32(a, 1), KZGI32(a, 2));
}

void F_buffer_sha1(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (IBuffer* b = BufferArg(a, 0)) b->Sha1(&r, KZGI32(a, 1), KZGI32(a, 2));
}

void F_buffer_crc32(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (IBuffer* b = BufferArg(a, 0)) b->Crc32(&r, KZGI32(a, 1), KZGI32(a, 2));
}

void F_buffer_base64_encode(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (IBuffer* b = BufferArg(a, 0)) b->Base64Encode(&r, KZGI32(a, 1), KZGI32(a, 2));
}

void F_buffer_base64_decode(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Failure is reported as a buffer reference with index -1, not the real -1 that buffer_load
    // returns.
    Buffer_SetRef(&r, -1);
    IBuffer* b = new Buffer_Standard();
    // The decode runs while the arguments are evaluated, so it has finished before ReturnNewBuffer
    // adopts or deletes b.
    ReturnNewBuffer(r, b, b->Base64Decode(KZGS(a, 0), 0, -1) != 0);
}

void F_buffer_base64_decode_ext(R&, CInstance*, CInstance*, int32_t, R* a)
{
    if (IBuffer* b = BufferArg(a, 0)) b->Base64Decode(KZGS(a, 1), KZGI32(a, 2), -1);
}

// ---- surfaces ----

// Buffer first, then the surface (a surface reference or number), which must exist.
bool SurfaceArgs(R* a, IBuffer** b, int32_t* surface)
{
    *b = BufferArg(a, 0);
    // On this path the surface is never written, so callers may use it only after a true return.
    if (!*b) return false;
    *surface = KZGRefCheck(a, 1, kRefTagSurface, nullptr, true, false);
    if (!Buffer_SurfaceExists(*surface)) {
        VM_Error("surface does not exist %d", *surface);
        return false;
    }
    return true;
}

void F_buffer_get_surface(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b;
    int32_t s;
    if (!SurfaceArgs(a, &b, &s)) return;
    // GetSurface takes no offset, so the script's offset reaches it through the seek position. The
    // call therefore moves the position that buffer_tell reports; buffer_set_surface passes its
    // offset directly instead.
    b->Seek(0, KZGI32(a, 2));
    b->GetSurface(s);
}

void F_buffer_get_surface_depth(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetBool(&r, false);
    IBuffer* b;
    int32_t s;
    if (!SurfaceArgs(a, &b, &s)) return;
    b->Seek(0, KZGI32(a, 2));
    RValue_SetBool(&r, b->GetSurfaceDepth(s));
}

void F_buffer_set_surface(R&, CInstance*, CInstance*, int32_t, R* a)
{
    IBuffer* b;
    int32_t s;
    if (SurfaceArgs(a, &b, &s)) b->SetSurface(s, KZGI32(a, 2));
}

void F_buffer_set_surface_depth(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetBool(&r, false);
    IBuffer* b;
    int32_t s;
    if (SurfaceArgs(a, &b, &s)) RValue_SetBool(&r, b->SetSurfaceDepth(s, KZGI32(a, 2)));
}

// ---- vertex buffers ----

// The checks shared by the vertex-buffer built-ins, in their order. `prefix` starts each text.
bool VertexSource(R* a, const char* prefix, const char* missing, const char* frozen, const char* empty,
                  BufferVertexSource* out)
{
    // Frozen is tested before empty, so a vertex buffer that is both gets the frozen text. If no
    // vertex service is installed, every index is reported as missing. The fields of out may be
    // relied on only after a true return.
    const BufferVertexServices& vs = Buffer_GetVertexServices();
    const int32_t vb = KZGRefCheck(a, 0, kRefTagVertexBuffer, nullptr, true, false);
    if (!vs.get || !vs.get(vb, out)) {
        VM_Error("%s%s", prefix, missing);
        return false;
    }
    if (out->frozen) {
        VM_Error("%s%s", prefix, frozen);
        return false;
    }
    if (out->vertexCount == 0 || out->format == 0) {
        VM_Error("%s%s", prefix, empty);
        return false;
    }
    return true;
}

void CreateFromVertexBuffer(R& r, R* a, bool ext)
{
    RValue_SetReal(&r, -1.0);
    const char* prefix = ext ? "buffer_create_from_vertex_buffer_ext: " : "buffer_create_from_vertex_buffer: ";
    BufferVertexSource src;
    if (!VertexSource(a, prefix, "Specified vertex buffer doesn't exist.",
                      "Can't create buffer from frozen vertex buffer.", "Can't create buffer from empty vertex buffer.",
                      &src))
        return;
    const int32_t type = KZGI32(a, 1);
    const int32_t alignment = KZGI32(a, 2);
    if (alignment < 1 || alignment > kBufferMaxAlignment) {
        VM_Error("%sIllegal alignment size", prefix);
        return;
    }
    int64_t start = 0, count = src.vertexCount;
    // Only the ext form is registered with five arguments, so a[3] and a[4] must not be read for
    // the other one, which copies every vertex.
    if (ext) {
        const int64_t wanted = KZGI32(a, 4);
        start = KZGI32(a, 3);
        if (wanted <= 0) {
            VM_Error("%sSpecified number of verts invalid.", prefix);
            return;
        }
        if (start < 0 || start >= int64_t(src.vertexCount)) {
            VM_Error("%sSpecified start vertex out of range.", prefix);
            return;
        }
        // Cuts the request to the vertices that are left: with 10 vertices, start 7 and 5 wanted,
        // the count is 3. The start check above keeps the remainder at 1 or more.
        count = wanted < int64_t(src.vertexCount) - start ? wanted : int64_t(src.vertexCount) - start;
    }
    // The format is checked in both forms: a deleted format has no vertex size.
    const uint32_t vertexSize = Buffer_GetVertexServices().vertexSize(src.format);
    if (vertexSize == 0) {
        VM_Error("%svertex format is invalid.", prefix);
        return;
    }
    // Computed in 64 bits so the limit test sees the true size: 100,000,000 vertices of 24 bytes
    // are 2,400,000,000, above INT32_MAX, and a 32-bit value would have turned negative.
    const int64_t bytes = count * vertexSize;
    if (bytes > INT32_MAX) {
        VM_Error("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    const int32_t index = Buffer_Create(int32_t(bytes), type, alignment);
    // Failed creation is noticed here: a negative index finds no buffer, so b is null.
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        VM_Error("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    // The source pointer is already moved to the first wanted vertex, so the source offset passed
    // is 0. Start 7 at 24 bytes a vertex skips 168 bytes.
    const int32_t end = Buffer_CopyFromMemory(b, src.bytes + start * vertexSize, int32_t(bytes), 0, int32_t(bytes), 0,
                                              false, false, false);
    // Only a positive end replaces the used size; otherwise the buffer keeps the one it was
    // created with.
    if (end > 0) b->m_UsedSize = end;
    Buffer_SetRef(&r, index);
}

void F_buffer_create_from_vertex_buffer(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    CreateFromVertexBuffer(r, a, false);
}

void F_buffer_create_from_vertex_buffer_ext(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    CreateFromVertexBuffer(r, a, true);
}

void F_buffer_copy_from_vertex_buffer(R&, CInstance*, CInstance*, int32_t, R* a)
{
    const char* prefix = "buffer_copy_from_vertex_buffer: ";
    BufferVertexSource src;
    if (!VertexSource(a, prefix, "Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
                      "Can't copy from empty vertex buffer.", &src))
        return;
    const int64_t start = KZGI32(a, 1);
    int64_t count = KZGI32(a, 2);
    if (count <= 0) {
        VM_Error("%sSpecified number of verts invalid.", prefix);
        return;
    }
    if (start < 0 || start >= int64_t(src.vertexCount)) {
        VM_Error("%sSpecified start vertex out of range.", prefix);
        return;
    }
    if (count > int64_t(src.vertexCount) - start) count = int64_t(src.vertexCount) - start;
    const uint32_t vertexSize = Buffer_GetVertexServices().vertexSize(src.format);
    if (vertexSize == 0) {
        VM_Error("%svertex format is invalid.", prefix);
        return;
    }
    // The destination is looked up only after all the vertex checks, so when both buffers are bad
    // the vertex buffer's error is the one raised.
    const int32_t di = IndexArg(a, 3);
    IBuffer* dst = Buffer_Get(di);
    if (!dst) {
        VM_Error("%sIllegal Destination Buffer Index", prefix);
        return;
    }
    // The start and the clamped count together never pass the vertex count, so testing the whole
    // source against INT32_MAX once covers all three casts in the copy call.
    const int64_t total = int64_t(src.vertexCount) * vertexSize;
    if (total > INT32_MAX) return;
    // Grow and wrap behaviour comes from the destination's type; a destination of another type
    // gets false for both. The whole source block is passed with a byte offset, unlike the create
    // form, which moves the pointer.
    Buffer_CopyFromMemory(dst, src.bytes, int32_t(total), int32_t(start * vertexSize), int32_t(count * vertexSize),
                          KZGI32(a, 4), dst->m_Type == eBuffer_Grow, dst->m_Type == eBuffer_Wrap, false);
}

// ---- compression ----

// A new buffer over a compressed or inflated block, of the source's type and alignment.
void ReturnBlock(R& r, IBuffer* source, uint8_t* block, int32_t length)
{
    // Takes over the block from Compress or Decompress. A block of length 0 is still an allocation
    // and is freed here, and r keeps the failure reference its caller stored.
    if (!block || length <= 0) {
        if (block) MemoryManager_Free(block);
        return;
    }
    // The result inherits type and alignment, so compressing a wrap buffer gives a wrap buffer.
    // Except for the fast type, the new buffer keeps the block itself, so it must not be freed
    // here.
    const int32_t index = Buffer_CreateFromMemory(block, length, true, source->m_Type, source->m_Alignment);
    // A fast buffer copied the bytes in; the block is ours to free.
    if (source->m_Type == eBuffer_Fast) MemoryManager_Free(block);
    if (index >= 0) Buffer_SetRef(&r, index);
}

void F_buffer_compress(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Stored first because ReturnBlock writes r only on success; compression that yields nothing
    // therefore returns a reference to index -1.
    Buffer_SetRef(&r, -1);
    const int32_t index = IndexArg(a, 0);
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        VM_Error("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    uint8_t* block = b->Compress(KZGI32(a, 1), KZGI32(a, 2), &length);
    ReturnBlock(r, b, block, length);
}

void F_buffer_decompress(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    Buffer_SetRef(&r, -1);
    const int32_t index = IndexArg(a, 0);
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        VM_Error("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    // No range is passed, unlike Compress, which takes one from a[1] and a[2].
    uint8_t* block = b->Decompress(&length);
    ReturnBlock(r, b, block, length);
}

// The routines above ignore the argument count they are given and index a[] directly, so argc must
// cover the highest index read: buffer_copy_stride reads a[7] and is listed with 8.
struct Entry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};
const Entry kBufferFunctions[] = {
    {"buffer_create", F_buffer_create, 3},
    {"buffer_delete", F_buffer_delete, 1},
    {"buffer_write", F_buffer_write, 3},
    {"buffer_read", F_buffer_read, 2},
    {"buffer_poke", F_buffer_poke, 4},
    {"buffer_peek", F_buffer_peek, 3},
    {"buffer_seek", F_buffer_seek, 3},
    {"buffer_save", F_buffer_save, 2},
    {"buffer_save_ext", F_buffer_save_ext, 4},
    {"buffer_load", F_buffer_load, 1},
    {"buffer_load_ext", F_buffer_load_ext, 3},
    {"buffer_load_partial", F_buffer_load_partial, 5},
    {"buffer_save_async", F_buffer_save_async, 4},
    {"buffer_load_async", F_buffer_load_async, 4},
    {"buffer_async_group_begin", F_buffer_async_group_begin, 1},
    {"buffer_async_group_end", F_buffer_async_group_end, 0},
    {"buffer_async_group_option", F_buffer_async_group_option, 2},
    {"buffer_copy", F_buffer_copy, 5},
    {"buffer_copy_stride", F_buffer_copy_stride, 8},
    {"buffer_exists", F_buffer_exists, 1},
    {"buffer_get_type", F_buffer_get_type, 1},
    {"buffer_get_alignment", F_buffer_get_alignment, 1},
    {"buffer_fill", F_buffer_fill, 5},
    {"buffer_get_size", F_buffer_get_size, 1},
    {"buffer_tell", F_buffer_tell, 1},
    {"buffer_resize", F_buffer_resize, 2},
    {"buffer_md5", F_buffer_md5, 3},
    {"buffer_sha1", F_buffer_sha1, 3},
    {"buffer_crc32", F_buffer_crc32, 3},
    {"buffer_base64_encode", F_buffer_base64_encode, 3},
    {"buffer_base64_decode", F_buffer_base64_decode, 1},
    {"buffer_base64_decode_ext", F_buffer_base64_decode_ext, 3},
    {"buffer_sizeof", F_buffer_sizeof, 1},
    {"buffer_get_address", F_buffer_get_address, 1},
    {"buffer_get_surface", F_buffer_get_surface, 3},
    {"buffer_get_surface_depth", F_buffer_get_surface_depth, 3},
    {"buffer_set_surface", F_buffer_set_surface, 3},
    {"buffer_set_surface_depth", F_buffer_set_surface_depth, 3},
    {"buffer_get_used_size", F_buffer_get_used_size, 1},
    {"buffer_set_used_size", F_buffer_set_used_size, 2},
    {"buffer_create_from_vertex_buffer", F_buffer_create_from_vertex_buffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_buffer_create_from_vertex_buffer_ext, 5},
    {"buffer_copy_from_vertex_buffer", F_buffer_copy_from_vertex_buffer, 5},
    {"buffer_compress", F_buffer_compress, 3},
    {"buffer_decompress", F_buffer_decompress, 1},
};

}  // namespace

void Buffer_RegisterBuiltins()
{
    // The frame lock and the slot lock exist from registration on.
    Buffer_FrameMutex();
    Buffer_AllocMutex();
    // Gives the zip code a way to ask whether an async group is open.
    Zip_SetAsyncGroupQuery(Buffer_InAsyncGroup);
    // A row in the table is all a new built-in needs here, and the rows are added from top to
    // bottom.
    for (const Entry& e : kBufferFunctions) Code_Function_Add(e.name, e.routine, e.argc, false);
}
