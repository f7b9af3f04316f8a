// The commands on the stand-in data file loaded in this process: binding tables read from the
// settings file, the command check by device, the left stick's direction states frame by frame and
// the controller families of virtual pads. Keys and the mouse are fed to the runtime's input state
// as the window layer would; pads are the host's virtual pads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Game.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "host/gamepad/HostPad.h"
#include "runner/code/CodeLink.h"
#include "runner/gc/ScriptObject.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

namespace {

using game::Arg;
using game::CallFn;

game::Builtin i_ini_open("ini_open"), i_ini_write_string("ini_write_string"), i_ini_read_real("ini_read_real");
game::Builtin i_ini_close("ini_close"), i_file_delete("file_delete"), i_array_create("array_create");
game::Builtin i_array_push("array_push"), i_gamepad_get_description("gamepad_get_description");
game::Builtin i_gamepad_is_connected("gamepad_is_connected");
game::Builtin i_gamepad_set_axis_deadzone("gamepad_set_axis_deadzone"), i_gamepad_get_axis_deadzone("gamepad_get_axis_deadzone");
// The game's own globals (a second declaration of a global name could resolve to a slot of its own).
const game::Global &i_players = game::multiplayer_n_jogadores, &i_vezmora = game::in_vezmora_get;
const game::Global &i_inteiro = game::comandos_teclado_inteiro, &i_esquerdo = game::comandos_teclado_esquerdo;
const game::Global &i_direito = game::comandos_teclado_direito, &i_joystick_0 = game::comandos_joystick_0;
const game::Global &i_joystick_1 = game::comandos_joystick_1, &i_tipo = game::joystick_tipo;
const game::Global &i_delta = game::delta_time_corrigido, &i_pressed_u = game::pressed_u;

class Comandos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        game::Game_RegisterLink();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", std::string(KZ_GAME_DIR) + "/data.win", "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(HostPad_Init());
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
    }
    static void TearDownTestSuite()
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
        IO_Clear();
        Gamepad_Shutdown();
    }
    // A fresh start-up over the settings given (none: no file), with no key or button down.
    void SetUp() override { Start({}); }
    void TearDown() override
    {
        for (int32_t pad : pads) HostPad_DetachVirtual(pad);
        pads.clear();
        Gamepad_Update();
        Call(i_file_delete, {"config_tiko.ini"});
    }
    void Start(const std::vector<std::pair<std::string, std::string>>& commands)
    {
        Call(i_file_delete, {"config_tiko.ini"});
        if (!commands.empty()) {
            Call(i_ini_open, {"config_tiko.ini"});
            for (const auto& [key, value] : commands) Call(i_ini_write_string, {"COMANDOS", key.c_str(), value.c_str()});
            Call(i_ini_close);
        }
        IO_Clear();
        game::SetGlobal(i_vezmora, false);
        CallFn(Self(), nullptr, &game::scr_multiplayer_local);
        CallFn(Self(), nullptr, &game::scr_comandos);
    }
    static CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }
    static RValue Call(const game::Builtin& fn, std::initializer_list<Arg> args = {}) { return game::Call(Self(), nullptr, fn, args); }
    static bool Check(int player, int command, int type = 0, bool stick = true)
    {
        return game::Real(CallFn(Self(), nullptr, &game::comando_check, {player, command, type, stick})) > 0.5;
    }
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) != VALUE_ARRAY) return std::to_string(int(game::Real(v)));
        std::string out = "[";
        for (int32_t i = 0; i < game::LengthOf(v); ++i) out += (i ? "," : "") + Show(game::ElementOf(v, i));
        return out + "]";
    }
    static std::string Slot(const game::Global& table, int command) { return Show(game::GetGlobalAt(table, command)); }
    static void Players(std::initializer_list<int> codes, int count)
    {
        int slot = 0;
        for (int code : codes) CallFn(Self(), nullptr, &game::input_player_set, {slot++, code});
        game::SetGlobal(i_players, count);
    }
    // A key or the left mouse button goes down (or up), seen from the next input update on.
    static void Key(int key, bool down)
    {
        down ? IO_OnKeyDown(key) : IO_OnKeyUp(key);
        IO_Update();
    }
    static void Mouse(bool down)
    {
        down ? IO_OnMouseDown(1) : IO_OnMouseUp(1);
        IO_Update();
    }
    int32_t Pad(bool standard, const char* name)
    {
        pads.push_back(HostPad_AttachVirtual(standard, standard ? 0 : 2, standard ? 0 : 8, 0, 0x1234, uint16_t(0x100 + pads.size()), name));
        Gamepad_Update();
        return pads.back();
    }
    // The script error a call raises ("" when none).
    static std::string Error(CompiledScriptFn fn, std::initializer_list<Arg> args)
    {
        try {
            CallFn(Self(), nullptr, fn, args);
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return "";
    }
    std::vector<int32_t> pads;
};

