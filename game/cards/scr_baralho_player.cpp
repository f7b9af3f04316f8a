// The player's deck: the unlocked card rows (kept in the save) and the locked rows sorted by the
// way they can be unlocked (at the card dealer, by a mini-boss, by breaking a prop).
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Saving.h"
#include "game/core/Utilities.h"
#include "game/core/Units.h"

namespace game {

Global cartas_bloqueadas_calango("cartas_bloqueadas_calango"), cartas_bloqueadas_minichefe("cartas_bloqueadas_minichefe");
Global cartas_bloqueadas_quebraveis("cartas_bloqueadas_quebraveis");

namespace baralho {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_contains("array_contains");
Builtin b_string_digits("string_digits"), b_real("real");
Global g_init_baralho("init_baralho"), g_desbloquear_carta("desbloquear_carta");

// The locked lists with the flag that puts a row in each, in the order an unlock leaves them.
struct Locked {
    const Global* list;
    CompiledScriptFn flag;
};
const Locked kLocked[] = {
    {&cartas_bloqueadas_quebraveis, &conteudo_cartas_get_desbloqueio_comp_quebravel},
    {&cartas_bloqueadas_minichefe, &conteudo_cartas_get_desbloqueio_mini_chefe},
    {&cartas_bloqueadas_calango, &conteudo_cartas_get_desbloqueio_calango},
};

bool Flag(CInstance* self, CompiledScriptFn flag, const RValue& row) { return Truthy(CallFn(self, nullptr, flag, {row})); }
bool InDeck(CInstance* self, const RValue& row)
{
    return CallReal(self, nullptr, b_array_contains, {GetGlobal(baralho_player), row}) > 0.5;
}

}  // namespace
}  // namespace baralho

using namespace baralho;

// Appends every locked flagged row to its lists (the lists are not emptied first).
RValue& init_baralho(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t i = 0, n = LengthOf(GetGlobal(conteudo_cartas)); i < n; ++i) {
        RValue row;
        RValue_SetReal(&row, i);
        if (InDeck(self, row)) continue;
        for (int32_t l = 2; l >= 0; --l)  // the dealer's, the mini-boss's, the props'
            if (Flag(self, kLocked[l].flag, row)) Call(self, nullptr, b_array_push, {GetGlobal(*kLocked[l].list), row});
    }
    RValue_SetUndefined(&result);
    return result;
}

// (row or card id): the card leaves every locked list that held it, joins the deck once, and the
// progress is saved at once.
RValue& desbloquear_carta(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue row = Param(argc, args, 0);
    if (RValue_Kind(&row) == VALUE_STRING) row = Call(self, other, b_real, {Call(self, other, b_string_digits, {row})});
    for (const Locked& l : kLocked)
        if (Flag(self, l.flag, row)) CallFn(self, other, &array_remove, {GetGlobal(*l.list), row});
    if (!InDeck(self, row)) Call(self, other, b_array_push, {GetGlobal(baralho_player), row});
    CallFn(self, other, &save_game, {GetGlobal(saving_atual)});
    RValue_SetUndefined(&result);
    return result;
}

void obj_baralho_controller_create(CInstance* self, CInstance* other) { CallFn(self, other, &init_baralho); }
void obj_baralho_controller_nothing(CInstance*, CInstance*) {}

RValue& global_scr_baralho_player(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (const Global* g : {&baralho_player, &cartas_bloqueadas_calango, &cartas_bloqueadas_minichefe, &cartas_bloqueadas_quebraveis})
        SetGlobal(*g, Call(self, nullptr, b_array_create, {0}));
    BindGlobal(g_init_baralho, &init_baralho);
    BindGlobal(g_desbloquear_carta, &desbloquear_carta);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
