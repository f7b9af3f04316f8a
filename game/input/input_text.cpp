// The text box's script library and the object's Create and Destroy events: the creation scripts,
// the getters and setters, the two empty documentation scripts, and the global scripts that bind
// each to the global of its name. The setters work inside a with-block on the box they are given.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"

namespace game {

namespace textbox::var {
// The variable list in the header drives both its extern declarations and these definitions, and
// #name turns each entry into the name the variable is looked up by. A new box variable therefore
// needs just one edit, in the list.
#define KZ_TEXTBOX_DEFINE_VARIABLE(name) OwnVariable name(#name);
KZ_TEXTBOX_VARIABLES(KZ_TEXTBOX_DEFINE_VARIABLE)
#undef KZ_TEXTBOX_DEFINE_VARIABLE
Variable x("x"), y("y"), xprevious("xprevious"), yprevious("yprevious"), image_angle("image_angle");
Variable image_xscale("image_xscale"), image_yscale("image_yscale"), keyboard_string("keyboard_string");
Variable keyboard_key("keyboard_key");
}  // namespace textbox::var

namespace {

using namespace textbox;

Builtin b_instance_create_depth("instance_create_depth"), b_draw_set_font("draw_set_font");
Builtin b_string_height("string_height"), b_sprite_get_height("sprite_get_height"), b_asset_get_index("asset_get_index");
Builtin b_matrix_build("matrix_build"), b_matrix_multiply("matrix_multiply"), b_ds_list_create("ds_list_create");
Builtin b_ds_list_destroy("ds_list_destroy"), b_surface_free("surface_free"), b_shader_get_sampler_index("shader_get_sampler_index");
Builtin b_shader_get_uniform("shader_get_uniform"), b_colour_get_red("colour_get_red"), b_colour_get_green("colour_get_green");
Builtin b_colour_get_blue("colour_get_blue"), b_string_replace_all("string_replace_all"), b_event_perform("event_perform");
Builtin b_array_create("array_create");
Variable v_id("id");

// One Global per script, prefixed g_ because the plain name is already the C++ function. The
// global_ scripts near the end of the file bind each pair together.
#define KZ_TEXTBOX_SCRIPT_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_INPUT_TEXT_SCRIPTS(KZ_TEXTBOX_SCRIPT_GLOBAL)
#undef KZ_TEXTBOX_SCRIPT_GLOBAL

namespace k {
const Const vazio{""}, espaco{" "}, cr{"\r"}, quote{"\""}, backtick{"`"}, newline{"\n"}, newline_escape{"[|n|]"};
const Const cursor_sprite{kCursorSprite}, selection_shader{kSelectionShader}, sf_selection{"sf_selection"};
const Const selection_color_text{"selection_color_text"}, selection_color_background{"selection_color_background"};
const Const alpha{"alpha"};
}  // namespace k

// The event type PerformStep hands to event_perform; together with sub-event 0 it selects the
// normal Step event.
constexpr double kEvStep = 3;
// Brings a colour channel of 0 to 255 into the 0 to 1 range a shader works in: 255 becomes 1 and
// 51 becomes 0.2.
constexpr double kComponent = 0.00392156862745098;  // 1 / 255

// The box lives in a plane, so z stays 0, the z scale stays 1 and the one rotation is about the z
// axis.
RValue Matrix(CInstance* self, double x, double y, double angle, double xs, double ys)
{
    return Call(self, nullptr, b_matrix_build, {x, y, 0, 0, 0, angle, xs, ys, 1});
}

// The six shader colour components from the two selection colours: text first, then background.
void SelectionComponents(CInstance* self)
{
    // The six components are copies derived from the two colours, not live views of them. Whoever
    // writes either colour must call this again afterwards, as SetUpBox and input_text_set_misc
    // do, or the shader values keep the old colours.
    const RValue text = Get(self, var::selection_color_text), back = Get(self, var::selection_color_background);
    Set(self, var::selection_red_text, CallReal(self, nullptr, b_colour_get_red, {text}) * kComponent);
    Set(self, var::selection_green_text, CallReal(self, nullptr, b_colour_get_green, {text}) * kComponent);
    Set(self, var::selection_blue_text, CallReal(self, nullptr, b_colour_get_blue, {text}) * kComponent);
    Set(self, var::selection_red_background, CallReal(self, nullptr, b_colour_get_red, {back}) * kComponent);
    Set(self, var::selection_green_background, CallReal(self, nullptr, b_colour_get_green, {back}) * kComponent);
    Set(self, var::selection_blue_background, CallReal(self, nullptr, b_colour_get_blue, {back}) * kComponent);
}

// The anchor's offset in the text area for an alignment: 0, half the size (integer part shifted
// right by one) or the whole size.
double Origin(double align, double size)
{
    // A centred size of 101 gives 50, not 50.5, which keeps the anchor on a whole pixel. An
    // alignment other than 1 or 2 gives 0.
    if (align == 1) return double(Int64Of(size) >> 1);
    if (align == 2) return size;
    return 0;
}

void CursorScale(CInstance* self)
{
    // Stretches the cursor sprite to one line of text: a 12-pixel sprite beside a character height
    // of 24 gets scale 2. It reads both cursor and char_height, so they have to be set before the
    // call and it has to run again when either changes.
    const double h = CallReal(self, nullptr, b_sprite_get_height, {Get(self, var::cursor)});
    Set(self, var::cursor_scale, GetReal(self, var::char_height) / h);
}

// A variable of the box a script was given (undefined when it names no instance).
RValue Read(CInstance* self, CInstance* other, const RValue& box, const OwnVariable& v)
{
    RValue out;
    // The value leaves the with-block through the captured local. Should the block run for several
    // instances, the last one visited decides the result.
    With(self, other, box, [&](CInstance* s, CInstance*) { out = Get(s, v); });
    return out;
}

// Runs the Step event to its end before returning, so a caller can read the new layout values,
// such as the text width, straight after the setter that used this.
void PerformStep(CInstance* self) { Call(self, nullptr, b_event_perform, {kEvStep, 0}); }

// Steps 2 to 14 of the creation, inside the new box; `args` are the sixteen creation arguments.
void SetUpBox(CInstance* self, int argc, RValue** args)
{
    // This table and positions run in parallel: stored[i] receives creation argument positions[i],
    // so width (entry 1) takes argument 3. Arguments 1 and 2 are skipped because x and y were
    // already used to create the instance. An added entry needs its partner in the other table and
    // a higher loop bound.
    const OwnVariable* stored[] = {&var::multiline,     &var::width,           &var::height,      &var::font,
                                   &var::color,         &var::alpha,           &var::wrapping_width, &var::max_length,
                                   &var::max_lines,     &var::line_separation, &var::h_align,     &var::v_align,
                                   &var::selection_enabled, &var::fit_style};
    const int positions[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Values are stored as passed, so a -1 for the line separation or height is still in place
    // here and is resolved further down, once the font has been measured.
    for (int i = 0; i < 14; ++i) SetValue(self, *stored[i], Param(argc, args, positions[i]));

    // The Create event has already run by now, inside instance_create_depth, so several of these
    // assignments replace its values. The caret, for one, moves from 0 to 1, the first valid
    // position of the 1-based text.
    Set(self, var::enabled, 0);
    Set(self, var::sf_main, -1);
    Set(self, var::update_surfaces, false);
    Set(self, var::cursor_style, 0);
    Set(self, var::cursor_time, 700000);
    Set(self, var::cursor_position, 1);
    Set(self, var::cursor_position_previous, 1);
    Set(self, var::action_previous, kActionFromOutside);
    SetValue(self, var::text, k::vazio);

    // string_height measures with the font currently set for drawing, so the font must be selected
    // before the next line. The box's font stays selected afterwards.
    Call(self, nullptr, b_draw_set_font, {Get(self, var::font)});
    const double charHeight = CallReal(self, nullptr, b_string_height, {k::espaco});
    Set(self, var::char_height, charHeight);
    Set(self, var::eoln_width, kEolnWidth);

    SetValue(self, var::cursor, Call(self, nullptr, b_asset_get_index, {k::cursor_sprite}));
    // Placed here because it needs the character height and the cursor sprite, both stored just
    // above.
    CursorScale(self);
    // A line separation of -1 means one character height.
    if (Equal(Get(self, var::line_separation), Arg(-1).v)) Set(self, var::line_separation, charHeight);
    const bool multiline = Truthy(GetReal(self, var::multiline));
    // A single-line box may leave its height at -1 to get one line's height. This has to happen
    // before the origin is computed below: with a character height of 20 and vertical alignment 2,
    // originY must come out as 20, not -1.
    if (!multiline && Equal(Get(self, var::height), Arg(-1).v)) Set(self, var::height, charHeight);

    Set(self, var::clipboard_pasting_enabled, true);
    for (const OwnVariable* scale : {&var::global_scale_x, &var::global_scale_y, &var::local_scale_x, &var::local_scale_y})
        Set(self, *scale, 1);
    Set(self, var::transformation_was_changed, false);
    Set(self, var::offset_x, 0);
    Set(self, var::offset_y, 0);

    // The origin is the anchor inside the text area: a width of 300 with horizontal alignment 1
    // puts it at 150, with alignment 2 at 300.
    const double originX = Origin(GetReal(self, var::h_align), GetReal(self, var::width));
    const double originY = Origin(GetReal(self, var::v_align), GetReal(self, var::height));
    Set(self, var::origin_x, originX);
    Set(self, var::origin_y, originY);

    SetValue(self, var::matrix_identity, Matrix(self, 0, 0, 0, 1, 1));
    // For fit styles other than 0 the local matrix is not built here, and matrix_local still holds
    // the empty array from the Create event.
    if (GetReal(self, var::fit_style) == 0) SetValue(self, var::matrix_local, Matrix(self, originX, originY, 0, 1, 1));
    // Global and cursor matrices can start out equal because all four scales are 1 and there is no
    // rotation yet; input_text_set_transformation builds them separately.
    const RValue global = Matrix(self, GetReal(self, var::x), GetReal(self, var::y), 0, 1, 1);
    SetValue(self, var::matrix_global, global);
    SetValue(self, var::matrix_cursor, global);

    Set(self, var::draw_rectangle_add, 0);
    Set(self, var::shaders, true);

    Set(self, var::max_undo_redo_states, 32);
    // The two undo lists belong together, one for texts and one for caret positions. The box owns
    // them, and the Destroy event has to free them because the runtime does not collect ds_lists.
    SetValue(self, var::undo_redo_text_list, Call(self, nullptr, b_ds_list_create));
    SetValue(self, var::undo_redo_cursor_position_list, Call(self, nullptr, b_ds_list_create));
    Set(self, var::undo_redo_position, 0);
    // Destroy tests multiline again before freeing this list, so the flag must keep its value for
    // the life of the box; switching it off later would leave the list allocated.
    if (multiline) SetValue(self, var::new_line_list, Call(self, nullptr, b_ds_list_create));

    // The variables in this block get their working values just for boxes with selection. Destroy
    // frees sf_selection under the same flag, so the flag, too, should not change after creation.
    if (Truthy(GetReal(self, var::selection_enabled))) {
        Set(self, var::sf_selection, -1);
        // Carets count from 1, so a selection start of 0 stands for no selection;
        // input_text_set_enabled writes the same 0 to drop one.
        Set(self, var::selection_start, 0);
        Set(self, var::selection_end, 0);
        Set(self, var::selection_color_background, 0);
        Set(self, var::selection_alpha_background, 0.6);
        Set(self, var::selection_color_text, 0xFFFFFF);
        Set(self, var::selection_alpha_text, 1);
        Set(self, var::m_x_previous, 0);
        Set(self, var::m_y_previous, 0);
        Set(self, var::double_click_time, 500000);
        // Starts one full double_click_time below zero, in place of the 0 the Create event gave
        // it.
        Set(self, var::mouse_pressed_previous, -500000);
        // The shader's sampler and uniform handles are looked up by name once per box and kept in
        // its variables, so later use needs no lookup.
        const RValue shader = Call(self, nullptr, b_asset_get_index, {k::selection_shader});
        SetValue(self, var::uniform_sf_selection, Call(self, nullptr, b_shader_get_sampler_index, {shader, k::sf_selection}));
        SetValue(self, var::uniform_selection_color_text, Call(self, nullptr, b_shader_get_uniform, {shader, k::selection_color_text}));
        SetValue(self, var::uniform_selection_color_background,
                 Call(self, nullptr, b_shader_get_uniform, {shader, k::selection_color_background}));
        SetValue(self, var::uniform_alpha, Call(self, nullptr, b_shader_get_uniform, {shader, k::alpha}));
        // Must follow the two colour assignments above. With these defaults the text components
        // come out as 1 and the background ones as 0.
        SelectionComponents(self);
    }
}

// An argument of a creation script, or a fixed value.
struct CreateArg {
    // Index into the arguments of the shorter creation script; the entry's own place in the table
    // is the index in the sixteen-argument list of input_text_create.
    int from;  // the caller's argument, or -1 for the fixed value
    double fixed;
};

RValue& CreateWith(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args, const CreateArg (&order)[16])
{
    // The values live in this frame and the pointers refer to them. That is sufficient because
    // input_text_create uses its arguments before it returns.
    RValue values[16];
    RValue* pointers[16];
    for (int i = 0; i < 16; ++i) {
        // Caller values are passed on with their own type; fixed ones are always reals, which is
        // why flags appear as 1 and 0 in the tables.
        if (order[i].from >= 0) values[i] = Param(argc, args, order[i].from);
        else RValue_SetReal(&values[i], order[i].fixed);
        pointers[i] = &values[i];
    }
    return input_text_create(self, other, result, 16, pointers);
}

constexpr double kTrue = 1;

}  // namespace

// ---- creation ----

RValue& input_text_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // Creating the instance runs its Create event at once, so the box already has its basic
    // variables when SetUpBox starts. The position comes from arguments 1 and 2, since argument 0
    // is the multiline flag.
    const RValue box = Call(self, other, b_instance_create_depth,
                            {Param(argc, args, 1), Param(argc, args, 2), kDepth, objects::obj_input_text});
    With(self, other, box, [&](CInstance* s, CInstance*) { SetUpBox(s, argc, args); });
    // The new box goes through the normal text setter, which performs a Step, so its layout is
    // computed before the caller receives it. The text is copied first because script arguments
    // are passed as pointers to non-const values.
    RValue empty = k::vazio.v;
    RValue boxArg = box;
    RValue* setTextArgs[] = {&boxArg, &empty};
    RValue ignored;
    input_text_set_text(self, other, ignored, 2, setTextArgs);
    // Returns the box itself; the setter was given a separate result so that it has no say in this
    // one.
    result = box;
    return result;
}

// (x, y, width, height, font, colour, alpha, wrapping width, max length, max lines, line separation,
// h align, v align, selection enabled, fit style)
RValue& input_text_create_multiline_ext(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // A plain shift by one: slot 0 is the multiline flag and slot i takes the caller's argument i
    // - 1, so alpha, the caller's argument 6, lands in slot 7.
    static const CreateArg order[16] = {{-1, kTrue}, {0, 0}, {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
                                        {7, 0},      {8, 0}, {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}};
    return CreateWith(self, other, result, argc, args, order);
}

// (x, y, width, height, font, wrapping width)
RValue& input_text_create_multiline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // The caller's argument 5, the wrapping width, goes to slot 8. The fixed values mean colour 0,
    // full alpha, no row limit (-1), a line separation of one character height (-1), top left
    // alignment, selection on and fit style 0.
    static const CreateArg order[16] = {{-1, kTrue}, {0, 0},   {1, 0},   {2, 0},  {3, 0},  {4, 0},  {-1, 0}, {-1, 1},
                                        {5, 0},      {-1, -1}, {-1, -1}, {-1, -1}, {-1, 0}, {-1, 0}, {-1, kTrue}, {-1, 0}};
    return CreateWith(self, other, result, argc, args, order);
}

// (x, y, width, font, colour, alpha, max length, h align, v align, selection enabled, fit style)
RValue& input_text_create_singleline_ext(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // Slot 4 is the height, fixed at -1 so that SetUpBox replaces it with the character height.
    // From there on the caller's arguments sit further left than their slots: the font is argument
    // 3 but slot 5.
    static const CreateArg order[16] = {{-1, 0},  {0, 0}, {1, 0},   {2, 0},   {-1, -1}, {3, 0}, {4, 0}, {5, 0},
                                        {-1, -1}, {6, 0}, {-1, -1}, {-1, -1}, {7, 0},   {8, 0}, {9, 0}, {10, 0}};
    return CreateWith(self, other, result, argc, args, order);
}

// (x, y, width, font)
RValue& input_text_create_singleline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // Same layout as the extended single-line table, with colour 0, full alpha, alignment 0,
    // selection on and fit style 0 filled in.
    static const CreateArg order[16] = {{-1, 0},  {0, 0},   {1, 0},   {2, 0},   {-1, -1}, {3, 0},  {-1, 0},     {-1, 1},
                                        {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, 0},  {-1, 0}, {-1, kTrue}, {-1, 0}};
    return CreateWith(self, other, result, argc, args, order);
}