TEST_F(Comandos, BindingTablesFromDefaultsAndTheSettingsFile)
{
    EXPECT_EQ(Slot(i_inteiro, 4), "[32,82]");  // confirm answers to Space and R
    EXPECT_EQ(Slot(i_esquerdo, 4), "[82]");
    EXPECT_EQ(Slot(i_direito, 6), "[46,8]");
    EXPECT_EQ(Slot(i_joystick_1, 7), "[32774,32776]");
    EXPECT_EQ(Slot(i_inteiro, 5), "0");  // the mouse command has no list
    // The family section is written at the first start: no family for any slot.
    Call(i_ini_open, {"config_tiko.ini"});
    for (const char* key : {"joystick_0", "joystick_1", "joystick_2", "joystick_3"})
        EXPECT_EQ(game::Real(Call(i_ini_read_real, {"joystick_tipo", key, 7})), -100) << key;
    Call(i_ini_close);
    EXPECT_EQ(Show(game::GetGlobal(i_tipo)), "[-100,-100,-100,-100]");

    Start({{"teclado_inteiro_0", "37||||65"}, {"joystick_1_4", "32770||"}, {"teclado_inteiro_4", "-1||17||65||"},
           {"teclado_esquerdo_0", ""}, {"teclado_direito_1", "39||abc||"}, {"teclado_inteiro_5", "1||"}});
    EXPECT_EQ(Slot(i_inteiro, 0), "[37,65]");
    EXPECT_EQ(Slot(i_joystick_1, 4), "[32770]");
    EXPECT_EQ(Slot(i_joystick_0, 4), "[32769]");  // the other pads keep the default
    EXPECT_EQ(Slot(i_inteiro, 4), "[-1,17,65]");
    EXPECT_EQ(Slot(i_esquerdo, 0), "[]");      // an empty value unbinds
    EXPECT_EQ(Slot(i_direito, 1), "[39]");     // a piece that is no number: the key's default
    EXPECT_EQ(Slot(i_inteiro, 5), "0");        // never read

    // The combination needs both keys; the emptied left-half command never answers.
    Key(17, true);
    EXPECT_FALSE(Check(0, 4));
    Key(65, true);
    EXPECT_TRUE(Check(0, 4));
    Players({7}, 1);
    EXPECT_FALSE(Check(0, 0));
}

