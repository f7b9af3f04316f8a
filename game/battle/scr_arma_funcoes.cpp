// The weapon function table: key -> function, the weapons table naming each weapon's attack and
// damage function by key. An attack function runs with the weapon as self and makes the attack's
// projectiles on the "Ataques" layer, one after another by their delays; a damage function runs
// when one of the weapon's projectiles touches an enemy. A damage function does nothing once the
// enemy, the projectile or the weapon is gone, and tests for a critical hit only on an enemy that
// survived the first hit.
#include <iterator>

#include "game/attributes/Attributes.h"
#include "game/battle/Enemies.h"
#include "game/battle/Weapons.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"

namespace game {

Global arma_funcoes("arma_funcoes");

namespace arma_funcoes_script {

Global g_arma_get_funcao("arma_get_funcao");
Builtin b_ds_map_create("ds_map_create"), b_ds_map_set("ds_map_set"), b_ds_map_find_value("ds_map_find_value");
Builtin b_instance_create_layer("instance_create_layer"), b_instance_exists("instance_exists"), b_irandom("irandom");
Builtin b_collision_circle("collision_circle"), b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Builtin b_show_debug_message("show_debug_message"), b_string("string"), b_struct_set("struct_set");
Builtin b_asset_get_index("asset_get_index");
Variable v_id("id"), v_image_angle("image_angle"), v_sprite_index("sprite_index");
Variable v_x_of("x"), v_y_of("y"), v_direcao_olhando("direcao_olhando"), v_x_visual("x_visual"), v_y_visual("y_visual");
OwnVariable v_vida_sofrer_dano("vida_sofrer_dano");
Variable v_sangrar_start("sangrar_start"), v_afastar_start("afastar_start");
OwnVariable v_player_instance_of("player_instance");
Variable v_spr_ataque_of("spr_ataque"), v_ja_ricocheteei_of("ja_ricocheteei");
BuiltinNumber<kRealFieldDirection> v_direction("direction");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
OwnVariable v_player_instance("player_instance"), v_nome("nome"), v_spr_ataque("spr_ataque");
OwnVariable v_instancia_arma("instancia_arma"), v_delay("delay"), v_instancia_player("instancia_player"), v_area("area");
OwnVariable v_som("som"), v_velocidade_por_segundo("velocidade_por_segundo"), v_duracao("duracao");
OwnVariable v_area_de_efeito("area_de_efeito"), v_meu_angulo("meu_angulo"), v_ja_ricocheteei("ja_ricocheteei");

namespace k {
const Const sprite_teste{"spr_arma_projetil_teste"}, ataques{"Ataques"}, instance_player{"instance_player"}, image_angle{"image_angle"};
const Const ataque_arma{"Ataque da arma '{0}'! Pow Pow!"}, n_projeteis{"_n_projeteis_final: {0}"};
const Const sanfona_criado{"Projetil da sanfona foi criado"}, tiro{"Tiro da espingarda numero {0}"};
#define KZ_GAME_WEAPON_KEY(key, fn) const Const key{#key};
KZ_GAME_WEAPON_FUNCTIONS(KZ_GAME_WEAPON_KEY)
#undef KZ_GAME_WEAPON_KEY
}  // namespace k

constexpr double kDelayPasso = 100000, kDelayPeixeira = 200000;
constexpr double kSanfonaPasso = 25, kSanfonaEscala = 700;
constexpr double kEspingardaAbertura = 15, kEspingardaExplosao = 100;
constexpr int kEspingardaTiros = 4;

const int kSonsGarras[] = {sounds::snd_garras_ataque_1, sounds::snd_garras_ataque_2, sounds::snd_garras_ataque_3,
                           sounds::snd_garras_ataque_4};
const int kSonsChinelo[] = {sounds::snd_chinelo_arremesso_1, sounds::snd_chinelo_arremesso_2, sounds::snd_chinelo_arremesso_3,
                            sounds::snd_chinelo_arremesso_4, sounds::snd_chinelo_arremesso_5, sounds::snd_chinelo_arremesso_6};

// A weapon's final value of one attribute for its player.
double Final(CInstance* self, CInstance* other, CompiledScriptFn getter, const RValue& player, const RValue& weapon)
{
    return Real(CallFn(self, other, getter, {player, weapon}));
}

// The count a repeat runs: the count truncated as the runtime turns a number into an integer, none
// below 1; NaN and counts beyond the int range give the runtime's "integer indefinite", which is
// below 1 as well (a plain cast of such a count is undefined).
int32_t Times(double count)
{
    const int32_t times = ScriptIndex(count);
    return times > 0 ? times : 0;
}

RValue NewProjectile(CInstance* self, CInstance* other, double x, double y, int object)
{
    return Call(self, other, b_instance_create_layer, {x, y, k::ataques, object});
}

// The launch fields every attack sets, then the weapon's attack sprite when asked.
void Launch(CInstance* projectile, CInstance* other, const RValue& weapon, double delay, const RValue& player, bool sprite)
{
    SetValue(projectile, v_instancia_arma, weapon);
    Set(projectile, v_delay, delay);
    SetValue(projectile, v_instancia_player, player);
    if (sprite) CallFn(projectile, other, &sprite_peleja_init, {GetOn(int32_t(Real(weapon)), v_spr_ataque_of)});
}

// One of a list of sounds at random, started for the player.
RValue Sound(CInstance* self, CInstance* other, const int* list, int32_t n)
{
    const int32_t i = int32_t(CallReal(self, other, b_irandom, {n - 1}));
    RValue none;
    return CallFn(self, other, &dj_criar_som_player, {list[i], none, none});
}

void DebugLine(CInstance* self, CInstance* other, const Const& format, const Arg& value)
{
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {format, value})});
}

