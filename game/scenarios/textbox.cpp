// textbox, textbox_flat, textbox_cursor: a multi-line text box over room 0's black backdrop, at GUI
// (80, 80), 560 x 150, white text in fnt_vezmora_input wrapped at 540 pixels, with focus.
//
// textbox: a blue selection background (alpha 0.8) with yellow selected text, drawn by the selection
// shader; the selection itself comes from the input recording (a click, then a Shift+click).
// textbox_flat: the same box with shaders off, where the selection is a blue overlay under the text,
// which keeps its colour.
// textbox_cursor: no selection; the caret in style 1 (fade-out), which the 21st frame shows at half
// its period (21 fixed steps of 16,667 us after enabling: fully opaque).
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/input/TextBox.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace textbox_scenario {

namespace k {
const Const texto{"Ol\xC3\xA1, mundo! Uma caixa de texto que quebra as linhas longas entre as palavras.\nSegunda linha."};
}

constexpr double kBlue = 0xC06020, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

RValue MakeBox()
{
    const RValue box = CallFn(nullptr, nullptr, &input_text_create_multiline_ext,
                              {80, 80, 560, 150, fonts::fnt_vezmora_input, kWhite, 1, 540, -1, -1, -1, 0, 0, true, 0});
    CallFn(nullptr, nullptr, &input_text_set_text, {box, k::texto});
    CallFn(nullptr, nullptr, &input_text_set_enabled, {box, true});
    return box;
}

void Colours(const RValue& box, bool shaders, double cursorStyle)
{
    CInstance* found = nullptr;
    With(nullptr, nullptr, box, [&](CInstance* s, CInstance*) { found = s; });
    CallFn(nullptr, nullptr, &input_text_set_misc,
           {box, true, Get(found, textbox::var::cursor), cursorStyle, 32, kBlue, 0.8, kYellow, 1, shaders});
}

}  // namespace textbox_scenario

void Scenario_textbox() { textbox_scenario::Colours(textbox_scenario::MakeBox(), true, 0); }

void Scenario_textbox_flat() { textbox_scenario::Colours(textbox_scenario::MakeBox(), false, 0); }

void Scenario_textbox_cursor() { textbox_scenario::Colours(textbox_scenario::MakeBox(), true, 1); }

}  // namespace game
