// The remote debugger's views of script resources: the data-structure pool sizes, a window of one
// structure's contents, the change of one element, a page of a buffer's bytes and the pixels of a
// surface or texture (commands 13, 16, 17 and 18).
//
// Every index and position comes from the wire: each is checked against the structure, buffer or
// texture before anything is read or written.
#include <algorithm>
#include <string>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Proxy.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureReadback.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/Console.h"
#include "runner/value/ValueConvert.h"

namespace {

// These values travel on the wire, so they must not be renumbered. They are separate from the eDS_
// kinds that Store hands to the collector proxy.
enum WireKind : uint32_t { kList = 0, kMap = 1, kStack = 2, kQueue = 3, kPriority = 4, kGrid = 5 };

constexpr int32_t kWindowMax = 50;
constexpr int32_t kGridCellsMax = 400;
// Bytes in one page of a buffer's contents.
constexpr int32_t kPage = 1024;

// The element window: n elements from s, at most 50; a negative start asks for a whole small
// structure (all of it up to 50, nothing of a larger one).
int32_t WindowCount(int32_t total, int32_t* start)
{
    // The start is written back as 0, so callers can index with it straight after the call.
    if (*start < 0) {
        *start = 0;
        return total <= kWindowMax ? total : 0;
    }
    // With 120 elements, start 100 gives 20, start 10 gives 50 and start 120 gives none. Testing
    // the start first keeps the subtraction below positive.
    if (*start >= total) return 0;
    return std::min(total - *start, kWindowMax);
}

// The total goes out even when the window is empty, so the reader learns the size of a structure
// too large to be sent whole.
void WriteWindow(DbgWriter& w, int32_t total, int32_t count)
{
    w.U32(uint32_t(total));
    w.U32(uint32_t(count));
}

// A value stored into a structure as a script assignment does: the old value released, the copy
// made with the structure's collector proxy as the write container when the value needs one.
void Store(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int32_t kind, void* container)
{
    const bool collected = DS_IsCollected(value);
    // The scope has to stay open until the copy below is made. The proxy is passed by reference to
    // the structure's own field.
    GCWriteScope scope(collected ? DS_EnsureProxy(proxy, kind, container) : nullptr);
    // The slot is released before it is overwritten, so value must not be the slot itself.
    RValue_Free(slot);
    RValue_InitCopy(slot, value);
}

// Finds an entry by walking from the first one, so the cost grows with the position. Null when the
// chain ends earlier. Both callers hold a DSLockScope across the walk and their use of the node.
DSMapNode* MapEntry(CDS_Map* m, int32_t position)
{
    DSMapNode* n = m->FirstEntry();
    for (int32_t i = 0; n && i < position; ++i) n = m->After(n);
    return n;
}

void WriteList(DbgWriter& w, int32_t index, int32_t start)
{
    CDS_List* l = g_DSLists.Get(index);
    // All ones in place of the total means there is no such structure; the other kinds answer the
    // same way.
    if (!l) return w.U32(0xFFFFFFFFu);
    const int32_t n = WindowCount(l->GetCount(), &start);
    WriteWindow(w, l->GetCount(), n);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(w, l->GetItem(start + i));
}

void WriteMap(DbgWriter& w, int32_t index, int32_t start)
{
    // Taken before the lookup and held to the end, so the size that is sent and the entries walked
    // belong to the same state of the map.
    DSLockScope hold;
    CDS_Map* m = g_DSMaps.Get(index);
    if (!m) return w.U32(0xFFFFFFFFu);
    const int32_t n = WindowCount(m->Size(), &start);
    WriteWindow(w, m->Size(), n);
    DSMapNode* e = MapEntry(m, start);
    for (int32_t i = 0; i < n; ++i) {
        if (!e) {
            KZ_DEBUG_PRINTF("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", m->Size(), start, n);
            continue;
        }
        Debug_WriteValue(w, &e->key);
        Debug_WriteValue(w, &e->value);
        e = m->After(e);
    }
}

void WriteStack(DbgWriter& w, int32_t index, int32_t start)
{
    CDS_Stack* s = g_DSStacks.Get(index);
    if (!s) return w.U32(0xFFFFFFFFu);
    const int32_t n = WindowCount(s->Size(), &start);
    WriteWindow(w, s->Size(), n);
    // Position 0 is the last item of the array and positions run backwards: with 5 items, position
    // 1 is items[3]. SetElement uses the same mapping, so a position seen here can be sent back to
    // change that item.
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(w, &s->items[s->count - 1 - start - i]);
}

void WriteQueue(DbgWriter& w, int32_t index, int32_t start)
{
    CDS_Queue* q = g_DSQueues.Get(index);
    if (!q) return w.U32(0xFFFFFFFFu);
    const int32_t n = WindowCount(q->Size(), &start);
    WriteWindow(w, q->Size(), n);
    // Position 0 is the item at the head, not the start of the array: with the head at 3, position
    // 2 is items[5].
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(w, &q->items[q->head + start + i]);
}

void WritePriority(DbgWriter& w, int32_t index, int32_t start)
{
    CDS_Priority* p = g_DSPriorities.Get(index);
    if (!p) return w.U32(0xFFFFFFFFu);
    const int32_t n = WindowCount(p->Size(), &start);
    WriteWindow(w, p->Size(), n);
    for (int32_t i = 0; i < n; ++i) {
        // Values and priorities are parallel arrays, sent as pairs in array order. The priority
        // always goes out as a real, whatever kind it is stored as.
        Debug_WriteValue(w, &p->values[start + i]);
        w.F64(RValue_ToReal(&p->priorities[start + i]));
    }
}

// Grids go by columns: one column from a start, or every column of a grid of at most 400 cells.
void WriteGrid(DbgWriter& w, int32_t index, int32_t start)
{
    CDS_Grid* g = g_DSGrids.Get(index);
    if (!g) return w.U32(0xFFFFFFFFu);
    int32_t columns = 0;
    if (start < 0) {
        start = 0;
        // A 20 x 20 grid has exactly 400 cells and goes out whole; a 21 x 20 grid sends its
        // dimensions and no columns.
        columns = g->CellCount() <= kGridCellsMax ? g->width : 0;
    } else {
        columns = start < g->width ? 1 : 0;
    }
    // The header has three numbers where the other kinds have two. Each column that follows holds
    // height values from the top row down.
    w.U32(uint32_t(g->width));
    w.U32(uint32_t(g->height));
    w.U32(uint32_t(columns));
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < g->height; ++y) Debug_WriteValue(w, g->Cell(x, y));
}

