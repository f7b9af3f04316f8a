// The EXTN chunk: writer-built packages read back, options decoded, lookups by name, the
// package built-ins, corrupt chunks refused, and init/final functions.
#include <cstring>

#include "runner/extension/ExtensionInterface.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/function/BuiltinTables.h"
#include "tests/extension/ExtFixture.h"
#include "tools/datawin/Corrupt.h"

using namespace exttest;

namespace {

// Two packages named "Store" (queries must address the first), one engine package, and a package
// whose only file is not a native library.
kztools::CGame PackageGame()
{
    kztools::CGame g = BaseGame();
    kztools::SExtensionPackage a;
    a.name = "Store";
    a.version = "2.3.4";
    a.owner = "someone";
    kztools::SExtensionFile f;
    f.fileName = "store.vxl";
    f.functions.push_back(Fn("store_buy", 7, {1, 2}, 1, "StoreBuy"));
    // Twenty declared types, four more than the 16 the loader keeps. Entry 16 is written as 1
    // (text), so the later read of 2 (number) at index 16 can't have come from the file.
    std::vector<int32_t> twenty(20, 1);
    twenty[17] = 2;
    f.functions.push_back(Fn("store_many", 9, twenty));
    a.files.push_back(f);
    // Each option is a name, its value as text and a kind: 0 is a bool, 1 a real, 2 a string, and
    // 7 stands for a kind the loader does not know. "title" occurs twice so that lookups must
    // settle on the first.
    a.options = {{"enabled", "True", 0}, {"lower", "true", 0}, {"rate", "2.5", 1}, {"title", "Olá mundo", 2},
                 {"odd", "x", 7}, {"title", "second", 2}};
    g.extensions.push_back(a);
    kztools::SExtensionPackage b;
    b.name = "Store";
    b.version = "9.9.9";
    b.owner = "other";
    g.extensions.push_back(b);
    kztools::SExtensionPackage engine;
    engine.name = "EngineBits";
    // The owner string is what marks an engine package. Its function id 1000 is far above the
    // other ids, so it would show up at once in the highest id if it were counted.
    engine.owner = kExtensionEngineOwner;
    kztools::SExtensionFile ef;
    ef.fileName = "enginebits.so";
    ef.functions.push_back(Fn("engine_fn", 1000, {}));
    engine.files.push_back(ef);
    g.extensions.push_back(engine);
    return g;
}

class ExtnTest : public ExtTest {};

}  // namespace

TEST_F(ExtnTest, WriterBuiltPackagesReadBack)
{
    // ASSERT rather than EXPECT, because the lines below follow pointers that exist only after a
    // successful load.
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(PackageGame())));
    // Packages with the same name are not merged: both "Store" entries keep their own index. The
    // load also succeeds although "store.vxl" is not a native library.
    ASSERT_EQ(Extension_GetPackageCount(), 3);
    CExtensionPackage* p = Extension_GetPackage(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Store");
    EXPECT_STREQ(p->owner, "someone");
    EXPECT_STREQ(p->version, "2.3.4");
    EXPECT_EQ(p->extra, nullptr);
    ASSERT_EQ(p->fileCount, 1);
    CExtensionFile* f = p->files[0];
    EXPECT_STREQ(f->fileName, "store.vxl");
    EXPECT_EQ(f->initFunction, nullptr);
    ASSERT_EQ(f->functionCount, 2);
    CExtensionFunction* buy = f->functions[0];
    EXPECT_STREQ(buy->name, "store_buy");
    EXPECT_STREQ(buy->externalName, "StoreBuy");
    EXPECT_EQ(buy->id, 7);
    EXPECT_EQ(buy->argc, 2);
    EXPECT_EQ(buy->GetArgType(0), 1);
    EXPECT_EQ(buy->GetArgType(1), 2);
    EXPECT_EQ(buy->returnType, 1);
    // 20 declared arguments: the first 16 types kept, anything beyond reads as a number.
    CExtensionFunction* many = f->functions[1];
    EXPECT_EQ(many->argc, 20);
    EXPECT_EQ(many->GetArgType(15), 1);
    EXPECT_EQ(many->GetArgType(16), 2);
    EXPECT_EQ(many->GetArgType(17), 2);
    // A negative index is out of range as well and gets the same answer as one past the kept
    // types: 2, a number.
    EXPECT_EQ(many->GetArgType(-1), 2);
    EXPECT_EQ(p->optionCount, 6);
}

