// Equipping a weapon and the players' starting weapons. A weapon in battle is an obj_arma instance
// of one player and one period ("Dia" or "Noite"), filled from its row of the weapons table, filed in
// the backpack's list of that period and unlocked at the gunsmith. The battle set-up equips each
// player's animal-form weapon for the day and its human-form weapon for the night.
#include <string>
#include <unordered_set>

#include "game/battle/Players.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"

namespace game {
namespace arma_equipar_script {

Global g_arma_inicial_humano_set("arma_inicial_humano_set"), g_arma_inicial_animal_set("arma_inicial_animal_set");
Global g_arma_equipar("arma_equipar");
Builtin b_is_string("is_string"), b_real("real"), b_string_digits("string_digits"), b_instance_create_depth("instance_create_depth");
Builtin b_array_push("array_push"), b_show_debug_message("show_debug_message");
Variable v_personagem_id_of("personagem_id");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_player_instance("player_instance"), v_personagem_id("personagem_id");
OwnVariable v_player_n("player_n"), v_arma_id("arma_id"), v_nome("nome"), v_arma_nivel_max("arma_nivel_max");
OwnVariable v_original_id("arma_nivel_max_arma_orginal_id"), v_class_raridade("class_raridade"), v_class("class");
OwnVariable v_relacao_carta_id("relacao_carta_id"), v_spr_carta("spr_carta"), v_spr_planejamento("spr_planejamento");
OwnVariable v_spr_ataque("spr_ataque"), v_funcao_ataque("funcao_ataque"), v_funcao_dano_projetil("funcao_dano_projetil");

namespace k {
const Const dia{"Dia"}, ar000{"AR000"}, ar001{"AR001"}, ar003{"AR003"};
const Const sem_funcao{"arma: nenhuma fun\xC3\xA7\xC3\xA3o registrada com o nome \"{0}\"; usa a padr\xC3\xA3o"};
}  // namespace k

constexpr int32_t kColumnAtaque = 19, kColumnDano = 20;  // the function names' columns of the weapons table

// The names the table gave that hold no function, each warned of once.
std::unordered_set<std::string>& Unregistered()
{
    static std::unordered_set<std::string> names;
    return names;
}

// Stores the function the table's getter found for the weapon in `field`. A name the function table
// lacks gives no function: the weapon keeps the default its Create stored (a stored undefined would
// be called by the weapon's Step or by its projectiles' hits), and the name is reported once.
void StoreFunction(CInstance* weapon, CInstance* other, const OwnVariable& field, CompiledScriptFn getter, const RValue& id,
                   int32_t column)
{
    const RValue fn = CallFn(weapon, other, getter, {id});
    if (RValue_Kind(&fn) == VALUE_OBJECT) {
        SetValue(weapon, field, fn);
        return;
    }
    const RValue* row = ElementAt(GetGlobal(conteudo_armas), ScriptIndex(Real(id)));
    const RValue* name = row ? ElementAt(*row, column) : nullptr;
    const std::string text = name ? Text(*name) : "";
    if (Unregistered().insert(text).second) Call(weapon, other, b_show_debug_message, {k::sem_funcao, text.c_str()});
}

// Element (player as integer) of a starting-weapon list, then the save at once.
void SetStarting(CInstance* self, CInstance* other, const Global& list, int argc, RValue** args)
{
    SetGlobalAt(list, ScriptIndex(Real(Param(argc, args, 0))), Param(argc, args, 1));
    RValue none;
    CallFn(self, other, &save_game, {GetGlobal(saving_atual), none});
}

}  // namespace arma_equipar_script

using namespace arma_equipar_script;

RValue& arma_inicial_humano_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetStarting(self, other, arma_inicial_humano, argc, args);
    return result;
}

RValue& arma_inicial_animal_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetStarting(self, other, arma_inicial_animal, argc, args);
    return result;
}

