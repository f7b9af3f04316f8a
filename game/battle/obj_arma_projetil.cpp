// The weapons' projectiles: the parent object and its five kinds (sandal, knife, claws, shotgun
// blast, accordion wave), and the shotgun's explosion effect. A projectile waits out its delay in
// corrected time (undrawn and harmless; the knife and the blast parked far off the view), then is
// put on its player once and starts: from then on it is drawn and every step it overlaps an enemy
// calls its weapon's damage function. Once a second of steps a projectile that is out of view and
// no longer waiting is destroyed.
//
// The sandal and the wave release each enemy they have left from that enemy's list of projectiles
// that hurt it, so a later contact counts again; the other kinds hurt an enemy once.
#include <cmath>
#include <vector>

#include "game/battle/Enemies.h"
#include "game/battle/Weapons.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"

namespace game {
namespace arma_projetil {

Builtin b_game_get_speed("game_get_speed"), b_instance_destroy("instance_destroy"), b_draw_self("draw_self");
Builtin b_collision_circle("collision_circle"), b_point_distance("point_distance"), b_point_direction("point_direction");
Builtin b_irandom("irandom"), b_place_meeting("place_meeting"), b_audio_is_playing("audio_is_playing");
Builtin b_audio_stop_sound("audio_stop_sound"), b_array_create("array_create"), b_animcurve_get_channel("animcurve_get_channel");
Builtin b_animcurve_channel_evaluate("animcurve_channel_evaluate"), b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Builtin b_round("round");
Builtin b_object_is_ancestor("object_is_ancestor");
Global ram_texture_size("ram_texture_size");
Variable v_id("id"), v_alarm("alarm"), v_current_time("current_time"), v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
Variable v_image_angle("image_angle"), v_image_index("image_index"), v_object_index("object_index");
Variable v_x_visual("x_visual"), v_y_visual("y_visual"), v_direcao_olhando("direcao_olhando"), v_vida("vida");
OwnVariable v_funcao_dano_projetil("funcao_dano_projetil");  // the weapon's own
OwnVariable v_deram_dano("array_instancias_que_deram_dano");  // the enemy's own
Variable v_afastar_start("afastar_start");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldDirection> v_direction("direction");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
// The parent's fields, in its Create's order.
OwnVariable v_delay("delay"), v_instancia_player("instancia_player"), v_inicializou("inicializou"), v_area("area");
OwnVariable v_duracao("duracao"), v_initial_time("initial_time"), v_instancia_arma("instancia_arma");
OwnVariable v_velocidade_por_segundo("velocidade_por_segundo"), v_som_hit("som_hit"), v_som("som");
OwnVariable v_funcao_base("funcao_iniciaizadora_base");
// The kinds' own.
OwnVariable v_array_sons_hit("array_sons_hit"), v_array_sons_length("array_sons_length"), v_alvo("alvo");
OwnVariable v_funcao_chinelo("funcao_iniciaizadora_chinelo"), v_ja_ricocheteei("ja_ricocheteei");
OwnVariable v_dei_dano("dei_dano"), v_funcao_peixeira("funcao_inicializadora_peixeira"), v_funcao_garra("funcao_inicializadora_garra");
OwnVariable v_yscale_1k("yscale_original_1k"), v_yscale_2k("yscale_original_2k");
OwnVariable v_funcao_espingarda("funcao_inicializadora_espingarda"), v_instance_player("instance_player");
OwnVariable v_anim_index("anim_index"), v_anim_index_end("anim_index_end"), v_curva_movimento("curva_movimento");
OwnVariable v_curva_scale("curva_scale"), v_curva_rot("curva_rot"), v_xscale_original("image_xscale_original");
OwnVariable v_yscale_original("image_yscale_original"), v_area_inicial("area_de_efeito_inicial"), v_area_de_efeito("area_de_efeito");
OwnVariable v_meu_angulo("meu_angulo"), v_funcao_sanfona("funcao_inicializadora_sanfona");

namespace k {
const Const mov_x{"mov_x"}, scale{"scale"}, rot{"rot"}, explosao{"spr_peleja_armas_efeitos_espingarda_explosao"};
const Const debug_sanfona{"anim_index: {0} | _value: {1} | _value_curva_scale: {2} | image_xscale: {3} | image_yscale: {4}"};
}  // namespace k

constexpr double kNoone = armas::kNoone, kMicro = armas::kMicro;
constexpr double kParkFactor = 100;           // a parked kind waits this many view sizes off the view's centre
constexpr double kRaioInicial = 30;           // the ring search's first radius
constexpr double kPassoChinelo = 30, kPassoPeixeira = 10;
constexpr double kPeixeiraAreaMax = 1232;     // the knife's area at scale 1
constexpr double kGiro = 16;                  // the sandal's spin per drawn frame, degrees
constexpr int32_t kExcluido = objects::obj_comp_quebravel;  // the enemy child whose hit lists stay
constexpr double kExplosaoDistancia = 100, kExplosaoEscala = 0.2;

// Read in place where the projectile's block holds it: every contact step asks it.
bool Initialised(CInstance* self)
{
    if (const RValue* in = OwnIn(self, v_inicializou)) return Truthy(*in);
    return Truthy(Get(self, v_inicializou));
}
RValue SelfId(CInstance* self) { return IdOf(self, v_id); }

// Calls a method the instance holds in `field` on itself.
void CallOwn(CInstance* self, CInstance* other, const Variable& field)
{
    armas::CallMethodValue(self, other, Get(self, field));
}

void SetAlarm(CInstance* self, CInstance* other)
{
    SetOnAt(int32_t(Real(SelfId(self))), v_alarm, 0, Call(self, other, b_game_get_speed, {0}));
}

// The start of every kind's Step: the countdown while waiting (parked far off the view for the
// kinds that park), then the base and the kind's own initialiser once.
void Preamble(CInstance* self, CInstance* other, bool park, const OwnVariable& initialiser)
{
    const double delay = GetReal(self, v_delay);
    if (delay > 0) {
        Set(self, v_delay, delay - GetGlobalReal(delta_time_corrigido));
        if (park) {
            Set(self, v_x, GetGlobalReal(cam_x) - GetGlobalReal(xMAX) * kParkFactor);
            Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMAX) * kParkFactor);
        }
        return;
    }
    if (Initialised(self)) return;
    CallOwn(self, other, v_funcao_base);
    CallOwn(self, other, initialiser);
}

