// The feedback guide screen, the wish-list banner, the match analytics and the replay view, run as
// the game runs them on the stand-in data file loaded in this process. Commands are injected as
// key releases; links are recorded through the open-URL hook; servers listen on loopback. Expected
// values are worked out by hand from the layouts and rules of each screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/LoopbackHttpServer.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/online/Analytics.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "runner/run/Console.h"
#include "runner/run/SystemQueries.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/game/GameFixture.h"

namespace guide_test {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin gt_instance_exists("instance_exists"), gt_instance_number("instance_number"), gt_instance_find("instance_find");
game::Builtin gt_instance_create_depth("instance_create_depth"), gt_instance_destroy("instance_destroy");
game::Builtin gt_ini_open("ini_open"), gt_ini_read_string("ini_read_string"), gt_ini_close("ini_close");
game::Builtin gt_file_delete("file_delete"), gt_ds_map_create("ds_map_create"), gt_ds_map_add("ds_map_add");
game::Builtin gt_ds_map_destroy("ds_map_destroy"), gt_string_int("string"), gt_array_create("array_create");
game::Builtin gt_array_push("array_push"), gt_file_text_open_write("file_text_open_write"), gt_file_text_close("file_text_close");
game::Builtin gt_file_text_write_string("file_text_write_string"), gt_file_text_open_read("file_text_open_read");
game::Builtin gt_file_text_eof("file_text_eof"), gt_file_text_readln("file_text_readln");
game::Variable gt_x("x"), gt_y("y"), gt_id("id"), gt_room("room"), gt_pagina("pagina"), gt_pagina_alvo("pagina_alvo");
game::Variable gt_fade_state("fade_state"), gt_fade_alpha("fade_alpha"), gt_botao("botao_selecionado"), gt_tipo("tipo");
game::Variable gt_titulo("txt_t1_titulo"), gt_txt_seguir("txt_seguir"), gt_texto("texto"), gt_mouse_x("mouse_x");
game::Variable gt_mouse_y("mouse_y"), gt_fps("fps"), gt_fps_real("fps_real"), gt_working_directory("working_directory");
game::Variable gt_meu_step("meu_step"), gt_inst_anterior("inst_anterior"), gt_player_krd_id("player_krd_id");
game::Variable gt_player_win("player_win"), gt_alarm("alarm"), gt_termos("txt_t2_termos");
game::Global gt_dados("da_partida_dados"), gt_step("da_partida_step"), gt_http_id("http_id_data_analytics_partida");
game::Global gt_last_step("da_player_last_step"), gt_player_step("da_player_step"), gt_autoplay("da_autoplay");
game::Global gt_view_array("da_view_array_dados"), gt_steam_api("steam_api");

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32;

std::vector<std::string> g_lines, g_urls;
void KeepLine(const char* text) { g_lines.push_back(text ? text : ""); }
double KeepUrl(const char* url)
{
    g_urls.push_back(url ? url : "");
    return 1;
}

class Guide : public GameFixture {
protected:
    void SetUp() override
    {
        g_lines.clear();
        g_urls.clear();
        Console_SetOutputHook(&KeepLine);
        OS_SetOpenUrlHook(&KeepUrl);
        Fn(&game::input_player_set, {0, 10});
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        IO_Clear();
    }
    void TearDown() override
    {
        Console_SetOutputHook(nullptr);
        OS_SetOpenUrlHook(nullptr);
        // A button left down would hide the next test's press.
        IO_OnMouseUp(1);
        IO_Update();
        IO_Clear();
    }
    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, gt_id))); }
    static double R(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static std::string S(int32_t id, const game::Variable& v) { return game::Text(game::GetOn(id, v)); }
    static void Event(int32_t id, void (*unit)(CInstance*, CInstance*))
    {
        CInstance* inst = Instance_FindById(id);
        unit(inst, inst);
    }
    // The keys pressed in one step and released in the next, then the controller's step with this
    // step's click not yet taken (unless `taken`).
    static void Release(int32_t controle, std::initializer_list<int> keys, bool taken = false)
    {
        IO_Clear();
        for (int key : keys) IO_OnKeyDown(key);
        IO_Update();
        for (int key : keys) IO_OnKeyUp(key);
        IO_Update();
        game::SetGlobal(game::ui_clicou_nesse_step, taken);
        Event(controle, &game::obj_controle_tela_vezmora_step);
    }
    static void Steps(int32_t controle, int n)
    {
        IO_Clear();
        IO_Update();
        for (int i = 0; i < n; ++i) Event(controle, &game::obj_controle_tela_vezmora_step);
    }
    // The window point that the room point (x, y) is under, measured: the window's scale to the
    // view depends on the display an earlier suite left.
    struct Point {
        int32_t x, y;
    };
    static Point ToWindow(double x, double y)
    {
        auto at = [](int32_t wx, int32_t wy) {
            IO_OnMouseMove(wx, wy);
            IO_Update();
            return std::pair{game::Real(game::GetBuiltinGlobal(gt_mouse_x)), game::Real(game::GetBuiltinGlobal(gt_mouse_y))};
        };
        const auto [x0, y0] = at(0, 0);
        const auto [x1, y1] = at(100, 100);
        return {int32_t(std::lround((x - x0) * 100 / (x1 - x0))), int32_t(std::lround((y - y0) * 100 / (y1 - y0)))};
    }
    // The sprite button of a kind.
    static int32_t Button(int kind)
    {
        for (int32_t i = 0; i < int32_t(CallReal(gt_instance_number, {objects::obj_botao_vezmora})); ++i) {
            const int32_t id = int32_t(CallReal(gt_instance_find, {objects::obj_botao_vezmora, i}));
            if (R(id, gt_tipo) == kind) return id;
        }
        return -4;
    }
};

