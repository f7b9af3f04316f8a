// The developers' try-out objects. Both remove themselves in their own Create event, so in play
// their key handlers never run; obj_testes still sets up player 0 in the camp before it goes.
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {
namespace {

Builtin b_instance_destroy("instance_destroy"), b_show_debug_message("show_debug_message"), b_string("string");
Builtin b_array_length("array_length"), b_show_debug_log("show_debug_log");
Variable v_room("room");
OwnVariable v_player_n("player_n"), v_idx_modificador("debug_index_modificador_para_testar");
OwnVariable v_idx_item("debug_index_item_para_testar"), v_idx_arma("debug_index_arma_para_testar");
OwnVariable v_player_instance("player_instance"), v_debug_log_ativo("debug_log_ativo");
OwnVariable v_conteudo("conteudo_para_analisar"), v_debug_carta("debug_carta"), v_debug_item("debug_item");
OwnVariable v_debug_arma("debug_arma"), v_debug_modificador("debug_modificador");
Variable v_vida("vida"), v_vida_sofrer_dano("vida_sofrer_dano");

namespace k {
const Const pe000{"PE000"}, acampamento{"Acampamento"};
const Const sel_modificador{"Selecionado modificador {0}"}, sel_item{"Selecionado item {0}"};
const Const modificadores{"------------------------------ Debugando MODIFICADORES ------------------------------"};
const Const itens{"------------------------------ Debugando ITENS ------------------------------"};
const Const armas{"------------------------------ Debugando ARMAS (N\xc3\xa3o funciona ainda) ------------------------------"};
}  // namespace k

const Const* const kBanners[] = {&k::modificadores, &k::itens, &k::armas};

void Print(CInstance* self, const Arg& text) { Call(self, nullptr, b_show_debug_message, {text}); }

// Advances a selected entry up to the table's last one (it never wraps) and names the new entry.
void Advance(CInstance* self, CInstance* other, const OwnVariable& index, const Global& table, const Const& format,
             CompiledScriptFn getName)
{
    const double i = GetReal(self, index);
    if (!(i < CallReal(self, other, b_array_length, {GetGlobal(table)}) - 1)) return;
    Set(self, index, i + 1);
    const RValue name = CallFn(self, other, getName, {i + 1});
    Print(self, Call(self, other, b_string, {format, name}));
}

// The case a handler's switch takes for the content kind: 0, 1 or 2 when the value equals one of
// them (as the game's code compares numbers, within the runtime's epsilon), -1 for any other value.
int32_t ContentCase(CInstance* self)
{
    const RValue value = Get(self, v_conteudo);
    for (int32_t c = 0; c < 3; ++c)
        if (Equal(value, Arg(c).v)) return c;
    return -1;
}

}  // namespace

void obj_testes_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_instance_destroy);
    if (int32_t(GetReal(self, v_room)) == rooms::rm_acampamento) {
        CallFn(self, other, &player_personagem_jogavel_definir, {0, k::pe000});
        CallFn(self, other, &player_criar_instancia, {0, k::acampamento});
    }
    for (const OwnVariable* v : {&v_debug_carta, &v_debug_item, &v_debug_arma, &v_debug_modificador}) Set(self, *v, 0);
}

void obj_testes_nothing(CInstance*, CInstance*) {}

void obj_debugger_create(CInstance* self, CInstance* other)
{
    Set(self, v_player_n, 0);
    Set(self, v_idx_modificador, 0);
    Set(self, v_idx_item, 0);
    Set(self, v_idx_arma, 0);
    const RValue entry = GetGlobalAt(instance_players, ScriptIndex(GetReal(self, v_player_n)));
    SetValue(self, v_player_instance, ElementOf(entry, 0));
    Set(self, v_debug_log_ativo, false);
    Set(self, v_conteudo, 0);
    Call(self, other, b_instance_destroy);
}

void obj_debugger_nothing(CInstance*, CInstance*) {}

// The player takes damage equal to its own life, through its own method.
void obj_debugger_f2(CInstance* self, CInstance*)
{
    const int32_t player = ScriptIndex(Real(Get(self, v_player_instance)));
    RValue method = GetOn(player, v_vida_sofrer_dano), life = GetOn(player, v_vida), ignored;
    RValue* args[] = {&life};
    if (RValue_Kind(&method) == VALUE_OBJECT) VM_CallMethod(self, nullptr, &ignored, 1, &method, args);
}

void obj_debugger_f7(CInstance* self, CInstance* other)
{
    switch (ContentCase(self)) {
    case 0: Advance(self, other, v_idx_modificador, conteudo_modificadores, k::sel_modificador, &conteudo_modificadores_get_nome); break;
    case 1: Advance(self, other, v_idx_item, conteudo_itens, k::sel_item, &conteudo_itens_get_nome); break;
    case 2: Print(self, k::armas); break;
    default: break;
    }
}

void obj_debugger_f8(CInstance* self, CInstance*)
{
    double c = GetReal(self, v_conteudo) + 1;
    if (c > 2) c = 0;
    Set(self, v_conteudo, c);
    // Only the three kinds have a banner: any other value (negative, fractional) prints nothing.
    if (const int32_t kind = ContentCase(self); kind >= 0) Print(self, *kBanners[kind]);
}

void obj_debugger_f12(CInstance* self, CInstance* other)
{
    const bool on = !(GetReal(self, v_debug_log_ativo) > 0.5);
    Set(self, v_debug_log_ativo, on);
    Call(self, other, b_show_debug_log, {on});
}

}  // namespace game
