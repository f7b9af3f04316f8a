// The character banner of the planning screen, one per form ("Dia" by day, anything else by night):
// closed, a framed portrait near the view's right edge that takes part in the screen's button
// navigation; open, a tall panel at a shared place with the back button at the view's left edge and
// the weapons, items and modifiers rows under the portrait, which it draws inside its own Draw.
// Opening reacts to a press and closing to a release, so one click never does both.
#include <cmath>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/loadout/LoadoutRow.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"

namespace game {
namespace banner {

Builtin b_instance_create_layer("instance_create_layer"), b_struct_set("struct_set"), b_layer_get_id("layer_get_id");
Builtin b_point_in_rectangle("point_in_rectangle"), b_point_distance("point_distance"), b_event_perform("event_perform");
Builtin b_draw_sprite_ext("draw_sprite_ext");
Variable v_x("x"), v_y("y"), v_id("id"), v_layer("layer"), v_sprite_index("sprite_index"), v_image_index("image_index");
Variable v_image_speed("image_speed"), v_image_number("image_number"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_botao_id("botao_id"), v_botao_id_aberto("botao_id_aberto");
OwnVariable v_spr_avatar("spr_avatar"), v_estou_grande("estou_grande"), v_mask_left("mask_left"), v_mask_right("mask_right");
OwnVariable v_mask_up("mask_up"), v_mask_down("mask_down"), v_x_destino("x_destino"), v_y_destino("y_destino");
OwnVariable v_inst_armas("inst_armas"), v_inst_itens("inst_itens"), v_inst_modificadores("inst_modificadores");
OwnVariable v_em_popup_de("em_popup_de"), v_mouse_moveu("mouse_moveu");
OwnVariable v_planejamento_subetapa("planejamento_subetapa"), v_carta_especial_selecionada("carta_especial_selecionada");
OwnVariable v_carta_selecionar_primeira("carta_selecionar_primeira"), v_carta_selecionar_ultima("carta_selecionar_ultima");
Global personagem_jogador("personagem_jogador"), ram_texture_size("ram_texture_size"), in_pause_any("in_pause_any");
Global ui_clicou_nesse_step("ui_clicou_nesse_step"), cartas_ofertadas_no_planejamento("cartas_ofertadas_no_planejamento");
Global cartas_ofertadas_selecionada("cartas_ofertadas_no_planejamento_selecionada");

namespace k {
const Const dia{"Dia"}, periodo_do_dia{"periodo_do_dia"}, inst_banner{"inst_banner"}, pai{"pai"};
// The banner's layers: the first at rest, the second while closed and selected, the third while
// open. The back button is created on the third as well.
const Const plano_1{"UI_Plano_1"}, plano_1_select{"UI_Plano_1_select"}, plano_2{"UI_Plano_2"};
}

// White as the blend colour leaves a sprite's own colours unchanged. kNoone and kEvDraw are
// GameMaker's noone and ev_draw.
constexpr double kWhite = 16777215, kOutline = 4233445, kNoone = -4, kEvDraw = 8;

bool IsDay(CInstance* self) { return Equal(Get(self, v_periodo_do_dia), k::dia.v); }
LoadoutView View()
{
    // Read anew on each call, so the open and closed places follow the camera while it moves.
    return {GetGlobalReal(cam_x), GetGlobalReal(cam_y), GetGlobalReal(xMEIO), GetGlobalReal(yMEIO)};
}
bool Selected(CInstance* self) { return planning::PlanningButton_Selected(self); }
bool Open(CInstance* self) { return Truthy(Get(self, v_estou_grande)); }
RValue Id(CInstance* self) { return Get(self, v_id); }

// Builds the struct that instance_create_layer takes as its last argument. Its fields are on the
// new instance before that instance's Create: {{&k::pai, Id(self)}} lets the back button read pai
// right away.
RValue Record(CInstance* self, std::initializer_list<std::pair<const Const*, Arg>> fields)
{
    RValue record;
    VM_NewStruct(&record);
    for (const auto& [name, value] : fields) Call(self, nullptr, b_struct_set, {record, *name, value});
    return record;
}

// Takes a layer's name and looks up its id on each call, so nothing has to be cached on the
// banner.
void ToLayer(CInstance* self, CInstance* other, const Const& name)
{
    Set(self, v_layer, Call(self, other, b_layer_get_id, {name}));
}

// Left or previous on a closed, selected banner: the day banner goes to the offer (its last or
// first card) while it is chosen, else to a card slot; the night banner to the hand.
void NavigateLeft(CInstance* self, CInstance* other, bool last)
{
    using namespace loadout_ids;
    const double player = GetGlobalReal(player_interacted);
    if (IsDay(self)) {
        if (Screens_Is(GetOn(planning::kController, v_planejamento_subetapa), 0)) {
            LoadoutRow_Claim();
            LoadoutRow_SetFocus(Loadout_Id(kOffer));
            const RValue offer = GetGlobalAt(cartas_ofertadas_no_planejamento, ScriptIndex(player));
            // The selected card is kept per player. With three cards on offer, left selects index
            // 2 and previous selects index 0; an empty offer gives -1 for left.
            SetGlobalAt(cartas_ofertadas_selecionada, ScriptIndex(player), last ? LengthOf(offer) - 1 : 0);
        } else {
            const bool special = Truthy(GetOn(planning::kController, v_carta_especial_selecionada));
            LoadoutRow_SetFocus(Loadout_Id(special ? kSpecialSlot : kNightSlot));
        }
        return;
    }
    LoadoutRow_Claim();
    LoadoutRow_SetFocus(Loadout_Id(kHand));
    planning::Planning_HandSelect(self, other, last ? v_carta_selecionar_ultima : v_carta_selecionar_primeira);
}

// The order matters: hovering may select the banner first, so a press in the same step can already
// open it, and navigation comes last, when the open flag is up to date.
void Input(CInstance* self, CInstance* other)
{
    using namespace loadout_ids;
    // The mouse and the mask are both in room coordinates. The mask dates from the end of the
    // previous Step, because the banner moves after its input is handled.
    const double mx = Real(GetBuiltinGlobal(v_mouse_x)), my = Real(GetBuiltinGlobal(v_mouse_y));
    const double left = GetReal(self, v_mask_left), right = GetReal(self, v_mask_right);
    const double up = GetReal(self, v_mask_up), down = GetReal(self, v_mask_down);
    if (LoadoutRow_MouseInUse(self, other)) {
        // While the banner is open, a pointer inside it changes nothing here, which leaves the
        // focus to the rows and the back button.
        if (left < mx && mx < right && up < my && my < down) {
            if (!Open(self)) {
                LoadoutRow_SetFocus(Get(self, v_botao_id));
                LoadoutRow_Claim();
            }
        } else if (Selected(self) && !Open(self)) {
            // Applies to a closed banner alone. An open one keeps its focus when the pointer
            // leaves the panel.
            LoadoutRow_SetFocus(Loadout_Id(kNone));
            LoadoutRow_Claim();
        }
    }
    const auto pressed = [&](int c) { return planning::Planning_Command(self, other, c, planning::kPressed); };
    const auto released = [&](int c) { return planning::Planning_Command(self, other, c, planning::kReleased); };
    if (Selected(self) && (pressed(planning::kConfirm) || pressed(planning::kMouse)) && !Open(self)) {
        // Names this banner as the popup's owner. The back button compares the field with its pai
        // and glides into view when they match.
        SetOn(planning::kController, v_em_popup_de, Id(self));
        // The open state has its own focus id, apart from the closed banner's, so the closed frame
        // and the open panel are separate stops for the navigation.
        LoadoutRow_SetFocus(Get(self, v_botao_id_aberto));
        Set(self, v_estou_grande, true);
        LoadoutRow_Claim();
    }
    if (Open(self) && !(CallReal(self, other, b_point_in_rectangle, {mx, my, left, up, right, down}) > 0.5) &&
        (released(planning::kConfirm) || released(planning::kMouse))) {
        // Undoes the three changes made on opening: the focus returns to the closed banner's id,
        // the flag is cleared and the popup has no owner, which also sends the back button away.
        LoadoutRow_SetFocus(Get(self, v_botao_id));
        Set(self, v_estou_grande, false);
        SetOn(planning::kController, v_em_popup_de, kNoone);
        LoadoutRow_Claim();
    }
    // Open and Selected are asked again at each call. Once one direction has moved the focus off
    // this banner, the checks below see that and do not move it a second time in the same step.
    const auto navigable = [&](int c) { return !Open(self) && Selected(self) && pressed(c); };
    const bool day = IsDay(self);
    if (navigable(planning::kUp)) {
        LoadoutRow_Claim();
        // The day banner is the top stop, so up from it drops the selection; up from the night
        // banner goes to the day banner.
        LoadoutRow_SetFocus(Loadout_Id(day ? kNone : kDayBanner));
    }
    if (navigable(planning::kDown)) {
        LoadoutRow_Claim();
        const bool offer = Screens_Is(GetOn(planning::kController, v_planejamento_subetapa), 0);
        // Down from the day banner goes to the night banner. From the night banner it goes to the
        // accept button while the offer is being chosen (substep 0) and to the return button
        // otherwise.
        LoadoutRow_SetFocus(Loadout_Id(day ? kNightBanner : (offer ? kAccept : kReturn)));
    }
    // Nothing lies to the right of the banners, so right and next both just drop the selection.
    if (navigable(planning::kRight) || navigable(planning::kNext)) {
        LoadoutRow_SetFocus(Loadout_Id(kNone));
        LoadoutRow_Claim();
    }
    if (navigable(planning::kLeft)) NavigateLeft(self, other, true);
    if (navigable(planning::kPrevious)) NavigateLeft(self, other, false);
}

}  // namespace banner
using namespace banner;

void obj_planejamento_banner_personagem_pre_create(CInstance* self, CInstance*) { SetValue(self, v_periodo_do_dia, k::dia); }

void obj_planejamento_banner_personagem_create(CInstance* self, CInstance* other)
{
    using namespace loadout_ids;
    // The form is read once and decides the ids, the avatar and the closed place, so the form must
    // be set before Create.
    const bool day = IsDay(self);
    Set(self, v_botao_id, Loadout_Id(day ? kDayBanner : kNightBanner));
    Set(self, v_botao_id_aberto, Loadout_Id(day ? kDayBannerOpen : kNightBannerOpen));
    const RValue character = GetGlobalAt(personagem_jogador, ScriptIndex(GetGlobalReal(player_interacted)));
    // The result is indexed by texture set: Draw takes element 0 for the reduced textures and
    // element 1 otherwise.
    SetValue(self, v_spr_avatar,
             CallFn(self, other,
                    day ? &conteudo_personagens_jogaveis_get_spr_dia_planejamento_avatar
                        : &conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar,
                    {character}));
    Set(self, v_estou_grande, false);
    // The back button reads the banner's botao_id in its Create.
    Call(self, other, b_instance_create_layer,
         {0, 0, k::plano_2, int(objects::obj_planejamento_botao_banner_voltar), Record(self, {{&k::pai, Id(self)}})});
    // An empty rectangle until the first Step fills it in: no mouse position is both above 0 and
    // below 0, so the strict hover test cannot hit the banner before then.
    for (const OwnVariable* m : {&v_mask_left, &v_mask_right, &v_mask_up, &v_mask_down}) Set(self, *m, 0);
    // The banner starts exactly on its closed place, so it does not glide in when the screen
    // appears.
    const LoadoutPoint closed = Loadout_BannerClosed(day, View());
    Set(self, v_x, closed.x);
    Set(self, v_y, closed.y);
    const bool reduced = GetGlobalReal(ram_texture_size) == 0;
    Set(self, v_sprite_index, int(reduced ? sprites::spr_planejamento_banner_1k : sprites::spr_planejamento_banner_2k));
    Set(self, v_image_speed, 1);
    // The last frame is the closed look: a sprite of 20 frames starts at 19. The sprite has to be
    // assigned first, because image_number belongs to the current sprite.
    Set(self, v_image_index, GetReal(self, v_image_number) - 1);
    // The rows come last: their Create reads everything above.
    const RValue layer = Get(self, v_layer), period = Get(self, v_periodo_do_dia);
    // The loop creates the rows in this order and stores each one after its Create has run. The
    // weapons row therefore cannot find the items row during its own Create, and rows look each
    // other up later.
    const std::pair<const OwnVariable*, int> rows[] = {{&v_inst_armas, objects::obj_planejamento_banner_icons_armas},
                                                       {&v_inst_itens, objects::obj_planejamento_banner_icons_itens},
                                                       {&v_inst_modificadores, objects::obj_planejamento_banner_icons_modificadores}};
    for (const auto& [var, object] : rows)
        SetValue(self, *var,
                 Call(self, other, b_instance_create_layer,
                      {0, 0, layer, object, Record(self, {{&k::periodo_do_dia, period}, {&k::inst_banner, Id(self)}})}));
}

void obj_planejamento_banner_personagem_step(CInstance* self, CInstance* other)
{
    // Passing the banner's own id lets the check tell this banner's popup from another one. Input
    // must still run while this banner is open, since that is where it closes.
    const bool blocked =
        Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any)) ||
        planning::Planning_IsBlocked(self, other, Id(self));
    if (!blocked) Input(self, other);

