// CDS_Map (see DS_Map.h).
#include "runner/ds/DS_Map.h"

#include <atomic>
#include <cstring>

#include "runner/buffer/BufferCrc.h"
#include "runner/ds/DS_Internal.h"
#include "runner/value/Compare.h"
#include "runner/value/Error.h"

using namespace ds_detail;

// Implements a hash map whose entries sit in one small chain until it reaches kSmallEntries, then
// in doubly linked buckets. Lookups hash the key and go through FindHashed; new nodes are linked
// by Append. The small chain is kept sorted by bucket number, so both layouts are walked in the
// same order and spreading does not disturb iteration. A walk starts with FirstEntry and goes on
// by key through NextEntry, with walkNode remembering the last step; code that frees nodes must
// reset it.
uint32_t DS_HashKey(const RValue* key)
{
    double d;
    switch (key->kind & kKindMask) {
    case VALUE_STRING:
        return Buffer_Crc32String(key->str ? key->str->text : nullptr);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
        // The hash covers the eight payload bytes, not the contents: for an array, its elements
        // play no part.
        return Buffer_Crc32(&key->v64, 8);
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    case VALUE_REAL:
    case VALUE_BOOL:
        return Buffer_Crc32(&key->val, 8);
    case VALUE_INT32:
    case VALUE_REF:
        // Integers hash as the double of the same value, so int32 5, int64 5 and real 5.0 share
        // one hash and can find each other.
        d = double(key->v32);
        break;
    case VALUE_INT64:
        d = double(key->v64);
        break;
    default:
        // null, iterator and unknown kinds have no number: they hash as 0.0 (no conversion error
        // for a key that Add accepts).
        d = 0.0;
        break;
    }
    return Buffer_Crc32(&d, 8);
}

CDS_Map::CDS_Map() { Init(256); }
CDS_Map::CDS_Map(int32_t bucketCount) { Init(bucketCount < 1 ? 1 : bucketCount); }

void CDS_Map::Init(int32_t bucketCount)
{
    static std::atomic<uint64_t> s_serials{0};
    // The shared atomic counter gives each map its own number, from 1 up, even when maps are made
    // on several threads.
    serial = ++s_serials;
    // A bucket is picked by bitwise and: 256 buckets give mask 255, and hash 0x1234 falls into
    // bucket 0x34. Only a power of two makes every bucket reachable.
    mask = bucketCount - 1;
    count = 0;
}

bool CDS_Map::Spread()
{
    // The size is computed in 64 bits as mask buckets plus one. If the allocation fails, the small
    // chain is still untouched and usable.
    buckets = static_cast<Bucket*>(KZ_CALLOC(uint64_t(uint32_t(mask)) * sizeof(Bucket) + sizeof(Bucket)));
    if (!buckets) return false;
    for (DSMapNode* n = smallFirst; n;) {
        // Saved first because relinking overwrites next. Nodes join their buckets in chain order,
        // so those sharing a bucket keep their relative order.
        DSMapNode* following = n->next;
        Bucket& b = buckets[n->hash & uint32_t(mask)];
        n->prev = b.last;
        n->next = nullptr;
        if (b.last) b.last->next = n;
        else b.first = n;
        b.last = n;
        n = following;
    }
    smallFirst = smallLast = nullptr;
    return true;
}

CDS_Map::~CDS_Map()
{
    Clear();
    KZ_FREE(buckets);
    buckets = nullptr;
    DS_DetachProxy(proxy);
}

// Keys that share their string record (a key copied from the same value) are equal without a
// text comparison; everything else goes through RValue_Compare.
DSMapNode* CDS_Map::FindHashed(const RValue* key, uint32_t hash) const
{
    const bool isString = (key->kind & kKindMask) == VALUE_STRING && key->str;
    for (DSMapNode* n = buckets ? buckets[hash & uint32_t(mask)].first : smallFirst; n; n = n->next) {
        // Keys match only when their hashes agree as well; closeness within the epsilon is not
        // enough on its own.
        if (n->hash != hash) continue;
        if (isString && n->key.kind == VALUE_STRING && n->key.str == key->str) return n;
        if (RValue_Compare(&n->key, key, DS_Epsilon, false) == 0) return n;
    }
    return nullptr;
}

DSMapNode* CDS_Map::Find(const RValue* key) const { return FindHashed(key, DS_HashKey(key)); }