// Replaces one existing element and never adds one; false means nothing was changed. Positions
// count as in the Write functions above, so a position read from a window can be used here. The
// row matters only for grids, where the position is the column.
bool SetElement(uint32_t kind, int32_t index, int32_t position, int32_t row, const RValue* value)
{
    switch (kind) {
    case kList: {
        CDS_List* l = g_DSLists.Get(index);
        if (!l || position < 0 || position >= l->GetCount()) return false;
        Store(l->GetItem(position), value, l->proxy, eDS_List, l);
        return true;
    }
    case kMap: {
        DSLockScope hold;
        CDS_Map* m = g_DSMaps.Get(index);
        if (!m || position < 0 || position >= m->Size()) return false;
        DSMapNode* e = MapEntry(m, position);
        if (!e) return false;
        // Only the value is replaced. The key stays, so the entry keeps its place in the map.
        Store(&e->value, value, m->proxy, eDS_Map, m);
        return true;
    }
    case kStack: {
        CDS_Stack* s = g_DSStacks.Get(index);
        if (!s || position < 0 || position >= s->Size()) return false;
        Store(&s->items[s->count - 1 - position], value, s->proxy, eDS_Stack, s);
        return true;
    }
    case kQueue: {
        CDS_Queue* q = g_DSQueues.Get(index);
        if (!q || position < 0 || position >= q->Size()) return false;
        Store(&q->items[q->head + position], value, q->proxy, eDS_Queue, q);
        return true;
    }
    case kPriority: {
        CDS_Priority* p = g_DSPriorities.Get(index);
        if (!p || position < 0 || position >= p->Size()) return false;
        // Changes the value and leaves its priority as it was.
        Store(&p->values[position], value, p->proxy, eDS_Priority, p);
        return true;
    }
    case kGrid: {
        CDS_Grid* g = g_DSGrids.Get(index);
        if (!g || !g->Inside(position, row)) return false;
        // Grids store through their own StoreCell instead of the Store helper.
        g->StoreCell(g->Cell(position, row), value);
        return true;
    }
    default: return false;
    }
}

// One texture's pixels: the texture index, the surface id (-1 for a texture), the size, the bytes.
bool WriteTexturePixels(DbgWriter& w, int32_t texture, int32_t surface)
{
    TextureRecord* rec = Texture_GetRecord(texture);
    // Only format 6 is accepted, and the pixel buffer below is sized for it at four bytes a pixel.
    // Nothing is written to the reply until every check and the read have succeeded, so the caller
    // can still send a failure marker instead.
    if (!rec || !rec->texture || rec->borrowed || rec->texture->format != 6 || !Graphics_IsDeviceReady()) return false;
    const int32_t width = rec->texture->width, height = rec->texture->height;
    if (width <= 0 || height <= 0) return false;
    // Draws still queued may target this texture, so they go out before its pixels are read.
    VertexBuilder_Flush();
    // Widened before multiplying, so a large texture's size does not overflow 32 bits. A 64 x 32
    // texture takes 8192 bytes.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!Texture_ReadPixels(texture, 0, 0, width, height, pixels.data())) return false;
    w.S32(texture);
    w.S32(surface);
    w.U32(uint32_t(width));
    w.U32(uint32_t(height));
    w.U32(uint32_t(pixels.size()));
    w.Bytes(pixels.data(), pixels.size());
    return true;
}

} // namespace