    // Movement, also while paused or blocked.
    const LoadoutView view = View();
    // Read after Input, so a banner opened or closed in this step heads for its new place at once.
    const bool open = Open(self);
    const LoadoutPoint to = open ? Loadout_BannerOpen(view) : Loadout_BannerClosed(IsDay(self), view);
    Set(self, v_x, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_x), to.x, 1.9}));
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), to.y, 1.9}));
    Set(self, v_x_destino, to.x);
    Set(self, v_y_destino, to.y);
    // Read back after the move, so the mask and the distance test below use the new position and
    // not the one the step began with.
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    // The hover rectangle of the open panel, or of the closed frame.
    const double m[4] = {open ? 210. : 268., open ? 1030. : 968., open ? 75. : 117., open ? 1100. : 608.};
    // The offsets are added to the banner's origin. Closed at (1000, 100), the mask runs from 1268
    // to 1968 across and from 217 to 708 down; open at the same point it would be 1210 to 2030 and
    // 175 to 1200.
    Set(self, v_mask_left, x + m[0]);
    Set(self, v_mask_right, x + m[1]);
    Set(self, v_mask_up, y + m[2]);
    Set(self, v_mask_down, y + m[3]);

    // The layer: over everything while open; a closed banner keeps the open layer until it is
    // back within 5 px of its place, unless it is selected.
    if (open) ToLayer(self, other, k::plano_2);
    else if (Selected(self)) ToLayer(self, other, k::plano_1_select);
    else if (CallReal(self, other, b_point_distance, {x, y, to.x, to.y}) < 5) ToLayer(self, other, k::plano_1);
}

