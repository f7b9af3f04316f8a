// scr_comandos: the commands' binding tables and their defaults, the command check, the gamepad
// button test with the left stick standing in for the d-pad, the local players' devices and the
// controller family of each gamepad. The input itself is the runtime's, reached through its
// built-ins (keyboard_check*, mouse_check_button*, gamepad_*); the settings file is the runtime's
// ini, one closed open/read/close cycle per use.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"

namespace game {

Global input_player("input_player"), input_single_player_preferencia("input_single_player_preferencia");
Global comandos_teclado_inteiro("comandos_teclado_inteiro"), comandos_teclado_esquerdo("comandos_teclado_esquerdo");
Global comandos_teclado_direito("comandos_teclado_direito"), comandos_joystick_0("comandos_joystick_0");
Global comandos_joystick_1("comandos_joystick_1"), comandos_joystick_2("comandos_joystick_2");
Global comandos_joystick_3("comandos_joystick_3"), joystick_tipo("joystick_tipo");
Global pressed_u("comando_joystick_check_pressed_u"), pressed_d("comando_joystick_check_pressed_d");
Global pressed_l("comando_joystick_check_pressed_l"), pressed_r("comando_joystick_check_pressed_r");
Global multiplayer_n_jogadores("multiplayer_n_jogadores"), virtual_joystick("virtual_joystick");
Global virtual_joystick_dragging("virtual_joystick_dragging");

namespace comandos {

Builtin b_array_create("array_create"), b_show_debug_message("show_debug_message");
Builtin b_ini_open("ini_open"), b_ini_close("ini_close"), b_ini_read_string("ini_read_string");
Builtin b_ini_read_real("ini_read_real"), b_ini_write_real("ini_write_real"), b_string("string");
Builtin b_string_upper("string_upper"), b_string_count("string_count");
Builtin b_keyboard_check("keyboard_check"), b_keyboard_check_pressed("keyboard_check_pressed");
Builtin b_keyboard_check_released("keyboard_check_released");
Builtin b_mouse_check_button("mouse_check_button"), b_mouse_check_button_pressed("mouse_check_button_pressed");
Builtin b_mouse_check_button_released("mouse_check_button_released");
Builtin b_gamepad_is_connected("gamepad_is_connected"), b_gamepad_set_axis_deadzone("gamepad_set_axis_deadzone");
Builtin b_gamepad_button_check("gamepad_button_check"), b_gamepad_button_check_pressed("gamepad_button_check_pressed");
Builtin b_gamepad_button_check_released("gamepad_button_check_released"), b_gamepad_axis_value("gamepad_axis_value");
Builtin b_gamepad_get_description("gamepad_get_description"), b_gamepad_get_mapping("gamepad_get_mapping");

#define KZ_GAME_COMANDO_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_COMANDOS(KZ_GAME_COMANDO_GLOBAL)
#undef KZ_GAME_COMANDO_GLOBAL

namespace k {
const Const config{"config_tiko.ini"}, secao{"COMANDOS"}, tipo{"joystick_tipo"}, chave_tipo{"joystick_{0}"};
const Const deadzone_refused{"Axis dead zone is outside the accepted range"};
}  // namespace k

// The default lists, by layout and command (slot 5 is never bound).
constexpr int32_t kI0[] = {37, 65}, kI1[] = {39, 68}, kI2[] = {38, 87}, kI3[] = {40, 83}, kI4[] = {32, 82};
constexpr int32_t kI6[] = {27, 46, 8}, kI7[] = {76, 69}, kI8[] = {75, 81};
constexpr int32_t kE0[] = {65}, kE1[] = {68}, kE2[] = {87}, kE3[] = {83}, kE4[] = {82}, kE6[] = {27}, kE7[] = {69};
constexpr int32_t kE8[] = {81};
constexpr int32_t kD0[] = {37}, kD1[] = {39}, kD2[] = {38}, kD3[] = {40}, kD4[] = {32}, kD6[] = {46, 8}, kD7[] = {76};
constexpr int32_t kD8[] = {75};
constexpr int32_t kJ0[] = {32783}, kJ1[] = {32784}, kJ2[] = {32781}, kJ3[] = {32782}, kJ4[] = {32769}, kJ6[] = {32778};
constexpr int32_t kJ7[] = {32774, 32776}, kJ8[] = {32773, 32775};
const std::span<const int32_t> kDefaults[4][kComandoCount] = {
    {kI0, kI1, kI2, kI3, kI4, {}, kI6, kI7, kI8},
    {kE0, kE1, kE2, kE3, kE4, {}, kE6, kE7, kE8},
    {kD0, kD1, kD2, kD3, kD4, {}, kD6, kD7, kD8},
    {kJ0, kJ1, kJ2, kJ3, kJ4, {}, kJ6, kJ7, kJ8},
};
const char* const kPrefixes[3] = {"teclado_inteiro_", "teclado_esquerdo_", "teclado_direito_"};
const Global* const kJoystickTables[kJoystickSlots] = {&comandos_joystick_0, &comandos_joystick_1, &comandos_joystick_2,
                                                       &comandos_joystick_3};

// The controller family texts, tested in this order.
const Const kFamily1[] = {Const("PLAYSTATION"), Const("PS1"),         Const("PS2"),
                          Const("PS3"),         Const("PS4"),         Const("PS5"),
                          Const("DUALSHOCK"),   Const("DUALSHOCK4"),  Const("DUALSHOCK 4"),
                          Const("DUALSENSE WIRELESS CONTROLLER"),     Const("DUALSENSE"),
                          Const("DUALSENSE 5")};
const Const kFamily2[] = {Const("NINTENDO"), Const("NINTENDO SWITCH PRO CONTROLLER"), Const("JOY-CON")};

// The left stick's directions: d-pad code, axis, sign of a push, state global.
struct Direction {
    int32_t dpad, axis, sign;
    const Global* states;
};
const Direction kDirections[4] = {{32781, 32786, -1, &pressed_u}, {32782, 32786, +1, &pressed_d},
                                  {32783, 32785, -1, &pressed_l}, {32784, 32785, +1, &pressed_r}};
constexpr double kRepeatMicroseconds = 500000;
constexpr double kHeld = 0, kPressed = 1, kReleased = 2, kIdle = 3;  // stick direction states

// What a device code selects: the keyboard table, the gamepad table, the gamepad (-1 none, 4 every
// one) and whether it owns the mouse.
struct Device {
    const Global* teclado;
    const Global* joystick;
    int pad;
};
Device DeviceOf(int code)
{
    switch (code) {
    case 1: case 2: case 3: case 4: return {nullptr, kJoystickTables[code - 1], code - 1};
    case 5: case 6: return {&comandos_teclado_inteiro, nullptr, -1};
    case 7: return {&comandos_teclado_esquerdo, nullptr, -1};
    case 8: return {&comandos_teclado_direito, nullptr, -1};
    case 10: return {&comandos_teclado_inteiro, &comandos_joystick_0, kJoystickSlots};
    default: return {nullptr, nullptr, -1};
    }
}
bool OwnsMouse(double code) { return code == 10 || code == 6 || code == 9; }

bool Yes(const RValue& v) { return Real(v) > 0.5; }
bool IsUndefined(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED; }
double RealOr(int argc, RValue** args, int i, double fallback)
{
    const RValue& v = Param(argc, args, i);
    return IsUndefined(v) ? fallback : Real(v);
}

// Element i of an array as a unit's a[i] reads it: past either end the runtime's script error
// "index out of bounds request %d maximum size is %d".
RValue Index(const RValue& a, int32_t i) { return CheckedElement(a, i); }

// A binding list's answer, each element tested by test(element): a combination needs them all, a
// choice any one. Check types outside 0 to 2 answer false (only the mouse command knows type 3).
template <class Test>
bool CheckList(const RValue& list, int type, Test test)
{
    const int32_t n = LengthOf(list);
    if (n == 0 || type < 0 || type > 2) return false;
    const bool combination = Real(*ElementAt(list, 0)) == -1;
    for (int32_t i = combination ? 1 : 0; i < n; ++i) {
        const bool match = test(*ElementAt(list, i));  // the tests never change the bindings
        if (combination && !match) return false;
        if (!combination && match) return true;
    }
    return combination;
}

const Builtin& KeyboardTest(int type)
{
    return type == 1 ? b_keyboard_check_pressed : type == 2 ? b_keyboard_check_released : b_keyboard_check;
}
const Builtin& ButtonTest(int type)
{
    return type == 1 ? b_gamepad_button_check_pressed : type == 2 ? b_gamepad_button_check_released : b_gamepad_button_check;
}

bool KeyboardList(CInstance* self, const RValue& list, int type)
{
    const Builtin& test = KeyboardTest(type);
    return CheckList(list, type, [&](const RValue& key) { return CallReal(self, nullptr, test, {key}) > 0.5; });
}

bool JoystickUnit(CInstance* self, int pad, const RValue& code, double deadzone, int type, bool stick)
{
    if (!(CallReal(self, nullptr, b_gamepad_is_connected, {pad}) > 0.5)) return false;
    // The runner raises a script error for a dead zone outside 0 to 1; a command query only notes
    // the refusal, keeps the pad's dead zone and answers all the same.
    // (Compared as the runner's single-precision value; a value far outside never reaches the cast.)
    if (std::fabs(deadzone) <= 2 && float(deadzone) >= 0.0f && float(deadzone) <= 1.0f)
        Call(self, nullptr, b_gamepad_set_axis_deadzone, {pad, deadzone});
    else Call(self, nullptr, b_show_debug_message, {k::deadzone_refused});
    if (type < 0 || type > 2) return false;
    if (CallReal(self, nullptr, ButtonTest(type), {pad, code}) > 0.5) return true;
    if (!stick) return false;
    const double c = Real(code);
    for (const Direction& d : kDirections) {
        if (c != d.dpad) continue;
        if (type == 0) return CallReal(self, nullptr, b_gamepad_axis_value, {pad, d.axis}) * d.sign > 0;
        return Real(ElementOf(GetGlobalAt(*d.states, pad), 0)) == type;
    }
    return false;
}

bool JoystickList(CInstance* self, int pad, const RValue& list, int type, double deadzone, bool stick)
{
    return CheckList(list, type, [&](const RValue& code) { return JoystickUnit(self, pad, code, deadzone, type, stick); });
}

int PlayerClicked(CInstance* self)
{
    const double n = std::trunc(GetGlobalReal(multiplayer_n_jogadores));
    const RValue players = GetGlobal(input_player);
    for (int i = 0; i < n; ++i)
        if (OwnsMouse(Real(Index(players, i)))) return i;
    return -1;
}

bool ComandoCheck(CInstance* self, int player, int command, int type, bool stick, double deadzone)
{
    if (Yes(GetGlobal(in_vezmora_get))) return false;
    if (command == kComandoMouse) {
        if (player != PlayerClicked(self)) return false;
        switch (type) {
        case 0: return CallReal(self, nullptr, b_mouse_check_button, {1}) > 0.5;
        case 1: return CallReal(self, nullptr, b_mouse_check_button_pressed, {1}) > 0.5;
        case 2: return CallReal(self, nullptr, b_mouse_check_button_released, {1}) > 0.5;
        case 3: return !(CallReal(self, nullptr, b_mouse_check_button, {1}) > 0.5);
        default: return false;
        }
    }
    // Only the whole numbers of the device table select devices; 2.5 is no gamepad 1.
    const double code = Real(Index(GetGlobal(input_player), player));
    const Device device = DeviceOf(code == std::trunc(code) ? ScriptIndex(code) : 0);
    const RValue teclado = device.teclado ? Index(GetGlobal(*device.teclado), command) : RValue();
    const RValue joystick = device.joystick ? Index(GetGlobal(*device.joystick), command) : RValue();
    const bool byKeyboard = KeyboardList(self, teclado, type);
    bool byPad = false;
    if (device.pad >= 0 && device.pad < kJoystickSlots) byPad = JoystickList(self, device.pad, joystick, type, deadzone, stick);
    else
        for (int pad = 0; pad < kJoystickSlots && !byPad; ++pad) byPad = JoystickList(self, pad, joystick, type, deadzone, stick);
    return byKeyboard || byPad;
}

// A settings piece the runtime's conversion takes as a number: plain decimal text.
bool ParseNumber(const std::string& piece, double* out)
{
    if (piece.find_first_of("xXnNiI") != std::string::npos) return false;
    char* end = nullptr;
    *out = std::strtod(piece.c_str(), &end);
    if (end == piece.c_str()) return false;
    while (*end == ' ') ++end;
    return *end == '\0';
}

// One binding list from the open settings file: the key's text split at "||", empty pieces
// dropped. A piece that is no number makes the whole key fall back to its default, with a warning,
// so one mistyped binding never stops the game from starting.
RValue ReadList(CInstance* self, const std::string& key, std::span<const int32_t> fallback)
{
    const std::string defaultText = Comandos_ListText(fallback);
    const std::string text = Text(Call(self, nullptr, b_ini_read_string, {k::secao, key.c_str(), defaultText.c_str()}));
    std::vector<double> values;
    bool valid = true;
    for (size_t at = 0; at <= text.size() && valid;) {
        size_t end = text.find("||", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            double v = 0;
            valid = ParseNumber(text.substr(at, end - at), &v);
            values.push_back(v);
        }
        at = end + 2;
    }
    if (!valid) {
        const std::string warning = "COMANDOS: \"" + key + "\" holds \"" + text + "\", which is not a list of numbers; its default " +
                                    defaultText + " is used";
        Call(self, nullptr, b_show_debug_message, {warning.c_str()});
        values.assign(fallback.begin(), fallback.end());
    }
    RValue list = Call(self, nullptr, b_array_create, {int(values.size())});
    for (size_t i = 0; i < values.size(); ++i) SetElement(list, int32_t(i), values[i]);
    return list;
}

RValue ReadTable(CInstance* self, ComandoLayout layout, int pad)
{
    RValue table = Call(self, nullptr, b_array_create, {kComandoCount, 0});
    for (int c = 0; c < kComandoCount; ++c)
        if (c != kComandoMouse) SetElement(table, c, ReadList(self, Comandos_Key(layout, pad, c), Comandos_Default(layout, c)));
    return table;
}

RValue NewPairs(CInstance* self)
{
    RValue pairs = Call(self, nullptr, b_array_create, {kJoystickSlots});
    for (int g = 0; g < kJoystickSlots; ++g) {
        RValue pair = Call(self, nullptr, b_array_create, {2, 0});
        SetElement(pair, 0, kIdle);
        SetElement(pairs, g, pair);
    }
    return pairs;
}

// A family from a pad's description and mapping: Nintendo when any of its texts occurs, else
// PlayStation when any of its texts does, else another controller.
double DetectFamily(CInstance* self, int pad)
{
    const RValue text = Call(self, nullptr, b_string_upper, {Call(self, nullptr, b_gamepad_get_description, {pad})});
    const RValue mapping = Call(self, nullptr, b_string_upper, {Call(self, nullptr, b_gamepad_get_mapping, {pad})});
    const std::string all = std::string(Text(text)) + Text(mapping);
    auto any = [&](auto& texts) {
        for (const Const& t : texts)
            if (CallReal(self, nullptr, b_string_count, {t, all.c_str()}) > 0) return true;
        return false;
    };
    double family = 0;
    if (any(kFamily1)) family = 1;
    if (any(kFamily2)) family = 2;
    return family;
}

}  // namespace comandos

using namespace comandos;

std::span<const int32_t> Comandos_Default(ComandoLayout layout, int command)
{
    if (command < 0 || command >= kComandoCount) return {};
    return kDefaults[int(layout)][command];
}

std::string Comandos_Key(ComandoLayout layout, int pad, int command)
{
    if (layout == ComandoLayout::Joystick) return "joystick_" + std::to_string(pad) + "_" + std::to_string(command);
    return kPrefixes[int(layout)] + std::to_string(command);
}

std::string Comandos_ListText(std::span<const int32_t> list)
{
    std::string text;
    for (int32_t v : list) text += std::to_string(v) + "||";
    return text;
}

std::string Comandos_TipoKey(int pad) { return "joystick_" + std::to_string(pad); }

RValue& input_player_set(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetGlobalAt(input_player, ScriptIndex(Real(Param(argc, args, 0))), Param(argc, args, 1));
    return result;
}

RValue& joystick_set_tipo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int pad = ScriptIndex(Real(Param(argc, args, 0)));
    const double family = RealOr(argc, args, 1, -1);
    // -1 (detect) and -100 (no family) are read as values compare, within the epsilon: a family of
    // -1.000001 asks for detection rather than being recorded and saved as a family.
    if (!Equal(family, -1)) {
        SetGlobalAt(joystick_tipo, pad, family);
        const RValue key = Call(self, other, b_string, {k::chave_tipo, pad});
        Call(self, other, b_ini_open, {k::config});
        Call(self, other, b_ini_write_real, {k::tipo, key, family});
        Call(self, other, b_ini_close);
    } else {
        // An entry not made yet (a saved -1 asks for detection at start-up) counts as no family.
        const RValue entry = ElementOf(GetGlobal(joystick_tipo), pad);
        if (IsUndefined(entry) || Equal(Real(entry), kJoystickTipoNone)) SetGlobalAt(joystick_tipo, pad, DetectFamily(self, pad));
    }
    const bool connected = CallReal(self, other, b_gamepad_is_connected, {pad}) > 0.5;
    if (!connected) SetGlobalAt(joystick_tipo, pad, kJoystickTipoNone);
    RValue_SetBool(&result, connected);
    return result;
}