// ---- getters ----

// (box, escape = true): the text; escaped, each double quote becomes a backtick and then each
// newline the five characters "[|n|]".
RValue& input_text_get_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& flag = Param(argc, args, 1);
    // An undefined flag counts as true, so a caller who wants the raw text must pass false
    // explicitly.
    const bool escape = RValue_Kind(&flag) == VALUE_UNDEFINED || Truthy(Real(flag));
    RValue text = Read(self, other, Param(argc, args, 0), var::text);
    if (escape) {
        // Works on the value read out, so the box keeps its own text. The exchange cannot be
        // undone exactly: a backtick that was in the text looks the same afterwards as a converted
        // quote.
        text = Call(self, other, b_string_replace_all, {text, k::quote, k::backtick});
        text = Call(self, other, b_string_replace_all, {text, k::newline, k::newline_escape});
    }
    result = text;
    return result;
}

RValue& input_text_get_text_width(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // This is the width from the box's last layout. It is current right after input_text_set_text,
    // which performs a Step, and undefined when the box names no instance.
    result = Read(self, other, Param(argc, args, 0), var::text_width);
    return result;
}

RValue& input_text_get_text_height(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Read(self, other, Param(argc, args, 0), var::text_height);
    return result;
}

// ---- setters ----

// (box, text): the text, carriage returns removed, taken over by the box's Step at once.
RValue& input_text_set_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& text = Param(argc, args, 1);
    With(self, other, Param(argc, args, 0), [&](CInstance* s, CInstance* o) {
        // The new text is handed over through text_change_from_outside for the Step to pick up,
        // not written to text directly. Carriage returns must go because the row builder breaks at
        // newlines alone while the width measuring also ends a line at a carriage return; the two
        // would disagree on a text that kept one.
        SetValue(s, var::text_change_from_outside, Call(s, o, b_string_replace_all, {text, k::cr, k::vazio}));
        PerformStep(s);
    });
    return result;
}

