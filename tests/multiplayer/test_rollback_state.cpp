// Rollback state: the byte layout the writer gives records and values (tables built here from the
// format, not from the writer), reading them back (shared and cyclic objects, methods, curves,
// references through the instance list), malformed input, and saving and loading the managed
// instances of a writer-built room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/BufferBytes.h"
#include "common/ConsoleCapture.h"
#include "multiplayer/RollbackGame.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/vm/VM_Errors.h"

namespace rollback_state_test {

using namespace rollback_game;
using builtin_call::Errors;
using builtin_call::HasError;

// Little-endian bytes as the format lays them out.
struct LE {
    // Collects the bytes in call order. A chain of calls ends in `.v`, which copies the vector out
    // before the temporary LE dies at the end of the full expression.
    std::vector<uint8_t> v;
    // Appends the object representation of x, so the width comes from the argument's type
    // (put(0.0f) adds four bytes) and the byte order is the host's. The expected tables therefore
    // hold on a little-endian host.
    template <class T> LE& put(T x)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&x);
        v.insert(v.end(), p, p + sizeof x);
        return *this;
    }
    // These wrappers fix the width of a literal: put(3.0) would be eight bytes and put(3) whatever
    // an int is, while s32(3) is four bytes wherever it appears in a table.
    LE& u8(uint8_t x) { return put(x); }
    LE& s32(int32_t x) { return put(x); }
    LE& u32(uint32_t x) { return put(x); }
    LE& f64(double x) { return put(x); }
    LE& u64(uint64_t x) { return put(x); }
    // The terminating zero belongs to the text, so "hi" takes three bytes. No length is stored in
    // front, which is why a reader has to search for the end.
    LE& text(const char* t)
    {
        v.insert(v.end(), t, t + std::strlen(t) + 1);
        return *this;
    }
    // Object payload headers: a struct written the first time, or again.
    LE& newStruct(int32_t refId, int32_t variables) { return s32(0).s32(0).u8(0).s32(refId).s32(variables); }
    // The byte in the middle is the reference kind: 0 means the contents follow, 1 means a RefID
    // already seen. A repeat ends after the RefID, 13 bytes in all, with no variable count.
    LE& sameStruct(int32_t refId) { return s32(0).s32(0).u8(1).s32(refId); }
};

// Copies with memcpy because fields can sit at unaligned offsets such as 186. An offset past the
// end gives zero instead of an out-of-bounds read, so a test that expects zeros has to assert the
// record's size first.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T v{};
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// One value record written by a fresh writer (no instance list); the bytes and the writer's answer.
std::vector<uint8_t> WriteOne(const RValue& v, bool* ok = nullptr, CInstance* root = nullptr)
{
    Buffer_Standard b(128, eBuffer_Grow, 1);
    // A new writer for each call starts with no known objects, so the first object written gets
    // RefID 0. The expected tables rely on that; a test of sharing across several writes has to
    // keep one writer instead.
    RollbackSerializer w(nullptr, 0);
    const bool done = w.WriteValue(&b, root, &v);
    // The bytes are returned whether or not the write succeeded. The test of a kind without an
    // encoding needs this, to see what was written before the failure.
    if (ok) *ok = done;
    return Written(b);
}

// The value record read back (no instance list).
RValue ReadOne(const std::vector<uint8_t>& bytes, bool* ok = nullptr, CInstance* root = nullptr)
{
    auto b = BufferOver(bytes);
    // The reader starts without any RefIDs, so the bytes must contain every object they refer to.
    // On failure v is still returned as it stands; callers that feed bad input pass ok and look at
    // that.
    RollbackDeserializer r(nullptr, 0);
    RValue v;
    const bool done = r.ReadValue(b.get(), root, nullptr, &v);
    if (ok) *ok = done;
    return v;
}

// A failed lookup is recorded without stopping the test and returns -1, so a misspelt function
// name shows up here by name as well as in whatever fails later.
int32_t FunctionIndex(const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    return index;
}

// A method value as the built-in `method` makes it (context undefined: unbound).
RValue Method(const RValue& context, const char* function)
{
    return builtin_call::Call("method", {builtin_call::Arg(context), builtin_call::Arg(FunctionIndex(function))});
}

// A negative index counts instances of every object. Destroyed instances stay linked in the active
// list until the room is flushed, so they are skipped by flag and the count is right both before
// and after Flush.
int32_t CountActive(int32_t objectIndex = -1)
{
    int32_t n = 0;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (!(i->instFlags & kInstDestroyed) && (objectIndex < 0 || i->object_index == objectIndex)) ++n;
    return n;
}

// A saved instance section and its id list.
struct Saved {
    // The section opens with a 32-bit instance count, followed by the instance records back to
    // back.
    std::vector<uint8_t> bytes;
    std::vector<int32_t> ids;  // the list as kept: count, then the ids
    int32_t count = 0;
};

Saved SaveRoom()
{
    Buffer_Standard b(128, eBuffer_Grow, 1);
    int32_t* list = nullptr;
    int32_t listBytes = 0;
    Saved s;
    EXPECT_TRUE(RollbackState_SaveInstances(&b, &list, &listBytes, &s.count));
    // The list is one count plus one id for each instance, four bytes apiece: three instances give
    // 16 bytes, which become four elements in ids.
    EXPECT_EQ(listBytes, 4 * s.count + 4);
    s.ids.assign(list, list + listBytes / 4);
    // The list is handed over to the caller, so it is copied into ids first and then released with
    // the memory manager's own free.
    KZ_FREE(list);
    s.bytes = Written(b);
    return s;
}

