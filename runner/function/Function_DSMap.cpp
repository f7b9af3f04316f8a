// The map built-ins (ds_map_*): handle checks, marks and results over CDS_Map, and the secure map
// files. Every map built-in but the four secure ones runs under the data-structure lock, so request
// threads and extensions can fill maps while scripts run.
#include "runner/function/Function_DS.h"

#include <string>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Secure.h"
#include "runner/file/FileResolve.h"
#include "runner/function/DSArgs.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/Error.h"

using namespace ds_args;

namespace {

// Buckets a script may ask for: 2^24 (a larger request would only fail to allocate).
constexpr int32_t kMaxBuckets = 1 << 24;

CDS_Map* MapArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsMapHandle, g_DSMaps); }

DS_BUILTIN(F_ds_map_create, 0)
{
    int32_t buckets = 256;
    if (argc >= 1) {
        buckets = KZGI32(a, 0);
        if (buckets < 1) buckets = 1;
        if (buckets > kMaxBuckets) buckets = kMaxBuckets;
    }
    DSLockScope lock;
    ReturnNew(r, g_DSMaps, kRefTagDsMapHandle, new CDS_Map(buckets));
}
// Only the range is checked: destroying a map twice is silent.
DS_BUILTIN(F_ds_map_destroy, 1)
{
    DSLockScope lock;
    DS_MapDestroy(ResolveRange(a, 0, kRefTagDsMapHandle, g_DSMaps));
}
DS_BUILTIN(F_ds_map_clear, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) m->Clear();
}
DS_BUILTIN(F_ds_map_copy, 2)
{
    DSLockScope lock;
    CDS_Map* to = MapArg(a, 0);
    CDS_Map* from = MapArg(a, 1);
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_map_size, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnReal(r, m->Size());
}
DS_BUILTIN(F_ds_map_empty, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnReal(r, m->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_add, 3)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnReal(r, m->Add(&a[1], &a[2]) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_set, 3)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) m->Set(&a[1], &a[2], nullptr);
}
DS_BUILTIN(F_ds_map_set_pre, 3)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    RValue_Assign(&r, &a[2]);
    m->Set(&a[1], &a[2], nullptr);
}
DS_BUILTIN(F_ds_map_set_post, 3)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    RValue previous;
    m->Set(&a[1], &a[2], &previous);
    ReturnItem(r, &previous);
}

// The handle argument as a marked value: its kind word loses its top four bits and gains the mark.
RValue Marked(const RValue* handle, uint32_t mark)
{
    RValue v(*handle);
    v.kind = (v.kind & 0x0FFFFFFFu) | mark;
    return v;
}

DS_BUILTIN(F_ds_map_add_list, 3)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m || !Resolve(a, 2, kRefTagDsList, g_DSLists)) return;
    const RValue v = Marked(&a[2], kDSMarkList);
    ReturnReal(r, m->Add(&a[1], &v) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_add_map, 3)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m || !Resolve(a, 2, kRefTagDsMapHandle, g_DSMaps)) return;
    const RValue v = Marked(&a[2], kDSMarkMap);
    ReturnReal(r, m->Add(&a[1], &v) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_replace, 3)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnReal(r, m->Replace(&a[1], &a[2]) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_replace_list, 3)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    if (!g_DSLists.Get(KZGI32(a, 2))) {
        VM_Error("Invalid list index for value");
        return;
    }
    const RValue v = Marked(&a[2], kDSMarkList);
    ReturnReal(r, m->Replace(&a[1], &v) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_replace_map, 3)
{
    DSLockScope lock;
    const int32_t self_ = KZGRef(a, 0, kRefTagDsMapHandle, g_DSMaps.count, reinterpret_cast<void* const*>(g_DSMaps.items));
    CDS_Map* m = g_DSMaps.Get(self_);
    if (!m) return;
    const int32_t child = KZGI32(a, 2);
    if (child == self_) {
        VM_Error("Unable to use same map for replace");
        return;
    }
    if (!g_DSMaps.Get(child)) {
        VM_Error("Invalid map index for value");
        return;
    }
    const RValue v = Marked(&a[2], kDSMarkMap);
    ReturnReal(r, m->Replace(&a[1], &v) ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_map_delete, 2)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) m->Delete(&a[1]);
}
DS_BUILTIN(F_ds_map_exists, 2)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnReal(r, m->Exists(&a[1]) ? 1.0 : 0.0);
}