// ---- the guide's selection, pages and fades ----

// The selection tables: each row starts on a page with a kind selected and releases one key; the
// end room's ring runs after the shared up/down rule (whose table holds none of its kinds).
TEST_F(Guide, SelectionMovesByThePageTables)
{
    struct Case {
        int32_t room;
        double page, from;
        int key;
        bool taken;
        double to;
    };
    const int32_t g = rooms::rm_vezmora_boas_vindas_1, e = rooms::rm_vezmora_boas_vindas_2;
    const Case cases[] = {
        {g, 0, 0, kRight, false, 0}, {g, 0, 0, kLeft, false, 0},  {g, 0, 0, kUp, false, 7},    {g, 0, 7, kRight, false, 8},
        {g, 0, 8, kLeft, false, 7},  {g, 0, 8, kDown, false, 0},  {g, 1, 0, kRight, false, 1}, {g, 1, 1, kLeft, false, 0},
        {g, 1, 0, kDown, false, 4},  {g, 1, 4, kUp, false, 0},    {g, 2, 1, kRight, false, 2}, {g, 2, 2, kLeft, false, 1},
        {g, 2, 2, kUp, false, 2},    {g, 2, 4, kDown, false, 2},  {g, 1, 0, kLeft, true, 0},   {g, 1, 0, kRight, true, 1},
        {g, 0, 0, kDown, true, 0},   {e, 0, 3, kUp, false, 5},    {e, 0, 5, kUp, false, 6},    {e, 0, 6, kUp, false, 3},
        {e, 0, 3, kDown, false, 6},  {e, 0, 6, kDown, false, 5},  {e, 0, 5, kDown, false, 3},  {e, 0, 3, kRight, false, 3},
    };
    int32_t room = -1, controle = -4;
    for (const Case& c : cases) {
        if (c.room != room) {
            GotoRoom(c.room);
            room = c.room;
            controle = First(objects::obj_controle_tela_vezmora);
        }
        game::SetOn(controle, gt_pagina, c.page);
        game::SetOn(controle, gt_botao, c.from);
        Release(controle, {c.key}, c.taken);
        EXPECT_EQ(R(controle, gt_botao), c.to) << "room " << c.room << " page " << c.page << " from " << c.from << " key " << c.key
                                                << (c.taken ? " (click taken)" : "");
    }
}