double Visual(CInstance* self, CInstance* other, const RValue& player, const Variable& method)
{
    return Real(armas::CallMember(self, other, player, method));
}

// What every damage function starts with: whether enemy, projectile and weapon all exist (tested in
// that order) and the weapon's player. The damage, a pure reading of the attributes, is worked out
// once, when a damage call first needs it: a projectile resting on an enemy it has hurt calls its
// damage function every step, and such a hit counts no damage. `enemyStands` says that the enemy
// found at the start is still there because nothing has run since that could remove it: a hit
// that could not count calls no damage method (see Damage).
// The three ids are the call's own arguments, which nothing the call runs changes: every contact
// of every projectile makes one of these, so they are not copied. Each is looked up once, by its
// existence test, which also gives the instance its reads reach (`enemyAt`, `weaponAt`): the
// weapon's is read at once, the enemy's only while enemyStands.
struct Hit {
    Hit(int argc, RValue** args) : weapon(Param(argc, args, 0)), enemy(Param(argc, args, 1)), projectile(Param(argc, args, 2)) {}
    const RValue &weapon, &enemy, &projectile;
    RValue player;
    CInstance *enemyAt = nullptr, *weaponAt = nullptr;
    double dano = 0;
    bool danoKnown = false, enemyStands = false;
};
// target.name for a variable of the instance's own, with the instance the target's id reaches
// already found (null: none, or not looked up): GetOnOwn without the second lookup.
const RValue& OwnOf(CInstance* reached, const RValue& target, const OwnVariable& var, RValue& held)
{
    if (const RValue* in = OwnIn(reached, var)) return *in;
    held = GetOn(int32_t(Real(target)), var);
    return held;
}
bool BeginHit(CInstance* self, CInstance* other, Hit& hit)
{
    CInstance* projectileAt;
    if (!armas::Exists(self, other, hit.enemy, &hit.enemyAt) || !armas::Exists(self, other, hit.projectile, &projectileAt) ||
        !armas::Exists(self, other, hit.weapon, &hit.weaponAt))
        return false;
    RValue held;
    hit.player = OwnOf(hit.weaponAt, hit.weapon, v_player_instance_of, held);
    hit.enemyStands = true;
    return true;
}
double Dano(CInstance* self, CInstance* other, Hit& hit)
{
    if (!hit.danoKnown) {
        hit.dano = Final(self, other, &atributo_get_valor_final_de_dano_da_arma, hit.player, hit.weapon);
        hit.danoKnown = true;
    }
    return hit.dano;
}
// The enemy's damage method with `factor` times the hit's damage, and the projectile as the source
// when withSource; whether the damage counted. A hit the enemy's own method would turn away (see
// inimigo_dano_nao_conta) does not count and changes nothing, so that method is not called for it:
// the resting contacts of the projectiles that hurt an enemy once are most of a crowded battle's.
bool Damage(CInstance* self, CInstance* other, Hit& hit, double factor, bool withSource)
{
    // Read in place: nothing writes the enemy's variables before the call copies the method.
    RValue held;
    const RValue& method = hit.enemyStands ? OwnOf(hit.enemyAt, hit.enemy, v_vida_sofrer_dano, held)
                                           : GetOnOwn(int32_t(Real(hit.enemy)), v_vida_sofrer_dano, held);
    bool searched = false;
    if (withSource && inimigo_dano_nao_conta(method, hit.projectile, &searched)) return false;
    hit.enemyStands = false;
    const double dano = Dano(self, other, hit) * factor;
    if (!withSource) return Real(armas::CallMethodValue(self, other, method, {dano})) > 0.5;
    // The enemy's own method whose list was just searched (the damage's working out only reads):
    // the hit is taken without searching it again.
    if (searched) {
        const Arg a0(dano), a1(hit.projectile);
        RValue* args[2] = {const_cast<RValue*>(&a0.v), const_cast<RValue*>(&a1.v)};
        RValue counted;
        if (CallCompiledMethod(self, other, method, counted, 2, args, &inimigo_vida_sofrer_dano_buscado)) return Real(counted) > 0.5;
    }
    return Real(armas::CallMethodValue(self, other, method, {dano, hit.projectile})) > 0.5;
}
// The critical test on an enemy that survived: r = random(1) against the critical chance (drawn
// from the runtime's generator directly: every resting contact draws one). The
// number is drawn whether or not the chance matters (`needed` false: the answer is false), so the
// random sequence is the same either way; the chance, a pure reading of the attributes, is worked
// out only when it matters.
bool Critical(CInstance* self, CInstance* other, const Hit& hit, bool needed = true)
{
    const double r = RandomReal(1);
    return needed && LessEq(r, Final(self, other, &atributo_get_valor_final_de_frequencia_de_criticos, hit.player, hit.weapon));
}
// The shared ending of the sandal, wave and blast: on a survivor, a counted critical hit deals
// `factor` times the damage more without a source (so it always counts). A projectile resting on
// an enemy it has hurt calls this every step with an uncounted hit: no chance is worked out then.
void CriticalExtra(CInstance* self, CInstance* other, Hit& hit, bool counted, double factor)
{
    if ((hit.enemyStands || armas::Exists(self, other, hit.enemy)) && Critical(self, other, hit, counted))
        Damage(self, other, hit, factor, false);
}
// With the enemy as self: the knock-back along the projectile's angle.
void Push(CInstance* self, CInstance* other, const Hit& hit, double speed, double braking)
{
    const double angle = Real(GetOn(int32_t(Real(hit.projectile)), v_image_angle));
    With(self, other, hit.enemy, [&](CInstance* s, CInstance* o) {
        armas::CallMember(s, o, Get(s, v_id), v_afastar_start, {speed, braking, angle, 0, 0});
    });
}

}  // namespace arma_funcoes_script

