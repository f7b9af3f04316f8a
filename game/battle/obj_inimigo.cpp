// Every enemy of a battle: its defaults and the methods weapons, pickups and the time line call
// (damage, healing, knock-back, bleeding, the turn-start push), the per-step effects (knock-back
// motion, bleeding, freezing) before its behaviour, and its drawing (tints, facing the nearest
// player).
//
// A destroyed enemy takes no further hit: its destroy, drop roll and drop happen once, and the Step that
// killed it (by knock-back or bleeding) ends there.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "game/battle/Enemies.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {
namespace inimigo_objeto {

Builtin b_event_inherited("event_inherited"), b_array_create("array_create");
Builtin b_array_push("array_push"), b_array_length("array_length"), b_instance_destroy("instance_destroy");
Builtin b_irandom("irandom"), b_random("random");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y"), b_point_direction("point_direction");
Builtin b_merge_color("merge_color"), b_draw_self("draw_self");
Builtin b_show_debug_message("show_debug_message");
Global ram_texture_size("ram_texture_size");
Variable v_id("id"), v_image_blend("image_blend"), v_sprite_index("sprite_index"), v_image_xscale("image_xscale");
Variable v_bbox_left("bbox_left"), v_bbox_right("bbox_right"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
Variable v_draw_mamona("draw_mamona");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
// The Create's declarations, in its order.
OwnVariable v_inimigo_id("inimigo_id"), v_nome("nome"), v_atributo_vida_max("atributo_vida_max");
OwnVariable v_velocidade("atributo_velocidade_movimento"), v_dano_melee("atributo_dano_por_segundo_melee");
OwnVariable v_dano_projetil("atributo_dano_projetil"), v_recarga_projeteis("atributo_recarga_projeteis");
OwnVariable v_numero_projeteis("atributo_numero_projeteis"), v_duracao("atributo_duracao");
OwnVariable v_velocidade_projeteis("atributo_velocidade_projeteis"), v_tipo_inimigo("tipo_inimigo");
OwnVariable v_mapa_inimigo("mapa_inimigo"), v_is_corpo_a_corpo("is_corpo_a_corpo"), v_is_longa_distancia("is_longa_distancia");
OwnVariable v_sprites_parado("sprites_parado"), v_sprites_atacando("sprites_atacando"), v_sprites_projetil("sprites_projetil");
OwnVariable v_funcao_comportamento("funcao_comportamento"), v_deram_dano("array_instancias_que_deram_dano");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_cooldown_ataque("cooldown_ataque");
OwnVariable v_xscale_1k("xscale_original_1k"), v_xscale_2k("xscale_original_2k");
OwnVariable v_delay_som_max("delay_som_max"), v_delay_som_atual("delay_som_atual"), v_som("som");
OwnVariable v_efeito_congelar("efeito_congelar"), v_x_visual("x_visual"), v_y_visual("y_visual");
OwnVariable v_afastar_inicio_turno("afastar_inicio_turno"), v_vida("vida"), v_vida_add("vida_add");
OwnVariable v_vida_get_porcetagem("vida_get_porcetagem"), v_vida_sofrer_dano("vida_sofrer_dano");
OwnVariable v_mamona("inst_coletavel_mamona_associada"), v_afastar_speed("afastar_speed");
OwnVariable v_afastar_speed_max("afastar_speed_max"), v_afastar_frenagem("afastar_tempo_de_frenagem");
OwnVariable v_afastar_direction("afastar_direction"), v_afastar_direction_add("afastar_direction_add");
OwnVariable v_afastar_dano("afastar_dano"), v_afastar_start("afastar_start"), v_sangrar_duracao("sangrar_duracao");
OwnVariable v_sangrar_dano("sangrar_dano"), v_sangrar_blend("sangrar_blend"), v_sangrar_start("sangrar_start");
OwnVariable v_drop_categoria("atributo_drop_categoria"), v_drop_chance("atributo_drop_chance");

namespace k {
const Const in000{"IN000"}, vazio{""}, funcao_vazia{"Fun\xC3\xA7\xC3\xA3o vazia"}, dia{"Dia"};
}  // namespace k

constexpr double kNoone = -4;
constexpr double kMicro = 1000000;
constexpr double kPararAbaixo = 5;              // knock-back speed under which it stops, px/s
constexpr double kSangrarTaxa = 0.0000024;      // bleeding tint change per microsecond
constexpr double kSangrarBlendMax = 0.5;
constexpr double kBranco = 16777215, kVermelho = 4274122, kAzul = 16711680;

bool Paused() { return GetGlobalReal(in_pause_any) > 0.5; }

// self.var > 0, with its number in *number; false for undefined (an argument left out), which the
// runtime orders against no number. Read in place where the enemy's block holds it, as every
// enemy asks this every step.
bool AboveZero(CInstance* self, const OwnVariable& var, double* number)
{
    RValue held;
    const RValue* in = OwnIn(self, var);
    if (!in) {
        held = Get(self, var);
        in = &held;
    }
    if (RValue_Kind(in) == VALUE_UNDEFINED) return false;
    *number = Real(*in);
    return *number > 0;
}

// 0 on a "Dia" turn, 1 on any other. Every enemy asks it every step: a text period (what the time
// line holds) is compared by its bytes, which is how the runtime compares two texts. The text
// compared last is kept, with a reference of its own: a text record's bytes never change and a held
// record is never freed and reused, so the same record has the same answer, and a turn's period,
// one record for the whole turn, is compared once.
int32_t PeriodIndex()
{
    static RValue seen;
    static int32_t seenIndex = 0;
    const RValue& period = LinhaDoTempo_PeriodoAgora();
    if (RValue_Kind(&period) != VALUE_STRING) return Equal(period, k::dia) ? 0 : 1;
    if (RValue_Kind(&seen) == VALUE_STRING && seen.str == period.str) return seenIndex;
    seenIndex = std::strcmp(Text(period), k::dia.Text()) == 0 ? 0 : 1;
    seen = period;
    return seenIndex;
}

// Calls a method the enemy holds (one of its own, bound to it) with number arguments. A compiled
// method held in the enemy's block (every enemy calls its behaviour every step) is called from
// there; else the method is copied out, read as any variable, and called the general way.
RValue CallOwn(CInstance* self, CInstance* other, const OwnVariable& method, std::initializer_list<Arg> args)
{
    RValue* ptrs[4];
    int n = 0;
    for (const Arg& a : args) ptrs[n++] = const_cast<RValue*>(&a.v);
    const RValue* in = OwnIn(self, method);
    RValue result;
    if (in && CallCompiledMethod(self, other, *in, result, n, ptrs)) return result;
    RValue fn = in ? *in : Get(self, method);
    VM_CallMethod(self, other, &result, n, &fn, ptrs);
    return result;
}

// The freeze time left of the period (efeito_congelar[i]) read in place from the enemy's block, as
// Step and Draw ask it of every enemy; null for a list that is not there or too short, which the
// caller reads as it always did, with its errors.
const RValue* FrozenCell(CInstance* self, int32_t i)
{
    const RValue* in = OwnIn(self, v_efeito_congelar);
    return in ? ElementAt(*in, i) : nullptr;
}

// The hit notes by source id. A source is the id an enemy's hit list compares by value: any number
// within the runtime's tolerance of a whole id is that id.
struct HitNotes {
    std::unordered_map<int32_t, std::vector<int32_t>> bySource;
    size_t sweepAt = 1024;  // the number of sources at which those gone are dropped
} g_hitNotes;

bool SourceKey(const RValue& source, int32_t* key)
{
    const double id = Real(source);
    if (!(id >= 0 && id < 2147483647.0)) return false;
    *key = int32_t(std::lround(id));
    return true;
}

}  // namespace inimigo_objeto

using namespace inimigo_objeto;

void HitNotes_Add(const RValue& source, int32_t enemy)
{
    int32_t key;
    if (!SourceKey(source, &key)) return;
    auto& notes = g_hitNotes.bySource;
    if (notes.size() >= g_hitNotes.sweepAt) {
        std::erase_if(notes, [](const auto& entry) { return !InstanceKnown(entry.first); });
        g_hitNotes.sweepAt = std::max<size_t>(1024, notes.size() * 2);
    }
    notes[key].push_back(enemy);
}

std::vector<int32_t>* HitNotes_Of(const RValue& source)
{
    int32_t key;
    if (!SourceKey(source, &key)) return nullptr;
    const auto found = g_hitNotes.bySource.find(key);
    return found == g_hitNotes.bySource.end() ? nullptr : &found->second;
}

// ---- methods (self is the enemy they are bound to) ----

RValue& inimigo_funcao_vazia(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_show_debug_message, {k::funcao_vazia});
    return result;
}