// The first enemy a circle growing from (x0, y0) touches within half the view's diagonal; a dead
// one ends the search without a target.
RValue RingSearch(CInstance* self, CInstance* other, double x0, double y0, double step)
{
    const double max = CallReal(self, other, b_point_distance, {0, 0, GetGlobalReal(xMEIO), GetGlobalReal(yMEIO)});
    RValue alvo;
    RValue_SetReal(&alvo, kNoone);
    for (double radius = kRaioInicial; radius <= max; radius += step) {
        RValue candidate = Call(self, other, b_collision_circle, {x0, y0, radius, int(objects::obj_inimigo), true, false});
        if (Real(candidate) == kNoone) continue;
        if (LessEq(Real(GetOn(int32_t(Real(candidate)), v_vida)), 0)) RValue_SetReal(&candidate, kNoone);
        return candidate;
    }
    return alvo;
}

// Every enemy (but the excluded kind) the projectile no longer overlaps forgets it was hit by it.
// Only the enemies noted as having counted its hit can hold it: those are visited (as a with over
// the enemies would, active ones alone), and keep their note while they still hold it or could not
// be visited.
void ReleaseHits(CInstance* self, CInstance* other)
{
    const RValue projectile = SelfId(self);
    std::vector<int32_t>* notes = HitNotes_Of(projectile);
    if (!notes || notes->empty()) return;
    // Nothing a visit does counts a hit, so the notes stay as they are until they are written back.
    std::vector<int32_t> kept;
    for (const int32_t enemy : *notes) {
        bool visited = false, holds = false;
        With(self, other, enemy, [&](CInstance* e, CInstance* o) {
            visited = true;
            const double object = ObjectIndexOf(e, v_object_index);
            if (object == kExcluido || (object != int(objects::obj_inimigo) &&
                                        CallReal(e, o, b_object_is_ancestor, {object, int(objects::obj_inimigo)}) < 0.5))
                return;
            // The list read in place: nothing below runs a script until it is handed on.
            const RValue* in = OwnIn(e, v_deram_dano);
            const RValue hits = in ? RValue() : Get(e, v_deram_dano);
            const RValue& list = in ? *in : hits;
            if (!HitListHolds(list, projectile)) return;
            // The place test against the projectile's id is answered without the built-in's call.
            const double ex = GetReal(e, v_x), ey = GetReal(e, v_y);
            const int32_t meets = PlaceMeetingId(e, ex, ey, projectile);
            holds = meets >= 0 ? meets == 1 : CallReal(e, o, b_place_meeting, {ex, ey, projectile}) > 0.5;
            if (!holds) CallFn(e, o, &array_remove, {list, projectile});
        });
        if (holds || !visited) kept.push_back(enemy);
    }
    *notes = std::move(kept);
}

