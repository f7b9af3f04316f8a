// The files beside the stand-in data file: the readable content tables keep the id scheme and each
// table's row layout, the language file gives every text id of the tables a text in the five
// languages, the texture groups' page files exist, the boot video decodes to its 90 frames, and a
// second generation writes the same bytes.
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/core/Cipher.h"
#include "game/core/Settings.h"
#include "host/video/VideoDecoder.h"

namespace fs = std::filesystem;

namespace {

struct JsonFree {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonFree>;

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

JsonPtr ReadJson(const fs::path& p)
{
    const std::string text = ReadText(p);
    return JsonPtr(json_tokener_parse(text.c_str()));
}

json_object* At(json_object* a, size_t i) { return json_object_array_get_idx(a, i); }
size_t Length(json_object* a) { return json_object_is_type(a, json_type_array) ? json_object_array_length(a) : 0; }
std::string Str(json_object* v) { return json_object_is_type(v, json_type_string) ? json_object_get_string(v) : "<not a text>"; }

fs::path GameDir() { return KZ_GAME_DIR; }
fs::path Table(const char* name) { return GameDir() / "content" / (std::string(name) + ".json"); }

// Every table with ids: rows numbered by their ids (two capitals and the row's three digits) and
// the number of columns of its row layout.
TEST(StandinFiles, TablesKeepTheIdSchemeAndTheirColumns)
{
    const struct {
        const char* table;
        size_t columns;
    } tables[] = {{"ARMAS", 24}, {"CARTAS", 19}, {"COLETAVEIS", 9}, {"COMP_QUEBRAVEIS", 8}, {"EFEITOS_TEMP", 18},
                  {"INIMIGOS", 28}, {"ITENS", 14}, {"MODIFICADORES", 18}, {"PERSONAGENS_JOGAVEIS", 49}};
    for (const auto& t : tables) {
        JsonPtr rows = ReadJson(Table(t.table));
        ASSERT_GT(Length(rows.get()), 0u) << t.table;
        std::string letters;
        for (size_t i = 0; i < Length(rows.get()); ++i) {
            json_object* row = At(rows.get(), i);
            ASSERT_EQ(Length(row), t.columns) << t.table << " row " << i;
            const std::string id = Str(At(row, 0));
            char digits[16];
            std::snprintf(digits, sizeof digits, "%03u", unsigned(i));
            ASSERT_EQ(id.size(), 5u) << t.table << " row " << i;
            EXPECT_TRUE(std::isupper(id[0]) && std::isupper(id[1])) << id;
            EXPECT_EQ(id.substr(2), digits) << t.table << " row " << i;
            if (letters.empty()) letters = id.substr(0, 2);
            EXPECT_EQ(id.substr(0, 2), letters) << t.table << " row " << i;
        }
    }
}

// What the game's code reads of particular rows: the cards of every type, the weapons' five
// levels, the character's blessing blocks, the breakable props of the four rarity rolls, the
// thirteen general blessings, the caatinga's enemies with their 30 turn counts and a mini-boss.
// The game reads each table from its enciphered file: it opens under the default content key to the
// readable table's text, and under another key not at all.
TEST(StandinFiles, EncipheredTablesOpenToTheReadableOnes)
{
    for (const char* table : {"ARMAS", "BENZEDEIRA", "CARTAS", "COLETAVEIS", "COMP_QUEBRAVEIS", "EFEITOS_TEMP", "INIMIGOS",
                              "ITENS", "MODIFICADORES", "PERSONAGENS_JOGAVEIS"}) {
        const std::string file = ReadText(GameDir() / "conteudos" / (std::string(table) + ".zkordi"));
        std::string text;
        ASSERT_TRUE(game::Cipher_Open(file, game::kDefaultContentKey, text)) << table;
        EXPECT_EQ(text, ReadText(GameDir() / "content" / (std::string(table) + ".json"))) << table;
        EXPECT_FALSE(game::Cipher_Open(file, game::kDefaultSaveIniKey, text)) << table;
    }
}

TEST(StandinFiles, TablesHoldTheRowsTheGameReads)
{
    JsonPtr cards = ReadJson(Table("CARTAS"));
    EXPECT_GE(Length(cards.get()), 70u);
    std::set<int32_t> types;
    for (size_t i = 0; i < Length(cards.get()); ++i) types.insert(json_object_get_int(At(At(cards.get(), i), 2)));
    EXPECT_EQ(types, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    JsonPtr weapons = ReadJson(Table("ARMAS"));
    ASSERT_GE(Length(weapons.get()), 4u);
    for (size_t w = 0; w < 4; ++w)
        for (size_t c = 4; c <= 12; ++c) EXPECT_EQ(Length(At(At(weapons.get(), w), c)), 5u) << "AR00" << w << " column " << c;

    JsonPtr characters = ReadJson(Table("PERSONAGENS_JOGAVEIS"));
    json_object* healer = At(At(characters.get(), 0), 30);
    ASSERT_EQ(Length(healer), 2u);
    for (size_t form = 0; form < 2; ++form) {
        json_object* block = At(healer, form);
        ASSERT_EQ(Length(block), 13u);
        EXPECT_EQ(Str(At(block, 0)), form == 0 ? "Dia" : "Noite");
        for (size_t e = 1; e < 13; ++e) {
            ASSERT_EQ(Length(At(block, e)), 11u);
            EXPECT_EQ(json_object_get_double(At(At(At(block, e), 10), 0)), 0.0) << "the top level's price";
        }
    }

    EXPECT_GE(Length(ReadJson(Table("COMP_QUEBRAVEIS")).get()), 4u);
    JsonPtr blessings = ReadJson(Table("BENZEDEIRA"));
    ASSERT_EQ(Length(blessings.get()), 13u);
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(Length(At(blessings.get(), i)), 11u);

    JsonPtr enemies = ReadJson(Table("INIMIGOS"));
    int32_t caatinga = 0, miniBosses = 0;
    for (size_t i = 0; i < Length(enemies.get()); ++i) {
        json_object* row = At(enemies.get(), i);
        EXPECT_EQ(Length(At(row, 27)), 30u) << i;
        if (Str(At(row, 4)) != "MAPA_CAATINGA") continue;
        ++caatinga;
        miniBosses += json_object_get_int(At(row, 3)) == 1;
    }
    EXPECT_GE(caatinga, 2);
    EXPECT_GE(miniBosses, 1);
}

// The attribute labels the modifier and temporary-effect rows name are the game's exact UTF-8
// labels (a label differing in one accent names no attribute).
TEST(StandinFiles, AttributeLabelsAreExact)
{
    const std::set<std::string> labels = {
        "NÃO SE APLICA", "Vida máxima (TIKO/ZARO)", "Cura (TIKO/ZARO)", "Armadura (TIKO/ZARO)",
        "Recarga das armas (TIKO/ZARO)", "Dano das armas (TIKO/ZARO)", "Número de projéteis (TIKO/ZARO)",
        "Velocidade dos projéteis (TIKO/ZARO)", "Duração da armas (TIKO/ZARO)", "Frequência de críticos (TIKO/ZARO)",
        "Área dos ataques (TIKO/ZARO)", "Velocidade de Movimento (TIKO/ZARO)", "Área de coleta (TIKO/ZARO)",
        "Ganho de Pontos de Benção (GERAL/TIKO/ZARO)", "Número de ressurreições (GERAL/TIKO/ZARO)",
        "Sorte (GERAL/TIKO/ZARO)", "Ganho de Réis (GERAL)", "Re-rolls (GERAL)", "Banimentos (GERAL)",
        "Cartas do Calango (GERAL)", "Cartas da Cartomante (GERAL)", "Cartas ganhas no planejamento (GERAL)",
        "Max. de cartas na mão (GERAL)", "Número de Armas (GERAL)", "Número de Itens Passivos (GERAL)",
        "Número de Mod. Bons [Graças] (GERAL)", "Número de Mod. Ruins [Pragas] (GERAL)"};
    const struct {
        const char* table;
        std::vector<size_t> columns;
    } uses[] = {{"MODIFICADORES", {7}}, {"EFEITOS_TEMP", {10, 11}}};
    int32_t named = 0;
    for (const auto& u : uses) {
        JsonPtr rows = ReadJson(Table(u.table));
        for (size_t i = 0; i < Length(rows.get()); ++i)
            for (size_t c : u.columns) {
                const std::string label = Str(At(At(rows.get(), i), c));
                if (label.empty()) continue;
                ++named;
                EXPECT_TRUE(labels.count(label)) << u.table << " row " << i << ": \"" << label << "\"";
            }
    }
    EXPECT_GT(named, 20);
}

TEST(StandinFiles, LanguageFileCoversTheTablesTextIds)
{
    JsonPtr strings = ReadJson(GameDir() / "strings.array");
    ASSERT_GT(Length(strings.get()), 1u);
    json_object* header = At(strings.get(), 0);
    std::vector<std::string> codes;
    for (size_t i = 1; i < Length(header); ++i) codes.push_back(Str(At(header, i)));
    EXPECT_EQ(codes, (std::vector<std::string>{"EN", "PT", "PT-BA", "ES", "CH"}));
    std::set<std::string> ids;
    for (size_t r = 1; r < Length(strings.get()); ++r) {
        json_object* row = At(strings.get(), r);
        ASSERT_EQ(Length(row), 6u) << r;
        ids.insert(Str(At(row, 0)));
    }
    // The card titles and texts, the effects' and modifiers' descriptions, the forms' names.
    JsonPtr cards = ReadJson(Table("CARTAS"));
    for (size_t i = 0; i < Length(cards.get()); ++i)
        for (size_t c : {3, 4}) EXPECT_TRUE(ids.count(Str(At(At(cards.get(), i), c)))) << "card " << i;
    JsonPtr characters = ReadJson(Table("PERSONAGENS_JOGAVEIS"));
    for (size_t c : {2, 3}) EXPECT_TRUE(ids.count(Str(At(At(characters.get(), 0), c))));
    JsonPtr effects = ReadJson(Table("EFEITOS_TEMP"));
    EXPECT_TRUE(ids.count(Str(At(At(effects.get(), 0), 2))));
}

TEST(StandinFiles, TextureGroupPagesLieBesideTheDataFile)
{
    const char* const groups[] = {"tela_inicial", "hud_geral", "cartas", "ataques", "acampamento", "hud_peleja",
                                  "peleja_personagens", "caatinga", "peleja_coletaveis_padrao", "peleja_comp_quebraveis_padrao"};
    for (const char* g : groups)
        for (const char* size : {"txg_1k_", "txg_2k_"}) {
            const fs::path page = GameDir() / "texturas" / (std::string(size) + g + "_0.png");
            EXPECT_TRUE(fs::is_regular_file(page)) << page;
            EXPECT_EQ(ReadText(page).substr(1, 3), "PNG") << page;
        }
}

// The boot video: 90 pictures of 320 x 180 without sound; picture i shows i in binary in its row
// of seven squares (bit 6 first) and a bar (i + 1) x 320 / 90 wide.
TEST(StandinFiles, BootVideoDecodesToItsNinetyFrames)
{
    CVideoDecoder video;
    VideoOpenFailure failure;
    ASSERT_TRUE(video.Open((GameDir() / "videos" / "boot_intro.mp4").c_str(), &failure)) << failure.step;
    EXPECT_EQ(video.Width(), 320);
    EXPECT_EQ(video.Height(), 180);
    EXPECT_FALSE(video.HasAudio());
    int32_t frames = 0;
    int64_t time = 0, duration = 0;
    for (EVideoSample s; (s = video.Read(&time, &duration)) != EVideoSample::EndOfStream;) {
        ASSERT_EQ(s, EVideoSample::Video);
        const uint8_t* px = video.Pixels();
        auto lit = [px](int x, int y) { return px[(size_t(y) * 320 + size_t(x)) * 4 + 1] > 160; };
        int32_t shown = 0;
        for (int bit = 0; bit < 7; ++bit) shown = shown * 2 + (lit(48 + bit * 32 + 12, 56) ? 1 : 0);
        EXPECT_EQ(shown, frames) << "picture " << frames;
        const int bar = (frames + 1) * 320 / 90;
        EXPECT_TRUE(lit(bar - 3, 125)) << "picture " << frames;
        if (bar + 3 < 320) {
            EXPECT_FALSE(lit(bar + 3, 125)) << "picture " << frames;
        }
        ++frames;
    }
    EXPECT_EQ(frames, 90);
}

// A table off its layout stops the generator with a message naming the table and the row, before
// anything is written.
TEST(StandinFiles, GeneratorRefusesTablesOffTheirLayout)
{
    const struct {
        const char* table;
        const char* from;  // a text of the table's file, replaced by `to`
        const char* to;
        const char* message;
    } cases[] = {
        {"ARMAS", "\"AR002\"", "\"AR005\"", "ARMAS row 2: the id is \"AR005\", the row's is \"AR002\""},
        {"COMP_QUEBRAVEIS", "[\"CQ001\", ", "[\"CQ001\", 0, ", "COMP_QUEBRAVEIS row 1: a row is an array of 8 values"},
        {"ITENS", "\"spr_carta_item_03\"", "3", "ITENS row 3 column 13: a text is expected"},
        {"MODIFICADORES", "\"Metal\", \"\", \"CA024\"", "7, \"\", \"CA024\"", "MODIFICADORES row 0 column 8: a text is expected"},
        {"BENZEDEIRA", "[0, true, \"BENZ_GERAL_00_TITULO\"", "[0, \"BENZ_GERAL_00_TITULO\"",
         "BENZEDEIRA row 0: a blessing record is an array of 11 values"},
        {"CARTAS", "[", "{", "CARTAS.json: is not valid JSON"},
    };
    const fs::path root = fs::path(KZ_TEST_BINARY_DIR) / "standin_refused";
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root / "content");
        for (const auto& entry : fs::directory_iterator(KZ_STANDIN_CONTENT))
            fs::copy_file(entry.path(), root / "content" / entry.path().filename());
        const fs::path table = root / "content" / (std::string(c.table) + ".json");
        std::string text = ReadText(table);
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.table << ": " << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        std::ofstream(table, std::ios::binary) << text;
        const std::string command = std::string("'") + KZ_STANDIN_GEN + "' '" + (root / "content").string() + "' '" +
                                    (root / "work").string() + "' '" + (root / "game").string() + "' 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        const int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.table;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(root / "work" / "game.json")) << c.table;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

// A second generation (the generator, the writer) into a folder of the test's own gives the same
// bytes as the build's: data file, page files, tables and language file.
TEST(StandinFiles, RegenerationWritesTheSameBytes)
{
    const fs::path out = fs::path(KZ_TEST_BINARY_DIR) / "standin_again";
    std::error_code ec;
    fs::remove_all(out, ec);
    const std::string generate = std::string("'") + KZ_STANDIN_GEN + "' '" + KZ_STANDIN_CONTENT + "' '" + (out / "work").string() +
                                 "' '" + (out / "game").string() + "' && '" + KZ_MKDATAWIN + "' '" + (out / "work" / "game.json").string() +
                                 "' -o '" + (out / "game" / "data.win").string() + "'";
    ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out / "game")) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), out / "game");
        EXPECT_TRUE(ReadText(entry.path()) == ReadText(GameDir() / rel)) << rel << " differs from the build's";
        ++compared;
    }
    EXPECT_GT(compared, 30u);
    fs::remove_all(out, ec);
}

}  // namespace