namespace armas {

RValue CallMethodValue(CInstance* self, CInstance* other, const RValue& method, std::initializer_list<Arg> args)
{
    RValue result;
    if (RValue_Kind(&method) != VALUE_OBJECT) return result;
    RValue* ptrs[8];
    int n = 0;
    for (const Arg& a : args) ptrs[n++] = const_cast<RValue*>(&a.v);
    // A compiled function's method (every weapon's and enemy's) is called where it is held.
    if (CallCompiledMethod(self, other, method, result, n, ptrs)) return result;
    RValue fn = method;
    VM_CallMethod(self, other, &result, n, &fn, ptrs);
    return result;
}

RValue CallMember(CInstance* self, CInstance* other, const RValue& target, const Variable& field, std::initializer_list<Arg> args)
{
    return CallMethodValue(self, other, GetOn(int32_t(Real(target)), field), args);
}

bool Exists(CInstance* self, CInstance* other, const RValue& target)
{
    CInstance* reached;
    return Exists(self, other, target, &reached);
}

bool Exists(CInstance* self, CInstance* other, const RValue& target, CInstance** reached)
{
    *reached = nullptr;
    const uint32_t kind = RValue_Kind(&target);
    if (kind != VALUE_REAL && kind != VALUE_REF && kind != VALUE_INT32 && kind != VALUE_INT64) return false;
    // An instance id (what a hit passes: enemy, projectile, weapon) is answered in place: every
    // contact of every projectile asks this three times.
    if (const int32_t known = InstanceExistsById(target, reached); known >= 0) return known == 1;
    return CallReal(self, other, arma_funcoes_script::b_instance_exists, {target}) > 0.5;
}

}  // namespace armas

