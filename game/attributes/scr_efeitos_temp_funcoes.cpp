// The temporary effects' behaviour table: what an effect does when it starts, in each step while it
// acts and when it ends. Each behaviour takes the effect instance and reads what it needs from it.
// Two effect instances are twins (the same effect for the same player) when their characters and
// effect ids are equal and they are not the same instance; some behaviours act on an older twin.
#include <utility>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/import/Import.h"
#include "runner/value/ValueConvert.h"

namespace game {

Global efeitos_temp_funcoes("efeitos_temp_funcoes");

namespace efeitos_temp_funcoes_file {

Global g_efeito_temp_get_funcao("efeito_temp_get_funcao");
Builtin b_show_debug_message("show_debug_message");
Builtin b_instance_exists("instance_exists"), b_instance_create_layer("instance_create_layer");
Variable v_id("id"), v_x("x"), v_y("y");
OwnVariable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_player_instance("player_instance");
OwnVariable v_efeito_temp_id("efeito_temp_id"), v_timer("timer"), v_duracao("duracao"), v_funcao_final("funcao_final");
OwnVariable v_valor_auxiliar_string_a("valor_auxiliar_string_a"), v_valor_auxiliar_string_b("valor_auxiliar_string_b");
OwnVariable v_valor_auxiliar_real_a("valor_auxiliar_real_a"), v_valor_auxiliar_real_b("valor_auxiliar_real_b");
OwnVariable v_cachaca_ativo("cachaca_ativo"), v_cachaca_desligando("cachaca_desligando"), v_curupira_ativo("curupira_ativo");
OwnVariable v_virar_piao("virar_piao"), v_piao_inst("piao_inst"), v_inst_player("inst_player");
OwnVariable v_efeito_congelar("efeito_congelar"), v_inicializou("inicializou");

namespace k {
const Const ligar_atributo{"LIGAR_ATRIBUTO"}, desligar_atributo{"DESLIGAR_ATRIBUTO"}, ligar_cachaca{"LIGAR_CACHACA"};
const Const update_cachaca{"UPDATE_CACHACA"}, desligar_cachaca{"DESLIGAR_CACHACA"}, ligar_curupira{"LIGAR_PES_CURUPIRA"};
const Const desligar_curupira{"DESLIGAR_PES_CURUPIRA"}, ligar_piao{"LIGAR_PIAO"}, desligar_piao{"DESLIGAR_PIAO"};
const Const ligar_relogio{"LIGAR_RELOGIO"}, update_relogio{"UPDATE_RELOGIO"}, ignore{"IGNORE"};
const Const curupira_ativo{"dentro do curupira ativo"}, ataques{"Ataques"};
const Const inst_fumaca{"inst_fumaca"}, fim_start{"fim_start"};
}  // namespace k

constexpr double kNoone = -4;

int32_t Id(const RValue& instance) { return RValue_ToInt32(&instance); }
bool ToBool(const RValue& v) { return RValue_ToBool(&v); }

bool Exists(CInstance* self, const Arg& target) { return CallReal(self, nullptr, b_instance_exists, {target}) > 0.5; }

RValue& Nada(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

// Runs body on each twin of efeito in with-iteration order until it returns true.
template <class F>
void ForEachTwin(CInstance* self, const RValue& efeito, F&& body)
{
    const int32_t e = Id(efeito);
    const RValue character = GetOn(e, v_player_instance), effect = GetOn(e, v_efeito_temp_id);
    bool done = false;
    With(self, nullptr, int(objects::obj_efeito_temp), [&](CInstance* s, CInstance*) {
        if (done || Equal(Get(s, v_id), efeito)) return;
        if (Equal(Get(s, v_player_instance), character) && Equal(Get(s, v_efeito_temp_id), effect)) done = body(s);
    });
}

// The effect's attribute pairs: the label converter's type of each text (undefined for the empty
// label) and its value.
struct Pairs {
    RValue player, a, b, valueA, valueB;
    int32_t form;
};
Pairs Read(CInstance* self, const RValue& efeito)
{
    const int32_t e = Id(efeito);
    Pairs p;
    p.player = GetOn(e, v_player_n);
    p.a = CallFn(self, nullptr, &csv_data_to_tipo_de_atributo, {GetOn(e, v_valor_auxiliar_string_a)});
    p.b = CallFn(self, nullptr, &csv_data_to_tipo_de_atributo, {GetOn(e, v_valor_auxiliar_string_b)});
    p.valueA = GetOn(e, v_valor_auxiliar_real_a);
    p.valueB = GetOn(e, v_valor_auxiliar_real_b);
    p.form = equipment::FormOf(GetOn(e, v_periodo_do_dia));
    return p;
}

// "LIGAR_ATRIBUTO": [efeito, value] for each pair that names an attribute, then the slot refolded.
RValue& LigarAtributo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& efeito = Param(argc, args, 0);
    const Pairs p = Read(self, efeito);
    for (const auto& [type, value] : {std::pair{&p.a, &p.valueA}, std::pair{&p.b, &p.valueB}}) {
        if (RValue_Kind(type) == VALUE_UNDEFINED) continue;
        equipment::AppendChange(self, equipment::ChangeList(self, attributes::efeitos_temp, p.player, p.form, *type), efeito, *value);
    }
    CallFn(self, nullptr, &efeitos_temp_atributos_valor_final_update, {p.player});
    return result;
}

// "DESLIGAR_ATRIBUTO": every record equal to [efeito, value] out of each pair's list, compared
// element by element as the items' switch-off does (a value changed since the start finds nothing
// to take out), then the slot refolded.
RValue& DesligarAtributo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& efeito = Param(argc, args, 0);
    const Pairs p = Read(self, efeito);
    const RValue lists = GetGlobal(*attributes::g_lists[attributes::efeitos_temp]);
    const RValue& forms = CheckedElement(CheckedElement(lists, Id(p.player)), p.form);
    for (const auto& [type, value] : {std::pair{&p.a, &p.valueA}, std::pair{&p.b, &p.valueB}}) {
        if (RValue_Kind(type) != VALUE_UNDEFINED) equipment::RemoveChange(self, other, CheckedElement(forms, Id(*type)), efeito, *value);
    }
    CallFn(self, nullptr, &efeitos_temp_atributos_valor_final_update, {p.player});
    return result;
}

// "LIGAR_CACHACA": with the drink effect already on, the oldest running twin is lengthened by its
// own duration instead; else the effect goes on.
RValue& LigarCachaca(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const int cachaca = objects::obj_aux_cachaca;
    if (!Exists(self, cachaca)) return result;
    if (ToBool(GetOn(cachaca, v_cachaca_ativo))) {
        bool lengthened = false;
        ForEachTwin(self, Param(argc, args, 0), [&](CInstance* twin) {
            Set(twin, v_timer, Real(Get(twin, v_timer)) + Real(Get(twin, v_duracao)));
            return lengthened = true;
        });
        if (lengthened) return result;
    }
    SetOn(cachaca, v_cachaca_ativo, true);
    return result;
}

RValue& UpdateCachaca(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Exists(self, int(objects::obj_aux_cachaca))) SetOn(objects::obj_aux_cachaca, v_cachaca_ativo, true);
    return result;
}