bool LoadRoom(const Saved& s, bool withList = true)
{
    auto b = BufferOver(s.bytes);
    // The size is in bytes and includes the leading count. Without the list the pointer is null
    // but the size is still passed, so the null pointer alone has to switch id matching off.
    const bool ok = RollbackState_LoadInstances(b.get(), withList ? s.ids.data() : nullptr, int32_t(s.ids.size() * 4));
    // Checked for failed loads too: when a value names an instance that is gone, the load returns
    // false but must still have consumed the whole section.
    EXPECT_EQ(b->Tell(), int32_t(s.bytes.size())) << "the load stops after the instance section";
    return ok;
}

// The end of the pass: destroyed instances leave the room.
void Flush() { CRoom::FlushDestroyed(g_RunRoom, false); }

using RollbackStateTest = RollbackGame;

// ---- records ----

TEST_F(RollbackStateTest, RecordsLayTheirFieldsOutAtFixedOffsets)
{
    CInstance* i = Instance_FindById(100003);
    ASSERT_NE(i, nullptr);
    ASSERT_TRUE(i->instFlags & kInstOnLayer);
    // Two flags are set to see opposite results: persistent must reach the record, the collision
    // tree flag must not. Clearing the stale flag declares the bounding box assigned below to be
    // current, so 10, 20, 30 and 40 are expected unchanged.
    i->instFlags = (i->instFlags | kInstPersistent | kInstInCollisionTree) & ~kInstBBoxStale;
    i->sequencePosition = 1.5f;
    i->previousSequencePosition = 2.5f;
    i->sequenceSpeedScale = -1.0f;
    i->image_index = 3.5f;
    i->image_speed = 0.25f;
    i->image_xscale = 2;
    i->image_yscale = 3;
    i->image_angle = 45;
    i->image_alpha = 0.5f;
    i->image_blend = 0x123456;
    i->mask_index = 7;
    i->depth = -20;
    i->xprevious = 11;
    i->yprevious = 12;
    i->direction = 90;
    i->speed = 4;
    i->friction = 0.125f;
    i->gravity = 0.5f;
    i->hspeed = 1;
    i->vspeed = 2;
    i->bbox_left = 10;
    i->bbox_right = 20;
    i->bbox_top = 30;
    i->bbox_bottom = 40;
    // Each alarm gets a different value, so a shifted or swapped slot shows. Alarm 11 is 110 and
    // lands at 132 + 4 * 11 = 176, just before the path flag at 180.
    for (int k = 0; k < 12; ++k) i->alarm[k] = k * 10;
    i->reservedC = 3;  // the mouse-over state
    i->lastFrameCount = 6;

    // Used twice on the same instance, before and after it gets path and timeline data. Each call
    // has a new writer, so nothing from the first record can affect the second.
    auto write = [&] {
        Buffer_Standard b(128, eBuffer_Grow, 1);
        RollbackSerializer w(nullptr, 0);
        EXPECT_TRUE(w.WriteInstance(&b, i));
        return Written(b);
    };
    std::vector<uint8_t> r = write();
    // The fixed part is 190 bytes and the variable count takes the last four. This is an ASSERT
    // because the zeros expected below would also come from At reading beyond a short record.
    ASSERT_EQ(r.size(), 194u);
    const uint32_t flags = At<uint32_t>(r, 0);
    EXPECT_EQ(flags & (kInstOnLayer | kInstInCollisionTree), 0u);
    EXPECT_EQ(flags, i->instFlags & ~(kInstOnLayer | kInstInCollisionTree));
    EXPECT_EQ(At<int32_t>(r, 4), kOther);
    EXPECT_EQ(At<int32_t>(r, 8), -1);
    // Pairs of byte offset and value for the fields stored as floats; depth and the bounding box
    // are among them although they are assigned whole numbers. The 50 and 60 at offsets 60 to 72
    // and the 270 at 96 are not set here but were already in the instance.
    const std::pair<size_t, float> floats[] = {
        {12, 1.5f}, {16, 2.5f}, {20, -1.0f}, {24, 3.5f}, {28, 0.25f}, {32, 2},   {36, 3},  {40, 45},   {44, 0.5f},
        {56, -20},  {60, 50},   {64, 60},    {68, 50},  {72, 60},    {76, 11},  {80, 12}, {84, 90},   {88, 4},
        {92, 0.125f}, {96, 270}, {100, 0.5f}, {104, 1}, {108, 2},    {112, 10}, {116, 20}, {120, 30}, {124, 40},
        {186, 6}};
    for (const auto& [offset, value] : floats) EXPECT_EQ(At<float>(r, offset), value) << offset;
    EXPECT_EQ(At<uint32_t>(r, 48), 0x123456u);
    EXPECT_EQ(At<int32_t>(r, 52), 7);
    EXPECT_EQ(At<int32_t>(r, 128), 1);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(At<int32_t>(r, 132 + 4 * size_t(k)), k * 10);
    EXPECT_EQ(At<int32_t>(r, 180), 0);
    EXPECT_EQ(At<int16_t>(r, 184), 3);
    EXPECT_EQ(At<int32_t>(r, 190), 0);

    // Asking for the path and timeline block creates it, which turns the flag at 180 from 0 to 1.
    // Thirteen four-byte fields then follow, 52 bytes from 184 to 235, so the record grows from
    // 194 to 246 and the mouse-over state moves from 184 to 236.
    InstancePathTimeline* p = i->PathTimeline();
    p->path_index = 4;
    p->path_position = 0.25f;
    p->path_positionprevious = 0.125f;
    p->path_speed = 3;
    p->path_scale = 1.5f;
    p->path_orientation = 90;
    p->path_endaction = 2;
    p->path_xstart = 5;
    p->path_ystart = 6;
    p->timeline_index = 1;
    p->timeline_stepPosition = 7.5f;
    p->timeline_position = 8.5f;
    p->timeline_speed = 2;
    r = write();
    ASSERT_EQ(r.size(), 246u);
    EXPECT_EQ(At<int32_t>(r, 180), 1);
    EXPECT_EQ(At<int32_t>(r, 184), 4);
    EXPECT_EQ(At<int32_t>(r, 208), 2);
    EXPECT_EQ(At<int32_t>(r, 220), 1);
    const std::pair<size_t, float> path[] = {{188, 0.25f}, {192, 0.125f}, {196, 3},     {200, 1.5f}, {204, 90},
                                             {212, 5},     {216, 6},      {224, 7.5f},  {228, 8.5f}, {232, 2},
                                             {238, 6}};
    for (const auto& [offset, value] : path) EXPECT_EQ(At<float>(r, offset), value) << offset;
    EXPECT_EQ(At<int16_t>(r, 236), 3);

    // Read back into another instance: every field, without its object changing.
    CInstance* j = Instance_FindById(100001);
    auto b = BufferOver(r);
    RollbackDeserializer reader(nullptr, 0);
    // The last argument is false, so the object index in the record is passed over: the record
    // says kOther, yet the instance stays kManaged while its other fields are overwritten.
    ASSERT_TRUE(reader.ReadInstance(b.get(), j, false));
    EXPECT_EQ(j->object_index, kManaged);
    EXPECT_EQ(j->x, 50);
    EXPECT_EQ(j->image_blend, 0x123456u);
    EXPECT_EQ(j->alarm[11], 110);
    ASSERT_NE(j->pathTimeline, nullptr);
    EXPECT_EQ(j->pathTimeline->timeline_position, 8.5f);
    EXPECT_TRUE(j->instFlags & kInstOnLayer) << "its own";
    EXPECT_FALSE(j->instFlags & kInstInCollisionTree) << "its own";
    EXPECT_TRUE(j->instFlags & kInstPersistent);
    EXPECT_EQ(j->reservedC, 3);
}