// Does not check for an existing key: callers look it up first, or, like Assign, want repeats
// kept.
DSMapNode* CDS_Map::Append(const RValue* key, const RValue* value, uint32_t hash)
{
    // Spreading happens when an entry is about to join a full small chain. Later deletes do not
    // fold the buckets back.
    if (!buckets && count >= kSmallEntries && !Spread()) return nullptr;
    auto* n = static_cast<DSMapNode*>(KZ_ALLOC(sizeof(DSMapNode)));
    if (!n) return nullptr;
    if (DS_IsCollected(key) || DS_IsCollected(value)) {
        GCWriteScope scope(DS_EnsureProxy(proxy, eDS_Map, this));
        RValue_InitCopy(&n->key, key);
        RValue_InitCopy(&n->value, value);
    } else {
        RValue_InitCopy(&n->key, key);
        RValue_InitCopy(&n->value, value);
    }
    n->hash = hash;
    ++count;
    if (!buckets) {
        // After the last node of a bucket at or before this one's.
        const uint32_t at = hash & uint32_t(mask);
        // With nodes in buckets 3, 7 and 7, a new one for bucket 7 goes last and one for bucket 5
        // goes right after the 3. A null before means the new node becomes the first.
        DSMapNode* before = smallLast;
        while (before && (before->hash & uint32_t(mask)) > at) before = before->prev;
        n->prev = before;
        n->next = before ? before->next : smallFirst;
        if (n->next) n->next->prev = n;
        else smallLast = n;
        if (before) before->next = n;
        else smallFirst = n;
        return n;
    }
    n->next = nullptr;
    Bucket& b = buckets[hash & uint32_t(mask)];
    n->prev = b.last;
    if (b.last) b.last->next = n;
    else b.first = n;
    b.last = n;
    return n;
}

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    const uint32_t hash = DS_HashKey(key);
    // An existing entry keeps both its key and its value.
    if (FindHashed(key, hash)) return false;
    Append(key, value, hash);
    return true;
}

bool CDS_Map::AddNamedValue(const char* key, double number, const char* text)
{
    RValue k, v;
    RValue_InitString(&k, key);
    // A given text wins over number, even when it is empty.
    if (text) RValue_InitString(&v, text);
    else RValue_InitReal(&v, number);
    return Add(&k, &v);
}

namespace {
bool IllegalKeyKind(uint32_t k)
{
    return k == VALUE_VEC3 || k == VALUE_VEC4 || k == VALUE_VEC44 || k == VALUE_ACCESSOR || k == VALUE_NULL ||
           k == VALUE_ITERATOR || k > VALUE_REF;
}
} // namespace

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous)
{
    if (IllegalKeyKind(key->kind & kKindMask)) VM_Error("Illegal key type for ds_map");
    const bool collected = DS_IsCollected(key) || DS_IsCollected(value);
    if (collected) DS_EnsureProxy(proxy, eDS_Map, this);
    const uint32_t hash = DS_HashKey(key);
    DSMapNode* n = FindHashed(key, hash);
    if (!n) {
        // A new key has no old value, so previous receives the new one, unlike CDS_List::Set,
        // which hands back real 0.
        if (previous) RValue_Assign(previous, value);
        Append(key, value, hash);
        return;
    }
    if (previous) RValue_Assign(previous, &n->value);
    GCWriteScope scope(collected ? proxy : nullptr);
    // The caller may pass the node's own records. Releasing one and then copying it onto itself
    // would read released content, so each is skipped by address.
    if (&n->key != key) {
        RValue_Free(&n->key);
        RValue_InitCopy(&n->key, key);
    }
    if (&n->value != value) {
        RValue_Free(&n->value);
        RValue_InitCopy(&n->value, value);
    }
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    DSMapNode* n = Find(key);
    if (!n) {
        // A missing key is added; the false result says that nothing was there to replace.
        Add(key, value);
        return false;
    }
    if (&n->value == value) return true;
    if (DS_IsCollected(value)) {
        GCWriteScope scope(DS_EnsureProxy(proxy, eDS_Map, this));
        RValue_Free(&n->value);
        RValue_InitCopy(&n->value, value);
    } else {
        RValue_Free(&n->value);
        RValue_InitCopy(&n->value, value);
    }
    return true;
}

void CDS_Map::Delete(const RValue* key)
{
    DSMapNode* n = Find(key);
    if (!n) return;
    // The references stand for the ends of whichever chain holds the node, so one unlinking serves
    // both layouts. They are bound while n is still allocated, since its hash picks the bucket.
    DSMapNode*& first = buckets ? buckets[n->hash & uint32_t(mask)].first : smallFirst;
    DSMapNode*& last = buckets ? buckets[n->hash & uint32_t(mask)].last : smallLast;
    if (n->prev) n->prev->next = n->next;
    else first = n->next;
    if (n->next) n->next->prev = n->prev;
    else last = n->prev;
    RValue_Free(&n->key);
    RValue_Free(&n->value);
    KZ_FREE(n);
    --count;
    // The remembered step could be the node just freed; NextEntry now has to look its key up.
    walkNode = nullptr;
}

// Releases the entries without following marks, which Clear does beforehand. The bucket array
// stays allocated, emptied for new entries.
void CDS_Map::FreeNodes()
{
    walkNode = nullptr;
    repeatsKeys = false;
    if (!buckets) {
        for (DSMapNode* n = smallFirst; n;) {
            DSMapNode* next = n->next;
            RValue_Free(&n->key);
            RValue_Free(&n->value);
            KZ_FREE(n);
            n = next;
        }
        smallFirst = smallLast = nullptr;
        count = 0;
        return;
    }
    // The walk ends with the last node: the buckets after it are empty already.
    int64_t left = count;
    // With three entries in buckets 0, 0 and 9, the loop stops after bucket 9. This relies on
    // count matching the number of linked nodes.
    for (int64_t i = 0; left > 0 && i <= int64_t(uint32_t(mask)); ++i) {
        DSMapNode* n = buckets[i].first;
        while (n) {
            DSMapNode* next = n->next;
            RValue_Free(&n->key);
            RValue_Free(&n->value);
            KZ_FREE(n);
            --left;
            n = next;
        }
        buckets[i].first = buckets[i].last = nullptr;
    }
    count = 0;
}

