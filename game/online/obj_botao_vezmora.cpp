// The feedback guide screen's buttons: sprite buttons with a centred label (next, back, play, play
// again, the feedback form, the two languages) that act on a tap, and orange text links (the terms
// page, the community chat) that act on a press of the left mouse button. The selection lives in
// the screen's controller; a button is highlighted exactly while its kind is the selected one.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/online/Guide.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace guide_botoes {
using namespace guide;

Builtin b_event_inherited("event_inherited"), b_draw_self("draw_self"), b_draw_set_font("draw_set_font");
Builtin b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign"), b_draw_set_colour("draw_set_colour");
Builtin b_string_width_ext("string_width_ext"), b_string_height_ext("string_height_ext");
Builtin b_point_in_rectangle("point_in_rectangle"), b_asset_get_index("asset_get_index");
Variable v_x("x"), v_y("y"), v_xstart("xstart"), v_ystart("ystart"), v_sprite_index("sprite_index");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_room("room");
Variable v_pagina("pagina"), v_botao_selecionado("botao_selecionado"), v_altura_linha("altura_linha");
Variable v_mouse_moveu("mouse_moveu");
OwnVariable v_tipo("tipo"), v_texto("texto"), v_puxar_textos("puxar_textos");
OwnVariable v_txt_seguir("txt_seguir"), v_txt_voltar("txt_voltar"), v_txt_jogar("txt_jogar");
OwnVariable v_txt_jogar_novamente("txt_jogar_novamente");

namespace k {
const Const botao{"spr_vezmora_botao"}, feedback{"spr_vezmora_botao_feedback"}, idioma{"spr_vezmora_botao_idioma"};
const Const pt{"PT"}, en{"EN"};
const Const seguir{"BT_SEGUIR"}, voltar{"BT_VOLTAR"}, jogar{"BT_JOGAR"}, jogar_novamente{"BT_JOGAR_NOVAMENTE"};
}  // namespace k

constexpr double kHidden = -1000, kLabelW = 410, kLabelH = 90;

double Selected() { return GetRealOn(kControle, v_botao_selecionado); }
void Select(const Arg& kind) { SetOn(kControle, v_botao_selecionado, kind); }
void Act(CInstance* self, CInstance* other) { CallFn(self, other, &acao_do_botao_vezmora, {GetOn(kControle, v_botao_selecionado)}); }

// Whether a sprite button of this kind shows on a page (0 to 2); kinds 5 and 6 always show.
bool Shown(double kind, int page)
{
    static const bool table[3][9] = {
        // kinds 0      1      2      3      4      5     6     7      8
        {true, false, false, false, false, true, true, true, true},
        {true, true, false, false, false, true, true, false, false},
        {false, true, true, false, false, true, true, false, false},
    };
    const int k = int(kind);
    return k >= 0 && k <= 8 && Screens_Is(kind, k) ? table[page][k] : true;
}

void PreCreate(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_tipo, 0);
}

}  // namespace guide_botoes
using namespace guide_botoes;

// The label loader, bound to each sprite button as its method `puxar_textos`.
RValue& botao_vezmora_puxar_textos(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetValue(self, v_txt_seguir, CallFn(self, other, &txt, {k::seguir}));
    SetValue(self, v_txt_voltar, CallFn(self, other, &txt, {k::voltar}));
    SetValue(self, v_txt_jogar, CallFn(self, other, &txt, {k::jogar}));
    SetValue(self, v_txt_jogar_novamente, CallFn(self, other, &txt, {k::jogar_novamente}));
    return result;
}

void obj_botao_vezmora_pre_create(CInstance* self, CInstance* other) { PreCreate(self, other); }

void obj_botao_vezmora_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {k::botao});
    SetValue(self, v_puxar_textos, Method(&botao_vezmora_puxar_textos, self));
    const double tipo = GetReal(self, v_tipo);
    if (Screens_Is(tipo, kFeedback)) Set(self, v_sprite_index, Call(self, other, b_asset_get_index, {k::feedback}));
    else if (Screens_Is(tipo, kPT) || Screens_Is(tipo, kEN)) Set(self, v_sprite_index, Call(self, other, b_asset_get_index, {k::idioma}));
}

void obj_botao_vezmora_mouse_enter(CInstance* self, CInstance*) { Select(Get(self, v_tipo)); }

