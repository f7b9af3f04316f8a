// The online features' shared functions and the feedback form, called as the game's units call
// them on the stand-in data file loaded in this process. Expected texts are worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"
#include "game/online/Online.h"
#include "host/gpu/GpuPng.h"
#include "host/http/HttpTransfer.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/PngBuilder.h"
#include "tests/common/RunnerProcess.h"
#include "runner/io/IO_State.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/game/GameFixture.h"
#include "tests/common/ScratchFiles.h"

namespace online_test {

// A body the test writes after its server has started (the text names the server's port) and the
// server's threads read: the two meet through the game's request alone, which orders nothing
// between them, so the text is handed over under a lock.
class ServedText {
public:
    void Set(std::string text)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_text = std::move(text);
    }
    std::string Get() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_text;
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};


using game::Arg;

game::Builtin o_ini_open("ini_open"), o_ini_read_string("ini_read_string"), o_ini_write_string("ini_write_string");
game::Builtin o_ini_close("ini_close"), o_file_delete("file_delete"), o_file_exists("file_exists");
game::Builtin o_ds_map_create("ds_map_create"), o_ds_map_add("ds_map_add"), o_ds_map_destroy("ds_map_destroy");
game::Builtin o_string_length("string_length"), o_string_digits("string_digits");
game::Builtin o_instance_find("instance_find"), o_instance_number("instance_number"), o_instance_destroy("instance_destroy");
game::Builtin o_surface_get_width("surface_get_width"), o_surface_get_height("surface_get_height"), o_surface_exists("surface_exists");
game::Builtin o_surface_free("surface_free"), o_surface_create("surface_create");
game::Variable o_application_surface("application_surface"), o_zip_pedido("zip_pedido"), o_wd("working_directory");
game::Global o_turno("linha_do_tempo_turno_atual"), o_in_pause_any("in_pause_any"), o_in_vezmora_get("in_vezmora_get");
game::Variable o_count_frame("count_frame"), o_array_surfaces("array_surfaces"), o_get_fps("get_fps"), o_file_zip("file_zip");
game::Variable o_inst_nome("inst_texto_nome"), o_inst_email("inst_texto_email"), o_inst_discord("inst_texto_discord");
game::Variable o_inst_feedback("inst_texto_feedback"), o_tipo_de_feedback("tipo_de_feedback"), o_erro_http("erro_http");
game::Variable o_desistiu("desistiu"), o_aviso_erro("aviso_erro"), o_feedback_id("feedback_id"), o_alarm("alarm");
game::Variable o_layer_blur("layer_blur"), o_http_request_save_feedback("http_request_save_feedback");
game::Variable o_texto_nome("texto_nome"), o_texto_email("texto_email"), o_texto_discord("texto_discord");
game::Builtin o_window_get_cursor("window_get_cursor"), o_window_set_cursor("window_set_cursor"), o_layer_exists("layer_exists");
game::Builtin o_layer_get_fx("layer_get_fx");

std::vector<std::string> g_log;
void RecordLog(const char* text) { g_log.push_back(text ? text : ""); }
int CountLogged(const std::string& text)
{
    int n = 0;
    for (const std::string& l : g_log) n += l.find(text) != std::string::npos;
    return n;
}

class Online : public GameFixture {
protected:
    static std::string Str(CompiledScriptFn fn) { return game::Text(Fn(fn)); }
    static std::string StoredId()
    {
        Call(o_ini_open, {"ID.krd"});
        const std::string id = game::Text(Call(o_ini_read_string, {"Kordi", "ID", "none"}));
        Call(o_ini_close);
        return id;
    }
};

TEST_F(Online, PlayerIdIsMadeOnceAndKept)
{
    Call(o_file_delete, {"ID.krd"});
    const std::string made = Str(&game::Login_get_ID);
    ASSERT_EQ(made.size(), 11u);
    EXPECT_EQ(made.substr(0, 2), "T_");
    EXPECT_EQ(game::Text(Call(o_string_digits, {made.c_str()})), made.substr(2));
    EXPECT_EQ(StoredId(), made);
    EXPECT_EQ(Str(&game::Login_get_ID), made);

    // A drawn number keeps its leading zeros.
    EXPECT_STREQ(game::Text(game::Online_FormatPlayerId(Self(), 1234)), "T_000001234");
    EXPECT_STREQ(game::Text(game::Online_FormatPlayerId(Self(), 0)), "T_000000000");
    EXPECT_STREQ(game::Text(game::Online_FormatPlayerId(Self(), 999999999)), "T_999999999");

    // An id of another form is returned as stored; the missing-id mark makes a new one.
    for (const char* stored : {"typed by hand", "_ERRO_"}) {
        Call(o_ini_open, {"ID.krd"});
        Call(o_ini_write_string, {"Kordi", "ID", stored});
        Call(o_ini_close);
        const std::string id = Str(&game::Login_get_ID);
        if (std::string(stored) == "_ERRO_") EXPECT_TRUE(id != stored && id.rfind("T_", 0) == 0) << id;
        else EXPECT_EQ(id, stored);
    }
}

TEST_F(Online, PlayerIdClosesAnIniTheCallerHadOpen)
{
    Call(o_ini_open, {"kz_other.ini"});
    Call(o_ini_write_string, {"s", "k", "kept"});
    Fn(&game::Login_get_ID);
    // The caller's file was written back when the id's file took its place.
    Call(o_ini_open, {"kz_other.ini"});
    EXPECT_STREQ(game::Text(Call(o_ini_read_string, {"s", "k", ""})), "kept");
    Call(o_ini_close);
    Call(o_file_delete, {"kz_other.ini"});
}

TEST_F(Online, LevelNames)
{
    struct Case {
        int32_t room;
        double turn;
        const char* name;
    };
    for (const Case& c : {Case{game::rooms::rm_acampamento, 3, "acampamento"}, Case{game::rooms::rm_peleja, 3, "peleja_turno_3"},
                          Case{game::rooms::rm_planejamento, 0, "planejamento_turno_0"}, Case{game::rooms::rm_tela_inicial, 2, "tela_inicial"}}) {
        GotoRoom(c.room);
        game::SetGlobal(o_turno, c.turn);
        EXPECT_EQ(Str(&game::level_atual_string), c.name);
        EXPECT_EQ(Real(&game::level_atual), -1);
    }
}

TEST_F(Online, ConnectionErrorsMatchExactly)
{
    struct Case {
        const char* result;
        bool failure;
    };
    const int32_t saved = g_AsyncLoadMap;
    auto failure = [](const char* result) {
        const double map = CallReal(o_ds_map_create);
        if (result) Call(o_ds_map_add, {map, "result", result});
        g_AsyncLoadMap = int32_t(map);
        const bool failed = game::Truthy(Fn(&game::error_net_conexao));
        Call(o_ds_map_destroy, {map});
        return failed;
    };
    for (const Case& c : {Case{"IOException", true}, Case{"IO exception", true}, Case{"unknown error", true},
                          Case{"A connection failure occurred", true}, Case{"ioexception", false}, Case{"IO  exception", false},
                          Case{"Unknown error", false}, Case{"unknown error ", false}, Case{"", false}, Case{nullptr, false}})
        EXPECT_EQ(failure(c.result), c.failure) << (c.result ? c.result : "no result entry");
    g_AsyncLoadMap = saved;
}

// ---- the capture ring, the form and the upload ----

