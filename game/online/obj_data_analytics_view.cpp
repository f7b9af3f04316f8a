// The developers' replay of stored matches: the controller asks the server for the matches of the
// current level, turns every recorded player position into a marker (a green dot joined to the
// marker before it in its match; a faint red sprite for a death; the player sprite on the latest
// position reached, purple once the match has ended) and drives the replay clock from the arrow
// keys and the space bar.
//
// The reply is outside data: a record, line, piece or field that does not have the shape the
// recorder writes (too few lines or fields, a step or coordinate that is no number) is left out,
// and one reply makes at most kAnalyticsMaxMarkers markers.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/online/Analytics.h"
#include "game/online/Online.h"
#include "game/presentation/Screens.h"

namespace game {
namespace analytics_view {

Global g_da_autoplay("da_autoplay"), g_da_autoplay_speed("da_autoplay_speed"), g_da_player_step("da_player_step");
Global g_da_player_last_step("da_player_last_step"), g_da_view_array_dados("da_view_array_dados");
Builtin b_instance_destroy("instance_destroy"), b_instance_create_depth("instance_create_depth");
Builtin b_instance_exists("instance_exists"), b_http_get("http_get"), b_string("string"), b_string_split("string_split");
Builtin b_ds_map_find_value("ds_map_find_value"), b_keyboard_check_pressed("keyboard_check_pressed");
Builtin b_draw_set_colour("draw_set_colour"), b_draw_circle("draw_circle"), b_draw_line_width("draw_line_width");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_asset_get_index("asset_get_index"), b_array_create("array_create");
Variable v_x("x"), v_y("y"), v_depth("depth"), v_async_load("async_load");
OwnVariable v_http_data_analytics_view("http_data_analytics_view");
Variable v_tipo("tipo"), v_meu_step("meu_step"), v_player_krd_id("player_krd_id"), v_player_win("player_win");
Variable v_inst_anterior("inst_anterior"), v_sou_o_ultimo_no_player("sou_o_ultimo_no_player");
OwnVariable v_sou_o_ultimo_da_partida("sou_o_ultimo_da_partida"), v_timer("timer_check_fim_da_partida");

namespace k {
const Const consulta{"?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level="}, fim_consulta{"&b=any"};
const Const separador{"[#]"}, status{"status"}, id{"id"}, result{"result"}, vazio{""};
const Const zelt_pos{"ZeltPos"}, morte{"morte"}, spr_morte{"spr_data_analytics_morte"}, spr_player{"spr_4p_parado_a_p1"};
}  // namespace k

constexpr int32_t kMarker = objects::obj_data_analytics_view_auxiliar;
constexpr double kGreen = 0x008000, kRed = 0x0000FF, kPurple = 0x800080, kWhite = 0xFFFFFF;
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeySpace = 32;

// The non-empty pieces of a text between separators (string_split with empty pieces dropped).
std::vector<std::string_view> Split(std::string_view text, std::string_view sep)
{
    std::vector<std::string_view> out;
    for (size_t at = 0; at <= text.size();) {
        const size_t next = text.find(sep, at);
        const size_t end = next == std::string_view::npos ? text.size() : next;
        if (end > at) out.push_back(text.substr(at, end - at));
        if (next == std::string_view::npos) break;
        at = next + sep.size();
    }
    return out;
}

// A whole text that spells a finite number; false for anything else.
bool Number(std::string_view text, double& value)
{
    if (text.empty() || text.size() > 64) return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && errno == 0 && std::isfinite(value);
}

bool Pressed(CInstance* self, CInstance* other, int key) { return CallReal(self, other, b_keyboard_check_pressed, {key}) > 0.5; }
bool Reached(CInstance* self) { return GetReal(self, v_meu_step) <= GetGlobalReal(g_da_player_step); }
RValue Text(std::string_view s)
{
    RValue v;
    RValue_SetString(&v, std::string(s).c_str());
    return v;
}

// The markers of one record, chained in line order and, inside a line, in piece order.
struct RecordLoader {
    CInstance* self;
    CInstance* other;
    double depth;
    int32_t& made;
    double lastStep;