// Keeps the given array's owner as the current one while elements are appended, so they go into
// that array itself rather than into a copy.
struct OwnerScope {
    int64_t saved;
    explicit OwnerScope(int64_t token) : saved(Array_CurrentOwner) { Array_CurrentOwner = token; }
    ~OwnerScope() { Array_CurrentOwner = saved; }
};

// The keys (or values) in iteration order, without marks: appended to the given array (which
// becomes the result) or into a new one.
void ToArray(RValue& r, int32_t argc, RValue* a, bool keys)
{
    RValue_SetUndefined(&r);
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    if (argc > 1) {
        if (RValue_Kind(&a[1]) != VALUE_ARRAY) {
            VM_Error("expected array got %s\n", RValue_KindName(&a[1]));
            return;
        }
        RValue_Assign(&r, &a[1]);
    } else {
        Array_MakeValue(&r, nullptr);
    }
    if (!r.arr) Array_MakeValue(&r, nullptr);
    OwnerScope owner(r.arr->owner ? r.arr->owner : Array_CurrentOwner);
    int32_t at = r.arr->length;
    for (DSMapNode* n = m->FirstEntry(); n; n = m->After(n)) {
        RValue e(keys ? n->key : n->value);
        e.kind &= kKindMask;
        Array_SetElement(&r, &e, nullptr, at++);
    }
}
DS_BUILTIN(F_ds_map_keys_to_array, 1)
{
    DSLockScope lock;
    ToArray(r, argc, a, true);
}
DS_BUILTIN(F_ds_map_values_to_array, 1)
{
    DSLockScope lock;
    ToArray(r, argc, a, false);
}
DS_BUILTIN(F_ds_map_find_value, 2)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    DSMapNode* n = m->Find(&a[1]);
    ReturnItem(r, n ? &n->value : nullptr);
}

void DSMapMarkTest(RValue& r, const RValue* a, uint32_t mark)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    DSMapNode* n = m->Find(&a[1]);
    if (n) ReturnBool(r, (n->value.kind & mark) != 0);
    else RValue_SetUndefined(&r);
}
DS_BUILTIN(F_ds_map_is_map, 2) { DSMapMarkTest(r, a, kDSMarkMap); }
DS_BUILTIN(F_ds_map_is_list, 2) { DSMapMarkTest(r, a, kDSMarkList); }

void ReturnKey(RValue& r, const DSMapNode* n) { ReturnItem(r, n ? &n->key : nullptr); }
DS_BUILTIN(F_ds_map_find_previous, 2)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnKey(r, m->PreviousEntry(&a[1]));
}
DS_BUILTIN(F_ds_map_find_next, 2)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnKey(r, m->NextEntry(&a[1]));
}
DS_BUILTIN(F_ds_map_find_first, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnKey(r, m->FirstEntry());
}
DS_BUILTIN(F_ds_map_find_last, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnKey(r, m->LastEntry());
}
DS_BUILTIN(F_ds_map_write, 1)
{
    DSLockScope lock;
    if (CDS_Map* m = MapArg(a, 0)) ReturnText(r, m->WriteToString());
}
DS_BUILTIN(F_ds_map_read, 2)
{
    DSLockScope lock;
    CDS_Map* m = MapArg(a, 0);
    if (!m) return;
    if (argc > 2) (void)KZGB(a, 2); // accepted and ignored
    m->ReadFromString(KZGS(a, 1));
}

// ---- secure map files ---------------------------------------------------------------------------

// The map handle of a secure save: no report for a missing map (it saves as "{ }").
int32_t QuietMapIndex(const RValue* a) { return KZGRef(a, 0, kRefTagDsMapHandle, g_DSMaps.count, nullptr, true); }