void Debug_WriteDSCounts(DbgWriter& w)
{
    // The counts carry no tags, so their order is part of the protocol. It is not WireKind's
    // order: stacks come before maps here.
    w.U32(uint32_t(g_DSLists.count));
    w.U32(uint32_t(g_DSStacks.count));
    w.U32(uint32_t(g_DSMaps.count));
    w.U32(uint32_t(g_DSQueues.count));
    w.U32(uint32_t(g_DSPriorities.count));
    w.U32(uint32_t(g_DSGrids.count));
}

void Debug_WriteDSContents(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const uint32_t kind = r.U32();
        const int32_t index = r.S32();
        const int32_t start = r.S32();
        // A truncated entry is refused before any of its reply is written.
        if (r.isShort) return false;
        w.U32(kind);
        w.S32(index);
        // Echoes the position the window begins at: a request for a whole structure, with a
        // negative start, reads back as 0.
        w.S32(std::max(start, 0));
        switch (kind) {
        case kList: WriteList(w, index, start); break;
        case kMap: WriteMap(w, index, start); break;
        case kStack: WriteStack(w, index, start); break;
        case kQueue: WriteQueue(w, index, start); break;
        case kPriority: WritePriority(w, index, start); break;
        case kGrid: WriteGrid(w, index, start); break;
        default: w.U32(0xFFFFFFFFu); break;
        }
        return true;
    });
}

void Debug_SetDSElement(DbgReader& r, DbgWriter& w)
{
    const uint32_t kind = r.U32();
    const int32_t index = r.S32();
    const int32_t position = r.S32();
    const int32_t row = r.S32();
    const uint32_t valueKind = r.U32();
    RValue value;
    // Kind 1 is text; every other kind is read as a real.
    if (valueKind == 1) {
        std::string text;
        if (r.String(&text)) RValue_SetString(&value, text.c_str());
    } else {
        RValue_SetReal(&value, r.F64());
    }
    // The short flag is tested once, after all the fields have been read, so a truncated message
    // changes nothing.
    const bool set = !r.isShort && SetElement(kind, index, position, row, &value);
    // The structure holds its own copy by now, so the temporary is released whether or not it was
    // stored.
    RValue_Free(&value);
    w.U32(set ? 1 : 0);
}

void Debug_WriteBufferContents(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const int32_t index = r.S32();
        const uint32_t page = r.U32();
        if (r.isShort) return false;
        w.S32(index);
        IBuffer* b = Buffer_Get(index);
        // A buffer without memory is answered like a missing one.
        if (!b || !b->Data()) {
            w.U32(0xFFFFFFFFu);
            return true;
        }
        const int64_t size = b->Size();
        // The page number comes from the wire, so the product is made in 64 bits; a large page
        // would overflow 32.
        int64_t offset = int64_t(page) * kPage;
        // A page past the end becomes the last one: for 2500 bytes, page 9 starts at 2048 and
        // holds 452 bytes. The size - 1 matters for exact multiples: 2048 bytes give offset 1024
        // and a full page, not an empty one at the end.
        if (offset >= size) offset = size > 0 ? (size - 1) / kPage * kPage : 0;
        const int64_t bytes = std::clamp<int64_t>(size - offset, 0, kPage);
        w.U32(uint32_t(size));
        w.U32(uint32_t(b->Type()));
        w.U32(uint32_t(b->Alignment()));
        w.U32(uint32_t(b->Tell()));
        // The offset really used, which tells the reader when its page was moved back.
        w.U32(uint32_t(offset));
        w.U32(uint32_t(bytes));
        w.Bytes(b->Data() + offset, size_t(bytes));
        return true;
    });
}

void Debug_WritePixels(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const int32_t id = r.S32();
        const uint32_t isTexture = r.U32();
        if (r.isShort) return false;
        int32_t texture = id, surface = -1;
        // A surface is read through its colour texture, and its id is sent along with the pixels.
        // A surface that does not exist passes texture -1 on.
        if (!isTexture) {
            const SurfaceRecord* s = Surface_Get(id);
            surface = id;
            texture = s ? s->colourTexture : -1;
        }
        // WriteTexturePixels writes nothing when it fails, so this -1 stands where the texture
        // index would be and is the whole answer for the entry.
        if (!WriteTexturePixels(w, texture, surface)) w.S32(-1);
        return true;
    });
}
