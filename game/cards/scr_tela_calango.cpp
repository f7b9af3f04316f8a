// The card dealer's screen: five card slots laid on the table at fixed placements, each with the
// dealer's price for its card, and an exit button back to the camp. The slots only report
// themselves on the console; the screen sells nothing.
#include <vector>

#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {
namespace tela_calango {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_instance_create_depth("instance_create_depth");
Builtin b_json_parse("json_parse"), b_variable_struct_set("variable_struct_set"), b_irandom("irandom");
Builtin b_show_debug_message("show_debug_message"), b_string("string"), b_room_goto("room_goto"), b_event_inherited("event_inherited");
Variable v_depth("depth"), v_x("x"), v_y("y");
OwnVariable v_array_cartas_na_mesa("array_cartas_na_mesa"), v_array_posicoes("array_posicoes");
OwnVariable v_n_cartas("n_cartas_para_distribuir"), v_id_carta("id_carta"), v_tipo("tipo");
Global g_distribui_cartas("distribui_cartas");

namespace k {
const Const image_angle{"image_angle"}, id_carta{"id_carta"}, preco_carta{"preco_carta"};
const Const distribuida{"sou carta distribuida {0}"}, sair{"spr_ui_calango_sair"}, empty_struct{"{}"};
}  // namespace k

constexpr int32_t kCards = 5;
constexpr double kPlacements[kCards][3] = {{566, 1527, 20}, {992, 1472, 17}, {1443, 1384, 6}, {2016, 1376, -17}, {2507, 1512, -24}};
constexpr double kExitDx = 1156, kExitDy = -704;

bool IsExit(CInstance* self) { return Real(Get(self, v_tipo)) == 1; }

// Distinct rows of the dealer's list, as many as asked and as it holds, each chosen uniformly among
// the rows not dealt yet.
std::vector<RValue> Deal(CInstance* self, int32_t wanted)
{
    const RValue list = GetGlobal(cartas_bloqueadas_calango);
    std::vector<RValue> left;
    for (int32_t i = 0, n = LengthOf(list); i < n; ++i) {
        const RValue row = ElementOf(list, i);
        bool seen = false;
        for (const RValue& r : left) seen = seen || Equal(r, row);
        if (!seen) left.push_back(row);
    }
    std::vector<RValue> dealt;
    while (int32_t(dealt.size()) < wanted && !left.empty()) {
        const int32_t pick = int32_t(CallReal(self, nullptr, b_irandom, {int32_t(left.size()) - 1}));
        dealt.push_back(left[size_t(pick)]);
        left.erase(left.begin() + pick);
    }
    return dealt;
}

}  // namespace
}  // namespace tela_calango

using namespace tela_calango;

// (n cards, placements): lays the dealt cards out on the caller's table, one slot per card, each
// made with its angle, row and price set before its Create runs. The dealer's list may hold fewer
// distinct rows than asked: then only those are laid out. The count is truncated, NaN or an
// infinity lays out none, and one beyond the int range asks for every row (cards::CardCount).
RValue& distribui_cartas(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& posicoes = Param(argc, args, 1);
    const std::vector<RValue> rows = Deal(self, cards::CardCount(Real(Param(argc, args, 0))));
    RValue table = Get(self, v_array_cartas_na_mesa);
    for (size_t i = 0; i < rows.size(); ++i) {
        const RValue& placement = CheckedElement(posicoes, int32_t(i));
        RValue values = Call(self, other, b_json_parse, {k::empty_struct});
        Call(self, other, b_variable_struct_set, {values, k::image_angle, ElementOf(placement, 2)});
        Call(self, other, b_variable_struct_set, {values, k::id_carta, rows[i]});
        Call(self, other, b_variable_struct_set, {values, k::preco_carta, CallFn(self, other, &conteudo_cartas_get_preco_calango, {rows[i]})});
        const RValue slot = Call(self, other, b_instance_create_depth,
                                 {ElementOf(placement, 0), ElementOf(placement, 1), GetReal(self, v_depth), int(objects::obj_tela_calango_carta_slot), values});
        StoreElement(table, int32_t(i), slot);
    }
    RValue_SetUndefined(&result);
    return result;
}

void obj_tela_calango_controle_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_array_cartas_na_mesa, Call(self, other, b_array_create, {0}));
    RValue posicoes = Call(self, other, b_array_create, {0});
    SetValue(self, v_array_posicoes, posicoes);
    Set(self, v_n_cartas, kCards);
    for (const auto& p : kPlacements) {
        RValue triple = Call(self, other, b_array_create, {0});
        for (double v : p) Call(self, other, b_array_push, {triple, v});
        Call(self, other, b_array_push, {posicoes, triple});
    }
    CallFn(self, other, &distribui_cartas, {Get(self, v_n_cartas), posicoes});
}

void obj_tela_calango_carta_slot_create(CInstance* self, CInstance* other)
{
    const RValue nome = CallFn(self, other, &conteudo_cartas_get_nome, {Get(self, v_id_carta)});
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {k::distribuida, nome})});
}

void obj_tela_calango_botao_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_tipo, 0);
}

void obj_tela_calango_botao_create(CInstance* self, CInstance* other)
{
    if (IsExit(self)) CallFn(self, other, &texture_size_init, {k::sair});
}

// The exit button keeps to the view's top right as the camera moves.
void obj_tela_calango_botao_step(CInstance* self, CInstance*)
{
    if (!IsExit(self)) return;
    Set(self, v_x, GetGlobalReal(cam_x) + kExitDx);
    Set(self, v_y, GetGlobalReal(cam_y) + kExitDy);
}

void obj_tela_calango_botao_tap(CInstance* self, CInstance* other)
{
    if (IsExit(self)) Call(self, other, b_room_goto, {int(rooms::rm_acampamento)});
}

RValue& global_scr_tela_calango(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_distribui_cartas, &distribui_cartas);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