std::string PercentDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}
// The value of a field of a form-encoded body, decoded as a form decoder does ("+" is a space).
std::string Field(const std::string& body, const std::string& name)
{
    for (size_t at = 0; at <= body.size();) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(at, end - at);
        if (pair.compare(0, name.size() + 1, name + "=") == 0) return PercentDecode(pair.substr(name.size() + 1));
        at = end + 1;
    }
    return "<missing>";
}
std::string Base64Decode(const std::string& in)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const size_t v = alphabet.find(c);
        if (v == std::string::npos) return "<bad base64>";
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}
// The feedback service's reply to an upload it accepts.
LoopbackHttpServer::Response Confirm(const LoopbackHttpServer::Request&)
{
    LoopbackHttpServer::Response r;
    r.body = "[_][__SUCESSO__][_]";
    return r;
}
// The entry names of a zip archive, in order, from its local headers.
std::vector<std::string> ZipNames(const std::string& zip)
{
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<std::string> names;
    size_t at = 0;
    while (at + 30 <= zip.size() && u32(at) == 0x04034b50) {
        const uint32_t size = u32(at + 18), nameLength = u16(at + 26), extra = u16(at + 28);
        if (at + 30 + nameLength > zip.size()) break;
        names.push_back(zip.substr(at + 30, nameLength));
        at += 30 + nameLength + extra + size;
    }
    return names;
}

class Feedback : public Online {
protected:
    static void SetUpTestSuite()
    {
        Online::SetUpTestSuite();
        Console_SetOutputHook(&RecordLog);
    }
    static void TearDownTestSuite()
    {
        Console_SetOutputHook(nullptr);
        Online::TearDownTestSuite();
    }
    void TearDown() override
    {
        Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});
        for (const char* name : {"KZ_FEEDBACK_UPLOAD_URL", "KZ_FEEDBACK_TOKEN"}) unsetenv(name);
        game::Settings_Load();
        Http_SetTrustFile("");
        g_log.clear();
    }
    static CInstance* Controller()
    {
        return Instance_FindById(int32_t(CallReal(o_instance_find, {int(game::objects::obj_vezmora_controller), 0})));
    }
    static void Capture()
    {
        CInstance* c = Controller();
        game::obj_vezmora_controller_alarm_0(c, c);
    }
    static double Form() { return CallReal(o_instance_find, {int(game::objects::obj_vezmora_get), 0}); }
    static void Type(const game::Variable& box, const char* text)
    {
        Fn(&game::input_text_set_text, {game::GetOn(int32_t(Form()), box), text});
    }
    // The upload goes to the server, with the token "tok+en/=" or, given no token, the built-in one.
    static void Serve(LoopbackHttpServer& server, bool trusted, const char* token = "tok+en/=")
    {
        setenv("KZ_FEEDBACK_UPLOAD_URL", server.Url("/up").c_str(), 1);
        if (token) setenv("KZ_FEEDBACK_TOKEN", token, 1);
        else unsetenv("KZ_FEEDBACK_TOKEN");
        game::Settings_Load();
        const std::string pem = kz_test_paths::ScratchPath("feedback_ca_" + std::to_string(server.Port()) + ".pem");
        ASSERT_TRUE(server.WriteCertificatePem(pem));
        Http_SetTrustFile(trusted ? pem : "");
    }
    // Runs frames until the test holds or the bound is reached; each frame leaves the archive's
    // save and the request threads a moment of real time, which the stepped clock does not wait for.
    template <class F>
    static bool RunUntil(F&& done, int bound)
    {
        for (int i = 0; i < bound; ++i) {
            if (done()) return true;
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static void KeptContactsShown();
    static void UntrustedServerGivesUp();
    static void NoAddressSendFails();
};

// The upload names its server as "www." and the address's host; a host that has it already, or
// sign-in details and a port in the address, do not make it "www.www." or leak the details.
TEST(FeedbackHost, UploadHostHeaderIsTheAddressHostWithWww)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.org/PHPsAPPs/up.php", "www.example.org"},
        {"https://WWW.example.org/up", "WWW.example.org"},
        {"https://user:pw@example.org:8443?x=1", "www.example.org:8443"},
        {"http://example.org", "www.example.org"},
        {"example.org/up", "www.example.org"},
        {"https:///up", ""},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(game::Online_UploadHostHeader(url), host) << url;
}

// Sign-in details written into an address are masked for the log; an address without them, or
// with an "@" only after the host, is shown as it is.
TEST(FeedbackHost, AddressesAreLoggedWithoutSignInDetails)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://ana:s3cr3t@example.org:8443/up?x=1", "https://***@example.org:8443/up?x=1"},
        {"https://a:b@c@example.org/up", "https://***@example.org/up"},
        {"http://token@example.org", "http://***@example.org"},
        {"https://example.org/up?mail=a@b", "https://example.org/up?mail=a@b"},
        {"https://example.org/a@b", "https://example.org/a@b"},
        {"https://example.org", "https://example.org"},
        {"", ""},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(game::Online_UrlForLog(url), shown) << url;
}

TEST_F(Feedback, RingCapturesWrapAndFreezeWhilePaused)
{
    game::SetGlobal(o_in_pause_any, false);
    CInstance* c = Controller();
    ASSERT_NE(c, nullptr);
    game::Set(c, o_count_frame, 0);
    game::SetValue(c, o_array_surfaces, Call(fixture_array_create, {1, Call(o_surface_create, {10, 10})}));
    g_log.clear();
    RunFrames(1);  // the application surface the captures copy
    Capture();
    EXPECT_EQ(CountLogged("obj_vezmora_controller >> reset surfaces gif"), 1);
    EXPECT_EQ(game::Real(game::GetAt(c, o_alarm, 0)), 20) << "the next capture comes 20 steps later (three a second)";
    const RValue ring = game::Get(c, o_array_surfaces);
    EXPECT_EQ(game::LengthOf(ring), 50);
    const RValue app = game::GetBuiltinGlobal(o_application_surface);
    EXPECT_EQ(CallReal(o_surface_get_width, {game::ElementOf(ring, 49)}), std::floor(CallReal(o_surface_get_width, {app}) / 3));
    EXPECT_EQ(CallReal(o_surface_get_height, {game::ElementOf(ring, 0)}), std::floor(CallReal(o_surface_get_height, {app}) / 3));
    for (int i = 1; i < 50; ++i) Capture();
    EXPECT_EQ(game::GetReal(c, o_count_frame), 0);
    Capture();
    EXPECT_EQ(game::GetReal(c, o_count_frame), 1);
    EXPECT_EQ(CountLogged("reset surfaces gif"), 1);

    // Paused: nothing moves, the frame rates included.
    game::SetGlobal(o_in_pause_any, true);
    game::Set(c, o_get_fps, -7);
    for (int i = 0; i < 10; ++i) Capture();
    EXPECT_EQ(game::GetReal(c, o_count_frame), 1);
    EXPECT_EQ(game::GetReal(c, o_get_fps), -7);
    game::SetGlobal(o_in_pause_any, false);
}

TEST_F(Feedback, LengthRules)
{
    struct Case {
        double nome, email, discord, mensagem;
        const char* warning;
    };
    for (const Case& c : {Case{1, 20, 0, 10, "VEZMO_ENVIAR_SEM_IDENTIFICACAO"}, Case{3, 0, 1, 10, "VEZMO_ENVIAR_SEM_IDENTIFICACAO"},
                          Case{3, 0, 2, 10, ""}, Case{3, 2, 0, 10, ""}, Case{2, 5, 5, 1, "VEZMO_ENVIAR_SEM_MENSAGEM"},
                          Case{2, 5, 5, 2, ""}, Case{0, 0, 0, 0, "VEZMO_ENVIAR_SEM_IDENTIFICACAO"}})
        EXPECT_STREQ(game::Online_FeedbackWarning(c.nome, c.email, c.discord, c.mensagem), c.warning)
            << c.nome << " " << c.email << " " << c.discord << " " << c.mensagem;
}

