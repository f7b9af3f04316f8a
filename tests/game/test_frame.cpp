// The global controller's frame services and the camp characters' globals, in the game running in
// this process: whole frames of the main loop on the stepped clock, a focus loss posted to the
// offscreen window as the system would deliver it, and the save the camp characters ask for replaced
// by a double that records its calls.
#include <gtest/gtest.h>

#include <string>

#include "common/ConsoleCapture.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "host/window/Window.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;

game::Variable f_contorno_step("contorno_selecionado_step"), f_contorno_update("contorno_selecionado_update_step");
game::Global f_npc_add("npc_add_ao_acampamento"), f_npc_get_status("npc_get_status");
const int32_t kEffects = int32_t(game::objects::obj_efeitos_controle);

int g_saves = 0;  // calls of the save double
RValue& SaveDouble(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    ++g_saves;
    RValue_SetUndefined(&result);
    return result;
}

class RunningGame : public GameFixture {
protected:
    static void Focus(bool on)
    {
        WindowEvent e;
        e.type = WindowEvent::kFocus;
        e.focused = on;
        Run_GetWindow()->PostEvent(e);
        Run_ProcessMessages();
    }
    static double Phase() { return game::GetRealOn(kEffects, f_contorno_step); }
};

TEST_F(RunningGame, FocusLossStopsTheCorrectedTimeAndThePhases)
{
    RunFrames(2);
    // The stepped clock's frame (1/60 s), below the limit, passes through unchanged.
    const double dt = game::GetGlobalReal(game::delta_time_corrigido);
    ASSERT_GT(dt, 0);
    ASSERT_LT(dt, 40000);
    game::SetOn(kEffects, f_contorno_step, 0.5);
    game::SetOn(kEffects, f_contorno_update, true);
    RunFrames(1);
    // The next frame's step may differ from dt by the clock's one-microsecond rounding.
    EXPECT_NEAR(Phase(), 0.5 + 0.78 * dt / 1e6, 1e-6);

    Focus(false);
    const double before = Phase();
    for (int i = 0; i < 3; ++i) {
        game::SetOn(kEffects, f_contorno_update, true);
        RunFrames(1);
        EXPECT_EQ(game::GetGlobalReal(game::delta_time_corrigido), 0);
        EXPECT_EQ(Phase(), before);
    }
    Focus(true);
    RunFrames(1);
    EXPECT_NEAR(game::GetGlobalReal(game::delta_time_corrigido), dt, 1);  // the clock's 1/60 s in whole microseconds
}

// The combined flag is the controller's step's reading, so a source raised between steps shows in
// it only after the next step, and so does its fall.
TEST_F(RunningGame, PauseAnyFollowsTheWelcomeFlagOneStepLater)
{
    game::SetGlobal(game::in_vezmora_get, true);
    EXPECT_FALSE(game::Real(game::GetGlobal(game::in_pause_any)) > 0.5);
    RunFrames(1);
    EXPECT_TRUE(game::Real(game::GetGlobal(game::in_pause_any)) > 0.5);
    game::SetGlobal(game::in_vezmora_get, false);
    EXPECT_TRUE(game::Real(game::GetGlobal(game::in_pause_any)) > 0.5);
    RunFrames(1);
    EXPECT_FALSE(game::Real(game::GetGlobal(game::in_pause_any)) > 0.5);
}

TEST_F(RunningGame, CampCharacterNamesAndJoining)
{
    auto Int64 = [](int64_t n) {
        RValue v;
        RValue_InitInt64(&v, n);
        return Arg(v);
    };
    const std::pair<int, const char*> names[] = {{0, "ARMEIRA"}, {4, "CARTOMANTE"}, {5, "UNKNOWN_NPC_5"}, {-1, "UNKNOWN_NPC_-1"}};
    for (auto [n, name] : names) {
        CConsoleCapture console;
        EXPECT_STREQ(game::Text(Fn(&game::npc_get_name_from_enum, {n})), name);
        EXPECT_EQ(console.Has("Erro: Sem NPC no valor de enum: " + std::to_string(n)), n < 0 || n > 4) << n;
    }
    // The number is compared within the runtime's epsilon, as the game's code compares.
    EXPECT_STREQ(game::Text(Fn(&game::npc_get_name_from_enum, {1.000001})), "BENZEDEIRA");
    EXPECT_STREQ(game::Text(Fn(&game::npc_get_name_from_enum, {2.9999999})), "CALANGO");

    // Only a plain false joins (and saves): the load default 10 already counts as joined.
    const RValue realSave = game::GetGlobal(game::g_save_game);
    game::SetGlobal(game::g_save_game, game::Method(&SaveDouble));
    RValue add = game::GetGlobal(f_npc_add), result;
    const struct {
        Arg before;
        double after;
        int saves;
    } cases[] = {{10, 10, 0}, {false, 1, 1}, {true, 1, 0}, {0.0, 1, 1}, {Int64(0), 1, 1}};
    for (const auto& c : cases) {
        g_saves = 0;
        game::SetGlobalAt(game::status_npc, 2, c.before);
        RValue n;
        RValue_SetReal(&n, 2);
        RValue* args[] = {&n};
        VM_CallMethod(Self(), nullptr, &result, 1, &add, args);
        EXPECT_EQ(game::Real(game::GetGlobalAt(game::status_npc, 2)), c.after);
        EXPECT_EQ(g_saves, c.saves);
    }
    // A number without a character reads no status: the index error, and no join and no save.
    for (double n : {5.0, 7.0, -1.0}) {
        g_saves = 0;
        RValue number;
        RValue_SetReal(&number, n);
        RValue* args[] = {&number};
        for (RValue fn : {add, game::GetGlobal(f_npc_get_status)}) {
            std::string error = "(none)";
            try {
                VM_CallMethod(Self(), nullptr, &result, 1, &fn, args);
            } catch (KZVXLException& e) {
                error = RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "message"));
            }
            EXPECT_EQ(error, "index out of bounds request " + std::to_string(int(n)) + " maximum size is 5") << n;
        }
        EXPECT_EQ(g_saves, 0);
    }
    // An undefined number fails as an undefined array index does.
    for (RValue fn : {add, game::GetGlobal(f_npc_get_status)}) {
        RValue undefined;
        RValue* args[] = {&undefined};
        std::string error = "(none)";
        try {
            VM_CallMethod(Self(), nullptr, &result, 1, &fn, args);
        } catch (KZVXLException& e) {
            error = RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "message"));
        }
        EXPECT_EQ(error, "I32 argument is undefined");
    }
    EXPECT_EQ(game::LengthOf(game::GetGlobal(game::status_npc)), 5);
    game::SetGlobal(game::g_save_game, realSave);
    game::SetGlobalAt(game::status_npc, 2, false);
}

}  // namespace
