// The enciphered files and the save, called as the game's units call them, on the stand-in data file
// loaded in this process with a save area of the suite's own. Files written by the scripts are
// checked by opening them with the plain cipher; damaged files are written here byte by byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "game/core/Cipher.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/content/Content.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Settings.h"
#include "runner/file/FileResolve.h"
#include "tests/game/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using game::Arg;

game::Builtin s_array_create("array_create"), s_array_push("array_push"), s_array_length("array_length");
game::Builtin s_ini_open_from_string("ini_open_from_string"), s_ini_close("ini_close");
game::Builtin s_ini_read_string("ini_read_string"), s_ini_write_string("ini_write_string");
game::Builtin s_json_stringify("json_stringify"), s_ini_read_real("ini_read_real"), s_date_create_datetime("date_create_datetime");


// One home per process: ctest may run the suite's cases as processes of their own, side by side.
const fs::path kHome = fs::path(KZ_TEST_BINARY_DIR) / ("saving_home_" + std::to_string(getpid()));

class SavedGame : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        fs::remove_all(kHome);
        fs::create_directories(kHome);
        setenv("XDG_DATA_HOME", kHome.c_str(), 1);
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        // The suite's own home holds the save area even when this suite is the first to start
        // the game in the process.
        ASSERT_EQ(Area().string().rfind(kHome.string() + "/", 0), 0u) << Area();
    }
    static void TearDownTestSuite()
    {
        StopGame();
        unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(kHome, ec);
    }
    void SetUp() override { RemoveSave(); }

    static RValue Array(std::initializer_list<Arg> items)
    {
        RValue a = Call(s_array_create, {0});
        for (const Arg& e : items) Call(s_array_push, {a, e});
        return a;
    }
    static std::string Show(const RValue& a)
    {
        std::string out;
        const int n = int(game::Real(Call(s_array_length, {a})));
        for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + std::to_string(int(game::Real(game::ElementOf(a, i))));
        return out;
    }
    // The save area the runtime resolves relative names against: asked of the runtime, not guessed
    // from the folders below the home (a file written here before the game made its folder would
    // otherwise make a folder of its own that later reads took for the area).
    static fs::path Area() { return fs::path(File_GetSaveFolder()); }
    static void WriteFile(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((Area() / name).parent_path());
        std::ofstream(Area() / name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static const char* SaveName() { return "zKordis/memory_card_01.zkordi"; }
    static void RemoveSave()
    {
        std::error_code ec;
        fs::remove_all(Area() / "zKordis", ec);
    }
    // The save's ini text, opened with the plain cipher.
    static std::string SaveText()
    {
        std::string text;
        EXPECT_TRUE(game::Cipher_Open(ReadFile(Area() / SaveName()), game::Settings_SaveIniKey(), text));
        return text;
    }
    static std::string ReadKey(const char* section, const char* key)
    {
        Fn(&game::safe_ini_open, {"zKordis/memory_card_01.ini"});
        std::string v = game::Text(Call(s_ini_read_string, {section, key, "<none>"}));
        Call(s_ini_close);
        return v;
    }
};

TEST_F(SavedGame, ContentFilesRoundTripAndEveryBadFileReadsErro)
{
    RValue table = Array({Array({"AR000", 1.5, true}), Array({"AR001", "Chinelo", false})});
    Fn(&game::array_to_json_file_salvar, {table, "t/round.zkordi"});
    RValue back = Fn(&game::array_from_json_file_carregar, {"t/round.zkordi"});
    EXPECT_TRUE(game::Equal(Call(s_json_stringify, {back}), Call(s_json_stringify, {table})));

    const std::string sealed = game::Cipher_Seal("[1,2,3]", game::Settings_ContentKey());
    std::string damaged = sealed;
    damaged[damaged.size() / 2] ^= 0x5A;
    WriteFile("t/empty.zkordi", "");
    WriteFile("t/damaged.zkordi", damaged);
    WriteFile("t/truncated.zkordi", sealed.substr(0, sealed.size() - 3));
    WriteFile("t/otherkey.zkordi", game::Cipher_Seal("[1,2,3]", "another key"));
    for (const char* path : {"t/missing.zkordi", "t/empty.zkordi", "t/damaged.zkordi", "t/truncated.zkordi", "t/otherkey.zkordi"}) {
        SCOPED_TRACE(path);
        EXPECT_STREQ(game::Text(Fn(&game::json_descriptografar, {game::Settings_ContentKey().c_str(), path})), "erro");
        RValue empty = Fn(&game::array_from_json_file_carregar, {path});
        ASSERT_EQ(RValue_Kind(&empty), VALUE_ARRAY);
        EXPECT_EQ(game::Real(Call(s_array_length, {empty})), 0);
    }
    WriteFile("t/good.zkordi", sealed);
    EXPECT_STREQ(game::Text(Fn(&game::json_descriptografar, {game::Settings_ContentKey().c_str(), "t/good.zkordi"})), "[1,2,3]");
    // A text written by the script opens with the plain cipher, under the key it was given.
    Fn(&game::json_criptografar, {"texto", "k1", "t/k1.zkordi"});
    std::string text;
    EXPECT_TRUE(game::Cipher_Open(ReadFile(Area() / "t/k1.zkordi"), "k1", text));
    EXPECT_EQ(text, "texto");
    // A key that is not a text is the key of its text form, as the digests take it.
    Fn(&game::json_criptografar, {"numero", 123, "t/k123.zkordi"});
    EXPECT_TRUE(game::Cipher_Open(ReadFile(Area() / "t/k123.zkordi"), "123", text));
    EXPECT_EQ(text, "numero");
    EXPECT_STREQ(game::Text(Fn(&game::json_descriptografar, {123, "t/k123.zkordi"})), "numero");
}

TEST_F(SavedGame, HexReaderReadsLettersAsTheKeyScheduleDoes)
{
    EXPECT_EQ(game::Real(Fn(&game::hex_to_dec_fast, {"ff"})), 136);
    EXPECT_EQ(game::Real(Fn(&game::hex_to_dec_fast, {"FF"})), 255);
    EXPECT_EQ(game::Real(Fn(&game::hex_to_dec_fast, {255})), 0x255);  // a number is read in its text form
    RValue zero = Fn(&game::hex_to_dec_fast, {""});
    EXPECT_EQ(RValue_Kind(&zero), VALUE_REAL);
    EXPECT_EQ(zero.val, 0);
}

TEST_F(SavedGame, EncipheredIniOpensEmptyWhenMissingOrUnreadable)
{
    const std::string key = game::Settings_SaveIniKey();
    Call(s_ini_open_from_string, {"[a]\nb=valor\n"});
    Fn(&game::ini_close_encrypted_zlib, {"i/ok.zkordi", key.c_str()});
    EXPECT_FALSE(fs::exists(Area() / "i/ok.ini"));
    WriteFile("i/empty.zkordi", "");
    WriteFile("i/otherkey.zkordi", game::Cipher_Seal("[a]\nb=valor\n", "another key"));
    const struct {
        const char* path;
        bool result;
        const char* value;
    } cases[] = {{"i/ok.zkordi", true, "valor"}, {"i/missing.zkordi", true, "-"}, {"i/empty.zkordi", false, "-"},
                 {"i/otherkey.zkordi", false, "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(game::Real(Fn(&game::ini_open_encrypted_zlib, {c.path, key.c_str()})) > 0.5, c.result);
        EXPECT_STREQ(game::Text(Call(s_ini_read_string, {"a", "b", "-"})), c.value);
        Call(s_ini_close);
    }
    EXPECT_FALSE(fs::exists(Area() / "i/missing.zkordi"));  // opening never writes
}

// An ini whose enciphered stream is longer than one key schedule (5000 bytes): the script path
// (the runtime's buffers, compressor and digest built-ins) writes what the plain cipher reads, and
// reads back every key, across the schedule change.
TEST_F(SavedGame, EncipheredIniRoundTripsPastAScheduleChange)
{
    const std::string key = game::Settings_SaveIniKey();
    std::mt19937 rng(7);
    std::string text = "[k]\n";
    for (int i = 0; i < 400; ++i) {
        std::string value;
        for (int c = 0; c < 24; ++c) value += char('a' + rng() % 26);  // barely compressible
        text += "c" + std::to_string(i) + "=" + value + "\n";
    }
    Call(s_ini_open_from_string, {text.c_str()});
    Fn(&game::ini_close_encrypted_zlib, {"i/big.zkordi", key.c_str()});
    const std::string file = ReadFile(Area() / "i/big.zkordi");
    ASSERT_GT(file.size(), 5000u);
    std::string plain;
    ASSERT_TRUE(game::Cipher_Open(file, key, plain));
    EXPECT_NE(plain.find("c399="), std::string::npos);
    EXPECT_GT(game::Real(Fn(&game::ini_open_encrypted_zlib, {"i/big.zkordi", key.c_str()})), 0.5);
    std::mt19937 again(7);
    for (int i = 0; i < 400; ++i) {
        std::string value;
        for (int c = 0; c < 24; ++c) value += char('a' + again() % 26);
        if (i % 50 == 49) EXPECT_EQ(game::Text(Call(s_ini_read_string, {"k", ("c" + std::to_string(i)).c_str(), "-"})), value) << i;
    }
    Call(s_ini_close);
}

TEST_F(SavedGame, NoSaveGivesTheFirstStartDefaults)
{
    Fn(&game::load_game, {"zKordis/memory_card_01.ini"});
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, i)), "PE000");
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_animal, i)), "AR001");
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, i)), "AR000");
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game::GetGlobalAt(game::status_npc, i).val, 10);
    EXPECT_EQ(Show(game::GetGlobal(game::armeira_armas_desbloqueadas)), "0,1");
    EXPECT_EQ(Show(game::GetGlobal(game::baralho_player)), "0,1,4,5,6");  // the cards unlocked from the start
    EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), 0);
    EXPECT_EQ(game::GetGlobalReal(game::dificuldade_atual), 1);
    EXPECT_FALSE(fs::exists(Area() / SaveName()));  // a load never writes
}