using namespace arma_funcoes_script;

// The method stored under a key, or undefined for a key the table lacks.
RValue& arma_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Call(self, other, b_ds_map_find_value, {GetGlobal(arma_funcoes), Param(argc, args, 0)});
    return result;
}

// ---- the test weapon ----

// One projectile of the parent object, parked off the view and flying the player's way at the speed
// of this frame.
RValue& arma_ataque_teste(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    With(self, other, Param(argc, args, 0), [](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id), player = Get(s, v_player_instance);
        double delay = 0;
        for (int32_t i = 0; i < 1; ++i) {
            const double x = GetGlobalReal(cam_x) - GetGlobalReal(xMAX) * 2, y = GetGlobalReal(cam_y) - GetGlobalReal(yMAX) * 2;
            const RValue projectile = NewProjectile(s, o, x, y, objects::obj_arma_projetil_pai);
            const double v = Final(s, o, &atributo_get_valor_final_de_velocidade_dos_projeteis, player, weapon);
            With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                Launch(p, po, weapon, delay, player, false);
                Set(p, v_direction, Real(GetOn(int32_t(Real(player)), v_direcao_olhando)));
                Set(p, v_speed, v / armas::kMicro * GetGlobalReal(delta_time_corrigido));
                Set(p, v_sprite_index, Call(p, po, b_asset_get_index, {k::sprite_teste}));
                Set(p, v_image_angle, GetReal(p, v_direction));
            });
            delay += kDelayPasso;
        }
    });
    return result;
}

// The damage without a source; a critical hit deals it a second time.
RValue& arma_dano_teste(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    Damage(self, other, hit, 1, false);
    if (armas::Exists(self, other, hit.enemy) && Critical(self, other, hit)) Damage(self, other, hit, 1, false);
    return result;
}

// ---- claws ----

