// The items row of the open character banner: one icon per passive item equipped for the banner's
// form, between the weapons row above and the modifiers row below in the focus chain; left from the
// start of a row goes to the back button. An empty row that gets the focus passes it on in the
// direction that brought it, and previous leaves the step's input to the elements after it.
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/loadout/LoadoutRow.h"
#include "game/presentation/Textures.h"

namespace game {
namespace icons_itens {

Builtin b_draw_sprite_ext("draw_sprite_ext");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_inst_banner("inst_banner"), v_array_itens_inst("array_itens_inst");
OwnVariable v_array_itens_pos_final("array_itens_pos_final"), v_array_itens_pos_agora("array_itens_pos_agora");
OwnVariable v_item_selecionado("item_selecionado"), v_botao_id("botao_id"), v_botao_id_voltar("botao_id_voltar");
OwnVariable v_botao_id_armas("botao_id_armas"), v_botao_id_modificadores("botao_id_modificadores");
OwnVariable v_ir_para_armas("ir_para_armas"), v_ir_para_midificadores("ir_para_midificadores");
OwnVariable v_inst_armas("inst_armas"), v_inst_modificadores("inst_modificadores"), v_arma_selecionada("arma_selecionada");
OwnVariable v_array_armas_inst("array_armas_inst"), v_modificador_selecionado("modificador_selecionado");
OwnVariable v_class("class"), v_item_id("item_id"), v_spr_planejamento("spr_planejamento");
Global ram_texture_size("ram_texture_size");

namespace k {
// Just the exact text "Dia" selects the day form; the "-" that stands in until the creator's value
// arrives counts as night wherever it is compared.
const Const traco{"-"}, dia{"Dia"};
}

constexpr double kWhite = 16777215;

// Looks the neighbour up through the banner at the moment of use. A row cannot do this in its
// Create: the banner creates weapons, items and modifiers in that order and stores an instance in
// its field after that instance's Create has returned.
int32_t Neighbour(CInstance* self, const OwnVariable& row) { return int32_t(Real(LoadoutRow_Field(Get(self, v_inst_banner), row))); }

// The weapons row takes the focus at its last weapon (-1 with none).
RValue& IrParaArmas(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    LoadoutRow_SetFocus(Get(self, v_botao_id_armas));
    const int32_t weapons = Neighbour(self, v_inst_armas);
    // The selection index lives on the neighbour, so it has to be written together with the focus.
    // Three weapons give index 2, the one nearest to this row in the chain.
    SetOn(weapons, v_arma_selecionada, LengthOf(GetOn(weapons, v_array_armas_inst)) - 1);
    // -1 means nothing is selected here. Without it this row would keep its old index while the
    // focus is already on another row.
    Set(self, v_item_selecionado, -1);
    RValue_SetUndefined(&result);
    return result;
}

// The modifiers row takes the focus at its first modifier.
RValue& IrParaModificadores(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    LoadoutRow_SetFocus(Get(self, v_botao_id_modificadores));
    // Going forward enters at index 0 without asking for the list's length, whereas going back
    // needs the length to find the last entry.
    SetOn(Neighbour(self, v_inst_modificadores), v_modificador_selecionado, 0);
    Set(self, v_item_selecionado, -1);
    RValue_SetUndefined(&result);
    return result;
}

// Goes through the method value stored on the instance, so Create must have run before the row can
// hand the focus on.
void HandBack(CInstance* self, CInstance* other) { armas::CallMethodValue(self, other, Get(self, v_ir_para_armas)); }
void HandForward(CInstance* self, CInstance* other) { armas::CallMethodValue(self, other, Get(self, v_ir_para_midificadores)); }
// The back button has no index to set, so clearing this row's selection and moving the focus is
// enough.
void ToBackButton(CInstance* self, CInstance*)
{
    Set(self, v_item_selecionado, -1);
    LoadoutRow_SetFocus(Get(self, v_botao_id_voltar));
}

// The item's planning picture at the frame's own place.
void DrawItem(CInstance* self, CInstance* other, const RValue& item, double x, double y, double s)
{
    // The instance's own scale is multiplied by the one the row code passes for this icon:
    // image_xscale 2 with s 1.5 draws at 3.
    const double xs = GetReal(self, v_image_xscale) * s, ys = GetReal(self, v_image_yscale) * s;
    const RValue picture = ElementOf(LoadoutRow_Field(item, v_spr_planejamento), ScriptIndex(GetGlobalReal(ram_texture_size)));
    Call(self, other, b_draw_sprite_ext, {picture, 0, x, y, xs, ys, 0, kWhite, 1});
}

// The table holds variable handles and function pointers, no values, so the day and the night row
// can share it while their state stays on the instance. leftOut differs from handBack here: left
// from a row's start goes to the back button, while handBack goes to the weapons row.
const IconRowSpec kRow{.things = v_array_itens_inst,
                       .finals = v_array_itens_pos_final,
                       .current = v_array_itens_pos_agora,
                       .selected = v_item_selecionado,
                       .places = &Loadout_ItemPlaces,
                       .up = &Loadout_ItemUp,
                       .down = &Loadout_ItemDown,
                       .rowStart = &Loadout_ItemRowStart,
                       .handBack = &HandBack,
                       .handForward = &HandForward,
                       .leftOut = &ToBackButton,
                       .highlightKinds = {3, 0},
                       .popupKind = 2,
                       .outlineLow = 8,
                       .outlineHigh = 13,
                       .thingClass = v_class,
                       .contentId = v_item_id,
                       .draw = &DrawItem,
                       .rectangleHit = true,
                       .passThrough = true,
                       .previousClaims = false};

}  // namespace icons_itens
using namespace icons_itens;

// These defaults are replaced by the struct the banner passes to instance_create_layer, whose
// fields are set before Create runs. Create therefore already sees the real form and banner.
void obj_planejamento_banner_icons_itens_pre_create(CInstance* self, CInstance*)
{
    SetValue(self, v_periodo_do_dia, k::traco);
    Set(self, v_inst_banner, -4);
}

void obj_planejamento_banner_icons_itens_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init);
    Set(self, v_item_selecionado, -1);
    // Decides every id below and the loadout's form index, so the row's focus ids and its items
    // always belong to the same form.
    const bool day = Equal(Get(self, v_periodo_do_dia), k::dia.v);
    using namespace loadout_ids;
    SetValue(self, v_botao_id, Loadout_Id(day ? kDayItems : kNightItems));
    SetValue(self, v_botao_id_voltar, Loadout_Id(day ? kDayBack : kNightBack));
    SetValue(self, v_botao_id_armas, Loadout_Id(day ? kDayWeapons : kNightWeapons));
    SetValue(self, v_botao_id_modificadores, Loadout_Id(day ? kDayModifiers : kNightModifiers));
    // Both methods are bound to this instance, so they clear this row's selection and read this
    // row's ids whoever calls them.
    SetValue(self, v_ir_para_armas, Method(&IrParaArmas, self));
    SetValue(self, v_ir_para_midificadores, Method(&IrParaModificadores, self));
    // The equipment is nested by player first and form second: the night items of player 0 are
    // element [0][1].
    const RValue player = ElementOf(GetGlobal(mochila_equipados_itens), int32_t(GetGlobalReal(player_interacted)));
    // Taken once, at Create. The spec above sets no refresh function, unlike the modifiers row,
    // which collects its list again.
    SetValue(self, v_array_itens_inst, ElementOf(player, day ? 0 : 1));
    // Comes after the list is stored, since the spec refers to the row's things through that
    // variable.
    IconRow_InitPlaces(self, kRow);
}

void obj_planejamento_banner_icons_itens_step(CInstance* self, CInstance* other) { IconRow_Step(self, other, kRow); }

// The banner performs this event from inside its own Draw, which puts the icons on top of the
// panel.
void obj_planejamento_banner_icons_itens_draw(CInstance* self, CInstance* other) { IconRow_Draw(self, other, kRow); }

}  // namespace game
