// Enemy creation and spawning: the per-turn lists of enemy rows built from the enemies table once
// per battle, the spawn point just outside the camera view, and a new enemy filled from its row.
#include "game/battle/Enemies.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {

Global inimigos_por_turno_array("inimigos_por_turno_array"), minichefe_array("minichefe_array");

namespace inimigos_spawn {

Global g_criar_inimigo_unitario("criar_inimigo_unitario"), g_spawn_single_random_around("spawn_single_random_around");
Global g_config_arrays_spawn_inimigos("config_arrays_spawn_inimigos");
Global g_config_arrays_spawn_minichefes("config_arrays_spawn_minichefes");
Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_shuffle("array_shuffle");
Builtin b_is_array("is_array"), b_instance_create_layer("instance_create_layer"), b_random_range("random_range");
Builtin b_camera_get_view_x("camera_get_view_x"), b_camera_get_view_y("camera_get_view_y"), b_choose("choose");
Variable v_room("room"), v_view_camera("view_camera");
Variable v_inimigo_id("inimigo_id"), v_nome("nome"), v_tipo_inimigo("tipo_inimigo"), v_is_corpo_a_corpo("is_corpo_a_corpo");
Variable v_is_longa_distancia("is_longa_distancia"), v_sprites_parado("sprites_parado");
Variable v_atributo_vida_max("atributo_vida_max"), v_vida("vida"), v_drop_categoria("atributo_drop_categoria");
Variable v_drop_chance("atributo_drop_chance"), v_velocidade("atributo_velocidade_movimento");
Variable v_sprites_andando("sprites_andando"), v_funcao_comportamento("funcao_comportamento");
Variable v_sprites_atacando("sprites_atacando"), v_sprites_projetil("sprites_projetil");
Variable v_dano_por_projetil("atributo_dano_por_projetil"), v_recarga("atributo_recarga");
Variable v_n_projeteis("atributo_n_projeteis"), v_velocidade_projeteis("atributo_velocidade_projeteis");
Variable v_duracao_ataque("atributo_duracao_ataque"), v_dano_melee("atributo_dano_por_segundo_melee");

namespace k {
const Const player{"Player"}, x{"X"}, y{"Y"}, ambos{"AMBOS"}, caatinga{"MAPA_CAATINGA"};
}  // namespace k

constexpr double kMargem = 200;  // how far beyond the view's edge a pushed spawn lands

// g(column) of a row: the enemies table's getter of that column.
RValue Cell(CInstance* self, CInstance* other, CompiledScriptFn getter, const RValue& row)
{
    return CallFn(self, other, getter, {row});
}

// Appends the rows of one enemy type on the populated map to the turn lists: each row as often as
// its frequency for the turn. A turn's entry that is no list becomes an empty one first (so there is
// always a list to shuffle); a row whose frequency list is short or missing counts 0 for the turns
// it does not give.
void AppendRows(CInstance* self, CInstance* other, const Global& lists, double tipo, bool shuffle)
{
    if (Real(GetBuiltinGlobal(v_room)) != int(rooms::rm_peleja)) return;
    const int32_t n = LengthOf(GetGlobal(conteudo_inimigos));
    for (int32_t r = 0; r < n; ++r) {
        RValue row;
        RValue_SetReal(&row, r);
        const RValue freq = Cell(self, other, &conteudo_inimigos_get_array_frequencia_por_turno, row);
        if (Real(Cell(self, other, &conteudo_inimigos_get_tipo, row)) != tipo) continue;
        if (!Equal(Cell(self, other, &conteudo_inimigos_get_mapas, row), k::caatinga)) continue;
        for (int32_t t = 0; t < kSpawnTurns; ++t) {
            if (CallReal(self, other, b_is_array, {GetGlobalAt(lists, t)}) < 0.5)
                SetGlobalAt(lists, t, Call(self, other, b_array_create, {0}));
            const RValue list = GetGlobalAt(lists, t);
            const int32_t count = ScriptIndex(Real(ElementOf(freq, t)));
            for (int32_t i = 0; i < count; ++i) Call(self, other, b_array_push, {list, r});
            if (shuffle) SetGlobalAt(lists, t, Call(self, other, b_array_shuffle, {list}));
        }
    }
}

// A coordinate pushed away from the view's centre on the side it lies: half the view plus the margin.
double Push(double p, double centre, double half) { return p < centre ? p - half - kMargem : p + half + kMargem; }

}  // namespace inimigos_spawn

using namespace inimigos_spawn;

