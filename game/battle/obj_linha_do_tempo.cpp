// The time-line strip at the top of the battle screen: a band composed on a surface of its own
// every frame, its frame over it, and one marker per coming turn (the current one and up to three
// more) with the turn's icon and a tooltip box while the pointer rests on it. The markers are made
// and replaced by the time line's create_linha_do_tempo_events_hud, at the strip's creation and at
// every turn change. Strip and markers follow the camera.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {
namespace linha_do_tempo_hud {

Builtin b_surface_create("surface_create"), b_surface_exists("surface_exists"), b_surface_free("surface_free");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_clear_alpha("draw_clear_alpha"), b_draw_surface("draw_surface"), b_draw_self("draw_self");
Builtin b_array_create("array_create"), b_point_in_rectangle("point_in_rectangle");
Builtin b_draw_set_colour("draw_set_colour"), b_draw_set_font("draw_set_font");
Builtin b_sprite_get_width("sprite_get_width"), b_sprite_get_height("sprite_get_height");
Builtin b_sprite_get_bbox_left("sprite_get_bbox_left"), b_sprite_get_bbox_right("sprite_get_bbox_right");
Builtin b_sprite_get_bbox_top("sprite_get_bbox_top"), b_sprite_get_bbox_bottom("sprite_get_bbox_bottom");
Variable v_x("x"), v_y("y"), v_sprite_index("sprite_index"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_sprite_faixa("sprite_faixa"), v_sprite_linha("sprite_linha"), v_sprite_borda("sprite_borda");
OwnVariable v_faixa_surface("faixa_surface"), v_array_eventos("array_eventos");
OwnVariable v_tipo("tipo"), v_meu_x_offset("meu_x_offset"), v_sprite_tooltip("sprite_tooltip");

constexpr int kBandWidth = 747, kBandHeight = 186;
constexpr double kWhite = 16777215;

namespace k {
const Const faixa{"spr_hud_faixa_dia"}, linha{"spr_hud_linha"}, borda{"spr_hud_faixa_borda"};
const Const tooltip{"spr_hud_tooltip_001"}, placeholder{"PLACEHOLDER"};
const Const dia{"Dia"}, noite{"Noite"}, eclipse{"Eclipse"}, solsticio{"Solstício"}, sete_pele{"SetePele"};
const Const chefe_diurno{"MiniChefe Diurno"}, chefe_noturno{"MiniChefe Noturno"};
const Const spr_sol{"spr_hud_sol"}, spr_lua{"spr_hud_lua"}, spr_eclipse{"spr_hud_eclipse"}, spr_solsticio{"spr_hud_solsticio"};
const Const spr_setepele{"spr_hud_setepele"}, spr_chefe_diurno{"spr_hud_chefe_diurno"}, spr_chefe_noturno{"spr_hud_chefe_noturno"};
}  // namespace k

// A marker kind's icon; null for a kind the time line never makes.
const Const* IconOf(const RValue& kind)
{
    static const struct {
        const Const& kind;
        const Const& icon;
    } icons[] = {{k::dia, k::spr_sol},
                 {k::noite, k::spr_lua},
                 {k::eclipse, k::spr_eclipse},
                 {k::solsticio, k::spr_solsticio},
                 {k::sete_pele, k::spr_setepele},
                 {k::chefe_diurno, k::spr_chefe_diurno},
                 {k::chefe_noturno, k::spr_chefe_noturno}};
    for (const auto& row : icons)
        if (Equal(kind, row.kind)) return &row.icon;
    return nullptr;
}

double ViewLeft() { return GetGlobalReal(cam_x) - GetGlobalReal(xMEIO); }
double ViewTop() { return GetGlobalReal(cam_y) - GetGlobalReal(yMEIO); }

}  // namespace linha_do_tempo_hud

using namespace linha_do_tempo_hud;

void obj_linha_do_tempo_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_sprite_faixa, CallFn(self, other, &sprite_peleja_create, {k::faixa}));
    SetValue(self, v_sprite_linha, CallFn(self, other, &sprite_peleja_create, {k::linha}));
    SetValue(self, v_sprite_borda, CallFn(self, other, &sprite_peleja_create, {k::borda}));
    CallFn(self, other, &draw_sprite_peleja_init);
    Set(self, v_faixa_surface, Call(self, other, b_surface_create, {kBandWidth, kBandHeight}));
    SetValue(self, v_array_eventos, Call(self, other, b_array_create, {0}));
    CallFn(self, other, &create_linha_do_tempo_events_hud);
}