TEST_F(RollbackStateTest, VariablesAreWrittenByAscendingIdAndUnsetOnesLeftOut)
{
    // Ids in registration order; set in the reverse order, with one left unset.
    const char* names[] = {"rb_first", "rb_second", "rb_third", "rb_unset"};
    // Registering the names first fixes their id order. Since the values are then set in reverse,
    // a writer that followed insertion order would put rb_third first and fail.
    for (const char* n : names) Variable_GetOrAddSlot(n);
    CInstance* i = Instance_FindById(100003);
    Set(i, "rb_third", Real(3));
    Set(i, "rb_second", Text("two"));
    Set(i, "rb_first", Real(1));
    i->GetOrAddVarRef(Variable_GetOrAddSlot("rb_unset"));  // made, never set
    ASSERT_EQ(Get(i, "rb_unset")->Kind(), uint32_t(VALUE_UNSET));
    i->instFlags &= ~kInstBBoxStale;
    Buffer_Standard b(128, eBuffer_Grow, 1);
    RollbackSerializer w(nullptr, 0);
    ASSERT_TRUE(w.WriteInstance(&b, i));
    const std::vector<uint8_t> r = Written(b);
    // The count is 3, not 4, because the unset variable is left out of it as well as out of the
    // list. Each variable is stored by name, not by id, followed by an ordinary value record.
    const std::vector<uint8_t> vars = LE()
                                          .s32(3)
                                          .text("rb_first").u32(0).f64(1)
                                          .text("rb_second").u32(1).text("two")
                                          .text("rb_third").u32(0).f64(3)
                                          .v;
    // The variables begin at 190, where a record without any has its zero count, so the size is
    // 190 plus the table with its own count.
    ASSERT_EQ(r.size(), 190 + vars.size());
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 190, r.end()), vars);
}

// ---- values ----

