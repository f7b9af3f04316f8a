/*
 * Translates between SDL scancodes and virtual-key codes through one table indexed by scancode,
 * filled on the first lookup and constant afterwards. The forward lookup is a bounds check and an
 * index, while the reverse one scans the same table, so a new key needs only one entry to work
 * both ways. The right-modifier test compares scancodes directly and does not use the table.
 */
#include "host/window/KeyMap.h"

#include <SDL.h>

#include <array>

namespace {

// Built once: scancode -> virtual key. Positions follow the US layout, as virtual-key codes name
// physical keys there; keys without a virtual-key equivalent stay 0.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  // SDL orders the digit row 1 to 9 and then 0, so 0 is set apart; the keypad digits below follow
  // the same pattern.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  t[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x70 + i);
  // F13 does not follow F12 in SDL's numbering, hence a second loop, though the virtual keys run
  // on: 0x70 + 12 = 0x7C.
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(0x7C + i);
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(0x61 + i);
  t[SDL_SCANCODE_KP_0] = 0x60;

  t[SDL_SCANCODE_RETURN] = 0x0D;
  t[SDL_SCANCODE_RETURN2] = 0x0D;
  t[SDL_SCANCODE_KP_ENTER] = 0x0D;
  t[SDL_SCANCODE_ESCAPE] = 0x1B;
  t[SDL_SCANCODE_BACKSPACE] = 0x08;
  t[SDL_SCANCODE_TAB] = 0x09;
  t[SDL_SCANCODE_SPACE] = 0x20;
  t[SDL_SCANCODE_MINUS] = 0xBD;
  t[SDL_SCANCODE_EQUALS] = 0xBB;
  t[SDL_SCANCODE_LEFTBRACKET] = 0xDB;
  t[SDL_SCANCODE_RIGHTBRACKET] = 0xDD;
  t[SDL_SCANCODE_BACKSLASH] = 0xDC;
  t[SDL_SCANCODE_NONUSHASH] = 0xDC;
  t[SDL_SCANCODE_SEMICOLON] = 0xBA;
  t[SDL_SCANCODE_APOSTROPHE] = 0xDE;
  t[SDL_SCANCODE_GRAVE] = 0xC0;
  t[SDL_SCANCODE_COMMA] = 0xBC;
  t[SDL_SCANCODE_PERIOD] = 0xBE;
  t[SDL_SCANCODE_SLASH] = 0xBF;
  t[SDL_SCANCODE_NONUSBACKSLASH] = 0xE2;
  t[SDL_SCANCODE_CAPSLOCK] = 0x14;

  t[SDL_SCANCODE_PRINTSCREEN] = 0x2C;
  t[SDL_SCANCODE_SCROLLLOCK] = 0x91;
  t[SDL_SCANCODE_PAUSE] = 0x13;
  t[SDL_SCANCODE_INSERT] = 0x2D;
  t[SDL_SCANCODE_HOME] = 0x24;
  t[SDL_SCANCODE_PAGEUP] = 0x21;
  t[SDL_SCANCODE_DELETE] = 0x2E;
  t[SDL_SCANCODE_END] = 0x23;
  t[SDL_SCANCODE_PAGEDOWN] = 0x22;
  t[SDL_SCANCODE_RIGHT] = 0x27;
  t[SDL_SCANCODE_LEFT] = 0x25;
  t[SDL_SCANCODE_DOWN] = 0x28;
  t[SDL_SCANCODE_UP] = 0x26;

  t[SDL_SCANCODE_NUMLOCKCLEAR] = 0x90;
  t[SDL_SCANCODE_KP_DIVIDE] = 0x6F;
  t[SDL_SCANCODE_KP_MULTIPLY] = 0x6A;
  t[SDL_SCANCODE_KP_MINUS] = 0x6D;
  t[SDL_SCANCODE_KP_PLUS] = 0x6B;
  t[SDL_SCANCODE_KP_PERIOD] = 0x6E;
  t[SDL_SCANCODE_KP_COMMA] = 0x6C;
  t[SDL_SCANCODE_CLEAR] = 0x0C;

