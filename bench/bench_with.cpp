// with over an object tree of 10k instances: one parent object, ten child objects of 1,000
// instances each; the target is the parent, so every instance is collected.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/datafile/DataFile.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/instance/With.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/value/RValue.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

// Builds the game in memory, loads it and fills a room, all in the constructor. The order matters:
// name tables and collector first, then the game data, and instances last because they need their
// objects and the room.
struct WithScene {
    std::vector<uint8_t> bytes;
    CRoom* room = nullptr;
    WithScene() {
        Variable_InitNameTables(4, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        ActiveLists_Init();
        Variable_Global_Init();
        Variable_Global_SetCount(4);
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        kztools::SObject root;
        root.name = "obj_root";
        g.objects.push_back(root);
        for (int i = 0; i < 10; ++i) {
            kztools::SObject c;
            c.name = "obj_child" + std::to_string(i);
            // Parent 0 is obj_root, pushed first, so the children become objects 1 to 10.
            c.parent = 0;
            g.objects.push_back(c);
        }
        bytes = kztools::DataWin_BuildOrThrow(g);
        DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
        Code_Load(DataImage_Start(), DataImage_Size());
        LoadGameData();
        room = new CRoom();
        g_RunRoom = room;
        // Starts at 1: the parent has no instance of its own, so a with over it reaches 10 * 1,000
        // = 10,000 instances through its children alone.
        for (int c = 1; c <= 10; ++c)
            for (int i = 0; i < 1000; ++i) CRoom::CreateInstance(room, 0, 0, c)->instFlags |= kInstCreated;
    }
};

void BM_WithObjectTree10k(benchmark::State& state) {
    // The library may enter this function several times, and does so for both arguments; a scene
    // per entry would add another 10,000 instances each time.
    static WithScene* scene = new WithScene();  // kept for the process
    (void)scene;
    KZObjectBase *self = nullptr, *other = nullptr;
    RValue target;
    target.kind = VALUE_REAL;
    target.val = state.range(0);
    size_t visited = 0;
    for (auto _ : state) {
        WithIterator it;
        // A positive result means self is already the first instance, so it is counted before
        // moving on. VM_WithEnd runs even when nothing was found.
        if (VM_WithBegin(&it, &self, &other, &target) > 0)
            do ++visited;
            while (VM_WithNext(&it, &self));
        VM_WithEnd(&it, &self, &other);
    }
    // An average over the iterations; a full walk of the tree gives 10,000.
    state.counters["visited_per_with"] = (double)visited / (double)state.iterations();
}
// 0: the parent object (the object path); -3: all instances of the room.
BENCHMARK(BM_WithObjectTree10k)->Arg(0)->Arg(-3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