// Swipes on the player 0.1 s apart, each with its swipe sound started at once.
RValue& arma_ataque_garras(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    With(self, other, Param(argc, args, 0), [](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id), player = Get(s, v_player_instance);
        const int32_t count = Times(Final(s, o, &atributo_get_valor_final_de_numero_de_projeteis, player, weapon));
        double delay = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t target = int32_t(Real(player));
            const RValue projectile = NewProjectile(s, o, GetRealOn(target, v_x_of), GetRealOn(target, v_y_of), objects::obj_arma_projetil_garras);
            const int32_t index = int32_t(CallReal(s, o, b_irandom, {int32_t(std::size(kSonsGarras)) - 1}));
            const double area = Final(s, o, &atributo_get_valor_final_de_area_dos_ataques, player, weapon);
            With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                Set(p, v_area, area);
                Launch(p, po, weapon, delay, player, true);
                RValue none;
                SetValue(p, v_som, CallFn(p, po, &dj_criar_som_player, {kSonsGarras[index], none, none}));
            });
            delay += kDelayPasso;
        }
    });
    return result;
}

// A counted hit bleeds and pushes the enemy; a critical one bleeds half as long again and pushes
// harder. A critical claw hit deals no extra damage: its second damage call names the same source,
// which the enemy has already recorded.
RValue& arma_dano_garras(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    const double especial = Final(self, other, &atributo_get_valor_final_de_dano_especial_da_arma, hit.player, hit.weapon);
    const double duracao = Final(self, other, &atributo_get_valor_final_de_duracao_dano_especial_das_armas, hit.player, hit.weapon);
    hit.enemyStands = false;  // scripts ran since the enemy was found: its damage method is looked up again
    if (!Damage(self, other, hit, 1, true) || !armas::Exists(self, other, hit.enemy)) return result;
    if (!Critical(self, other, hit)) {
        armas::CallMember(self, other, hit.enemy, v_sangrar_start, {especial, duracao});
        Push(self, other, hit, 500, 0.1);
        return result;
    }
    Damage(self, other, hit, 1, true);
    if (!armas::Exists(self, other, hit.enemy)) return result;
    armas::CallMember(self, other, hit.enemy, v_sangrar_start, {especial, duracao * 1.5});
    Push(self, other, hit, 1000, 0.25);
    return result;
}

// ---- knife ----

// A knife per projectile while an enemy stands within the area of the player, 0.2 s apart; the
// first search that finds none ends the attack.
RValue& arma_ataque_peixeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    With(self, other, Param(argc, args, 0), [](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id), player = Get(s, v_player_instance);
        const int32_t count = Times(Final(s, o, &atributo_get_valor_final_de_numero_de_projeteis, player, weapon));
        double delay = 0;
        for (int32_t i = 0; i < count; ++i) {
            const double x0 = Visual(s, o, player, v_x_visual), y0 = Visual(s, o, player, v_y_visual);
            const double area = Final(s, o, &atributo_get_valor_final_de_area_dos_ataques, player, weapon);
            const RValue target = Call(s, o, b_collision_circle, {x0, y0, area, int(objects::obj_inimigo), true, false});
            if (Real(target) == armas::kNoone) break;
            if (armas::Exists(s, o, target)) {
                const RValue projectile = NewProjectile(s, o, x0, y0, objects::obj_arma_projetil_peixeira);
                const double v = Final(s, o, &atributo_get_valor_final_de_velocidade_dos_projeteis, player, weapon);
                With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                    Launch(p, po, weapon, delay, player, true);
                    Set(p, v_area, area);
                    Set(p, v_velocidade_por_segundo, v);
                });
            }
            delay += kDelayPeixeira;
        }
    });
    return result;
}

// Every call counts (no source); a push, then on a survivor a critical hit deals the damage again.
RValue& arma_dano_peixeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    Damage(self, other, hit, 1, false);
    Push(self, other, hit, 1000, 0.1);
    if (armas::Exists(self, other, hit.enemy) && Critical(self, other, hit)) Damage(self, other, hit, 1, false);
    return result;
}

// ---- sandal ----

