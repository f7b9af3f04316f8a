// The backpack of equipped cards: per player slot and form, the ids of the weapon, passive item,
// good and bad modifier instances in equip order. Counts take both forms together; free slots are
// the player's maximum of the kind (a computed attribute) minus that count, unclamped, so a forced
// equip or a lowered maximum shows as a negative number.
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {

Global mochila_equipados_armas("mochila_equipados_armas"), mochila_equipados_itens("mochila_equipados_itens");
Global mochila_equipados_mod_bons("mochila_equipados_mod_bons"), mochila_equipados_mod_ruins("mochila_equipados_mod_ruins");

namespace equipment {
namespace {

Builtin b_instance_destroy("instance_destroy");

namespace k {
const Const arma{"ARMA"}, item{"ITEM"}, mod{"MOD"};
}

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_MOCHILA(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr int32_t kSlots = 4;

// Both form lists of one player slot, through the runtime's index checks.
int32_t Count(const Global& kind, const RValue& player)
{
    const RValue lists = GetGlobal(kind);
    const RValue& pair = CheckedElement(lists, RValue_ToInt32(&player));
    return LengthOf(CheckedElement(pair, 0)) + LengthOf(CheckedElement(pair, 1));
}

double Free(CInstance* self, CompiledScriptFn maximum, const Global& kind, const RValue& player)
{
    return Real(CallFn(self, nullptr, maximum, {player})) - Count(kind, player);
}

// Every slot of the given kinds gets a fresh pair of empty lists.
void Empty(CInstance* self, std::initializer_list<const Global*> kinds)
{
    for (int32_t p = 0; p < kSlots; ++p)
        for (const Global* kind : kinds) SetGlobalAt(*kind, p, NewPair(self));
}

}  // namespace
}  // namespace equipment

using namespace equipment;

// Destroys the selected kind's instances (their Destroy events run now), then empties the selected
// lists of all four slots. Any selector but "ARMA", "ITEM" and "MOD" selects everything.
RValue& mochila_limpar_equipados(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& tipo = Param(argc, args, 0);
    const int armas = objects::obj_arma, itens = objects::obj_item_passivo, mods = objects::obj_modificador;
    if (Equal(tipo, k::arma)) {
        Call(self, other, b_instance_destroy, {armas});
        Empty(self, {&mochila_equipados_armas});
    } else if (Equal(tipo, k::item)) {
        Call(self, other, b_instance_destroy, {itens});
        Empty(self, {&mochila_equipados_itens});
    } else if (Equal(tipo, k::mod)) {
        Call(self, other, b_instance_destroy, {mods});
        Empty(self, {&mochila_equipados_mod_bons, &mochila_equipados_mod_ruins});
    } else {
        for (int object : {mods, itens, armas}) Call(self, other, b_instance_destroy, {object});
        Empty(self, {&mochila_equipados_armas, &mochila_equipados_itens, &mochila_equipados_mod_bons, &mochila_equipados_mod_ruins});
    }
    return result;
}

#define KZ_GAME_MOCHILA_KIND(kind, maximum)                                                                  \
    RValue& mochila_get_n_##kind##_equipados(CInstance*, CInstance*, RValue& result, int argc, RValue** args) \
    {                                                                                                        \
        RValue_SetReal(&result, Count(mochila_equipados_##kind, Param(argc, args, 0)));                      \
        return result;                                                                                       \
    }                                                                                                        \
    RValue& mochila_get_n_##kind##_slots(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) \
    {                                                                                                        \
        RValue_SetReal(&result, Free(self, &maximum, mochila_equipados_##kind, Param(argc, args, 0)));      \
        return result;                                                                                       \
    }
KZ_GAME_MOCHILA_KIND(armas, atributo_get_valor_final_de_numero_max_armas_equipadas)
KZ_GAME_MOCHILA_KIND(itens, atributo_get_valor_final_de_numero_max_itens_equipadas)
KZ_GAME_MOCHILA_KIND(mod_bons, atributo_get_valor_final_de_numero_max_mod_bons_equipadas)
KZ_GAME_MOCHILA_KIND(mod_ruins, atributo_get_valor_final_de_numero_max_mod_ruins_equipadas)
#undef KZ_GAME_MOCHILA_KIND

// At game start no equipment exists: the clearing only makes the four globals' empty lists.
RValue& global_scr_mochila(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue none;
    RValue* args[] = {&none};
    mochila_limpar_equipados(self, other, result, 1, args);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_MOCHILA(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
