// Fixture of the instance, room, variable-access and event-dispatch tests: a fresh collector with a
// global object (4 global slots), recorded error reports, and a game loaded from writer-built bytes
// whose event code runs test callbacks through a small compiled-code link.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/CodePass.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/VariableNames.h"
#include "runner/code/VM_Entry.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/datafile/DataFile.h"
#include "runner/run/EventDispatch.h"
#include "tools/datawin/DataWinWriter.h"

namespace insttest {

struct Log {
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> e;
        return e;
    }
    static void Record(const char* m) { Errors().push_back(m); }
    static bool Has(const std::string& s)
    {
        for (auto& e : Errors())
            if (e.find(s) != std::string::npos) return true;
        return false;
    }
};

// Event code of the test game: code index -> what it does (self, other).
using EventFn = std::function<void(CInstance*, CInstance*)>;
inline std::map<int32_t, EventFn>& EventCode()
{
    static std::map<int32_t, EventFn> m;
    return m;
}

constexpr int kUnits = 16;
template <int N> void Unit(CInstance* self, CInstance* other)
{
    auto it = EventCode().find(N);
    if (it != EventCode().end()) it->second(self, other);
}
inline CompiledFunctionEntry* Units()
{
    static CompiledFunctionEntry units[kUnits] = {
        {"u0", (void*)&Unit<0>, nullptr},   {"u1", (void*)&Unit<1>, nullptr},   {"u2", (void*)&Unit<2>, nullptr},
        {"u3", (void*)&Unit<3>, nullptr},   {"u4", (void*)&Unit<4>, nullptr},   {"u5", (void*)&Unit<5>, nullptr},
        {"u6", (void*)&Unit<6>, nullptr},   {"u7", (void*)&Unit<7>, nullptr},   {"u8", (void*)&Unit<8>, nullptr},
        {"u9", (void*)&Unit<9>, nullptr},   {"u10", (void*)&Unit<10>, nullptr}, {"u11", (void*)&Unit<11>, nullptr},
        {"u12", (void*)&Unit<12>, nullptr}, {"u13", (void*)&Unit<13>, nullptr}, {"u14", (void*)&Unit<14>, nullptr},
        {"u15", (void*)&Unit<15>, nullptr},
    };
    return units;
}
// Every unit's pass form: the step walks of these tests run the units through them.
template <int... N>
inline CompiledPassFn* MakePasses(std::integer_sequence<int, N...>)
{
    static CompiledPassFn passes[kUnits] = {&Code_EventPass<&Unit<N>>...};
    return passes;
}
inline void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = kUnits;
    link->units = Units();
    link->unitPasses = MakePasses(std::make_integer_sequence<int, kUnits>{});
    link->variables = noVars;
    link->functions = noFns;
}

class InstTest : public ::testing::Test {
protected:
    KZObjectBase* global = nullptr;
    std::vector<CRoom*> rooms;  // live rooms made by a test, deleted at tear-down

    void SetUp() override
    {
        Log::Errors().clear();
        EventCode().clear();
        VM_SetErrorHandler(&Log::Record);
        Variable_InitNameTables(4, 16);
        GC_Init();
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        Array_ClearIndexError();
        global = KZObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        ActiveLists_Init();
        Variable_Global_Init();
        Variable_Global_SetCount(4);
        g_RunRoom = nullptr;
        g_NewRoom = -1;
        g_VariableNoInstance = false;
        g_CurrentVariableHolder = nullptr;
        g_RoomFirstAssignmentDone = false;
        g_RoomDestroyedCount = g_RoomPendingDestroyCount = 0;
        g_EventDepth = 0;
        g_EventType = g_EventNumber = g_EventObject = 0;
        g_CollisionTreeCounters = CollisionTreeCounters();
        g_InstanceServices = InstanceServices();
        g_RoomServices = RoomServices();
        g_VariableServices = VariableServices();
    }

    void TearDown() override
    {
        if (HasFailure())
            for (auto& e : Log::Errors()) printf("  report: %s\n", e.c_str());
        for (CRoom* r : rooms) delete r;
        rooms.clear();
        g_RunRoom = nullptr;
        DeleteAllInstances();
        Room_CarriedInstances().Clear();
        ActiveLists_Free();
        Event_FreeCodes();
        g_VM_UnhandledHandler.kind = VALUE_UNDEFINED;
        g_VM_PendingException.kind = VALUE_UNDEFINED;
        g_VM_ExceptionPending = false;
        GC_Shutdown();
        JS_ResetRuntimeObjects();
        VM_ResetStaticStructCache();
        Code_FreeTable();
        CompiledCodeLink_Register(nullptr);
        CompiledCodeLink_Free();
        // Creating the link marked the data file as carrying compiled code; a game started later in
        // the process would otherwise look for its events among units it does not have.
        DataFile_SetCompiledCodePresent(false);
        Game_Unload();
        Path_FreeAll();
        Object_FreeAll();
        Room_Free();
        Variable_Global_Free();
        VM_SetErrorHandler(nullptr);
    }

    // Loads the game and creates the test link (so event code runs the EventCode callbacks).
    void Load(kztools::CGame game)
    {
        // One code entry per test unit, so events may name code indices 0..kUnits-1.
        for (int k = (int)game.code.size(); k < kUnits; ++k) {
            kztools::SCodeEntry e;
            e.name = "u" + std::to_string(k);
            game.code.push_back(e);
        }
        std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
        Game_Unload();
        DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
        ASSERT_TRUE(Code_Load(DataImage_Start(), DataImage_Size()));
        ASSERT_TRUE(LoadGameData());
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        CompiledCodeLink_Create();
    }

    CRoom* NewRoom()
    {
        auto* r = new CRoom();
        rooms.push_back(r);
        return r;
    }
    // A live room that is the current room.
    CRoom* EnterRoom()
    {
        g_RunRoom = NewRoom();
        return g_RunRoom;
    }

    static kztools::SObject Obj(const std::string& name, std::vector<kztools::SEvent> events = {})
    {
        kztools::SObject o;
        o.name = name;
        o.events = std::move(events);
        return o;
    }
    static kztools::SEvent Ev(int32_t type, int32_t subtype, int32_t code)
    {
        kztools::SEvent e;
        e.type = type;
        e.subtype = subtype;
        e.code = code;
        return e;
    }
};

}  // namespace insttest