// Every layout's default lists, in their order, and each settings key reaching its own table and
// slot only; a key rebound to one another command already uses answers for both.
TEST_F(Comandos, EveryDefaultAndEverySettingsKey)
{
    const char* const inteiro[] = {"[37,65]", "[39,68]", "[38,87]", "[40,83]", "[32,82]", "0", "[27,46,8]", "[76,69]", "[75,81]"};
    const char* const esquerdo[] = {"[65]", "[68]", "[87]", "[83]", "[82]", "0", "[27]", "[69]", "[81]"};
    const char* const direito[] = {"[37]", "[39]", "[38]", "[40]", "[32]", "0", "[46,8]", "[76]", "[75]"};
    const char* const joystick[] = {"[32783]", "[32784]", "[32781]", "[32782]", "[32769]", "0", "[32778]", "[32774,32776]", "[32773,32775]"};
    const game::Global* const pads[] = {&game::comandos_joystick_0, &game::comandos_joystick_1, &game::comandos_joystick_2,
                                        &game::comandos_joystick_3};
    for (int c = 0; c < game::kComandoCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Slot(i_inteiro, c), inteiro[c]);
        EXPECT_EQ(Slot(i_esquerdo, c), esquerdo[c]);
        EXPECT_EQ(Slot(i_direito, c), direito[c]);
        for (const game::Global* pad : pads) EXPECT_EQ(Slot(*pad, c), joystick[c]);
    }

    Start({{"teclado_inteiro_4", "37||"}, {"teclado_esquerdo_8", "1||"}, {"teclado_direito_0", "2||"}, {"joystick_0_3", "3||"},
           {"joystick_2_6", "4||"}, {"joystick_3_8", "5||6||"}, {"joystick_4_0", "7||"}, {"teclado_inteiro_9", "8||"}});
    EXPECT_EQ(Slot(i_inteiro, 4), "[37]");
    EXPECT_EQ(Slot(i_esquerdo, 8), "[1]");
    EXPECT_EQ(Slot(i_direito, 0), "[2]");
    EXPECT_EQ(Slot(*pads[0], 3), "[3]");
    EXPECT_EQ(Slot(*pads[2], 6), "[4]");
    EXPECT_EQ(Slot(*pads[3], 8), "[5,6]");
    for (const game::Global* pad : {pads[1], pads[2], pads[3]}) EXPECT_EQ(Slot(*pad, 3), "[32782]");
    EXPECT_EQ(Slot(*pads[1], 8), "[32773,32775]");
    EXPECT_EQ(Slot(*pads[0], 0), "[32783]");
    EXPECT_EQ(game::LengthOf(game::GetGlobal(i_inteiro)), game::kComandoCount);
    Key(37, true);
    EXPECT_TRUE(Check(0, 0));
    EXPECT_TRUE(Check(0, 4));
}

// Pieces of a settings value: numbers with spaces or a fraction are numbers, empty pieces drop
// out; a piece that is no number sends the key back to its default.
TEST_F(Comandos, SettingsValuesPieceByPiece)
{
    struct Case {
        const char* value;
        const char* list;
    };
    const Case cases[] = {{"||65||", "[65]"}, {" 65 ||", "[65]"}, {"65", "[65]"}, {"65.0||-1||", "[65,-1]"}, {"||||", "[]"},
                          {"65|", "[37,65]"}, {"6 5||", "[37,65]"}, {"abc", "[37,65]"}, {"65||||x||", "[37,65]"}, {"|||", "[37,65]"}};
    for (const Case& c : cases) {
        Start({{"teclado_inteiro_0", c.value}});
        EXPECT_EQ(Slot(i_inteiro, 0), c.list) << '"' << c.value << '"';
    }
}

// Pads by slot: the whole-keyboard device tries every pad with gamepad 0's lists, a one-pad device
// only its own pad with its own lists; an empty slot answers false without an error.
TEST_F(Comandos, PadsBySlotAndUnplugged)
{
    Start({{"joystick_1_4", "32770||"}});
    Pad(true, "first");
    const int32_t second = Pad(true, "second");
    ASSERT_TRUE(game::Real(Call(i_gamepad_is_connected, {1})) > 0.5);
    HostPad_DetachVirtual(pads.front());
    pads.erase(pads.begin());
    Gamepad_Update();
    ASSERT_FALSE(game::Real(Call(i_gamepad_is_connected, {0})) > 0.5);
    ASSERT_TRUE(game::Real(Call(i_gamepad_is_connected, {1})) > 0.5);

    HostPad_SetVirtualButton(second, 0, true);  // A
    Gamepad_Update();
    EXPECT_TRUE(Check(0, 4));   // device 10: pad 1 with gamepad 0's list (A)
    Players({1, 0, 0, 0}, 1);
    EXPECT_EQ(Error(&game::comando_check, {0, 4}), "");
    EXPECT_FALSE(Check(0, 4));  // pad 0 is gone
    Players({2, 0, 0, 0}, 1);
    EXPECT_FALSE(Check(0, 4));  // pad 1's own list is B
    HostPad_SetVirtualButton(second, 1, true);  // B
    Gamepad_Update();
    EXPECT_TRUE(Check(0, 4));
    Players({10, 0, 0, 0}, 1);
    HostPad_SetVirtualButton(second, 0, false);
    Gamepad_Update();
    EXPECT_FALSE(Check(0, 4));  // B is not gamepad 0's confirm
    EXPECT_TRUE(Check(0, 4, 2));

    // A device code outside the table, fractional ones included, selects nothing.
    Key(32, true);
    HostPad_SetVirtualButton(second, 0, true);
    Gamepad_Update();
    for (double code : {0.0, 11.0, -1.0, 2.5, 5.5, 10.25}) {
        CallFn(Self(), nullptr, &game::input_player_set, {0, code});
        EXPECT_FALSE(Check(0, 4)) << code;
    }
    CallFn(Self(), nullptr, &game::input_player_set, {0, 5});
    EXPECT_TRUE(Check(0, 4));
}