// Confirm on next fades out over 34 steps, switches the page at full darkness and fades back in
// over 34 more; a second confirm during the fade moves nothing. At page 2 play is selected, back at
// page 0 next. In the end room the same fade asks for the battle room.
TEST_F(Guide, PagesChangeBehindA34StepFade)
{
    GotoRoom(rooms::rm_vezmora_boas_vindas_1);
    const int32_t c = First(objects::obj_controle_tela_vezmora);
    EXPECT_EQ(R(c, gt_botao), 0);
    EXPECT_EQ(CallReal(gt_instance_number, {objects::obj_botao_vezmora}), 5);
    Release(c, {kSpace});
    EXPECT_EQ(R(c, gt_fade_state), 1);
    EXPECT_EQ(R(c, gt_pagina_alvo), 1);
    Steps(c, 32);
    EXPECT_EQ(R(c, gt_pagina), 0) << "33 steps: the overlay is not yet dark";
    Release(c, {kSpace});  // the second press of a double forward, in the 34th step
    EXPECT_EQ(R(c, gt_pagina_alvo), 1);
    EXPECT_EQ(R(c, gt_pagina), 1);
    EXPECT_EQ(R(c, gt_fade_state), 2);
    EXPECT_EQ(R(c, gt_fade_alpha), 1);
    Steps(c, 33);
    EXPECT_EQ(R(c, gt_fade_state), 2);
    Steps(c, 1);
    EXPECT_EQ(R(c, gt_fade_state), 0);
    EXPECT_EQ(R(c, gt_fade_alpha), 0);

    Release(c, {kSpace});
    Steps(c, 67);
    EXPECT_EQ(R(c, gt_pagina), 2);
    EXPECT_EQ(R(c, gt_botao), 2) << "play selected after the fade to page 2";
    game::SetOn(c, gt_botao, 1);
    Release(c, {kSpace});
    Steps(c, 67);
    Release(c, {kSpace});
    Steps(c, 67);
    EXPECT_EQ(R(c, gt_pagina), 0);
    EXPECT_EQ(R(c, gt_botao), 0) << "next selected after the fade to page 0";

    GotoRoom(rooms::rm_vezmora_boas_vindas_2);
    const int32_t end = First(objects::obj_controle_tela_vezmora);
    EXPECT_EQ(R(end, gt_botao), 3);
    game::SetOn(end, gt_botao, 6);
    Release(end, {kSpace});
    Steps(end, 32);
    EXPECT_EQ(R(end, gt_pagina_alvo), rooms::rm_peleja);
    EXPECT_EQ(R(end, gt_fade_state), 1);
    Release(end, {kSpace});  // a second confirm changes nothing; the 34th step leaves
    EXPECT_EQ(R(end, gt_pagina), rooms::rm_peleja);
    EXPECT_EQ(R(end, gt_fade_state), 2);
}

// A tap on EN or PT selects it, switches every text of the page and every label within one frame
// and stores the language in "config_tiko.ini"; a tap by a player who does not use the mouse does
// nothing.
TEST_F(Guide, LanguageTapSwitchesTextsAtOnceAndIsStored)
{
    GotoRoom(rooms::rm_vezmora_boas_vindas_1);
    const int32_t c = First(objects::obj_controle_tela_vezmora);
    const int32_t pt = Button(7), en = Button(8), next = Button(0);
    ASSERT_GE(pt, 0);
    ASSERT_GE(en, 0);
    const double mouser = Real(&game::comando_player_clicked);
    game::SetGlobal(game::player_interacted, mouser + 1);
    Event(en, &game::obj_botao_vezmora_tap);
    EXPECT_EQ(R(c, gt_botao), 0) << "not the mouse's player";
    game::SetGlobal(game::player_interacted, mouser);
    for (const auto& [button, code] : {std::pair{pt, "PT"}, std::pair{en, "EN"}}) {
        Event(button, &game::obj_botao_vezmora_tap);
        EXPECT_EQ(R(c, gt_botao), button == pt ? 7 : 8);
        Steps(c, 1);
        Event(next, &game::obj_botao_vezmora_draw);
        const std::string mark = std::string("[") + code + "] ";
        EXPECT_EQ(S(c, gt_titulo), mark + "TELA_VEZMO_1_TITULO");
        EXPECT_EQ(S(next, gt_txt_seguir), mark + "BT_SEGUIR");
        Call(gt_ini_open, {"config_tiko.ini"});
        EXPECT_STREQ(game::Text(Call(gt_ini_read_string, {"idioma", "idioma", ""})), code);
        Call(gt_ini_close);
    }
}

