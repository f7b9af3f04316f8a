// The feedback guide screen's controller: three pages of localised text in the guide room, one
// thank-you page in the end room. It loads its texts every step (a language switch shows at once),
// moves the button selection on the interacting player's released commands, confirms through the
// shared button action, and fades through a dark overlay between pages and out of the end room.
#include <iterator>
#include <string>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/online/Guide.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"

namespace game {
namespace guide_controle {
using namespace guide;

Builtin b_string_height("string_height"), b_string_height_ext("string_height_ext"), b_string_replace_all("string_replace_all");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_draw_set_font("draw_set_font");
Builtin b_draw_set_halign("draw_set_halign"), b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha");
Builtin b_draw_rectangle("draw_rectangle"), b_draw_self("draw_self"), b_instance_create_layer("instance_create_layer");
Builtin b_instance_exists("instance_exists"), b_instance_destroy("instance_destroy"), b_struct_set("struct_set");
Builtin b_room_goto("room_goto"), b_view_get_camera("view_get_camera"), b_camera_get_view_x("camera_get_view_x");
Builtin b_camera_get_view_y("camera_get_view_y"), b_camera_get_view_width("camera_get_view_width");
Builtin b_camera_get_view_height("camera_get_view_height"), b_asset_get_index("asset_get_index");
Variable v_room("room"), v_room_width("room_width"), v_room_height("room_height"), v_x("x"), v_y("y");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
// These instance variables hold the state the events share: create sets them, step changes them,
// and draw reads the page, the selection, the line height and the overlay's alpha.
OwnVariable v_pagina("pagina"), v_pagina_alvo("pagina_alvo"), v_fade_state("fade_state"), v_fade_alpha("fade_alpha");
OwnVariable v_fade_speed("fade_speed"), v_botao_selecionado("botao_selecionado"), v_mouse_x_prev("mouse_x_prev");
OwnVariable v_mouse_y_prev("mouse_y_prev"), v_mouse_moveu("mouse_moveu"), v_altura_linha("altura_linha");
OwnVariable v_puxar_textos("puxar_textos");

namespace k {
const Const icone_chat{"spr_vezmora_icone_chat"}, ui{"UI"}, barra{"|"}, marca{"{#}"}, dois{"2"}, cinco_espacos{"     "}, tipo{"tipo"}, texto{"texto"};
}  // namespace k

// The 24 texts, in loading order: variable, localisation id.
struct PageText {
    OwnVariable var;
    const Const id;
};
// The order must match TextIndex entry for entry, because the drawing code picks a text by its
// position here. A row added or moved on one side alone would make the pages show the wrong texts.
PageText g_texts[] = {
    {OwnVariable("txt_t1_boas_vindas"), Const("TELA_VEZMO_1_BOAS_VINDAS")},
    {OwnVariable("txt_t1_titulo"), Const("TELA_VEZMO_1_TITULO")},
    {OwnVariable("txt_t2_titulo"), Const("TELA_VEZMO_2_TITULO")},
    {OwnVariable("txt_t3_titulo"), Const("TELA_VEZMO_3_TITULO")},
    {OwnVariable("txt_t1_antes"), Const("TELA_VEZMO_1_ANTES_COMECAR")},
    {OwnVariable("txt_t1_press_f"), Const("TELA_VEZMO_1_PRESSIONE_F")},
    {OwnVariable("txt_t1_compartilhar"), Const("TELA_VEZMO_1_COMPARTILHAR")},
    {OwnVariable("txt_t2_funciona"), Const("TELA_VEZMO_2_FUNCIONA")},
    {OwnVariable("txt_t2_mouse"), Const("CT_MOUSE")},
    {OwnVariable("txt_t2_toque"), Const("CT_TOQUE")},
    {OwnVariable("txt_t2_teclado"), Const("CT_TECLADO")},
    {OwnVariable("txt_t2_joystick"), Const("CT_JOYSTICK")},
    {OwnVariable("txt_t2_termos"), Const("TELA_VEZMO_2_TERMOS")},
    {OwnVariable("txt_t2_agradecimento"), Const("TELA_VEZMO_2_AGRADECIMENTO")},
    {OwnVariable("txt_t3_saber"), Const("TELA_VEZMO_3_SABER")},
    {OwnVariable("txt_t3_entender"), Const("TELA_VEZMO_3_ENTENDER")},
    {OwnVariable("txt_t3_dia_noite"), Const("TELA_VEZMO_3_DIA_E_NOITE")},
    {OwnVariable("txt_fim_titulo"), Const("TELA_VEZMO_FIM_TITULO")},
    {OwnVariable("txt_fim_agradecimento"), Const("TELA_VEZMO_FIM_AGRADECIMENTO")},
    {OwnVariable("txt_fim_build"), Const("TELA_VEZMO_FIM_FINAL_BUILD")},
    {OwnVariable("txt_fim_discord"), Const("TELA_VEZMO_FIM_DISCORD")},
    {OwnVariable("txt_fim_respondeu"), Const("TELA_VEZMO_FIM_RESPONDEU")},
    {OwnVariable("txt_fim_entendeu"), Const("TELA_VEZMO_FIM_ENTENDEU")},
    {OwnVariable("txt_fim_ate_proxima"), Const("TELA_VEZMO_FIM_ATE_PROXIMA")},
};
// Positions in g_texts, counted from 0: t2_mouse is 8 and so reads the ninth row, txt_t2_mouse.
// The loader also compares its loop counter with t1_boas_vindas and fim_discord to find the two
// texts that need a replacement.
enum TextIndex {
    t1_boas_vindas, t1_titulo, t2_titulo, t3_titulo, t1_antes, t1_press_f, t1_compartilhar, t2_funciona, t2_mouse, t2_toque,
    t2_teclado, t2_joystick, t2_termos, t2_agradecimento, t3_saber, t3_entender, t3_dia_noite, fim_titulo, fim_agradecimento,
    fim_build, fim_discord, fim_respondeu, fim_entendeu, fim_ate_proxima
};

constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kReleased = 2;
// Step turns kFadeOut into kFadeIn once the overlay is fully dark, and kFadeIn into kFadeIdle once
// it is gone. It does not start a fade itself.
constexpr int kFadeIdle = 0, kFadeOut = 1, kFadeIn = 2;

// The player is read from the global at each call, so a change of interacting player counts from
// the next check on.
bool Released(CInstance* self, CInstance* other, int command)
{
    return Truthy(CallFn(self, other, &comando_check, {GetGlobal(player_interacted), command, kReleased}));
}

// Step raises this flag when it accepts a command, so a later check in the same step can see that
// the input was already used.
bool Guarded() { return Truthy(GetGlobal(ui_clicou_nesse_step)); }

bool InRoom(CInstance* self, int32_t room) { return Screens_Is(GetReal(self, v_room), room); }

// The selection after left or right (rule 3) and after up or down (rule 4); other kinds stay.
double Sideways(double selected, double page)
{
    // On page 0 the selection stays put; on the later pages it goes to kVoltar whichever of left
    // or right was released.
    if (Screens_Is(selected, kSeguir) || Screens_Is(selected, kJogar)) return Screens_Is(page, 0) ? selected : kVoltar;
    // The way back depends on the page: from kVoltar the selection goes to kJogar on page 2 and to
    // kSeguir on the others.
    if (Screens_Is(selected, kVoltar)) return Screens_Is(page, 2) ? kJogar : kSeguir;
    if (Screens_Is(selected, kPT)) return kEN;
    if (Screens_Is(selected, kEN)) return kPT;
    return selected;
}
double Vertical(double selected, double page)
{
    // Up and down share this one mapping. The bottom buttons lead to kPT on page 0 and to kTermos
    // on page 1; on page 2 the selection stays.
    if (Screens_Is(selected, kSeguir) || Screens_Is(selected, kVoltar) || Screens_Is(selected, kJogar)) {
        if (Screens_Is(page, 0)) return kPT;
        if (Screens_Is(page, 1)) return kTermos;
        return selected;
    }
    if (Screens_Is(selected, kTermos)) return Screens_Is(page, 2) ? kJogar : kSeguir;
    if (Screens_Is(selected, kPT) || Screens_Is(selected, kEN)) return kSeguir;
    // The end room's kinds fall through to here unchanged, so in that room only Ring moves the
    // selection vertically.
    return selected;
}
// The end room's ring: up walks chat -> feedback -> play again -> chat, down the other way.
double Ring(double selected, bool up)
{
    if (Screens_Is(selected, kChat)) return up ? kFeedback : kDeNovo;
    if (Screens_Is(selected, kFeedback)) return up ? kDeNovo : kChat;
    if (Screens_Is(selected, kDeNovo)) return up ? kChat : kFeedback;
    return selected;
}

// The struct goes in as the last argument of instance_create_layer, which puts its fields on the
// new instance before its Create event runs, so that event can already read them. With a null
// texto the field is left out altogether. The room must have a layer called "UI".
void CreateButton(CInstance* self, CInstance* other, double x, double y, int32_t object, int kind, const RValue* texto = nullptr)
{
    RValue fields;
    VM_NewStruct(&fields);
    Call(self, other, b_struct_set, {fields, k::tipo, kind});
    if (texto) Call(self, other, b_struct_set, {fields, k::texto, *texto});
    Call(self, other, b_instance_create_layer, {x, y, k::ui, object, fields});
}

// The running layout of one draw: texts go down the page from (cy - 600) by the measured height of
// each text plus the element's own gap.
struct Page {
    CInstance* self;
    CInstance* other;
    // The draw event builds a new Page each time, so r starts again from 0 and layout never
    // carries over from one frame to the next.
    double cx, cy, r = 0;