// A default install has no upload address: the form opens all the same and a send writes the record,
// saves the frames and packs the archive; then no request leaves and every attempt fails as an
// unanswered request does, ending as UntrustedServerGetsNothingAndTheFormGivesUp ends.
TEST_F(Feedback, WithNoUploadAddressASendIsPackedButNothingLeaves)
{
    Guard([&] { NoAddressSendFails(); });
}
void Feedback::NoAddressSendFails()
{
    unsetenv("KZ_FEEDBACK_UPLOAD_URL");
    setenv("KZ_FEEDBACK_TOKEN", "SecretTok3n", 1);
    game::Settings_Load();
    ASSERT_TRUE(game::Settings_FeedbackUploadUrl().empty());
    RunFrames(1);
    Fn(&game::vezmora_start_vezmo);
    ASSERT_EQ(CallReal(o_instance_number, {int(game::objects::obj_vezmora_get)}), 1);
    EXPECT_TRUE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    const std::string id = game::Text(game::Get(form, o_feedback_id));
    Type(o_inst_nome, "Cy");
    Type(o_inst_email, "cy@example.org");
    Type(o_inst_feedback, "no server");
    ASSERT_TRUE(game::Online_FeedbackSendPressed(form));
    const std::string zip = game::Text(game::Get(form, o_file_zip));
    bool requested = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            requested |= game::GetReal(form, o_http_request_save_feedback) != -1;
            return game::Truthy(game::Get(form, o_desistiu));
        },
        3000));
    EXPECT_FALSE(requested) << "no request was made";
    EXPECT_TRUE(game::Truthy(game::Get(form, o_erro_http)));
    EXPECT_EQ(CountLogged("HttpError"), 0);
    EXPECT_EQ(CountLogged("no feedback upload address is set"), 1) << "one line per send";
    EXPECT_EQ(CountLogged("SecretTok3n"), 0) << "the token is never logged";
    EXPECT_EQ(CallReal(o_file_exists, {zip.c_str()}), 1) << "the archive was packed";
    const std::string wd = game::Text(game::GetBuiltinGlobal(o_wd));
    for (const char* frame : {"Screen_0.png", "Screen_49.png"})
        EXPECT_EQ(CallReal(o_file_exists, {(wd + "FEEEDBACKS_PRINTS/" + frame).c_str()}), 1) << frame;
    Call(o_ini_open, {"feedback_user.ini"});
    EXPECT_EQ(std::string(game::Text(Call(o_ini_read_string, {"feedback", "id", "<none>"}))), id);
    EXPECT_EQ(std::string(game::Text(Call(o_ini_read_string, {"user", "nome", "<none>"}))), "Cy");
    Call(o_ini_close);
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
}

// Escape closes the form and only the form (the game goes on): the cursor the player had, the unblurred
// scene and the end of the pause come back.
TEST_F(Feedback, EscapeClosesTheFormAndRestoresCursorBlurAndPause)
{
    constexpr int kCross = -3;
    Call(o_window_set_cursor, {kCross});
    Fn(&game::vezmora_start_vezmo);
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    const RValue layer = game::Get(form, o_layer_blur);
    EXPECT_EQ(CallReal(o_window_get_cursor), 0);
    EXPECT_NE(CallReal(o_layer_get_fx, {layer}), -1) << "the blur is on";
    RunFrames(1);
    EXPECT_TRUE(game::Truthy(game::GetGlobal(o_in_pause_any)));
    IO_OnKeyDown(27);
    RunFrames(1);
    IO_OnKeyUp(27);
    EXPECT_LT(Form(), 0);
    EXPECT_TRUE(Run_IsRunning()) << "Escape closes the form only";
    EXPECT_EQ(CallReal(o_window_get_cursor), kCross);
    EXPECT_EQ(CallReal(o_layer_exists, {layer}), 0);
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
    RunFrames(1);
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_pause_any)));
    Call(o_window_set_cursor, {0});
}

TEST_F(Feedback, RefusalsThenConfirmationUploadTheRecordAndTheRing)
{
    int posts = 0;
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Response r;
            r.body = ++posts < 3 ? "no" : "ok [_][__SUCESSO__][_] ok";
            return r;
        },
        true);
    Serve(server, true);
    RunFrames(1);
    for (int i = 0; i < 55; ++i) Capture();
    Fn(&game::vezmora_start_vezmo);
    Fn(&game::vezmora_start_vezmo);
    ASSERT_EQ(CallReal(o_instance_number, {int(game::objects::obj_vezmora_get)}), 1);
    EXPECT_TRUE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
    CInstance* form = Instance_FindById(int32_t(Form()));
    const std::string id = game::Text(game::Get(form, o_feedback_id));
    EXPECT_EQ(id.size(), 40u);
    Type(o_inst_nome, "Ana");
    Type(o_inst_email, "");
    Type(o_inst_discord, "a");
    EXPECT_FALSE(game::Online_FeedbackSendPressed(form));
    EXPECT_STREQ(game::Text(game::Get(form, o_aviso_erro)), "VEZMO_ENVIAR_SEM_IDENTIFICACAO");
    // The warning shows for five seconds (300 steps), then alarm 1 takes it away.
    EXPECT_EQ(game::Real(game::GetAt(form, o_alarm, 1)), 300);
    game::obj_vezmora_get_alarm_1(form, form);
    EXPECT_STREQ(game::Text(game::Get(form, o_aviso_erro)), "");
    Type(o_inst_email, "ana@example.org");
    Type(o_inst_feedback, "first line\nsecond \"line\"");
    game::Set(form, o_tipo_de_feedback, 1);
    ASSERT_TRUE(game::Online_FeedbackSendPressed(form));
    const std::string zip = game::Text(game::Get(form, o_file_zip));

    ASSERT_TRUE(RunUntil([] { return Form() < 0; }, 3000)) << [] {
        std::string all;
        for (const std::string& l : g_log) all += l;
        return all;
    }();
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const LoopbackHttpServer::Request& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/up");
        EXPECT_EQ(r.Header("host"), "www.127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_EQ(r.Header("user-agent"), "vxuploader");
        EXPECT_EQ(Field(r.body, "t"), "tok+en/=");
        EXPECT_EQ(Field(r.body, "name"), "feedback_" + id + ".zip");
    }
    const std::string archive = Base64Decode(Field(requests[2].body, "data"));
    const std::vector<std::string> names = ZipNames(archive);
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names[0], "feedback_dados.txt");
    EXPECT_EQ(names[1], "gif_1.png");
    EXPECT_EQ(names[50], "gif_50.png");
    EXPECT_EQ(CallReal(o_file_exists, {zip.c_str()}), 0) << "a confirmed archive is deleted";
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));

    const std::string player = StoredId();
    Call(o_ini_open, {"feedback_user.ini"});
    auto read = [](const char* section, const char* key) { return std::string(game::Text(Call(o_ini_read_string, {section, key, "<none>"}))); };
    EXPECT_EQ(read("user", "id"), player);
    EXPECT_EQ(read("build", "v"), "2");
    EXPECT_EQ(read("feedback", "level"), Str(&game::level_atual_string));
    EXPECT_EQ(read("feedback", "id"), id);
    EXPECT_EQ(read("feedback", "status"), "novo");
    EXPECT_EQ(read("user", "email"), "ana@example.org");
    EXPECT_EQ(read("user", "discord"), "a");
    EXPECT_EQ(read("user", "nome"), "Ana");
    EXPECT_EQ(read("feedback", "tipo"), "BUG");
    const std::string msg = read("feedback", "msg");
    EXPECT_EQ(msg.rfind("first line[|n|]second `line`[|n|][|n|]fps: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(", fps_real: "), std::string::npos) << msg;
    ASSERT_GE(msg.size(), 14u) << msg;
    EXPECT_EQ(msg.substr(msg.size() - 14), "[|n|]so: Linux") << msg;
    Call(o_ini_close);
}

// A script error raised on the way fails the test with its text (not as an unknown exception).
TEST_F(Feedback, UntrustedServerGetsNothingAndTheFormGivesUp)
{
    Guard([&] { UntrustedServerGivesUp(); });
}
void Feedback::UntrustedServerGivesUp()
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; }, true);
    Serve(server, false);
    Fn(&game::vezmora_start_vezmo);
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    Type(o_inst_nome, "Bo");
    Type(o_inst_email, "bo");
    Type(o_inst_feedback, "hi");
    ASSERT_TRUE(game::Online_FeedbackSendPressed(form));
    const std::string zip = game::Text(game::Get(form, o_file_zip));
    // Five attempts with delays of 50, 100, 200 and 400 steps, then the error with a close button.
    ASSERT_TRUE(RunUntil([&] { return game::Truthy(game::Get(form, o_desistiu)); }, 3000));
    EXPECT_TRUE(game::Truthy(game::Get(form, o_erro_http)));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(CallReal(o_file_exists, {zip.c_str()}), 1) << "only a confirmed upload deletes the archive";
    // Closing the form takes the report's files with it and ends the pause.
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});
    EXPECT_EQ(CallReal(o_file_exists, {zip.c_str()}), 0);
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
}