TEST_F(ExtnTest, LookupsByName)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(PackageGame())));
    // The second "Store" at index 1 can't be reached by name, only by index.
    EXPECT_EQ(Extension_Find("Store"), 0);
    EXPECT_EQ(Extension_Find("EngineBits"), 2);
    // Package names are compared with case.
    EXPECT_EQ(Extension_Find("store"), -1);
    EXPECT_EQ(Extension_FindFunctionId("store_many"), 9);
    EXPECT_EQ(Extension_FindFunctionId("engine_fn"), 1000);
    EXPECT_EQ(Extension_FindFunctionId("nothing"), -1);
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("store_buy", &index));
    // Extension functions share one index space with the other functions: the index is 500000 plus
    // the id from the file, here 7. The lookup gets there through the resolver that the fixture's
    // SetUp installs.
    EXPECT_EQ(index, 500007);
    // Engine packages do not count towards the highest id and get no native binding.
    EXPECT_EQ(Extension_GetHighestId(), 9);
    // -1 means the id has no binding entry. An entry whose symbol could not be found answers 0
    // instead.
    EXPECT_EQ(Extension_GetBindingKind(1000), -1);
}

TEST_F(ExtnTest, OptionValuesDecodeByKind)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(PackageGame())));
    // The real member is compared for bools and reals alone, and a null text means that no text is
    // compared.
    struct Case {
        const char* name;
        uint32_t kind;
        double real;
        const char* text;
    } cases[] = {
        {"enabled", VALUE_BOOL, 1.0, nullptr},
        {"lower", VALUE_BOOL, 0.0, nullptr},  // only "True" is true
        {"rate", VALUE_REAL, 2.5, nullptr},
        {"title", VALUE_STRING, 0, "Olá mundo"},  // the first of two options with the name
        {"odd", VALUE_UNDEFINED, 0, nullptr},     // unknown kind
        {"missing", VALUE_UNDEFINED, 0, nullptr},
    };
    for (const Case& c : cases) {
        CValue v;
        Extension_GetOptionValue(0, c.name, v.p());
        EXPECT_EQ(v.Kind(), c.kind) << c.name;
        if (c.kind == VALUE_BOOL || c.kind == VALUE_REAL) {
            EXPECT_EQ(v.Real(), c.real) << c.name;
        }
        if (c.text) {
            EXPECT_EQ(v.Text(), c.text) << c.name;
        }
    }
    CValue bad;
    // -1 is what Extension_Find answers for an unknown name, so its result can be passed on
    // unchecked and gives undefined.
    Extension_GetOptionValue(-1, "rate", bad.p());
    EXPECT_EQ(bad.Kind(), VALUE_UNDEFINED);

    CValue names;
    Extension_GetOptionNames(0, names.p());
    ASSERT_EQ(names.Kind(), VALUE_ARRAY);
    // The name list has one entry per stored option, so the repeated "title" and the unknown kind
    // of "odd" both count towards the 6.
    ASSERT_EQ(Array_GetLength(names.v.arr), 6);
    EXPECT_STREQ(RValue_StringOrEmpty(Array_GetItemAddress(names.v.arr, 3)), "title");

    CValue all;
    Extension_GetOptions(0, all.p());
    ASSERT_EQ(all.Kind(), VALUE_OBJECT);
    // The struct can hold "title" once, and the first of the two values must win here too, in
    // agreement with the single lookup.
    RValue* title = KZObjectBase_FindVarByName(all.v.obj, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(RValue_StringOrEmpty(title), "Olá mundo");
    RValue* rate = KZObjectBase_FindVarByName(all.v.obj, "rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->val, 2.5);

    CValue count, version, none;
    Extension_GetOptionCount(0, count.p());
    EXPECT_EQ(count.Real(), 6.0);
    Extension_GetVersion(Extension_Find("Store"), version.p());
    EXPECT_EQ(version.Text(), "2.3.4");
    Extension_GetVersion(Extension_Find("Nope"), none.p());
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
}

// An option whose entry has no stored value is undefined (not false, 0 or ""), and the runner
// interface gives every option as the argument getters print its value.
TEST_F(ExtnTest, OptionsWithoutAValueAndOptionTexts)
{
    for (int32_t kind : {0, 1, 2}) {
        CExtensionOption empty;
        empty.kind = kind;
        CValue v;
        // The value starts as the real 3, so finding it undefined afterwards proves that the
        // decoder wrote the result and did not just leave it alone.
        RValue_SetReal(v.p(), 3);
        Extension_DecodeOption(&empty, v.p());
        EXPECT_EQ(v.Kind(), VALUE_UNDEFINED) << kind;
    }
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(PackageGame())));
    KZRunnerInterface table{};
    // The table is filled directly, so the option slots can be tested without loading a native
    // library.
    ExtensionInterface_Fill(&table);
    // Bools print as "1" or "0" and 2.5 prints with two decimals as "2.50". A missing option gives
    // the word "undefined", not a null pointer.
    for (auto c : {std::pair<const char*, const char*>{"enabled", "1"}, {"lower", "0"}, {"rate", "2.50"},
                   {"title", "Olá mundo"}, {"missing", "undefined"}}) {
        const char* text = table.ExtOptionGetString("Store", c.first);
        ASSERT_NE(text, nullptr) << c.first;
        EXPECT_STREQ(text, c.second) << c.first;
        // The text belongs to the caller and has to go back through the table's own Free.
        table.Free(text);
    }
    EXPECT_EQ(table.ExtOptionGetReal("Store", "enabled"), 1.0);
    EXPECT_EQ(table.ExtOptionGetReal("Store", "missing"), 0.0);
}