DS_BUILTIN(F_ds_map_secure_save, 2)
{
    const std::string content = DS_SecureEncode(QuietMapIndex(a));
    File_SaveToSaveArea(KZGS(a, 1), content.data(), int32_t(content.size()));
    ReturnReal(r, 0.0);
}
DS_BUILTIN(F_ds_map_secure_save_buffer, 2)
{
    const std::string content = DS_SecureEncode(QuietMapIndex(a));
    RValue text;
    RValue_SetString(&text, content.c_str());
    // A handle with no buffer behind it is the buffer write's to report.
    const int32_t buffer = KZGRef(a, 1, kRefTagBuffer, Buffer_TableLength(), nullptr, true);
    ReturnReal(r, Buffer_Write(buffer, eBuffer_Text, &text));
}
DS_BUILTIN(F_ds_map_secure_load, 1)
{
    DS_SetHandle(&r, kRefTagDsMapHandle, -1);
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromSaveArea(KZGS(a, 0), &size);
    if (!bytes) return;
    const int32_t map = DS_SecureDecode(bytes, size_t(size));
    KZ_FREE(bytes);
    DS_SetHandle(&r, kRefTagDsMapHandle, map);
}
// The key is read at the buffer's position, the content after it up to the buffer's end. The key's
// 80 bytes are read even when fewer are left, so a short buffer ends at its end as after any read.
// Like every failed secure load, a handle with no buffer behind it gives no map without a report.
DS_BUILTIN(F_ds_map_secure_load_buffer, 1)
{
    DS_SetHandle(&r, kRefTagDsMapHandle, -1);
    IBuffer* b = Buffer_Get(KZGRef(a, 0, kRefTagBuffer, Buffer_TableLength(), nullptr, true));
    if (!b) return;
    std::string content(80, '\0');
    if (b->ReadBytes(content.data(), 1, 80) != 80) return;
    const int32_t left = b->Size() - b->Tell();
    if (left > 0) {
        content.resize(80 + size_t(left));
        content.resize(80 + size_t(b->ReadBytes(content.data() + 80, 1, left)));
    }
    DS_SetHandle(&r, kRefTagDsMapHandle, DS_SecureDecode(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
}

const Row kMapRows[] = {
    {"ds_map_create", F_ds_map_create, 0},
    {"ds_map_destroy", F_ds_map_destroy, 1},
    {"ds_map_clear", F_ds_map_clear, 1},
    {"ds_map_copy", F_ds_map_copy, 2},
    {"ds_map_size", F_ds_map_size, 1},
    {"ds_map_empty", F_ds_map_empty, 1},
    {"ds_map_add", F_ds_map_add, 3},
    {"ds_map_set", F_ds_map_set, 3},
    {"ds_map_set_pre", F_ds_map_set_pre, 3},
    {"ds_map_set_post", F_ds_map_set_post, 3},
    {"ds_map_add_list", F_ds_map_add_list, 3},
    {"ds_map_add_map", F_ds_map_add_map, 3},
    {"ds_map_replace", F_ds_map_replace, 3},
    {"ds_map_replace_list", F_ds_map_replace_list, 3},
    {"ds_map_replace_map", F_ds_map_replace_map, 3},
    {"ds_map_delete", F_ds_map_delete, 2},
    {"ds_map_exists", F_ds_map_exists, 2},
    {"ds_map_keys_to_array", F_ds_map_keys_to_array, -1},
    {"ds_map_values_to_array", F_ds_map_values_to_array, -1},
    {"ds_map_find_value", F_ds_map_find_value, 2},
    {"ds_map_is_map", F_ds_map_is_map, 2},
    {"ds_map_is_list", F_ds_map_is_list, 2},
    {"ds_map_find_previous", F_ds_map_find_previous, 2},
    {"ds_map_find_next", F_ds_map_find_next, 2},
    {"ds_map_find_first", F_ds_map_find_first, 1},
    {"ds_map_find_last", F_ds_map_find_last, 1},
    {"ds_map_write", F_ds_map_write, 1},
    {"ds_map_read", F_ds_map_read, 2},
    {"ds_map_secure_save", F_ds_map_secure_save, 2},
    {"ds_map_secure_load", F_ds_map_secure_load, 1},
    {"ds_map_secure_load_buffer", F_ds_map_secure_load_buffer, 1},
    {"ds_map_secure_save_buffer", F_ds_map_secure_save_buffer, 2},
};

} // namespace

void DS_RegisterMapFunctions() { RegisterRows(kMapRows); }
