// Collectibles: the drop that turns a row of the collectibles table into a pickup on the map, the
// pickup's automatic collection four times a second while it is in view, `coletar`, which replaces
// the pickup with its flight to the player, and the seven collect functions the flight runs on
// arrival, kept in one map by the name the table gives.
//
// Holes in the tables drop nothing and are told once: a drop id without a row makes no pickup, and
// a row naming no known collect function keeps the pickup's default one (which only logs).
// A pickup in reach of several players in one test goes to the lowest-numbered of them only.
#include <cmath>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Currencies.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"

namespace game {

Global coletaveis_funcoes("coletaveis_funcoes");

namespace coletaveis {

Builtin b_ds_map_create("ds_map_create"), b_ds_map_set("ds_map_set"), b_ds_map_find_value("ds_map_find_value");
Builtin b_show_debug_message("show_debug_message"), b_instance_create_layer("instance_create_layer");
Builtin b_instance_create_depth("instance_create_depth"), b_instance_destroy("instance_destroy");
Builtin b_instance_exists("instance_exists");
Builtin b_event_inherited("event_inherited"), b_draw_self("draw_self"), b_point_distance("point_distance");
Builtin b_game_get_speed("game_get_speed"), b_string_digits("string_digits"), b_real("real"), b_array_length("array_length");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_COLETAVEIS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Variable v_id("id"), v_object_index("object_index"), v_alarm("alarm"), v_depth("depth"), v_sprite_index("sprite_index");
Variable v_image_index("image_index"), v_x_visual("x_visual"), v_y_visual("y_visual"), v_vida_add("vida_add");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
// The collectible's Create declarations, in its order; the flight holds the same names.
OwnVariable v_id_coletavel("id_coletavel"), v_nome("nome"), v_tipo("tipo_de_coletavel"), v_destacar("destacar");
OwnVariable v_valor_real("valor_real"), v_valor_string("valor_string"), v_raridade("raridade");
OwnVariable v_funcao_coleta("funcao_coleta"), v_player_que_coletou("player_que_coletou"), v_sprite_base("sprite_base");
OwnVariable v_sprite_peleja("sprite_peleja"), v_inst_inimigo("inst_inimigo"), v_mamona("inst_coletavel_mamona_associada");

namespace k {
const Const vazio{""}, coleta_padrao{"Coleta padr\xC3\xA3o: Item coletado!"};
const Const sem_linha{"coletavel_dropar: nenhuma linha de COLETAVEIS para o id pedido; nada foi dropado"};
const Const ataques{layers::Ataques}, coletando_destaque{layers::Coletando_Destaque}, coletando{layers::Coletando};
#define KZ_GAME_COLETA_KEY(fn, key) const Const fn{key};
KZ_GAME_COLETA_FUNCOES(KZ_GAME_COLETA_KEY)
#undef KZ_GAME_COLETA_KEY
}  // namespace k

constexpr int kGamespeedFps = 0;
constexpr double kTipoPontosDeBencao = 0;

int32_t SelfId(CInstance* self) { return int32_t(GetReal(self, v_id)); }

// The default collect function of a pickup: it only logs.
RValue& ColetaPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_show_debug_message, {k::coleta_padrao});
    return result;
}

// The flight that arrived (the collect functions' one argument) and what it carries.
int32_t Flight(int argc, RValue** args) { return ScriptIndex(Real(Param(argc, args, 0))); }

// The collecting player's character in the current period's form.
RValue CollectorNow(CInstance* self, CInstance* other, int32_t flight)
{
    return CallFn(self, other, &player_get_instancia, {GetOn(flight, v_player_que_coletou), LinhaDoTempo_PeriodoAgora()});
}

// The temporary effect the flight's text names, for its player in the current period.
void ActivateEffect(CInstance* self, CInstance* other, int32_t flight)
{
    CallFn(self, other, &efeito_temp_ativar,
           {GetOn(flight, v_valor_string), LinhaDoTempo_PeriodoAgora(), GetOn(flight, v_player_que_coletou)});
}

}  // namespace coletaveis

using namespace coletaveis;

// ---- what the map's units share ----

namespace map {

RValue CallMethodValue(CInstance* self, CInstance* other, const RValue& method, std::initializer_list<Arg> args)
{
    RValue fn = method, result;
    RValue* ptrs[8];
    int n = 0;
    for (const Arg& a : args) ptrs[n++] = const_cast<RValue*>(&a.v);
    VM_CallMethod(self, other, &result, n, &fn, ptrs);
    return result;
}

RValue CallHeld(CInstance* self, CInstance* other, const Variable& var, std::initializer_list<Arg> args)
{
    return CallMethodValue(self, other, Get(self, var), args);
}

int32_t FormNow()
{
    static const Const dia{"Dia"};
    return Equal(LinhaDoTempo_PeriodoAgora(), dia) ? 0 : 1;
}

bool Paused() { return Truthy(GetGlobal(in_pause_any)); }

void WarnOnce(CInstance* self, bool& once, const Const& text)
{
    if (once) return;
    once = true;
    Call(self, nullptr, b_show_debug_message, {text});
}

}  // namespace map