TEST_F(RollbackStateTest, ValueRecordsFollowTheByteTables)
{
    // A string value with no text behind it is not written as an empty string: its text is the
    // single byte 4 and a terminator. An array value with no array has its own marker too,
    // reference kind 3, which carries no RefID.
    RValue noText;
    noText.kind = VALUE_STRING;
    noText.str = nullptr;
    RValue noArray;
    noArray.kind = VALUE_ARRAY;
    noArray.arr = nullptr;
    RValue i32, i64, ptr, boolean, null;
    i32.kind = VALUE_INT32;
    i32.v32 = -3;
    // The value needs more than 32 bits, so a writer that cut it down to an int would produce zero
    // and be caught. The cast keeps the shift itself in 64 bits.
    RValue_SetInt64(&i64, int64_t(1) << 40);
    ptr.kind = VALUE_PTR;
    ptr.v64 = 0x1122334455667788;
    RValue_SetBool(&boolean, true);
    null.kind = VALUE_NULL;
    struct Case {
        const char* what;
        RValue value;
        std::vector<uint8_t> bytes;
    };
    // After the kind word of an object value, 0 means an object follows and 1 means there is none.
    // An instance is stored as its id and object index, without a reference kind or any contents,
    // so its variables are not pulled in here.
    const Case cases[] = {
        {"real", Real(2.5), LE().u32(0).f64(2.5).v},
        {"bool", boolean, LE().u32(13).f64(1).v},
        {"string", Text("hi"), LE().u32(1).text("hi").v},
        {"string without text", noText, LE().u32(1).u8(4).u8(0).v},
        {"int32", i32, LE().u32(7).s32(-3).v},
        {"int64", i64, LE().u32(10).u64(uint64_t(1) << 40).v},
        {"pointer", ptr, LE().u32(3).u64(0x1122334455667788).v},
        {"undefined", RValue(), LE().u32(5).v},
        {"null", null, LE().u32(12).v},
        {"array value without an array", noArray, LE().u32(2).u8(3).s32(0).v},
        {"array", Array({Real(1), Text("x")}), LE().u32(2).u8(0).s32(0).s32(2).u32(0).f64(1).u32(1).text("x").v},
        {"reference, no instance list", Ref(100004), LE().u32(15).s32(100004).v},
        {"struct", Object(Struct({{"k", Real(1)}})), LE().u32(6).newStruct(0, 1).text("k").u32(0).f64(1).v},
        {"object value holding no object", Object(nullptr), LE().u32(6).s32(1).v},
        {"instance", Object(Instance_FindById(100002)), LE().u32(6).s32(0).s32(1).s32(100002).s32(kManaged).v},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(WriteOne(c.value, &ok), c.bytes) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
    // The kind word is written whole, its high byte included.
    RValue high = Real(1);
    high.kind |= 0x01000000;
    EXPECT_EQ(WriteOne(high), LE().u32(0x01000000).f64(1).v);
    // A kind without an encoding is reported after its kind word.
    RValue vec3;
    vec3.kind = VALUE_VEC3;
    bool ok = true;
    EXPECT_EQ(WriteOne(vec3, &ok), LE().u32(4).v);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(HasError("Can't serialize RValue with kind=4 (vec3)."));
}

TEST_F(RollbackStateTest, SharedAndSelfReferencingObjectsAreWrittenOnce)
{
    CInstance* a = Instance_FindById(100001);
    KZObjectBase* s = Struct({});
    Set(s, "me", Object(s));
    Buffer_Standard b(128, eBuffer_Grow, 1);
    // One writer serves all three writes, so the struct met in the first is known in the later
    // two. Inside the first write the struct must have its RefID before its variables are written,
    // or `me` would recurse without end.
    RollbackSerializer w(nullptr, 0);
    const RValue value = Object(s), self = Object(a);
    ASSERT_TRUE(w.WriteValue(&b, a, &value));
    ASSERT_TRUE(w.WriteValue(&b, a, &value));
    ASSERT_TRUE(w.WriteValue(&b, a, &self));
    const std::vector<uint8_t> expected = LE()
                                              .u32(6).newStruct(0, 1).text("me").u32(6).sameStruct(0)
                                              .u32(6).sameStruct(0)
                                              .u32(6).s32(0).s32(1).s32(-1).s32(kManaged)  // the root: id -1
                                              .v;
    EXPECT_EQ(Written(b), expected);

    // Read back: one struct holding itself, under the class every struct read back has.
    s->className = "Constructed";
    // The record has no place for the class name, so the name set just above is lost on the way.
    RValue back = ReadOne(WriteOne(value));
    ASSERT_EQ(back.Kind(), uint32_t(VALUE_OBJECT));
    ASSERT_NE(back.obj, s);
    EXPECT_STREQ(back.obj->className, "___struct___");
    EXPECT_EQ(Get(back.obj, "me")->obj, back.obj);

    // Two variables holding one struct and one array come back sharing them.
    KZObjectBase* inner = Struct({{"n", Real(4)}});
    // The inner struct is reachable in three ways: two variables and an element of a shared array.
    // Struct and array identity must both survive, and across each other, for the pointer
    // comparisons below to hold.
    const RValue list = Array({Real(1), Object(inner)});
    KZObjectBase* holder = Struct({{"s1", Object(inner)}, {"s2", Object(inner)}, {"l1", list}, {"l2", list}});
    RValue copy = ReadOne(WriteOne(Object(holder)));
    KZObjectBase* h = copy.obj;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Get(h, "s1")->obj, Get(h, "s2")->obj);
    ASSERT_EQ(Get(h, "l1")->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Get(h, "l1")->arr, Get(h, "l2")->arr);
    EXPECT_EQ(Get(h, "l1")->arr->items[1].obj, Get(h, "s1")->obj);
    EXPECT_EQ(Get(Get(h, "s1")->obj, "n")->val, 4.0);
}

TEST_F(RollbackStateTest, ReferencesAreTranslatedThroughTheInstanceList)
{
    CInstance* list[] = {Instance_FindById(100001), Instance_FindById(100002), Instance_FindById(100003)};
    Buffer_Standard b(128, eBuffer_Grow, 1);
    // With a list, a reference is stored as a position in it. Dropping a reference that is not in
    // the list is no failure: each of the three writes returns true and the lost ones become
    // undefined.
    RollbackSerializer w(list, 3);
    const RValue toC = Ref(100003), outsider = Ref(100004), sprite = Ref(2);
    for (const RValue* v : {&toC, &outsider, &sprite}) ASSERT_TRUE(w.WriteValue(&b, nullptr, v));
    // c is at position 2; a reference outside the list is dropped (the lone kind word of undefined).
    EXPECT_EQ(Written(b), LE().u32(15).s32(2).u32(5).u32(5).v);
    // Without a list a reference keeps its index.
    EXPECT_EQ(WriteOne(sprite), LE().u32(15).s32(2).v);

    // Reading: with ids {1001, 1002, 1003} position 2 is 1003; 3 is out of range.
    const int32_t ids[] = {1001, 1002, 1003};
    const std::vector<uint8_t> two = LE().u32(15).s32(2).v, three = LE().u32(15).s32(3).v;
    auto in = BufferOver(two);
    // Here the count is a number of ids and the array holds nothing else, unlike the list a save
    // returns, which starts with its own count. Three ids allow positions 0 to 2, so 3 is the
    // first one refused.
    RollbackDeserializer r(ids, 3);
    RValue v;
    ASSERT_TRUE(r.ReadValue(in.get(), nullptr, nullptr, &v));
    EXPECT_EQ(v.kind, uint32_t(VALUE_REF));
    // A reference packs its type tag in the upper 32 bits and the index or id in the lower 32.
    // Later tests therefore cast v64 to uint32_t to get the id alone.
    EXPECT_EQ(uint64_t(v.v64), (uint64_t(kRefTagInstance) << 32) | 1003u);
    in = BufferOver(three);
    EXPECT_FALSE(r.ReadValue(in.get(), nullptr, nullptr, &v));
    EXPECT_TRUE(HasError("Instance mapping is enabled but we tried to deserialise an out of range index. 3 is not in [0, 3]."));
    // Without a list the index is kept, as an instance reference.
    RValue kept = ReadOne(three);
    EXPECT_EQ(uint64_t(kept.v64), (uint64_t(kRefTagInstance) << 32) | 3u);
}