// arma_equipar(id, period, player, force = false): the new weapon instance, or -4 when the player
// has no free weapon slot and the equip is not forced (nothing made, filed or unlocked).
RValue& arma_equipar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue id = Param(argc, args, 0);
    const RValue& periodo = Param(argc, args, 1);
    const RValue& player = Param(argc, args, 2);
    const RValue& force = Param(argc, args, 3);
    // The flag is read only when no slot is free, and as a truth value ("true", "false" or a
    // number in a text; another text is an error), as the script's test of it reads it.
    if (Real(CallFn(self, other, &mochila_get_n_armas_slots, {player})) <= 0 &&
        (RValue_Kind(&force) == VALUE_UNDEFINED || !RValue_ToBool(&force))) {
        RValue_SetReal(&result, armas::kNoone);
        return result;
    }
    if (CallReal(self, other, b_is_string, {id}) > 0.5) id = Call(self, other, b_real, {Call(self, other, b_string_digits, {id})});
    const RValue weapon = Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_arma)});
    With(self, other, weapon, [&](CInstance* s, CInstance* o) {
        SetValue(s, v_periodo_do_dia, periodo);
        const RValue owner = CallFn(s, o, &player_get_instancia, {player, periodo});
        SetValue(s, v_player_instance, owner);
        // A player without a form for the period owns no character id yet: the default stays.
        if (armas::Exists(s, o, owner)) SetValue(s, v_personagem_id, GetOn(int32_t(Real(owner)), v_personagem_id_of));
        Set(s, v_player_n, player);
        SetValue(s, v_arma_id, CallFn(s, o, &conteudo_armas_get_id, {id}));
        SetValue(s, v_nome, CallFn(s, o, &conteudo_armas_get_nome, {id}));
        SetValue(s, v_arma_nivel_max, CallFn(s, o, &conteudo_armas_get_is_nivel_max, {id}));
        SetValue(s, v_original_id, CallFn(s, o, &conteudo_armas_get_nivel_max_original_id, {id}));
        CallFn(s, o, &arma_update_atributos, {1});
        SetValue(s, v_class_raridade, CallFn(s, o, &conteudo_armas_get_class_raridade, {id}));
        SetValue(s, v_class, CallFn(s, o, &conteudo_armas_get_class, {id}));
        SetValue(s, v_relacao_carta_id, CallFn(s, o, &conteudo_armas_get_relacao_carta_id, {id}));
        SetValue(s, v_spr_carta, CallFn(s, o, &conteudo_armas_get_sprite_carta, {id}));
        SetValue(s, v_spr_planejamento, CallFn(s, o, &conteudo_armas_get_sprite_planejamento, {id}));
        SetValue(s, v_spr_ataque, CallFn(s, o, &conteudo_armas_get_sprite_ataque, {id}));
        StoreFunction(s, o, v_funcao_ataque, &conteudo_armas_get_funcao_ataque, id, kColumnAtaque);
        StoreFunction(s, o, v_funcao_dano_projetil, &conteudo_armas_get_funcao_dano_projetil, id, kColumnDano);
    });
    const int32_t form = Equal(periodo, k::dia) ? 0 : 1;
    const RValue list = ElementOf(ElementOf(GetGlobal(mochila_equipados_armas), ScriptIndex(Real(player))), form);
    Call(self, other, b_array_push, {list, weapon});
    CallFn(self, other, &desbloquear_arma_armeira, {id});
    result = weapon;
    return result;
}

// The starting weapons at game start (player 0's animal form with the sharpened knife), and the
// bindings.
RValue& global_scr_arma_equipar(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (int32_t i = 0; i < 4; ++i) {
        SetGlobalAt(arma_inicial_animal, i, i == 0 ? k::ar003 : k::ar001);
        SetGlobalAt(arma_inicial_humano, i, k::ar000);
    }
    BindGlobal(g_arma_inicial_humano_set, &arma_inicial_humano_set);
    BindGlobal(g_arma_inicial_animal_set, &arma_inicial_animal_set);
    BindGlobal(g_arma_equipar, &arma_equipar);
    return result;
}

}  // namespace game
