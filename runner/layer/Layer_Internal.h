// What the layer module's own files share: the record pools, the text helpers and the list
// operations behind the manager. Not an interface of the module: other modules include Layer.h.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runner/layer/Layer.h"

namespace layer_detail {

// A pool of records of one type: a list of free records linked through their own next/prev fields,
// refilled in doubling batches when it runs dry. Records are never returned to the memory manager
// while the game runs; the most recently given-back record is the next one handed out.
template <class T> class CRecordPool {
public:
    explicit CRecordPool(int32_t initial) : m_initial(initial), m_refill(initial) {}
    CRecordPool(const CRecordPool&) = delete;
    CRecordPool& operator=(const CRecordPool&) = delete;

    // The start-up fill: the initial records, the refill count left at the initial size.
    void Fill()
    {
        for (int32_t i = 0; i < m_initial; ++i) Push(new T());
    }

    T* Take()
    {
        if (!m_first) {
            for (int32_t i = 0; i < m_refill; ++i) Push(new T());
            m_refill *= 2;
        }
        T* r = m_first;
        m_first = static_cast<T*>(r->next);
        if (m_first) m_first->prev = nullptr;
        else m_last = nullptr;
        r->next = nullptr;
        r->prev = nullptr;
        --m_free;
        return r;
    }

    // Takes a record already in its reset state.
    void Give(T* r)
    {
#ifdef KZ_PLAIN_MALLOC
        // A fresh record takes the given-back one's place, so a use of the old one is a use after
        // free the sanitizers report. What a reset keeps (a sprite's tile area) comes along.
        T* fresh;
        if constexpr (std::is_copy_constructible_v<T>) fresh = new T(*r);
        else fresh = new T();
        delete r;
        r = fresh;
#endif
        r->next = nullptr;
        r->prev = nullptr;
        Push(r);
    }

    // Frees every record waiting in the pool and starts over (program end).
    void FreeAll()
    {
        while (m_first) {
            T* next = static_cast<T*>(m_first->next);
            delete m_first;
            m_first = next;
        }
        m_last = nullptr;
        m_free = 0;
        m_refill = m_initial;
    }

    int32_t FreeCount() const { return m_free; }
    int32_t RefillCount() const { return m_refill; }

private:
    void Push(T* r)
    {
        r->next = m_first;
        r->prev = nullptr;
        if (m_first) m_first->prev = r;
        else m_last = r;
        m_first = r;
        ++m_free;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    int32_t m_free = 0;
    int32_t m_initial;
    int32_t m_refill;
};

// Started lazily by the first taker when the data reader has not started the pools yet.
void EnsureStarted();
CRecordPool<LegacyTileBlock>& BlockPool();
LegacyTileBlock* TakeBlock();
void GiveBlock(LegacyTileBlock* block);

// An owned copy of a text (null for null).
inline char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    char* c = static_cast<char*>(malloc(n));
    memcpy(c, text, n);
    return c;
}
// Texts and cells inside the data image are shared and never freed; whether a record owns what it
// points at is kept in the record (the image may be unloaded before the records that point into it).

// Layer list operations on a room.
void AppendLayer(RoomLayers& rl, CLayer* layer);
void UnlinkLayer(RoomLayers& rl, CLayer* layer);
// Removes an element's id from the room's element map (only when the map holds this element) and
// drops it from the cache.
void ForgetElement(RoomLayers& rl, CLayerElementBase* e);
// The live instance an instance element is bound to (null when unbound or the instance is gone).
CInstance* BoundInstance(const CLayerInstanceElement* e);
// Frees what an element owns (background, tile data, blocks, own cells, own text, clip rectangle).
void FreeElementContents(CLayerElementBase* e);

}  // namespace layer_detail