TEST_F(RollbackStateTest, MethodsComeBackBoundToTheirHolderThenTheirSavedSelf)
{
    KZObjectBase* target = Struct({{"tag", Real(7)}});
    const RValue bound = Method(Object(target), "abs");
    const RValue unbound = Method(RValue(), "abs");
    ASSERT_EQ(bound.Kind(), uint32_t(VALUE_OBJECT));
    // An unbound method has a self that is unset, not undefined. The same kind is expected again
    // after reading.
    ASSERT_EQ(static_cast<CScriptRef*>(unbound.obj)->boundSelf.Kind(), uint32_t(VALUE_UNSET));
    KZObjectBase* holder = Struct({{"target", Object(target)}, {"bound", bound}, {"unbound", unbound}});
    const std::vector<uint8_t> bytes = WriteOne(Object(holder));
    RValue copy = ReadOne(bytes);
    // The streamed message is evaluated when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(Errors().empty()) << Errors().front();
    KZObjectBase* h = copy.obj;
    const RValue* b = Get(h, "bound");
    const RValue* u = Get(h, "unbound");
    ASSERT_TRUE(b && u && b->obj && u->obj);
    ASSERT_EQ(b->obj->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(Method_GetIndex(b), Method_GetIndex(&bound));
    // The self must be the copied target held by the new holder, not the original struct, so the
    // method and the variable have to resolve to the same RefID.
    EXPECT_EQ(static_cast<CScriptRef*>(b->obj)->boundSelf.obj, Get(h, "target")->obj);
    // Bound to the holder first, then given its saved self: none.
    EXPECT_EQ(static_cast<CScriptRef*>(u->obj)->boundSelf.Kind(), uint32_t(VALUE_UNSET));
    EXPECT_NE(u->obj, unbound.obj) << "the shared unbound method is never the one read back";
    // A method read without a holder leaves `method`'s shared unbound method alone.
    RValue lone = ReadOne(WriteOne(bound));
    ASSERT_TRUE(lone.obj);
    // Calling `method` again with no context gives the same object as before, so the unbound
    // method is shared. Had reading bound that object, every other user of it would have gained a
    // self.
    EXPECT_EQ(Method(RValue(), "abs").obj, unbound.obj);
    EXPECT_EQ(static_cast<CScriptRef*>(unbound.obj)->boundSelf.Kind(), uint32_t(VALUE_UNSET));
}

TEST_F(RollbackStateTest, CurvesInValuesAreReadIntoNewCurvesEachTime)
{
    CAnimCurve* curve = AnimCurveManager::AddNewCurve();
    ASSERT_NE(curve, nullptr);
    curve->SetName("bounce");
    auto* channel = new CAnimCurveChannel();
    channel->SetName("y");
    channel->type = ANIMCURVE_SMOOTH;
    channel->iterations = 8;
    // The first point keeps its defaults, which are six zero floats in the table below. The second
    // sets the first, second and sixth float, so the order of position, value and out handle is
    // visible in the bytes.
    auto* p0 = new CCurvePoint();
    auto* p1 = new CCurvePoint();
    p1->posx = 1;
    p1->value = 0.5f;
    p1->outHandleY = 2;
    CCurvePoint* points[] = {p0, p1};
    channel->SetPoints(points, 2);
    curve->SetChannels(&channel, 1);
    const std::vector<uint8_t> bytes = WriteOne(Object(Struct({{"c", Object(curve)}})));
    const std::vector<uint8_t> body = LE()
                                          .text("bounce").s32(1).s32(0)
                                          .text("y").s32(ANIMCURVE_SMOOTH).s32(8).s32(2)
                                          .put(0.0f).put(0.0f).put(0.0f).put(0.0f).put(0.0f).put(0.0f)
                                          .put(1.0f).put(0.5f).put(0.0f).put(0.0f).put(0.0f).put(2.0f)
                                          .s32(0)  // the curve's variables
                                          .v;
    // Keeps the iterator arithmetic on the next line inside the vector. The curve is the struct's
    // last value, so its body can be compared from the end without spelling out the header before
    // it.
    ASSERT_GE(bytes.size(), body.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(body.size()), bytes.end()), body);

    const int32_t before = AnimCurveManager::Count();
    for (int round = 1; round <= 2; ++round) {
        RValue copy = ReadOne(bytes);
        // The count goes up by one each round: a curve of the same name already exists, but
        // reading neither finds nor reuses it.
        EXPECT_EQ(AnimCurveManager::Count(), before + round);
        const RValue* c = Get(copy.obj, "c");
        ASSERT_TRUE(c && c->obj && c->obj->objectKind == OBJECT_KIND_ANIMCURVE);
        auto* back = static_cast<CAnimCurve*>(c->obj);
        EXPECT_NE(back, curve);
        EXPECT_STREQ(back->name, "bounce");
        ASSERT_EQ(back->channelCount, 1);
        EXPECT_EQ(back->channels[0]->type, ANIMCURVE_SMOOTH);
        ASSERT_EQ(back->channels[0]->pointCount, 2);
        EXPECT_EQ(back->channels[0]->points[1]->value, 0.5f);
        EXPECT_EQ(back->channels[0]->points[1]->outHandleY, 2.0f);
    }
}

// ---- malformed input ----