  t[SDL_SCANCODE_LCTRL] = 0x11;
  // Left and right share a code, so the reverse lookup of 0x11 gives the left key, whose scancode
  // is lower.
  t[SDL_SCANCODE_RCTRL] = 0x11;
  t[SDL_SCANCODE_LSHIFT] = 0x10;
  t[SDL_SCANCODE_RSHIFT] = 0x10;
  t[SDL_SCANCODE_LALT] = 0x12;
  t[SDL_SCANCODE_RALT] = 0x12;
  t[SDL_SCANCODE_LGUI] = 0x5B;
  t[SDL_SCANCODE_RGUI] = 0x5C;
  t[SDL_SCANCODE_APPLICATION] = 0x5D;
  t[SDL_SCANCODE_MENU] = 0x5D;
  t[SDL_SCANCODE_HELP] = 0x2F;
  t[SDL_SCANCODE_SELECT] = 0x29;
  t[SDL_SCANCODE_EXECUTE] = 0x2B;
  t[SDL_SCANCODE_SLEEP] = 0x5F;

  t[SDL_SCANCODE_MUTE] = 0xAD;
  t[SDL_SCANCODE_VOLUMEDOWN] = 0xAE;
  t[SDL_SCANCODE_VOLUMEUP] = 0xAF;
  t[SDL_SCANCODE_AUDIONEXT] = 0xB0;
  t[SDL_SCANCODE_AUDIOPREV] = 0xB1;
  t[SDL_SCANCODE_AUDIOSTOP] = 0xB2;
  t[SDL_SCANCODE_AUDIOPLAY] = 0xB3;
  t[SDL_SCANCODE_MAIL] = 0xB4;
  t[SDL_SCANCODE_MEDIASELECT] = 0xB5;
  t[SDL_SCANCODE_COMPUTER] = 0xB6;
  t[SDL_SCANCODE_CALCULATOR] = 0xB7;
  t[SDL_SCANCODE_AC_BACK] = 0xA6;
  t[SDL_SCANCODE_AC_FORWARD] = 0xA7;
  t[SDL_SCANCODE_AC_REFRESH] = 0xA8;
  t[SDL_SCANCODE_AC_STOP] = 0xA9;
  t[SDL_SCANCODE_AC_SEARCH] = 0xAA;
  t[SDL_SCANCODE_AC_BOOKMARKS] = 0xAB;
  t[SDL_SCANCODE_AC_HOME] = 0xAC;
  // Scancode order, not assignment order, settles the reverse lookup: 0xAC gives SDL_SCANCODE_WWW,
  // which is numbered below SDL_SCANCODE_AC_HOME.
  t[SDL_SCANCODE_WWW] = 0xAC;
  t[SDL_SCANCODE_LANG1] = 0x15;  // Hangul / Kana
  t[SDL_SCANCODE_LANG2] = 0x19;  // Hanja / Kanji
  return t;
}

const std::array<uint8_t, SDL_NUM_SCANCODES>& Table() {
  static const std::array<uint8_t, SDL_NUM_SCANCODES> table = BuildTable();
  return table;
}

}  // namespace

int32_t KeyMap_ScancodeToVK(int32_t scancode) {
  // The range check must precede the cast, which would turn a negative scancode into a huge index.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return Table()[static_cast<size_t>(scancode)];
}

bool KeyMap_IsRightModifier(int32_t scancode) {
  // Right Shift gives false here.
  return scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_RCTRL;
}

int32_t KeyMap_VKToScancode(int32_t vk) {
  // Zero marks unmapped entries, so looking it up would match the first empty slot. The sided
  // modifier codes 160 to 165 pass this check but are in no entry, so they end at 0.
  if (vk <= 0 || vk > 255) return 0;
  const auto& t = Table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == vk) return static_cast<int32_t>(i);
  return 0;
}
