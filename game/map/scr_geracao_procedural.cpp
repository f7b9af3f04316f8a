// The endless battle map. The room is cut into square cells; a cell fills itself the first time it
// touches the camera's safety rectangle, switches its contents off while away from it, and moves
// itself and its contents one room size across an edge while the camera is in the far quarter of
// the room. Whatever moves is carried back into the room when the camera leaves it, so the room
// behaves as a torus and populated ground always lies ahead.
//
// Ground sprites are layer sprite elements, not instances: no event runs for them. Each one is laid
// once more a room size away across each middle line it does not lie on, so it shows on whichever
// side the camera sees it from.
//
// Positions compare as the scripts compare them, within the runtime's tolerance: a cell edge a hair
// past the safety rectangle's edge still touches it, a camera a hair outside the room has not left
// it, and a cell a hair off its home is at home.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"

namespace game {
namespace procedural {

Builtin b_random("random"), b_random_range("random_range"), b_irandom_range("irandom_range");
Builtin b_show_debug_message("show_debug_message"), b_instance_create_layer("instance_create_layer");
Builtin b_instance_activate_object("instance_activate_object"), b_instance_deactivate_object("instance_deactivate_object");
Builtin b_layer_sprite_create("layer_sprite_create"), b_array_create("array_create"), b_game_get_speed("game_get_speed");
Builtin b_draw_set_colour("draw_set_colour"), b_draw_circle("draw_circle"), b_draw_rectangle("draw_rectangle");
Builtin b_draw_rectangle_colour("draw_rectangle_colour");
Global ram_texture_size("ram_texture_size");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_MAP_PROCEDURAL(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Variable v_id("id"), v_object_index("object_index"), v_alarm("alarm");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldXStart> v_xstart("xstart");
BuiltinNumber<kRealFieldYStart> v_ystart("ystart");
BuiltinNumber<kRealFieldRoomWidth> v_room_width("room_width");
BuiltinNumber<kRealFieldRoomHeight> v_room_height("room_height");
// The cell's Create declarations, in its order.
OwnVariable v_centro_x("centro_x"), v_centro_y("centro_y"), v_meus_cenarios("meus_cenarios");
OwnVariable v_tam_cenario_array("tam_cenario_array"), v_sprites_chao_dia("sprites_chao_dia");
OwnVariable v_sprites_chao_noite("sprites_chao_noite"), v_tam_sprites_chao("tam_sprites_chao");
OwnVariable v_chance_cenario("chance_de_cenario_em_inner_cells"), v_chance_chao("chance_de_cenario_chao_em_inner_cells");
OwnVariable v_chance_quebravel("chance_de_cenario_ser_quebravel_em_inner_cells");
OwnVariable v_ja_desativado("cenario_ja_foi_desativado"), v_ja_ativado("cenario_ja_foi_ativado");
OwnVariable v_estou_visivel("estou_visivel"), v_fui_inicializada("fui_inicializada");
#define KZ_GAME_CELL_VARIABLE(fn) OwnVariable v_##fn(#fn);
KZ_GAME_MAP_CELL(KZ_GAME_CELL_VARIABLE)
#undef KZ_GAME_CELL_VARIABLE

namespace k {
const Const fora_da_celula{"################# is_cell_in_view chamado fora da celula, n\xC3\xA3o faz nada ################# "};
const Const dia{"Dia"}, noite{"Noite"};
const Const cenarios_chao{layers::Cenarios_chao}, celulas_procedural{layers::Celulas_Procedural};
const Const cenario_procedural{layers::Cenario_Procedural};
}  // namespace k

constexpr double kMargin = 125, kPlace = 375;  // an item's square inside its inner cell
constexpr double kHalf = map::kCellSide / 2;
constexpr double kGreen = 32768, kRed = 255, kBlack = 0;
constexpr int kGamespeedFps = 0;
// The ground sprites: picture k of texture variant t is sprite 688 + 4k + t by day, 690 + 4k + t by night.
constexpr int32_t kGroundDay = 688, kGroundNight = 690, kGroundPictures = 6;

int32_t SelfId(CInstance* self) { return int32_t(GetReal(self, v_id)); }

// Adds `delta` to one axis of every active instance of the object and of its children.
void ShiftAll(CInstance* self, CInstance* other, int32_t object, bool horizontal, double delta)
{
    struct Shift {
        bool horizontal;
        double delta;
    } shift{horizontal, delta};
    With(self, other, object, [&shift](CInstance* s, CInstance*) {
        if (shift.horizontal) Set(s, v_x, GetReal(s, v_x) + shift.delta);
        else Set(s, v_y, GetReal(s, v_y) + shift.delta);
    });
}

// The objects extend_room carries across the edges, in its order: the depth-sorted parent reaches
// the actors, pickups and scenery; the others are not drawn through it.
constexpr int32_t kMoved[] = {objects::obj_pai_depth, objects::obj_arma_projetil_pai, objects::obj_camera,
                              objects::obj_coletando_auxiliar, objects::obj_coletavel_mamona,
                              objects::obj_coletavel_piao_fumaca};

void ShiftRoom(CInstance* self, CInstance* other, bool horizontal, double delta)
{
    for (int32_t object : kMoved) ShiftAll(self, other, object, horizontal, delta);
    With(self, other, int(objects::obj_camera), [](CInstance* s, CInstance* o) { CallFn(s, o, &camera_update, {RValue()}); });
    CallFn(self, other, &depth_update_instances_in_view);
}

// Sets one axis of the cell and of every content instance from its own start: home + offset.
void PlaceCell(CInstance* self, bool horizontal, double offset)
{
    if (horizontal) Set(self, v_x, GetReal(self, v_xstart) + offset);
    else Set(self, v_y, GetReal(self, v_ystart) + offset);
    const int32_t n = int32_t(GetReal(self, v_tam_cenario_array));
    if (n <= 0) return;
    const RValue list = Get(self, v_meus_cenarios);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = ScriptIndex(Real(CheckedElement(list, i)));
        if (horizontal) SetOn(id, v_x, GetRealOn(id, v_xstart) + offset);
        else SetOn(id, v_y, GetRealOn(id, v_ystart) + offset);
    }
}

// One ground sprite on "Cenarios_chao" at (px, py), plus its copies across the middle lines.
void LayGround(CInstance* self, CInstance* other, double px, double py)
{
    const int32_t pick = int32_t(CallReal(self, other, b_irandom_range, {0, GetReal(self, v_tam_sprites_chao) - 1}));
    const int32_t variant = Equal(GetGlobalReal(ram_texture_size), 0) ? 0 : 1;
    const RValue& period = LinhaDoTempo_PeriodoAgora();
    const Variable* table = Equal(period, k::dia) ? &v_sprites_chao_dia : Equal(period, k::noite) ? &v_sprites_chao_noite : nullptr;
    if (!table) return;
    const RValue sprite = CheckedElement(CheckedElement(Get(self, *table), variant), pick);
    const double w = GetReal(self, v_room_width), h = GetReal(self, v_room_height);
    auto lay = [&](double x, double y) { Call(self, other, b_layer_sprite_create, {k::cenarios_chao, x, y, sprite}); };
    lay(px, py);
    if (Greater(px, w * 0.5)) lay(px - w, py);
    if (Less(px, w * 0.5)) lay(px + w, py);
    if (Greater(py, h * 0.5)) lay(px, py - h);
    if (Less(py, h * 0.5)) lay(px, py + h);
}

RValue SpriteTable(CInstance* self, CInstance* other, int32_t first)
{
    RValue table = Call(self, other, b_array_create, {2});
    for (int32_t t = 0; t < 2; ++t) {
        RValue row = Call(self, other, b_array_create, {kGroundPictures});
        for (int32_t k = 0; k < kGroundPictures; ++k) SetElement(row, k, first + 4 * k + t);
        SetElement(table, t, row);
    }
    return table;
}

}  // namespace procedural

using namespace procedural;

// spawn_ground(): one cell per 6000 x 6000 square from the top-left corner, row by row; a side that
// is not a multiple of the cell's reaches past the room's edge with its last cells.
RValue& spawn_ground(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double w = GetReal(self, v_room_width), h = GetReal(self, v_room_height);
    for (double y0 = 0; y0 < h; y0 += map::kCellSide)
        for (double x0 = 0; x0 < w; x0 += map::kCellSide)
            Call(self, other, b_instance_create_layer, {x0, y0, k::celulas_procedural, int(objects::obj_geracao_procedural_cell)});
    return result;
}

// is_cell_in_view(): whether the calling cell, where it stands now, touches the safety rectangle
// (an edge on the rectangle's edge touches it).
RValue& is_cell_in_view(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetBool(&result, false);
    if (GetReal(self, v_object_index) != int(objects::obj_geracao_procedural_cell)) {
        Call(self, other, b_show_debug_message, {k::fora_da_celula});
        return result;
    }
    const double left = GetReal(self, v_x), top = GetReal(self, v_y);
    const double right = left + map::kCellSide, bottom = top + map::kCellSide;
    const bool out = Less(right, GetGlobalReal(borda_left)) || Greater(left, GetGlobalReal(borda_right)) ||
                     Less(bottom, GetGlobalReal(borda_top)) || Greater(top, GetGlobalReal(borda_bottom));
    RValue_SetBool(&result, !out);
    return result;
}

// generate_inner_cells(lista): fills the calling cell's home square, inner cell by inner cell, row by
// row, appending the instances made to lista in place after what it holds. One roll per inner cell
// chooses a compartment, a ground sprite, a scenery piece or nothing.
RValue& generate_inner_cells(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& lista = Param(argc, args, 0);
    int32_t n = LengthOf(lista);
    const double chance = GetReal(self, v_chance_cenario);
    const double quebravel = chance * GetReal(self, v_chance_quebravel), chao = chance * GetReal(self, v_chance_chao);
    const double x0 = GetReal(self, v_xstart), y0 = GetReal(self, v_ystart);
    for (double iy = y0; iy < y0 + map::kCellSide; iy += map::kInnerSide)
        for (double ix = x0; ix < x0 + map::kCellSide; ix += map::kInnerSide) {
            const double r = CallReal(self, other, b_random, {1});
            if (Greater(r, chance)) continue;
            const double px = CallReal(self, other, b_random_range, {ix + kMargin, ix + kPlace});
            const double py = CallReal(self, other, b_random_range, {iy + kMargin, iy + kPlace});
            if (Less(r, quebravel)) {
                StoreElement(lista, n++, Call(self, other, b_instance_create_layer,
                                              {px, py, k::cenario_procedural, int(objects::obj_comp_quebravel)}));
            } else if (Less(r, chao)) {
                LayGround(self, other, px, py);
            } else {
                StoreElement(lista, n++, Call(self, other, b_instance_create_layer,
                                              {px, py, k::cenario_procedural, int(objects::obj_cenario_peleja)}));
            }
        }
    return result;
}

RValue& activate_inner_cenario(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& lista = Param(argc, args, 0);
    for (int32_t i = 0; i < LengthOf(lista); ++i) Call(self, other, b_instance_activate_object, {*ElementAt(lista, i)});
    return result;
}

RValue& deactivate_inner_cenario(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& lista = Param(argc, args, 0);
    for (int32_t i = 0; i < LengthOf(lista); ++i) Call(self, other, b_instance_deactivate_object, {*ElementAt(lista, i)});
    return result;
}

// extend_room(): once the camera's centre has left the room, every active moving instance goes one
// room size the other way, the camera recentres and the depth list is rebuilt; horizontal first,
// each test reading the camera anew. Deactivated instances keep their coordinates.
RValue& extend_room(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double w = GetReal(self, v_room_width), h = GetReal(self, v_room_height);
    if (Less(GetGlobalReal(cam_x), 0)) ShiftRoom(self, other, true, w);
    if (Greater(GetGlobalReal(cam_x), w)) ShiftRoom(self, other, true, -w);
    if (Less(GetGlobalReal(cam_y), 0)) ShiftRoom(self, other, false, h);
    if (Greater(GetGlobalReal(cam_y), h)) ShiftRoom(self, other, false, -h);
    return result;
}

RValue& global_scr_geracao_procedural(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_MAP_PROCEDURAL(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

// ---- the map cell's methods (self is the cell) ----

RValue& move_self_left(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    PlaceCell(self, true, -GetReal(self, v_room_width));
    return result;
}

RValue& move_self_top(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    PlaceCell(self, false, -GetReal(self, v_room_height));
    return result;
}

RValue& move_self_right(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    PlaceCell(self, true, GetReal(self, v_room_width));
    return result;
}

RValue& move_self_bottom(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    PlaceCell(self, false, GetReal(self, v_room_height));
    return result;
}

// A cell already at home leaves its contents where they are.
RValue& return_home(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Equal(GetReal(self, v_x), GetReal(self, v_xstart)) && Equal(GetReal(self, v_y), GetReal(self, v_ystart))) return result;
    PlaceCell(self, true, 0);
    PlaceCell(self, false, 0);
    return result;
}

// Home, then across each edge the camera's far quarter calls for: a cell of one half shows beyond
// the other half's edge while the camera is in that half's outer quarter.
RValue& extend_room_system_update_cell(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double cx = GetReal(self, v_xstart) + kHalf, cy = GetReal(self, v_ystart) + kHalf;
    const double w = GetReal(self, v_room_width), h = GetReal(self, v_room_height);
    return_home(self, other, result, 0, nullptr);
    const double camX = GetRealOn(objects::obj_camera, v_x), camY = GetRealOn(objects::obj_camera, v_y);
    if (Less(cy, h * 0.5) && Greater(camY, h * 0.75)) move_self_bottom(self, other, result, 0, nullptr);
    if (Greater(cy, h * 0.5) && Less(camY, h * 0.25)) move_self_top(self, other, result, 0, nullptr);
    if (Less(cx, w * 0.5) && Greater(camX, w * 0.75)) move_self_right(self, other, result, 0, nullptr);
    if (Greater(cx, w * 0.5) && Less(camX, w * 0.25)) move_self_left(self, other, result, 0, nullptr);
    return result;
}

// Position, view test, then at most one change of the contents' state: generated (once, and then
// carried along with the cell), reactivated, or deactivated.
RValue& update_cell_optimization_and_position(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    extend_room_system_update_cell(self, other, result, 0, nullptr);
    RValue visible;
    is_cell_in_view(self, other, visible, 0, nullptr);
    Set(self, v_estou_visivel, Truthy(visible));
    if (Truthy(visible)) {
        if (!Truthy(Get(self, v_fui_inicializada))) {
            const RValue lista = Get(self, v_meus_cenarios);
            CallFn(self, other, &generate_inner_cells, {lista});
            Set(self, v_tam_cenario_array, LengthOf(Get(self, v_meus_cenarios)));
            Set(self, v_fui_inicializada, true);
            Set(self, v_ja_ativado, true);
            Set(self, v_ja_desativado, false);
            extend_room_system_update_cell(self, other, result, 0, nullptr);
        } else if (!Truthy(Get(self, v_ja_ativado))) {
            CallFn(self, other, &activate_inner_cenario, {Get(self, v_meus_cenarios)});
            Set(self, v_ja_ativado, true);
            Set(self, v_ja_desativado, false);
        }
    } else if (Truthy(Get(self, v_fui_inicializada)) && !Truthy(Get(self, v_ja_desativado))) {
        CallFn(self, other, &deactivate_inner_cenario, {Get(self, v_meus_cenarios)});
        Set(self, v_ja_ativado, false);
        Set(self, v_ja_desativado, true);
    }
    RValue_SetUndefined(&result);
    return result;
}

// ---- the map cell ----

void obj_geracao_procedural_cell_create(CInstance* self, CInstance* other)
{
    Set(self, v_centro_x, GetReal(self, v_x) + kHalf);
    Set(self, v_centro_y, GetReal(self, v_y) + kHalf);
    SetValue(self, v_meus_cenarios, Call(self, other, b_array_create, {0}));
    Set(self, v_tam_cenario_array, 0);
    SetValue(self, v_sprites_chao_dia, SpriteTable(self, other, kGroundDay));
    SetValue(self, v_sprites_chao_noite, SpriteTable(self, other, kGroundNight));
    Set(self, v_tam_sprites_chao, kGroundPictures);
    Set(self, v_chance_cenario, 0.35);
    Set(self, v_chance_chao, 0.3);
    Set(self, v_chance_quebravel, 0.1);
    Set(self, v_ja_desativado, false);
    Set(self, v_ja_ativado, false);
    RValue visible;
    is_cell_in_view(self, other, visible, 0, nullptr);
    Set(self, v_estou_visivel, Truthy(visible));
    Set(self, v_fui_inicializada, false);
    SetOnAt(SelfId(self), v_alarm, 0, 2);
#define KZ_GAME_CELL_METHOD(fn) SetValue(self, v_##fn, Method(&fn, self));
    KZ_GAME_MAP_CELL(KZ_GAME_CELL_METHOD)
#undef KZ_GAME_CELL_METHOD
}

void obj_geracao_procedural_cell_alarm_0(CInstance* self, CInstance* other)
{
    map::CallHeld(self, other, v_update_cell_optimization_and_position);
    SetOnAt(SelfId(self), v_alarm, 0, Call(self, other, b_game_get_speed, {kGamespeedFps}));
}

// The cell's outline (green while in view, red otherwise, then black over it) and, once generated, a
// disc at its home centre.
void obj_geracao_procedural_cell_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_draw_set_colour, {Truthy(Get(self, v_estou_visivel)) ? kGreen : kRed});
    if (Truthy(Get(self, v_fui_inicializada)))
        Call(self, other, b_draw_circle, {GetReal(self, v_centro_x), GetReal(self, v_centro_y), 500, false});
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    Call(self, other, b_draw_rectangle, {x, y, x + map::kCellSide, y + map::kCellSide, true});
    Call(self, other, b_draw_rectangle_colour, {x, y, x + map::kCellSide, y + map::kCellSide, kBlack, kBlack, kBlack, kBlack, true});
}

// A marker on every content instance, where it stands.
void obj_geracao_procedural_cell_draw_end(CInstance* self, CInstance* other)
{
    const int32_t n = int32_t(GetReal(self, v_tam_cenario_array));
    if (n <= 0) return;
    const RValue list = Get(self, v_meus_cenarios);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = ScriptIndex(Real(CheckedElement(list, i)));
        Call(self, other, b_draw_circle, {GetRealOn(id, v_x), GetRealOn(id, v_y), 20, false});
    }
}

// ---- the map controller ----

void obj_geracao_procedural_controller_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &spawn_ground);
    SetOnAt(SelfId(self), v_alarm, 0, 1);
}

void obj_geracao_procedural_controller_alarm_0(CInstance* self, CInstance* other)
{
    CallFn(self, other, &extend_room);
    SetOnAt(SelfId(self), v_alarm, 0, CallReal(self, other, b_game_get_speed, {kGamespeedFps}) / 2);
}

}  // namespace game
