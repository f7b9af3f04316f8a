// Fuzz target for the saved-state reader: value records, the instance section loaded into a room,
// and the instance section read into detached instances. A writer-built game is started once; the
// first byte of an input chooses what is read (0 a value, 1 a load, 2 detached instances), the
// second whether the load has the instance id list of the room's baseline, and the rest is read
// from a buffer of exactly its size. Reader errors are recorded and return, so the reader's own
// early returns are what stops it. No input may crash, read outside its bytes or grow memory
// without bound; after each input the room is brought back to its baseline.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace fuzz_rollback_state {

namespace {

std::vector<uint8_t> g_baseline;
std::vector<int32_t> g_ids;  // the baseline's id list: count, then the ids
std::vector<int32_t> g_roomIds;  // every instance of the room at the start

void IgnoreError(const char*) {}

bool StartGame()
{
    kztools::CGame game;
    kztools::SObject managed, plain;
    managed.name = "obj_managed";
    managed.managed = true;
    plain.name = "obj_plain";
    game.objects = {managed, plain};
    kztools::SRoom room;
    room.name = "rm";
    for (int k = 0; k < 4; ++k) {
        kztools::SInstance i;
        i.object = k == 3 ? 1 : 0;
        i.id = 100001 + k;
        i.x = 10 * k;
        room.instances.push_back(i);
    }
    game.rooms = {room};
    const std::string path = "/tmp/fuzz_rollback_state_" + std::to_string(getpid()) + ".win";
    fuzzseeds::Write(path, kztools::DataWin_BuildOrThrow(game));
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
    std::atexit([] {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
    });
    return g_RunRoom != nullptr;
}

void Set(KZObjectBase* o, const char* name, const RValue& v) { o->AddValue(name, &v, 7); }

RValue ObjectValue(KZObjectBase* o)
{
    RValue v;
    RValue_InitObject(&v, o);
    return v;
}

// A struct with every kind of value the format has: shared and cyclic objects, arrays, a method,
// an animation curve, instance values and references.
RValue RichValue()
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    RValue list, n, text, i64, ref, method;
    Array_MakeValue(&list, nullptr);
    RValue_SetReal(&n, 1.5);
    RValue_SetString(&text, "text");
    RValue_SetInt64(&i64, int64_t(1) << 40);
    ref.kind = VALUE_REF;
    ref.v64 = int64_t((uint64_t(kRefTagInstance) << 32) | 100002u);
    for (int32_t k = 0; k < 3; ++k) Array_SetElement(&list, k == 0 ? &n : k == 1 ? &text : &ref, nullptr, k);
    Set(s, "list", list);
    Set(s, "again", list);
    Set(s, "self", ObjectValue(s));
    Set(s, "big", i64);
    Set(s, "who", ObjectValue(Instance_FindById(100001)));
    int32_t abs = -1;
    if (Code_Function_Find("abs", &abs)) {
        RValue args[2];
        args[0] = ObjectValue(s);
        RValue_SetReal(&args[1], abs);
        F_method(method, nullptr, nullptr, 2, args);
        Set(s, "method", method);
    }
    CAnimCurve* curve = AnimCurveManager::AddNewCurve();
    if (curve) {
        curve->SetName("curve");
        auto* channel = new CAnimCurveChannel();
        CCurvePoint* two[] = {new CCurvePoint(), new CCurvePoint()};
        two[1]->posx = 1;
        channel->SetPoints(two, 2);
        curve->SetChannels(&channel, 1);
        Set(s, "curve", ObjectValue(curve));
    }
    return ObjectValue(s);
}

std::vector<uint8_t> Written(IBuffer& b) { return std::vector<uint8_t>(b.Data(), b.Data() + b.Tell()); }

std::vector<uint8_t> SaveRoom(std::vector<int32_t>* ids)
{
    Buffer_Standard b(128, eBuffer_Grow, 1);
    int32_t* list = nullptr;
    int32_t bytes = 0, count = 0;
    RollbackState_SaveInstances(&b, &list, &bytes, &count);
    if (ids) ids->assign(list, list + bytes / 4);
    KZ_FREE(list);
    return Written(b);
}

std::vector<uint8_t> Input(uint8_t mode, uint8_t withList, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> in = {mode, withList};
    in.insert(in.end(), payload.begin(), payload.end());
    return in;
}