// criar_inimigo_unitario(x, y, row): an obj_inimigo on the "Player" layer, its Create's defaults
// replaced by the row's values. A row naming no registered behaviour keeps the Create's default one.
RValue& criar_inimigo_unitario(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& row = Param(argc, args, 2);
    const RValue inst = Call(self, other, b_instance_create_layer,
                             {Param(argc, args, 0), Param(argc, args, 1), k::player, int(objects::obj_inimigo)});
    const int32_t id = int32_t(Real(inst));
    auto set = [&](const Variable& var, CompiledScriptFn getter) { SetOn(id, var, Cell(self, other, getter, row)); };
    auto setSprites = [&](const Variable& var, CompiledScriptFn getter) {
        SetOn(id, var, CallFn(self, other, &sprite_peleja_create, {Cell(self, other, getter, row)}));
    };
    set(v_inimigo_id, &conteudo_inimigos_get_id);
    set(v_nome, &conteudo_inimigos_get_nome);
    set(v_tipo_inimigo, &conteudo_inimigos_get_tipo);
    set(v_is_corpo_a_corpo, &conteudo_inimigos_get_corpo_a_corpo);
    set(v_is_longa_distancia, &conteudo_inimigos_get_longa_distancia);
    setSprites(v_sprites_parado, &conteudo_inimigos_get_spr_parado_dia);
    set(v_atributo_vida_max, &conteudo_inimigos_get_vida_max);
    SetOn(id, v_vida, GetOn(id, v_atributo_vida_max));
    set(v_drop_categoria, &conteudo_inimigos_get_drop_categoria);
    set(v_drop_chance, &conteudo_inimigos_get_drop_chance);
    set(v_velocidade, &conteudo_inimigos_get_velocidade_movimento);
    setSprites(v_sprites_andando, &conteudo_inimigos_get_spr_andando_dia);
    const RValue behaviour = Cell(self, other, &conteudo_inimigos_get_funcao_comportamento, row);
    if (RValue_Kind(&behaviour) == VALUE_OBJECT) SetOn(id, v_funcao_comportamento, behaviour);
    With(self, other, inst, [](CInstance* s, CInstance* o) { CallFn(s, o, &sprite_peleja_init, {Get(s, v_sprites_parado)}); });
    if (Real(GetOn(id, v_is_longa_distancia)) > 0.5) {
        setSprites(v_sprites_atacando, &conteudo_inimigos_get_spr_ataque_dia);
        setSprites(v_sprites_projetil, &conteudo_inimigos_get_spr_projetil_dia);
        set(v_dano_por_projetil, &conteudo_inimigos_get_dano_por_projetil);
        set(v_recarga, &conteudo_inimigos_get_recarga);
        set(v_n_projeteis, &conteudo_inimigos_get_atributo_n_projeteis);
        set(v_velocidade_projeteis, &conteudo_inimigos_get_atributo_velocidade_projeteis);
        set(v_duracao_ataque, &conteudo_inimigos_get_atributo_duracao_ataque);
    }
    if (Real(GetOn(id, v_is_corpo_a_corpo)) > 0.5) set(v_dano_melee, &conteudo_inimigos_get_dano_por_segundo_melee);
    return result;
}

// spawn_single_random_around(row, side): a point drawn inside the view, pushed out along x, y or
// both, away from the view's centre; the side label is not used.
RValue& spawn_single_random_around(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue camera = GetAt(self, v_view_camera, 0);
    const double vx = CallReal(self, other, b_camera_get_view_x, {camera});
    const double vy = CallReal(self, other, b_camera_get_view_y, {camera});
    const double px = CallReal(self, other, b_random_range, {vx, vx + GetGlobalReal(xMAX)});
    const double py = CallReal(self, other, b_random_range, {vy, vy + GetGlobalReal(yMAX)});
    const RValue axis = Call(self, other, b_choose, {k::x, k::y, k::ambos});
    const bool alongX = !Equal(axis, k::y), alongY = !Equal(axis, k::x);
    const double fx = alongX ? Push(px, GetGlobalReal(cam_x), GetGlobalReal(xMEIO)) : px;
    const double fy = alongY ? Push(py, GetGlobalReal(cam_y), GetGlobalReal(yMEIO)) : py;
    CallFn(self, other, &criar_inimigo_unitario, {fx, fy, Param(argc, args, 0)});
    return result;
}

// Only the battle room's spawner builds the lists; each battle appends to them.
RValue& config_arrays_spawn_inimigos(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    AppendRows(self, other, inimigos_por_turno_array, 0, true);
    return result;
}

RValue& config_arrays_spawn_minichefes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    AppendRows(self, other, minichefe_array, 1, false);
    return result;
}

// The turn lists start empty at game start; the four scripts are bound to their globals.
RValue& global_scr_inimigos_funcoes_spawn(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (const Global* lists : {&inimigos_por_turno_array, &minichefe_array}) {
        SetGlobal(*lists, Call(self, other, b_array_create, {0}));
        for (int32_t t = 0; t < kSpawnTurns; ++t) SetGlobalAt(*lists, t, Call(self, other, b_array_create, {0}));
    }
    BindGlobal(g_criar_inimigo_unitario, &criar_inimigo_unitario);
    BindGlobal(g_spawn_single_random_around, &spawn_single_random_around);
    BindGlobal(g_config_arrays_spawn_inimigos, &config_arrays_spawn_inimigos);
    BindGlobal(g_config_arrays_spawn_minichefes, &config_arrays_spawn_minichefes);
    return result;
}

}  // namespace game