RValue& comando_player_clicked(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, PlayerClicked(self));
    return result;
}

RValue& comando_check(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const int player = ScriptIndex(Real(Param(argc, args, 0))), command = ScriptIndex(Real(Param(argc, args, 1)));
    RValue_SetBool(&result, ComandoCheck(self, player, command, ScriptIndex(RealOr(argc, args, 2, 0)), RealOr(argc, args, 3, 1) > 0.5,
                                         RealOr(argc, args, 4, 0.5)));
    return result;
}

// A check type left out is undefined, which equals none of the three types: no key is tested and
// the list answers false.
RValue& check_comando_teclado(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, KeyboardList(self, Param(argc, args, 0), ScriptIndex(RealOr(argc, args, 1, -1))));
    return result;
}

// The type, dead zone and stick flag go to each code's test as given, so one left out (undefined)
// takes that test's default: held, 0.5, the stick counting.
RValue& check_comando_joystick(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, JoystickList(self, ScriptIndex(Real(Param(argc, args, 0))), Param(argc, args, 1), ScriptIndex(RealOr(argc, args, 2, 0)),
                                         RealOr(argc, args, 3, 0.5), RealOr(argc, args, 4, 1) > 0.5));
    return result;
}

RValue& check_comando_joystick_unit(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, JoystickUnit(self, ScriptIndex(Real(Param(argc, args, 0))), Param(argc, args, 1), RealOr(argc, args, 2, 0.5),
                                         ScriptIndex(RealOr(argc, args, 3, 0)), RealOr(argc, args, 4, 1) > 0.5));
    return result;
}

