// The keyboard, mouse, device-mouse, virtual-keyboard and io-clear built-ins, and the gesture
// settings (see runner/io/IO_State.h for the state they read).
//
// Key arguments: 0 no key, 1 any key, 2 to 255 a key code. Button arguments: -1 any, 0 none, 1 to
// 5 a button. Devices 0 to 9. Out-of-range values give false, 0 or no effect.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

// Registers the input family, then the 22 gesture settings (the Interaction group, after the
// dialogs).
void Input_RegisterBuiltins();

// keyboard_check as a plain call for compiled scripts.
bool Interaction_KeyboardCheck(int32_t key);
// Releases every key keyboard_key_press left pressed (shutdown).
void Input_ReleasePendingKeys();

// The device-mouse readers, registered by the platform family.
KZ_BUILTIN(F_device_mouse_check_button);
KZ_BUILTIN(F_device_mouse_check_button_pressed);
KZ_BUILTIN(F_device_mouse_check_button_released);
KZ_BUILTIN(F_device_mouse_x);
KZ_BUILTIN(F_device_mouse_y);
// Virtual keys and raw device positions, for the platform family's rows.
KZ_BUILTIN(F_virtual_key_add);
KZ_BUILTIN(F_virtual_key_delete);
KZ_BUILTIN(F_virtual_key_show);
KZ_BUILTIN(F_virtual_key_hide);
KZ_BUILTIN(F_device_mouse_raw_x);
KZ_BUILTIN(F_device_mouse_raw_y);
KZ_BUILTIN(F_device_mouse_x_to_gui);
KZ_BUILTIN(F_device_mouse_y_to_gui);
// The input recorder's script face, for the miscellaneous family's rows.
KZ_BUILTIN(F_debug_input_record);
KZ_BUILTIN(F_debug_input_save);
KZ_BUILTIN(F_debug_input_playback);
