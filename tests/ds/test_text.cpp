// The text form: the documented examples byte for byte, the three generations and the legacy mode,
// the legacy map text, unsupported kinds, marks, column order, and texts that break a bound (which
// are refused whole). Streams are built here byte by byte, apart from the writer under test.
#include "tests/ds/DSFixture.h"

#include <cstring>

#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/platform/MemoryManager.h"

using namespace dstest;

namespace {

// A little-endian stream written as upper-case hex.
struct Hex {
    std::string text;
    Hex& Byte(uint8_t b)
    {
        static const char d[] = "0123456789ABCDEF";
        text += d[b >> 4];
        text += d[b & 15];
        return *this;
    }
    Hex& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Hex& I64(int64_t v)
    {
        for (int i = 0; i < 8; ++i) Byte(uint8_t(uint64_t(v) >> (8 * i)));
        return *this;
    }
    Hex& F64(double d)
    {
        int64_t bits;
        std::memcpy(&bits, &d, 8);
        return I64(bits);
    }
    Hex& Str(const char* s)
    {
        I32(int32_t(std::strlen(s)));
        for (const char* p = s; *p; ++p) Byte(uint8_t(*p));
        return *this;
    }
};

class DSText : public DSTest {};

TEST_F(DSText, DocumentedExamplesAreExact)
{
    const RValue empty = Call("ds_list_create", {});
    EXPECT_EQ(Str(Call("ds_list_write", {empty})), "2F01000000000000");
    const RValue one = Call("ds_list_create", {});
    Call("ds_list_add", {one, 1});
    EXPECT_EQ(Str(Call("ds_list_write", {one})), "2F0100000100000000000000000000000000F03F");
    const RValue map = Call("ds_map_create", {});
    Call("ds_map_add", {map, "abc", 2});
    EXPECT_EQ(Str(Call("ds_map_write", {map})), "93010000010000000100000003000000616263000000000000000000000040");
    const RValue grid = Call("ds_grid_create", {1, 1});
    Call("ds_grid_set", {grid, 0, 0, Undefined()});
    EXPECT_EQ(Str(Call("ds_grid_write", {grid})), "5B020000010000000100000005000000");
}

// Every kind with a payload, and a nested array, through all six containers and back.
TEST_F(DSText, RoundTripOfEveryContainer)
{
    RValue nested;
    const RValue e0 = Real(1.5), e1 = Text("in");
    Array_SetElement(&nested, &e0, nullptr, 0);
    Array_SetElement(&nested, &e1, nullptr, 1);
    RValue i64;
    RValue_SetInt64(&i64, int64_t(1) << 40);
    const std::vector<RValue> values = {Real(-2.25), Text("hé"), Bool(true), Int32(-7), i64, Undefined(), nested};

    const RValue list = Call("ds_list_create", {});
    const RValue stack = Call("ds_stack_create", {});
    const RValue queue = Call("ds_queue_create", {});
    const RValue prio = Call("ds_priority_create", {});
    const RValue grid = Call("ds_grid_create", {int(values.size()), 1});
    const RValue map = Call("ds_map_create", {});
    for (size_t i = 0; i < values.size(); ++i) {
        Call("ds_list_add", {list, values[i]});
        Call("ds_stack_push", {stack, values[i]});
        Call("ds_queue_enqueue", {queue, values[i]});
        Call("ds_priority_add", {prio, values[i], double(i)});
        Call("ds_grid_set", {grid, int(i), 0, values[i]});
        Call("ds_map_add", {map, int(i), values[i]});
    }
    struct Kind {
        const char* write;
        const char* read;
        const char* create;
        RValue handle;
    } kinds[] = {
        {"ds_list_write", "ds_list_read", "ds_list_create", list},
        {"ds_stack_write", "ds_stack_read", "ds_stack_create", stack},
        {"ds_queue_write", "ds_queue_read", "ds_queue_create", queue},
        {"ds_priority_write", "ds_priority_read", "ds_priority_create", prio},
        {"ds_grid_write", "ds_grid_read", "ds_grid_create", grid},
        {"ds_map_write", "ds_map_read", "ds_map_create", map},
    };
    for (Kind& k : kinds) {
        const RValue text = Call(k.write, {k.handle});
        const RValue copy = Call(k.create, {1, 1});
        Call(k.read, {copy, text});
        EXPECT_EQ(Str(Call(k.write, {copy})), Str(text)) << k.write;
    }
    const RValue back = Call("ds_list_create", {});
    Call("ds_list_read", {back, Call("ds_list_write", {list})});
    EXPECT_EQ(Call("ds_list_find_value", {back, 2}).Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Call("ds_list_find_value", {back, 3}).Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(Call("ds_list_find_value", {back, 4}).v64, int64_t(1) << 40);
    const RValue arr = Call("ds_list_find_value", {back, 6});
    ASSERT_EQ(arr.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(arr.arr->length, 2);
    EXPECT_EQ(Str(arr.arr->items[1]), "in");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSText, VersionsAndModes)
{
    const RValue l = Call("ds_list_create", {});
    auto read = [&](const std::string& text, bool legacy = false) {
        if (legacy) Call("ds_list_read", {l, text, 1});
        else Call("ds_list_read", {l, text});
        return int(Num(Call("ds_list_size", {l})));
    };
    Call("ds_list_add", {l, 5, 6});
    EXPECT_EQ(read("3101000000000000"), 2); // version 305: refused, the list unchanged
    EXPECT_EQ(read("2E01000000000000"), 0); // version 302: read
    // First generation: kind 13 carries nothing (undefined); arrays are rows, even a single one.
    EXPECT_EQ(read(Hex().I32(301).I32(3).I32(0).F64(4).I32(13).I32(2).I32(1).I32(2).I32(0).F64(1).I32(1).Str("r").text), 3);
    EXPECT_EQ(Num(Call("ds_list_find_value", {l, 0})), 4.0);
    EXPECT_EQ(Call("ds_list_find_value", {l, 1}).Kind(), uint32_t(VALUE_UNDEFINED));
    RValue rows = Call("ds_list_find_value", {l, 2});
    ASSERT_EQ(rows.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(rows.arr->length, 1);
    ASSERT_EQ(rows.arr->items[0].Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Str(rows.arr->items[0].arr->items[1]), "r");
    // Second generation: one row is a plain array; two rows an array of arrays.
    EXPECT_EQ(read(Hex().I32(302).I32(2).I32(2).I32(1).I32(1).I32(0).F64(7).I32(2).I32(2).I32(1).I32(0).F64(8).I32(0).text), 2);
    rows = Call("ds_list_find_value", {l, 0});
    ASSERT_EQ(rows.arr->length, 1);
    EXPECT_EQ(Num(rows.arr->items[0]), 7.0);
    rows = Call("ds_list_find_value", {l, 1});
    ASSERT_EQ(rows.arr->length, 2);
    EXPECT_EQ(rows.arr->items[1].arr->length, 0);
    // Legacy mode: kind, double and string always present.
    EXPECT_EQ(read(Hex().I32(303).I32(2).I32(1).F64(0).Str("s").I32(0).F64(9.5).Str("").text, true), 2);
    EXPECT_EQ(Str(Call("ds_list_find_value", {l, 0})), "s");
    EXPECT_EQ(Num(Call("ds_list_find_value", {l, 1})), 9.5);
    // An unknown grid or queue version leaves the container alone.
    const RValue g = Call("ds_grid_create", {2, 2});
    Call("ds_grid_read", {g, "5E02000001000000"});
    EXPECT_EQ(Num(Call("ds_grid_width", {g})), 2.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSText, LegacyMapText)
{
    const RValue m = Call("ds_map_create", {});
    Call("ds_map_read", {m, "1:616263:3FF0000000000000"});
    EXPECT_EQ(Num(Call("ds_map_find_value", {m, "abc"})), 1.0);
    Call("ds_map_read", {m, "0:3FF0000000000000:3FF0000000000000,0:3FF0000000000000:4000000000000000"});
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 2.0); // a repeated key gives a second entry
    EXPECT_EQ(Num(Call("ds_map_find_value", {m, 1})), 1.0);
    Call("ds_map_read", {m, "3:6B:76,0:3FF:4"}); // short reals fill the high-order digits
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, "k"})), "v");
    EXPECT_EQ(Num(Call("ds_map_find_value", {m, 1})), 2.0);
    // Malformed: an odd string field, more than 16 real digits, a lower-case digit, a bad flag.
    for (const char* bad : {"1:616:3FF0", "0:3FF00000000000000:0", "1:6b:0", "7:00:00"}) {
        Call("ds_map_read", {m, bad});
        EXPECT_EQ(Num(Call("ds_map_size", {m})), 0.0) << bad;
    }
    // A map is emptied before the version is checked.
    Call("ds_map_add", {m, "x", 1});
    Call("ds_map_read", {m, "9501000000000000"});
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 0.0);
}