// Sandals thrown from the player 0.1 s apart, each with its throw sound started at once.
RValue& arma_ataque_chinelo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue player = GetOn(ScriptIndex(Real(Param(argc, args, 0))), v_player_instance_of);
    With(self, other, Param(argc, args, 0), [&](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id);
        DebugLine(s, o, k::ataque_arma, Get(s, v_nome));
        const double count = Final(s, o, &atributo_get_valor_final_de_numero_de_projeteis, player, weapon);
        DebugLine(s, o, k::n_projeteis, count);
        double delay = 0;
        for (int32_t i = 0; i < Times(count); ++i) {
            const double x = Visual(s, o, player, v_x_visual), y = Visual(s, o, player, v_y_visual);
            const RValue projectile = NewProjectile(s, o, x, y, objects::obj_arma_projetil_chinelo);
            const double area = Final(s, o, &atributo_get_valor_final_de_area_dos_ataques, player, weapon);
            const double duracao = Final(s, o, &atributo_get_valor_final_de_duracao_das_armas, player, weapon);
            const double v = Final(s, o, &atributo_get_valor_final_de_velocidade_dos_projeteis, player, weapon);
            With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                Launch(p, po, weapon, delay, player, true);
                Set(p, v_area, area);
                Set(p, v_duracao, duracao);
                Set(p, v_velocidade_por_segundo, v);
                SetValue(p, v_som, Sound(p, po, kSonsChinelo, int32_t(std::size(kSonsChinelo))));
            });
            delay += kDelayPasso;
        }
    });
    return result;
}

// Once per sandal and enemy until released; the first contact turns the sandal by 45 to 330 degrees
// (even one that did not count, or killed); a counted critical hit adds twice the damage.
RValue& arma_dano_chinelo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    const bool counted = Damage(self, other, hit, 1, true);
    With(self, other, hit.projectile, [&](CInstance* p, CInstance* po) {
        if (Real(Get(p, v_ja_ricocheteei)) > 0.5) return;
        Set(p, v_direction, GetReal(p, v_direction) + 45 + CallReal(p, po, b_irandom, {285}));
        Set(p, v_ja_ricocheteei, true);
    });
    CriticalExtra(self, other, hit, counted, 2);
    return result;
}

// ---- accordion ----

// Waves on a circle of the area's radius around the player, 25 degrees and 0.1 s apart.
RValue& arma_ataque_sanfona(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue player = GetOn(ScriptIndex(Real(Param(argc, args, 0))), v_player_instance_of);
    With(self, other, Param(argc, args, 0), [&](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id);
        DebugLine(s, o, k::ataque_arma, Get(s, v_nome));
        const int32_t count = Times(Final(s, o, &atributo_get_valor_final_de_numero_de_projeteis, player, weapon));
        double angle = 0, delay = 0;
        for (int32_t i = 0; i < count; ++i) {
            const double area = Final(s, o, &atributo_get_valor_final_de_area_dos_ataques, player, weapon);
            const double x = Visual(s, o, player, v_x_visual) + CallReal(s, o, b_lengthdir_x, {area, angle});
            const double y = Visual(s, o, player, v_y_visual) + CallReal(s, o, b_lengthdir_y, {area, angle});
            const RValue projectile = NewProjectile(s, o, x, y, objects::obj_arma_projetil_sanfona);
            Call(s, o, b_show_debug_message, {k::sanfona_criado});
            const double duracao = Final(s, o, &atributo_get_valor_final_de_duracao_das_armas, player, weapon);
            const double v = Final(s, o, &atributo_get_valor_final_de_velocidade_dos_projeteis, player, weapon);
            With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                Set(p, v_area, area / kSanfonaEscala);
                Set(p, v_area_de_efeito, area);
                Launch(p, po, weapon, delay, player, true);
                Set(p, v_duracao, duracao);
                Set(p, v_velocidade_por_segundo, v);
                Set(p, v_meu_angulo, angle);
            });
            delay += kDelayPasso;
            angle += kSanfonaPasso;
        }
    });
    return result;
}

// Once per wave and enemy until released; a counted critical hit deals the damage again.
RValue& arma_dano_sanfona(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    const bool counted = Damage(self, other, hit, 1, true);
    CriticalExtra(self, other, hit, counted, 1);
    return result;
}

