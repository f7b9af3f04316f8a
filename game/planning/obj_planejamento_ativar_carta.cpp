// The card slots of the planning screen. One object, two roles by focus id: the real slots (21
// day, 22 night, 23 special), made by the controller, hold the card placed in them; the popup
// slots (25, 26, 27), made by the two-step slot choice, stand for the real slot of their period,
// show its card and, when chosen, place the popup's card into it. Each is a selectable element: it
// answers the pointer, confirm and four directions, draws itself outlined while focused with the
// character's and the period's markers, and draws its card gliding into the fit point.
#include <algorithm>
#include <vector>

#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace ativar_carta {

using namespace planning;

Builtin b_array_create("array_create"), b_array_push("array_push"), b_draw_self("draw_self"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_instance_exists("instance_exists"), b_instance_find("instance_find"), b_variable_instance_exists("variable_instance_exists");
Variable v_x("x"), v_y("y"), v_image_index("image_index"), v_image_speed("image_speed"), v_alarm("alarm"), v_id("id");
Variable v_visible("visible"), v_sprite_index("sprite_index"), v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
Variable v_image_angle("image_angle"), v_image_blend("image_blend"), v_image_alpha("image_alpha");
OwnVariable v_meu_slot_real("meu_slot_real"), v_spr_personagem("spr_identifica_slot_personagem");
OwnVariable v_spr_turno("spr_identifica_turno"), v_x_meio("x_meio"), v_y_meio("y_meio"), v_x_encaixe("x_encaixe");
OwnVariable v_y_encaixe("y_encaixe"), v_raio("raio"), v_encaixar_carta("encaixar_carta");
OwnVariable v_desselecionar("acao_do_botao_planejamento_desselecionar_carta");
OwnVariable v_selecionar("acao_do_botao_planejamento_selecionar_carta"), v_tipo_de_carta("tipo_de_carta");
OwnVariable v_destacar("destacar_classes_da_carta");
namespace k {
const Const y_telas{"y_telas"};
}  // namespace k

constexpr double kScreen = 2560, kTop = 663, kFitScale = 0.65;

enum class Period { Dia, Noite, Especial, None };
Period PeriodOf(double id)
{
    if (Screens_Is(id, kFocusSlotDia) || Screens_Is(id, kFocusPopupDia)) return Period::Dia;
    if (Screens_Is(id, kFocusSlotNoite) || Screens_Is(id, kFocusPopupNoite)) return Period::Noite;
    if (Screens_Is(id, kFocusSlotEspecial) || Screens_Is(id, kFocusPopupEspecial)) return Period::Especial;
    return Period::None;
}
bool IsPopup(double id) { return id > 24.5 && id < 27.5; }

// The backdrop's scroll (0 before the backdrop's Create has run: the room makes it after the
// controller, whose Create makes the slots).
double Scroll(CInstance* self, CInstance* other)
{
    if (!Truthy(Call(self, other, b_instance_exists, {int(kBackground)}))) return 0;
    const RValue backdrop = Call(self, other, b_instance_find, {int(kBackground), 0});
    return Truthy(Call(self, other, b_variable_instance_exists, {backdrop, k::y_telas})) ? GetRealOn(kBackground, v_y_telas) : 0;
}

// The slot's place by the period: day and night on the second screen, special on the third;
// `shift` moves it left (0 at creation, 100 from the first Draw on).
void Place(CInstance* self, CInstance* other, double shift)
{
    const double cx = GetGlobalReal(cam_x), top = GetGlobalReal(cam_y) - kTop + Scroll(self, other);
    switch (PeriodOf(GetReal(self, v_botao_id))) {
    case Period::Dia: Set(self, v_x, cx - 1060 - shift), Set(self, v_y, top + kScreen); break;
    case Period::Noite: Set(self, v_x, cx - 395 - shift), Set(self, v_y, top + kScreen); break;
    case Period::Especial: Set(self, v_x, cx - (shift > 0 ? 725 : 395) - shift), Set(self, v_y, top + 2 * kScreen); break;
    case Period::None: Set(self, v_x, 0), Set(self, v_y, 0); break;
    }
}

RValue Pair(CInstance* self, CInstance* other, double low, double high)
{
    RValue pair = Call(self, other, b_array_create, {2});
    SetElement(pair, 0, low);
    SetElement(pair, 1, high);
    return pair;
}

int32_t Player() { return int32_t(GetGlobalReal(player_interacted)); }

RValue& XMeio(CInstance* self, CInstance*, RValue& r, int, RValue**) { return RValue_SetReal(&r, GetReal(self, v_x) + 410), r; }
RValue& YMeio(CInstance* self, CInstance*, RValue& r, int, RValue**) { return RValue_SetReal(&r, GetReal(self, v_y) + 490), r; }
RValue& XEncaixe(CInstance* self, CInstance*, RValue& r, int, RValue**) { return RValue_SetReal(&r, GetReal(self, v_x) + 220), r; }
RValue& YEncaixe(CInstance* self, CInstance*, RValue& r, int, RValue**) { return RValue_SetReal(&r, GetReal(self, v_y) + 255), r; }
RValue& Raio(CInstance*, CInstance*, RValue& r, int, RValue**)
{
    RValue_SetReal(&r, Truthy(GetGlobal(is_mobile_device)) ? 150 : 250);
    return r;
}

RValue& EncaixarCarta(CInstance* self, CInstance*, RValue& r, int argc, RValue** args)
{
    SetValue(self, v_carta_encaixada, Param(argc, args, 0));
    RValue_SetUndefined(&r);
    return r;
}

// Takes the card out of a real slot, only after the offer sub-stage; the card returns to the
// hand's row because the hand lays out the cards not listed as placed.
RValue& Desselecionar(CInstance* self, CInstance* other, RValue& r, int, RValue**)
{
    RValue_SetUndefined(&r);
    if (Screens_Is(Planning_SubStage(), 0)) return r;
    const RValue placed = ElementOf(GetOn(kHandObject, v_cartas_encaixadas), Player());
    CallFn(self, other, &array_remove, {placed, Get(self, v_carta_encaixada)});
    Set(self, v_carta_encaixada, kNoone);
    return r;
}

// A popup slot chosen: the popup's card goes into the real slot this one stands for (its old card
// taken out first), the popup closes and, a step later, the hand takes the focus again. While the
// card is enlarged, or when the card's type does not belong in this slot, nothing is placed and
// the click stays free for the popup.
RValue& Selecionar(CInstance* self, CInstance* other, RValue& r, int, RValue**)
{
    RValue_SetUndefined(&r);
    if (Truthy(GetOn(kTwoStep, v_estou_grande))) {
        SetGlobal(ui_clicou_nesse_step, false);
        return r;
    }
    const RValue card = GetOn(kTwoStep, v_carta_pre_selecionada);
    if (Screens_Is(Real(card), kNoone) || !Planning_TypeFitsSlot(GetRealOn(int32_t(Real(card)), v_tipo_de_carta), GetReal(self, v_botao_id))) {
        SetGlobal(ui_clicou_nesse_step, false);
        return r;
    }
    const RValue real = Get(self, v_meu_slot_real);
    if (!Screens_Is(GetRealOn(int32_t(Real(real)), v_carta_encaixada), kNoone))
        With(self, other, real, [](CInstance* s, CInstance* o) { armas::CallMethodValue(s, o, Get(s, v_desselecionar)); });
    armas::CallMethodValue(self, other, GetOn(int32_t(Real(real)), v_encaixar_carta), {card});
    Call(self, other, b_array_push, {ElementOf(GetOn(kHandObject, v_cartas_encaixadas), Player()), card});
    Planning_SetFocus(kFocusNone);
    SetOn(kTwoStep, v_carta_pre_selecionada, kNoone);
    SetOn(kController, v_em_popup_de, kNoone);
    SetOnAt(int32_t(Real(Get(self, v_id))), v_alarm, 0, 1);
    return r;
}

// The navigation table: the focus after right/next, after left/up/previous and after down.
struct Moves {
    double rightNext, leftUpPrevious, down;
};
Moves MovesOf(double id)
{
    if (Screens_Is(id, kFocusSlotDia)) return {kFocusSlotNoite, kFocusNone, kFocusHand};
    if (Screens_Is(id, kFocusSlotNoite)) return {kFocusBannerDia, kFocusSlotDia, kFocusHand};
    if (Screens_Is(id, kFocusSlotEspecial)) return {kFocusBannerDia, kFocusNone, kFocusHand};
    if (Screens_Is(id, kFocusPopupDia)) return {kFocusPopupNoite, kFocusPopupBack, kFocusPopupBack};
    if (Screens_Is(id, kFocusPopupNoite)) return {kFocusPopupBack, kFocusPopupDia, kFocusPopupBack};
    return {kFocusPopupBack, kFocusPopupBack, kFocusPopupBack};
}


// Whether the slot's Draw goes past its visibility test this frame: a real slot while the two-step
// popup is not open small, a popup slot only while it is.
bool ShownThisFrame(CInstance* self)
{
    const bool popupSmall = Equal(GetOn(kController, v_em_popup_de), GetOn(kTwoStep, v_id)) && !Truthy(GetOn(kTwoStep, v_estou_grande));
    return IsPopup(GetReal(self, v_botao_id)) == popupSmall;
}

// What decides the plain notch's pixels: its sprite as draw_self draws it and the two markers.
std::vector<double> NotchLook(CInstance* self)
{
    std::vector<double> look;
    for (const Variable* v : {&v_sprite_index, &v_image_index, &v_x, &v_y, &v_image_xscale, &v_image_yscale, &v_image_angle, &v_image_blend,
                              &v_image_alpha})
        look.push_back(GetReal(self, *v));
    const int32_t size = variants::SizeIndex();
    look.push_back(size);
    look.push_back(Real(ElementOf(Get(self, v_spr_personagem), size)));
    look.push_back(Real(ElementOf(Get(self, v_spr_turno), size)));
    return look;
}

// The plain notch: the slot's sprite and its character's and period's markers.
void DrawNotch(CInstance* self, CInstance* other)
{
    Call(self, other, b_draw_self);
    const int32_t size = variants::SizeIndex();
    const double s = size == 0 ? 2 : 1, x = GetReal(self, v_x), y = GetReal(self, v_y);
    const RValue marker = ElementOf(Get(self, v_spr_personagem), size);
    if (!Screens_Is(marker, -1)) Call(self, other, b_draw_sprite_ext, {marker, 0, x + 170, y - 25, s, s, 0, kWhite, 1});
    const RValue period = ElementOf(Get(self, v_spr_turno), size);
    if (!Screens_Is(period, -1)) Call(self, other, b_draw_sprite_ext, {period, 0, x + 160, y + 390, s, s, 0, kWhite, 1});
}

// The notches the backdrop drew this frame, by slot, with the look each was drawn with; a slot's
// Draw takes its entry out, so an entry never outlives the frame it was drawn in.
std::vector<std::pair<double, std::vector<double>>> g_drawnNotches;

}  // namespace ativar_carta
using namespace ativar_carta;

