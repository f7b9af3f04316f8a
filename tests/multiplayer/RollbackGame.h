// A writer-built game started headless for the rollback tests, and small helpers for values.
//
// Objects: obj_managed (managed; destroy, clean-up and rollback events recorded), obj_other
// (managed, no events), obj_plain (not managed). Room rm_play (640 x 480, view 0 shows room point (1000, 500) at
// the window's top left): 100001 and 100002 of obj_managed at (10, 20) and (30, 40), 100003 of
// obj_other at (50, 60), 100004 of obj_plain at (70, 80). Room rm_other is empty.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeLink.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/sequence/SequenceBase.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace rollback_game {

// Events run on instances, as "destroy 100001", "cleanup 100001" and "rollback 100001" (the
// rollback event).
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
inline void OnDestroy(CInstance* self, CInstance*) { Events().push_back("destroy " + std::to_string(self->id)); }
inline void OnCleanup(CInstance* self, CInstance*) { Events().push_back("cleanup " + std::to_string(self->id)); }
inline void OnRollback(CInstance* self, CInstance*) { Events().push_back("rollback " + std::to_string(self->id)); }

// A link of compiled units only (no variable or function references), for a fixture's CompiledCodeLink_Fill.
template <int32_t N>
void FillUnits(CompiledCodeLink* link, CompiledFunctionEntry (&units)[N])
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = N;
    link->units = units;
    link->variables = noVars;
    link->functions = noFns;
}

inline CompiledFunctionEntry g_units[] = {{"on_destroy", (void*)&OnDestroy, nullptr},
                                          {"on_cleanup", (void*)&OnCleanup, nullptr},
                                          {"on_rollback", (void*)&OnRollback, nullptr}};
inline void CompiledCodeLink_Fill(CompiledCodeLink* link) { FillUnits(link, g_units); }

// ---- writing fixture games ----

// Code entries of those names, in order (entry k runs unit k of the link).
inline void AddCode(kztools::CGame& game, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        kztools::SCodeEntry code;
        code.name = name;
        game.code.push_back(code);
    }
}
inline kztools::SEvent GameEvent(int32_t type, int32_t subtype, int32_t code)
{
    kztools::SEvent e;
    e.type = type;
    e.subtype = subtype;
    e.code = code;
    return e;
}
inline kztools::SInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y)
{
    kztools::SInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

constexpr int32_t kManaged = 0, kOther = 1, kPlain = 2;

// Writes a game to a file of this process's own; its path.
inline std::string WriteGameFile(const kztools::CGame& game, const char* name)
{
    const std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/" + name + "_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

inline std::string WriteGame()
{
    kztools::CGame game;
    AddCode(game, {"on_destroy", "on_cleanup", "on_rollback"});
    kztools::SObject managed, other, plain;
    managed.name = "obj_managed";
    managed.managed = true;
    managed.events = {GameEvent(1, 0, 0), GameEvent(12, 0, 1), GameEvent(7, 78, 2)};
    other.name = "obj_other";
    other.managed = true;
    plain.name = "obj_plain";
    game.objects = {managed, other, plain};
    kztools::SRoom room;
    room.name = "rm_play";
    room.width = 640;
    room.height = 480;
    room.enableViews = true;
    kztools::SView view;
    view.visible = true;
    view.viewX = 1000;
    view.viewY = 500;
    room.views = {view};
    room.instances = {Placed(kManaged, 100001, 10, 20), Placed(kManaged, 100002, 30, 40),
                      Placed(kOther, 100003, 50, 60), Placed(kPlain, 100004, 70, 80)};
    kztools::SRoom empty;
    empty.name = "rm_other";
    game.rooms = {room, empty};
    return WriteGameFile(game, "rollback");
}

class RollbackGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        Events().clear();
        CompiledCodeLink_Register(LinkFill());
        path = MakeGame();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
        Run_MainLoopIteration();
        ASSERT_NE(g_RunRoom, nullptr);
        // After the start-up, which installs the raising report: errors are recorded and return.
        errors.emplace();
    }
    void TearDown() override
    {
        errors.reset();
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
        std::remove(path.c_str());
    }
    // The game written and the code linked to it (a fixture of its own may replace both).
    virtual std::string MakeGame() { return WriteGame(); }
    virtual CompiledCodeLinkFillFn LinkFill() { return &CompiledCodeLink_Fill; }
    std::string path;
    std::optional<builtin_call::ErrorRecorder> errors;
};

// ---- values ----

inline RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
inline RValue Text(const char* t)
{
    RValue v;
    RValue_SetString(&v, t);
    return v;
}
inline RValue Object(KZObjectBase* o)
{
    RValue v;
    RValue_InitObject(&v, o);
    return v;
}
inline RValue Ref(int32_t id)
{
    RValue v;
    v.v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint32_t(id));
    v.kind = VALUE_REF;
    return v;
}
// A plain struct with the members given in order.
inline KZObjectBase* Struct(std::initializer_list<std::pair<const char*, RValue>> members)
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    for (const auto& [name, value] : members) s->AddValue(name, &value, 7);
    return s;
}
inline RValue Array(std::initializer_list<RValue> items)
{
    RValue v;
    Array_MakeValue(&v, nullptr);
    int32_t k = 0;
    for (const RValue& item : items) Array_SetElement(&v, &item, nullptr, k++);
    return v;
}
inline void Set(KZObjectBase* o, const char* name, const RValue& v) { o->AddValue(name, &v, 7); }
inline RValue* Get(KZObjectBase* o, const char* name) { return KZObjectBase_FindVarByName(o, name); }

// The bytes of a buffer up to its write position.
inline std::vector<uint8_t> Written(IBuffer& b) { return std::vector<uint8_t>(b.Data(), b.Data() + b.Tell()); }

}  // namespace rollback_game