    // Reads the controller's variable, not the table, so the loader must have run before the first
    // draw; create sees to that.
    RValue Text(int i) const { return Get(self, g_texts[i].var); }
    void Font(int32_t font, int halign) const
    {
        Call(self, other, b_draw_set_font, {font});
        Call(self, other, b_draw_set_halign, {halign});
    }
    // Uses whatever font and alignment are in force, so set them first. It leaves r alone: without
    // an Advance the next text lands on top of this one.
    void Draw(int i, double x, double wrap = kWrap) const
    {
        Call(self, other, b_draw_text_ext_transformed,
             {x, cy - 600 + r, Text(i), GetReal(self, v_altura_linha), wrap, kScale, kScale, 0});
    }
    // The height is measured unscaled in the current font, then multiplied by kScale to match the
    // drawn size. A measured height of 100 with a gap of 30 adds 100 * kScale + 30. A negative gap
    // pulls the next text up. The measuring width is always kMeasureWidth, even for texts drawn
    // with another wrap.
    void Advance(int i, double gap)
    {
        r += CallReal(self, other, b_string_height_ext, {Text(i), GetReal(self, v_altura_linha), kMeasureWidth}) * kScale + gap;
    }
    // One row of a page table: font and alignment, the text, then its advance (none for a page's last).
    void Row(int i, double x, int32_t font, int halign, double gap)
    {
        // Last sets the font before Advance measures, so the height belongs to the font the text
        // was drawn in.
        Last(i, x, font, halign);
        Advance(i, gap);
    }
    void Last(int i, double x, int32_t font, int halign) const
    {
        Font(font, halign);
        Draw(i, x);
    }
    void DropTextButtons() const
    {
        // Given an object rather than an instance, instance_destroy removes every instance of it.
        if (CallReal(self, other, b_instance_exists, {kBotaoTexto}) > 0.5) Call(self, other, b_instance_destroy, {kBotaoTexto});
    }
    // A text button at the running position unless one exists, then the advance measured on its text.
    void TextButton(int kind, int i, double gap)
    {
        // This runs on every draw, so the check keeps it from adding a button per frame. It looks
        // for any kBotaoTexto whatever its kind, which limits a page to one text button.
        if (!(CallReal(self, other, b_instance_exists, {kBotaoTexto}) > 0.5)) {
            const RValue texto = Text(i);
            CreateButton(self, other, cx - 1150, cy - 600 + r, kBotaoTexto, kind, &texto);
        }
        // The advance happens whether or not a button was created, so the texts below keep their
        // place from frame to frame.
        Advance(i, gap);
    }
};

constexpr int kCentre = 1, kLeftAlign = 0;

void DrawGuidePage(Page& p, double pagina)
{
    if (Screens_Is(pagina, 0)) {
        // Removes the terms button that page 1 creates, which would otherwise stay on screen after
        // the page changes. Page 2 does the same.
        p.DropTextButtons();
        p.Row(t1_titulo, p.cx, kTitleFont, kCentre, 70);
        p.Row(t1_boas_vindas, p.cx - 1150, kBodyFont, kLeftAlign, 30);
        p.Row(t1_antes, p.cx - 1150, kBodyFont, kLeftAlign, 100);
        p.Row(t1_press_f, p.cx - 1000, kBodyFont, kLeftAlign, -30);
        p.Last(t1_compartilhar, p.cx - 1000, kBodyFont, kLeftAlign);
    } else if (Screens_Is(pagina, 1)) {
        p.Row(t2_titulo, p.cx, kTitleFont, kCentre, 0);
        // TextButton sets no font of its own; without this line its advance would be measured in
        // the title font left by the row above.
        p.Font(kBodyFont, kLeftAlign);
        p.TextButton(kTermos, t2_termos, 0);
        p.Row(t2_funciona, p.cx - 1150, kBodyFont, kLeftAlign, 0);
        for (int i : {t2_mouse, t2_toque, t2_teclado, t2_joystick}) p.Row(i, p.cx - 1000, kBodyFont, kLeftAlign, 0);
    } else if (Screens_Is(pagina, 2)) {
        p.DropTextButtons();
        p.Row(t3_titulo, p.cx, kTitleFont, kCentre, -10);
        p.Row(t3_saber, p.cx - 1150, kBodyFont, kLeftAlign, 30);
        p.Row(t3_entender, p.cx - 1000, kBodyFont, kLeftAlign, 0);
        p.Row(t3_dia_noite, p.cx - 1000, kBodyFont, kLeftAlign, -60);
        // The closing line of this page is a text with a t2 name; the prefix does not tell which
        // page draws it.
        p.Last(t2_agradecimento, p.cx - 1150, kBodyFont, kLeftAlign);
    }
}

void DrawEndPage(Page& p, CInstance* self, CInstance* other)
{
    CallFn(self, other, &draw_set_text, {kTitleFont, kCentre, 1, kDark});
    p.Draw(fim_titulo, p.cx);
    p.Advance(fim_titulo, -20);
    Call(self, other, b_draw_set_font, {kBodyFont});
    p.Draw(fim_agradecimento, p.cx);
    p.Advance(fim_agradecimento, 0);
    p.Draw(fim_build, p.cx);
    p.Advance(fim_build, 70);
    CallFn(self, other, &draw_set_text, {kBodyFont, 0, 0, kDark});
    // Taken before TextButton moves p.r, so the icon lines up with the chat button's row, 50 above
    // its top.
    const double iconX = p.cx - 320, iconY = p.cy - 650 + p.r;
    const RValue icon = Call(self, other, b_asset_get_index, {k::icone_chat});
    if (Screens_Is(GetReal(self, v_botao_selecionado), kChat))
        CallFn(self, other, &draw_sprite_ext_selected, {icon, 0, iconX, iconY, 0.2, 0.2, 0, kWhite, 1, kDark, 2, 7, 15});
    else CallFn(self, other, &draw_sprite_ext_with_outline, {icon, 0, iconX, iconY, 0.2, 0.2, 0, kWhite, 1, kDark, 2});
    // The end room's create event makes no chat button; the first draw does it here, once the
    // texts above have fixed its height on the page.
    p.TextButton(kChat, fim_discord, -70);
    Call(self, other, b_draw_set_colour, {kDark});
    // Drawn with the wider wrap, while the advance below still measures with kMeasureWidth; the
    // negative gaps here apply to that measured height.
    p.Draw(fim_respondeu, p.cx - 1150, kWrapWide);
    p.Advance(fim_respondeu, -70);
    p.Draw(fim_entendeu, p.cx - 1000, kWrapWide);
    p.Advance(fim_entendeu, -150);
    p.Draw(fim_ate_proxima, p.cx - 1150);
}

}  // namespace guide_controle
using namespace guide_controle;

// The text loader, bound to the controller as its method `puxar_textos`.
RValue& tela_vezmora_puxar_textos(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (int i = 0; i < int(std::size(g_texts)); ++i) {
        RValue text = CallFn(self, other, &txt, {g_texts[i].id});
        // Two texts carry a "{#}" mark: the welcome gets "2" in its place, so "a{#}b" would become
        // "a2b", and the chat text gets five spaces. The others are stored as they come.
        if (i == t1_boas_vindas) text = Call(self, other, b_string_replace_all, {text, k::marca, k::dois});
        else if (i == fim_discord) text = Call(self, other, b_string_replace_all, {text, k::marca, k::cinco_espacos});
        SetValue(self, g_texts[i].var, text);
    }
    return result;
}

void obj_controle_tela_vezmora_create(CInstance* self, CInstance* other)
{
    Set(self, v_pagina, 0);
    Set(self, v_fade_alpha, 0);
    Set(self, v_fade_speed, 0.03);
    Set(self, v_fade_state, kFadeIdle);
    // Target and page start equal, so no page change is pending.
    Set(self, v_pagina_alvo, GetReal(self, v_pagina));
    if (InRoom(self, kGuideRoom)) {
        Set(self, v_botao_selecionado, kSeguir);
        // kSeguir and kJogar are both created at the same spot, 2272 by 1728.
        static const struct {
            int kind;
            double x, y;
        } buttons[] = {{kSeguir, 2272, 1728}, {kVoltar, 480, 1728}, {kJogar, 2272, 1728}, {kPT, 2848, 704}, {kEN, 2624, 704}};
        for (const auto& b : buttons) CreateButton(self, other, b.x, b.y, kBotao, b.kind);
    } else {
        // The feedback button takes the controller's own position in the room, so moving the
        // controller moves the button.
        CreateButton(self, other, GetReal(self, v_x), GetReal(self, v_y), kBotao, kFeedback);
        CreateButton(self, other, 2272, 1728, kBotao, kDeNovo);
        Set(self, v_botao_selecionado, kChat);
        // Clears every instance of these objects from the end room.
        for (int32_t run : {objects::obj_player_acampamento, objects::obj_player_peleja, objects::obj_carta, objects::obj_arma,
                            objects::obj_item_passivo, objects::obj_efeito_temp, objects::obj_modificador})
            Call(self, other, b_instance_destroy, {run});
    }
    // Starting from the real position keeps the first step from reporting a mouse movement that
    // never happened.
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    Set(self, v_mouse_moveu, false);
    Set(self, v_altura_linha, CallReal(self, other, b_string_height, {k::barra}) + 10);
    // Bound to this instance, so the texts land on the controller whoever calls the method.
    SetValue(self, v_puxar_textos, Method(&tela_vezmora_puxar_textos, self));
    CallFn(self, other, &tela_vezmora_puxar_textos);
}

void obj_controle_tela_vezmora_step(CInstance* self, CInstance* other)
{
    CallFn(self, other, &tela_vezmora_puxar_textos);
    const double mx = Real(GetBuiltinGlobal(v_mouse_x)), my = Real(GetBuiltinGlobal(v_mouse_y));
    const bool moved = mx != GetReal(self, v_mouse_x_prev) || my != GetReal(self, v_mouse_y_prev);
    Set(self, v_mouse_moveu, moved);
    if (moved) {
        Set(self, v_mouse_x_prev, mx);
        Set(self, v_mouse_y_prev, my);
    }
    // Read once before the fade runs, so both selection moves use the page shown when the step
    // began.
    const double page = GetReal(self, v_pagina);
    if (Released(self, other, kRight) || (Released(self, other, kLeft) && !Guarded())) {
        SetGlobal(ui_clicou_nesse_step, true);
        Set(self, v_botao_selecionado, Sideways(GetReal(self, v_botao_selecionado), page));
    }
    if (Released(self, other, kUp) || (Released(self, other, kDown) && !Guarded())) {
        SetGlobal(ui_clicou_nesse_step, true);
        Set(self, v_botao_selecionado, Vertical(GetReal(self, v_botao_selecionado), page));
    }
    const bool endRoom = InRoom(self, kEndRoom);
    if (endRoom) {
        // The guard is not tested here because by now the flag is always set when up or down was
        // released, and a test would block every move. Up and down released in one step cancel
        // out.
        if (Released(self, other, kUp)) Set(self, v_botao_selecionado, Ring(GetReal(self, v_botao_selecionado), true));
        if (Released(self, other, kDown)) Set(self, v_botao_selecionado, Ring(GetReal(self, v_botao_selecionado), false));
    }
    // A selection move earlier in this step has raised the flag, so a move and a confirm in the
    // same step count as the move only.
    if (Released(self, other, kConfirm) && !Guarded()) {
        SetGlobal(ui_clicou_nesse_step, true);
        CallFn(self, other, &acao_do_botao_vezmora, {Get(self, v_botao_selecionado)});
    }
    // Read after the confirm call, so a fade state or speed changed by that call takes effect in
    // this same step.
    const double state = GetReal(self, v_fade_state), speed = GetReal(self, v_fade_speed);
    if (Screens_Is(state, kFadeOut)) {
        const double alpha = GetReal(self, v_fade_alpha) + speed;
        Set(self, v_fade_alpha, alpha);
        // At 0.03 a step the overlay goes from 0 to full in 34 steps: 33 give 0.99, the next
        // passes 1 and is clamped. The page changes only here, when the overlay hides the swap.
        if (alpha >= 1) {
            Set(self, v_fade_alpha, 1);
            const RValue target = Get(self, v_pagina_alvo);
            SetValue(self, v_pagina, target);
            // These targets get a fresh selection; going to page 1 keeps the current one.
            if (Screens_Is(target, 2)) Set(self, v_botao_selecionado, kJogar);
            else if (Screens_Is(target, 0)) Set(self, v_botao_selecionado, kSeguir);
            // In the end room the target is a room, not a page number. GameMaker changes room only
            // after the event has finished, so the line below still runs.
            if (endRoom) Call(self, other, b_room_goto, {target});
            Set(self, v_fade_state, kFadeIn);
        }
    } else if (Screens_Is(state, kFadeIn)) {
        const double alpha = GetReal(self, v_fade_alpha) - speed;
        Set(self, v_fade_alpha, alpha);
        if (alpha <= 0) {
            Set(self, v_fade_alpha, 0);
            Set(self, v_fade_state, kFadeIdle);
        }
    }
}

void obj_controle_tela_vezmora_draw(CInstance* self, CInstance* other)
{
    // Must come before the line height is measured, because string_height uses the font in force.
    CallFn(self, other, &draw_set_text, {kBodyFont, kCentre, 1, kDark});
    // Centres the layout on the camera globals that tela_vezmora_view_cc fills, so that must have
    // run before the first draw.
    Page p{self, other, GetGlobalReal(cam_x), GetGlobalReal(cam_y)};
    Set(self, v_altura_linha, CallReal(self, other, b_string_height, {k::barra}) + 10);
    if (InRoom(self, kGuideRoom)) DrawGuidePage(p, GetReal(self, v_pagina));
    else DrawEndPage(p, self, other);
    Call(self, other, b_draw_self);
    // The overlay is drawn last so that it covers the texts and the controller's sprite; at alpha
    // 0 it leaves the page untouched.
    Call(self, other, b_draw_set_alpha, {GetReal(self, v_fade_alpha)});
    Call(self, other, b_draw_set_colour, {kDark});
    Call(self, other, b_draw_rectangle, {0, 0, GetReal(self, v_room_width), GetReal(self, v_room_height), false});
    // Alpha and colour are global drawing state; left as they were, they would tint or fade
    // whatever is drawn next.
    Call(self, other, b_draw_set_alpha, {1});
    Call(self, other, b_draw_set_colour, {kWhite});
}

// The guide's two rooms show the whole page in one view: the camera globals the page is laid out
// by take that view's centre and half size when the room starts.
void tela_vezmora_view_cc(CInstance* self, CInstance* other)
{
    const RValue cam = Call(self, other, b_view_get_camera, {0});
    const double w = CallReal(self, other, b_camera_get_view_width, {cam}), h = CallReal(self, other, b_camera_get_view_height, {cam});
    SetGlobal(xMEIO, w / 2);
    SetGlobal(yMEIO, h / 2);
    // The view's corner plus half its size gives the centre: a view 3200 wide at x 100 gives xMEIO
    // 1600 and cam_x 1700.
    SetGlobal(cam_x, CallReal(self, other, b_camera_get_view_x, {cam}) + w / 2);
    SetGlobal(cam_y, CallReal(self, other, b_camera_get_view_y, {cam}) + h / 2);
}
void rm_vezmora_boas_vindas_1_0_cc(CInstance* self, CInstance* other) { tela_vezmora_view_cc(self, other); }
void rm_vezmora_boas_vindas_2_0_cc(CInstance* self, CInstance* other) { tela_vezmora_view_cc(self, other); }

}  // namespace game