// Once per frame, before the objects' steps: advances each gamepad's stick direction states (a push
// repeats its pressed moment every half second); an unplugged gamepad goes back to idle at once.
RValue& comando_joystick_check_pressed_update(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double dt = GetGlobalReal(delta_time_corrigido);
    for (int g = 0; g < kJoystickSlots; ++g) {
        const bool connected = CallReal(self, nullptr, b_gamepad_is_connected, {g}) > 0.5;
        for (const Direction& d : kDirections) {
            RValue pair = GetGlobalAt(*d.states, g);
            const double state = Real(ElementOf(pair, 0)), timer = Real(ElementOf(pair, 1));
            double nextState = kIdle, nextTimer = 0;
            if (connected) {
                const bool pushed = CallReal(self, nullptr, b_gamepad_axis_value, {g, d.axis}) * d.sign > 0;
                if (state != kHeld && state != kPressed && state != kReleased && state != kIdle) continue;
                const bool active = state == kPressed || state == kHeld;
                if (pushed && !active) nextState = kPressed, nextTimer = kRepeatMicroseconds;
                else if (pushed) {
                    nextTimer = timer - dt;
                    nextState = nextTimer <= 0 ? kReleased : kHeld;
                    if (nextTimer <= 0) nextTimer = 0;
                } else if (active) nextState = kReleased;
            }
            SetElement(pair, 0, nextState);
            SetElement(pair, 1, nextTimer);
            SetGlobalAt(*d.states, g, pair);
        }
    }
    return result;
}