void obj_planejamento_banner_personagem_draw(CInstance* self, CInstance* other)
{
    const bool reduced = GetGlobalReal(ram_texture_size) == 0;
    // The 1k sprite is drawn at twice its size, so it takes the place of the 2k sprite and the
    // layout stays the same for both texture sets.
    const double scale = reduced ? 2 : 1;
    const int sprite = reduced ? sprites::spr_planejamento_banner_1k : sprites::spr_planejamento_banner_2k;
    const RValue avatar = ElementOf(Get(self, v_spr_avatar), reduced ? 0 : 1);
    // A texture switch keeps the animation's frame.
    if (!Equal(Get(self, v_sprite_index), Arg(sprite).v)) Set(self, v_sprite_index, sprite);
    // Asked after a possible sprite change, so the count belongs to the sprite that is drawn.
    const double frames = GetReal(self, v_image_number);
    if (Open(self)) {
        // Opening plays the animation backwards from the last frame to 0. Below 1 it is stopped
        // and pinned to 0, because GameMaker would otherwise wrap image_index round to the far end
        // and play it again.
        if (GetReal(self, v_image_index) < 1) {
            Set(self, v_image_speed, 0);
            Set(self, v_image_index, 0);
        } else {
            Set(self, v_image_speed, -1);
        }
    } else if (GetReal(self, v_image_index) > frames - 2) {
        // Closing plays forwards and stops the same way at the other end: with 20 frames, 18.4 is
        // above 18 and snaps to 19. Without the stop the index would wrap to 0, the open look.
        Set(self, v_image_speed, 0);
        Set(self, v_image_index, frames - 1);
    } else {
        Set(self, v_image_speed, 1);
    }
    // The frame is read after the corrections above, so a pinned frame is what gets drawn in this
    // same Draw.
    const double x = GetReal(self, v_x), y = GetReal(self, v_y), frame = GetReal(self, v_image_index);
    if (Selected(self))
        CallFn(self, other, &draw_sprite_ext_selected, {sprite, frame, x, y, scale, scale, 0, kWhite, 1, kOutline, 10, 15});
    else
        Call(self, other, b_draw_sprite_ext, {sprite, frame, x, y, scale, scale, 0, kWhite, 1});
    // The portrait's place and size come from the animation frame, not from the open flag, so it
    // moves together with the frame around it during opening and closing. Its factor multiplies
    // the texture scale: a factor of 0.5 on reduced textures gives 1.
    const PortraitPlace p = Loadout_Portrait(frame);
    Call(self, other, b_draw_sprite_ext, {avatar, 6, x + p.dx, y + p.dy, scale * p.factor, scale * p.factor, 0, kWhite, 1});
    // The rows draw over the banner, inside its Draw (their objects are invisible on their own).
    for (const OwnVariable* row : {&v_inst_armas, &v_inst_itens, &v_inst_modificadores})
        With(self, other, Get(self, *row), [](CInstance* r, CInstance* o) { Call(r, o, b_event_perform, {kEvDraw, 0}); });
}

}  // namespace game