// The terms link on page 1: the mouse moving onto it selects it, a left press over it opens the
// configured page; moving off gives the selection back to next. In the guide room nothing else is
// taken from it (the end room's play-again would leave the guide with no page); in the end room
// moving off the chat link selects play again.
TEST_F(Guide, TextLinksSelectUnderTheMovingMouseAndActOnPress)
{
    setenv("KZ_DOCS_URL", "https://docs.invalid/zkordi/docs/", 1);
    game::Settings_Load();
    GotoRoom(rooms::rm_vezmora_boas_vindas_1);
    const int32_t c = First(objects::obj_controle_tela_vezmora);
    game::SetOn(c, gt_pagina, 1);
    Event(c, &game::obj_controle_tela_vezmora_draw);
    ASSERT_EQ(CallReal(gt_instance_number, {objects::obj_botao_texto_vezmora}), 1);
    const int32_t link = First(objects::obj_botao_texto_vezmora);
    EXPECT_EQ(S(link, gt_texto), S(c, gt_termos));
    auto mouse = [&](double x, double y, bool press) {
        const Point w = ToWindow(x, y);
        IO_Clear();
        IO_OnMouseMove(w.x, w.y);
        if (press) IO_OnMouseDown(1, w.x, w.y);
        IO_Update();
        Event(c, &game::obj_controle_tela_vezmora_step);
        Event(link, &game::obj_botao_texto_vezmora_draw);
    };
    const double lx = R(link, gt_x), ly = R(link, gt_y);
    mouse(lx + 30, ly - 90, false);
    EXPECT_EQ(R(c, gt_botao), 4);
    mouse(lx + 30, ly - 90, true);
    EXPECT_EQ(g_urls, std::vector<std::string>{"https://docs.invalid/zkordi/docs/"});
    mouse(lx - 300, ly + 600, false);
    EXPECT_EQ(R(c, gt_botao), 0);
    game::SetOn(c, gt_botao, 1);
    mouse(lx - 330, ly + 630, false);
    EXPECT_EQ(R(c, gt_botao), 1) << "the guide room keeps a kind it shows";
    unsetenv("KZ_DOCS_URL");
    game::Settings_Load();

    GotoRoom(rooms::rm_vezmora_boas_vindas_2);
    const int32_t end = First(objects::obj_controle_tela_vezmora);
    Event(end, &game::obj_controle_tela_vezmora_draw);
    const int32_t chat = First(objects::obj_botao_texto_vezmora);
    EXPECT_EQ(R(chat, gt_tipo), 3);
    const Point away = ToWindow(15, 2100);
    IO_Clear();
    IO_OnMouseMove(away.x, away.y);
    IO_Update();
    Event(end, &game::obj_controle_tela_vezmora_step);
    Event(chat, &game::obj_botao_texto_vezmora_draw);
    EXPECT_EQ(R(end, gt_botao), 6);
}

// ---- the store object and the wish-list banner ----