// The band is composed afresh each frame; a surface lost since the last one is made again first.
void obj_linha_do_tempo_draw(CInstance* self, CInstance* other)
{
    const double x = ViewLeft() + 350, y = ViewTop() + 137;
    Set(self, v_x, x);
    Set(self, v_y, y);
    if (CallReal(self, other, b_surface_exists, {Get(self, v_faixa_surface)}) < 0.5) {
        Call(self, other, b_surface_free, {Get(self, v_faixa_surface)});
        Set(self, v_faixa_surface, Call(self, other, b_surface_create, {kBandWidth, kBandHeight}));
    }
    const RValue surface = Get(self, v_faixa_surface);
    Call(self, other, b_surface_set_target, {surface});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_faixa), 0, 0, 0});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_linha), 0, 125, 81});
    Call(self, other, b_surface_reset_target);
    Call(self, other, b_draw_surface, {surface, x, y - 90});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_borda), 0, x, y});
}

void obj_linha_do_tempo_cleanup(CInstance* self, CInstance* other) { Call(self, other, b_surface_free, {Get(self, v_faixa_surface)}); }

// A kind outside the table gets no icon and no sprite set: such a marker draws nothing.
void obj_linha_do_tempo_evento_create(CInstance* self, CInstance* other)
{
    if (const Const* icon = IconOf(Get(self, v_tipo))) CallFn(self, other, &sprite_peleja_init, {*icon});
    SetValue(self, v_sprite_tooltip, CallFn(self, other, &sprite_peleja_create, {k::tooltip}));
    CallFn(self, other, &draw_sprite_peleja_init);
}

void obj_linha_do_tempo_evento_draw(CInstance* self, CInstance* other)
{
    if (!IconOf(Get(self, v_tipo))) return;
    const double x = ViewLeft() + GetReal(self, v_meu_x_offset) - 265, y = ViewTop() + 135;
    Set(self, v_x, x);
    Set(self, v_y, y);
    // The hover box: the icon's bounding box around its centre, at its unscaled size.
    const RValue sprite = Get(self, v_sprite_index);
    const double left0 = x - CallReal(self, other, b_sprite_get_width, {sprite}) / 2;
    const double top0 = y - CallReal(self, other, b_sprite_get_height, {sprite}) / 2;
    const double left = left0 + CallReal(self, other, b_sprite_get_bbox_left, {sprite});
    const double right = left0 + CallReal(self, other, b_sprite_get_bbox_right, {sprite});
    const double top = top0 + CallReal(self, other, b_sprite_get_bbox_top, {sprite});
    const double bottom = top0 + CallReal(self, other, b_sprite_get_bbox_bottom, {sprite});
    if (CallReal(self, other, b_point_in_rectangle, {Get(self, v_mouse_x), Get(self, v_mouse_y), left, top, right, bottom}) > 0.5) {
        CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_tooltip), 0, x + 25, y + 15});
        Call(self, other, b_draw_set_colour, {kWhite});
        Call(self, other, b_draw_set_font, {int(fonts::fnt_titulo)});
        CallFn(self, other, &draw_text_stretched, {x + 5, y + 130, k::placeholder, 250, 250});
        Call(self, other, b_draw_set_font, {int(fonts::fnt_texto)});
        CallFn(self, other, &draw_text_stretched, {x + 5, y + 205, k::placeholder, 195, 195});
    }
    Call(self, other, b_draw_self);
    CallFn(self, other, &sprite_peleja_update);
}

}  // namespace game