// The stick against the dead zone: a push counts only beyond it, each axis on its own (a diagonal
// runs two directions), the held test with the dead zone it is given and the states with the one
// the last test left on the pad.
TEST_F(Comandos, StickDeadZoneEdgesAndDiagonals)
{
    const int32_t pad = Pad(true, "zone");
    game::SetGlobal(i_delta, 16667);
    auto frame = [&] {
        Gamepad_Update();
        CallFn(Self(), nullptr, &game::comando_joystick_check_pressed_update);
    };
    auto held = [&](int command, double zone) {
        return game::Real(CallFn(Self(), nullptr, &game::comando_check, {0, command, 0, true, zone})) > 0.5;
    };
    HostPad_SetVirtualAxis(pad, 1, -13000);  // up about 0.4
    Gamepad_Update();
    EXPECT_FALSE(held(2, 0.5));
    EXPECT_TRUE(held(2, 0.3));
    EXPECT_FALSE(held(3, 0.3));
    EXPECT_TRUE(held(2, 0));
    HostPad_SetVirtualAxis(pad, 1, -32768);
    Gamepad_Update();
    EXPECT_TRUE(held(2, 1));  // a full push still counts with the largest dead zone
    // Diagonal: up-left, each axis about 0.6.
    HostPad_SetVirtualAxis(pad, 1, -20000);
    HostPad_SetVirtualAxis(pad, 0, -20000);
    Gamepad_Update();
    EXPECT_TRUE(held(2, 0.5));
    EXPECT_TRUE(held(0, 0.5));
    EXPECT_FALSE(held(3, 0.5));
    EXPECT_FALSE(held(1, 0.5));
    EXPECT_FALSE(held(0, 0.7));
    // The update reads with the pad's dead zone as the last test left it (0.7 here): no push.
    frame();
    EXPECT_FALSE(Check(0, 2, 1));
    EXPECT_FALSE(Check(0, 0, 1));
    EXPECT_TRUE(held(2, 0.5));  // now 0.5
    frame();
    EXPECT_TRUE(Check(0, 2, 1));
    EXPECT_TRUE(Check(0, 0, 1));
    EXPECT_FALSE(Check(0, 3, 1));
    EXPECT_FALSE(Check(0, 1, 1));
}

