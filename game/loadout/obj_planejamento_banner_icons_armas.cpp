// The weapons row of the open character banner: one icon per weapon equipped for the banner's form,
// between the back button (3 by day, 6 by night) and the items row in the focus chain. An icon
// shows the weapon's planning picture and, above level 1, its level.
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/loadout/LoadoutRow.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace icons_armas {

// The shared row routine steps and draws the icons; the code here gives it a description of the
// row, two focus hand-offs and the drawing of a weapon. Create picks the focus ids and the weapon
// list once from periodo_do_dia, which must therefore be set before it runs. Moving the focus off
// the row takes two writes: the row's own selection is cleared and the controller is given the
// neighbour's id.
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_string("string");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_inst_banner("inst_banner"), v_array_armas_inst("array_armas_inst");
OwnVariable v_array_armas_pos_final("array_armas_pos_final"), v_array_armas_pos_agora("array_armas_pos_agora");
OwnVariable v_arma_selecionada("arma_selecionada"), v_botao_id("botao_id"), v_botao_id_voltar("botao_id_voltar");
OwnVariable v_botao_id_itens("botao_id_itens"), v_inst_itens("inst_itens"), v_item_selecionado("item_selecionado");
OwnVariable v_class("class"), v_arma_id("arma_id"), v_spr_planejamento("spr_planejamento"), v_nivel("nivel");
Global ram_texture_size("ram_texture_size");

namespace k {
const Const traco{"-"}, dia{"Dia"};
}

constexpr double kWhite = 16777215, kCream = 13626879, kInk = 987415;

// Serves both up from the first row and left from a row start. The id comes from the instance, so
// the same code works for day and night.
void HandBack(CInstance* self, CInstance*)
{
    Set(self, v_arma_selecionada, -1);
    LoadoutRow_SetFocus(Get(self, v_botao_id_voltar));
}

// Forward: the items row takes the focus at its first icon.
void HandForward(CInstance* self, CInstance*)
{
    Set(self, v_arma_selecionada, -1);
    LoadoutRow_SetFocus(Get(self, v_botao_id_itens));
    // The items row is reached through the banner, so inst_banner must name a live instance by
    // now; pre-create leaves it at -4, no instance.
    const RValue items = LoadoutRow_Field(Get(self, v_inst_banner), v_inst_itens);
    SetOn(int32_t(Real(items)), v_item_selecionado, 0);
}

// The weapon's picture centred under the frame, and its level when it is not 1.
void DrawWeapon(CInstance* self, CInstance* other, const RValue& weapon, double x, double y, double s)
{
    // Only the picture takes the instance's own image scale; the offsets and the level text follow
    // s alone. At s = 0.9 the picture lands 96.3 right and 104.4 down of x, y.
    const double xs = GetReal(self, v_image_xscale) * s, ys = GetReal(self, v_image_yscale) * s;
    const RValue pictures = LoadoutRow_Field(weapon, v_spr_planejamento);
    const RValue picture = ElementOf(pictures, ScriptIndex(GetGlobalReal(ram_texture_size)));
    Call(self, other, b_draw_sprite_ext, {picture, 0, x + 107 * s, y + 116 * s, xs, ys, 0, kWhite, 1});
    const RValue level = LoadoutRow_Field(weapon, v_nivel);
    if (Equal(level, Arg(1).v)) return;
    CallFn(self, other, &draw_set_text, {int(fonts::fnt_texto), 1, 1, kCream, 1, 0});
    CallFn(self, other, &draw_text_ext_transformed_with_outline,
           {x + 135 * s, y + 125 * s, Call(self, other, b_string, {level}), 10, 1000, 0.4 * s, 0.4 * s, 0, kInk, 6});
}

// The description keeps references, so the variables it names must live as long as it does. Fields
// left out keep their defaults: 40 initial places, a round hit area and no refresh. With five
// weapons, down from index 2 gives 4, and down from 4 gives kToForward, which stands for
// HandForward.
const IconRowSpec kRow{.things = v_array_armas_inst,
                       .finals = v_array_armas_pos_final,
                       .current = v_array_armas_pos_agora,
                       .selected = v_arma_selecionada,
                       .places = &Loadout_WeaponPlaces,
                       .up = &Loadout_WeaponUp,
                       .down = &Loadout_WeaponDown,
                       .rowStart = &Loadout_WeaponRowStart,
                       .handBack = &HandBack,
                       .handForward = &HandForward,
                       .leftOut = &HandBack,
                       .highlightKinds = {3, 0},
                       .popupKind = 3,
                       .outlineLow = 8,
                       .outlineHigh = 13,
                       .thingClass = v_class,
                       .contentId = v_arma_id,
                       .draw = &DrawWeapon};

}  // namespace icons_armas
using namespace icons_armas;

void obj_planejamento_banner_icons_armas_pre_create(CInstance* self, CInstance*)
{
    SetValue(self, v_periodo_do_dia, k::traco);
    Set(self, v_inst_banner, -4);
}

void obj_planejamento_banner_icons_armas_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init);
    Set(self, v_arma_selecionada, -1);
    // Any value but "Dia" counts as night, the "-" from pre-create included.
    const bool day = Equal(Get(self, v_periodo_do_dia), k::dia.v);
    using namespace loadout_ids;
    // By day the ids are 7 with neighbours 3 and 8, by night 10 with 6 and 11.
    SetValue(self, v_botao_id, Loadout_Id(day ? kDayWeapons : kNightWeapons));
    SetValue(self, v_botao_id_voltar, Loadout_Id(day ? kDayBack : kNightBack));
    SetValue(self, v_botao_id_itens, Loadout_Id(day ? kDayItems : kNightItems));
    // The list is indexed by the interacting player first, then by form: 0 for day, 1 for night.
    const RValue player = ElementOf(GetGlobal(mochila_equipados_armas), int32_t(GetGlobalReal(player_interacted)));
    SetValue(self, v_array_armas_inst, ElementOf(player, day ? 0 : 1));
    IconRow_InitPlaces(self, kRow);
}

void obj_planejamento_banner_icons_armas_step(CInstance* self, CInstance* other) { IconRow_Step(self, other, kRow); }

void obj_planejamento_banner_icons_armas_draw(CInstance* self, CInstance* other) { IconRow_Draw(self, other, kRow); }

}  // namespace game
