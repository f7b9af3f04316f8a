// The text box: the object obj_input_text and its script library input_text_*. A caller makes a box
// with a creation script, places it with input_text_set_transformation, gives it focus with
// input_text_set_enabled, fills and reads it with input_text_set_text / input_text_get_text and
// destroys the instance when done. The box edits in its Step event (keys, mouse, clipboard, undo,
// wrapping, scrolling) and draws on the GUI layer from two surfaces it renders only after a change.
//
// Every value of a box is an instance variable of the box (textbox::var below); the Step event is
// the only writer of the layout values, and performs itself at once when text is set from outside
// or the box is enabled.
#pragma once

#include "game/core/Contract.h"
#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

namespace game {

// The library's scripts, each in a script file of its own name whose global script binds it to the
// global of that name. GUIDE and README are the documentation files' empty scripts.
#define KZ_GAME_INPUT_TEXT_SCRIPTS(F)                                                                         \
    F(input_text_create) F(input_text_create_multiline) F(input_text_create_multiline_ext)                   \
    F(input_text_create_singleline) F(input_text_create_singleline_ext) F(input_text_get_text)               \
    F(input_text_get_text_height) F(input_text_get_text_width) F(input_text_set_enabled) F(input_text_set_misc) \
    F(input_text_set_offset) F(input_text_set_text) F(input_text_set_transformation) F(GUIDE) F(README)
#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_INPUT_TEXT_SCRIPTS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

namespace textbox {

// The key repeat: a held key acts again after the first delay, then once per repeat period.
constexpr double kKeyRepeatDelay = 380000, kKeyRepeatPeriod = 26000;  // microseconds
constexpr double kEolnWidth = 6;
constexpr double kDepth = -1100;

// The action codes of a step (the code of the last recorded one is kept in action_previous).
enum Action {
    kActionNone = 0,
    kActionTyped = 1,
    kActionDelete = 2,
    kActionCaret = 3,
    kActionLineBreak = 4,
    kActionUndoRedo = 5,
    kActionCut = 6,
    kActionPaste = 7,
    kActionFromOutside = 8,
    kActionMoved = 9,
};

// The box's own instance variables.
#define KZ_TEXTBOX_VARIABLES(V)                                                                                     \
    V(multiline) V(width) V(height) V(font) V(color) V(alpha) V(wrapping_width) V(max_length) V(max_lines)          \
    V(line_separation) V(h_align) V(v_align) V(selection_enabled) V(fit_style) V(char_height) V(eoln_width)         \
    V(cursor) V(cursor_scale) V(origin_x) V(origin_y) V(text) V(text_draw) V(text_change_from_outside)              \
    V(new_line_list) V(lines) V(delta_position_1) V(text_width) V(text_height) V(v_align_offset) V(offset_x)        \
    V(offset_y) V(teclado_y_offset) V(cursor_position) V(cursor_position_previous) V(cursor_line)                   \
    V(cursor_offset_x) V(cursor_offset_y) V(cursor_style) V(cursor_time) V(cursor_timer) V(enabled)                 \
    V(enabled_step) V(key_pressed) V(key_down) V(key_pressed_timer) V(action_previous)                              \
    V(clipboard_pasting_enabled) V(m_x_previous) V(m_y_previous) V(double_click_time) V(mouse_pressed_previous)     \
    V(max_undo_redo_states) V(undo_redo_text_list) V(undo_redo_cursor_position_list) V(undo_redo_position)          \
    V(selection_start) V(selection_end) V(selection_start_line) V(selection_end_line) V(selection_start_ordered)    \
    V(selection_end_ordered) V(selection_start_line_ordered) V(selection_end_line_ordered)                          \
    V(selection_color_background) V(selection_alpha_background) V(selection_color_text) V(selection_alpha_text)     \
    V(selection_red_text) V(selection_green_text) V(selection_blue_text) V(selection_red_background)                \
    V(selection_green_background) V(selection_blue_background) V(sf_selection) V(uniform_sf_selection)             \
    V(uniform_selection_color_text) V(uniform_selection_color_background) V(uniform_alpha) V(sf_main)              \
    V(update_surfaces) V(shaders) V(draw_rectangle_add) V(global_scale_x) V(global_scale_y) V(local_scale_x)       \
    V(local_scale_y) V(transformation_was_changed) V(matrix_identity) V(matrix_local) V(matrix_global)             \
    V(matrix_cursor)

namespace var {
#define KZ_TEXTBOX_DECLARE_VARIABLE(name) extern OwnVariable name;
KZ_TEXTBOX_VARIABLES(KZ_TEXTBOX_DECLARE_VARIABLE)
#undef KZ_TEXTBOX_DECLARE_VARIABLE
// The built-in variables the box uses.
extern Variable x, y, xprevious, yprevious, image_angle, image_xscale, image_yscale, keyboard_string, keyboard_key;
}  // namespace var

// The assets of the data file the box draws with: the text-cursor sprite and the selection shader.
constexpr const char* kCursorSprite = "spr_input_text_cursor";
constexpr const char* kSelectionShader = "shd_input_text_selection";

// A value taken as a flag, as the script runtime does (above one half is true).
inline bool Truthy(double v) { return v > 0.5; }

}  // namespace textbox
}  // namespace game
