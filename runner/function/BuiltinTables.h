// The registrars of the six script-library modules, each adding its whole static table (Table_*.cpp)
// to the built-in registry. InitVXLFunctions runs them once at start-up, in the order the built-in
// indices depend on: Game, Math, Graphics, File, Resource, then (after the interaction, 3-D and
// particle groups) Misc, which adds the flex-panel rows before its own.
#pragma once
#include <cstdint>

// Rows per table.
constexpr int32_t kGameBuiltinCount = 99;
constexpr int32_t kMathBuiltinCount = 178;
constexpr int32_t kGraphicsBuiltinCount = 314;
constexpr int32_t kFileBuiltinCount = 70;
constexpr int32_t kResourceBuiltinCount = 192;
constexpr int32_t kMiscBuiltinCount = 115;
constexpr int32_t kFlexPanelBuiltinCount = 66;

void Game_RegisterBuiltins();     // from move_random
void Math_RegisterBuiltins();     // from is_bool
void Graphics_RegisterBuiltins(); // from display_get_width
void File_RegisterBuiltins();     // from file_bin_open
void Resource_RegisterBuiltins(); // from sprite_exists
void Misc_RegisterBuiltins();     // the flex-panel rows, then from event_inherited
void FlexPanel_RegisterFunctions(); // from flexpanel_create_node