// After a hit: the launch sound stops, and one hit sound of the kind plays at a time. The claws
// draw the sound on every collision step, the sandal only when one starts.
void HitSounds(CInstance* self, CInstance* other, bool drawFirst)
{
    const RValue som = Get(self, v_som);
    if (CallReal(self, other, b_audio_is_playing, {som}) > 0.5) Call(self, other, b_audio_stop_sound, {som});
    const auto draw = [&] { return int32_t(CallReal(self, other, b_irandom, {GetReal(self, v_array_sons_length) - 1})); };
    int32_t i = drawFirst ? draw() : 0;
    if (CallReal(self, other, b_audio_is_playing, {Get(self, v_som_hit)}) > 0.5) return;
    if (!drawFirst) i = draw();
    RValue none;
    SetValue(self, v_som_hit, CallFn(self, other, &dj_criar_som_player, {ElementOf(Get(self, v_array_sons_hit), i), none, none}));
}

// The weapon's damage function, with the weapon as self, on (weapon, enemy, projectile).
void DamageCall(CInstance* self, CInstance* other, const RValue& enemy)
{
    // Every contact step of every projectile makes this call: the projectile's weapon and the
    // weapon's method are read in place (the call copies the method before it runs).
    const RValue* armaIn = OwnIn(self, v_instancia_arma);
    const RValue weapon = armaIn ? *armaIn : Get(self, v_instancia_arma), projectile = SelfId(self);
    With(self, other, weapon, [&](CInstance* w, CInstance* o) {
        const RValue* in = OwnIn(w, v_funcao_dano_projetil);
        RValue held;
        armas::CallMethodValue(w, o, in ? *in : (held = Get(w, v_funcao_dano_projetil)), {weapon, enemy, projectile});
    });
}

double Visual(CInstance* self, CInstance* other, const RValue& player, const Variable& method)
{
    return Real(armas::CallMember(self, other, player, method));
}

RValue SoundList(CInstance* self, CInstance* other, std::initializer_list<int> sounds)
{
    RValue list = Call(self, other, b_array_create, {int(sounds.size()), 0});
    int32_t i = 0;
    for (int s : sounds) StoreElement(list, i++, s);
    return list;
}

double Elapsed(CInstance* self) { return (Real(Get(self, v_current_time)) - GetReal(self, v_initial_time)) / 1000; }

