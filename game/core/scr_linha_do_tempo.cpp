// The battle's time line: 30 turns alternating day and night, each with its event and enemy spawn
// interval; the turn change that hands every player over to the other form and refreshes the battle
// around them; the period questions; and the HUD strip of upcoming turns.
#include <algorithm>
#include <cstdint>

#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {

Global linha_do_tempo("linha_do_tempo"), linha_do_tempo_turno_atual("linha_do_tempo_turno_atual");
Global in_planejamento("in_planejamento"), cronometro_time_atual("cronometro_time_atual");
Global cronometro_proporcao("cronometro_proporcao"), cronometro_duracao_dia_e_noite("cronometro_duracao_dia_e_noite");

namespace linha_do_tempo_detail {

Global g_multiplayer_n_jogadores("multiplayer_n_jogadores"), g_inimigos_por_turno_array("inimigos_por_turno_array");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_LINHA_DO_TEMPO(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_array_create("array_create"), b_array_length("array_length"), b_is_array("is_array");
Builtin b_irandom_range("irandom_range"), b_instance_exists("instance_exists"), b_instance_destroy("instance_destroy");
Builtin b_instance_create_depth("instance_create_depth"), b_instance_activate_object("instance_activate_object");
Builtin b_instance_deactivate_object("instance_deactivate_object"), b_layer_get_id("layer_get_id");
Builtin b_layer_background_get_id("layer_background_get_id"), b_layer_background_blend("layer_background_blend");
Builtin b_struct_set("struct_set"), b_surface_exists("surface_exists"), b_surface_free("surface_free");
Builtin b_surface_create("surface_create"), b_surface_set_target("surface_set_target");
Builtin b_surface_reset_target("surface_reset_target"), b_draw_surface("draw_surface");
Builtin b_draw_self("draw_self"), b_array_resize("array_resize");
Variable v_room("room"), v_x("x"), v_y("y"), v_depth("depth"), v_virar_piao("virar_piao"), v_piao_inst("piao_inst");
Variable v_inst_fumaca("inst_fumaca"), v_index_inimigo("index_inimigo_para_spawnar"), v_minichefe("minichefe_spawnou");
Variable v_len_inimigos("len_inimigos_por_turno_array"), v_funcao_troca_turno("funcao_troca_turno"), v_id("id");
Variable v_trocou_trilha("trocou_trilha_do_turno"), v_update_cell("update_cell_optimization_and_position");
Variable v_afastar("afastar_inicio_turno"), v_array_eventos("array_eventos"), v_faixa_surface("faixa_surface");
Variable v_sprite_faixa("sprite_faixa"), v_sprite_linha("sprite_linha"), v_meu_x_offset("meu_x_offset");

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, vazio{""}, sete_pele{"SetePele"}, mini_chefe{"MiniChefe"};
const Const mini_chefe_diurno{"MiniChefe Diurno"}, mini_chefe_noturno{"MiniChefe Noturno"};
const Const acampamento{"Acampamento"}, planejamento{"Planejamento"}, background{"Background"};
const Const tipo{"tipo"}, meu_x_offset{"meu_x_offset"};
}  // namespace k

RValue Entry(int32_t turn) { return GetGlobalAt(linha_do_tempo, turn); }
// The current turn as an index: truncated, and NaN or a turn outside the int range no entry's index
// (the element read reports it), where a plain cast was undefined.
int32_t Turn() { return ScriptIndex(GetGlobalReal(linha_do_tempo_turno_atual)); }
// A cell of the current turn's entry, read as a unit's linha_do_tempo[turn][cell] reads it: a turn
// past the last entry (or a cell past an entry's end) is the runtime's index error, an entry or a
// time line that is no array its "not an array" error. The questions check nothing of their own.
const RValue& CurrentCell(int32_t cell)
{
    static const RValue none;
    const RValue* line = GlobalIn(linha_do_tempo);
    return CheckedElement(CheckedElement(line ? *line : none, Turn()), cell);
}
bool Planning() { return GetGlobalReal(in_planejamento) > 0.5; }
int32_t Players() { return ScriptIndex(Real(GetGlobal(g_multiplayer_n_jogadores))); }
int32_t IdOf(const RValue& v) { return ScriptIndex(Real(v)); }

RValue Form(CInstance* self, CInstance* other, int32_t slot, const Const& form)
{
    return CallFn(self, other, &player_get_instancia, {slot, form});
}

void Tint(CInstance* self, CInstance* other, double colour)
{
    const RValue layer = Call(self, other, b_layer_get_id, {k::background});
    const RValue element = Call(self, other, b_layer_background_get_id, {layer});
    Call(self, other, b_layer_background_blend, {element, colour});
}

bool Spins(const RValue& form) { return Real(GetOn(IdOf(form), v_virar_piao)) > 0.5; }

// The form of the new period takes over from the other one, in the old form's place; a spinning
// top and its smoke follow their form. The old form's position is read before it is deactivated.
void HandOver(CInstance* self, CInstance* other, const RValue& taking, const RValue& leaving)
{
    const RValue x = GetOn(IdOf(leaving), v_x), y = GetOn(IdOf(leaving), v_y);
    if (Spins(leaving)) {
        const RValue top = GetOn(IdOf(leaving), v_piao_inst);
        Call(self, other, b_instance_deactivate_object, {top});
        Call(self, other, b_instance_deactivate_object, {GetOn(IdOf(top), v_inst_fumaca)});
    }
    if (Spins(taking)) {
        const RValue top = GetOn(IdOf(taking), v_piao_inst);
        const RValue smoke = GetOn(IdOf(top), v_inst_fumaca);
        CallFn(self, other, &depth_add_instance, {top});
        CallFn(self, other, &depth_add_instance, {smoke});
        Call(self, other, b_instance_activate_object, {top});
        Call(self, other, b_instance_activate_object, {smoke});
    }
    CallFn(self, other, &depth_add_instance, {taking});
    Call(self, other, b_instance_activate_object, {taking});
    Call(self, other, b_instance_deactivate_object, {leaving});
    if (IdOf(taking) < 0 || IdOf(leaving) < 0) return;  // a slot without a player
    SetOn(IdOf(taking), v_x, x);
    SetOn(IdOf(taking), v_y, y);
}

}  // namespace linha_do_tempo_detail