// (box, flag): true gives the box the focus, taking it (and any selection) from every box first;
// false takes it from this box.
RValue& input_text_set_enabled(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& flag = Param(argc, args, 1);
    // Here an undefined flag counts as false, the opposite of the default in input_text_get_text.
    const bool enable = RValue_Kind(&flag) != VALUE_UNDEFINED && Truthy(Real(flag));
    With(self, other, Param(argc, args, 0), [&](CInstance* box, CInstance* o) {
        // Comparing with the current state makes a repeated call harmless: enabling a focused box
        // again neither clears its selection nor restarts its timers.
        const bool enabled = Truthy(GetReal(box, var::enabled));
        if (enable && !enabled) {
            // This inner block also visits the box that is about to be enabled, so its own flag
            // has to be set after the loop. The other way round, the box would switch itself off
            // again.
            With(box, o, objects::obj_input_text, [](CInstance* each, CInstance*) {
                Set(each, var::enabled, false);
                Set(each, var::selection_start, 0);
            });
            Set(box, var::enabled, true);
            Set(box, var::enabled_step, 0);
            // keyboard_string gathers characters typed anywhere in the game. Emptying it before
            // the Step below keeps what was typed before the focus out of the box.
            SetValue(box, var::keyboard_string, k::vazio);
            Set(box, var::cursor_timer, GetReal(box, var::cursor_time));
            Set(box, var::key_pressed_timer, -1);
            // Forgets the key noted when the box was created or last had the focus; -1 matches no
            // key.
            Set(box, var::key_down, -1);
            PerformStep(box);
        } else if (!enable && enabled) {
            // No Step is performed on losing the focus, so anything that depends on these values
            // follows with the box's next regular Step.
            Set(box, var::enabled, false);
            Set(box, var::selection_start, 0);
        }
    });
    return result;
}

