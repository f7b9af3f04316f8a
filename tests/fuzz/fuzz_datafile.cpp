// Fuzz target for the whole data-file loader: both passes over an arbitrary image (every chunk
// loader the dispatcher knows), the stored lists, the loaded paths, options and animation curves
// (each channel baked and evaluated), and the debug-information reader over the same bytes.
//
// Seeds are built with the data-file writer: on start-up, an empty generated corpus folder
// (".../corpus/datafile" among the arguments, the build folder's one) is filled with writer-built
// files of several format versions and contents.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/Error.h"
#include "runner/extension/DLL.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/object/Timeline.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/value/Error.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/TextureEncode.h"

namespace fuzz_datafile {

namespace {

DummyConsole s_quiet;
// Keeps the reads of each run from being optimised away.
volatile size_t s_sink;

bool IsEmptyDir(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

kztools::CGame SeedGame(int version) {
    kztools::CGame g;
    g.header.formatVersion = version;
    g.header.projectName = "fuzz";
    g.header.roomOrder = {0};
    g.options.constants = {{"@@SleepMargin", "2"}, {"@@DrawColour", "0x00FF00"}, {"@@VersionBuild", "3"},
                           {"key", "value"}};
    kztools::SPath a;
    a.name = "pth_a";
    a.points = {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}};
    kztools::SPath b = a;
    b.name = "pth_b";
    b.kind = 1;
    b.closed = false;
    b.precision = 8;
    g.paths = {a, b};
    kztools::SRoom room;
    room.name = "rm_a";
    g.rooms.push_back(room);
    kztools::SObject obj;
    obj.name = "obj_a";
    obj.events = {{0, 0, 0}, {3, 0, 0}, {4, 1, 0}, {2, 3, -1}};
    obj.physics.vertices = {{1, 2}, {3, 4}};
    g.objects.push_back(obj);
    obj.name = "obj_b";
    obj.parent = 0;
    obj.events = {{4, 0, 0}};
    g.objects.push_back(obj);
    obj.name = "obj_c";
    obj.parent = 1;
    obj.events = {};
    g.objects.push_back(obj);
    kztools::SCodeEntry code;
    code.name = "vxl_Script_a";
    code.source = "a = 1;";
    for (uint32_t w : {0x11220000u, 0x45000000u, 0x1u, 0x2u, 0x9F000000u, 0x41100000u, 7u})
        for (int i = 0; i < 4; ++i) code.bytes.push_back((uint8_t)(w >> (8 * i)));
    g.code.push_back(code);
    kztools::SPageEntry page;
    page.srcW = 8;
    g.pageEntries = {page};
    kztools::STexture tex;
    tex.width = tex.height = 8;
    g.textures.push_back(tex);
    g.globalScripts = {0};
    g.timelines = {{"tl_a", {{0, 0}, {10, -1}, {20, 0}}}, {"tl_b", {}}};
    return g;
}

// Extension packages (EXTN): files, functions with 0, 2 and 20 argument types, options of each kind.
kztools::CGame ExtensionSeedGame() {
    kztools::CGame g = SeedGame(17);
    kztools::SExtensionPackage p;
    p.name = "Pkg";
    p.owner = "fuzz";
    p.extra = "extra";
    kztools::SExtensionFile f;
    f.fileName = "pkg.so";
    f.initFunction = "pkg_init";
    kztools::SExtensionFunction fn;
    fn.name = fn.externalName = "pkg_init";
    f.functions.push_back(fn);
    fn.name = fn.externalName = "pkg_two";
    fn.id = 2;
    fn.argTypes = {1, 2};
    f.functions.push_back(fn);
    fn.name = fn.externalName = "pkg_many";
    fn.id = 3;
    fn.argTypes = std::vector<int32_t>(20, 2);
    f.functions.push_back(fn);
    p.files.push_back(f);
    p.options = {{"flag", "True", 0}, {"rate", "1.5", 1}, {"text", "hello", 2}};
    g.extensions.push_back(p);
    kztools::SExtensionPackage engine;
    engine.name = "Engine";
    engine.owner = "TavroGames";
    g.extensions.push_back(engine);
    return g;
}

void MakeSeeds(const std::string& dir) {
    int n = 0;
    auto put = [&](const std::vector<uint8_t>& bytes) { Write(dir + "/seed_" + std::to_string(n++) + ".win", bytes); };
    try {
        for (int version : {7, 10, 13, 14, 17}) put(kztools::DataWin_BuildOrThrow(SeedGame(version)));
        kztools::SWriteOptions unknown;
        unknown.inject.push_back({"ZZZZ", {1, 2, 3, 4}, "PATH"});
        unknown.inject.push_back({"NINE", {0, 0, 0, 0}, "PATH"});
        put(kztools::DataWin_BuildOrThrow(SeedGame(17), unknown));
        put(kztools::DataWin_BuildDebugFile(SeedGame(17)));
        put(kztools::DataWin_BuildOrThrow(ExtensionSeedGame()));
        // Asset tags and language tables.
        kztools::CGame tagged = SeedGame(17);
        tagged.tags.present = true;
        tagged.tags.tags = {"enemy", "ui"};
        tagged.tags.assets = {{(1 << 24) | 0, {"enemy", "ui"}}, {(3 << 24) | 0, {"ui"}}};
        tagged.languages.present = true;
        tagged.languages.entries = {"hello", "bye"};
        tagged.languages.languages = {{"Portugues", "BR", {"ola", "tchau"}}};
        put(kztools::DataWin_BuildOrThrow(tagged));
        // Texture pages of several kinds with their entries, and embedded images.
        kztools::CGame pages = SeedGame(17);
        const std::vector<uint8_t> rgba(8 * 8 * 4, 0x5A);
        kztools::STexture t;
        t.width = t.height = 8;
        t.image = kztools::Qoi_Encode(rgba, 8, 8);
        pages.textures.push_back(t);
        t.image = kztools::Raw_Encode(rgba, 8, 8, 1);
        pages.textures.push_back(t);
        t.image = kztools::Dds_Encode(rgba, 8, 8, 16, 2);
        pages.textures.push_back(t);
        for (uint16_t i = 0; i < 4; ++i) pages.pageEntries.push_back({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, i});
        pages.embeddedImages = {{"fallbacktexture", 1}, {"other", 2}};
        put(kztools::DataWin_BuildOrThrow(pages));
        // Animation curves of every type, an absent entry and a curve without name or channels.
        kztools::CGame curves = SeedGame(17);
        kztools::SAnimCurve move;
        move.name = "ac_move";
        move.channels.push_back({"x", 0, 16, {{0, 0}, {0.5f, 3}, {1, 1}}});
        move.channels.push_back({"y", 1, 8, {{0, -5}, {0.4f, -3}, {1, -4}}});
        move.channels.push_back({"", 2, 4, {{0, 0, 0, 0, 0.2f, 1}, {1, 1, -0.2f, -1, 0, 0}}});
        kztools::SAnimCurve absent;
        absent.absent = true;
        curves.animCurves = {move, absent, kztools::SAnimCurve()};
        put(kztools::DataWin_BuildOrThrow(curves));
        // Code line tables (LINE): one table, shared by a second entry that starts inside it.
        kztools::CGame lined = SeedGame(17);
        lined.lineTables = true;
        lined.code[0].lines = {0, 0, 8, 1, 16, 3};
        kztools::SCodeEntry inner;
        inner.name = "vxl_Script_b";
        inner.sharesWith = 0;
        inner.entryOffset = 8;
        lined.code.push_back(inner);
        put(kztools::DataWin_BuildOrThrow(lined));
        // Old-format code whose list names one entry twice: its words are renumbered once.
        kztools::CGame twice = SeedGame(14);
        twice.code.push_back(twice.code[0]);
        twice.code[1].name = "vxl_Script_b";
        std::vector<uint8_t> listed = kztools::DataWin_BuildOrThrow(twice);
        if (auto code = kztools::DataWin_FindChunk(listed, "CODE")) {
            kztools::Corrupt_PatchU32(listed, code->data + 8, ReadLE32(listed.data() + code->data + 4));
            put(listed);
        }
    } catch (const std::exception&) {
        // Seeds are a help, not a need: the fuzzer still runs from an empty corpus.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    DLL_SetLoadsAllowed(false);  // library names in the input are never loaded
    // Curves are collected objects: a collector with its roots, as a run has once loaded.
    GC_Init();
    Sequence_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/datafile") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 20)) return 0;
    DataFile_SetImageCopy(data, (uint32_t)size);
    Code_Load(DataImage_Start(), DataImage_Size());
    LoadGameData();

    // Touch what the loaders stored, as later modules will.
    size_t sink = 0;
    for (uint32_t i = 0; i < Strings_GetCount(); ++i) sink += strlen(Strings_Get(i));
    for (uint32_t i = 0; i < TexturePages_GetCount(); ++i) sink += TexturePages_Get(i)[21];
    for (uint32_t i = 0; i < Features_GetCount(); ++i) sink += Features_Get(i) ? strlen(Features_Get(i)) : 0;
    for (uint32_t i = 0; i < Game_GetHeader().roomOrderCount; ++i) sink += (size_t)Game_GetRoomOrder(i);
    for (int i = 0; i < Path_GetCount(); ++i) {
        CPath* p = Path_GetByIndex(i);
        sink += strlen(Path_GetName(i));
        if (!p) continue;
        float x, y, s;
        for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) p->GetPosition(t, &x, &y, &s);
        p->Reverse();
    }
    for (int i = 0; i < Options_GetConstantCount(); ++i) {
        const char* n = Options_GetConstantName(i);
        if (n) sink += strlen(n);
    }

    for (int32_t i = -1; i <= TimeLine_GetCount(); ++i) {
        sink += strlen(TimeLine_GetName(i));
        if (CTimeLine* t = TimeLine_GetByIndex(i))
            sink += (size_t)t->FirstMomentAtOrAfter(5) + (size_t)t->LastMomentAtOrBefore(5) + (size_t)t->GetMomentTime(0);
    }
    for (int32_t i = -1; i <= Room_GetCount(); ++i)
        sink += strlen(Room_GetName(i)) + (size_t)Room_GetNext(i) + (size_t)Room_GetPrevious(i);
    ObjectLists_Build();
    for (int32_t i = 0; i < Object_GetCount(); ++i) {
        CObject* o = Object_Find(i);
        if (!o) continue;
        sink += (size_t)Object_IsDescendantOf(o, 0) + (o->FindEvent(ev_step, 0) ? 1 : 0);
        o->SetCollisionTracked();
    }

    // The texture records the TXTR chunk made and the embedded images.
    for (int i = 0; i < Texture_GetTXTRCount(); ++i)
        if (TextureRecord* r = Texture_GetRecord(Texture_IndexOfTXTREntry(i)))
            sink += size_t(r->width) + (r->texture ? size_t(r->texture->width) : 0);
    if (const TexturePageEntry* e = Texture_GetFallbackEntry()) sink += e->page;
    if (const EmbeddedImage* e = EmbeddedImage_Find("a", true)) sink += strlen(e->name);
    for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i) {
        CAnimCurve* c = AnimCurveManager::GetCurveFromID(i);
        if (!c) continue;
        sink += c->name ? strlen(c->name) : 0;
        for (int32_t k = 0; k < c->channelCount; ++k)
            for (float x : {-1.0f, 0.0f, 0.3f, 1.0f}) sink += (size_t)(c->channels[k]->Evaluate(x) != 0.0f);
    }

    // The same bytes as a debug-information file.
    uint8_t* copy = new uint8_t[size ? size : 1];
    if (size) memcpy(copy, data, size);
    DebugFile_Load(copy, (uint32_t)size);
    for (int32_t i = -1; i < 8; ++i)
        if (const char* text = Game_GetSourceText(i)) sink += strlen(text);

    Texture_FreeAll();
    EmbeddedImage_Clear();
    Game_Unload();
    Path_FreeAll();
    TimeLine_Free();
    ObjectLists_Free();
    Object_FreeAll();
    Room_Free();
    AnimCurveManager::FreeAll();
    GC_Collect(4);
    s_sink = sink;
    return 0;
}

}  // namespace fuzz_datafile