// A send before the first capture has built the ring (it holds one placeholder slot) still packs the
// record and 50 frames, the slots the ring lacks as black frames. A form opened again after that
// confirmed send, and after a plain close, shows the kept contact texts: after a frame each contact
// box holds its text as the text to draw, and has rendered it into a surface that exists, with no
// redraw left pending (what decides whether the text shows; GameExe.FeedbackSentFromTheCamp shows
// the pixels).
TEST_F(Feedback, KeptContactsAreDrawnWhenTheFormOpensAgain)
{
    Guard([&] { KeptContactsShown(); });
}
void Feedback::KeptContactsShown()
{
    LoopbackHttpServer server(&Confirm, true);
    Serve(server, true, nullptr);
    RunFrames(1);
    Fn(&game::vezmora_start_vezmo);
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    Type(o_inst_nome, "Bia");
    Type(o_inst_email, "bia@example.org");
    Type(o_inst_discord, "");
    Type(o_inst_feedback, "hello");
    RunFrames(1);  // the boxes draw once before the send
    ASSERT_TRUE(game::Online_FeedbackSendPressed(form));
    ASSERT_TRUE(RunUntil([] { return Form() < 0; }, 3000));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ZipNames(Base64Decode(Field(server.Requests()[0].body, "data"))).size(), 51u);
    EXPECT_TRUE(Field(server.Requests()[0].body, "t") == "Rk8TwZq3NvLm6XbHs2GdPy9JcFa4WtUe7") << "the built-in token goes with no token set";

    auto expectShown = [](const char* how) {
        const double form = Form();
        ASSERT_GE(form, 0) << how;
        RunFrames(1);
        struct Box {
            const game::Variable& inst;
            const game::Variable& field;
            const char* text;
        };
        for (const Box& b : {Box{o_inst_nome, o_texto_nome, "Bia"}, Box{o_inst_email, o_texto_email, "bia@example.org"},
                             Box{o_inst_discord, o_texto_discord, ""}}) {
            EXPECT_STREQ(game::Text(game::GetOn(int32_t(form), b.field)), b.text) << how << ": the form's starting text";
            if (!*b.text) continue;
            const int32_t box = int32_t(game::Real(game::GetOn(int32_t(form), b.inst)));
            EXPECT_STREQ(game::Text(game::GetOn(box, game::textbox::var::text)), b.text) << how;
            EXPECT_STREQ(game::Text(game::GetOn(box, game::textbox::var::text_draw)), b.text) << how;
            EXPECT_EQ(CallReal(o_surface_exists, {game::GetOn(box, game::textbox::var::sf_main)}), 1) << how << " " << b.text;
            EXPECT_FALSE(game::Truthy(game::GetOn(box, game::textbox::var::update_surfaces))) << how << " " << b.text;
        }
    };
    Fn(&game::vezmora_start_vezmo);
    expectShown("after a confirmed send");
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});
    Fn(&game::vezmora_start_vezmo);
    expectShown("after a plain close");
}

}  // namespace online_test

// ---- the review viewer ----

namespace online_test {

game::Builtin o_instance_create_depth("instance_create_depth"), o_sprite_exists("sprite_exists"), o_http_get("http_get");
game::Builtin o_device_mouse_x_to_gui("device_mouse_x_to_gui"), o_device_mouse_y_to_gui("device_mouse_y_to_gui");
game::Builtin o_display_get_gui_width("display_get_gui_width"), o_display_get_gui_height("display_get_gui_height");
game::Variable o_enabled("enabled");
game::Builtin o_surface_resize("surface_resize");
game::Variable o_downloading("downloading"), o_dados_feedbacks("dados_feedbacks"), o_frame_img("frame_img");
game::Variable o_y_scroll("y_scroll"), o_y_scroll_max("y_scroll_max"), o_is_scroll("is_scroll"), o_filtro_bug("filtro_bug"), o_max_frames("max_frames");

// A zip archive of stored entries, written as a plain archiver does.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out, central;
    auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    for (const auto& [name, data] : entries) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const uint32_t at = uint32_t(out.size());
        u32(out, 0x04034b50), u16(out, 10), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, uint32_t(data.size())), u32(out, uint32_t(data.size())), u16(out, uint16_t(name.size())), u16(out, 0);
        out += name + data;
        u32(central, 0x02014b50), u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, uint32_t(data.size())), u32(central, uint32_t(data.size())), u16(central, uint16_t(name.size()));
        u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, at);
        central += name;
    }
    const uint32_t centralAt = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, uint16_t(entries.size())), u16(out, uint16_t(entries.size()));
    u32(out, uint32_t(central.size())), u32(out, centralAt), u16(out, 0);
    return out;
}
std::string Png(uint32_t w, uint32_t h)
{
    const std::vector<uint8_t> bytes = PngBlankGrey(w, h);
    return std::string(bytes.begin(), bytes.end());
}

class Viewer : public Feedback {
protected:
    void TearDown() override
    {
        Call(o_instance_destroy, {int(game::objects::obj_vezmora_show_all)});
        for (const char* name : {"KZ_FEEDBACK_LIST_URL", "KZ_FEEDBACK_STATUS_URL", "KZ_ANALYTICS_TOKEN"}) unsetenv(name);
        std::error_code ec;
        std::filesystem::remove_all(SaveArea() + "/feedbacks", ec);
        Feedback::TearDown();
    }
    static std::string SaveArea() { return File_GetSaveFolder(); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(SaveArea() + "/" + path); }
    static void ServeList(LoopbackHttpServer& server)
    {
        setenv("KZ_FEEDBACK_LIST_URL", server.Url("/lista").c_str(), 1);
        Serve(server, true);
    }
    static CInstance* Open()
    {
        const double id = CallReal(o_instance_create_depth, {0, 0, 0, int(game::objects::obj_vezmora_show_all)});
        return Instance_FindById(int32_t(id));
    }
    static RValue Records(CInstance* v) { return game::Get(v, o_dados_feedbacks); }
    static std::string FieldOf(CInstance* v, int32_t record, int32_t field)
    {
        return game::Text(game::ElementOf(game::ElementOf(Records(v), record), field));
    }
    static void CaptureSlot();
    static RValue Frames(CInstance* v, int32_t record) { return game::ElementOf(game::ElementOf(Records(v), record), 13); }
    static bool Shown(CInstance* v)
    {
        return RunUntil([&] { return game::Real(game::Get(v, o_downloading)) == 0; }, 2000);
    }
};