TEST_F(SavedGame, EveryKeyRoundTrips)
{
    for (int i = 0; i < 4; ++i) {
        game::SetGlobalAt(game::personagem_jogador, i, ("PE00" + std::to_string(i + 1)).c_str());
        game::SetGlobalAt(game::arma_inicial_animal, i, ("AR00" + std::to_string(3 - i)).c_str());
        game::SetGlobalAt(game::arma_inicial_humano, i, ("AR00" + std::to_string(i)).c_str());
    }
    for (int i = 0; i < 5; ++i) game::SetGlobalAt(game::status_npc, i, i % 2 == 0);
    game::SetGlobal(game::armeira_armas_desbloqueadas, Array({2}));
    game::SetGlobal(game::baralho_player, Array({0, 1, 4, 5, 6, 9, 70}));
    game::SetGlobal(game::mapa_atual, 2);
    game::SetGlobal(game::dificuldade_atual, 3);
    Fn(&game::save_game, {});  // both undefined: the current save, enciphered
    EXPECT_FALSE(fs::exists(Area() / "zKordis/memory_card_01.ini"));

    for (int i = 0; i < 4; ++i) {
        game::SetGlobalAt(game::personagem_jogador, i, "x");
        game::SetGlobalAt(game::arma_inicial_animal, i, "x");
        game::SetGlobalAt(game::arma_inicial_humano, i, "x");
    }
    game::SetGlobal(game::armeira_armas_desbloqueadas, Array({}));
    game::SetGlobal(game::baralho_player, Array({}));
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 0);
    Fn(&game::load_game, {"zKordis/memory_card_01.ini"});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::string(game::Text(game::GetGlobalAt(game::personagem_jogador, i))), "PE00" + std::to_string(i + 1));
        EXPECT_EQ(std::string(game::Text(game::GetGlobalAt(game::arma_inicial_animal, i))), "AR00" + std::to_string(3 - i));
        EXPECT_EQ(std::string(game::Text(game::GetGlobalAt(game::arma_inicial_humano, i))), "AR00" + std::to_string(i));
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game::Real(game::GetGlobalAt(game::status_npc, i)), i % 2 == 0 ? 1 : 0) << i;
    EXPECT_EQ(Show(game::GetGlobal(game::armeira_armas_desbloqueadas)), "0,1,2");
    EXPECT_EQ(Show(game::GetGlobal(game::baralho_player)), "0,1,4,5,6,9,70");
    EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), 2);
    EXPECT_EQ(game::GetGlobalReal(game::dificuldade_atual), 3);

    // Part 1 reads nothing; a part that is no number is neither part: nothing is read, no error.
    game::SetGlobal(game::mapa_atual, 7);
    Fn(&game::load_game, {"zKordis/memory_card_01.ini", 1});
    EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), 7);
    EXPECT_EQ(game::Real(game::GetGlobal(game::loading_game)), 0);
    EXPECT_EQ(ErrorOf([] { Fn(&game::load_game, {"zKordis/memory_card_01.ini", "dois"}); }), "");
    EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), 7);
    EXPECT_EQ(game::Real(game::GetGlobal(game::loading_game)), 0);
    Fn(&game::load_game, {"zKordis/memory_card_01.ini", "0"});  // a text spelling 0 is part 0
    EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), 2);
}