// Marked values destroy their containers first, in iteration order (the lock is re-entrant). A map
// already being cleared further up a chain of marked containers is left to that clear.
void CDS_Map::Clear()
{
    DSLockScope lock;
    if (busy) return;
    busy = true;
    int64_t left = count;  // the walk stops at the last node instead of scanning the empty buckets after it
    // Nodes stay linked during this pass because After still follows them; FreeNodes takes them
    // down afterwards.
    for (DSMapNode* n = left ? FirstEntry() : nullptr; n; n = --left > 0 ? After(n) : nullptr) {
        if (n->value.kind & kDSMarks) DS_DestroyMarked(&n->value);
        RValue_Free(&n->key);
        RValue_Free(&n->value);
        // FreeNodes releases both records again, so they must hold nothing by then.
        SetUndefinedRaw(&n->key);
        SetUndefinedRaw(&n->value);
    }
    FreeNodes();
    DS_DetachProxy(proxy);
    busy = false;
}

void CDS_Map::Assign(const CDS_Map* source)
{
    // A null source leaves the map as it is, whereas CDS_List::Assign clears on null.
    if (!source || source == this) return;
    FreeNodes();
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Map, this);
    // Has to follow FreeNodes, which resets the flag.
    repeatsKeys = source->repeatsKeys;
    GCWriteScope scope(proxy);
    // Append does no lookup, so repeated keys all carry over. Nodes are placed by this map's own
    // mask, so the order can differ from a source with another bucket count.
    for (DSMapNode* n = source->FirstEntry(); n; n = source->After(n)) Append(&n->key, &n->value, DS_HashKey(&n->key));
}

DSMapNode* CDS_Map::FirstEntry() const
{
    // Although const, this sets walkNode, so the first NextEntry of a walk can skip its lookup.
    if (!buckets) return const_cast<DSMapNode*>(walkNode = smallFirst);
    for (int64_t i = 0; i <= int64_t(uint32_t(mask)); ++i)
        if (buckets[i].first) return const_cast<DSMapNode*>(walkNode = buckets[i].first);
    return nullptr;
}

DSMapNode* CDS_Map::LastEntry() const
{
    if (!buckets) return smallLast;
    for (int64_t i = int64_t(uint32_t(mask)); i >= 0; --i)
        if (buckets[i].last) return buckets[i].last;
    return nullptr;
}

DSMapNode* CDS_Map::After(const DSMapNode* node) const
{
    if (node->next || !buckets) return node->next;
    // The end of one bucket leads to the next bucket that has a node. The 64-bit index can pass
    // the highest mask without wrapping.
    for (int64_t i = int64_t(node->hash & uint32_t(mask)) + 1; i <= int64_t(uint32_t(mask)); ++i)
        if (buckets[i].first) return buckets[i].first;
    return nullptr;
}

namespace {
// The same key record: the same string record, or the same kind and payload bits.
bool SameKey(const RValue* a, const RValue* b)
{
    const uint32_t k = a->kind & kKindMask;
    if (k != (b->kind & kKindMask)) return false;
    if (k == VALUE_STRING) return a->str == b->str && a->str;
    if (k == VALUE_REAL && a->val != a->val) return false; // NaN matches nothing, itself included
    // A false result only costs NextEntry an ordinary lookup, so the test can be strict about
    // bits.
    return k != VALUE_UNSET && a->v64 == b->v64;
}
} // namespace

// A walk hands back the key it was given: while no node was freed, the node of the last step is
// the first node matching that key (keys are unique unless the map repeats keys), so the bucket
// walk is skipped.
DSMapNode* CDS_Map::NextEntry(const RValue* key) const
{
    const DSMapNode* n = (walkNode && !repeatsKeys && SameKey(&walkNode->key, key)) ? walkNode : Find(key);
    DSMapNode* next = n ? After(n) : nullptr;
    // At the end of the walk this stores null, and the next call falls back to Find.
    walkNode = next;
    return next;
}

// Scans from the first entry, so the cost grows with the map. Null means either that the key is
// the first one or that it was not found. FirstEntry also moves walkNode here, which NextEntry
// tolerates because it checks the key before using it.
DSMapNode* CDS_Map::PreviousEntry(const RValue* key) const
{
    DSMapNode* previous = nullptr;
    for (DSMapNode* n = FirstEntry(); n; n = After(n)) {
        if (RValue_Compare(&n->key, key, DS_Epsilon, false) == 0) return previous;
        previous = n;
    }
    return nullptr;
}
