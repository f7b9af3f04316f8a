// Physical key (SDL scancode, a USB usage id) to Windows virtual-key code. The runner keeps key state
// in 256-entry tables indexed by virtual key, so every key the platform reports is mapped here.
#pragma once
#include <cstdint>

// The virtual-key code for a scancode, 0 when the key has none. Both Shift keys give VK_SHIFT, the
// Alt keys VK_MENU and the Control keys VK_CONTROL (the window adds the left/right codes).
int32_t KeyMap_ScancodeToVK(int32_t scancode);

// True for the right-hand Alt and Control scancodes (the Windows build's extended-key bit, which
// scripts read to tell the right-hand keys from the left-hand ones).
bool KeyMap_IsRightModifier(int32_t scancode);

// Scancode for a virtual key (the first one that maps to it), 0 when none; used to synthesise events.
int32_t KeyMap_VKToScancode(int32_t vk);
