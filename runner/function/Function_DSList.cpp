// The list built-ins (ds_list_*): handle checks, marks and results over CDS_List. ds_list_create
// and ds_list_clear run under the data-structure lock; the others take none.
#include "runner/function/Function_DS.h"

#include "runner/ds/DS_List.h"
#include "runner/function/DSArgs.h"
#include "runner/run/Console.h"

using namespace ds_args;

namespace {

// Turns script calls on lists into calls on the CDS_List objects in the shared table g_DSLists.
// Most routines resolve argument 0, do one operation on the list and write its answer to r, or
// leave r alone when the handle names no list. Items carry ownership marks in spare bits of their
// kind word; Mark sets them, MarkTest reads them, and ReturnItem keeps them from reaching scripts.
// kListRows ties the names to the routines.
CDS_List* ListArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsList, g_DSLists); }

DS_BUILTIN(F_ds_list_create, 0)
{
    // Held until the routine returns, so the table is not changed by another holder of the lock
    // while the new list is entered.
    DSLockScope lock;
    ReturnNew(r, g_DSLists, kRefTagDsList, new CDS_List());
}
// Only the range is checked: destroying a list twice is silent.
DS_BUILTIN(F_ds_list_destroy, 1) { DS_ListDestroy(ResolveRange(a, 0, kRefTagDsList, g_DSLists)); }
DS_BUILTIN(F_ds_list_clear, 1)
{
    // Taken before the handle is resolved, so the list found is still the one in the table when it
    // is cleared.
    DSLockScope lock;
    if (CDS_List* l = ListArg(a, 0)) l->Clear();
}
DS_BUILTIN(F_ds_list_copy, 2)
{
    CDS_List* to = ListArg(a, 0);
    CDS_List* from = ListArg(a, 1);
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_list_size, 1)
{
    if (CDS_List* l = ListArg(a, 0)) ReturnReal(r, l->GetCount());
}
DS_BUILTIN(F_ds_list_empty, 1)
{
    // Answers a real 1 or 0, whereas the mark tests answer a bool.
    if (CDS_List* l = ListArg(a, 0)) ReturnReal(r, l->Empty() ? 1.0 : 0.0);
}
DS_BUILTIN(F_ds_list_add, 1)
{
    // Argument 0 is the handle, so values start at 1. With (list, 5, 6, 7) argc is 4 and three
    // items are appended in that order; with the handle alone nothing is added.
    if (CDS_List* l = ListArg(a, 0))
        for (int32_t i = 1; i < argc; ++i) l->Add(&a[i]);
}
DS_BUILTIN(F_ds_list_insert, 3)
{
    if (CDS_List* l = ListArg(a, 0)) l->Insert(KZGI32(a, 1), &a[2]);
}
DS_BUILTIN(F_ds_list_replace, 3)
{
    if (CDS_List* l = ListArg(a, 0)) l->Replace(KZGI32(a, 1), &a[2]);
}
DS_BUILTIN(F_ds_list_delete, 2)
{
    if (CDS_List* l = ListArg(a, 0)) l->Delete(KZGI32(a, 1));
}
DS_BUILTIN(F_ds_list_find_index, 2)
{
    if (CDS_List* l = ListArg(a, 0)) ReturnReal(r, l->FindIndex(&a[1]));
}
DS_BUILTIN(F_ds_list_find_value, 2)
{
    // A position past the end makes GetItem answer null, which ReturnItem accepts.
    if (CDS_List* l = ListArg(a, 0)) ReturnItem(r, l->GetItem(KZGI32(a, 1)));
}

// The mark tests: a bool, undefined past the end.
void MarkTest(RValue& r, const RValue* a, uint32_t mark)
{
    CDS_List* l = ListArg(a, 0);
    if (!l) return;
    const RValue* item = l->GetItem(KZGI32(a, 1));
    // The marks share the word with the kind, so one bit is tested and the rest of the word does
    // not matter.
    if (item) ReturnBool(r, (item->kind & mark) != 0);
    else RValue_SetUndefined(&r);
}
DS_BUILTIN(F_ds_list_is_map, 2) { MarkTest(r, a, kDSMarkMap); }
DS_BUILTIN(F_ds_list_is_list, 2) { MarkTest(r, a, kDSMarkList); }