// (box, clipboard pasting, cursor sprite, cursor style, undo states, selection background colour,
// its alpha, selection text colour, its alpha, shaders)
RValue& input_text_set_misc(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    With(self, other, Param(argc, args, 0), [&](CInstance* box, CInstance*) {
        // Each setting is overwritten with its argument, and none is left alone by default. To
        // change a single one, pass the present values for the others.
        SetValue(box, var::clipboard_pasting_enabled, Param(argc, args, 1));
        SetValue(box, var::cursor, Param(argc, args, 2));
        // The new sprite may have another height, so the scale is worked out again from it.
        CursorScale(box);
        SetValue(box, var::cursor_style, Param(argc, args, 3));
        SetValue(box, var::max_undo_redo_states, Param(argc, args, 4));
        SetValue(box, var::selection_color_background, Param(argc, args, 5));
        SetValue(box, var::selection_alpha_background, Param(argc, args, 6));
        SetValue(box, var::selection_color_text, Param(argc, args, 7));
        SetValue(box, var::selection_alpha_text, Param(argc, args, 8));
        // Colours and alphas can change while the text stays the same, so the redraw of the
        // surfaces has to be requested explicitly.
        Set(box, var::update_surfaces, true);
        SetValue(box, var::shaders, Param(argc, args, 9));
        // Comes after both selection colours have been stored, since it derives the shader
        // components from them.
        SelectionComponents(box);
    });
    return result;
}

