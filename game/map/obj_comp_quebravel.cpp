// Breakable compartments: closed containers among the scenery that count as enemies, so every hit
// reaches them through the enemies' methods. The first hit of any kind opens one for good and drops
// one collectible from the list of its rarity (or, now and then, of the rarity above); later hits
// find it open and do nothing. The lists per rarity are built once the battle room starts.
//
// A list with no id to draw (no collectible of that rarity, or a compartment row of an unknown
// rarity) opens the compartment without a drop, and is told once.
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {

Global array_raridade_coletaveis("array_raridade_coletaveis");

namespace quebravel {

Builtin b_random_range("random_range"), b_irandom_range("irandom_range"), b_array_create("array_create");
Builtin b_show_debug_message_ext("show_debug_message_ext"), b_draw_self("draw_self");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_QUEBRAVEL(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Variable v_id("id"), v_bbox_left("bbox_left"), v_bbox_right("bbox_right"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
// The Create's declarations, in its order.
OwnVariable v_chance_raridade("chance_raridade"), v_chance_lendario("chance_lendario"), v_chance_epico("chance_epico");
OwnVariable v_chance_raro("chance_raro"), v_chance_maior("chance_raridade_maior"), v_id_comp("id_comp_quebravel");
OwnVariable v_nome("nome"), v_raridade("raridade"), v_aberto("compartimento_aberto"), v_abrindo("estou_abrindo");
OwnVariable v_meus_coletaveis("meus_coletaveis"), v_sprite_abrindo("sprite_abrindo"), v_sprite_fechado("sprite_fechado");
OwnVariable v_sprite_aberto("sprite_aberto"), v_efeito_congelar("efeito_congelar"), v_vida("vida");
// The enemies' methods, in the order of their definition.
OwnVariable v_x_visual("x_visual"), v_y_visual("y_visual"), v_afastar_inicio_turno("afastar_inicio_turno");
OwnVariable v_vida_add("vida_add"), v_vida_get_porcetagem("vida_get_porcetagem"), v_vida_sofrer_dano("vida_sofrer_dano");
OwnVariable v_afastar_start("afastar_start"), v_sangrar_start("sangrar_start");

namespace k {
const Const formato{"Array de coletaveis por raridade = {0}"};
const Const sem_coletavel{"quebrar_compartimento: nenhum coletavel na lista do compartimento; nada foi dropado"};
const Const comum{"Comum"}, raro{"Raro"}, epico{"\xC3\x89pico"}, lendario{"Lend\xC3\xA1rio"};
}  // namespace k

constexpr int32_t kTiers = 4;
constexpr double kDropAbove = 30;
// The collectibles rows no compartment ever holds.
bool Excluded(int32_t row) { return row == 2 || row == 3 || row == 9; }

// The tier of a rarity text, or -1 for any other text.
int32_t TierOf(const RValue& text)
{
    const Const* names[kTiers] = {&k::comum, &k::raro, &k::epico, &k::lendario};
    for (int32_t t = 0; t < kTiers; ++t)
        if (Equal(text, *names[t])) return t;
    return -1;
}

// Opens the compartment the first time only.
void Break(CInstance* self, CInstance* other)
{
    if (Truthy(Get(self, v_aberto))) return;
    Set(self, v_aberto, true);
    CallFn(self, other, &quebrar_compartimento, {Get(self, v_meus_coletaveis)});
}

RValue& Nothing(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

RValue& XVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, (GetReal(self, v_bbox_left) + GetReal(self, v_bbox_right)) / 2);
    return result;
}

RValue& YVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, (GetReal(self, v_bbox_top) + GetReal(self, v_bbox_bottom)) / 2);
    return result;
}

RValue& Percentage(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, 0);
    return result;
}

// Any damage breaks it; the hit never counts as one on an enemy.
RValue& SofrerDano(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Set(self, v_vida, 0);
    Break(self, other);
    RValue_SetBool(&result, false);
    return result;
}

// Knock-back and bleeding break it too.
RValue& Quebrar(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_vida, 0);
    Break(self, other);
    return result;
}

}  // namespace quebravel

using namespace quebravel;

// def_coletaveis_possiveis_por_raridade(): the collectibles rows of each rarity tier, in row order;
// rows 2, 3 and 9 and rows of any other rarity are left out. The rows are written over, not
// cleared.
RValue& def_coletaveis_possiveis_por_raridade(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    RValue tiers = GetGlobal(array_raridade_coletaveis);
    if (RValue_Kind(&tiers) != VALUE_ARRAY) {
        tiers = Call(self, other, b_array_create, {0});
        SetGlobal(array_raridade_coletaveis, tiers);
    }
    int32_t next[kTiers] = {};
    for (int32_t t = 0; t < kTiers; ++t) {
        const RValue* row = ElementAt(tiers, t);
        if (!row || RValue_Kind(row) != VALUE_ARRAY) StoreElement(tiers, t, Call(self, other, b_array_create, {0}));
    }
    const int32_t rows = LengthOf(GetGlobal(conteudo_coletaveis));
    for (int32_t i = 0; i < rows; ++i) {
        if (Excluded(i)) continue;
        const int32_t t = TierOf(CallFn(self, other, &conteudo_coletaveis_get_raridade, {i}));
        if (t >= 0) StoreElement(*ElementAt(tiers, t), next[t]++, i);
    }
    Call(self, other, b_show_debug_message_ext, {k::formato, Call(self, other, b_array_create, {1, tiers})});
    return result;
}