// Frames 0 to 4 repeat while the duration lasts (on the millisecond clock); whether it is over.
// The time is compared with the duration as the runtime compares numbers: a duration worked out
// from the attributes (0.4 x 1.1 is a hair above 0.44) is over when the clock reaches it.
bool LoopWhileLasting(CInstance* self, CInstance* other)
{
    const double elapsed = Elapsed(self), duracao = GetReal(self, v_duracao);
    if (CallReal(self, other, b_round, {Get(self, v_image_index)}) > 4 && Less(elapsed, duracao)) {
        Set(self, v_image_index, 0);
        return false;
    }
    return GreaterEq(elapsed, duracao);
}

}  // namespace arma_projetil

using namespace arma_projetil;

// ---- initialisers (methods bound to the projectile) ----

namespace {

// On the player's visual position, scaled by the area, animating, its start time taken. A battle
// that ends during a step destroys the players before the projectiles still waiting in it have
// started: such a projectile starts where it waited.
RValue& funcao_iniciaizadora_base(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue player = Get(self, v_instancia_player);
    if (armas::Exists(self, other, player)) {
        Set(self, v_x, Visual(self, other, player, v_x_visual));
        Set(self, v_y, Visual(self, other, player, v_y_visual));
    }
    Set(self, v_inicializou, true);
    const double area = GetReal(self, v_area);
    Set(self, v_image_xscale, Real(Get(self, v_image_xscale)) * area);
    Set(self, v_image_yscale, Real(Get(self, v_image_yscale)) * area);
    Set(self, v_image_speed, 1);
    Set(self, v_initial_time, Get(self, v_current_time));
    return result;
}

// Aims once at the nearest living enemy, else a whole-degree direction at random.
RValue& funcao_iniciaizadora_chinelo(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const RValue alvo = RingSearch(self, other, x, y, kPassoChinelo);
    SetValue(self, v_alvo, alvo);
    if (armas::Exists(self, other, alvo)) {
        const double tx = Visual(self, other, alvo, v_x_visual), ty = Visual(self, other, alvo, v_y_visual);
        Set(self, v_direction, CallReal(self, other, b_point_direction, {x, y, tx, ty}));
    } else {
        Set(self, v_direction, CallReal(self, other, b_irandom, {360}));
    }
    return result;
}

// Scaled by the area (1232 is full size), pointed at the nearest living enemy (flipped on the
// lower-left quarter so the blade stays up); without one the knife is gone.
RValue& funcao_inicializadora_peixeira(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double scale = Real(CallFn(self, other, &math_remap, {GetReal(self, v_area), 0, kPeixeiraAreaMax, 0, 1}));
    Set(self, v_image_xscale, scale);
    Set(self, v_image_yscale, scale);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    const RValue alvo = RingSearch(self, other, x, y, kPassoPeixeira);
    SetValue(self, v_alvo, alvo);
    if (Real(alvo) != kNoone) {
        const double tx = Visual(self, other, alvo, v_x_visual), ty = Visual(self, other, alvo, v_y_visual);
        const double angle = CallReal(self, other, b_point_direction, {x, y, tx, ty});
        Set(self, v_image_angle, angle);
        if (GreaterEq(angle, 180) && LessEq(angle, 270)) Set(self, v_image_yscale, -scale);
    } else {
        Call(self, other, b_instance_destroy);
    }
    Set(self, v_image_speed, 1);
    Set(self, v_image_index, 0);
    return result;
}

RValue& funcao_inicializadora_garra(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue player = Get(self, v_instancia_player);
    if (armas::Exists(self, other, player)) Set(self, v_direction, Real(GetOn(int32_t(Real(player)), v_direcao_olhando)));
    Set(self, v_image_speed, 1);
    Set(self, v_image_index, 0);
    const double yscale = Real(Get(self, v_image_yscale));
    Set(self, v_yscale_1k, yscale * 2);
    Set(self, v_yscale_2k, yscale);
    return result;
}

RValue& funcao_inicializadora_espingarda(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_image_speed, 1);
    Set(self, v_image_index, 0);
    return result;
}