// The real slots' notches are carved into the backdrop: the backdrop draws them right after itself,
// so they go into the copy it keeps (see obj_planejamento_background), and a slot then leaves its
// notch out. Day, night and special, in the order the slots were made and draw.
void planning::PlanningSlots_Notches(CInstance* self, CInstance* other, std::vector<PlanningNotch>& out)
{
    out.clear();
    g_drawnNotches.clear();
    if (!Truthy(Call(self, other, b_instance_exists, {int(kController)}))) return;
    for (const OwnVariable* v : {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial}) {
        const RValue slot = GetOn(kController, *v);
        if (Screens_Is(Real(slot), kNoone) || !Truthy(Call(self, other, b_instance_exists, {slot}))) continue;
        // A slot its own Draw leaves unplaced this frame (hidden behind the small popup) is left
        // where it stands here too.
        With(self, other, slot, [&](CInstance* s, CInstance* o) {
            if (!Truthy(Get(s, v_visible)) || IsPopup(GetReal(s, v_botao_id)) || !ShownThisFrame(s)) return;
            Place(s, o, 100);
            CallFn(s, o, &texture_size_update);
            if (PlanningButton_Selected(s)) return;
            out.push_back({Real(slot), NotchLook(s)});
        });
    }
}

void planning::PlanningSlots_DrawNotches(CInstance* self, CInstance* other, const std::vector<PlanningNotch>& notches)
{
    for (const PlanningNotch& n : notches) With(self, other, n.slot, [](CInstance* s, CInstance* o) { DrawNotch(s, o); });
}