TEST_F(RollbackStateTest, MalformedInputIsRefusedWithoutReadingPastIt)
{
    // The struct has to exist before it can point at itself, so `self` starts undefined. Together
    // with the curve below, the value contains an array, text, a reference, a cycle and nested
    // counts, so the cuts fall inside many kinds of field.
    KZObjectBase* s = Struct({{"list", Array({Real(1), Text("two"), Ref(3)})}, {"self", RValue()}});
    Set(s, "self", Object(s));
    CAnimCurve* curve = AnimCurveManager::AddNewCurve();
    auto* channel = new CAnimCurveChannel();
    auto* point = new CCurvePoint();
    channel->SetPoints(&point, 1);
    curve->SetChannels(&channel, 1);
    Set(s, "curve", Object(curve));
    const std::vector<uint8_t> good = WriteOne(Object(s));
    bool ok = false;
    ReadOne(good, &ok);
    // The complete value has to read back first; otherwise a failure of every cut would prove
    // nothing about the cuts.
    ASSERT_TRUE(ok);
    // Every cut of a good value ends early.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Cleared each time so that an error left by the previous cut cannot satisfy this one. The
        // cuts run from an empty buffer to one byte short of the whole.
        Errors().clear();
        ReadOne(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)), &ok);
        EXPECT_FALSE(ok) << cut;
        EXPECT_TRUE(HasError("(malformed input?)")) << cut;
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Counts are checked against the bytes left. Three array elements need at least 12 bytes for
    // their kind words and 8 follow; two curve points need 48 and 4 follow. In the first case the
    // length sits at byte 9: four for the kind, one for the reference kind and four for the RefID.
    const Case cases[] = {
        {"negative array length", LE().u32(2).u8(0).s32(0).s32(-1).v, "Array length -1 at byte 9 does not fit"},
        {"array longer than its bytes", LE().u32(2).u8(0).s32(0).s32(3).u32(5).u32(5).v, "Array length 3"},
        {"huge array length", LE().u32(2).u8(3).s32(0x7FFFFFFF).v, "Array length 2147483647"},
        {"negative variable count", LE().u32(6).newStruct(0, -2).v, "Variable count -2"},
        {"negative channel count", LE().u32(6).s32(0).s32(11).u8(0).s32(0).text("c").s32(-1).s32(0).v,
         "Channel count -1"},
        {"negative point count", LE().u32(6).s32(0).s32(12).u8(0).s32(0).text("c").s32(0).s32(16).s32(-5).v,
         "Point count -5"},
        {"point count beyond its bytes", LE().u32(6).s32(0).s32(12).u8(3).text("c").s32(0).s32(16).s32(2).put(0.0f).v,
         "Point count 2"},
        {"text without an end", LE().u32(1).u8('a').u8('b').v, "has no end (malformed input?)"},
        {"reference kind", LE().u32(6).s32(0).s32(0).u8(7).v, "Invalid ReferenceKind 7 (malformed input?)."},
        {"unknown RefID", LE().u32(2).u8(1).s32(9).v, "RefID 9 has no object (malformed input?)."},
        {"struct RefID named as an array", LE().u32(6).newStruct(0, 1).text("a").u32(2).u8(1).s32(0).v,
         "RefID 0 names an object of another kind"},
        {"kind without an encoding", LE().u32(0x20).v, "Invalid RValue in deserialisation."},
        {"kind without a maker", LE().u32(6).s32(0).s32(6).u8(0).s32(0).s32(0).v, "No idea how to create OBJECT_KIND=6."},
    };
    for (const Case& c : cases) {
        Errors().clear();
        ReadOne(c.bytes, &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(HasError(c.error)) << c.what << ": " << (Errors().empty() ? "no error" : Errors().front());
    }
    // Nesting deeper than the writer allows.
    LE deep;
    // The loop runs once more than the limit of 256, giving 257 arrays inside each other, each
    // with one element. They use reference kind 3, which needs no RefID, so depth is the one thing
    // wrong with them.
    for (int k = 0; k <= kRollbackMaxDepth; ++k) deep.u32(2).u8(3).s32(1);
    deep.u32(5);
    Errors().clear();
    ReadOne(deep.v, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(HasError("nested more than 256 levels deep"));
}

// In a running game the report raises the script error, which ends the read or the write.
TEST_F(RollbackStateTest, ErrorsRaiseTheScriptExceptionInAGame)
{
    // Dropping the fixture's error capture lets a report throw. The other tests keep it and look
    // at return values and recorded messages.
    errors.reset();
    // A state cut short is refused before the room changes.
    auto b = BufferOver(LE().s32(1).u32(0).v);
    // The input promises one instance but has four bytes of its record. No events and four live
    // instances afterwards show that the records are read before the room is touched.
    EXPECT_THROW(RollbackState_LoadInstances(b.get(), nullptr, 0), KZVXLException);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(CountActive(), 4);
    RValue vec3;
    vec3.kind = VALUE_VEC3;
    // This instance is second in room order, so the writer is already partway through the section
    // when it meets the value. The id list must still be null after the throw, leaving the caller
    // nothing to free.
    Set(Instance_FindById(100002), "direction3", vec3);
    Buffer_Standard out(128, eBuffer_Grow, 1);
    int32_t* list = nullptr;
    int32_t bytes = 0, count = 0;
    EXPECT_THROW(RollbackState_SaveInstances(&out, &list, &bytes, &count), KZVXLException);
    EXPECT_EQ(list, nullptr);
    Get(Instance_FindById(100002), "direction3")->kind = VALUE_UNDEFINED;
}

// ---- the room's managed instances ----

TEST_F(RollbackStateTest, SaveTakesLiveManagedInstancesInRoomOrder)
{
    Saved s = SaveRoom();
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.ids, (std::vector<int32_t>{3, 100001, 100002, 100003}));
    EXPECT_EQ(At<int32_t>(s.bytes, 0), 3);
    // Four bytes of count and three records of 194 bytes, 586 in all: none of the instances has
    // path data or variables yet.
    EXPECT_EQ(s.bytes.size(), 4 + 3 * 194u);
    // Waiting for a deferred destruction, or destroyed: not saved.
    Instance_FindById(100002)->instFlags |= kInstDestroyPending;
    Instance_FindById(100003)->instFlags |= kInstDestroyed;
    s = SaveRoom();
    EXPECT_EQ(s.ids, (std::vector<int32_t>{1, 100001}));
    // The flags were set by hand, without the destroy calls or the pending counter, so they are
    // taken back by hand as well.
    Instance_FindById(100002)->instFlags &= ~kInstDestroyPending;
    Instance_FindById(100003)->instFlags &= ~kInstDestroyed;
}