// A player's input slot comes from a script number. One that is no index (NaN, an infinity, out
// of the int range, negative) is the runtime's index error: it neither replaces the whole table
// (the "whole value" marker is what such a number used to turn into) nor writes any slot.
TEST_F(Comandos, ABadPlayerIndexIsAnIndexErrorAndLeavesTheTable)
{
    Players({0, 1}, 2);
    auto errorOf = [](auto&& body) -> std::string {
        try {
            body();
        } catch (KZVXLException& e) {
            return RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
        return "";
    };
    const std::string before = Show(game::GetGlobal(game::input_player));
    ASSERT_EQ(game::LengthOf(game::GetGlobal(game::input_player)), 4) << before;
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf, 3e9, -1.0}) {
        const std::string error = errorOf([&] { CallFn(Self(), nullptr, &game::input_player_set, {bad, 7}); });
        EXPECT_NE(error.find("index out of bounds request"), std::string::npos) << bad << ": " << error;
        EXPECT_EQ(Show(game::GetGlobal(game::input_player)), before) << bad;
    }
    // The element helpers themselves refuse a negative index, reading as well as writing; the
    // whole-value access stays with GetGlobal and SetGlobal.
    EXPECT_NE(errorOf([] { game::GetGlobalAt(game::input_player, INT32_MIN); }).find("index out of bounds request -2147483648 maximum size is 4"),
              std::string::npos);
    EXPECT_NE(errorOf([] { game::SetGlobalAt(game::input_player, -3, 1); }).find("index out of bounds request -3"), std::string::npos);
    EXPECT_EQ(Show(game::GetGlobal(game::input_player)), before);
    // A read past the end is the same error (it gave the read's stand-in 0, as if the element were
    // there); the last element is still read.
    for (int32_t past : {4, 1000, INT32_MAX})
        EXPECT_NE(errorOf([&] { game::GetGlobalAt(game::input_player, past); })
                      .find("index out of bounds request " + std::to_string(past) + " maximum size is 4"),
                  std::string::npos)
            << past;
    EXPECT_EQ(errorOf([] { game::GetGlobalAt(game::input_player, 3); }), "");
    EXPECT_EQ(Show(game::GetGlobal(game::input_player)), before);
    // A global that holds no array reports what the runtime's element read of it reports, and
    // keeps its value.
    const std::string number = Show(game::GetGlobal(game::player_interacted));
    const RValue* held = game::GlobalIn(game::player_interacted);
    ASSERT_TRUE(held && RValue_Kind(held) == VALUE_REAL) << number;
    EXPECT_NE(errorOf([] { game::GetGlobalAt(game::player_interacted, -1); }).find("trying to index variable that is not an array"),
              std::string::npos);
    EXPECT_NE(errorOf([] { game::SetGlobalAt(game::player_interacted, INT32_MIN, 1); }).find("trying to index variable that is not an array"),
              std::string::npos);
    EXPECT_EQ(Show(game::GetGlobal(game::player_interacted)), number);
    CallFn(Self(), nullptr, &game::input_player_set, {2.9, 7});  // truncated: slot 2
    EXPECT_EQ(game::Real(game::GetGlobalAt(game::input_player, 2)), 7);
}

TEST_F(Comandos, CheckByDevice)
{
    // Default devices: player 0 has the whole keyboard, the mouse and every pad; the others nothing.
    Mouse(true);
    Key(37, true);
    EXPECT_TRUE(Check(0, 0));
    EXPECT_TRUE(Check(0, 0, 1));
    EXPECT_FALSE(Check(0, 0, 2));
    EXPECT_FALSE(Check(1, 0));
    EXPECT_TRUE(Check(0, 5));
    EXPECT_FALSE(Check(0, 5, 3));
    EXPECT_EQ(game::Real(CallFn(Self(), nullptr, &game::comando_player_clicked)), 0);

    struct Case {
        std::initializer_list<int> codes;
        int players, clicked;
    };
    for (const Case& c : {Case{{1, 6, 0, 0}, 2, 1}, Case{{1, 5, 0, 0}, 2, -1}, Case{{9, 10, 0, 0}, 2, 0}, Case{{1, 6, 0, 0}, 0, -1}}) {
        Players(c.codes, c.players);
        EXPECT_EQ(game::Real(CallFn(Self(), nullptr, &game::comando_player_clicked)), c.clicked);
        for (int p = 0; p < 2; ++p) EXPECT_EQ(Check(p, 5), p == c.clicked) << p;
    }

    // Check type 3: the mouse command's "not held"; false for every other command.
    Players({10, 0, 0, 0}, 1);
    Mouse(false);
    EXPECT_TRUE(Check(0, 5, 3));
    EXPECT_FALSE(Check(0, 4, 3));
    // A list of -1 alone always matches, for types 0 to 2, on keyboard and pads alike.
    RValue always = Call(i_array_create, {1, -1});
    game::SetGlobalAt(i_inteiro, 6, always);
    game::SetGlobalAt(i_joystick_1, 6, always);
    for (int type : {0, 1, 2}) EXPECT_TRUE(Check(0, 6, type)) << type;
    Players({2, 0, 0, 0}, 1);
    for (int type : {0, 1, 2}) EXPECT_TRUE(Check(0, 6, type)) << type;

    // Device 2: gamepad 1's bindings on gamepad 1 only; no keyboard.
    const int32_t first = Pad(true, "first"), second = Pad(true, "second");
    EXPECT_FALSE(Check(0, 0));  // Left arrow still down
    HostPad_SetVirtualButton(first, 0, true);
    Gamepad_Update();
    EXPECT_FALSE(Check(0, 4));
    HostPad_SetVirtualButton(second, 0, true);
    Gamepad_Update();
    EXPECT_TRUE(Check(0, 4));

    // The feedback form open: nothing answers.
    Players({10, 0, 0, 0}, 1);
    EXPECT_TRUE(Check(0, 4));
    EXPECT_TRUE(Check(0, 5, 3));
    game::SetGlobal(i_vezmora, true);
    EXPECT_FALSE(Check(0, 4));
    EXPECT_FALSE(Check(0, 0));
    EXPECT_FALSE(Check(0, 5, 3));
}