TEST_F(DSText, UnsupportedKindsAndMarks)
{
    CConsoleCapture capture;
    const RValue l = Call("ds_list_create", {});
    RValue s;
    RValue_InitObject(&s, KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    const RValue m = Call("ds_map_create", {});
    Call("ds_list_add", {l, s, m});
    Call("ds_list_mark_as_map", {l, 1});
    const std::string text = Str(Call("ds_list_write", {l}));
    EXPECT_TRUE(capture.Has("Attempting to WriteValue for unsupported type 6\n")) << capture.Get();
    EXPECT_EQ(text, Hex().I32(303).I32(2).I32(6).I32(15).I64(int64_t((uint64_t(0x2000002) << 32) | 0)).text);
    const RValue back = Call("ds_list_create", {});
    Call("ds_list_read", {back, text});
    EXPECT_TRUE(capture.Has("Attempting to ReadValue for unsupported type 6\n"));
    EXPECT_EQ(Call("ds_list_find_value", {back, 0}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_FALSE(Call("ds_list_is_map", {back, 1}).val != 0); // the mark is not written
}

// An array that holds itself twice doubles the walk at every level; written where it comes round
// again as an empty array, the text ends at once. Arrays nested past the reader's bound end as
// empty arrays, and the text the writer made reads back.
TEST_F(DSText, ArraysThatHoldThemselvesAndDeepNestsWriteReadableTexts)
{
    CConsoleCapture capture;
    RValue self;
    Array_MakeValue(&self, nullptr);
    Array_StoreElement(&self, &self, nullptr, 0);
    Array_StoreElement(&self, &self, nullptr, 1);
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, self});
    const std::string text = Str(Call("ds_list_write", {l}));
    EXPECT_EQ(text, Hex().I32(303).I32(1).I32(2).I32(2).I32(2).I32(0).I32(2).I32(0).text);
    EXPECT_TRUE(capture.Has("WriteValue: an array that holds itself is written empty\n")) << capture.Get();
    // Break the cycle so the collector's shutdown has plain arrays to free.
    RValue zero = Real(0);
    Array_StoreElement(&self, &zero, nullptr, 0);
    Array_StoreElement(&self, &zero, nullptr, 1);

    // 70 arrays, each the only element of the one before; the innermost holds a real.
    RValue outer;
    Array_MakeValue(&outer, nullptr);
    RValue at = outer;
    for (int i = 0; i < 69; ++i) {
        RValue inner;
        Array_MakeValue(&inner, nullptr);
        Array_StoreElement(&at, &inner, nullptr, 0);
        at = inner;
    }
    Array_StoreElement(&at, &zero, nullptr, 0);
    const RValue deep = Call("ds_list_create", {});
    Call("ds_list_add", {deep, outer});
    const std::string deepText = Str(Call("ds_list_write", {deep}));
    EXPECT_TRUE(capture.Has("WriteValue: arrays nested deeper than 64 are written empty\n"));
    const RValue back = Call("ds_list_create", {});
    Call("ds_list_read", {back, deepText});
    ASSERT_EQ(Num(Call("ds_list_size", {back})), 1.0);
    RValue v = Call("ds_list_find_value", {back, 0});
    int levels = 0;
    while (v.Kind() == VALUE_ARRAY && v.arr->length > 0) {
        ++levels;
        RValue next = v.arr->items[0];
        v = next;
    }
    EXPECT_EQ(levels, 64);
    EXPECT_EQ(v.Kind(), uint32_t(VALUE_ARRAY)); // the 65th, empty
    EXPECT_EQ(Str(Call("ds_list_write", {back})), deepText);
}

TEST_F(DSText, ColumnOrderZeroBytesAndQueueRange)
{
    const RValue g = Call("ds_grid_create", {2, 3});
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) Call("ds_grid_set", {g, x, y, 10 * x + y});
    Hex expected;
    expected.I32(603).I32(2).I32(3);
    for (double v : {0, 1, 2, 10, 11, 12}) expected.I32(0).F64(v);
    EXPECT_EQ(Str(Call("ds_grid_write", {g})), expected.text);
    // No rows: the grid takes the width the text gives, the widest there is, and has no cells.
    const std::string flatText = Hex().I32(603).I32(0x7FFFFFFF).I32(0).text;
    const RValue flat = Call("ds_grid_create", {2, 2});
    Call("ds_grid_read", {flat, flatText});
    EXPECT_EQ(Num(Call("ds_grid_width", {flat})), 2147483647.0);
    EXPECT_EQ(Num(Call("ds_grid_height", {flat})), 0.0);
    EXPECT_EQ(Str(Call("ds_grid_write", {flat})), flatText);

    RValue zero;
    zero.str = SharedString_CreateN("ab\0cd", 5);
    zero.flags = 0;
    zero.kind = VALUE_STRING;
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, zero});
    EXPECT_EQ(Str(Call("ds_list_write", {l})), Hex().I32(303).I32(1).I32(1).Str("ab").text);

    const RValue q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, 1, 2, 3});
    Call("ds_queue_dequeue", {q});
    const std::string text = Str(Call("ds_queue_write", {q}));
    const RValue q2 = Call("ds_queue_create", {});
    Call("ds_queue_read", {q2, text});
    const CDS_Queue* a = Get(g_DSQueues, q2);
    EXPECT_EQ(a->head, 1);
    EXPECT_EQ(a->tail, 3);
    EXPECT_EQ(a->capacity, 16);
    EXPECT_EQ(a->items[0].kind, uint32_t(VALUE_REAL)); // the vacated slot, written as real 0
    EXPECT_EQ(Num(Call("ds_queue_dequeue", {q2})), 2.0);
}

