// The shared global state: platform and interaction flags, the current map and difficulty with the
// difficulty effects, and the camp characters' status and names.
#include "game/core/Globals.h"

#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "runner/value/ValueConvert.h"

namespace game {

Global is_desktop("is_desktop"), is_mobile_device("is_mobile_device"), player_interacted("player_interacted");
Global mapa_atual("mapa_atual"), dificuldade_atual("dificuldade_atual"), dificuldades_efeitos("dificuldades_efeitos");
Global status_npc("status_npc");

namespace {

Global g_npc_get_status("npc_get_status"), g_npc_get_name_from_enum("npc_get_name_from_enum");
Global g_npc_add_ao_acampamento("npc_add_ao_acampamento");
Builtin fn_array_create("array_create"), fn_show_debug_message("show_debug_message"), fn_string("string");
Builtin fn_string_concat("string_concat");

namespace k {
const Const armeira{"ARMEIRA"}, benzedeira{"BENZEDEIRA"}, cordelista{"CORDELISTA"}, calango{"CALANGO"};
const Const cartomante{"CARTOMANTE"};
const Const sem_npc{"Erro: Sem NPC no valor de enum: "}, unknown{"UNKNOWN_NPC_"};
}  // namespace k

// Rows by difficulty: enemy strength, card price, player max life, currency gain.
constexpr double kEfeitos[4][4] = {{0.8, 0.85, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0}, {1.05, 1.0, 0.9, 1.05}, {1.15, 1.0, 0.8, 1.1}};

}  // namespace

RValue& npc_get_status(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    // Read as a unit's status_npc[n] reads it: n converted as an array index is (undefined is the
    // index conversion's error), and a number past the five characters is the index error.
    const RValue all = GetGlobal(status_npc);
    result = CheckedElement(all, RValue_ToInt32(&Param(argc, args, 0)));
    return result;
}

RValue& npc_get_name_from_enum(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& n = Param(argc, args, 0);
    static const Const* const names[] = {&k::armeira, &k::benzedeira, &k::cordelista, &k::calango, &k::cartomante};
    // Compared as the game's code compares numbers: within the runtime's epsilon.
    for (int i = 0; i < 5; ++i)
        if (Equal(n, Arg(i).v)) {
            result = names[i]->v;
            return result;
        }
    RValue text = Call(self, other, fn_string, {n});
    Call(self, other, fn_show_debug_message, {Call(self, other, fn_string_concat, {k::sem_npc, text})});
    result = Call(self, other, fn_string_concat, {k::unknown, text});
    return result;
}

RValue& npc_add_ao_acampamento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const int32_t n = RValue_ToInt32(&Param(argc, args, 0));
    // A number without a character is the index error of the read: nothing joins, nothing is saved.
    const RValue all = GetGlobal(status_npc);
    const RValue status = CheckedElement(all, n);
    // Only a value equal to false is "not joined" (0 in any number kind): the load default 10 and
    // any text count as joined.
    static const Arg no(false);
    if (!Equal(status, no.v)) return result;
    SetGlobalAt(status_npc, n, true);
    // The save script binds save_game when it runs; without it there is nothing to save with.
    RValue save = GetGlobal(g_save_game);
    if (RValue_Kind(&save) != VALUE_OBJECT) return result;
    RValue slot = GetGlobal(saving_atual), undefined, ignored;
    RValue* saveArgs[] = {&slot, &undefined};
    VM_CallMethod(self, other, &ignored, 2, &save, saveArgs);
    return result;
}

RValue& scr_macros_e_globais(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(is_desktop, true);
    SetGlobal(is_mobile_device, false);
    SetGlobal(player_interacted, 0);
    return result;
}

RValue& scr_mapas_e_dificuldade(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(mapa_atual, 0);
    SetGlobal(dificuldade_atual, 1);
    RValue table = Call(self, other, fn_array_create, {4});
    for (int d = 0; d < 4; ++d) {
        RValue row = Call(self, other, fn_array_create, {4});
        for (int e = 0; e < 4; ++e) SetElement(row, e, kEfeitos[d][e]);
        SetElement(table, d, row);
    }
    SetGlobal(dificuldades_efeitos, table);
    return result;
}

RValue& scr_npc(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(status_npc, Call(self, other, fn_array_create, {5, false}));
    BindGlobal(g_npc_get_status, &npc_get_status);
    BindGlobal(g_npc_get_name_from_enum, &npc_get_name_from_enum);
    BindGlobal(g_npc_add_ao_acampamento, &npc_add_ao_acampamento);
    return result;
}

}  // namespace game