TEST_F(SavedGame, UnlockMergeWritesEachDistinctRowInsideTheTable)
{
    const struct {
        std::initializer_list<Arg> list;
        const char* sorted;
        const char* rows;  // weapon rows with a key (only unlocked rows get one)
    } cases[] = {{{3, 1}, "1,3", "13"}, {{}, "", ""}, {{3, 1, 1, -2, 99, 2}, "-2,1,1,2,3,99", "123"}, {{0, 4}, "0,4", "0"}};
    for (const auto& c : cases) {
        RemoveSave();
        RValue list = Array(c.list);
        game::SetGlobal(game::armeira_armas_desbloqueadas, list);
        Fn(&game::save_game, {});
        EXPECT_EQ(Show(game::GetGlobal(game::armeira_armas_desbloqueadas)), c.sorted);  // sorted in place
        std::string rows;
        for (int r = 0; r < 4; ++r)
            if (ReadKey("armeira", ("AR00" + std::to_string(r) + "_bloqueada").c_str()) != "<none>") rows += char('0' + r);
        EXPECT_EQ(rows, c.rows) << c.sorted;
    }
}

TEST_F(SavedGame, AnUnreadableSaveIsKeptAsBakBeforeItIsReplaced)
{
    const std::string damaged = "not a save at all";
    WriteFile(SaveName(), damaged);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Fn(&game::load_game, {"zKordis/memory_card_01.ini"});
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("zKordis/memory_card_01.zkordi: the save cannot be read"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(Area() / SaveName()), damaged);  // the load leaves it
    Fn(&game::save_game, {});
    EXPECT_EQ(ReadFile(Area() / "zKordis/memory_card_01.zkordi.bak"), damaged);
    EXPECT_NE(SaveText().find("[npc_status]"), std::string::npos);
}

