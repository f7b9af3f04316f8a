// The asset tag built-ins as scripts call them: assets named by name, by reference and by index
// with a type; the argument checks and their messages; results over a writer-built game with a
// TAGS chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "tests/datafile/LoadFixture.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Tags.h"
#include "runner/tags/TagManager.h"

using loadtest::LoadBytes;
using loadtest::SampleGame;
using loadtest::UnloadAll;

namespace {

std::vector<std::string> g_errors;
VMErrorHandler s_previous = nullptr;

RValue Str(const char* s) {
    RValue v;
    RValue_SetString(&v, s);
    return v;
}
RValue Num(double d) {
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
RValue Ref(int64_t tag, int32_t index) {
    RValue v;
    v.kind = VALUE_REF;
    v.v64 = int64_t((uint64_t(tag) << 32) | uint32_t(index));
    return v;
}
RValue Arr(const std::vector<RValue>& items) {
    RValue v;
    Array_MakeValue(&v, nullptr);
    for (size_t i = 0; i < items.size(); ++i) *Array_ElementRef(&v, int32_t(i)) = items[i];
    return v;
}

class TagBuiltinTest : public ::testing::Test {
protected:
    void SetUp() override {
        kztools::CGame g = SampleGame();  // objects: obj_thing; rooms: rm_first, rm_second
        g.tags.present = true;
        g.tags.tags = {"enemy", "boss", "ui"};
        g.tags.assets = {{Tags_AssetKey(3, 1), {"enemy", "boss"}}, {Tags_AssetKey(0, 0), {"ui"}},
                         {Tags_AssetKey(1, 3), {"enemy"}}};
        auto r = LoadBytes(kztools::DataWin_BuildOrThrow(g));
        ASSERT_TRUE(r.secondPass);
        Code_Function_Free();
        Resource_RegisterBuiltins();
        Asset_InstallLookups();
        g_errors.clear();
        s_previous = VM_SetErrorHandler([](const char* text) { g_errors.push_back(text); });
    }
    void TearDown() override {
        VM_SetErrorHandler(s_previous);
        Code_Function_Free();
        Tags_Free();
        Asset_RemoveLookups();
        UnloadAll();
    }
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        const char* n = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argc = 0;
        Code_Function_GetInfo(index, &n, &routine, &argc);
        RValue r;
        routine(r, nullptr, nullptr, int32_t(args.size()), args.data());
        return r;
    }
    double Real(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        return RValue_AsReal(&r);
    }
    static std::vector<std::string> Strings(RValue& array) {
        std::vector<std::string> out;
        EXPECT_EQ(RValue_Kind(&array), uint32_t(VALUE_ARRAY));
        if (!array.arr) return out;
        for (int32_t i = 0; i < Array_GetLength(array.arr); ++i) out.push_back(RValue_StringOrEmpty(Array_GetItemAddress(array.arr, i)));
        return out;
    }
};

// The six asset-tag rows follow one another in the resource table; the two tag queries come right
// after the timeline rows.
TEST_F(TagBuiltinTest, RegistrationOrder) {
    const char* order[] = {"asset_add_tags", "asset_remove_tags", "asset_has_tags", "asset_has_any_tag",
                           "asset_clear_tags", "asset_get_tags"};
    int32_t first = -1;
    ASSERT_TRUE(Code_Function_Find(order[0], &first));
    for (int32_t i = 0; i < 6; ++i) {
        int32_t idx = -1;
        ASSERT_TRUE(Code_Function_Find(order[i], &idx));
        EXPECT_EQ(idx, first + i) << order[i];
    }
    int32_t maxMoment = -1, ids = -1, assets = -1;
    ASSERT_TRUE(Code_Function_Find("timeline_max_moment", &maxMoment));
    ASSERT_TRUE(Code_Function_Find("tag_get_asset_ids", &ids));
    ASSERT_TRUE(Code_Function_Find("tag_get_assets", &assets));
    EXPECT_EQ(ids, maxMoment + 1);
    EXPECT_EQ(assets, maxMoment + 2);
}

TEST_F(TagBuiltinTest, AddGetRemoveByNameAndReference) {
    // obj_thing already has "ui"; adding "ui" again answers 0, new ones 1.
    EXPECT_EQ(Real("asset_add_tags", {Str("obj_thing"), Str("ui")}), 0.0);
    EXPECT_EQ(Real("asset_add_tags", {Str("obj_thing"), Arr({Str("a"), Num(5), Str("b"), Str("a")})}), 1.0);
    RValue tags = Call("asset_get_tags", {Ref(0x1000000, 0)});
    EXPECT_EQ(Strings(tags), (std::vector<std::string>{"ui", "a", "b"}));
    // Removing "ui" moves the last tag into its place.
    EXPECT_EQ(Real("asset_remove_tags", {Str("obj_thing"), Str("ui")}), 1.0);
    tags = Call("asset_get_tags", {Str("obj_thing")});
    EXPECT_EQ(Strings(tags), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Real("asset_clear_tags", {Str("obj_thing")}), 1.0);
    tags = Call("asset_get_tags", {Str("obj_thing")});
    EXPECT_TRUE(Strings(tags).empty());
    // A name that names nothing: an empty array, no error.
    tags = Call("asset_get_tags", {Str("no_such_asset")});
    EXPECT_TRUE(Strings(tags).empty());
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(TagBuiltinTest, HasTestsAllAndAny) {
    // Sprite 3 has enemy and boss (numeric index with type).
    EXPECT_EQ(Real("asset_has_tags", {Num(3), Arr({Str("enemy"), Str("boss")}), Num(1)}), 1.0);
    EXPECT_EQ(Real("asset_has_tags", {Num(3), Arr({Str("enemy"), Str("ui")}), Num(1)}), 0.0);
    EXPECT_EQ(Real("asset_has_any_tag", {Num(3), Arr({Str("ui"), Str("boss")}), Num(1)}), 1.0);
    // An empty array: all-test 1, any-test 0.
    EXPECT_EQ(Real("asset_has_tags", {Num(3), Arr({}), Num(1)}), 1.0);
    EXPECT_EQ(Real("asset_has_any_tag", {Num(3), Arr({}), Num(1)}), 0.0);
    // A tag no asset ever had makes the all-test false.
    EXPECT_EQ(Real("asset_has_tags", {Num(3), Arr({Str("enemy"), Str("never")}), Num(1)}), 0.0);
    // Room rm_second (index 1) has "enemy", found by name.
    EXPECT_EQ(Real("asset_has_tags", {Str("rm_second"), Str("enemy")}), 1.0);
}

TEST_F(TagBuiltinTest, ArgumentErrors) {
    CConsoleCapture cap;
    Call("asset_add_tags", {Str("obj_thing")});
    Call("asset_get_tags", {Num(3)});
    Call("asset_has_any_tag", {Num(3), Str("x"), Num(1), Num(2)});
    Call("asset_add_tags", {Ref(0x1000001, 3), Str("x"), Num(0)});
    Call("tag_get_assets", {});
    Call("tag_get_asset_ids", {Str("x")});
    EXPECT_EQ(g_errors, (std::vector<std::string>{
                            "asset_add_tags() - wrong number of arguments",
                            "asset_get_tags() - asset type argument is required for numeric asset indexes",
                            "asset_has_any_tag() - wrong number of arguments",
                            "asset_add_tags() - asset '<undefined>' is a sprite, but optional asset type argument specified a object",
                            "tag_get_assets() - wrong number of arguments",
                            "tag_get_asset_ids() - wrong number of arguments",
                        }));
    EXPECT_EQ(Real("asset_has_tags", {Num(3), Num(7), Num(1)}), 0.0);
    EXPECT_TRUE(cap.Has("asset_has_tag: parameter 2 should be string or array of strings\n"));
    EXPECT_EQ(Real("asset_add_tags", {Str("obj_thing"), RValue(), Num(0)}), 0.0);
    EXPECT_TRUE(cap.Has("asset_add_tags: parameter 2 should be string or array of strings\n"));
}

TEST_F(TagBuiltinTest, TagQueries) {
    // Sprites carrying "enemy": only sprite 3, as sprite references.
    RValue ids = Call("tag_get_asset_ids", {Str("enemy"), Num(1)});
    ASSERT_EQ(RValue_Kind(&ids), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(Array_GetLength(ids.arr), 1);
    EXPECT_EQ(Array_GetItemAddress(ids.arr, 0)->kind & 0xFFFFFF, uint32_t(VALUE_REF));
    EXPECT_EQ(Array_GetItemAddress(ids.arr, 0)->v64, int64_t((0x1000001ull << 32) | 3));
    // Every type: each reference keeps its asset's own type.
    ids = Call("tag_get_asset_ids", {Str("enemy"), Num(-1)});
    ASSERT_EQ(Array_GetLength(ids.arr), 2);
    std::vector<int64_t> got = {Array_GetItemAddress(ids.arr, 0)->v64, Array_GetItemAddress(ids.arr, 1)->v64};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int64_t>{int64_t((0x1000001ull << 32) | 3), int64_t((0x1000003ull << 32) | 1)}));
    // An array without strings: empty.
    ids = Call("tag_get_asset_ids", {Arr({Num(1)}), Num(1)});
    EXPECT_EQ(Array_GetLength(ids.arr), 0);
    // Names of the tagged assets that have a name (rooms and objects do; sprites have no table).
    RValue names = Call("tag_get_assets", {Arr({Str("ui"), Str("enemy")})});
    std::vector<std::string> n = Strings(names);
    std::sort(n.begin(), n.end());
    EXPECT_EQ(n, (std::vector<std::string>{"obj_thing", "rm_second"}));
    names = Call("tag_get_assets", {Str("nobody")});
    EXPECT_TRUE(Strings(names).empty());
}

}  // namespace
