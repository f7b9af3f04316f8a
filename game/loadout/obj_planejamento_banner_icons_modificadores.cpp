// The modifiers row of the open character banner, the lowest of its three: the good modifiers of
// the banner's form, then the bad ones (a modifier in both lists once, among the good), each on the
// frame of its kind. It sits between the items row and the back button in the focus chain and
// passes the focus on when it is empty. The list is made anew every Draw, so it follows the
// loadout frame by frame.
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
#include "runner/value/ValueConvert.h"

namespace game {
namespace icons_modificadores {

Builtin b_draw_sprite_ext("draw_sprite_ext"), b_array_union("array_union");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_inst_banner("inst_banner");
OwnVariable v_array_modificadores_inst("array_modificadores_inst"), v_array_modificadores_pos_final("array_modificadores_pos_final");
OwnVariable v_array_modificadores_pos_agora("array_modificadores_pos_agora"), v_modificador_selecionado("modificador_selecionado");
OwnVariable v_botao_id("botao_id"), v_botao_id_voltar("botao_id_voltar"), v_botao_id_itens("botao_id_itens");
OwnVariable v_ir_para_itens("ir_para_itens"), v_ir_para_bt_voltar("ir_para_bt_voltar"), v_inst_itens("inst_itens");
OwnVariable v_item_selecionado("item_selecionado"), v_array_itens_inst("array_itens_inst");
OwnVariable v_tipo("tipo"), v_valor_string_b("valor_string_b"), v_modificador_id("modificador_id");
OwnVariable v_spr_planejamento("spr_planejamento");
Global ram_texture_size("ram_texture_size");

namespace k {
const Const traco{"-"}, dia{"Dia"};
}

constexpr double kWhite = 16777215;

bool IsDay(CInstance* self) { return Equal(Get(self, v_periodo_do_dia), k::dia.v); }

// The good modifiers of the row's form followed by the bad ones, each once.
void Collect(CInstance* self, CInstance* other)
{
    const int32_t player = int32_t(GetGlobalReal(player_interacted)), form = IsDay(self) ? 0 : 1;
    const RValue good = ElementOf(ElementOf(GetGlobal(mochila_equipados_mod_bons), player), form);
    const RValue bad = ElementOf(ElementOf(GetGlobal(mochila_equipados_mod_ruins), player), form);
    SetValue(self, v_array_modificadores_inst, Call(self, other, b_array_union, {good, bad}));
}

// The items row takes the focus at its last item (-1 with none).
RValue& IrParaItens(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    LoadoutRow_SetFocus(Get(self, v_botao_id_itens));
    const int32_t items = int32_t(Real(LoadoutRow_Field(Get(self, v_inst_banner), v_inst_itens)));
    SetOn(items, v_item_selecionado, LengthOf(GetOn(items, v_array_itens_inst)) - 1);
    Set(self, v_modificador_selecionado, -1);
    RValue_SetUndefined(&result);
    return result;
}

RValue& IrParaBtVoltar(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    LoadoutRow_SetFocus(Get(self, v_botao_id_voltar));
    Set(self, v_modificador_selecionado, -1);
    RValue_SetUndefined(&result);
    return result;
}

void HandBack(CInstance* self, CInstance* other) { armas::CallMethodValue(self, other, Get(self, v_ir_para_itens)); }
void HandForward(CInstance* self, CInstance* other) { armas::CallMethodValue(self, other, Get(self, v_ir_para_bt_voltar)); }

// A good modifier (tipo 1) on the frame's subimage 0, any other on subimage 1.
int FrameOf(const RValue& modifier) { return Equal(LoadoutRow_Field(modifier, v_tipo), Arg(1).v) ? 0 : 1; }

// The modifier's planning picture over the frame, when it has one for this texture set.
void DrawModifier(CInstance* self, CInstance* other, const RValue& modifier, double x, double y, double s)
{
    const RValue picture = ElementOf(LoadoutRow_Field(modifier, v_spr_planejamento), ScriptIndex(GetGlobalReal(ram_texture_size)));
    if (!RValue_ToBool(&picture)) return;  // undefined or -1: the frame alone
    const double xs = GetReal(self, v_image_xscale) * s, ys = GetReal(self, v_image_yscale) * s;
    Call(self, other, b_draw_sprite_ext, {picture, 0, x, y, xs, ys, 0, kWhite, 1});
}

const IconRowSpec kRow{.things = v_array_modificadores_inst,
                       .finals = v_array_modificadores_pos_final,
                       .current = v_array_modificadores_pos_agora,
                       .selected = v_modificador_selecionado,
                       .places = &Loadout_ModifierPlaces,
                       .up = &Loadout_ModifierUp,
                       .down = &Loadout_ModifierDown,
                       .rowStart = &Loadout_ModifierRowStart,
                       .handBack = &HandBack,
                       .handForward = &HandForward,
                       .leftOut = &HandBack,
                       .highlightKinds = {1, 2},
                       .popupKind = 1,
                       .outlineLow = 8,
                       .outlineHigh = 13,
                       .thingClass = v_valor_string_b,
                       .contentId = v_modificador_id,
                       .draw = &DrawModifier,
                       .initialPlaces = 60,
                       .passThrough = true,
                       .frame = &FrameOf,
                       .refresh = &Collect};

}  // namespace icons_modificadores
using namespace icons_modificadores;

void obj_planejamento_banner_icons_modificadores_pre_create(CInstance* self, CInstance*)
{
    SetValue(self, v_periodo_do_dia, k::traco);
    Set(self, v_inst_banner, -4);
}

void obj_planejamento_banner_icons_modificadores_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init);
    Set(self, v_modificador_selecionado, -1);
    const bool day = IsDay(self);
    using namespace loadout_ids;
    SetValue(self, v_botao_id, Loadout_Id(day ? kDayModifiers : kNightModifiers));
    SetValue(self, v_botao_id_voltar, Loadout_Id(day ? kDayBack : kNightBack));
    SetValue(self, v_botao_id_itens, Loadout_Id(day ? kDayItems : kNightItems));
    SetValue(self, v_ir_para_itens, Method(&IrParaItens, self));
    SetValue(self, v_ir_para_bt_voltar, Method(&IrParaBtVoltar, self));
    Collect(self, other);
    IconRow_InitPlaces(self, kRow);
}

void obj_planejamento_banner_icons_modificadores_step(CInstance* self, CInstance* other) { IconRow_Step(self, other, kRow); }

void obj_planejamento_banner_icons_modificadores_draw(CInstance* self, CInstance* other) { IconRow_Draw(self, other, kRow); }

}  // namespace game
