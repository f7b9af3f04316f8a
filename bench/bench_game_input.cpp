// The game's input and the camera that follows its players, on the stand-in data file loaded in
// this process:
//   BM_ComandoCheckDevice10: comando_check for player 0 with device 10 (the whole keyboard, the
//     mouse and every gamepad) and four virtual pads attached; beside it the same binding lookup
//     written in Lua 5.4 (the same tables, a choice list per command, the keyboard and each pad
//     tested through C functions reading the same input state). Target: 150 ns or less, and no
//     slower than the Lua lookup.
//   BM_CameraUpdateFourPlayers: one frame's camera_update in the battle room with four players,
//     each followed at what its x_visual and y_visual methods answer (as a battle player's do), the
//     window and the resolution code unchanged (the common path). Target: 2 us or less.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchLua.h"
#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/battle/Players.h"
#include "game/core/GameIds.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "host/gamepad/HostPad.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

constexpr int kCalls = 1000;  // checks per timed Lua run

bool StartGame()
{
    static bool started = [] {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!HostPad_Init() || !Runner_PreInit()) return false;
        Runner_Init();
        for (int i = 0; i < 4; ++i) HostPad_AttachVirtual(true, 0, 0, 0, 0x1234, uint16_t(0x200 + i), "bench pad");
        Gamepad_Update();
        return true;
    }();
    return started;
}

// Command 4 (confirm): Space and R on the keyboard, face button A on each pad; nothing is down, so
// every element of both lists is tested.
void BM_ComandoCheckDevice10(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CInstance* self = g_RunRoom ? g_RunRoom->active.head : nullptr;
    RValue player, command, type, result;
    RValue_SetReal(&player, 0);
    RValue_SetReal(&command, 4);
    RValue_SetReal(&type, 0);
    RValue* args[] = {&player, &command, &type};
    for (auto _ : state) {
        game::comando_check(self, nullptr, result, 3, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_ComandoCheckDevice10);

game::Builtin b_instance_create_depth("instance_create_depth"), b_instance_find("instance_find");
game::Variable v_x("x"), v_y("y"), v_x_visual("x_visual"), v_y_visual("y_visual");

// A battle player's visual centre: its x, and 70 pixels above its feet.
RValue& XVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, game::GetReal(self, v_x));
    return result;
}
RValue& YVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, game::GetReal(self, v_y) - 70);
    return result;
}

void BM_CameraUpdateFourPlayers(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    // The battle room, entered with no players (its camera stays put), then four players placed as
    // the battle's set-up leaves them: one instance per form, both forms the same here.
    static CInstance* camera = []() -> CInstance* {
        game::SetGlobal(game::multiplayer_n_jogadores, 0);
        Run_RequestRoom(game::rooms::rm_peleja);
        Run_ApplyRoomChange();
        CInstance* self = g_RunRoom ? g_RunRoom->active.head : nullptr;
        for (int i = 0; i < 4; ++i) {
            const RValue id = game::Call(self, nullptr, b_instance_create_depth,
                                         {400.0 + 300 * i, 900.0 - 100 * i, 0, int(game::objects::obj_pai_depth)});
            CInstance* player = Instance_FindById(int32_t(game::Real(id)));
            game::SetOn(player->id, v_x_visual, game::Method(&XVisual, player));
            game::SetOn(player->id, v_y_visual, game::Method(&YVisual, player));
            RValue forms = game::GetGlobalAt(game::instance_players, i);
            game::SetElement(forms, 0, id);
            game::SetElement(forms, 1, id);
            game::SetGlobalAt(game::instance_players, i, forms);
        }
        game::SetGlobal(game::multiplayer_n_jogadores, 4);
        const RValue found = game::Call(self, nullptr, b_instance_find, {int(game::objects::obj_camera), 0});
        return Instance_FindById(int32_t(game::Real(found)));
    }();
    if (!camera) {
        state.SkipWithError("the battle room has no camera");
        return;
    }
    RValue result;
    game::camera_update(camera, nullptr, result, 0, nullptr);  // the view fitted to the window once
    for (auto _ : state) game::camera_update(camera, nullptr, result, 0, nullptr);
    state.counters["cam_x"] = game::GetGlobalReal(game::cam_x);
}
BENCHMARK(BM_CameraUpdateFourPlayers);

// The Lua side's input tests read the runtime's state as the built-ins do.
int LuaKeyboardCheck(lua_State* L)
{
    lua_pushboolean(L, IO_KeyDown(int32_t(lua_tointeger(L, 1))));
    return 1;
}
int LuaPadConnected(lua_State* L)
{
    const CGamepad* p = Gamepad_Get(int32_t(lua_tointeger(L, 1)));
    lua_pushboolean(L, p && p->IsConnected());
    return 1;
}
int LuaPadDeadzone(lua_State* L)
{
    if (CGamepad* p = Gamepad_Get(int32_t(lua_tointeger(L, 1)))) p->SetAxisDeadZone(float(lua_tonumber(L, 2)));
    return 0;
}
int LuaPadButton(lua_State* L)
{
    const int32_t slot = int32_t(lua_tointeger(L, 1));
    const CGamepad* p = Gamepad_Get(slot);
    lua_pushboolean(L, p && p->ButtonDown(Gamepad_MapButton(slot, int32_t(lua_tointeger(L, 2)))));
    return 1;
}

const char* const kLuaLookup = R"(
local kb = {[0]={37,65},{39,68},{38,87},{40,83},{32,82},0,{27,46,8},{76,69},{75,81}}
local pad = {[0]={32783},{32784},{32781},{32782},{32769},0,{32778},{32774,32776},{32773,32775}}
local input_player = {[0]=10,0,0,0}
local keyboard_check, connected, deadzone, button = keyboard_check, gamepad_is_connected, gamepad_set_axis_deadzone, gamepad_button_check
local function check_list(list, test, a)
  if type(list) ~= "table" or #list == 0 then return false end
  if list[1] == -1 then
    for i = 2, #list do if not test(list[i], a) then return false end end
    return true
  end
  for i = 1, #list do if test(list[i], a) then return true end end
  return false
end
local function key(code) return keyboard_check(code) end
local function unit(code, g)
  if not connected(g) then return false end
  deadzone(g, 0.5)
  return button(g, code)
end
local function comando_check(player, command)
  if input_player[player] ~= 10 then return false end
  local k = check_list(kb[command], key)
  local p = false
  for g = 0, 3 do p = check_list(pad[command], unit, g); if p then break end end
  return k or p
end
local n = 0
for i = 1, CALLS do if comando_check(0, 4) then n = n + 1 end end
return n
)";

void BM_LuaLookupDevice10(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    benchlua::LuaProgram lua(kLuaLookup);
    lua_State* L = lua.State();
    lua_register(L, "keyboard_check", LuaKeyboardCheck);
    lua_register(L, "gamepad_is_connected", LuaPadConnected);
    lua_register(L, "gamepad_set_axis_deadzone", LuaPadDeadzone);
    lua_register(L, "gamepad_button_check", LuaPadButton);
    lua_pushinteger(L, kCalls);
    lua_setglobal(L, "CALLS");
    for (auto _ : state) state.SetIterationTime(lua.Run() / kCalls);
}
BENCHMARK(BM_LuaLookupDevice10)->UseManualTime()->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