RValue& funcao_inicializadora_sanfona(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_xscale_original, Real(Get(self, v_image_xscale)));
    Set(self, v_yscale_original, Real(Get(self, v_image_yscale)));
    Set(self, v_area_inicial, GetReal(self, v_area_de_efeito));
    Set(self, v_image_speed, 1);
    Set(self, v_image_index, 0);
    return result;
}

}  // namespace

// ---- the parent ----

void obj_arma_projetil_pai_create(CInstance* self, CInstance* other)
{
    SetAlarm(self, other);
    Set(self, v_delay, 0);
    Set(self, v_instancia_player, kNoone);
    Set(self, v_inicializou, false);
    Set(self, v_area, 0);
    Set(self, v_duracao, 0);
    Set(self, v_initial_time, 0);
    Set(self, v_instancia_arma, kNoone);
    Set(self, v_velocidade_por_segundo, 0);
    Set(self, v_som_hit, kNoone);
    Set(self, v_image_speed, 0);
    SetValue(self, v_funcao_base, Method(&funcao_iniciaizadora_base, self));
}

// The parent's own instances (the test weapon's) park one view size off the view's centre.
void obj_arma_projetil_pai_step(CInstance* self, CInstance* other)
{
    const double delay = GetReal(self, v_delay);
    if (delay > 0) {
        Set(self, v_delay, delay - GetGlobalReal(delta_time_corrigido));
        Set(self, v_x, GetGlobalReal(cam_x) - GetGlobalReal(xMAX));
        Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMAX));
    } else if (!Initialised(self)) {
        CallOwn(self, other, v_funcao_base);
    }
}

void obj_arma_projetil_pai_alarm_0(CInstance* self, CInstance* other)
{
    RValue none;
    if (!Truthy(CallFn(self, other, &is_instance_in_view, {none})) && GetReal(self, v_delay) <= 0) Call(self, other, b_instance_destroy);
    SetAlarm(self, other);
}

void obj_arma_projetil_pai_collision_inimigo(CInstance* self, CInstance* other)
{
    if (Initialised(self)) DamageCall(self, other, IdOf(other, v_id));
}