TEST_F(ExtnTest, BuiltinsWrapQueriesAndCheckArgumentCounts)
{
    int32_t existing = -1;
    // Registers the built-ins only when the lookup fails, since an earlier test in the same
    // process may have done so already.
    if (!Code_Function_Find("extension_exists", &existing)) Misc_RegisterBuiltins();
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(PackageGame())));
    auto call = [](const char* fn, std::vector<const char*> texts, RValue* out) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(fn, &index));
        // Only indices below the script range are slots of g_BuiltinFunctions, so this must hold
        // before the array is indexed.
        ASSERT_LT(index, kFunctionIndexScript);
        std::vector<RValue> args(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) RValue_InitString(&args[i], texts[i]);
        // The routine is called straight from the table with the real argument count, so the count
        // checks exercised below are the routine's own.
        g_BuiltinFunctions[index].routine(*out, nullptr, nullptr, int32_t(args.size()), args.data());
    };
    CValue yes, no, value;
    call("extension_exists", {"EngineBits"}, yes.p());
    EXPECT_EQ(yes.Real(), 1.0);
    call("extension_exists", {"Missing"}, no.p());
    EXPECT_EQ(no.Real(), 0.0);
    call("extension_get_option_value", {"Store", "rate"}, value.p());
    EXPECT_EQ(value.Real(), 2.5);
    struct Case {
        const char* fn;
        std::vector<const char*> args;
        const char* message;
    } wrong[] = {
        {"extension_exists", {}, "extension_exists() - requires one argument to be passed in"},
        {"extension_get_version", {"a", "b"}, "extension_get_version() - requires one argument to be passed in"},
        {"extension_get_option_count", {}, "extension_get_option_count() - requires one argument to be passed in"},
        {"extension_get_option_names", {}, "extension_get_option_names() - requires one argument to be passed in"},
        {"extension_get_options", {}, "extension_get_options() - requires one argument to be passed in"},
        {"extension_get_option_value", {"Store"}, "extension_get_option_value() - requires two arguments to be passed in"},
    };
    for (const Case& c : wrong) {
        // The error text is one static string that the handler appends to, so without this a
        // message from an earlier case could satisfy the search.
        Errors().clear();
        CValue out;
        call(c.fn, c.args, out.p());
        EXPECT_NE(Errors().find(c.message), std::string::npos) << c.fn << ": " << Errors();
    }
}