// The centre of the bounding box, where weapons aim.
RValue& inimigo_x_visual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, (GetReal(self, v_bbox_left) + GetReal(self, v_bbox_right)) / 2);
    return result;
}

RValue& inimigo_y_visual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, (GetReal(self, v_bbox_top) + GetReal(self, v_bbox_bottom)) / 2);
    return result;
}

// At a turn change: straight away from the view's centre by the mean of its half sizes.
RValue& inimigo_afastar_inicio_turno(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const double dir = CallReal(self, other, b_point_direction, {x, y, GetGlobalReal(cam_x), GetGlobalReal(cam_y)});
    const double d = (GetGlobalReal(xMEIO) + GetGlobalReal(yMEIO)) / 2;
    Set(self, v_x, x + CallReal(self, other, b_lengthdir_x, {-d, dir}));
    Set(self, v_y, y + CallReal(self, other, b_lengthdir_y, {-d, dir}));
    return result;
}

RValue& inimigo_vida_add(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Set(self, v_vida, std::fmin(GetReal(self, v_vida) + Real(Param(argc, args, 0)), GetReal(self, v_atributo_vida_max)));
    return result;
}

// The life fraction, 0 for an enemy without maximum life (the bars mix their colour by it).
RValue& inimigo_vida_get_porcetagem(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const double max = GetReal(self, v_atributo_vida_max);
    RValue_SetReal(&result, max == 0 ? 0 : GetReal(self, v_vida) / max);
    return result;
}