// Counts, lengths and nesting from a foreign text are bounded by the bytes it holds; a text that
// breaks a bound is refused and the container keeps what it had.
TEST_F(DSText, TextsBreakingABoundAreRefused)
{
    std::string deep = Hex().I32(303).I32(1).text;
    for (int i = 0; i < 100; ++i) deep += Hex().I32(2).I32(1).text;
    deep += Hex().I32(5).text;
    struct Case {
        const char* read;
        const char* create;
        const char* size;
        std::string text;
    } cases[] = {
        {"ds_list_read", "ds_list_create", "ds_list_size", Hex().I32(303).I32(0x7FFFFFFF).I32(0).F64(1).text},
        {"ds_list_read", "ds_list_create", "ds_list_size", Hex().I32(303).I32(-1).text},
        {"ds_list_read", "ds_list_create", "ds_list_size", Hex().I32(303).I32(1).I32(1).I32(1000).text},
        {"ds_list_read", "ds_list_create", "ds_list_size", Hex().I32(303).I32(1).I32(2).I32(1 << 30).text},
        {"ds_list_read", "ds_list_create", "ds_list_size", deep},
        {"ds_queue_read", "ds_queue_create", "ds_queue_size", Hex().I32(203).I32(1).I32(2).I32(2).I32(5).I32(5).text},
        {"ds_queue_read", "ds_queue_create", "ds_queue_size", Hex().I32(203).I32(5).I32(0).I32(2).I32(5).I32(5).text},
        {"ds_stack_read", "ds_stack_create", "ds_stack_size", Hex().I32(103).I32(1 << 28).text},
        {"ds_priority_read", "ds_priority_create", "ds_priority_size", Hex().I32(503).I32(1).I32(5).text},
        {"ds_grid_read", "ds_grid_create", "ds_grid_width", Hex().I32(603).I32(-1).I32(-1).text},
        {"ds_grid_read", "ds_grid_create", "ds_grid_width", Hex().I32(603).I32(65536).I32(65536).I32(5).text},
    };
    for (const Case& c : cases) {
        const RValue h = Call(c.create, {1, 1});
        if (std::string(c.create) == "ds_list_create") Call("ds_list_add", {h, 1});
        if (std::string(c.create) == "ds_queue_create") Call("ds_queue_enqueue", {h, 1});
        if (std::string(c.create) == "ds_stack_create") Call("ds_stack_push", {h, 1});
        if (std::string(c.create) == "ds_priority_create") Call("ds_priority_add", {h, 1, 1});
        Call(c.read, {h, c.text});
        EXPECT_EQ(Num(Call(c.size, {h})), 1.0) << c.read << " " << c.text.substr(0, 40);
    }
    const RValue m = Call("ds_map_create", {});
    Call("ds_map_read", {m, Hex().I32(403).I32(1000).I32(5).text});
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 0.0);
    // A stream that simply ends early yields zeros: a list of one real 0.
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_read", {l, Hex().I32(303).I32(1).I32(0).text});
    EXPECT_EQ(Num(Call("ds_list_size", {l})), 1.0);
    EXPECT_EQ(Num(Call("ds_list_find_value", {l, 0})), 0.0);
}

} // namespace


