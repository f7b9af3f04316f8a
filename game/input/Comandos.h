// The game's commands and their binding tables. Objects never ask for keys or buttons: they ask
// whether a local player's command (0 left, 1 right, 2 up, 3 down, 4 confirm, 5 left mouse button,
// 6 back, 7 and 8 the right and left shoulder pairs) is held, pressed or released, through
// comando_check. A binding list is an array of key codes (keyboard) or gamepad button codes; a list
// whose first element is -1 is a combination (every other element must match), any other a choice.
//
// The lists are read once at start-up from the "COMANDOS" section of config_tiko.ini, one key per
// layout and command ("teclado_inteiro_4", "joystick_1_4"), each stored as "37||65||"; a key that
// is missing keeps the default below.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/core/Contract.h"

class CInstance;
struct RValue;

namespace game {

constexpr int kComandoCount = 9;    // commands 0 to 8
constexpr int kComandoMouse = 5;    // answered from the left mouse button, never from a list
constexpr int kJoystickSlots = 4;   // gamepads 0 to 3 have binding tables
constexpr double kJoystickTipoNone = -100;  // no controller family known

// The binding layouts: the whole keyboard, its left and right halves (two players on one
// keyboard), and a gamepad (the same defaults for all four).
enum class ComandoLayout { TecladoInteiro, TecladoEsquerdo, TecladoDireito, Joystick };

// The default list of a command on a layout (empty for command 5 and outside 0 to 8).
std::span<const int32_t> Comandos_Default(ComandoLayout layout, int command);
// The settings key of a layout's command ("teclado_esquerdo_0"; a gamepad's carries its slot:
// "joystick_2_7").
std::string Comandos_Key(ComandoLayout layout, int pad, int command);
// A list as the settings file stores it: each element followed by "||".
std::string Comandos_ListText(std::span<const int32_t> list);
// The key of a gamepad's controller family in the "joystick_tipo" section ("joystick_0").
std::string Comandos_TipoKey(int pad);

// The area's globals: the binding tables (arrays by command), the device code of each local player,
// the controller family of each gamepad, the stick's [state, timer] pairs per direction and
// gamepad, the local player count and the on-screen joystick's state.
extern Global input_player, input_single_player_preferencia, comandos_teclado_inteiro, comandos_teclado_esquerdo;
extern Global comandos_teclado_direito, comandos_joystick_0, comandos_joystick_1, comandos_joystick_2;
extern Global comandos_joystick_3, joystick_tipo, pressed_u, pressed_d, pressed_l, pressed_r;
extern Global multiplayer_n_jogadores, virtual_joystick, virtual_joystick_dragging;

// The functions of scr_comandos, bound at start-up to globals of the same names.
#define KZ_GAME_COMANDOS(F)                                                                            \
    F(input_player_set) F(joystick_set_tipo) F(comando_player_clicked) F(comando_check)                \
    F(check_comando_teclado) F(check_comando_joystick) F(comando_joystick_check_pressed_update)        \
    F(check_comando_joystick_unit)
#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_COMANDOS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