void planning::PlanningSlots_NotchesDrawn(const std::vector<PlanningNotch>& notches)
{
    g_drawnNotches.clear();
    for (const PlanningNotch& n : notches) g_drawnNotches.emplace_back(n.slot, n.look);
}

void obj_planejamento_ativar_carta_create(CInstance* self, CInstance* other)
{
    const RValue character = GetGlobalAt(personagem_jogador, Player());
    CallFn(self, other, &texture_size_init, {int(sprites::spr_planejamento_entalhe_2k)});
    Set(self, v_image_index, 0);
    Set(self, v_image_speed, 0);
    Place(self, other, 0);
    const double id = GetReal(self, v_botao_id);
    switch (PeriodOf(id)) {
    case Period::Dia:
        SetValue(self, v_spr_personagem, CallFn(self, other, &conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot, {character}));
        SetValue(self, v_spr_turno, Pair(self, other, sprites::spr_planejamento_turno_dia_1k, sprites::spr_planejamento_turno_dia_2k));
        break;
    case Period::Noite:
        SetValue(self, v_spr_personagem, CallFn(self, other, &conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot, {character}));
        SetValue(self, v_spr_turno, Pair(self, other, sprites::spr_planejamento_turno_noite_1k, sprites::spr_planejamento_turno_noite_2k));
        break;
    case Period::Especial:
        SetValue(self, v_spr_personagem, Pair(self, other, -1, -1));
        SetValue(self, v_spr_turno, Pair(self, other, -1, -1));
        break;
    case Period::None: break;
    }
    SetValue(self, v_x_meio, Method(&XMeio, self));
    SetValue(self, v_y_meio, Method(&YMeio, self));
    SetValue(self, v_x_encaixe, Method(&XEncaixe, self));
    SetValue(self, v_y_encaixe, Method(&YEncaixe, self));
    SetValue(self, v_raio, Method(&Raio, self));
    Set(self, v_carta_encaixada, kNoone);
    Set(self, v_meu_slot_real, kNoone);
    if (Screens_Is(id, kFocusPopupDia)) SetValue(self, v_meu_slot_real, GetOn(kController, v_slot_carta_dia));
    if (Screens_Is(id, kFocusPopupNoite)) SetValue(self, v_meu_slot_real, GetOn(kController, v_slot_carta_noite));
    if (Screens_Is(id, kFocusPopupEspecial)) SetValue(self, v_meu_slot_real, GetOn(kController, v_slot_carta_especial));
    SetValue(self, v_encaixar_carta, Method(&EncaixarCarta, self));
    SetValue(self, v_desselecionar, Method(&Desselecionar, self));
    SetValue(self, v_selecionar, Method(&Selecionar, self));
}

