// Loading a game with a compiled-code link: the references the units carry (functions and
// variables) are resolved by name while the data file loads, before the first unit runs, so a create
// event can call a built-in by index and use instance and built-in variables by slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/Code_Function.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

// The starting indexes are both wrong on purpose: -1 must become the real index, and 7 must be
// overwritten with -1. The link gets no count for the functions or the variables; each list ends
// with a null pointer.
FunctionRef g_fnDistance = {"point_distance", -1};
FunctionRef g_fnMissing = {"no_such_builtin", 7};
FunctionRef* g_functions[] = {&g_fnDistance, &g_fnMissing, nullptr};
VariableRef g_varX = {"x", -1}, g_varHp = {"hp", -1};
VariableRef* g_variables[] = {&g_varX, &g_varHp, nullptr};
// The index starts at -2, not -1, so a create event that never ran can be told from one that ran
// with an unresolved reference.
double g_seenDistance = -1, g_seenX = -1;
int32_t g_seenIndex = -2;

// The create event: hp = point_distance(0, 0, x, 40) through the references.
void Create(CInstance* self, CInstance* other)
{
    // Copied while the unit runs: looking at the reference after loading could not show that it
    // was resolved in time.
    g_seenIndex = g_fnDistance.index;
    RValue x;
    Variable_GetValueDirect(self, g_varX.slot, INT32_MIN, &x, false, false);
    g_seenX = RValue_ToReal(&x);
    RValue a, b, c, d, result;
    RValue_SetReal(&a, 0);
    RValue_SetReal(&b, 0);
    RValue_SetReal(&c, g_seenX);
    RValue_SetReal(&d, 40);
    RValue* args[] = {&a, &b, &c, &d};
    VM_CallBuiltin(self, other, &result, 4, g_fnDistance.index, args);
    g_seenDistance = RValue_ToReal(&result);
    Variable_SetValueDirect(self, g_varHp.slot, INT32_MIN, &result);
}

// The name is the same as that of the code entry the test writes into the data file, which ties
// this function to the object's event.
CompiledFunctionEntry g_units[] = {{"vxl_Object_obj_a_Create_0", reinterpret_cast<void*>(&Create), nullptr}};

TEST(LinkLoad, UnitReferencesAreResolvedBeforeTheFirstUnitRuns)
{
    // Registered before the game is loaded, since the references are resolved during the load.
    CompiledCodeLink_Register([](CompiledCodeLink* link) {
        link->unitCount = 1;
        link->units = g_units;
        link->functions = g_functions;
        link->variables = g_variables;
        link->instanceVariableCount = 4;
    });
    kztools::CGame game;
    // The entry has a name but no instructions; the body that runs is Create above.
    kztools::SCodeEntry e;
    e.name = "vxl_Object_obj_a_Create_0";
    game.code.push_back(e);
    kztools::SObject a;
    a.name = "obj_a";
    a.events = {{0, 0, 0}};
    game.objects = {a};
    kztools::SRoom room;
    room.name = "rm";
    kztools::SInstance in;
    in.object = 0;
    in.id = 100001;
    in.x = 30;
    room.instances = {in};
    game.rooms = {room};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/link_load_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Settings are shared by the whole process, so they go back to their defaults before the
    // command line is applied, and again at the end.
    Runner_Settings() = CRunSettings();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    ASSERT_TRUE(Runner_PreInit());
    // The test steps no frame itself: the create event must have run by the time this returns, as
    // the checks below read what it saw.
    Runner_Init();

    // The index is looked up rather than written as a number, so the test holds when built-ins are
    // added or moved.
    int32_t want = -1;
    ASSERT_TRUE(Code_Function_Find("point_distance", &want));
    EXPECT_EQ(g_seenIndex, want);
    EXPECT_EQ(g_fnMissing.index, -1);  // an unknown name is -1, whatever the record held
    // "x" gets the slot of the built-in variable, while "hp" is no built-in and gets one from the
    // user range.
    EXPECT_EQ(g_varX.slot, Variable_BuiltIn_Find("x"));
    EXPECT_GE(g_varHp.slot, kVariableFirstUserId);
    EXPECT_EQ(g_seenX, 30);
    EXPECT_DOUBLE_EQ(g_seenDistance, 50);  // the 30-40-50 triangle
    // The id given to the instance in the room data finds it again, and hp is read through the
    // slot the create event wrote to.
    CInstance* inst = Instance_FindById(100001);
    ASSERT_NE(inst, nullptr);
    RValue hp;
    EXPECT_TRUE(Variable_GetValueDirect(inst, g_varHp.slot, INT32_MIN, &hp, false, false));
    EXPECT_DOUBLE_EQ(RValue_ToReal(&hp), 50);

    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
    // The link points at this file's tables and would otherwise stay registered for later tests in
    // the same process.
    CompiledCodeLink_Register(nullptr);
    Runner_Settings() = CRunSettings();
    std::remove(path.c_str());
}

}  // namespace