// vida_sofrer_dano(dano, origem = noone): false when origem's hit already counted on this enemy or
// the enemy is destroyed already; else the damage is taken (no armour), the enemy dies at life 0 or
// below or by the instant-kill damage, and the result is true. A death destroys the enemy and may
// drop collectible 0 at its place by its drop chance.
namespace inimigo_objeto {
// The method's body; `searched`: the caller has just searched the list for origem and not found it.
RValue& SofrerDano(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args, bool searched)
{
    RValue_SetBool(&result, false);
    if (!InstanceLive(self)) return result;
    RValue origem = Param(argc, args, 1);
    if (RValue_Kind(&origem) == VALUE_UNDEFINED) RValue_SetReal(&origem, kNoone);
    if (Real(origem) != kNoone) {
        // Read and grown in place: every counted hit of a crowded frame passes here, and array_push
        // on the list is this store at its end (the list is the enemy's own: no copy on write).
        RValue held;
        const RValue* own = OwnIn(self, v_deram_dano);
        if (!own) held = Get(self, v_deram_dano);
        const RValue& hits = own ? *own : held;
        if (!searched && HitListHolds(hits, origem)) return result;
        if (RValue_Kind(&hits) == VALUE_ARRAY) {
            StoreElement(hits, LengthOf(hits), origem);
        } else {
            Call(self, other, b_array_push, {hits, origem});
        }
        HitNotes_Add(origem, int32_t(Real(IdOf(self, v_id))));
    }
    const RValue& dano = Param(argc, args, 0);
    const double vida = GetReal(self, v_vida) - Real(dano);
    Set(self, v_vida, vida);
    RValue instantaneo;
    RValue_SetReal(&instantaneo, kDanoMorteInstantanea);
    if (LessEq(vida, 0) || Equal(dano, instantaneo)) {
        Call(self, other, b_instance_destroy);
        // The category drawn here selects nothing yet: the drop is always collectible 0.
        Call(self, other, b_irandom, {CallReal(self, other, b_array_length, {Get(self, v_drop_categoria)}) - 1});
        const double r = CallReal(self, other, b_random, {1});
        if (LessEq(r, GetReal(self, v_drop_chance)))
            CallFn(self, other, &coletavel_dropar, {GetReal(self, v_x), GetReal(self, v_y), 0});
    }
    RValue_SetBool(&result, true);
    return result;
}
}  // namespace inimigo_objeto

RValue& inimigo_vida_sofrer_dano(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return SofrerDano(self, other, result, argc, args, false);
}

RValue& inimigo_vida_sofrer_dano_buscado(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return SofrerDano(self, other, result, argc, args, true);
}