// The store stubs never answer yes: the flag stays false. The banner acts on the release of the left
// button over its panel, its edges included and its frame's margin not, once per step; an empty
// store address opens nothing but still takes the click. In the camp it takes the small layout; in
// any other room it destroys itself.
TEST_F(Guide, BannerOpensTheStoreOnReleaseOverItsPanel)
{
    GotoRoom(rooms::rm_tela_inicial);
    ASSERT_EQ(CallReal(gt_instance_number, {objects::obj_wishlist_steam}), 1);
    const int32_t banner = First(objects::obj_wishlist_steam);
    Event(First(objects::obj_steam), &game::obj_steam_step);
    EXPECT_FALSE(game::Truthy(game::GetGlobal(gt_steam_api)));
    setenv("KZ_STORE_URL", "https://store.invalid/zkordi", 1);
    game::Settings_Load();
    // The title room's view is its whole 2560 x 1440 room: the large panel runs from (20, 848) to
    // (512, 1420), its frame 4 units beyond.
    auto release = [&](int32_t x, int32_t y, bool taken) {
        const Point w = ToWindow(x, y);
        const int32_t wx = w.x, wy = w.y;
        IO_Clear();
        IO_OnMouseMove(wx, wy);
        IO_OnMouseDown(1, wx, wy);
        IO_Update();
        IO_OnMouseUp(1, wx, wy);
        IO_Update();
        game::SetGlobal(game::ui_clicou_nesse_step, taken);
        Event(banner, &game::obj_wishlist_steam_draw);
        return game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step));
    };
    struct Case {
        int32_t x, y;
        bool taken, opens;
    };
    std::vector<std::string> opened;
    for (const Case& k : {Case{20, 848, false, true}, Case{512, 1420, false, true}, Case{18, 1000, false, false},
                          Case{200, 1424, false, false}, Case{200, 1000, true, false}}) {
        g_urls.clear();
        const bool takenAfter = release(k.x, k.y, k.taken);
        EXPECT_EQ(g_urls.size(), k.opens ? 1u : 0u) << k.x << "," << k.y;
        EXPECT_EQ(takenAfter, k.opens || k.taken);
        opened.insert(opened.end(), g_urls.begin(), g_urls.end());
    }
    EXPECT_EQ(opened, std::vector<std::string>(2, "https://store.invalid/zkordi"));
    unsetenv("KZ_STORE_URL");
    game::Settings_Load();
    g_urls.clear();
    EXPECT_TRUE(release(200, 1000, false)) << "no address: the click is taken, nothing opens";
    EXPECT_TRUE(g_urls.empty());

    GotoRoom(rooms::rm_acampamento);
    ASSERT_EQ(CallReal(gt_instance_number, {objects::obj_wishlist_steam}), 1);
    GotoRoom(rooms::rm_tela_calango);
    const int32_t stray = int32_t(CallReal(gt_instance_create_depth, {0, 0, 0, objects::obj_wishlist_steam}));
    EXPECT_FALSE(CallReal(gt_instance_exists, {stray}) > 0.5);
}

// The asynchronous store event writes its three values in their text form.
TEST_F(Guide, StoreEventIsLogged)
{
    GotoRoom(rooms::rm_tela_inicial);
    const int32_t saved = g_AsyncLoadMap;
    const double map = CallReal(gt_ds_map_create);
    Call(gt_ds_map_add, {map, "id", 3});
    Call(gt_ds_map_add, {map, "result", 1});
    Call(gt_ds_map_add, {map, "event_type", 2});
    g_AsyncLoadMap = int32_t(map);
    Event(First(objects::obj_steam), &game::obj_steam_async_steam);
    g_AsyncLoadMap = saved;
    Call(gt_ds_map_destroy, {map});
    bool seen = false;
    for (const std::string& l : g_lines) seen |= l.find("Steam - id: 3, result: 1, type: 2") != std::string::npos;
    EXPECT_TRUE(seen);
}

// ---- match analytics ----