RValue& scr_comandos(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_COMANDO_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_COMANDOS(KZ_GAME_COMANDO_BIND)
#undef KZ_GAME_COMANDO_BIND
    RValue players = Call(self, other, b_array_create, {kJoystickSlots, 0});
    SetElement(players, 0, 10);
    SetGlobal(input_player, players);
    SetGlobal(input_single_player_preferencia, 6);

    Call(self, other, b_ini_open, {k::config});
    SetGlobal(comandos_teclado_inteiro, ReadTable(self, ComandoLayout::TecladoInteiro, 0));
    SetGlobal(comandos_teclado_esquerdo, ReadTable(self, ComandoLayout::TecladoEsquerdo, 0));
    SetGlobal(comandos_teclado_direito, ReadTable(self, ComandoLayout::TecladoDireito, 0));
    for (int pad = 0; pad < kJoystickSlots; ++pad) SetGlobal(*kJoystickTables[pad], ReadTable(self, ComandoLayout::Joystick, pad));
    Call(self, other, b_ini_close);

    double families[kJoystickSlots];
    Call(self, other, b_ini_open, {k::config});
    for (int pad = 0; pad < kJoystickSlots; ++pad)
        families[pad] = CallReal(self, other, b_ini_read_real, {k::tipo, Comandos_TipoKey(pad).c_str(), kJoystickTipoNone});
    Call(self, other, b_ini_close);
    SetGlobal(joystick_tipo, Call(self, other, b_array_create, {0}));
    for (int pad = 0; pad < kJoystickSlots; ++pad) CallFn(self, other, &joystick_set_tipo, {pad, families[pad]});

    for (const Direction& d : kDirections) SetGlobal(*d.states, NewPairs(self));
    return result;
}

RValue& scr_multiplayer_local(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(multiplayer_n_jogadores, 1.0);
    return result;
}

RValue& scr_virtual_joystick(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    constexpr double kInitial[] = {-1, 0, 0, 0, 0, 48};
    RValue state = Call(self, other, b_array_create, {6});
    for (int i = 0; i < 6; ++i) SetElement(state, i, kInitial[i]);
    SetGlobal(virtual_joystick, state);
    SetGlobal(virtual_joystick_dragging, false);
    return result;
}

}  // namespace game
