// The online features' shared functions and the feedback form, called as the game's units call
// them on the stand-in data file loaded in this process. Expected texts are worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/online/Online.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;

game::Builtin o_ini_open("ini_open"), o_ini_read_string("ini_read_string"), o_ini_write_string("ini_write_string");
game::Builtin o_ini_close("ini_close"), o_file_delete("file_delete"), o_file_exists("file_exists");
game::Builtin o_ds_map_create("ds_map_create"), o_ds_map_add("ds_map_add"), o_ds_map_destroy("ds_map_destroy");
game::Builtin o_string_length("string_length"), o_string_digits("string_digits");
game::Global o_turno("linha_do_tempo_turno_atual");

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

}  // namespace