class Analytics : public Guide {
protected:
    static std::string Int(const game::Variable& v) { return game::Text(Fn(&game::string_int, {game::GetBuiltinGlobal(v)})); }
    static std::string Record() { return game::Text(game::GetGlobal(gt_dados)); }
    // The pending file as the game reads and writes it (in the save area).
    static std::string PendingPath() { return std::string(game::Text(game::GetBuiltinGlobal(gt_working_directory))) + "da_partidas_zelt.txt"; }
    static void WritePending(const std::string& text)
    {
        const double f = CallReal(gt_file_text_open_write, {PendingPath().c_str()});
        Call(gt_file_text_write_string, {f, text.c_str()});
        Call(gt_file_text_close, {f});
    }
    static std::string ReadPending()
    {
        const double f = CallReal(gt_file_text_open_read, {PendingPath().c_str()});
        std::string text;
        while (!game::Truthy(Call(gt_file_text_eof, {f}))) text += game::Text(Call(gt_file_text_readln, {f}));
        Call(gt_file_text_close, {f});
        return text;
    }
    // The reply event of a request, as the runner delivers it.
    static void Reply(double id, double status, const char* result)
    {
        const int32_t saved = g_AsyncLoadMap;
        const double map = CallReal(gt_ds_map_create);
        Call(gt_ds_map_add, {map, "id", id});
        Call(gt_ds_map_add, {map, "status", status});
        Call(gt_ds_map_add, {map, "result", result});
        g_AsyncLoadMap = int32_t(map);
        Event(First(objects::obj_data_analytics), &game::obj_data_analytics_http);
        g_AsyncLoadMap = saved;
        Call(gt_ds_map_destroy, {map});
    }
};

// Step and event lines as the recorder writes them: coordinates rounded, players in `with` order,
// nothing for a step without players, an event line even then.
TEST_F(Analytics, LinesOfStepsAndEvents)
{
    GotoRoom(rooms::rm_tela_calango);
    game::SetGlobal(gt_dados, "");
    game::SetGlobal(gt_step, 12);
    const std::string fps = "FPS|" + Int(gt_fps) + "|" + Int(gt_fps_real) + "*";
    Fn(&game::data_analytics_new_step_partida);
    Fn(&game::data_analytics_new_event, {"morte"});
    EXPECT_EQ(Record(), "e12*morte*" + fps + "\n");
    game::SetGlobal(gt_dados, "");
    CallReal(gt_instance_create_depth, {100.4, 50.6, 0, objects::obj_player});
    Fn(&game::data_analytics_new_step_partida);
    Fn(&game::data_analytics_new_event, {"morte"});
    EXPECT_EQ(Record(), "s12*M|100|51*" + fps + "\ne12*morte*M|100|51*" + fps + "\n");
    game::SetGlobal(gt_dados, "");
    CallReal(gt_instance_create_depth, {-3.5, 7, 0, objects::obj_player});
    Fn(&game::data_analytics_new_step_partida);
    const std::string two = Record();
    EXPECT_TRUE(two == "s12*M|100|51*M|-4|7*" + fps + "\n" || two == "s12*M|-4|7*M|100|51*" + fps + "\n") << two;
    Call(gt_instance_destroy, {objects::obj_player});
}