// def_meus_coletaveis_quebravel(raridade, chance): the tier list (shared, not a copy) a compartment of
// that rarity draws from: the next tier's with the given chance (a legendary one stays legendary);
// undefined for an unknown rarity.
RValue& def_meus_coletaveis_quebravel(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double r = CallReal(self, other, b_random_range, {0, 1});
    const int32_t t = TierOf(Param(argc, args, 0));
    if (t < 0) return result;
    const int32_t tier = t < kTiers - 1 && LessEq(r, Real(Param(argc, args, 1))) ? t + 1 : t;
    result = GetGlobalAt(array_raridade_coletaveis, tier);
    return result;
}

// quebrar_compartimento(lista), self the compartment: plays the opening and drops one id of the list
// (each equally likely) 30 px above the compartment.
RValue& quebrar_compartimento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    static bool warned = false;
    RValue_SetUndefined(&result);
    const RValue& lista = Param(argc, args, 0);
    const int32_t n = LengthOf(lista);
    const int32_t i = int32_t(CallReal(self, other, b_irandom_range, {0, n - 1}));
    Set(self, v_abrindo, true);
    CallFn(self, other, &sprite_peleja_set_sprite, {Get(self, v_sprite_abrindo)});
    if (n == 0) {
        map::WarnOnce(self, warned, k::sem_coletavel);
        return result;
    }
    CallFn(self, other, &coletavel_dropar, {GetReal(self, v_x), GetReal(self, v_y) - kDropAbove, *ElementAt(lista, i)});
    return result;
}

RValue& global_scr_configuracao_quebravel(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_QUEBRAVEL(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

// ---- the compartment ----

// Its kind (row of the compartments table) by one roll: 5 % legendary, 5 % epic, 15 % rare, else
// common. The enemies' Create does not run: a compartment has none of an enemy's state.
void obj_comp_quebravel_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &depth_add_instance, {Get(self, v_id)});
    const double r = CallReal(self, other, b_random_range, {0, 1});
    Set(self, v_chance_raridade, r);
    Set(self, v_chance_lendario, 0.05);
    Set(self, v_chance_epico, 0.1);
    Set(self, v_chance_raro, 0.25);
    Set(self, v_chance_maior, 0.15);
    const int32_t kind = LessEq(r, 0.05) ? 3 : LessEq(r, 0.1) ? 2 : LessEq(r, 0.25) ? 1 : 0;
    Set(self, v_id_comp, kind);
    SetValue(self, v_nome, CallFn(self, other, &conteudo_comp_quebraveis_get_nome, {kind}));
    SetValue(self, v_raridade, CallFn(self, other, &conteudo_comp_quebraveis_get_raridade, {kind}));
    Set(self, v_aberto, false);
    Set(self, v_abrindo, false);
    SetValue(self, v_meus_coletaveis,
             CallFn(self, other, &def_meus_coletaveis_quebravel, {Get(self, v_raridade), GetReal(self, v_chance_maior)}));
    SetValue(self, v_sprite_abrindo, CallFn(self, other, &conteudo_comp_quebraveis_get_sprite_abrindo, {kind}));
    SetValue(self, v_sprite_fechado, CallFn(self, other, &conteudo_comp_quebraveis_get_sprite_fechado, {kind}));
    SetValue(self, v_sprite_aberto, CallFn(self, other, &conteudo_comp_quebraveis_get_sprite_aberto, {kind}));
    SetValue(self, v_efeito_congelar, Call(self, other, b_array_create, {2, 0}));
    Set(self, v_vida, 1);
    CallFn(self, other, &sprite_peleja_init, {Get(self, v_sprite_fechado)});
    auto method = [&](const OwnVariable& var, CompiledScriptFn fn) { SetValue(self, var, Method(fn, self)); };
    method(v_x_visual, &XVisual);
    method(v_y_visual, &YVisual);
    method(v_afastar_inicio_turno, &Nothing);
    method(v_vida_add, &Nothing);
    method(v_vida_get_porcetagem, &Percentage);
    method(v_vida_sofrer_dano, &SofrerDano);
    method(v_afastar_start, &Quebrar);
    method(v_sangrar_start, &Quebrar);
}

// A compartment does nothing each step: the enemies' step (behaviour, freezing) is not its own.
void obj_comp_quebravel_step(CInstance*, CInstance*) {}

void obj_comp_quebravel_collision_projetil(CInstance* self, CInstance* other)
{
    if (Truthy(Get(self, v_aberto))) return;
    Set(self, v_vida, 0);
    Break(self, other);
}

void obj_comp_quebravel_collision_piao(CInstance* self, CInstance* other) { obj_comp_quebravel_collision_projetil(self, other); }

// The open sprite once the opening animation has played.
void obj_comp_quebravel_animation_end(CInstance* self, CInstance* other)
{
    if (!Truthy(Get(self, v_abrindo))) return;
    CallFn(self, other, &sprite_peleja_set_sprite, {Get(self, v_sprite_aberto)});
    Set(self, v_abrindo, false);
}

void obj_comp_quebravel_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

void obj_auxiliar_comp_quebravel_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &def_coletaveis_possiveis_por_raridade);
}

}  // namespace game