void obj_planejamento_ativar_carta_alarm_0(CInstance* self, CInstance* other)
{
    Planning_SetFocus(kFocusHand);
    Planning_HandSelect(self, other, v_carta_selecionar_primeira);
}

void obj_planejamento_ativar_carta_step(CInstance* self, CInstance* other)
{
    if (!PlanningButton_GateOpen(self, other, Get(self, v_pai))) return;
    PlanningButton_Mouse(self, other, !Screens_Is(GetRealOn(kHandObject, v_carta_selecionada_is_dragging), 0));
    const double id = GetReal(self, v_botao_id);
    if (PlanningButton_Selected(self) && (Planning_Command(self, other, kConfirm, kPressed) || Planning_Command(self, other, kMouse, kReleased))) {
        SetGlobal(ui_clicou_nesse_step, true);
        armas::CallMethodValue(self, other, Get(self, IsPopup(id) ? v_selecionar : v_desselecionar));
    }
    const Moves moves = MovesOf(id);
    const auto move = [&](double focus) {
        Planning_SetFocus(focus);
        SetGlobal(ui_clicou_nesse_step, true);
    };
    if (PlanningButton_Selected(self) && Planning_FirstPressed(self, other, {kRight, kNext}) >= 0) move(moves.rightNext);
    if (PlanningButton_Selected(self)) {
        const int32_t c = Planning_FirstPressed(self, other, {kLeft, kUp, kPrevious});
        if (c >= 0) move(Screens_Is(id, kFocusPopupNoite) && Planning_Command(self, other, kUp, kPressed) ? double(kFocusPopupBack) : moves.leftUpPrevious);
    }
    if (PlanningButton_Selected(self) && Planning_Command(self, other, kDown, kPressed)) {
        move(moves.down);
        if (!IsPopup(id)) Planning_HandSelect(self, other, v_carta_selecionar_primeira);
    }
}