// (box, offset x, offset y): the scroll offset; the next layout clamps it again.
RValue& input_text_set_offset(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    With(self, other, Param(argc, args, 0), [&](CInstance* box, CInstance*) {
        // Just stored: no Step is performed here, so a value beyond the text stays in place until
        // that layout runs.
        SetValue(box, var::offset_x, Param(argc, args, 1));
        SetValue(box, var::offset_y, Param(argc, args, 2));
    });
    return result;
}

// (box, x, y, x scale, y scale, angle): scaled first, then rotated about and moved to (x, y). Only a
// change of position tells the next Step to lay the box out again.
RValue& input_text_set_transformation(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    With(self, other, Param(argc, args, 0), [&](CInstance* box, CInstance*) {
        SetValue(box, var::x, Param(argc, args, 1));
        SetValue(box, var::y, Param(argc, args, 2));
        SetValue(box, var::global_scale_x, Param(argc, args, 3));
        SetValue(box, var::global_scale_y, Param(argc, args, 4));
        SetValue(box, var::image_angle, Param(argc, args, 5));
        const double gx = GetReal(box, var::global_scale_x), gy = GetReal(box, var::global_scale_y);
        // The local scale belongs to the box and the global one to the caller. With a global scale
        // of 2 and a local one of 0.5 the instance and cursor are scaled by 1, while matrix_global
        // still scales by 2.
        const double ix = gx * GetReal(box, var::local_scale_x), iy = gy * GetReal(box, var::local_scale_y);
        Set(box, var::image_xscale, ix);
        Set(box, var::image_yscale, iy);
        const double x = GetReal(box, var::x), y = GetReal(box, var::y);
        const RValue placement = Matrix(box, x, y, GetReal(box, var::image_angle), 1, 1);
        // The first matrix applies first. With scale 2 at position (100, 50) and no rotation, the
        // point (10, 0) becomes (20, 0) and then (120, 50). Swapping the factors would scale the
        // position too and give (220, 100).
        SetValue(box, var::matrix_global, Call(box, nullptr, b_matrix_multiply, {Matrix(box, 0, 0, 0, gx, gy), placement}));
        SetValue(box, var::matrix_cursor, Call(box, nullptr, b_matrix_multiply, {Matrix(box, 0, 0, 0, ix, iy), placement}));
        // xprevious and yprevious hold the position from the previous step. The flag is raised
        // here but not lowered, so a second call that moves the box back leaves the request
        // standing.
        if (!Equal(Get(box, var::x), Get(box, var::xprevious)) || !Equal(Get(box, var::y), Get(box, var::yprevious)))
            Set(box, var::transformation_was_changed, true);
    });
    return result;
}