TEST_F(SavedGame, DateOfTheSaveInItsFormat)
{
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini"})), "-");
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini", "MM/DD"})), "-");
    const double when = game::Real(Call(s_date_create_datetime, {2025, 3, 5, 14, 30, 0}));
    char text[64];
    std::snprintf(text, sizeof text, "[save]\ndatetime=%.10f\n", when);
    Fn(&game::safe_ini_set_by_string, {"zKordis/memory_card_01.ini", text});
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini"})), "05/03/25");
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini", "MM/DD YYYY"})), "03/05 2025");
    // A format that is no text is its text form, with nothing in it to replace.
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini", 12})), "12");
    // A time the date built-ins cannot place reads -1 for year, month and day: "YY" takes the
    // year text's third and fourth characters, and "-1" has none.
    Fn(&game::safe_ini_set_by_string, {"zKordis/memory_card_01.ini", "[save]\ndatetime=1e300\n"});
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini"})), "-1/-1/");
    EXPECT_STREQ(game::Text(Fn(&game::get_datetime_saving, {"zKordis/memory_card_01.ini", "YYYY"})), "-1");
    EXPECT_EQ(game::Real(Fn(&game::get_progresso_in_saving, {"zKordis/memory_card_01.ini"})), 0);
    EXPECT_NE(std::string(game::Text(Fn(&game::safe_ini_get_string, {"zKordis/memory_card_01.ini"}))).find("datetime"),
              std::string::npos);
}

}  // namespace