RValue& DesligarCachaca(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Exists(self, int(objects::obj_aux_cachaca))) SetOn(objects::obj_aux_cachaca, v_cachaca_desligando, true);
    return result;
}

// "LIGAR_PES_CURUPIRA": inverted movement on, and the end of every twin already started made a
// no-op, so only the newest instance's end switches it off. A twin not started yet keeps its end:
// it starts later (two started in one step) and clears the older one's then, where clearing its
// own would leave no end to switch the movement back.
RValue& LigarCurupira(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    if (Exists(self, int(objects::obj_aux_pes_curupira))) SetOn(objects::obj_aux_pes_curupira, v_curupira_ativo, true);
    Call(self, nullptr, b_show_debug_message, {k::curupira_ativo});
    ForEachTwin(self, Param(argc, args, 0), [&](CInstance* twin) {
        if (Truthy(Get(twin, v_inicializou))) SetValue(twin, v_funcao_final, Method(&Nada));
        return false;
    });
    return result;
}

RValue& DesligarCurupira(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Exists(self, int(objects::obj_aux_pes_curupira))) SetOn(objects::obj_aux_pes_curupira, v_curupira_ativo, false);
    return result;
}

// Ends the character's top, when it has one, through its smoke's closing animation.
void EndTop(CInstance* self, int32_t character)
{
    const RValue top = GetOn(character, v_piao_inst);
    if (!Exists(self, top)) return;
    const RValue fumaca = equipment::VariableOf(self, top, k::inst_fumaca);
    if (RValue_Kind(&fumaca) == VALUE_UNDEFINED || !Exists(self, fumaca)) return;
    RValue method = equipment::VariableOf(self, fumaca, k::fim_start);
    if (RValue_Kind(&method) != VALUE_OBJECT) return;
    With(self, nullptr, fumaca, [&](CInstance* s, CInstance* o) {
        RValue ignored;
        VM_CallMethod(s, o, &ignored, 0, &method, nullptr);
    });
}

