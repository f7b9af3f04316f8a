// The text box's Draw GUI event. The text and the selection are rendered into two surfaces of the
// box's size only after a change (which also clips them to the box); every frame composites them
// under the box's transformation and adds the caret. The selection is drawn either by the selection
// shader (background and selected text in their own colours) or as a tinted overlay under the text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"
#include "game/input/TextLayout.h"
#include "game/presentation/Outline.h"

namespace game {
namespace {

using namespace textbox;

Builtin b_gpu_get_texfilter("gpu_get_texfilter"), b_gpu_set_texfilter("gpu_set_texfilter"), b_surface_exists("surface_exists");
Builtin b_draw_set_font("draw_set_font"), b_matrix_set("matrix_set"), b_surface_create("surface_create");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_clear_alpha("draw_clear_alpha"), b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign");
Builtin b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha"), b_draw_text_ext("draw_text_ext");
Builtin b_shader_set("shader_set"), b_shader_reset("shader_reset"), b_surface_get_texture("surface_get_texture");
Builtin b_texture_set_stage("texture_set_stage"), b_shader_set_uniform_f("shader_set_uniform_f"), b_draw_surface("draw_surface");
Builtin b_draw_surface_ext("draw_surface_ext"), b_draw_sprite_ext("draw_sprite_ext"), b_string_width("string_width");
Builtin b_ds_list_find_value("ds_list_find_value"), b_draw_rectangle("draw_rectangle"), b_asset_get_index("asset_get_index");

namespace k {
const Const selection_shader{kSelectionShader};
}

// The index matrix_set takes for the world matrix, the only transform this event changes.
constexpr double kWorldMatrix = 2;
// The mask is painted white so that drawing it with a colour tints it to exactly that colour.
constexpr double kWhite = 0xFFFFFF;

bool Exists(CInstance* self, const RValue& surface) { return Truthy(CallReal(self, nullptr, b_surface_exists, {surface})); }

// Entry i counts the characters in front of row i, so row i holds characters entry i + 1 to entry
// i + 1 of the next row's value less one step: in "ab\ncd" the entries 0 and 3 give row 0 the
// characters 1..3, its newline included, and row 1 begins at 4.
double Row(CInstance* self, const RValue& list, double i) { return CallReal(self, nullptr, b_ds_list_find_value, {list, i}); }

// The width of characters from..from+count-1 of the text (as string_copy takes them).
double Width(CInstance* self, const Chars& text, double from, double count)
{
    // Measured in the font currently set, so the caller must have set the box's font first.
    const std::string s = Chars_ToUtf8(Chars_Copy(text, Int64Of(from), Int64Of(count)));
    return CallReal(self, nullptr, b_string_width, {s.c_str()});
}

// The selection mask: white rectangles over the selected characters of each selected row, a
// selected line break shown as a block eoln_width wide after its row (never on the last row).
void RenderSelectionMask(CInstance* self, CInstance* other)
{
    Call(self, other, b_surface_set_target, {Get(self, var::sf_selection)});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    Call(self, other, b_draw_set_colour, {kWhite});
    const double add = GetReal(self, var::draw_rectangle_add);
    const double lineSeparation = GetReal(self, var::line_separation);
    // The right and bottom edges are passed as the last covered pixel, hence the - 1: with an add
    // of 0, a span from 10 to 20 is drawn as 10..19.
    const double rightAdd = add - 1;
    // The taller of row spacing and character height: wide spacing leaves no gap between the
    // blocks of neighbouring rows, and tight spacing still covers whole characters.
    const double bottomAdd = std::max(lineSeparation, GetReal(self, var::char_height)) - 1 + add;
    const bool multiline = Truthy(GetReal(self, var::multiline));
    const Chars text = Chars_FromUtf8(Text(Get(self, var::text)));
    const RValue rows = multiline ? Get(self, var::new_line_list) : RValue();
    const double firstLine = GetReal(self, var::selection_start_line_ordered);
    const double lastLine = GetReal(self, var::selection_end_line_ordered);
    const double from = GetReal(self, var::selection_start_ordered), to = GetReal(self, var::selection_end_ordered);
    const double offsetX = GetReal(self, var::offset_x), top = GetReal(self, var::offset_y) + GetReal(self, var::v_align_offset);
    const double hAlign = GetReal(self, var::h_align), eoln = GetReal(self, var::eoln_width);
    // The loop's bounds compare as script values do, within the epsilon, so a last line a hair
    // below a whole number still gets its row.
    const RValue lastValue = Arg(lastLine).v;
    for (double i = firstLine; Less(Arg(i).v, lastValue) || Equal(Arg(i).v, lastValue); i += 1) {
        const bool first = Equal(Arg(i).v, Arg(firstLine).v), last = Equal(Arg(i).v, lastValue);
        double w, p, x1;
        double rowStart = 0, nextStart = 0;
        if (multiline) {
            rowStart = Row(self, rows, i);
            nextStart = Row(self, rows, i + 1);
            w = Width(self, text, rowStart + 1, nextStart - rowStart);
            if (first) {
                p = from;
                // The characters of the row in front of the selection: with rowStart 4 and from 7
                // these are 5 and 6, a count of 2.
                x1 = Width(self, text, rowStart + 1, p - rowStart - 1);
            } else {
                p = rowStart + 1;
                x1 = 0;
            }
        } else {
            w = GetReal(self, var::text_width);
            p = from;
            x1 = Width(self, text, 1, p - 1);
        }
        x1 += offsetX;
        // Halved as a whole number (a width of 7 gives 3), the same way the Step event centres the
        // caret, so the two line up.
        if (hAlign == 1) x1 -= double(Int64Of(w) >> 1);
        else if (hAlign == 2) x1 -= w;
        // The ordered end is the caret position after the selection, so its last character is to -
        // 1: from 3 and to 6 cover characters 3, 4 and 5. A row that is not the last is selected
        // through its final character.
        const double q = last ? to - 1 : nextStart;
        double x2 = !first && !last ? x1 + w : x1 + Width(self, text, p, q - p + 1);
        if (!last && Chars_At(text, Int64Of(q)) == U'\n') x2 += eoln;
        // A selection that ends at the very start of its last row has no width there. Without this
        // test the edge correction could still paint a sliver.
        if (!Equal(Arg(x1).v, Arg(x2).v)) {
            const double y1 = top + lineSeparation * i;
            Call(self, other, b_draw_rectangle, {x1, y1, x2 + rightAdd, y1 + bottomAdd, false});
        }
    }
    Call(self, other, b_surface_reset_target);
}

// Draws the laid-out text into sf_main with its own colour and alpha, then puts the blend, alpha
// test and draw alpha back, since these are global and the compositing that follows depends on
// them.
void RenderText(CInstance* self, CInstance* other)
{
    Call(self, other, b_surface_set_target, {Get(self, var::sf_main)});
    // With blending off, glyph pixels are stored as they are instead of being mixed with the
    // transparent black of the clear, which would darken soft edges. The alpha test then drops
    // fully transparent pixels, so one glyph's empty margin does not erase its neighbour.
    CallFn(self, other, &draw_enable_alphablend, {false});
    CallFn(self, other, &draw_set_alpha_test, {true});
    CallFn(self, other, &draw_set_alpha_test_ref_value, {0});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    Call(self, other, b_draw_set_halign, {Get(self, var::h_align)});
    // Top alignment, because v_align_offset already carries the vertical alignment of the whole
    // text.
    Call(self, other, b_draw_set_valign, {0});
    Call(self, other, b_draw_set_colour, {Get(self, var::color)});
    Call(self, other, b_draw_set_alpha, {Get(self, var::alpha)});
    // The width of -1 turns off wrapping here: the Step event has already put the row breaks into
    // text_draw.
    Call(self, other, b_draw_text_ext,
         {Get(self, var::offset_x), GetReal(self, var::offset_y) + GetReal(self, var::v_align_offset), Get(self, var::text_draw),
          Get(self, var::line_separation), -1});
    Call(self, other, b_draw_set_alpha, {1});
    CallFn(self, other, &draw_set_alpha_test, {false});
    CallFn(self, other, &draw_enable_alphablend, {true});
    Call(self, other, b_surface_reset_target);
}

// The caret's alpha for its style at timer t of half period T: a hard blink, a fade-out from 2.25
// (opaque for the first quarter period), a pulse; 0 for any other style.
double CursorAlpha(double style, double t, double T)
{
    // The Step event runs the timer down from T to -T and then restarts it, so the caret shows for
    // the first half of the period and hides for the second.
    if (style == 0) return t > 0 ? 1 : 0;
    if (style == 1) {
        // At t = T this gives 1.5, squared 2.25; at T / 2 it gives 1, and from -T / 2 on it stays
        // 0.
        const double a = std::max(0.0, t / T + 0.5);
        return a * a;
    }
    // Full at T, gone at 0 and full again near -T, so the restart of the timer shows no jump.
    if (style == 2) return (t / T) * (t / T);
    return 0;
}

}  // namespace

void obj_input_text_draw_gui(CInstance* self, CInstance* other)
{
    // Kept so that the last line can restore the caller's filter setting.
    const RValue filter = Call(self, other, b_gpu_get_texfilter);
    Call(self, other, b_gpu_set_texfilter, {true});
    const bool selectionEnabled = Truthy(GetReal(self, var::selection_enabled));
    // Surfaces are volatile and can vanish between frames, so a missing one forces a redraw even
    // when the text has not changed.
    if (!Exists(self, Get(self, var::sf_main)) || (selectionEnabled && !Exists(self, Get(self, var::sf_selection))))
        Set(self, var::update_surfaces, true);
    if (Truthy(GetReal(self, var::update_surfaces))) {
        Set(self, var::update_surfaces, false);
        // Set before the mask is rendered, because its rectangles are measured in this font.
        Call(self, other, b_draw_set_font, {Get(self, var::font)});
        Call(self, other, b_matrix_set, {kWorldMatrix, Get(self, var::matrix_local)});
        // The extra eoln_width leaves room for the block of a selected line break after a row that
        // fills the box.
        const double w = GetReal(self, var::width) + GetReal(self, var::eoln_width), h = GetReal(self, var::height);
        if (selectionEnabled) {
            if (!Exists(self, Get(self, var::sf_selection))) SetValue(self, var::sf_selection, Call(self, other, b_surface_create, {w, h}));
            // Without a selection the old mask stays in the surface, which does no harm: the
            // compositing below tests the same condition before using it.
            if (GetReal(self, var::selection_start) != 0) RenderSelectionMask(self, other);
        }
        if (!Exists(self, Get(self, var::sf_main))) SetValue(self, var::sf_main, Call(self, other, b_surface_create, {w, h}));
        RenderText(self, other);
    }
    Call(self, other, b_matrix_set, {kWorldMatrix, Get(self, var::matrix_global)});
    // The surfaces are drawn back by the origin so that the box's anchor falls on the zero point
    // of matrix_global: with origin_x 40, surface column 40 lands at 0.
    const double x = -GetReal(self, var::origin_x), y = -GetReal(self, var::origin_y);
    const bool selection = selectionEnabled && GetReal(self, var::selection_start) != 0;
    const bool shaders = Truthy(GetReal(self, var::shaders));
    if (selection) {
        const RValue mask = Get(self, var::sf_selection);
        if (shaders) {
            // The shader stays set until sf_main has been drawn too, so both the mask and the text
            // pass through it.
            Call(self, other, b_shader_set, {Call(self, other, b_asset_get_index, {k::selection_shader})});
            Call(self, other, b_texture_set_stage, {Get(self, var::uniform_sf_selection), Call(self, other, b_surface_get_texture, {mask})});
            Call(self, other, b_shader_set_uniform_f,
                 {Get(self, var::uniform_selection_color_text), Get(self, var::selection_red_text), Get(self, var::selection_green_text),
                  Get(self, var::selection_blue_text), Get(self, var::selection_alpha_text)});
            Call(self, other, b_shader_set_uniform_f,
                 {Get(self, var::uniform_selection_color_background), Get(self, var::selection_red_background),
                  Get(self, var::selection_green_background), Get(self, var::selection_blue_background),
                  Get(self, var::selection_alpha_background)});
            Call(self, other, b_shader_set_uniform_f, {Get(self, var::uniform_alpha), Get(self, var::alpha)});
            Call(self, other, b_draw_surface, {mask, x, y});
        } else {
            Call(self, other, b_draw_surface_ext,
                 {mask, x, y, 1, 1, 0, Get(self, var::selection_color_background), Get(self, var::selection_alpha_background)});
        }
    }
    Call(self, other, b_draw_surface, {Get(self, var::sf_main), x, y});
    if (selection && shaders) Call(self, other, b_shader_reset);
    // A selection replaces the caret. Being drawn straight to the screen, the caret can blink
    // without the surfaces being rendered again.
    if (Truthy(GetReal(self, var::enabled)) && !selection) {
        const double a = CursorAlpha(GetReal(self, var::cursor_style), GetReal(self, var::cursor_timer), GetReal(self, var::cursor_time));
        if (a > 0) {
            // The caret's offsets are already relative to the anchor, so no origin is subtracted
            // under this matrix.
            Call(self, other, b_matrix_set, {kWorldMatrix, Get(self, var::matrix_cursor)});
            const double scale = GetReal(self, var::cursor_scale);
            Call(self, other, b_draw_sprite_ext,
                 {Get(self, var::cursor), 0, Get(self, var::cursor_offset_x), Get(self, var::cursor_offset_y), scale, scale, 0,
                  Get(self, var::color), a});
        }
    }
    // Later drawing would otherwise inherit the box's or the caret's transformation.
    Call(self, other, b_matrix_set, {kWorldMatrix, Get(self, var::matrix_identity)});
    Call(self, other, b_gpu_set_texfilter, {filter});
}

}  // namespace game