void MakeSeeds(const std::string& folder)
{
    Buffer_Standard b(128, eBuffer_Grow, 1);
    RollbackSerializer w(nullptr, 0);
    const RValue value = RichValue();
    w.WriteValue(&b, nullptr, &value);
    fuzzseeds::Write(folder + "/value", Input(0, 0, Written(b)));
    // The room with variables that refer to each other, saved, and that section cut short.
    CInstance* a = Instance_FindById(100001);
    Set(a, "rich", value);
    Set(a, "friend", ObjectValue(Instance_FindById(100002)));
    const std::vector<uint8_t> room = SaveRoom(nullptr);
    fuzzseeds::Write(folder + "/load", Input(1, 1, room));
    fuzzseeds::Write(folder + "/load_nolist", Input(1, 0, room));
    fuzzseeds::Write(folder + "/detached", Input(2, 0, room));
    fuzzseeds::Write(folder + "/cut", Input(1, 1, std::vector<uint8_t>(room.begin(), room.begin() + long(room.size() / 2))));
    RValue none;
    Set(a, "rich", none);
    Set(a, "friend", none);
}

// Back to the baseline: instances the input made go, the others lose the variables it gave them,
// the saved ones come back, and the curves the input added leave the curve table.
void Restore(const std::vector<int32_t>& curvesBefore)
{
    CHashMap<int32_t, int32_t, CHashIntTraits<int32_t>> baseline;
    for (int32_t id : g_roomIds) baseline.Insert(id, 1);
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
        if (!baseline.Contains(i->id)) Instance_DestroyMatching(i, i, -1, false, true);
        if (!i->varMap) continue;
        i->varMap->ForEach([i](SlotMap::Entry& e) {
            RValue_Free(e.value);
            i->ReleaseMapBox(e.value);
        });
        i->varMap->Clear();
    }
    CRoom::FlushDestroyed(g_RunRoom, false);
    Buffer_Standard b(int32_t(g_baseline.size()), eBuffer_Fixed, 1);
    std::memcpy(b.Data(), g_baseline.data(), g_baseline.size());
    RollbackState_LoadInstances(&b, g_ids.data(), int32_t(g_ids.size() * 4));
    std::vector<int32_t> curves;
    AnimCurveManager::ListCurveIds(curves);
    for (int32_t id : curves) {
        bool old = false;
        for (int32_t before : curvesBefore) old = old || before == id;
        if (!old) AnimCurveManager::DestroyCurve(AnimCurveManager::GetCurveFromID(id));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!StartGame()) std::abort();
    g_baseline = SaveRoom(&g_ids);
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) g_roomIds.push_back(i->id);
    fuzzseeds::FromArguments(*argc, *argv, "rollback_state", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0] % 3;
    const bool withList = data[1] & 1;
    const size_t n = size - 2;
    std::vector<int32_t> curves;
    AnimCurveManager::ListCurveIds(curves);
    // A buffer of exactly the payload's bytes, so any read past them is caught.
    void* block = std::malloc(n ? n : 1);
    if (n) std::memcpy(block, data + 2, n);
    const VMErrorHandler previous = VM_SetErrorHandler(IgnoreError);
    {
        Buffer_Standard buffer(block, int32_t(n), eBuffer_Fixed, 1, false);
        buffer.SetUsedSize(int32_t(n));
        if (mode == 0) {
            RollbackDeserializer reader(nullptr, 0);
            RValue value;
            reader.ReadValue(&buffer, nullptr, nullptr, &value);
        } else if (mode == 1) {
            RollbackState_LoadInstances(&buffer, withList ? g_ids.data() : nullptr, int32_t(g_ids.size() * 4));
        } else {
            std::vector<CInstance*> list;
            RollbackState_ReadInstanceList(&buffer, &list);
            for (CInstance* i : list) delete i;
        }
        if (buffer.Tell() < 0 || buffer.Tell() > int32_t(n)) std::abort();
    }
    Restore(curves);
    VM_SetErrorHandler(previous);
    std::free(block);
    static int32_t runs = 0;
    if (++runs % 64 == 0) GC_CollectAll();
    return 0;
}

}  // namespace fuzz_rollback_state