// Only the player who uses the mouse taps: any other input's tap neither selects nor acts.
void obj_botao_vezmora_tap(CInstance* self, CInstance* other)
{
    if (!Equal(GetGlobal(player_interacted), CallFn(self, other, &comando_player_clicked))) return;
    Select(Get(self, v_tipo));
    Act(self, other);
}

void obj_botao_vezmora_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &botao_vezmora_puxar_textos);
    Call(self, other, b_draw_set_font, {kTitleFont});
    Call(self, other, b_draw_set_valign, {1});
    Call(self, other, b_draw_set_halign, {1});
    CallFn(self, other, &texture_size_update);
    const double tipo = GetReal(self, v_tipo);
    if (!Screens_Is(tipo, kChat) && !Screens_Is(tipo, kTermos)) {
        const double page = GetRealOn(kControle, v_pagina);
        for (int p = 0; p <= 2; ++p) {
            if (!Screens_Is(page, p)) continue;
            const bool shown = Shown(tipo, p);
            Set(self, v_x, shown ? GetReal(self, v_xstart) : kHidden);
            Set(self, v_y, shown ? GetReal(self, v_ystart) : kHidden);
        }
        if (Screens_Is(tipo, kFeedback)) {
            Set(self, v_x, GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - 200);
            Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO));
        }
        if (Screens_Is(Selected(), tipo)) CallFn(self, other, &draw_self_selected, {kOrange, 13, 25, 32});
        else Call(self, other, b_draw_self);
    }
    Call(self, other, b_draw_set_colour, {kDark});
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const OwnVariable* label = Screens_Is(tipo, kSeguir)   ? &v_txt_seguir
                               : Screens_Is(tipo, kVoltar) ? &v_txt_voltar
                               : Screens_Is(tipo, kJogar)  ? &v_txt_jogar
                               : Screens_Is(tipo, kDeNovo) ? &v_txt_jogar_novamente
                                                           : nullptr;
    if (label) CallFn(self, other, &draw_text_stretched, {x + 335, y + 105, Get(self, *label), kLabelW, kLabelH});
    else if (Screens_Is(tipo, kPT) || Screens_Is(tipo, kEN))
        CallFn(self, other, &draw_text_stretched, {x, y, Screens_Is(tipo, kPT) ? k::pt : k::en, kLabelW, kLabelH});
}

void obj_botao_texto_vezmora_pre_create(CInstance* self, CInstance* other) { PreCreate(self, other); }

void obj_botao_texto_vezmora_create(CInstance* self, CInstance* other) { CallFn(self, other, &texture_size_init, {k::botao}); }

// The link highlights while the mouse moves over it and acts on the left button's press over it.
// A mouse moving off it gives the selection back: to next from the terms link, and in the end room
// to play again; the guide room has no play-again button, so there only the terms link lets go.
void obj_botao_texto_vezmora_draw(CInstance* self, CInstance* other)
{
    const double lineSep = GetRealOn(kControle, v_altura_linha);
    CallFn(self, other, &draw_set_text, {kBodyFont, 0, 0, kOrange});
    const RValue texto = Get(self, v_texto);
    const double w = CallReal(self, other, b_string_width_ext, {texto, lineSep, kWrap}) * kScale;
    const double h = CallReal(self, other, b_string_height_ext, {texto, lineSep, kWrap}) * kScale;
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    const bool over = CallReal(self, other, b_point_in_rectangle, {mx, my, x, y - 100, x + w, y + h - 100}) > 0.5;
    const RValue tipo = Get(self, v_tipo);
    if (Truthy(GetOn(kControle, v_mouse_moveu))) {
        if (over) Select(tipo);
        else if (Screens_Is(Selected(), kTermos)) Select(kSeguir);
        else if (Screens_Is(GetReal(self, v_room), kEndRoom)) Select(kDeNovo);
    }
    if (Screens_Is(Selected(), Real(tipo))) {
        CallFn(self, other, &draw_text_ext_transformed_selected, {x, y - 100, texto, lineSep, kWrap, kScale, kScale, 0, kDark, 5, 7, 15});
        if (over && Truthy(CallFn(self, other, &comando_check, {GetGlobal(player_interacted), kComandoMouse, 1}))) {
            Select(tipo);
            Act(self, other);
        }
    } else {
        CallFn(self, other, &draw_text_ext_transformed_with_outline, {x, y - 100, texto, lineSep, kWrap, kScale, kScale, 0, kDark, 5, 15});
    }
}

}  // namespace game
