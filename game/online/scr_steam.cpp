// The store platform's tie and the wish-list banner. The platform's calls are the runner's two
// extension stubs (a number 0, an empty text), so the platform never reports itself ready and
// `steam_api` stays false; the banner in the title room (large) and the camp (small) asks the
// player to wish-list the game and opens the configured store link on a release over it.
#include <string>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"

namespace game {
namespace steam {

Global g_steam_api("steam_api");
Builtin b_extension_stubfunc_real("extension_stubfunc_real"), b_extension_stubfunc_string("extension_stubfunc_string");
Builtin b_ds_map_find_value("ds_map_find_value"), b_show_debug_message("show_debug_message"), b_string("string");
Builtin b_instance_destroy("instance_destroy"), b_draw_set_colour("draw_set_colour"), b_draw_rectangle("draw_rectangle");
Builtin b_draw_sprite("draw_sprite"), b_draw_sprite_ext("draw_sprite_ext"), b_draw_line_width("draw_line_width");
Builtin b_point_in_rectangle("point_in_rectangle"), b_url_open_ext("url_open_ext");
Variable v_room("room"), v_async_load("async_load"), v_sprite_index("sprite_index"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");

namespace k {
const Const id{"id"}, result{"result"}, event_type{"event_type"}, linha{"Steam - id: {0}, result: {1}, type: {2}"};
const Const pedir{"PEDIR_WISHLIST"}, blank{"_blank"};
}  // namespace k

constexpr int32_t kStartRoom = 5, kCampRoom = 2, kBannerFont = 3;
constexpr double kFill = 13626879, kInk = 987415;

bool Yes(CInstance* self, CInstance* other) { return Truthy(Call(self, other, b_extension_stubfunc_real)); }

}  // namespace steam
using namespace steam;

RValue& global_scr_steam(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(g_steam_api, false);
    return result;
}

// Asks the platform's three questions, each only after a yes; the per-step call follows once ready.
void obj_steam_step(CInstance* self, CInstance* other)
{
    if (Yes(self, other) && Yes(self, other) && Yes(self, other)) SetGlobal(g_steam_api, true);
    if (Truthy(GetGlobal(g_steam_api))) Call(self, other, b_extension_stubfunc_real);
}

void obj_steam_game_end(CInstance* self, CInstance* other) { Call(self, other, b_extension_stubfunc_string); }

void obj_steam_async_steam(CInstance* self, CInstance* other)
{
    const RValue map = Get(self, v_async_load);
    Call(self, other, b_show_debug_message,
         {k::linha, Call(self, other, b_ds_map_find_value, {map, k::id}), Call(self, other, b_ds_map_find_value, {map, k::result}),
          Call(self, other, b_ds_map_find_value, {map, k::event_type})});
}

void obj_wishlist_steam_create(CInstance* self, CInstance* other)
{
    const double room = GetReal(self, v_room);
    if (room != kStartRoom && room != kCampRoom) Call(self, other, b_instance_destroy, {});
}

// The panel keeps 20 units from the view's left and bottom edges: large in the title room, small in
// the camp. A release of the left button over the panel (its edges included, not the frame outside
// them) opens the store link, unless another element took this step's click.
void obj_wishlist_steam_draw(CInstance* self, CInstance* other)
{
    const double left = GetGlobalReal(cam_x) - GetGlobalReal(xMEIO), bottom = GetGlobalReal(cam_y) + GetGlobalReal(yMEIO);
    const RValue player = GetGlobal(player_interacted);
    const bool taken = Truthy(GetGlobal(ui_clicou_nesse_step));
    const bool large = GetReal(self, v_room) == kStartRoom;
    const double w = large ? 472 : 236, h = large ? 80 : 40, t = large ? 4 : 3, boxW = large ? 440 : 220;
    const double x1 = left + 20, x2 = left + 20 + 20 + w, y2 = bottom - 20, y1 = bottom - 20 - 20 - w - h, cx = (x1 + x2) / 2;
    Call(self, other, b_draw_set_colour, {kFill});
    Call(self, other, b_draw_rectangle, {x1, y1, x2, y2, false});
    const RValue sprite = Get(self, v_sprite_index);
    if (large) Call(self, other, b_draw_sprite, {sprite, 0, cx, y1 + 20 + h});
    else Call(self, other, b_draw_sprite_ext, {sprite, 0, cx, y1 + 20 + h, 0.5, 0.5, 0, 0xFFFFFF, 1});
    CallFn(self, other, &draw_set_text, {kBannerFont, 1, 1, kInk});
    CallFn(self, other, &draw_text_stretched, {cx, y1 + 20 + h / 2, CallFn(self, other, &txt, {k::pedir}), boxW, h, 0, false});
    Call(self, other, b_draw_line_width, {x1 - t, y1, x2 + t, y1, 2 * t});
    Call(self, other, b_draw_line_width, {x2, y1 - t, x2, y2 + t, 2 * t});
    Call(self, other, b_draw_line_width, {x2 + t, y2, x1 - t, y2, 2 * t});
    Call(self, other, b_draw_line_width, {x1, y2 + t, x1, y1 - t, 2 * t});
    if (!Truthy(CallFn(self, other, &comando_check, {player, kComandoMouse, 2}))) return;
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    if (!(CallReal(self, other, b_point_in_rectangle, {mx, my, x1, y1, x2, y2}) > 0.5) || taken) return;
    SetGlobal(ui_clicou_nesse_step, true);
    // An empty store address opens nothing; the click is taken either way.
    if (const std::string& url = Settings_StoreUrl(); !url.empty()) Call(self, other, b_url_open_ext, {url.c_str(), k::blank});
}

}  // namespace game