using namespace linha_do_tempo_detail;

// A fresh time line: turn i is a day for even i, a night for odd i; the last two turns carry the
// "SetePele" event; the spawn interval falls by 0.075 a turn from 2.5.
RValue& linha_do_tempo_set(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(cronometro_time_atual, 0);
    SetGlobal(linha_do_tempo, Call(self, other, b_array_create, {0}));
    SetGlobal(linha_do_tempo_turno_atual, 0);
    SetGlobal(in_planejamento, false);
    for (int32_t i = 0; i < kTurns; ++i) {
        RValue entry = Call(self, other, b_array_create, {3, 0});
        SetElement(entry, 0, i % 2 == 0 ? k::dia : k::noite);
        SetElement(entry, 1, k::vazio);
        SetGlobalAt(linha_do_tempo, i, entry);
    }
    RValue last = Entry(kTurns - 1), beforeLast = Entry(kTurns - 2);
    SetElement(last, 1, k::sete_pele);
    SetElement(beforeLast, 1, k::sete_pele);
    // A mini-boss pass is drawn but runs with a count of 0: battles carry no mini-boss turn.
    Call(self, other, b_irandom_range, {4, 8});
    double interval = 2.5;
    for (int32_t i = 0; i < kTurns; ++i) {
        RValue entry = Entry(i);
        SetElement(entry, 3, interval);
        interval -= 0.075;
    }
    return result;
}

RValue& linha_do_tempo_start(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(linha_do_tempo_turno_atual, 0);
    SetGlobal(cronometro_time_atual, 0);
    RValue period;
    linha_do_tempo_get_periodo_do_dia_agora(self, other, period, 0, nullptr);
    const bool day = Equal(period, k::dia);
    for (int32_t slot = 0; slot < Players(); ++slot) {
        const RValue taking = Form(self, other, slot, day ? k::dia : k::noite);
        const RValue leaving = Form(self, other, slot, day ? k::noite : k::dia);
        CallFn(self, other, &depth_add_instance, {taking});
        Call(self, other, b_instance_activate_object, {taking});
        Call(self, other, b_instance_deactivate_object, {leaving});
    }
    Tint(self, other, day ? kTintDia : kTintNoite);
    return result;
}