// A player or command outside the tables reads past them as a[i] does, with the runtime's index
// error; a device without tables never reads them.
TEST_F(Comandos, OutOfRangePlayersAndCommands)
{
    EXPECT_EQ(Error(&game::comando_check, {0, 9}), "index out of bounds request 9 maximum size is 9");
    EXPECT_EQ(Error(&game::comando_check, {4, 0}), "index out of bounds request 4 maximum size is 4");
    EXPECT_EQ(Error(&game::comando_check, {1, 9}), "");
    EXPECT_FALSE(Check(1, 9));
    Players({0, 0, 0, 0}, 5);  // no mouse owner among the four slots
    EXPECT_EQ(Error(&game::comando_player_clicked, {}), "index out of bounds request 4 maximum size is 4");

    // Numbers that are no integer in range (NaN, an infinity, past 2^31) are converted without an
    // undefined cast: a player or command is an index error, a check type, pad or device code none.
    Players({10, 0, 0, 0}, 1);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, 1e10}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Error(&game::comando_check, {bad, 0}), "index out of bounds request -2147483648 maximum size is 4");
        EXPECT_EQ(Error(&game::comando_check, {0, bad}), "index out of bounds request -2147483648 maximum size is 9");
        Key(37, true);
        EXPECT_FALSE(game::Real(CallFn(Self(), nullptr, &game::comando_check, {0, 0, bad})) > 0.5);
        const RValue left = game::GetGlobalAt(i_inteiro, 0);
        EXPECT_FALSE(game::Real(CallFn(Self(), nullptr, &game::check_comando_teclado, {left, bad})) > 0.5);
        EXPECT_FALSE(game::Real(CallFn(Self(), nullptr, &game::check_comando_joystick, {bad, left, 0})) > 0.5);
        EXPECT_NE(Error(&game::joystick_set_tipo, {bad, 1}).find("index out of bounds request -2147483648"), std::string::npos);
        CallFn(Self(), nullptr, &game::input_player_set, {0, bad});
        EXPECT_FALSE(Check(0, 0));
        Key(37, false);
        Players({10, 0, 0, 0}, 1);
    }
}

TEST_F(Comandos, LeftStickRunsTheDpadStates)
{
    const int32_t pad = Pad(true, "stick");
    game::SetGlobal(i_delta, 16667);
    auto frame = [&] {
        Gamepad_Update();
        CallFn(Self(), nullptr, &game::comando_joystick_check_pressed_update);
    };
    // Up and left together: both directions run.
    HostPad_SetVirtualAxis(pad, 1, -32768);
    HostPad_SetVirtualAxis(pad, 0, -32768);
    std::vector<int> pressed, released;
    for (int f = 1; f <= 32; ++f) {
        frame();
        EXPECT_TRUE(Check(0, 2)) << f;
        EXPECT_FALSE(Check(0, 2, 0, false)) << f;  // without the stick flag only the d-pad counts
        if (Check(0, 2, 1)) pressed.push_back(f);
        if (Check(0, 2, 2)) released.push_back(f);
        EXPECT_EQ(Check(0, 0, 1), Check(0, 2, 1)) << f;
    }
    EXPECT_EQ(pressed, (std::vector<int>{1, 32}));
    EXPECT_EQ(released, (std::vector<int>{31}));
    // Let go after a push: one released frame, then idle.
    HostPad_SetVirtualAxis(pad, 1, 0);
    frame();
    EXPECT_TRUE(Check(0, 2, 2));
    frame();
    EXPECT_FALSE(Check(0, 2, 2));
    EXPECT_EQ(Show(game::GetGlobalAt(i_pressed_u, 0)), "[3,0]");
    // Unplugged mid-push: straight back to idle, no released frame.
    HostPad_SetVirtualAxis(pad, 1, -32768);
    frame();
    EXPECT_TRUE(Check(0, 2, 1));
    HostPad_DetachVirtual(pad);
    pads.clear();
    frame();
    EXPECT_FALSE(Check(0, 2, 2));
    EXPECT_EQ(Show(game::GetGlobalAt(i_pressed_u, 0)), "[3,0]");
}