// Every structural offset and count of EXTN is checked: the corruption mutators and a sweep of
// truncations and overwritten words never crash, and a refused chunk keeps no packages.
TEST_F(ExtnTest, CorruptChunksAreRefusedCleanly)
{
    auto bytes = kztools::DataWin_BuildOrThrow(PackageGame());
    // Find the EXTN body.
    size_t at = 8;
    uint32_t start = 0, size = 0;
    // Chunks follow the 8-byte file header, each a 4-byte tag, a 4-byte length and the body. A
    // chunk at 8 with length 20 is therefore followed by the next at 36.
    while (at + 8 <= bytes.size()) {
        uint32_t len;
        std::memcpy(&len, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "EXTN", 4) == 0) {
            start = uint32_t(at + 8);
            size = len;
            break;
        }
        at += 8 + len;
    }
    ASSERT_GT(size, 0u);
    CConsoleCapture capture;
    int refused = 0;
    for (uint32_t off = 0; off + 4 <= size; off += 4) {
        // 0xFFFFFFF0 wraps in 32 bits once 16 or more is added, and 0x7FFFFFFF is the largest
        // signed value. start + size - 2 lies inside the chunk with only two bytes left, and 3 is
        // a believable count but an offset before the chunk.
        for (uint32_t value : {0xFFFFFFF0u, 0x7FFFFFFFu, start + size - 2, 3u}) {
            auto copy = bytes;
            std::memcpy(&copy[start + off], &value, 4);
            // Not every overwritten word makes the chunk invalid, so a load may still succeed.
            // Only refused loads are counted, and they must leave no package behind.
            if (!LoadFirstPass(copy)) {
                ++refused;
                EXPECT_EQ(Extension_GetPackageCount(), 0);
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(capture.Has("EXTN: ")) << capture.Get();
}

TEST_F(ExtnTest, ChunkWithoutPackagesAndEmptySlots)
{
    kztools::CGame g = BaseGame();
    kztools::SWriteOptions opt;
    // Count 2, both slots empty.
    opt.inject.push_back({"EXTN", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "STRG"});
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(g, opt)));
    // An offset of 0 is an empty slot, not an error: it keeps its index with a null package, and
    // the lookups below have to step over it.
    EXPECT_EQ(Extension_GetPackageCount(), 2);
    EXPECT_EQ(Extension_GetPackage(0), nullptr);
    EXPECT_EQ(Extension_Find("x"), -1);
    EXPECT_EQ(Extension_GetHighestId(), 0);
    EXPECT_EQ(Extension_GetBindingKind(0), -1);
}

TEST_F(ExtnTest, InitFunctionsPreferScriptsAndReportMissingOnes)
{
    kztools::CGame g = BaseGame();
    kztools::SExtensionPackage p;
    p.name = "Boot";
    p.owner = "x";
    kztools::SExtensionFile f;
    f.fileName = "boot.vxl";
    f.initFunction = "boot_init";
    f.finalFunction = "boot_final";
    f.functions.push_back(Fn("boot_init", 1, {}));
    p.files.push_back(f);
    g.extensions.push_back(p);
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(g)));

    // The hooks are plain function pointers, so their lambdas can't capture; static locals are
    // reachable without that. They outlive the test body, hence the clearing.
    static std::vector<std::string> looked;
    static std::vector<int32_t> ran;
    static std::vector<std::pair<CInstance*, CInstance*>> hosts;
    looked.clear();
    ran.clear();
    hosts.clear();
    Extension_SetScriptHooks(
        [](const char* name) -> int32_t {
            looked.push_back(name);
            // Scripts are looked up under the function's name with "vxl_Script_" in front. Only
            // the init function gets an index, and -1 means there is no such script.
            return std::strcmp(name, "vxl_Script_boot_init") == 0 ? 4 : -1;
        },
        [](int32_t index, CInstance* self, CInstance* other) {
            ran.push_back(index);
            hosts.push_back({self, other});
            return true;
        });
    // The init function names a script as well as an extension function: the script runs, with an
    // instance at (0, 0) with id 0 as self and other.
    EXPECT_TRUE(Extension_Initialize());
    ASSERT_EQ(ran.size(), 1u);
    // The run hook receives a function index, not the bare script index: 100000 plus the 4
    // answered by the lookup.
    EXPECT_EQ(ran[0], 100004);
    ASSERT_NE(hosts[0].first, nullptr);
    EXPECT_EQ(hosts[0].first, hosts[0].second);
    EXPECT_EQ(hosts[0].first->x, 0.0f);
    EXPECT_EQ(hosts[0].first->y, 0.0f);
    EXPECT_EQ(hosts[0].first->id, 0);
    // The final function exists nowhere.
    EXPECT_FALSE(Extension_Finalize());
    EXPECT_NE(Errors().find("Could not locate finalization function boot_final"), std::string::npos) << Errors();
    // The fixture's TearDown does not touch the script hooks, so they are removed here.
    Extension_SetScriptHooks(nullptr, nullptr);
}