// ---- shotgun ----

// Per shot an explosion effect 100 pixels ahead of the player and a fan of four blasts at facing
// -30, -15, 0 and +15 degrees; the blasts of shot k wait k x 0.1 s, their speed fixed from this
// frame's time.
RValue& arma_ataque_espingarda(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    With(self, other, Param(argc, args, 0), [](CInstance* s, CInstance* o) {
        const RValue weapon = Get(s, v_id), player = Get(s, v_player_instance);
        DebugLine(s, o, k::ataque_arma, Get(s, v_nome));
        const int32_t target = int32_t(Real(player));
        const double inicio = Real(GetOn(target, v_direcao_olhando)) - kEspingardaAbertura * 2;
        const double count = Final(s, o, &atributo_get_valor_final_de_numero_de_projeteis, player, weapon);
        double delay = 0;
        for (int32_t i = 0; i < Times(count); ++i) {
            DebugLine(s, o, k::tiro, count);
            const double facing = Real(GetOn(target, v_direcao_olhando));
            const double xv = Visual(s, o, player, v_x_visual), yv = Visual(s, o, player, v_y_visual);
            RValue values;
            VM_NewStruct(&values);
            Call(s, o, b_struct_set, {values, k::instance_player, player});
            Call(s, o, b_struct_set, {values, k::image_angle, facing});
            Call(s, o, b_instance_create_layer,
                 {xv + CallReal(s, o, b_lengthdir_x, {kEspingardaExplosao, facing}), yv + CallReal(s, o, b_lengthdir_y, {kEspingardaExplosao, facing}),
                  k::ataques, int(objects::obj_arma_projetil_espingarda_explosao_aux), values});
            double angle = inicio;
            for (int32_t b = 0; b < kEspingardaTiros; ++b) {
                const double bx = Visual(s, o, player, v_x_visual), by = Visual(s, o, player, v_y_visual);
                const RValue projectile = NewProjectile(s, o, bx, by, objects::obj_arma_projetil_espingarda);
                const double v = Final(s, o, &atributo_get_valor_final_de_velocidade_dos_projeteis, player, weapon);
                const double area = Final(s, o, &atributo_get_valor_final_de_area_dos_ataques, player, weapon);
                const double duracao = Final(s, o, &atributo_get_valor_final_de_duracao_das_armas, player, weapon);
                With(s, o, projectile, [&](CInstance* p, CInstance* po) {
                    Set(p, v_direction, angle);
                    Set(p, v_image_angle, angle);
                    Set(p, v_speed, v / armas::kMicro * GetGlobalReal(delta_time_corrigido));
                    Set(p, v_area, area);
                    Set(p, v_duracao, duracao);
                    Launch(p, po, weapon, delay, player, true);
                });
                angle += kEspingardaAbertura;
            }
            delay += kDelayPasso;
        }
    });
    return result;
}

// Once per blast and enemy; a counted critical hit adds twice the damage. The blast pushes the
// enemy itself.
RValue& arma_dano_espingarda(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Hit hit(argc, args);
    if (!BeginHit(self, other, hit)) return result;
    const bool counted = Damage(self, other, hit, 1, true);
    CriticalExtra(self, other, hit, counted, 2);
    return result;
}

// The table's start-up: the map with its thirteen entries in order, and the lookup's binding.
RValue& global_scr_arma_funcoes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue map = Call(self, other, b_ds_map_create);
    SetGlobal(arma_funcoes, map);
#define KZ_GAME_WEAPON_ENTRY(key, fn) Call(self, other, b_ds_map_set, {map, k::key, Method(&fn)});
    KZ_GAME_WEAPON_FUNCTIONS(KZ_GAME_WEAPON_ENTRY)
#undef KZ_GAME_WEAPON_ENTRY
    BindGlobal(g_arma_get_funcao, &arma_get_funcao);
    return result;
}

}  // namespace game