// ---- the collect functions (the argument is the arriving flight) ----

RValue& coleta_pontos_bencao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    CallFn(self, other, &pontos_de_bencao_add, {GetOn(Flight(argc, args), v_valor_real)});
    return result;
}

RValue& coleta_reis(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    CallFn(self, other, &reis_add_peleja, {GetOn(Flight(argc, args), v_valor_real)});
    return result;
}

// Heals the collecting player in the current period's form only.
RValue& coleta_comida(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const int32_t flight = Flight(argc, args);
    const RValue player = CollectorNow(self, other, flight);
    const RValue valor = GetOn(flight, v_valor_real);
    With(self, other, player, [&valor](CInstance* s, CInstance* o) { map::CallHeld(s, o, v_vida_add, {valor}); });
    return result;
}

RValue& coleta_piao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    ActivateEffect(self, other, Flight(argc, args));
    return result;
}

// Every collectible on the map, seen or not, flies to the same player.
RValue& coleta_laco_encantado(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue player = GetOn(Flight(argc, args), v_player_que_coletou);
    With(self, other, int(objects::obj_coletavel), [&player](CInstance* s, CInstance* o) { CallFn(s, o, &coletar, {player}); });
    return result;
}

RValue& coleta_relogio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    ActivateEffect(self, other, Flight(argc, args));
    return result;
}

// A castor-bean plant for every enemy but the breakable compartments; an enemy that has one gets
// another, and names the newest.
RValue& coleta_mamona(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    With(self, other, int(objects::obj_inimigo), [](CInstance* s, CInstance* o) {
        if (GetReal(s, v_object_index) == int(objects::obj_comp_quebravel)) return;
        const RValue x = map::CallHeld(s, o, v_x_visual), y = map::CallHeld(s, o, v_y_visual);
        const RValue plant = Call(s, o, b_instance_create_layer, {x, y, k::ataques, int(objects::obj_coletavel_mamona)});
        SetOn(int32_t(Real(plant)), v_inst_inimigo, Get(s, v_id));
        Set(s, v_mamona, plant);
    });
    return result;
}

// coletaveis_get_funcao(nome): the collect function of that name, undefined for an unknown one.
RValue& coletaveis_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Call(self, other, b_ds_map_find_value, {GetGlobal(coletaveis_funcoes), Param(argc, args, 0)});
    return result;
}

RValue& global_scr_coletaveis_funcoes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue map = Call(self, other, b_ds_map_create);
    SetGlobal(coletaveis_funcoes, map);
#define KZ_GAME_COLETA_SET(fn, key) Call(self, other, b_ds_map_set, {map, k::fn, Method(&fn)});
    KZ_GAME_COLETA_FUNCOES(KZ_GAME_COLETA_SET)
#undef KZ_GAME_COLETA_SET
    BindGlobal(g_coletaveis_get_funcao, &coletaveis_get_funcao);
    return result;
}

// ---- collecting ----

// coletar(player), self the collectible: its flight to that player takes its place, carrying its
// data; only a plain collectible (not a descendant) makes the pickup sound.
RValue& coletar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Const& layer = Truthy(Get(self, v_destacar)) ? k::coletando_destaque : k::coletando;
    const int32_t flight = int32_t(CallReal(self, other, b_instance_create_layer,
                                            {GetReal(self, v_x), GetReal(self, v_y), layer, int(objects::obj_coletando_auxiliar)}));
    SetOn(flight, v_sprite_index, Get(self, v_sprite_index));
    SetOn(flight, v_image_index, Get(self, v_image_index));
    SetOn(flight, v_image_speed, GetReal(self, v_image_speed));
    const RValue set = Get(self, v_sprite_peleja);
    With(self, other, flight, [&set](CInstance* s, CInstance* o) { CallFn(s, o, &sprite_peleja_init, {set}); });
    for (const OwnVariable* v : {&v_id_coletavel, &v_nome, &v_tipo, &v_destacar, &v_valor_real, &v_valor_string, &v_raridade,
                                 &v_funcao_coleta})
        SetOn(flight, *v, Get(self, *v));
    SetOn(flight, v_player_que_coletou, Param(argc, args, 0));
    SetOn(flight, v_sprite_base, Get(self, v_sprite_base));
    if (GetReal(self, v_object_index) == int(objects::obj_coletavel))
        CallFn(self, other, &dj_criar_som_player, {int(sounds::snd_coletar), RValue(), RValue()});
    Call(self, other, b_instance_destroy);
    return result;
}

RValue& global_scr_coleta_automatica(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_coletar, &coletar);
    return result;
}

// ---- the drop ----