// A dead zone the runner refuses leaves the pad's own and the test answers all the same.
TEST_F(Comandos, RefusedDeadZoneKeepsThePadsAndAnswers)
{
    Pad(true, "zone");
    Call(i_gamepad_set_axis_deadzone, {0, 0.25});
    HostPad_SetVirtualButton(pads.back(), 0, true);
    Gamepad_Update();
    for (double zone : {2.0, -0.5, std::nan("")}) {
        EXPECT_EQ(Error(&game::check_comando_joystick_unit, {0, 32769, zone, 0}), "") << zone;
        EXPECT_TRUE(game::Real(CallFn(Self(), nullptr, &game::check_comando_joystick_unit, {0, 32769, zone, 0})) > 0.5) << zone;
        EXPECT_TRUE(game::Real(CallFn(Self(), nullptr, &game::comando_check, {0, 4, 0, true, zone})) > 0.5) << zone;
        EXPECT_FLOAT_EQ(game::Real(Call(i_gamepad_get_axis_deadzone, {0})), 0.25f) << zone;
    }
    CallFn(Self(), nullptr, &game::check_comando_joystick_unit, {0, 32769, 1, 0});
    EXPECT_EQ(game::Real(Call(i_gamepad_get_axis_deadzone, {0})), 1);
}

// Lists asked without a check type (undefined): the keyboard tests no key and answers false; each
// pad code's test takes its own defaults (held, dead zone 0.5, stick counting). Neither is an error.
TEST_F(Comandos, ListsWithoutACheckType)
{
    Key(37, true);
    RValue keys = Call(i_array_create, {1, 37});
    EXPECT_EQ(Error(&game::check_comando_teclado, {keys}), "");
    EXPECT_FALSE(game::Real(CallFn(Self(), nullptr, &game::check_comando_teclado, {keys})) > 0.5);
    EXPECT_TRUE(game::Real(CallFn(Self(), nullptr, &game::check_comando_teclado, {keys, 0})) > 0.5);

    Pad(true, "untyped");
    RValue buttons = Call(i_array_create, {1, 32769});
    auto pad = [&](std::initializer_list<Arg> args) {
        EXPECT_EQ(Error(&game::check_comando_joystick, args), "");
        return game::Real(CallFn(Self(), nullptr, &game::check_comando_joystick, args)) > 0.5;
    };
    EXPECT_FALSE(pad({0, buttons}));
    HostPad_SetVirtualButton(pads.back(), 0, true);
    Gamepad_Update();
    EXPECT_TRUE(pad({0, buttons}));
    EXPECT_TRUE(pad({0, buttons, 0}));
    EXPECT_FALSE(pad({0, buttons, 2}));
    // The left stick stands in for the d-pad up code by default.
    HostPad_SetVirtualAxis(pads.back(), 1, -32768);
    Gamepad_Update();
    RValue up = Call(i_array_create, {1, 32781});
    EXPECT_TRUE(pad({0, up}));
    EXPECT_FALSE(pad({0, up, 0, 0.5, false}));
}