// An instance as instance_create leaves it once its create event ran (clean-up events run only on
// created instances).
CInstance* MakeInstance(int32_t objectIndex)
{
    CInstance* i = CRoom::CreateInstance(g_RunRoom, 0, 0, objectIndex);
    i->instFlags |= kInstCreated;
    return i;
}

// A room saved, changed and loaded gives the same bytes when it is saved again.
TEST_F(RollbackStateTest, LoadBringsTheManagedInstancesBackToTheSavedState)
{
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    KZObjectBase* shared = Struct({{"hp", Real(10)}});
    // Two ways of pointing at an instance are covered: an object value, stored with the instance's
    // id, and a reference, stored as a position in the id list.
    Set(a, "friend", Object(b));
    Set(a, "target", Ref(100003));
    Set(a, "stats", Object(shared));
    Set(b, "stats", Object(shared));
    Set(b, "path", Array({Real(1), Real(2)}));
    const Saved s = SaveRoom();

    a->x = 500;
    b->instFlags &= ~kInstVisible;
    // The visible flag was changed directly, so the draw count is brought into line with it before
    // the load turns the flag back on.
    b->UpdateDrawCount();
    Set(a, "target", Ref(100004));
    Set(a, "gained", Real(1));
    Get(shared, "hp")->val = 0;
    CInstance* extra = MakeInstance(kManaged);
    const int32_t extraId = extra->id;

    ASSERT_TRUE(LoadRoom(s));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    // The extra managed instance: its clean-up event ran, not its destroy event.
    EXPECT_EQ(Events(), std::vector<std::string>{"cleanup " + std::to_string(extraId)});
    // The load marks the extra instance destroyed but leaves it linked in the room; the flush
    // takes it out, after which its id finds nothing.
    Flush();
    EXPECT_EQ(Instance_FindById(extraId), nullptr);
    // The instance is reused in place because its id was still found, so pointers held outside the
    // saved state stay valid.
    ASSERT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(a->x, 10);
    EXPECT_TRUE(b->instFlags & kInstVisible);
    EXPECT_TRUE(a->instFlags & kInstOnLayer) << "its own, not the saved one";
    EXPECT_EQ(a->object_index, kManaged);
    EXPECT_EQ(Get(a, "friend")->obj, b);
    // The reference was saved as position 2, and the id at position 2 in the list is 100003. The
    // change to 100004 made after the save is gone.
    EXPECT_EQ(uint32_t(Get(a, "target")->v64), 100003u);
    EXPECT_EQ(Get(a, "gained")->val, 1.0) << "variables gained since the save stay";
    // The shared struct comes back as one new struct held by both.
    EXPECT_NE(Get(a, "stats")->obj, shared);
    EXPECT_EQ(Get(a, "stats")->obj, Get(b, "stats")->obj);
    EXPECT_EQ(Get(Get(a, "stats")->obj, "hp")->val, 10.0);
    EXPECT_EQ(CountActive(kPlain), 1) << "unmanaged instances are not touched";

    // An unset variable is not written, so this removes the one difference the load leaves behind
    // and lets the whole section be compared byte for byte.
    Get(a, "gained")->kind = VALUE_UNSET;  // not in the saved state: the bytes then match again
    EXPECT_EQ(SaveRoom().bytes, s.bytes);
}

TEST_F(RollbackStateTest, DeferredDestructionsAreKeptUpToTheCurrentFrame)
{
    const Saved s = SaveRoom();
    g_RoomServices.currentFrame = [] { return int64_t(7); };
    struct Case {
        int32_t frame;
        bool kept;
    };
    // With the current frame at 7, a destruction deferred at frame 7 or 6 had already been asked
    // for and stays pending. One from frame 8 belongs to a future that was rolled back, so that
    // instance is destroyed at once.
    for (const Case& c : {Case{7, true}, Case{6, true}, Case{8, false}}) {
        Events().clear();
        CInstance* late = MakeInstance(kManaged);
        late->instFlags |= kInstDestroyPending;
        late->destroyFrame = c.frame;
        // Setting the pending flag by hand means the room's counter has to be raised by hand too.
        ++g_RoomPendingDestroyCount;
        ASSERT_TRUE(LoadRoom(s));
        EXPECT_EQ(Events().empty(), c.kept) << c.frame;
        EXPECT_EQ(bool(late->instFlags & kInstDestroyed), !c.kept) << c.frame;
        EXPECT_EQ(bool(late->instFlags & kInstDestroyPending), c.kept) << c.frame;
        late->instFlags &= ~kInstDestroyPending;
        // When the load destroys the instance it also lowers the counter, so the test lowers it
        // for the kept cases alone. The zero checked after the loop would catch a count taken
        // twice or not at all.
        if (c.kept) --g_RoomPendingDestroyCount;
        Instance_DestroyMatching(late, late, -1, false, true);
        Flush();
    }
    EXPECT_EQ(g_RoomPendingDestroyCount, 0);

    // A saved instance destroyed with deferral after the save is found by its id and comes back.
    CInstance* b = Instance_FindById(100002);
    b->instFlags |= kInstDestroyPending;
    // Frame 7 would keep the destruction pending for an instance missing from the save. This one
    // is in the id list, and that decides: the flag and the counter are both cleared.
    b->destroyFrame = 7;
    ++g_RoomPendingDestroyCount;
    ASSERT_TRUE(LoadRoom(s));
    EXPECT_FALSE(b->instFlags & kInstDestroyPending);
    EXPECT_EQ(g_RoomPendingDestroyCount, 0);
    Flush();
    EXPECT_EQ(Instance_FindById(100002), b);
    // The service table is global, so the hook is removed before another test can see its fixed
    // frame.
    g_RoomServices.currentFrame = nullptr;
}