// "LIGAR_PIAO": a character already spinning with an older twin running keeps that top, whose end
// then no longer ends it. Otherwise a new top at the character, which first ends a top still
// running (it would be left spinning for good once piao_inst no longer names it).
RValue& LigarPiao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& efeito = Param(argc, args, 0);
    const int32_t c = Id(GetOn(Id(efeito), v_player_instance));
    if (ToBool(GetOn(c, v_virar_piao))) {
        bool kept = false;
        ForEachTwin(self, efeito, [&](CInstance* twin) {
            SetValue(twin, v_funcao_final, Method(&Nada));
            return kept = true;
        });
        if (kept) return result;
    }
    EndTop(self, c);
    const RValue top = Call(self, nullptr, b_instance_create_layer,
                            {GetOn(c, v_x), GetOn(c, v_y), k::ataques, int(objects::obj_coletavel_piao)});
    SetOn(Id(top), v_inst_player, c);
    SetOn(c, v_virar_piao, true);
    SetOn(c, v_piao_inst, top);
    return result;
}

RValue& DesligarPiao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const int32_t c = Id(GetOn(Id(Param(argc, args, 0)), v_player_instance));
    EndTop(self, c);
    SetOn(c, v_virar_piao, false);
    SetOn(c, v_piao_inst, kNoone);
    return result;
}

// Every enemy frozen in the effect's period for at least `least` microseconds.
void Freeze(CInstance* self, const RValue& efeito, const OwnVariable& least)
{
    const int32_t e = Id(efeito);
    const int32_t form = equipment::FormOf(GetOn(e, v_periodo_do_dia));
    const RValue time = GetOn(e, least);
    With(self, nullptr, int(objects::obj_inimigo), [&](CInstance* s, CInstance*) {
        const RValue congelar = Get(s, v_efeito_congelar);
        if (Less(CheckedElement(congelar, form), time)) StoreElement(congelar, form, time);
    });
}

RValue& LigarRelogio(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Freeze(self, Param(argc, args, 0), v_duracao);
    return result;
}

RValue& UpdateRelogio(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Freeze(self, Param(argc, args, 0), v_timer);
    return result;
}

}  // namespace efeitos_temp_funcoes_file

using namespace efeitos_temp_funcoes_file;

RValue& efeito_temp_get_funcao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    result = equipment::Lookup(self, efeitos_temp_funcoes, Param(argc, args, 0));
    return result;
}

RValue& global_scr_efeitos_temp_funcoes(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    equipment::NewTable(self, efeitos_temp_funcoes,
                        {{&k::ligar_atributo, &LigarAtributo}, {&k::desligar_atributo, &DesligarAtributo},
                         {&k::ligar_cachaca, &LigarCachaca}, {&k::update_cachaca, &UpdateCachaca},
                         {&k::desligar_cachaca, &DesligarCachaca}, {&k::ligar_curupira, &LigarCurupira},
                         {&k::desligar_curupira, &DesligarCurupira}, {&k::ligar_piao, &LigarPiao},
                         {&k::desligar_piao, &DesligarPiao}, {&k::ligar_relogio, &LigarRelogio},
                         {&k::update_relogio, &UpdateRelogio}, {&k::ignore, &Nada}});
    BindGlobal(g_efeito_temp_get_funcao, &efeito_temp_get_funcao);
    return result;
}

}  // namespace game