// One turn on, after a planning phase, in the battle room. Past the last turn nothing is read:
// the run flow ends the battle at the end of the last period instead.
RValue& linha_do_tempo_next(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // Moved on as the number it is (a fraction kept, no wrap at the int range's end).
    SetGlobal(linha_do_tempo_turno_atual, GetGlobalReal(linha_do_tempo_turno_atual) + 1);
    const int32_t turn = Turn();
    With(self, other, int(objects::obj_spawn_inimigo_controller), [turn](CInstance* s, CInstance* o) {
        Set(s, v_index_inimigo, 0);
        Set(s, v_minichefe, false);
        const RValue enemies = GetGlobalAt(g_inimigos_por_turno_array, turn);
        const bool listed = CallReal(s, o, b_is_array, {enemies}) > 0.5;
        Set(s, v_len_inimigos, listed ? CallReal(s, o, b_array_length, {enemies}) : 0.0);
    });
    With(self, other, int(objects::obj_modificador), [](CInstance* s, CInstance* o) {
        RValue method = Get(s, v_funcao_troca_turno), id = Get(s, v_id), ignored;
        RValue* args[] = {&id};
        VM_CallMethod(s, o, &ignored, 1, &method, args);
    });
    With(self, other, int(objects::obj_linha_do_tempo), [](CInstance* s, CInstance* o) {
        RValue ignored;
        create_linha_do_tempo_events_hud(s, o, ignored, 0, nullptr);
    });
    With(self, other, int(objects::obj_dj), [](CInstance* s, CInstance*) { Set(s, v_trocou_trilha, false); });
    SetGlobal(cronometro_time_atual, 0);
    RValue period;
    linha_do_tempo_get_periodo_do_dia_agora(self, other, period, 0, nullptr);
    const bool day = Equal(period, k::dia);
    for (int32_t slot = 0; slot < Players(); ++slot) {
        const RValue dayForm = Form(self, other, slot, k::dia), nightForm = Form(self, other, slot, k::noite);
        if (day) HandOver(self, other, dayForm, nightForm);
        else HandOver(self, other, nightForm, dayForm);
    }
    Tint(self, other, day ? kTintDia : kTintNoite);
    With(self, other, int(objects::obj_camera), [](CInstance* s, CInstance* o) { CallFn(s, o, &camera_update); });
    With(self, other, int(objects::obj_depth_controller),
         [](CInstance* s, CInstance* o) { CallFn(s, o, &depth_update_instances_in_view); });
    auto callOwn = [](const Variable& method) {
        return [&method](CInstance* s, CInstance* o) {
            RValue fn = Get(s, method), ignored;
            VM_CallMethod(s, o, &ignored, 0, &fn, nullptr);
        };
    };
    // The map settles at once: the moving objects back into the room, then every cell's update.
    With(self, other, int(objects::obj_geracao_procedural_controller), [](CInstance* s, CInstance* o) { CallFn(s, o, &extend_room); });
    With(self, other, int(objects::obj_geracao_procedural_cell), callOwn(v_update_cell));
    With(self, other, int(objects::obj_arma_projetil_pai), [](CInstance* s, CInstance* o) { Call(s, o, b_instance_destroy); });
    With(self, other, int(objects::obj_inimigo), callOwn(v_afastar));
    return result;
}

const RValue& LinhaDoTempo_PeriodoAgora()
{
    if (Real(GetBuiltinGlobal(v_room)) == int(rooms::rm_acampamento)) return k::acampamento.v;
    if (Planning()) return k::planejamento.v;
    return CurrentCell(0);
}

RValue& linha_do_tempo_get_periodo_do_dia_agora(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    result = LinhaDoTempo_PeriodoAgora();
    return result;
}

RValue& linha_do_tempo_get_cooldown_inimigos_agora(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    if (Planning()) RValue_SetReal(&result, 0);
    else result = CurrentCell(3);
    return result;
}

RValue& linha_do_tempo_get_evento_agora(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    if (Planning()) result = k::vazio.v;
    else result = CurrentCell(1);
    return result;
}