void obj_planejamento_ativar_carta_draw(CInstance* self, CInstance* other)
{
    const double id = GetReal(self, v_botao_id);
    if (!ShownThisFrame(self)) return;
    Place(self, other, 100);
    const bool selected = PlanningButton_Selected(self);
    CallFn(self, other, &texture_size_update);
    const int32_t size = variants::SizeIndex();
    const double s = size == 0 ? 2 : 1, x = GetReal(self, v_x), y = GetReal(self, v_y);
    if (selected) {
        CallFn(self, other, &draw_self_selected, {kOutlineOrange, 8, 13, RValue()});
        const RValue marker = ElementOf(Get(self, v_spr_personagem), size);
        if (!Screens_Is(marker, -1))
            CallFn(self, other, &draw_sprite_ext_selected, {marker, 0, x + 170, y - 25, s, s, 0, kWhite, 1, kOutlineOrange, 8, 13, RValue()});
        const RValue period = ElementOf(Get(self, v_spr_turno), size);
        if (!Screens_Is(period, -1)) Call(self, other, b_draw_sprite_ext, {period, 0, x + 160, y + 390, s, s, 0, kWhite, 1});
    } else {
        // Left out when the backdrop drew this very notch this frame.
        const auto drawn = std::find_if(g_drawnNotches.begin(), g_drawnNotches.end(), [&](const auto& n) { return n.first == GetReal(self, v_id); });
        const bool there = drawn != g_drawnNotches.end() && drawn->second == NotchLook(self);
        if (drawn != g_drawnNotches.end()) g_drawnNotches.erase(drawn);
        if (!there) DrawNotch(self, other);
    }

    const RValue own = Get(self, v_carta_encaixada);
    const RValue card = IsPopup(id) ? GetOn(int32_t(GetReal(self, v_meu_slot_real)), v_carta_encaixada) : own;
    if (Screens_Is(Real(card), kNoone)) return;
    if (!IsPopup(id) && Equal(GetOn(kHandObject, v_carta_in_dragging), own)) return;
    const int32_t c = int32_t(Real(card));
    const auto glide = [&](const OwnVariable& field, double target) {
        return Real(CallFn(self, other, &lerp_delta_time, {GetRealOn(c, field), target, RValue()}));
    };
    const double dx = glide(v_draw_x, x + 220), dy = glide(v_draw_y, y + 255), ds = glide(v_draw_scale, kFitScale), dr = glide(v_draw_rot, 1);
    if (selected) armas::CallMethodValue(self, other, GetOn(c, v_destacar));
    Planning_DrawCardRim(self, other, card, dx, dy, ds, dr, dr, 1, 10, 20, false);
    CallFn(self, other, &carta_draw, {card, dx, dy, ds, dr, selected, true, false});
}

}  // namespace game