TEST_F(Comandos, ControllerFamilies)
{
    const std::pair<const char*, int> cases[] = {
        {"Wireless PS4 Controller", 1}, {"Joy-Con (L)", 2}, {"PS4 pad with JOY-CON grip", 2}, {"Generic USB pad", 0}};
    for (const auto& [name, family] : cases) {
        Pad(false, name);
        int slot = -1;
        for (int s = 4; s < 12 && slot < 0; ++s)
            if (game::Text(Call(i_gamepad_get_description, {s})) == std::string(name)) slot = s;
        ASSERT_GE(slot, 0) << name;
        EXPECT_TRUE(game::Real(CallFn(Self(), nullptr, &game::joystick_set_tipo, {slot})) > 0.5);
        EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, slot)), family) << name;
        // A known family stays.
        Pad(false, "PS5");
        CallFn(Self(), nullptr, &game::joystick_set_tipo, {slot, -1});
        EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, slot)), family) << name;
        HostPad_DetachVirtual(pads.back());
        pads.pop_back();
    }
    // The family texts in any letter case, anywhere in the description; near misses are others.
    const std::pair<const char*, int> texts[] = {{"DualSense Wireless Controller", 1}, {"dualshock 4 v2", 1}, {"PLAYSTATION(R)3", 1},
                                                 {"Nintendo Switch Pro Controller", 2}, {"Pro Controller", 0}, {"PS pad", 0},
                                                 {"Dual Shock", 0}, {"JOYCON", 0}};
    for (const auto& [name, family] : texts) {
        Pad(false, name);
        int slot = -1;
        for (int s = 4; s < 12 && slot < 0; ++s)
            if (game::Text(Call(i_gamepad_get_description, {s})) == std::string(name)) slot = s;
        ASSERT_GE(slot, 0) << name;
        game::SetGlobalAt(i_tipo, slot, -100);
        CallFn(Self(), nullptr, &game::joystick_set_tipo, {slot});
        EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, slot)), family) << name;
        HostPad_DetachVirtual(pads.back());
        pads.pop_back();
        Gamepad_Update();
    }
    // -1 and -100 are read as values compare, within the epsilon: -1.000001 asks for detection (a
    // known family stays and nothing is saved), an entry of -100.000001 is no family yet.
    Pad(false, "Joy-Con (R)");
    int slot = -1;
    for (int s = 4; s < 12 && slot < 0; ++s)
        if (game::Text(Call(i_gamepad_get_description, {s})) == std::string("Joy-Con (R)")) slot = s;
    ASSERT_GE(slot, 0);
    game::SetGlobalAt(i_tipo, slot, 1);
    CallFn(Self(), nullptr, &game::joystick_set_tipo, {slot, -1.000001});
    EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, slot)), 1);
    const std::string key = "joystick_" + std::to_string(slot);
    Call(i_ini_open, {"config_tiko.ini"});
    EXPECT_EQ(game::Real(Call(i_ini_read_real, {"joystick_tipo", key.c_str(), 7})), 7);
    Call(i_ini_close);
    game::SetGlobalAt(i_tipo, slot, -100.000001);
    CallFn(Self(), nullptr, &game::joystick_set_tipo, {slot});
    EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, slot)), 2);
    HostPad_DetachVirtual(pads.back());
    pads.pop_back();
    Gamepad_Update();

    // A family given is saved, and an unplugged slot ends with none.
    EXPECT_FALSE(game::Real(CallFn(Self(), nullptr, &game::joystick_set_tipo, {0, 1})) > 0.5);
    EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, 0)), -100);
    Pad(true, "standard");
    EXPECT_TRUE(game::Real(CallFn(Self(), nullptr, &game::joystick_set_tipo, {1, 2})) > 0.5 ||
                game::Real(CallFn(Self(), nullptr, &game::joystick_set_tipo, {0, 2})) > 0.5);
    Call(i_ini_open, {"config_tiko.ini"});
    EXPECT_EQ(game::Real(Call(i_ini_read_real, {"joystick_tipo", "joystick_0", 7})), 2);
    Call(i_ini_close);
    // A saved -1 asks for detection at start-up: an unplugged slot ends with no family.
    Call(i_ini_open, {"config_tiko.ini"});
    Call(i_ini_write_string, {"joystick_tipo", "joystick_3", "-1"});
    Call(i_ini_close);
    CallFn(Self(), nullptr, &game::scr_comandos);
    EXPECT_EQ(game::Real(game::GetGlobalAt(i_tipo, 3)), -100);
}

}  // namespace