    void Load(std::string_view record)
    {
        const std::vector<std::string_view> lines = Split(record, "*\n");
        if (lines.size() < 2) return;
        const RValue playerId = Text(lines[0]), result = Text(lines[1]);
        double previous = -4;
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            const bool event = line[0] == 'e';
            if (!event && line[0] != 's') continue;
            const std::vector<std::string_view> pieces = Split(line, "*");
            double step;
            if (!Number(pieces[0].substr(1), step)) continue;
            if (step > lastStep) lastStep = step + 1;
            if (event && pieces.size() < 2) continue;
            const RValue tipo = event ? Text(pieces[1]) : RValue(k::zelt_pos.v);
            for (size_t p = event ? 2 : 1; p < pieces.size() && made < kAnalyticsMaxMarkers; ++p) {
                const std::vector<std::string_view> fields = Split(pieces[p], "|");
                double x, y;
                if (fields.size() < 3 || fields[0] != "M" || !Number(fields[1], x) || !Number(fields[2], y)) continue;
                const int32_t marker = int32_t(CallReal(self, other, b_instance_create_depth, {x, y, depth, kMarker}));
                SetOn(marker, v_tipo, tipo);
                SetOn(marker, v_meu_step, step);
                SetOn(marker, v_player_krd_id, playerId);
                SetOn(marker, v_player_win, result);
                SetOn(marker, v_inst_anterior, previous);
                previous = marker;
                ++made;
            }
        }
    }
};

}  // namespace analytics_view
using namespace analytics_view;

RValue& data_analytics_create_view_partida(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_instance_destroy, {kMarker});
    int32_t made = 0;
    RecordLoader loader{self, other, GetReal(self, v_depth), made, 0};
    const RValue records = GetGlobal(g_da_view_array_dados);
    for (int32_t i = 0; i < LengthOf(records) && made < kAnalyticsMaxMarkers; ++i) {
        const RValue* record = ElementAt(records, i);
        if (record && RValue_Kind(record) == VALUE_STRING) loader.Load(game::Text(*record));
    }
    SetGlobal(g_da_player_last_step, loader.lastStep);
    return result;
}

void obj_data_analytics_view_create(CInstance* self, CInstance* other)
{
    SetGlobal(g_da_player_step, 1);
    SetGlobal(g_da_view_array_dados, Call(self, other, b_array_create, {0}));
    // With no query address set there is nothing to ask: the view stays empty.
    const std::string& url = Settings_AnalyticsQueryUrl();
    if (url.empty()) {
        Set(self, v_http_data_analytics_view, -1);
        return;
    }
    const RValue level = Call(self, other, b_string, {CallFn(self, other, &level_atual)});
    const std::string query = url + k::consulta.Text() + game::Text(level) + k::fim_consulta.Text();
    Set(self, v_http_data_analytics_view, Call(self, other, b_http_get, {query.c_str()}));
}

void obj_data_analytics_view_http(CInstance* self, CInstance* other)
{
    const RValue map = Get(self, v_async_load);
    const RValue status = Call(self, other, b_ds_map_find_value, {map, k::status});
    if (!Equal(Call(self, other, b_ds_map_find_value, {map, k::id}), Get(self, v_http_data_analytics_view))) return;
    if (!Screens_Is(status, 0) || Truthy(CallFn(self, other, &error_net_conexao))) return;
    const RValue reply = Call(self, other, b_ds_map_find_value, {map, k::result});
    if (RValue_Kind(&reply) != VALUE_STRING) return;
    SetGlobal(g_da_view_array_dados, Call(self, other, b_string_split, {reply, k::separador, true}));
    CallFn(self, other, &data_analytics_create_view_partida);
}