TEST_F(RollbackStateTest, GoneInstancesAreMadeAnewWithNewIds)
{
    CInstance* a = Instance_FindById(100001);
    Set(a, "buddy", Ref(100002));
    Set(Instance_FindById(100002), "back", Ref(100001));
    // An unusual position serves as a mark: the instance made anew has an unknown id and is
    // recognised by x.
    a->x = 42;
    const Saved s = SaveRoom();
    Instance_DestroyMatching(a, a, -1, false, true);
    Flush();
    ASSERT_EQ(Instance_FindById(100001), nullptr);
    Events().clear();

    ASSERT_TRUE(LoadRoom(s));
    // Making the missing instance anew runs none of the recorded events, and the instance that was
    // still there is restored without any as well.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(CountActive(kManaged), 2);
    CInstance* made = nullptr;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (i->object_index == kManaged && i->id != 100002) made = i;
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->id, 100004);
    EXPECT_EQ(made->x, 42);
    EXPECT_TRUE(made->instFlags & kInstManaged);
    // The stored position 1 is looked up in the saved id list and gives 100002, which is still
    // alive, so this reference works from the new instance.
    EXPECT_EQ(uint32_t(Get(made, "buddy")->v64), 100002u);
    // A reference to the instance made anew still names its old id, which finds nothing.
    EXPECT_EQ(uint32_t(Get(Instance_FindById(100002), "back")->v64), 100001u);
    EXPECT_EQ(Instance_FindById(100001), nullptr);

    // Without an id list every record makes a new instance, the managed ones go, and references
    // keep their stored positions.
    Events().clear();
    // Both objects are counted because the managed instances are two of kManaged and one of
    // kOther. Three are removed and three made, so the total has to come out the same.
    const int32_t managedBefore = CountActive(kManaged) + CountActive(kOther);
    ASSERT_TRUE(LoadRoom(s, false));
    EXPECT_EQ(Events().size(), 2u) << "the clean-up events of both obj_managed instances";
    Flush();
    EXPECT_EQ(CountActive(kManaged) + CountActive(kOther), managedBefore);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    bool found = false;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (i->x == 42 && !(i->instFlags & kInstDestroyed)) {
            found = true;
            // With no id list to translate it, the reference keeps the value in the record: 1, the
            // position that 100002 had when the room was saved.
            EXPECT_EQ(uint32_t(Get(i, "buddy")->v64), 1u);
        }
    EXPECT_TRUE(found);
}

TEST_F(RollbackStateTest, InstanceValuesWhoseInstanceIsGoneAreReported)
{
    CInstance* a = Instance_FindById(100001);
    // The target is unmanaged, so the section holds its id and object index but no record for it.
    // Once it has left the room, the load has nothing to rebuild it from.
    Set(a, "plain", Object(Instance_FindById(100004)));
    const Saved s = SaveRoom();
    CInstance* p = Instance_FindById(100004);
    CRoom::RemoveInstance(g_RunRoom, p, true, true, true);
    EXPECT_FALSE(LoadRoom(s));
    EXPECT_TRUE(HasError("Couldn't find instance 100004 of object 2 (obj_plain) referenced in rollback data."));
}

TEST_F(RollbackStateTest, RecordsReadIntoDetachedInstances)
{
    Set(Instance_FindById(100003), "note", Text("kept"));
    const Saved s = SaveRoom();
    auto b = BufferOver(s.bytes);
    std::vector<CInstance*> list;
    ASSERT_TRUE(RollbackState_ReadInstanceList(b.get(), &list));
    ASSERT_EQ(list.size(), 3u);
    // Here the object index does come from the record, since a detached instance has none of its
    // own to keep. The id stays 0 because these instances are never entered in the room.
    EXPECT_EQ(list[0]->object_index, kManaged);
    EXPECT_EQ(list[2]->object_index, kOther);
    EXPECT_EQ(list[2]->x, 50);
    EXPECT_STREQ(RValue_StringOrNull(Get(list[2], "note")), "kept");
    EXPECT_EQ(list[0]->id, 0);
    EXPECT_EQ(CountActive(), 4) << "no room instance made";
    // The caller owns the instances it gets back and has to delete them.
    for (CInstance* i : list) delete i;
}

TEST_F(RollbackStateTest, ReferenceCheckWarnsOnceNamingTheInnermostVariable)
{
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    KZObjectBase* shared = Struct({{"member", Ref(100004)}});
    Set(a, "holder", Object(shared));
    Set(b, "holder", Object(shared));
    // Array elements have no names, so a bad reference inside one is reported under the variable
    // that holds the array.
    Set(a, "list", Array({Ref(100002), Ref(100004)}));
    Set(a, "fine", Ref(100003));
    CInstance* managed[] = {a, b, Instance_FindById(100003)};
    CConsoleCapture console;
    // References are checked against this list, not the room: 100004 is alive but still draws a
    // warning. One checker visits all three instances, which lets it remember the struct shared by
    // two of them and report `member` once.
    RollbackReferenceChecker checker(managed, 3);
    for (CInstance* i : managed) checker.CheckInstance(i);
    const std::string text = console.Get();
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Warning! Object referenced in variable 'member' does not exist in the current room."), 1u);
    EXPECT_EQ(count("Warning! Object referenced in variable 'list' does not exist"), 1u);
    // The total rules out warnings for `fine` and for the first array element, both of which refer
    // to instances in the list.
    EXPECT_EQ(count("Warning!"), 2u);
}

}  // namespace rollback_state_test