// Marks an item as naming a container the list owns; answers the item without marks, real -1 past
// the end.
void Mark(RValue& r, const RValue* a, uint32_t mark)
{
    CDS_List* l = ListArg(a, 0);
    if (!l) return;
    RValue* item = l->GetItem(KZGI32(a, 1));
    if (!item) {
        ReturnReal(r, -1.0);
        return;
    }
    // Setting the bit by OR keeps the kind and makes marking an item twice the same as marking it
    // once. The change is made in the list itself, not in a copy.
    item->kind |= mark;
    ReturnItem(r, item);
}
DS_BUILTIN(F_ds_list_mark_as_list, 2) { Mark(r, a, kDSMarkList); }
DS_BUILTIN(F_ds_list_mark_as_map, 2) { Mark(r, a, kDSMarkMap); }

DS_BUILTIN(F_ds_list_sort, 2)
{
    if (CDS_List* l = ListArg(a, 0)) l->Sort(KZGB(a, 1));
}
DS_BUILTIN(F_ds_list_shuffle, 1)
{
    if (CDS_List* l = ListArg(a, 0)) l->Shuffle();
}
DS_BUILTIN(F_ds_list_write, 1)
{
    if (CDS_List* l = ListArg(a, 0)) ReturnText(r, l->WriteToString());
}
DS_BUILTIN(F_ds_list_read, 2)
{
    CDS_List* l = ListArg(a, 0);
    if (!l) return;
    const char* text = KZGS(a, 1);
    // Null or empty text leaves the list as it is instead of being handed to the reader.
    if (text && text[0]) l->ReadFromString(text, LegacyArg(argc, a));
}
DS_BUILTIN(F_ds_list_set, 3)
{
    // Resolved by hand instead of through ListArg, because the message below prints the index.
    const int32_t index = KZGRef(a, 0, kRefTagDsList, g_DSLists.count, reinterpret_cast<void* const*>(g_DSLists.items));
    CDS_List* l = g_DSLists.Get(index);
    if (!l) return;
    const int32_t position = KZGI32(a, 1);
    // Only negative positions are turned away here; one past the end goes on to Set.
    if (position < 0) {
        KZ_DEBUG_PRINTF("LIST %d index is negative (%d)\n", index, position);
        return;
    }
    l->Set(position, &a[2], nullptr);
}
DS_BUILTIN(F_ds_list_set_post, 3)
{
    CDS_List* l = ListArg(a, 0);
    if (!l) return;
    RValue previous;
    // Set hands back the replaced item through its last argument. For a list of 1, 2, 3, setting
    // position 1 to 9 answers 2.
    l->Set(KZGI32(a, 1), &a[2], &previous);
    ReturnItem(r, &previous);
}
DS_BUILTIN(F_ds_list_set_pre, 3)
{
    CDS_List* l = ListArg(a, 0);
    if (!l) return;
    const int32_t position = KZGI32(a, 1);
    l->Set(position, &a[2], nullptr);
    // Read back from the list after the write, so the answer is what is now stored there: 9 in the
    // same example.
    ReturnItem(r, l->GetItem(position));
}

// ds_list_add has -1 because it takes any number of values; the other counts include the handle.
const Row kListRows[] = {
    {"ds_list_create", F_ds_list_create, 0},
    {"ds_list_destroy", F_ds_list_destroy, 1},
    {"ds_list_clear", F_ds_list_clear, 1},
    {"ds_list_copy", F_ds_list_copy, 2},
    {"ds_list_size", F_ds_list_size, 1},
    {"ds_list_empty", F_ds_list_empty, 1},
    {"ds_list_add", F_ds_list_add, -1},
    {"ds_list_insert", F_ds_list_insert, 3},
    {"ds_list_replace", F_ds_list_replace, 3},
    {"ds_list_delete", F_ds_list_delete, 2},
    {"ds_list_find_index", F_ds_list_find_index, 2},
    {"ds_list_find_value", F_ds_list_find_value, 2},
    {"ds_list_is_map", F_ds_list_is_map, 2},
    {"ds_list_is_list", F_ds_list_is_list, 2},
    {"ds_list_mark_as_list", F_ds_list_mark_as_list, 2},
    {"ds_list_mark_as_map", F_ds_list_mark_as_map, 2},
    {"ds_list_sort", F_ds_list_sort, 2},
    {"ds_list_shuffle", F_ds_list_shuffle, 1},
    {"ds_list_write", F_ds_list_write, 1},
    {"ds_list_read", F_ds_list_read, 2},
    {"ds_list_set", F_ds_list_set, 3},
    {"ds_list_set_post", F_ds_list_set_post, 3},
    {"ds_list_set_pre", F_ds_list_set_pre, 3},
};

} // namespace

void DS_RegisterListFunctions() { RegisterRows(kListRows); }