// The replay clock: left and right play backward and forward, space pauses and resumes in the same
// direction, up and down jump to the end and the start; playing loops at either end.
void obj_data_analytics_view_step(CInstance* self, CInstance* other)
{
    double mode = Real(GetGlobal(g_da_autoplay));
    if (Pressed(self, other, kKeyLeft)) mode = -1;
    if (Pressed(self, other, kKeyRight)) mode = 1;
    if (Pressed(self, other, kKeySpace)) {
        if (Screens_Is(mode, 1)) mode = 2;
        else if (Screens_Is(mode, 2)) mode = 1;
        else if (Screens_Is(mode, -1)) mode = -2;
        else if (Screens_Is(mode, -2)) mode = -1;
    }
    if (!Screens_Is(mode, Real(GetGlobal(g_da_autoplay)))) SetGlobal(g_da_autoplay, mode);
    const double last = GetGlobalReal(g_da_player_last_step), speed = GetGlobalReal(g_da_autoplay_speed);
    if (Pressed(self, other, kKeyUp)) SetGlobal(g_da_player_step, last);
    if (Pressed(self, other, kKeyDown)) SetGlobal(g_da_player_step, 1);
    double step = GetGlobalReal(g_da_player_step);
    if (Screens_Is(mode, 1)) {
        step += speed;
        if (step > last + 10) step = 1;
        SetGlobal(g_da_player_step, step);
    } else if (Screens_Is(mode, -1)) {
        step -= speed;
        if (step <= 0) step = last;
        SetGlobal(g_da_player_step, step);
    }
}

void obj_data_analytics_view_auxiliar_create(CInstance* self, CInstance*)
{
    SetValue(self, v_tipo, k::vazio);
    Set(self, v_meu_step, 0);
    SetValue(self, v_player_krd_id, k::vazio);
    SetValue(self, v_player_win, k::vazio);
    Set(self, v_inst_anterior, -4);
    Set(self, v_sou_o_ultimo_no_player, false);
    Set(self, v_sou_o_ultimo_da_partida, false);
    Set(self, v_timer, 0);
}

void obj_data_analytics_view_auxiliar_draw_begin(CInstance* self, CInstance*)
{
    if (Reached(self)) Set(self, v_sou_o_ultimo_no_player, true);
}

// A dot on a position, a line back to the marker before it (none out of a death), and the marker
// before it is then no longer the last one reached.
void obj_data_analytics_view_auxiliar_draw(CInstance* self, CInstance* other)
{
    if (!Reached(self)) return;
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    if (Equal(Get(self, v_tipo), k::zelt_pos.v)) {
        Call(self, other, b_draw_set_colour, {kGreen});
        Call(self, other, b_draw_circle, {x, y, 3, false});
    }
    const RValue previous = Get(self, v_inst_anterior);
    if (!(CallReal(self, other, b_instance_exists, {previous}) > 0.5)) return;
    const int32_t prev = int32_t(Real(previous));
    if (!Equal(GetOn(prev, v_tipo), k::morte.v))
        Call(self, other, b_draw_line_width, {x, y, GetRealOn(prev, v_x), GetRealOn(prev, v_y), 1});
    SetOn(prev, v_sou_o_ultimo_no_player, false);
}

void obj_data_analytics_view_auxiliar_draw_end(CInstance* self, CInstance* other)
{
    if (!Reached(self)) return;
    const RValue tipo = Get(self, v_tipo);
    const bool death = Equal(tipo, k::morte.v);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    if (death) Call(self, other, b_draw_sprite_ext, {Call(self, other, b_asset_get_index, {k::spr_morte}), 0, x, y, 1, 1, 0, kRed, 0.2});
    if (!death && !Equal(tipo, k::zelt_pos.v)) return;
    if (!Truthy(Get(self, v_sou_o_ultimo_no_player))) {
        Set(self, v_timer, 0);
        return;
    }
    const double mode = Real(GetGlobal(g_da_autoplay));
    if (Screens_Is(mode, 1) || Screens_Is(mode, -1)) Set(self, v_timer, GetReal(self, v_timer) + 1);
    if (GetReal(self, v_timer) > 100) Set(self, v_sou_o_ultimo_da_partida, true);
    const bool ended = Truthy(Get(self, v_sou_o_ultimo_da_partida));
    Call(self, other, b_draw_sprite_ext,
         {Call(self, other, b_asset_get_index, {k::spr_player}), 0, x, y, 0.3, 0.3, 0, ended ? kPurple : kWhite, ended ? 0.2 : 0.85});
}

}  // namespace game