// Sections 0, 1 and 3: two records, read as the list writes them; each archive is unpacked into
// its own record's folder whichever arrives first; the frames come in as sprites, -1 for a frame
// the archive lacks, and go with the viewer.
TEST_F(Viewer, ListArchivesAndFrames)
{
    const std::string first = StoredZip({{"feedback_dados.txt", "x"}, {"gif_1.png", Png(16, 9)}, {"gif_3.png", Png(16, 9)}});
    const std::string second = StoredZip({{"gif_1.png", Png(32, 18)}});
    ServedText list;
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            if (r.path == "/lista") rs.body = list.Get();
            if (r.path == "/z/a") rs.body = first, rs.gate = "first", rs.gateBeforeHead = true;
            if (r.path == "/z/b") rs.body = second;
            return rs;
        },
        true);
    ServeList(server);
    list.Set("[0]\nid_kordi=T_000000001\nversao=2\nhorario=12:00\nlevel=acampamento\nid_feedback=abc\nstatus=novo\n"
             "email=a@b\nnome=Ana\nmsg=one[|n|]two\ntipo=BUG\nzip=" + server.Url("/z/a") + "\n"
             "[1]\nid_kordi=T_000000002\nid_feedback=def\nstatus=validado\ntipo=Coment\xC3\xA1rio\nzip=" + server.Url("/z/b") + "\n"
             "[3]\nid_kordi=T_000000003\nzip=" + server.Url("/z/c") + "\n");
    CInstance* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 1);
    ASSERT_TRUE(RunUntil([&] { return game::LengthOf(Records(v)) == 2 && game::Real(game::ElementOf(game::ElementOf(Records(v), 1), 12)) == -1; }, 2000));
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 1) << "the first archive is still out";
    server.Open("first");
    ASSERT_TRUE(Shown(v));

    EXPECT_EQ(FieldOf(v, 0, 0), "T_000000001");
    EXPECT_EQ(FieldOf(v, 0, 7), "_noone_");
    EXPECT_EQ(FieldOf(v, 0, 9), "one\ntwo");
    EXPECT_EQ(FieldOf(v, 1, 2), "_noone_");
    EXPECT_EQ(FieldOf(v, 1, 10), "Coment\xC3\xA1rio");
    EXPECT_TRUE(Exists("feedbacks/feedback_0_abc_.zip"));
    EXPECT_TRUE(Exists("feedbacks/unzip_0/gif_3.png"));
    EXPECT_FALSE(Exists("feedbacks/unzip_0/gif_2.png"));
    EXPECT_TRUE(Exists("feedbacks/unzip_1/gif_1.png"));
    EXPECT_FALSE(Exists("feedbacks/unzip_1/gif_3.png")) << "the second archive went to the first record's folder";
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(r.path);
    EXPECT_EQ(paths.size(), 3u);

    RunFrames(2);  // on screen: the frames load
    const RValue frames = Frames(v, 0);
    ASSERT_EQ(game::LengthOf(frames), 50);
    EXPECT_GE(game::Real(game::ElementOf(frames, 0)), 0);
    EXPECT_EQ(game::Real(game::ElementOf(frames, 1)), -1);
    EXPECT_GE(game::Real(game::ElementOf(frames, 2)), 0);
    EXPECT_EQ(game::Real(game::ElementOf(frames, 3)), -1);
    ASSERT_EQ(game::LengthOf(Frames(v, 1)), 50);
    const double sprite = game::Real(game::ElementOf(Frames(v, 1), 0));
    EXPECT_EQ(CallReal(o_sprite_exists, {sprite}), 1);
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_show_all)});
    EXPECT_EQ(CallReal(o_sprite_exists, {sprite}), 0) << "the viewer's frames go with it";
}

// A hostile list writes nothing outside "feedbacks/": an id that is no plain name gives way to the
// record index, a plain-http link and a link to another host are never fetched, an archive entry
// climbing out of its folder is skipped, an archive over 64 MB stays packed; a failed download
// counts as done, so the list is still shown. (The size limit is lowered to 64 KB here: 64 MB over
// TLS would take seconds of the suite.)
TEST_F(Viewer, HostileListStaysInsideItsFolder)
{
    const std::string evil = StoredZip({{"../../e", "e"}, {"gif_1.png", Png(4, 4)}});
    const std::string big = StoredZip({{"pad", std::string((64u << 10) + 1, '\0')}, {"gif_1.png", Png(4, 4)}});
    game::Online_SetViewerArchiveLimit(64 << 10);
    ServedText list;
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            if (r.path == "/lista") rs.body = list.Get();
            if (r.path == "/z/evil") rs.body = evil;
            if (r.path == "/z/big") rs.body = big;
            if (r.path == "/z/broken") rs.body = "PK", rs.contentLength = "5000";
            return rs;
        },
        true);
    ServeList(server);
    const std::string port = std::to_string(server.Port());
    list.Set("[0]\nid_kordi=A\nid_feedback=../x\nzip=" + server.Url("/z/evil") + "\n[1]\nid_kordi=B\nzip=http://127.0.0.1:" + port +
             "/z/plain\n[2]\nid_kordi=C\nzip=https://localhost:" + port + "/z/other\n[3]\nid_kordi=D\nid_feedback=big\nzip=" +
             server.Url("/z/big") + "\n[4]\nid_kordi=E\nzip=" + server.Url("/z/broken") + "\n[5]\nid_kordi=F\nzip=https://u@127.0.0.1:" +
             port + "/z/evil\n[6]\nid_kordi=G\nzip=https://127.0.0.1:" + port + "\\@localhost:" + port + "/z/evil\n");
    CInstance* v = Open();
    // A backslash before an "@" makes the link's host the name after it for the transfer: such a
    // link is refused when the list is read, not left to fail on the way.
    ASSERT_TRUE(RunUntil([&] { return game::LengthOf(Records(v)) == 7; }, 2000));
    EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(Records(v), 6), 12)), -1);
    ASSERT_TRUE(Shown(v));
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(r.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/lista", "/z/big", "/z/broken", "/z/evil"}));
    EXPECT_TRUE(Exists("feedbacks/feedback_0_0_.zip"));
    EXPECT_TRUE(Exists("feedbacks/unzip_0/gif_1.png"));
    EXPECT_FALSE(Exists("e"));
    EXPECT_FALSE(Exists("feedbacks/e"));
    EXPECT_FALSE(Exists("feedbacks/x_.zip"));
    EXPECT_TRUE(Exists("feedbacks/feedback_3_big_.zip"));
    EXPECT_FALSE(Exists("feedbacks/unzip_3")) << "an archive over 64 MB is not unpacked";
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(Records(v), i), 12)), -1) << i;
    game::Online_SetViewerArchiveLimit(0);
}

// A password written into the upload or the list address never reaches the log: the upload's line
// and the viewer's reply line show the address with its sign-in details masked.
TEST_F(Viewer, SignInDetailsOfTheAddressesStayOutOfTheLog)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            rs.body = r.path == "/up" ? "[_][__SUCESSO__][_]" : "[0]\nid_kordi=_FIM_\n";
            return rs;
        },
        true);
    Serve(server, true);
    const std::string port = std::to_string(server.Port());
    const std::string upload = "https://ana:s3cr3t@127.0.0.1:" + port + "/up";
    setenv("KZ_FEEDBACK_UPLOAD_URL", upload.c_str(), 1);
    setenv("KZ_FEEDBACK_LIST_URL", ("https://ana:s3cr3t@127.0.0.1:" + port + "/lista").c_str(), 1);
    game::Settings_Load();
    Fn(&game::vezmora_start_vezmo);
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    Type(o_inst_nome, "Ana");
    Type(o_inst_email, "ana@example.org");
    Type(o_inst_feedback, "hi");
    ASSERT_TRUE(game::Online_FeedbackSendPressed(form));
    ASSERT_TRUE(RunUntil([] { return CountLogged("sendo enviado para:") > 0; }, 3000));
    EXPECT_EQ(CountLogged("sendo enviado para: https://***@127.0.0.1:" + port + "/up"), 1);
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});

    CInstance* v = Open();
    ASSERT_TRUE(RunUntil([&] { return game::Real(game::Get(v, o_downloading)) != 1; }, 2000));
    EXPECT_GE(CountLogged("http_update:"), 1);
    EXPECT_GE(CountLogged("***@127.0.0.1:" + port), 2);
    EXPECT_EQ(CountLogged("s3cr3t"), 0);
}