namespace {

// A foreign queue text may put values in the slots outside the live range, which the queue never
// marks for the collector: a string or an array there is dropped (real 0), as a dequeue leaves a
// slot, so a collection cannot free an array the queue still holds (a copy or a clear would then
// touch freed memory). Values without references keep what the text says.
TEST_F(DSText, AQueueReadKeepsNoReferenceOutsideItsLiveRange)
{
    // tail 3, head 1, four slots: an array, a string (live), undefined (live), a string.
    const std::string text = Hex().I32(203).I32(3).I32(1).I32(4).I32(2).I32(1).I32(1).Str("in array")
                                 .I32(1).Str("live").I32(5).I32(1).Str("after").text;
    const RValue q = Call("ds_queue_create", {});
    Call("ds_queue_read", {q, text});
    const CDS_Queue* a = Get(g_DSQueues, q);
    ASSERT_EQ(a->capacity, 4);
    EXPECT_EQ(a->head, 1);
    EXPECT_EQ(a->tail, 3);
    for (int i : {0, 3}) EXPECT_EQ(a->items[i].kind, uint32_t(VALUE_REAL)) << "slot " << i;
    EXPECT_EQ(a->items[2].kind, uint32_t(VALUE_UNDEFINED));
    GC_CollectAll();
    const RValue c = Call("ds_queue_create", {});
    Call("ds_queue_copy", {c, q});
    EXPECT_EQ(Str(Call("ds_queue_dequeue", {c})), "live");
    Call("ds_queue_clear", {q});
    Call("ds_queue_destroy", {c});
    // Outside the range a number stays as written.
    Call("ds_queue_read", {q, Hex().I32(203).I32(1).I32(1).I32(2).I32(0).F64(4.5).I32(0).F64(1).text});
    EXPECT_EQ(a->items[0].val, 4.5);
    EXPECT_TRUE(Errors().empty());
}

} // namespace