bool inimigo_dano_nao_conta(const RValue& method, const RValue& origem, bool* searched)
{
    if (searched) *searched = false;
    CInstance* enemy;
    if (MethodFunction(method, &enemy) != &inimigo_vida_sofrer_dano || !enemy) return false;
    if (!InstanceLive(enemy)) return true;
    if (RValue_Kind(&origem) == VALUE_UNDEFINED || Real(origem) == kNoone) return false;
    const RValue* hits = OwnIn(enemy, v_deram_dano);
    const bool holds = hits ? HitListHolds(*hits, origem) : HitListHolds(Get(enemy, v_deram_dano), origem);
    if (searched) *searched = !holds;
    return holds;
}

// The values are kept as given: one left out is undefined, which no test of them finds above 0 (a
// push without its turn and damage, or none without a speed).
RValue& inimigo_afastar_start(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetValue(self, v_afastar_speed, Param(argc, args, 0));
    SetValue(self, v_afastar_speed_max, Param(argc, args, 0));
    SetValue(self, v_afastar_frenagem, Param(argc, args, 1));
    SetValue(self, v_afastar_direction, Param(argc, args, 2));
    SetValue(self, v_afastar_direction_add, Param(argc, args, 3));
    SetValue(self, v_afastar_dano, Param(argc, args, 4));
    return result;
}

// A new bleeding replaces the running one; the duration is in seconds.
RValue& inimigo_sangrar_start(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Set(self, v_sangrar_duracao, Real(Param(argc, args, 1)) * kMicro);
    Set(self, v_sangrar_dano, Real(Param(argc, args, 0)));
    return result;
}

// ---- events ----

void obj_inimigo_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    auto emptyArray = [&] { return Call(self, other, b_array_create, {0}); };
    auto method = [&](const OwnVariable& var, CompiledScriptFn fn) { SetValue(self, var, Method(fn, self)); };
    SetValue(self, v_inimigo_id, k::in000);
    SetValue(self, v_nome, k::vazio);
    for (const OwnVariable* v : {&v_atributo_vida_max, &v_velocidade, &v_dano_melee, &v_dano_projetil, &v_recarga_projeteis,
                                 &v_numero_projeteis, &v_duracao, &v_velocidade_projeteis})
        Set(self, *v, 0);
    SetValue(self, v_tipo_inimigo, k::vazio);
    SetValue(self, v_mapa_inimigo, k::vazio);
    Set(self, v_is_corpo_a_corpo, false);
    Set(self, v_is_longa_distancia, false);
    SetValue(self, v_sprites_parado, emptyArray());
    SetValue(self, v_sprites_atacando, emptyArray());
    SetValue(self, v_sprites_projetil, emptyArray());
    SetValue(self, v_funcao_comportamento, Method(&inimigo_funcao_vazia));
    SetValue(self, v_deram_dano, emptyArray());
    SetValue(self, v_periodo_do_dia, k::vazio);
    Set(self, v_cooldown_ataque, 0);
    const double xscale = GetReal(self, v_image_xscale);
    Set(self, v_xscale_1k, xscale * 2);
    Set(self, v_xscale_2k, xscale);
    Set(self, v_delay_som_max, 150);
    Set(self, v_delay_som_atual, 0);
    Set(self, v_som, kNoone);
    SetValue(self, v_efeito_congelar, Call(self, other, b_array_create, {2, 0}));
    method(v_x_visual, &inimigo_x_visual);
    method(v_y_visual, &inimigo_y_visual);
    method(v_afastar_inicio_turno, &inimigo_afastar_inicio_turno);
    Set(self, v_vida, GetReal(self, v_atributo_vida_max));
    method(v_vida_add, &inimigo_vida_add);
    method(v_vida_get_porcetagem, &inimigo_vida_get_porcetagem);
    method(v_vida_sofrer_dano, &inimigo_vida_sofrer_dano);
    Set(self, v_mamona, kNoone);
    for (const OwnVariable* v : {&v_afastar_speed, &v_afastar_speed_max, &v_afastar_frenagem, &v_afastar_direction,
                                 &v_afastar_direction_add, &v_afastar_dano})
        Set(self, *v, 0);
    method(v_afastar_start, &inimigo_afastar_start);
    for (const OwnVariable* v : {&v_sangrar_duracao, &v_sangrar_dano, &v_sangrar_blend}) Set(self, *v, 0);
    method(v_sangrar_start, &inimigo_sangrar_start);
}