// A reply to another request before the list's does not end the download state; a list without
// section "0" is empty: the state moves to 2 at its reply and to false ten steps later.
TEST_F(Viewer, OtherRepliesWaitForTheList)
{
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            rs.body = "[1]\nid_kordi=late\n";
            if (r.path == "/lista") rs.gate = "list", rs.gateBeforeHead = true;
            return rs;
        },
        true);
    ServeList(server);
    CInstance* v = Open();
    Call(o_http_get, {server.Url("/other").c_str()});
    ASSERT_TRUE(RunUntil([&] { return CountLogged("/other") > 0; }, 2000));
    RunFrames(20);
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 1);
    server.Open("list");
    ASSERT_TRUE(RunUntil([&] { return game::Real(game::Get(v, o_downloading)) != 1; }, 2000));
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 2);
    EXPECT_EQ(game::LengthOf(Records(v)), 0);
    RunFrames(9);
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 2);
    RunFrames(1);
    EXPECT_EQ(game::Real(game::Get(v, o_downloading)), 0);
}

// Moves the pointer to the window point whose reading through the two built-ins (GUI or room
// coordinates, both linear in the window position) is (tx, ty).
void PointerTo(const game::Builtin& bx, const game::Builtin& by, double tx, double ty)
{
    auto at = [&](int32_t wx, int32_t wy) {
        IO_OnMouseMove(wx, wy);
        IO_Update();
        return std::pair{game::CallReal(nullptr, nullptr, bx, {0}), game::CallReal(nullptr, nullptr, by, {0})};
    };
    IO_Clear();
    const auto [x0, y0] = at(0, 0);
    const auto [x1, y1] = at(100, 100);
    IO_OnMouseMove(int32_t(std::lround((tx - x0) * 100 / (x1 - x0))), int32_t(std::lround((ty - y0) * 100 / (y1 - y0))));
}

// Moves the pointer to a GUI point (the window's scale to the GUI depends on the display), with a
// press of the left button in this step when asked.
void PointAt(double gx, double gy, bool press)
{
    PointerTo(o_device_mouse_x_to_gui, o_device_mouse_y_to_gui, gx, gy);
    if (press) IO_OnMouseDown(1);
    IO_Update();
}
void Release()
{
    IO_OnMouseUp(1);
    IO_Update();
}

// Moves the pointer to a room point (through the views the last frame drew), with a left button
// pressed and released before this step: the step sees the release.
game::Builtin o_device_mouse_x("device_mouse_x"), o_device_mouse_y("device_mouse_y");
game::Variable o_x("x"), o_y("y");
void ReleaseAtRoom(double rx, double ry)
{
    PointerTo(o_device_mouse_x, o_device_mouse_y, rx, ry);
    IO_OnMouseDown(1);
    IO_Update();
    Release();
}

// The camp's feedback prop opens the form on a release over its hot circle, and the F key and that
// release in one step open one form in either order: the one that comes second finds the form (a
// release after F is not even taken, every command being off while the form exists).
TEST_F(Feedback, FKeyAndAReleaseOverTheCampPropInOneStepOpenOneForm)
{
    const int32_t before = Run_GetCurrentRoomIndex();
    GotoRoom(game::rooms::rm_acampamento);
    RunFrames(2);  // the camera in place and the ports the pointer is mapped through
    CInstance* prop = Instance_FindById(int32_t(CallReal(o_instance_find, {int(game::objects::obj_acampamento_vezmora), 0})));
    ASSERT_NE(prop, nullptr);
    auto drawProp = [&] { Guard([&] { game::obj_acampamento_vezmora_draw(prop, prop); }); };
    auto keyF = [&] { Guard([&] { game::obj_vezmora_controller_key_f(Controller(), Controller()); }); };
    drawProp();  // places it at the view's top right
    const double cx = game::Real(game::Get(prop, o_x)), cy = game::Real(game::Get(prop, o_y)) + 100;
    struct Case {
        const char* what;
        double dx;
        bool f, fFirst;
        double forms;
        bool taken;
    };
    for (const Case& c : {Case{"a release over the prop", 0, false, false, 1, true},
                          Case{"a release at its hot circle's edge", 110, false, false, 1, true},
                          Case{"a release past its hot circle", 135, false, false, 0, false},
                          Case{"the release, then F", 0, true, false, 1, true},
                          Case{"F, then the release", 0, true, true, 1, false}}) {
        ReleaseAtRoom(cx + c.dx, cy);
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetGlobal(game::player_interacted, Fn(&game::comando_player_clicked));
        if (c.f && c.fFirst) keyF();
        drawProp();
        if (c.f && !c.fFirst) keyF();
        EXPECT_EQ(CallReal(o_instance_number, {int(game::objects::obj_vezmora_get)}), c.forms) << c.what;
        EXPECT_EQ(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)), c.taken) << c.what;
        Call(o_instance_destroy, {int(game::objects::obj_vezmora_get)});
        ASSERT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get))) << c.what;
    }
    Release();
    GotoRoom(before);
}

// The screen, on two entries without frames (links that are not https count as downloaded).
class ViewerScreen : public Viewer {
protected:
    static void Draw(CInstance* v) { Guard([&] { game::obj_vezmora_show_all_draw_gui(v, v); }); }
};

TEST_F(ViewerScreen, StatusClicksFiltersScrollAndFrames)
{
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            if (r.path == "/lista")
                rs.body = "[0]\nid_kordi=A\nid_feedback=a+b&c=d\nstatus=validado\ntipo=BUG\nzip=none\n[1]\nid_kordi=B\nid_feedback=k\nzip=ftp://x\n";
            return rs;
        },
        true);
    ServeList(server);
    setenv("KZ_FEEDBACK_STATUS_URL", server.Url("/status").c_str(), 1);
    setenv("KZ_ANALYTICS_TOKEN", "t/k=n", 1);
    game::Settings_Load();
    CInstance* v = Open();
    ASSERT_TRUE(Shown(v));
    ASSERT_EQ(game::LengthOf(Records(v)), 2);
    EXPECT_EQ(game::LengthOf(Frames(v, 0)), 0);

    // A press at x 1100 on the first entry's status line does nothing; at x 500 it cycles the status.
    PointAt(1100, 160, true);
    Draw(v);
    Release();
    EXPECT_EQ(FieldOf(v, 0, 5), "validado");
    PointAt(500, 160, true);
    Draw(v);
    Release();
    EXPECT_EQ(FieldOf(v, 0, 5), "novo");
    // "BUGs" off hides the first entry; the second's unknown status stays and is still posted.
    game::Set(v, o_filtro_bug, false);
    PointAt(500, 160, true);
    Draw(v);
    Release();
    EXPECT_EQ(FieldOf(v, 1, 5), "_noone_");
    ASSERT_TRUE(RunUntil([&] { return server.Requests().size() >= 3; }, 2000));
    std::vector<std::string> bodies;
    for (const auto& r : server.Requests())
        if (r.path == "/status") bodies.push_back(r.body);
    std::sort(bodies.begin(), bodies.end());
    ASSERT_EQ(bodies, (std::vector<std::string>{"id=a%2Bb%26c%3Dd&status=novo&t=t%2Fk%3Dn", "id=k&status=_noone_&t=t%2Fk%3Dn"}));
    EXPECT_EQ(Field(bodies[0], "id"), "a+b&c=d");

    // Wheel up with Shift moves the list by 30; the clamp keeps it at 150 at most and at the limit
    // the list's height gives at least.
    game::Set(v, o_filtro_bug, true);
    PointAt(500, 2000, false);
    IO_OnKeyDown(16);
    IO_Update();
    game::obj_vezmora_show_all_wheel_up(v, v);
    EXPECT_EQ(game::GetReal(v, o_y_scroll), 180);
    Draw(v);
    EXPECT_EQ(game::GetReal(v, o_y_scroll), 150);
    game::Set(v, o_y_scroll, -5000);
    Draw(v);
    EXPECT_EQ(game::GetReal(v, o_y_scroll), game::GetReal(v, o_y_scroll_max));
    EXPECT_LT(game::GetReal(v, o_y_scroll_max), 150);
    IO_OnKeyUp(16);
    IO_Clear();
    IO_Update();

    // The animation: 0.1 a frame, wrapping at max_frames + 10; a negative position (a scrub left of
    // an image) and an entry without frames draw without fault.
    const double frames = game::GetReal(v, o_max_frames);
    game::Set(v, o_frame_img, frames + 9.95);
    Draw(v);
    EXPECT_EQ(game::GetReal(v, o_frame_img), 0);
    game::Set(v, o_frame_img, -7);
    Draw(v);
    EXPECT_NEAR(game::GetReal(v, o_frame_img), -6.9, 1e-9);
}