// Lists that point at the same entries again: 64 packages sharing one file list of 64 slots, all
// naming one file of 64 functions, all naming one function. Under 1 KB would make 262,144 function
// records (a few kilobytes more, billions); the chunk is refused before that.
TEST_F(ExtnTest, SharedEntriesCannotMultiplyTheChunk)
{
    const uint32_t n = 64;
    // With n = 64 the records start at 260, 284, 544 and 820 and end at 844. Each list is a count
    // word followed by 64 slots of 4 bytes.
    const uint32_t kPackage = 4 + 4 * n, kFiles = kPackage + 24, kFile = kFiles + 4 + 4 * n, kFunction = kFile + 20 + 4 * n,
                   kEnd = kFunction + 24;
    kztools::SWriteOptions opt;
    opt.inject.push_back({"EXTN", std::vector<uint8_t>(kEnd, 0), "STRG"});
    auto bytes = kztools::DataWin_BuildOrThrow(BaseGame(), opt);
    uint32_t start = 0;
    for (size_t at = 8; at + 8 <= bytes.size() && !start;) {
        uint32_t len;
        std::memcpy(&len, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "EXTN", 4) == 0) start = uint32_t(at + 8);
        at += 8 + len;
    }
    ASSERT_GT(start, 0u);
    // Takes a position relative to the chunk body, while the offsets stored in the chunk count
    // from the start of the file. That is why the values below add start and the positions do not.
    auto put = [&](uint32_t rel, uint32_t v) { std::memcpy(&bytes[start + rel], &v, 4); };
    put(0, n);
    put(kPackage + 16, start + kFiles);
    put(kFiles, n);
    put(kFile + 16, n);
    // Every slot of a list gets the same target, so each of the three levels multiplies the work
    // by 64 without adding a record.
    for (uint32_t i = 0; i < n; ++i) {
        put(4 + 4 * i, start + kPackage);
        put(kFiles + 4 + 4 * i, start + kFile);
        put(kFile + 20 + 4 * i, start + kFunction);
    }
    CConsoleCapture capture;
    EXPECT_FALSE(LoadFirstPass(bytes));
    EXPECT_EQ(Extension_GetPackageCount(), 0);
    EXPECT_TRUE(capture.Has("EXTN: list sharing entries (more slots than the chunk holds)")) << capture.Get();
    // The same chunk with one package is what it says: 64 files of 64 functions do not fit, one
    // package of one file (the other slots empty) does.
    put(0, 1);
    // Lowering the counts is enough: the other 63 slots still hold their offsets but lie past the
    // count.
    put(kFiles, 1);
    put(kFile + 16, 1);
    ASSERT_TRUE(LoadFirstPass(bytes));
    ASSERT_EQ(Extension_GetPackageCount(), 1);
    ASSERT_NE(Extension_GetPackage(0), nullptr);
    EXPECT_EQ(Extension_GetPackage(0)->fileCount, 1);
}