void obj_arma_projetil_pai_draw(CInstance* self, CInstance* other)
{
    if (!Initialised(self)) return;
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

void obj_arma_projetil_animation_end(CInstance* self, CInstance* other) { Call(self, other, b_instance_destroy); }

// ---- sandal ----

void obj_arma_projetil_chinelo_create(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_create(self, other);
    SetValue(self, v_array_sons_hit, SoundList(self, other, {sounds::snd_chinelo_hit_1, sounds::snd_chinelo_hit_2, sounds::snd_chinelo_hit_3,
                                                             sounds::snd_chinelo_hit_4}));
    Set(self, v_array_sons_length, 4);
    SetValue(self, v_funcao_chinelo, Method(&funcao_iniciaizadora_chinelo, self));
    Set(self, v_alvo, kNoone);
    Set(self, v_ja_ricocheteei, false);
}

// Flies at its speed per second in corrected time (standing still at a zero step time).
void obj_arma_projetil_chinelo_step(CInstance* self, CInstance* other)
{
    Preamble(self, other, false, v_funcao_chinelo);
    if (!Initialised(self)) return;
    Set(self, v_speed, GetReal(self, v_velocidade_por_segundo) / kMicro * GetGlobalReal(delta_time_corrigido));
    ReleaseHits(self, other);
}

void obj_arma_projetil_chinelo_collision_inimigo(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_collision_inimigo(self, other);
    HitSounds(self, other, false);
}

// The spin comes after the drawing, 16 degrees clockwise per drawn frame, back to 0 past -360: a
// cycle of 24 frames whatever the step time.
void obj_arma_projetil_chinelo_draw(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_draw(self, other);
    const double angle = Real(Get(self, v_image_angle));
    Set(self, v_image_angle, angle < -360 ? 0 : angle - kGiro);
}

// ---- knife ----

void obj_arma_projetil_peixeira_create(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_create(self, other);
    Set(self, v_dei_dano, false);
    Set(self, v_alvo, kNoone);
    SetValue(self, v_funcao_peixeira, Method(&funcao_inicializadora_peixeira, self));
}

// The stab reaches the target once, when the animation passes frame 3, wherever it stands then.
// The frame is compared as the runtime compares numbers: a frame counter that its steps (a rate of
// 0.1 or 1/3 summed in single precision) bring to within the tolerance below 3 has reached it.
void obj_arma_projetil_peixeira_step(CInstance* self, CInstance* other)
{
    Preamble(self, other, true, v_funcao_peixeira);
    if (GreaterEq(Real(Get(self, v_image_index)), 3) && !Truthy(Get(self, v_dei_dano)) && Initialised(self)) {
        const RValue alvo = Get(self, v_alvo);
        if (armas::Exists(self, other, alvo)) DamageCall(self, other, alvo);
        Set(self, v_dei_dano, true);
    }
}

// ---- claws ----

void obj_arma_projetil_garras_create(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_create(self, other);
    SetValue(self, v_array_sons_hit, SoundList(self, other, {sounds::snd_garras_hit_1, sounds::snd_garras_hit_2, sounds::snd_garras_hit_3}));
    Set(self, v_array_sons_length, 3);
    SetValue(self, v_funcao_garra, Method(&funcao_inicializadora_garra, self));
}

// Glued to the player, on the side its mirroring shows, at the vertical scale of the texture size.
void obj_arma_projetil_garras_step(CInstance* self, CInstance* other)
{
    Preamble(self, other, false, v_funcao_garra);
    if (!Initialised(self)) return;
    const RValue player = Get(self, v_instancia_player);
    if (!armas::Exists(self, other, player)) return;
    Set(self, v_x, Visual(self, other, player, v_x_visual));
    Set(self, v_y, Visual(self, other, player, v_y_visual));
    const double direction = Real(GetOn(int32_t(Real(player)), v_image_xscale)) < 0 ? 180 : 0;
    Set(self, v_direction, direction);
    Set(self, v_image_angle, direction);
    const double chosen = GetGlobalReal(ram_texture_size) == 0 ? GetReal(self, v_yscale_1k) : GetReal(self, v_yscale_2k);
    Set(self, v_image_yscale, direction >= 90 && direction < 270 ? -chosen : chosen);
}

void obj_arma_projetil_garras_collision_inimigo(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_collision_inimigo(self, other);
    HitSounds(self, other, true);
}

// ---- shotgun blast and explosion effect ----

void obj_arma_projetil_espingarda_create(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_create(self, other);
    SetValue(self, v_funcao_espingarda, Method(&funcao_inicializadora_espingarda, self));
}

// Flies at its launch speed; loops frames 0 to 4 while its duration lasts, then plays on to its end.
void obj_arma_projetil_espingarda_step(CInstance* self, CInstance* other)
{
    Preamble(self, other, true, v_funcao_espingarda);
    LoopWhileLasting(self, other);
}

// Every step of contact restarts the push along the blast's angle, waiting or not.
void obj_arma_projetil_espingarda_collision_inimigo(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_collision_inimigo(self, other);
    const double angle = Real(Get(self, v_image_angle));
    With(self, other, Get(other, v_id), [&](CInstance* e, CInstance* o) {
        armas::CallMember(e, o, Get(e, v_id), v_afastar_start, {1000, 0.1, angle, 0, 0});
    });
}

// Its player and angle come with its creation; the picture of the texture size, at a fifth.
void obj_arma_projetil_espingarda_explosao_aux_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {k::explosao});
    Set(self, v_image_xscale, Real(Get(self, v_image_xscale)) * kExplosaoEscala);
    Set(self, v_image_yscale, Real(Get(self, v_image_yscale)) * kExplosaoEscala);
}