// The screen is laid out for a 1920 x 1080 GUI, and the viewer gives the GUI that size while it
// exists: the scroll bar at the right edge (x 1900 to 1920) lies inside the window and takes a drag
// (to the bar's foot: the list's limit); the GUI goes back to the window's size with the viewer.
TEST_F(ViewerScreen, ScrollBarSitsInsideTheGui)
{
    const double w0 = CallReal(o_display_get_gui_width), h0 = CallReal(o_display_get_gui_height);
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Response rs;
            rs.body = "[0]\nid_kordi=A\nzip=none\n[1]\nid_kordi=B\nzip=none\n";
            return rs;
        },
        true);
    ServeList(server);
    CInstance* v = Open();
    EXPECT_EQ(CallReal(o_display_get_gui_width), 1920);
    EXPECT_EQ(CallReal(o_display_get_gui_height), 1080);
    ASSERT_TRUE(Shown(v));
    Draw(v);
    PointAt(1915, 1030, true);
    Draw(v);
    EXPECT_TRUE(game::Truthy(game::Get(v, o_is_scroll)));
    EXPECT_EQ(game::GetReal(v, o_y_scroll), game::GetReal(v, o_y_scroll_max));
    EXPECT_LT(game::GetReal(v, o_y_scroll_max), 150);
    Release();
    Call(o_instance_destroy, {int(game::objects::obj_vezmora_show_all)});
    EXPECT_EQ(CallReal(o_display_get_gui_width), w0);
    EXPECT_EQ(CallReal(o_display_get_gui_height), h0);
}

// Slot 0 of a 1920 x 1080 scene is the scene at a third of its size, 640 x 360. (The device in
// this process keeps no pixels: GameExe.FeedbackSentFromTheCamp compares a slot's pixels.)
TEST_F(Viewer, CaptureSlotIsTheSceneAtAThird)
{
    Guard([&] { CaptureSlot(); });
}
void Viewer::CaptureSlot()
{
    game::SetGlobal(o_in_pause_any, false);
    CInstance* c = Controller();
    ASSERT_NE(c, nullptr);
    RunFrames(1);
    const RValue app = game::GetBuiltinGlobal(o_application_surface);
    const double w0 = CallReal(o_surface_get_width, {app}), h0 = CallReal(o_surface_get_height, {app});
    Call(o_surface_resize, {app, 1920, 1080});
    game::SetValue(c, o_array_surfaces, Call(fixture_array_create, {1, Call(o_surface_create, {10, 10})}));  // a size that differs
    game::Set(c, o_count_frame, 0);
    Capture();
    const RValue slot = game::ElementOf(game::Get(c, o_array_surfaces), 0);
    EXPECT_EQ(CallReal(o_surface_get_width, {slot}), 640);
    EXPECT_EQ(CallReal(o_surface_get_height, {slot}), 360);
    Call(o_surface_resize, {app, w0, h0});
}

// The form under the pointer: a press focuses the box under it (and only that one); the close button
// acts on the release, not the press.
TEST_F(Viewer, FormPressFocusesAndCloseActsOnRelease)
{
    Fn(&game::vezmora_start_vezmo);
    CInstance* form = Instance_FindById(int32_t(Form()));
    ASSERT_NE(form, nullptr);
    auto draw = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Guard([&] { game::obj_vezmora_get_draw_gui(form, form); });
    };
    auto enabled = [&](const game::Variable& box) { return game::GetRealOn(int32_t(game::Real(game::Get(form, box))), o_enabled) > 0.5; };
    const double cx = CallReal(o_display_get_gui_width) / 2, cy = CallReal(o_display_get_gui_height) / 2;
    draw();  // places the boxes
    EXPECT_TRUE(enabled(o_inst_feedback)) << "the message box has the focus first";
    PointAt(cx - 1060 + 100, cy - 380, true);
    draw();
    Release();
    EXPECT_TRUE(enabled(o_inst_email));
    EXPECT_FALSE(enabled(o_inst_feedback));
    EXPECT_FALSE(enabled(o_inst_discord));
    PointAt(cx + 1118, cy - 590, true);
    draw();
    EXPECT_GE(Form(), 0) << "a press on the close button does not close";
    Release();
    draw();
    EXPECT_LT(Form(), 0) << "the release closes";
    EXPECT_FALSE(game::Truthy(game::GetGlobal(o_in_vezmora_get)));
}