// The upload switch is off in the game: a qualifying pending line reaches no server. With the
// test's switch on it is posted with the token; a confirming reply removes every copy of its line
// (a last line without its line feed stays); a refusal doubles the wait before the next attempt.
TEST_F(Analytics, PendingLinesLeaveOnlyWhenConfirmed)
{
    GotoRoom(rooms::rm_tela_calango);
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response rs;
        rs.body = "ok";
        return rs;
    });
    setenv("KZ_ANALYTICS_UPLOAD_URL", server.Url("/partida").c_str(), 1);
    setenv("KZ_ANALYTICS_TOKEN", "tok3n", 1);
    game::Settings_Load();
    const std::string line = "b=" + std::string(60, 'x');
    WritePending(line + "\nb=short\n" + line + "\n" + line);
    game::SetGlobal(gt_http_id, -1);
    Fn(&game::data_analytics_partida_upload);
    EXPECT_EQ(game::GetGlobalReal(gt_http_id), -1) << "the switch is off";

    game::Analytics_SetUploadSwitch(true);
    Fn(&game::data_analytics_partida_upload);
    const double id = game::GetGlobalReal(gt_http_id);
    EXPECT_GE(id, 0);
    for (int i = 0; i < 500 && server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<LoopbackHttpServer::Request> sent = server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The text file is written with CR LF line ends: the line leaves with its CR.
    EXPECT_EQ(sent[0].body, line + "\r&t=tok3n");

    const std::string echo = "#NewPartida#" + line + "\r";
    Reply(id + 1, 0, echo.c_str());
    EXPECT_EQ(game::GetGlobalReal(gt_http_id), id) << "another request's reply";
    Reply(id, 0, "refused");
    EXPECT_EQ(game::GetGlobalReal(gt_http_id), -1);
    EXPECT_EQ(game::Analytics_RetryDelaySeconds(), 2);
    EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(First(objects::obj_data_analytics)), gt_alarm, 0)), 120) << "two seconds";
    game::SetGlobal(gt_http_id, 7);
    Reply(7, 0, "IOException");
    EXPECT_EQ(game::Analytics_RetryDelaySeconds(), 4);
    EXPECT_EQ(ReadPending(), line + "\r\nb=short\r\n" + line + "\r\n" + line);
    game::SetGlobal(gt_http_id, 8);
    Reply(8, 0, echo.c_str());
    EXPECT_EQ(ReadPending(), "b=short\r\n" + line) << "every copy of the line leaves; the last, with no line end, stays";
    EXPECT_EQ(game::Analytics_RetryDelaySeconds(), 1);
    // A first line that does not qualify is never sent.
    game::SetGlobal(gt_http_id, -1);
    Fn(&game::data_analytics_partida_upload);
    EXPECT_EQ(game::GetGlobalReal(gt_http_id), -1);

    game::Analytics_SetUploadSwitch(false);
    unsetenv("KZ_ANALYTICS_UPLOAD_URL");
    unsetenv("KZ_ANALYTICS_TOKEN");
    game::Settings_Load();
    Call(gt_file_delete, {PendingPath().c_str()});
}

// ---- the replay view ----

class Replay : public Guide {
protected:
    static void Load(std::initializer_list<const char*> records)
    {
        const RValue array = Call(gt_array_create, {0});
        for (const char* r : records) Call(gt_array_push, {array, r});
        game::SetGlobal(gt_view_array, array);
        Fn(&game::data_analytics_create_view_partida);
    }
    static int32_t Markers() { return int32_t(CallReal(gt_instance_number, {objects::obj_data_analytics_view_auxiliar})); }
    static int32_t Marker(int32_t i) { return int32_t(CallReal(gt_instance_find, {objects::obj_data_analytics_view_auxiliar, i})); }
};

// Each record makes one chain of markers in line and piece order; the end step is the highest
// step plus one (steps 1, 2, 3 give 4); events take their name; other pieces make nothing.
TEST_F(Replay, RecordsBecomeMarkerChains)
{
    GotoRoom(rooms::rm_data_analytics_view);
    Load({"T_1*\nvenceu*\ns1*M|10|20*FPS|60|60*\ns2*M|11|21*ITP1|0|0*\ns3*M|12|22*M|13|23*\ne3*morte*M|14|24",
          "T_2*\nperdeu*\n\nx9*M|0|0*\ns5*M|1|1"});
    EXPECT_EQ(game::GetGlobalReal(gt_last_step), 6);
    ASSERT_EQ(Markers(), 6);
    struct Expect {
        double x, step;
        const char* tipo;
        int previous;  // index of the marker before it, -1 for none
    };
    const Expect expected[] = {{10, 1, "ZeltPos", -1}, {11, 2, "ZeltPos", 0}, {12, 3, "ZeltPos", 1}, {13, 3, "ZeltPos", 2},
                               {14, 3, "morte", 3},    {1, 5, "ZeltPos", -1}};
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < Markers(); ++i) ids.push_back(Marker(i));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const int32_t m = ids[i];
        const Expect& e = expected[i];
        EXPECT_EQ(R(m, gt_x), e.x) << i;
        EXPECT_EQ(R(m, gt_meu_step), e.step) << i;
        EXPECT_EQ(S(m, gt_tipo), e.tipo) << i;
        EXPECT_EQ(R(m, gt_inst_anterior), e.previous < 0 ? -4 : ids[size_t(e.previous)]) << i;
    }
    EXPECT_EQ(S(ids[5], gt_player_krd_id), "T_2");
    EXPECT_EQ(S(ids[5], gt_player_win), "perdeu");

    Load({"a*\nb*\ns1*M|1|1*\ns2*M|1|1*\ns3*M|1|1"});
    EXPECT_EQ(game::GetGlobalReal(gt_last_step), 4);
    EXPECT_EQ(Markers(), 3) << "a new load replaces the markers";
}