void obj_inimigo_step(CInstance* self, CInstance* other)
{
    if (Paused()) {
        Set(self, v_speed, 0);
        return;
    }
    const double dt = GetGlobalReal(delta_time_corrigido);
    double afastar = 0;
    if (AboveZero(self, v_afastar_speed, &afastar)) {
        const double passo = afastar / kMicro * dt, dir = GetReal(self, v_afastar_direction);
        Set(self, v_x, GetReal(self, v_x) + CallReal(self, other, b_lengthdir_x, {passo, dir}));
        Set(self, v_y, GetReal(self, v_y) + CallReal(self, other, b_lengthdir_y, {passo, dir}));
        afastar -= afastar / (GetReal(self, v_afastar_frenagem) * kMicro) * dt;
        if (afastar < kPararAbaixo) afastar = 0;
        Set(self, v_afastar_speed, afastar);
        const double vidaMax = GetReal(self, v_atributo_vida_max);
        double taxa = 0;
        if (AboveZero(self, v_afastar_dano, &taxa)) {
            CallOwn(self, other, v_vida_sofrer_dano, {taxa * vidaMax / kMicro * dt * (afastar / GetReal(self, v_afastar_speed_max))});
            if (!InstanceLive(self)) return;
        }
        double add = 0;
        if (AboveZero(self, v_afastar_direction_add, &add))
            Set(self, v_afastar_direction, GetReal(self, v_afastar_direction) + add * vidaMax / kMicro * dt);
    }
    const double duracao = GetReal(self, v_sangrar_duracao);
    const double blend = GetReal(self, v_sangrar_blend);
    // The bleeding's and the freeze's time left are above 0 as the runtime compares: a time of
    // content seconds that the steps run down to within the tolerance of 0 (4.03 s is a hair over
    // 4030000 microseconds) is over, not good for one more step.
    if (Greater(duracao, 0)) {
        Set(self, v_sangrar_duracao, duracao - dt);
        CallOwn(self, other, v_vida_sofrer_dano, {GetReal(self, v_sangrar_dano) / kMicro * dt});
        Set(self, v_sangrar_blend, std::clamp(blend + kSangrarTaxa * dt, 0.0, kSangrarBlendMax));
        if (!InstanceLive(self)) return;
    } else {
        Set(self, v_sangrar_blend, std::clamp(blend - kSangrarTaxa * dt, 0.0, kSangrarBlendMax));
    }
    const int32_t i = PeriodIndex();
    const RValue* cell = FrozenCell(self, i);
    const double restante = cell ? Real(*cell) : Real(CheckedElement(Get(self, v_efeito_congelar), i));
    if (Greater(restante, 0)) {
        RValue congelar = Get(self, v_efeito_congelar);
        SetElement(congelar, i, restante - dt);
        Set(self, v_speed, 0);
        return;
    }
    CallOwn(self, other, v_funcao_comportamento, {IdOf(self, v_id)});
}

void obj_inimigo_draw(CInstance* self, CInstance* other)
{
    const int32_t i = PeriodIndex();
    const RValue* cell = FrozenCell(self, i);
    if ((cell ? Real(*cell) : Real(GetAt(self, v_efeito_congelar, i))) > 0.5) {
        Set(self, v_image_blend, kAzul);
        Set(self, v_image_speed, 0);
    } else {
        Set(self, v_image_blend, CallReal(self, other, b_merge_color, {kBranco, kVermelho, GetReal(self, v_sangrar_blend)}));
        Set(self, v_image_speed, 1);
    }
    if (GetReal(self, v_sprite_index) != kNoone) CallFn(self, other, &sprite_peleja_update);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const int32_t alvo = int32_t(Real(InstanceNearest(x, y, int(objects::obj_player_peleja))));
    Call(self, other, b_draw_self);
    // Facing, seen from the next frame; with no player to face the scale stays as it is.
    if (alvo != kNoone) {
        const double base = GetGlobalReal(ram_texture_size) == 0 ? GetReal(self, v_xscale_1k) : GetReal(self, v_xscale_2k);
        const double dir = CallReal(self, other, b_point_direction, {x, y, GetRealOn(alvo, v_x), GetRealOn(alvo, v_y)});
        const bool left = GreaterEq(dir, 90) && LessEq(dir, 270);
        Set(self, v_image_xscale, left ? base : -base);
    }
    const RValue mamona = Get(self, v_mamona);
    if (Real(mamona) != kNoone)
        With(self, other, mamona, [](CInstance* s, CInstance* o) {
            RValue fn = Get(s, v_draw_mamona), ignored;
            VM_CallMethod(s, o, &ignored, 0, &fn, nullptr);
        });
}

}  // namespace game