// A PNG against its reference, per channel within 2 (the GL device's rounding);
// KZ_UPDATE_EXPECTED=1 rewrites the reference instead.
void ExpectFrameMatches(const std::string& png, const std::string& expectedFile)
{
    uint32_t w = 0, h = 0, ew = 0, eh = 0;
    std::vector<uint8_t> rgba, expected;
    std::string why;
    ASSERT_TRUE(GpuPng_ReadRGBA(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &w, &h, &rgba, &why)) << why;
    if (const char* u = std::getenv("KZ_UPDATE_EXPECTED"); u && std::string(u) == "1") {
        std::ofstream(expectedFile, std::ios::binary).write(png.data(), std::streamsize(png.size()));
        return;
    }
    std::ifstream in(expectedFile, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(GpuPng_ReadRGBA(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &ew, &eh, &expected, &why)) << expectedFile << ": " << why;
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    size_t off = 0;
    for (size_t i = 0; i < rgba.size(); ++i) off += std::abs(int(rgba[i]) - int(expected[i])) > 2;
    EXPECT_EQ(off, 0u) << "channels off by more than 2 in " << w << " x " << h;
}

// The form as a player uses it: `game -scenario feedback` with the upload served on loopback over
// TLS and the recording tests/game/feedback.txt. F and a release over the camp's feedback prop in
// one step open one form (frame 60: tests/game/expected/feedback.png: the camp behind it blurred,
// with the feedback prop at its top right outlined in orange under the pointer, the form's backdrop and panel, its title "[EN] VEZMO_ENVIAR_TITULO" with the version text beside
// it, the e-mail, Discord, name and message boxes with their labels and frames (the message box
// focused), the type label and the comment and bug buttons with their texts (comment chosen), the
// send button labelled "[EN] VEZMO_ENVIAR_ENVIAR" and the close button). A press on the close
// button held over four steps leaves the form open (frame 66: tests/game/expected/feedback_held.png,
// the same form, the pointer on the close button, which also lies in the prop's hot circle); its
// release closes it. A click alone on the prop opens it again; each box is pressed and typed into while the button is down, and the send goes up: the server confirms
// one archive of the record and 50 frames, and the form closes: frame 104 is the camp without it
// (tests/game/expected/feedback_closed.png: the ground with its labelled stand-in boxes, the money
// "$ 1234" and the small wish-list banner, nothing blurred). F opens the form once more: the last
// frame (tests/game/expected/feedback_reopened.png) is the form over the blurred camp as at frame
// 60 (the prop no longer outlined: the pointer has left it), with the kept "ana@example.org" in the e-mail box and "Ana" in the name box, the Discord and
// message boxes empty.
TEST(GameExe, FeedbackSentFromTheCamp)
{
    LoopbackHttpServer server(&Confirm, true);
    const std::string pem = std::string(KZ_TEST_BINARY_DIR) + "/feedback_form_ca.pem";
    ASSERT_TRUE(server.WriteCertificatePem(pem));
    const std::string out = std::string(KZ_TEST_BINARY_DIR) + "/game_pictures/feedback";
    const std::string expected = KZ_GAME_EXPECTED;
    int code = -1;
    const std::string log = RunRunnerProcess(
        KZ_EXAMPLE_CHECK,
        {"--runner", KZ_GAME_EXE, "--game", std::string(KZ_GAME_DIR) + "/data.win", "--frames", "115", "--tolerance", "2",
         "--expected", expected + "/feedback_reopened.png", "--snapshot", "60", expected + "/feedback.png", "--snapshot", "66",
         expected + "/feedback_held.png", "--snapshot", "104", expected + "/feedback_closed.png", "--out", out, "--fresh-home", "--env", "KZ_HTTP_LOOPBACK_ONLY=1",
         "--env", "KZ_FEEDBACK_UPLOAD_URL=" + server.Url("/up"), "--env", "KZ_CA_FILE=" + pem, "--env", AsanOptionsWithoutLeakCheck(),
         "--", "-scenario", "feedback", "-playback", KZ_FEEDBACK_REC},
        &code);
    if (code == 77) GTEST_SKIP() << log;
    EXPECT_EQ(code, 0) << log;

    // Three forms opened in all (each prints its centre once): the step of F and the release opened
    // one, the click alone on the prop one.
    std::ifstream printed(out + "/stdout.txt");
    const std::string lines((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    size_t opened = 0;
    for (size_t at = lines.find("_x_meio: "); at != std::string::npos; at = lines.find("_x_meio: ", at + 1)) ++opened;
    EXPECT_EQ(opened, 3u) << lines;
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << log;
    const std::string archive = Base64Decode(Field(requests[0].body, "data"));
    struct Entries {
        std::vector<std::string> names;
        std::string record, slot0;
    } entries;
    const int32_t count = Zip_ExtractFromMemory(
        reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), "/x/", "feedback.zip",
        [](void* user, const char* path, const uint8_t* bytes, size_t length) {
            auto* e = static_cast<Entries*>(user);
            const std::string name = std::filesystem::path(path).filename().string();
            e->names.push_back(name);
            if (name == "feedback_dados.txt") e->record.assign(reinterpret_cast<const char*>(bytes), length);
            if (name == "gif_48.png") e->slot0.assign(reinterpret_cast<const char*>(bytes), length);
        },
        &entries);
    ASSERT_EQ(count, 51);
    EXPECT_EQ(entries.names.front(), "feedback_dados.txt");
    EXPECT_EQ(entries.names.back(), "gif_50.png");
    // The texts went into the boxes the presses focused.
    for (const char* line : {"email=\"ana@example.org\"", "nome=\"Ana\"", "msg=\"The camp looks fine[|n|][|n|]fps: "})
        EXPECT_NE(entries.record.find(line), std::string::npos) << line << " in\n" << entries.record;
    // The first capture as the report carries it: the run's three captures before F (at step 50)
    // are slots 0 to 2 (steps 6, 26 and 46: a tenth of a second after the controller starts, then
    // three a second; the ring stands still while a form is open), so with the ring oldest first
    // gif_48.png is slot 0 (gif_1 to gif_47, slots never filled, are blank). The camp's application
    // surface is its 2560 x 1440 view, so the slot is 853 x 480: the camp at a third, as
    // tests/game/expected/feedback_slot0.png shows it unblurred: the ground with its labelled
    // stand-in boxes (the large "spr_acamp_chao_001_2k" at the top left, the tents, stones and
    // paths), the money "$ 1234" near the top right and the small wish-list banner at the bottom left.
    ExpectFrameMatches(entries.slot0, expected + "/feedback_slot0.png");
    // The forms took their files with them.
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(out + "/home", ec))
        EXPECT_EQ(f.path().extension() == ".zip" || f.path().filename().string().rfind("Screen_", 0) == 0, false) << f.path();
}

// The viewer as a developer sees it: `game -scenario feedback_viewer` with the list and one archive
// served on loopback over TLS, Space held (the first frame stays). The screen's 1920 x 1080 GUI
// fills the 1280 x 720 window at two thirds. The last frame shows the dark top bar with "Filtrar:"
// and the five filter buttons (all on, "VALIDADO" ending a little past the middle); below it the
// first entry: its frame (the 213 x 120 picture at two thirds, blue left half, orange right half)
// at the left edge with the thin white frame bar under it and, to its right, its five lines
// ("[0] | Tipo: BUG | Status: novo", the sender, version and time, level, "Feedback:" and the
// two-line message); under them the second entry without a frame, its lines from x 0 with
// "_noone_" for what the list leaves out; at the window's right edge, just under the top bar, the
// white scroll thumb (the list fits: it stays at the top).
TEST(GameExe, FeedbackViewerShowsTheListTheServerSends)
{
    CPngBuilder png;
    png.width = 213, png.height = 120, png.colourType = 2;
    for (uint32_t y = 0; y < png.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < png.width; ++x) {
            const bool left = x < png.width / 2;
            row.insert(row.end(), {uint8_t(left ? 0x20 : 0xF0), uint8_t(left ? 0x40 : 0x90), uint8_t(left ? 0xE0 : 0x20)});
        }
        png.Row(row);
    }
    const std::vector<uint8_t> bytes = png.Build();
    std::vector<std::pair<std::string, std::string>> entries = {{"feedback_dados.txt", "[user]\n"}};
    for (int i = 1; i <= 50; ++i) entries.push_back({"gif_" + std::to_string(i) + ".png", std::string(bytes.begin(), bytes.end())});
    const std::string archive = StoredZip(entries);
    ServedText list;
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Response rs;
            rs.body = r.path == "/lista" ? list.Get() : archive;
            return rs;
        },
        true);
    list.Set("[0]\nid_kordi=T_000001234\nversao=2\nhorario=2026-12-16 10:00\nlevel=acampamento\nid_feedback=abc\nstatus=novo\n"
             "email=ana@example.org\ndiscord=ana\nnome=Ana\nmsg=The camp[|n|]looks fine\ntipo=BUG\nzip=" + server.Url("/z/0") + "\n"
             "[1]\nid_kordi=T_000000002\nstatus=validado\nmsg=hi\ntipo=Coment\xC3\xA1rio\nzip=none\n");
    const std::string pem = std::string(KZ_TEST_BINARY_DIR) + "/feedback_viewer_ca.pem";
    ASSERT_TRUE(server.WriteCertificatePem(pem));
    const std::string out = std::string(KZ_TEST_BINARY_DIR) + "/game_pictures/feedback_viewer";
    int code = -1;
    const std::string log = RunRunnerProcess(
        KZ_EXAMPLE_CHECK,
        {"--runner", KZ_GAME_EXE, "--game", std::string(KZ_GAME_DIR) + "/data.win", "--frames", "90", "--tolerance", "2",
         "--expected", std::string(KZ_GAME_EXPECTED) + "/feedback_viewer.png", "--out", out, "--fresh-home",
         "--env", "KZ_HTTP_LOOPBACK_ONLY=1", "--env", "KZ_FEEDBACK_LIST_URL=" + server.Url("/lista"), "--env", "KZ_CA_FILE=" + pem,
         "--env", AsanOptionsWithoutLeakCheck(), "--", "-scenario", "feedback_viewer", "-playback", KZ_FEEDBACK_VIEWER_REC},
        &code);
    if (code == 77) GTEST_SKIP() << log;
    EXPECT_EQ(code, 0) << log;
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace online_test