RValue& GUIDE(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
RValue& README(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// Generates one global script per library script. Both the Global and the function are derived
// from the same name, so a binding cannot pair the wrong two.
#define KZ_TEXTBOX_GLOBAL_SCRIPT(fn)                                            \
    RValue& global_##fn(CInstance*, CInstance*, RValue& result, int, RValue**) \
    {                                                                           \
        BindGlobal(g_##fn, &fn);                                                \
        return result;                                                          \
    }
KZ_GAME_INPUT_TEXT_SCRIPTS(KZ_TEXTBOX_GLOBAL_SCRIPT)
#undef KZ_TEXTBOX_GLOBAL_SCRIPT

// ---- events ----

void obj_input_text_create(CInstance* self, CInstance*)
{
    // Gives the box a complete set of starting values before any creation script touches it.
    // SetUpBox later replaces part of them, such as the caret, the scales and the previous action,
    // so a default that should last may have to be changed there as well.
    Set(self, var::update_surfaces, false);
    Set(self, var::key_pressed, 0);
    // Starts with the key current at creation instead of none; taking the focus resets it to -1.
    SetValue(self, var::key_down, Get(self, var::keyboard_key));
    Set(self, var::key_pressed_timer, kKeyRepeatDelay);
    Set(self, var::text_change_from_outside, false);
    Set(self, var::selection_start_ordered, 0);
    SetValue(self, var::text_draw, k::vazio);
    for (const OwnVariable* zero :
         {&var::delta_position_1, &var::lines, &var::cursor_line, &var::text_width, &var::text_height, &var::v_align_offset,
          &var::cursor_offset_x, &var::cursor_offset_y, &var::cursor_timer, &var::selection_start_line,
          &var::selection_start_line_ordered, &var::selection_end_line, &var::selection_end_line_ordered,
          &var::selection_end_ordered})
        Set(self, *zero, 0);
    SetValue(self, var::text, k::vazio);
    Set(self, var::cursor_position, 0);
    Set(self, var::transformation_was_changed, false);
    for (const OwnVariable* zero : {&var::mouse_pressed_previous, &var::m_x_previous, &var::m_y_previous, &var::offset_x, &var::offset_y})
        Set(self, *zero, 0);
    Set(self, var::local_scale_x, 1);
    Set(self, var::local_scale_y, 1);
    // Empty arrays hold the place of the matrices until SetUpBox builds them.
    SetValue(self, var::matrix_local, Call(self, nullptr, b_array_create, {0}));
    SetValue(self, var::matrix_cursor, Call(self, nullptr, b_array_create, {0}));
    Set(self, var::action_previous, 0);
    Set(self, var::selection_end, 0);
    Set(self, var::cursor_position_previous, 0);
    Set(self, var::teclado_y_offset, 0);
}

// Frees the box's lists and surfaces (a surface never made is the handle -1, which frees nothing).
void obj_input_text_destroy(CInstance* self, CInstance*)
{
    Call(self, nullptr, b_ds_list_destroy, {Get(self, var::undo_redo_text_list)});
    Call(self, nullptr, b_ds_list_destroy, {Get(self, var::undo_redo_cursor_position_list)});
    // The list exists for multi-line boxes alone, so the handle may be read and freed just under
    // this flag.
    if (Truthy(GetReal(self, var::multiline))) Call(self, nullptr, b_ds_list_destroy, {Get(self, var::new_line_list)});
    if (Truthy(GetReal(self, var::selection_enabled))) Call(self, nullptr, b_surface_free, {Get(self, var::sf_selection)});
    Call(self, nullptr, b_surface_free, {Get(self, var::sf_main)});
}

}  // namespace game