// Drawn where it stood, then moved 100 pixels ahead of its player's facing: the picture trails the
// player by a frame.
void obj_arma_projetil_espingarda_explosao_aux_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_draw_self);
    const RValue player = Get(self, v_instance_player);
    if (armas::Exists(self, other, player)) {
        const double facing = Real(GetOn(int32_t(Real(player)), v_direcao_olhando));
        Set(self, v_x, Visual(self, other, player, v_x_visual) + CallReal(self, other, b_lengthdir_x, {kExplosaoDistancia, facing}));
        Set(self, v_y, Visual(self, other, player, v_y_visual) + CallReal(self, other, b_lengthdir_y, {kExplosaoDistancia, facing}));
    }
    CallFn(self, other, &texture_size_update);
}

// ---- accordion wave ----

void obj_arma_projetil_sanfona_create(CInstance* self, CInstance* other)
{
    obj_arma_projetil_pai_create(self, other);
    Set(self, v_anim_index, 0);
    Set(self, v_anim_index_end, 100);
    SetValue(self, v_curva_movimento, Call(self, other, b_animcurve_get_channel, {int(curves::ac_coletavel_movimento), k::mov_x}));
    SetValue(self, v_curva_scale, Call(self, other, b_animcurve_get_channel, {int(curves::ac_coletavel_movimento), k::scale}));
    SetValue(self, v_curva_rot, Call(self, other, b_animcurve_get_channel, {int(curves::ac_coletavel_movimento), k::rot}));
    Set(self, v_xscale_original, Real(Get(self, v_image_xscale)));
    Set(self, v_yscale_original, Real(Get(self, v_image_yscale)));
    Set(self, v_area_inicial, 0);
    SetValue(self, v_funcao_sanfona, Method(&funcao_inicializadora_sanfona, self));
}

// Circles the player at its speed in degrees per second while the curves pulse its distance, size
// and turn once per second of corrected time; ends when its duration is over on the millisecond
// clock.
void obj_arma_projetil_sanfona_step(CInstance* self, CInstance* other)
{
    Preamble(self, other, false, v_funcao_sanfona);
    if (!Initialised(self)) return;
    const double dt = GetGlobalReal(delta_time_corrigido);
    const double index = GetReal(self, v_anim_index), end = GetReal(self, v_anim_index_end);
    const double p = index / end;
    auto evaluate = [&](const OwnVariable& channel) {
        return CallReal(self, other, b_animcurve_channel_evaluate, {Get(self, channel), p});
    };
    const double size = evaluate(v_curva_scale);
    const double xscale = GetReal(self, v_xscale_original) * size, yscale = GetReal(self, v_yscale_original) * size;
    Set(self, v_image_xscale, xscale);
    Set(self, v_image_yscale, yscale);
    Set(self, v_image_angle, evaluate(v_curva_rot));
    const double distance = GetReal(self, v_area_inicial) * evaluate(v_curva_movimento);
    Set(self, v_area_de_efeito, distance);
    ShowDebugFormat(k::debug_sanfona, {index, p, size, xscale, yscale});
    Set(self, v_anim_index, index < end ? index + dt / 10000 : 0);
    const RValue player = Get(self, v_instancia_player);
    const double angle = GetReal(self, v_meu_angulo);
    if (armas::Exists(self, other, player)) {
        Set(self, v_x, Visual(self, other, player, v_x_visual) + CallReal(self, other, b_lengthdir_x, {distance, angle}));
        Set(self, v_y, Visual(self, other, player, v_y_visual) + CallReal(self, other, b_lengthdir_y, {distance, angle}));
    }
    Set(self, v_meu_angulo, angle + GetReal(self, v_velocidade_por_segundo) / kMicro * dt);
    if (LoopWhileLasting(self, other)) Call(self, other, b_instance_destroy);
    ReleaseHits(self, other);
}

}  // namespace game