// Up to four icons of the upcoming turns, the current one first. Near the end fewer turns are left:
// the icons of an earlier call past them are destroyed and their slots dropped (left in place, the
// strip would go on showing an icon for a turn past the last one, beside the new icons).
RValue& create_linha_do_tempo_events_hud(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // Counted in 64 bits: near the int range's end turn + 4 would overflow. Past the last turn the
    // count is 0 or below and no icon is made.
    const int64_t turn = Turn();
    const int32_t count = turn + 4 > kTurns ? int32_t(std::max<int64_t>(kTurns - turn, 0)) : 4;
    RValue icons = Get(self, v_array_eventos);
    if (CallReal(self, other, b_is_array, {icons}) < 0.5) {  // a strip whose slots were never filled
        icons = Call(self, other, b_array_create, {0});
        SetValue(self, v_array_eventos, icons);
    }
    const int32_t existing = int32_t(CallReal(self, other, b_array_length, {icons}));
    double offset = 760;
    for (int32_t i = 0; i < count; ++i) {
        const RValue e = Entry(int32_t(turn + i));
        RValue kind = ElementOf(e, 1);
        if (Equal(kind, k::mini_chefe)) kind = Equal(ElementOf(e, 0), k::dia) ? k::mini_chefe_diurno.v : k::mini_chefe_noturno.v;
        if (Equal(kind, k::vazio)) kind = ElementOf(e, 0);
        if (i < existing) {
            const RValue old = ElementOf(icons, i);
            if (CallReal(self, other, b_instance_exists, {old}) > 0.5) Call(self, other, b_instance_destroy, {old});
        }
        RValue record;
        VM_NewStruct(&record);
        Call(self, other, b_struct_set, {record, k::tipo, kind});
        Call(self, other, b_struct_set, {record, k::meu_x_offset, offset});
        SetElement(icons, i,
                   Call(self, other, b_instance_create_depth,
                        {GetReal(self, v_x) + offset, GetReal(self, v_y), GetReal(self, v_depth) - 100,
                         int(objects::obj_linha_do_tempo_evento), record}));
        offset += 120;
    }
    for (int32_t i = count; i < existing; ++i) {
        const RValue old = ElementOf(icons, i);
        if (CallReal(self, other, b_instance_exists, {old}) > 0.5) Call(self, other, b_instance_destroy, {old});
    }
    if (existing > count) {
        Call(self, other, b_array_resize, {icons, count});
        SetValue(self, v_array_eventos, icons);
    }
    return result;
}

// The strip drawn through a surface of its own: its two sprites, then each icon at its offset.
RValue& draw_linha_do_tempo(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue old = Get(self, v_faixa_surface);
    if (CallReal(self, other, b_surface_exists, {old}) > 0.5) Call(self, other, b_surface_free, {old});
    const RValue surface = Call(self, other, b_surface_create, {747, 186});
    Set(self, v_faixa_surface, surface);
    Call(self, other, b_surface_set_target, {surface});
    // The two sprites are sprite sets of the day and the night forms.
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_faixa), 0, 0, 0});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_linha), 0, 0, 0});
    const RValue icons = Get(self, v_array_eventos);
    const int32_t n = int32_t(CallReal(self, other, b_array_length, {icons}));
    for (int32_t i = 0; i < n; ++i)
        With(self, other, ElementOf(icons, i), [](CInstance* s, CInstance* o) {
            Set(s, v_x, GetReal(s, v_meu_x_offset));
            Set(s, v_y, 93);
            Call(s, o, b_draw_self);
            CallFn(s, o, &sprite_peleja_update);
        });
    Call(self, other, b_surface_reset_target);
    Call(self, other, b_draw_surface, {surface, GetReal(self, v_x), GetReal(self, v_y)});
    return result;
}

RValue& global_scr_cronometro_dia_noite(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(cronometro_time_atual, 0);
    RValue shares = Call(self, other, b_array_create, {2, 0.5});
    SetGlobal(cronometro_proporcao, shares);
    SetGlobal(cronometro_duracao_dia_e_noite, 120000000.0);
    return result;
}

RValue& global_scr_linha_do_tempo(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    linha_do_tempo_set(self, other, result, 0, nullptr);
    SetGlobal(in_planejamento, false);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_LINHA_DO_TEMPO(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