// coletavel_dropar(x, y, id): a pickup of collectibles row `id` (a textual id counts by its digits)
// at (x, y), at the dropper's depth; the result is the pickup, or noone for an id without a row.
RValue& coletavel_dropar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    static bool warnedRow = false;
    RValue_SetReal(&result, map::kNoone);
    RValue id = Param(argc, args, 2);
    if (RValue_Kind(&id) == VALUE_STRING) id = Call(self, other, b_real, {Call(self, other, b_string_digits, {id})});
    const double row = Real(id);
    if (!(row >= 0 && row < LengthOf(GetGlobal(conteudo_coletaveis))) || row != std::trunc(row)) {
        map::WarnOnce(self, warnedRow, k::sem_linha);
        return result;
    }
    const RValue tipo = CallFn(self, other, &conteudo_coletaveis_get_tipo, {id});
    const int32_t object = Real(tipo) == kTipoPontosDeBencao ? objects::obj_coletavel : objects::obj_coletavel_outro_tipo;
    const RValue pickup = Call(self, other, b_instance_create_depth,
                               {Param(argc, args, 0), Param(argc, args, 1), Get(self, v_depth), object});
    const int32_t p = int32_t(Real(pickup));
    SetOn(p, v_id_coletavel, id);
    SetOn(p, v_nome, CallFn(self, other, &conteudo_coletaveis_get_nome, {id}));
    SetOn(p, v_tipo, tipo);
    SetOn(p, v_destacar, CallFn(self, other, &conteudo_coletaveis_get_is_destaque, {id}));
    SetOn(p, v_valor_real, CallFn(self, other, &conteudo_coletaveis_get_valor_real, {id}));
    SetOn(p, v_valor_string, CallFn(self, other, &conteudo_coletaveis_get_valor_string, {id}));
    SetOn(p, v_raridade, CallFn(self, other, &conteudo_coletaveis_get_raridade, {id}));
    With(self, other, pickup, [&id](CInstance* s, CInstance* o) {
        // A row naming no known collect function keeps the default one.
        const RValue fn = CallFn(s, o, &conteudo_coletaveis_get_funcao_coleta, {id});
        if (RValue_Kind(&fn) != VALUE_UNDEFINED) Set(s, v_funcao_coleta, fn);
    });
    SetOn(p, v_sprite_base, CallFn(self, other, &conteudo_coletaveis_get_sprite_peleja, {id}));
    With(self, other, pickup, [](CInstance* s, CInstance* o) { CallFn(s, o, &sprite_peleja_init, {Get(s, v_sprite_base)}); });
    result = pickup;
    return result;
}

RValue& global_scr_coletavel_dropar(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_coletavel_dropar, &coletavel_dropar);
    return result;
}

// ---- the collectible ----

void obj_coletavel_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    SetOnAt(SelfId(self), v_alarm, 0, 1);
    SetValue(self, v_id_coletavel, k::vazio);
    SetValue(self, v_nome, k::vazio);
    Set(self, v_tipo, -1);
    Set(self, v_destacar, false);
    Set(self, v_valor_real, 0);
    SetValue(self, v_valor_string, k::vazio);
    SetValue(self, v_raridade, k::vazio);
    SetValue(self, v_funcao_coleta, Method(&ColetaPadrao, self));
    Set(self, v_player_que_coletou, 0);
    SetValue(self, v_sprite_base, k::vazio);
}

// The automatic collection: while in view, the first player (in number order) whose character in the
// current period's form is nearer than its collect radius (by more than the scripts' tolerance) takes
// it. Four tests a second.
void obj_coletavel_alarm_0(CInstance* self, CInstance* other)
{
    RValue inView;
    is_instance_in_view(self, other, inView, 0, nullptr);
    if (Truthy(inView)) {
        const int32_t form = map::FormNow(), players = int32_t(GetGlobalReal(multiplayer_n_jogadores));
        const double x = GetReal(self, v_x), y = GetReal(self, v_y);
        for (int32_t i = 0; i < players; ++i) {
            const RValue p = ElementOf(GetGlobalAt(instance_players, i), form);
            if (CallReal(self, other, b_instance_exists, {p}) < 0.5) continue;
            const double raio = Real(CallFn(self, other, &atributo_get_valor_final_de_area_de_coleta, {p}));
            RValue px, py;
            With(self, other, p, [&px, &py](CInstance* s, CInstance* o) {
                px = map::CallHeld(s, o, v_x_visual);
                py = map::CallHeld(s, o, v_y_visual);
            });
            if (Less(CallReal(self, other, b_point_distance, {x, y, px, py}), raio)) {
                SetOnAt(SelfId(self), v_alarm, 0, CallReal(self, other, b_game_get_speed, {kGamespeedFps}) / 4);
                CallFn(self, other, &coletar, {i});
                return;
            }
        }
    }
    SetOnAt(SelfId(self), v_alarm, 0, CallReal(self, other, b_game_get_speed, {kGamespeedFps}) / 4);
}

void obj_coletavel_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

}  // namespace game