// A reply is outside data: records with fewer than two lines, steps and coordinates that are no
// numbers, short pieces and a non-text record make no marker and no script error.
TEST_F(Replay, MalformedRecordsMakeNoMarkers)
{
    GotoRoom(rooms::rm_data_analytics_view);
    Load({"", "only one line", "id*\nr*\nsX*M|1|1", "id*\nr*\ns1*M|1", "id*\nr*\ns1*M|a|1*M|1|b*M||*M", "id*\nr*\ne4",
          "id*\nr*\ns", "id*\nr*\ns1e400*M|1|1", "id*\nr*\ns2*M|1|1e999"});
    EXPECT_EQ(Markers(), 0);
    EXPECT_EQ(game::GetGlobalReal(gt_last_step), 5) << "well-formed steps still count (4 and 2)";
}

// The clock's keys: left and right set the direction (right wins when both), space pauses and
// resumes in the same direction (true counts as playing forward), up and down jump to the end and
// to step 1; forward play loops past the end plus 10, backward play from 0 to the end.
TEST_F(Replay, ClockKeys)
{
    GotoRoom(rooms::rm_data_analytics_view);
    const int32_t view = First(objects::obj_data_analytics_view);
    auto step = [&](std::initializer_list<int> keys) {
        IO_Clear();
        for (int key : keys) IO_OnKeyDown(key);
        IO_Update();
        Event(view, &game::obj_data_analytics_view_step);
    };
    game::SetGlobal(gt_last_step, 20);
    game::SetGlobal(gt_autoplay, true);
    game::SetGlobal(gt_player_step, 1);
    step({kSpace});
    EXPECT_EQ(game::GetGlobalReal(gt_autoplay), 2);
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 1);
    step({kLeft, kRight});
    EXPECT_EQ(game::GetGlobalReal(gt_autoplay), 1);
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 3);
    step({kRight, kSpace});
    EXPECT_EQ(game::GetGlobalReal(gt_autoplay), 2);
    step({kUp});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 20);
    step({kSpace});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 22);
    for (int i = 0; i < 4; ++i) step({});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 30);
    step({});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 1) << "past the end plus 10";
    step({kLeft});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 20) << "0 or less goes to the end";
    step({kSpace});
    EXPECT_EQ(game::GetGlobalReal(gt_autoplay), -2);
    step({kDown});
    EXPECT_EQ(game::GetGlobalReal(gt_player_step), 1);
}

// The view asks the configured address for the current level's matches and draws the markers of
// the reply the loopback server gives.
TEST_F(Replay, MarkersComeFromTheServersReply)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response rs;
        rs.body = "T_1*\nvenceu*\ns1*M|100|100*\ns2*M|120|110[#]T_2*\nperdeu*\ne1*morte*M|300|300";
        return rs;
    });
    setenv("KZ_ANALYTICS_QUERY_URL", server.Url("/consulta").c_str(), 1);
    game::Settings_Load();
    GotoRoom(rooms::rm_data_analytics_view);
    unsetenv("KZ_ANALYTICS_QUERY_URL");
    game::Settings_Load();
    for (int i = 0; i < 300 && Markers() == 0; ++i) {
        RunFrames(1);
        if (Markers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Markers(), 3);
    const std::vector<LoopbackHttpServer::Request> asked = server.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/consulta?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level=-1&b=any");
}

}  // namespace guide_test
