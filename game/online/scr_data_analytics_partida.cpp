// Match analytics recording and upload. A match is recorded as text lines in the global record
// `da_partida_dados` (emptied at every room start); finished matches wait, one upload body a line,
// in "da_partidas_zelt.txt", which `obj_data_analytics` posts first line first and shortens when the
// server confirms a line. Nothing in this game records a match or adds a pending line, and the
// upload is switched off; the switch is a test's.
#include <algorithm>
#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/online/Analytics.h"
#include "game/online/Online.h"
#include "game/presentation/Screens.h"
#include "runner/value/ValueOps.h"

namespace game {
namespace analytics {

Global g_da_partida_dados("da_partida_dados"), g_http_id("http_id_data_analytics_partida"), g_da_partida_step("da_partida_step");
Global g_da_autoplay("da_autoplay"), g_da_autoplay_speed("da_autoplay_speed"), g_da_player_step("da_player_step");
Global g_da_player_last_step("da_player_last_step"), g_da_view_array_dados("da_view_array_dados");
#define KZ_ANALYTICS_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_ANALYTICS(KZ_ANALYTICS_GLOBAL)
#undef KZ_ANALYTICS_GLOBAL

Builtin b_string("string"), b_instance_exists("instance_exists"), b_point_distance("point_distance");
Builtin b_file_text_open_read("file_text_open_read"), b_file_text_open_write("file_text_open_write");
Builtin b_file_text_readln("file_text_readln"), b_file_text_eof("file_text_eof"), b_file_text_close("file_text_close");
Builtin b_file_text_write_string("file_text_write_string"), b_file_rename("file_rename"), b_file_delete("file_delete");
Builtin b_string_replace_all("string_replace_all"), b_string_length("string_length"), b_string_copy("string_copy");
Builtin b_string_count("string_count"), b_http_post_string("http_post_string"), b_ds_map_find_value("ds_map_find_value");
Builtin b_game_get_speed("game_get_speed"), b_array_create("array_create");
Variable v_x("x"), v_y("y"), v_fps("fps"), v_fps_real("fps_real"), v_working_directory("working_directory");
Variable v_async_load("async_load"), v_alarm("alarm"), v_id("id");

namespace k {
const Const arquivo{"da_partidas_zelt.txt"}, temporario{"da_partidas_zelt.txt.novo"}, lf{"\n"}, vazio{""}, b_igual{"b="};
const Const confirmada{"#NewPartida#"}, status{"status"}, id{"id"}, result{"result"};
}  // namespace k

constexpr int32_t kPlayer = objects::obj_player, kEnemy = objects::obj_inimigo_terrestre_planeta_1;
constexpr double kMaxDelaySeconds = 64;

bool g_uploadSwitch = false;
double g_retryDelay = 1;

std::string Int(CInstance* self, CInstance* other, double v) { return Text(CallFn(self, other, &string_int, {v})); }
std::string Piece(CInstance* self, CInstance* other, const char* kind, double a, double b)
{
    return std::string(kind) + "|" + Int(self, other, a) + "|" + Int(self, other, b) + "*";
}
// One player piece per obj_player instance, in `with` order.
std::string PlayerPieces(CInstance* self, CInstance* other)
{
    std::string pieces;
    With(self, other, kPlayer, [&](CInstance* s, CInstance* o) { pieces += Piece(s, o, "M", GetReal(s, v_x), GetReal(s, v_y)); });
    return pieces;
}
std::string FpsPiece(CInstance* self, CInstance* other)
{
    return Piece(self, other, "FPS", Real(GetBuiltinGlobal(v_fps)), Real(GetBuiltinGlobal(v_fps_real)));
}
std::string StepText(CInstance* self, CInstance* other) { return Text(Call(self, other, b_string, {GetGlobal(g_da_partida_step)})); }
void AppendLine(const std::string& line)
{
    const std::string record = std::string(Text(GetGlobal(g_da_partida_dados))) + line + "\n";
    SetGlobal(g_da_partida_dados, record.c_str());
}

RValue PendingPath(const Const& name)
{
    RValue path;
    RValue_SetString(&path, (std::string(Text(GetBuiltinGlobal(v_working_directory))) + name.Text()).c_str());
    return path;
}

// Rewrites the pending file without the confirmed line (every copy of it). The new text goes to a
// file of its own first and then takes the old one's place, so a failed write loses no line.
void RemoveConfirmed(CInstance* self, CInstance* other, const RValue& confirmed)
{
    const RValue path = PendingPath(k::arquivo);
    const double in = CallReal(self, other, b_file_text_open_read, {path});
    if (in == -1) return;
    std::string kept;
    while (!Truthy(Call(self, other, b_file_text_eof, {in}))) {
        const RValue line = Call(self, other, b_file_text_readln, {in});
        if (!Equal(line, confirmed)) kept += Text(line);
    }
    Call(self, other, b_file_text_close, {in});
    const RValue temporary = PendingPath(k::temporario);
    const double out = CallReal(self, other, b_file_text_open_write, {temporary});
    if (out == -1) return;
    Call(self, other, b_file_text_write_string, {out, kept.c_str()});
    Call(self, other, b_file_text_close, {out});
    Call(self, other, b_file_delete, {path});
    Call(self, other, b_file_rename, {temporary, path});
}

}  // namespace analytics
using namespace analytics;

void Analytics_SetUploadSwitch(bool on) { g_uploadSwitch = on; }
double Analytics_RetryDelaySeconds() { return g_retryDelay; }

RValue& data_analytics_new_step_partida(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const std::string start = "s" + StepText(self, other) + "*";
    std::string line = start + PlayerPieces(self, other);
    // Enemies count by their distance to the first player; with no player there is none to measure.
    if (CallReal(self, other, b_instance_exists, {kEnemy}) > 0.5 && CallReal(self, other, b_instance_exists, {kPlayer}) > 0.5) {
        const double px = GetRealOn(kPlayer, v_x), py = GetRealOn(kPlayer, v_y);
        With(self, other, kEnemy, [&](CInstance* s, CInstance* o) {
            const double x = GetReal(s, v_x), y = GetReal(s, v_y);
            if (CallReal(s, o, b_point_distance, {x, y, px, py}) < 1000) line += Piece(s, o, "ITP1", x, y);
        });
    }
    if (line == start) return result;
    AppendLine(line + FpsPiece(self, other));
    return result;
}

RValue& data_analytics_new_event(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    // The name joins the line as script text does: a number there is the runtime's script error.
    RValue head;
    RValue_SetString(&head, ("e" + StepText(self, other) + "*").c_str());
    const RValue named = RValue_Add(&head, &Param(argc, args, 0));
    AppendLine(std::string(Text(named)) + "*" + PlayerPieces(self, other) + FpsPiece(self, other));
    return result;
}

// A finished match is handed on here; this game keeps none.
RValue& data_analytics_save_new_partida(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

RValue& data_analytics_partida_upload(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    RValue line = k::vazio.v;
    const double file = CallReal(self, other, b_file_text_open_read, {PendingPath(k::arquivo)});
    if (file != -1) {
        line = Call(self, other, b_string_replace_all, {Call(self, other, b_file_text_readln, {file}), k::lf, k::vazio});
        Call(self, other, b_file_text_close, {file});
    }
    const std::string& url = Settings_AnalyticsUploadUrl();
    if (!Screens_Is(GetGlobalReal(g_http_id), -1) || !(CallReal(self, other, b_string_length, {line}) > 50) ||
        !Equal(Call(self, other, b_string_copy, {line, 1, 2}), k::b_igual.v) || !g_uploadSwitch || url.empty())
        return result;
    const std::string body = std::string(Text(line)) + "&t=" + Settings_AnalyticsToken();
    SetGlobal(g_http_id, Call(self, other, b_http_post_string, {url.c_str(), body.c_str()}));
    return result;
}

void Analytics_Start()
{
    SetGlobal(g_da_partida_dados, k::vazio);
    SetGlobal(g_http_id, -1);
    SetGlobal(g_da_partida_step, 0);
    SetGlobal(g_da_autoplay, true);
    SetGlobal(g_da_autoplay_speed, 2);
    SetGlobal(g_da_player_step, 1);
    SetGlobal(g_da_player_last_step, 200);
    SetGlobal(g_da_view_array_dados, Call(nullptr, nullptr, b_array_create, {0}));
#define KZ_ANALYTICS_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_ANALYTICS(KZ_ANALYTICS_BIND)
#undef KZ_ANALYTICS_BIND
}

void obj_data_analytics_create(CInstance* self, CInstance* other) { CallFn(self, other, &data_analytics_partida_upload); }

void obj_data_analytics_room_start(CInstance*, CInstance*)
{
    SetGlobal(g_da_partida_dados, k::vazio);
    SetGlobal(g_da_partida_step, 0);
}

void obj_data_analytics_room_end(CInstance* self, CInstance* other)
{
    const RValue record = GetGlobal(g_da_partida_dados);
    if (!Equal(record, k::vazio.v)) CallFn(self, other, &data_analytics_save_new_partida, {record});
}

void obj_data_analytics_alarm_0(CInstance* self, CInstance* other) { CallFn(self, other, &data_analytics_partida_upload); }

// The reply to the pending upload: a confirmation removes its line from the pending file. Whatever
// the reply, the next attempt comes after a delay, one second after a confirmation and twice the
// last delay after a reply that confirms nothing (a refusing server is not asked every second).
void obj_data_analytics_http(CInstance* self, CInstance* other)
{
    const RValue map = Get(self, v_async_load);
    const RValue status = Call(self, other, b_ds_map_find_value, {map, k::status});
    if (!Equal(Call(self, other, b_ds_map_find_value, {map, k::id}), GetGlobal(g_http_id))) return;
    bool confirmed = false;
    if (Screens_Is(status, 0) && !Truthy(CallFn(self, other, &error_net_conexao))) {
        const RValue reply = Call(self, other, b_ds_map_find_value, {map, k::result});
        if (CallReal(self, other, b_string_count, {k::confirmada, reply}) > 0) {
            const RValue line = Call(self, other, b_string_replace_all, {reply, k::confirmada, k::vazio});
            RValue withFeed;
            RValue_SetString(&withFeed, (std::string(Text(line)) + "\n").c_str());
            RemoveConfirmed(self, other, withFeed);
            confirmed = true;
        }
    }
    g_retryDelay = confirmed ? 1 : std::min(kMaxDelaySeconds, g_retryDelay * 2);
    SetGlobal(g_http_id, -1);
    SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 0, CallReal(self, other, b_game_get_speed, {0}) * g_retryDelay);
}

}  // namespace game
