// The content getters and the localised texts, called as the game's units call them, on the
// stand-in data file loaded in this process. Small tables are parsed from JSON into a table's global
// for the cases the stand-in's rows do not show; the stand-in's own tables are checked as loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/LoopbackHttpServer.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"
#include "tests/game/ScenarioFrame.h"

namespace game::content {
extern Global g_conteudo_coletaveis_get_nome;
}

namespace {

using game::Arg;

game::Builtin c_json_parse("json_parse"), c_array_length("array_length"), c_asset_get_index("asset_get_index");
game::Builtin c_ini_open("ini_open"), c_ini_read_string("ini_read_string"), c_ini_close("ini_close");
game::Builtin c_ini_write_string("ini_write_string");
game::Builtin c_file_delete("file_delete"), c_ds_map_find_value("ds_map_find_value");
namespace gc = game::content;
const game::Global &c_armas = *gc::g_tables[gc::armas], &c_itens = *gc::g_tables[gc::itens];
const game::Global &c_inimigos = *gc::g_tables[gc::inimigos], &c_efeitos = *gc::g_tables[gc::efeitos_temp];
const game::Global &c_coletaveis = *gc::g_tables[gc::coletaveis], &c_modificadores = *gc::g_tables[gc::modificadores];
const game::Global &c_cartas = *gc::g_tables[gc::cartas], &c_dificuldade = game::dificuldade_atual;
const game::Global &c_arma_get_funcao = gc::g_lookups[gc::kLookupArma], &c_idioma = gc::g_localizacao_idioma;
game::Global c_idiomas("localizacao_idiomas_disponiveis");

std::vector<std::string> g_lookups;  // names the behaviour-lookup double was asked for
RValue& ArmaGetFuncaoDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    g_lookups.push_back(game::Text(game::Param(argc, args, 0)));
    if (g_lookups.back() == "ATAQUE_PEIXEIRA") RValue_SetReal(&result, 77);
    else RValue_SetUndefined(&result);
    return result;
}

class Content : public GameFixture {
protected:
    // The script error a call raises ("" when none).
    static std::string Error(CompiledScriptFn fn, std::initializer_list<Arg> args)
    {
        try {
            Fn(fn, args);
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return "";
    }
    static RValue Json(const char* text) { return game::Call(Self(), nullptr, c_json_parse, {text}); }
    static int32_t Length(const RValue& a) { return int32_t(game::CallReal(Self(), nullptr, c_array_length, {a})); }
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            for (int32_t i = 0; i < Length(v); ++i) out += Show(game::ElementOf(v, i)) + "|";
            return out + "]";
        }
        if (RValue_Kind(&v) == VALUE_UNDEFINED) return "undefined";
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", game::Real(v));
        return buffer;
    }
    // Puts a made-up table in a table's global for one test, the loaded one back afterwards.
    struct Swap {
        const game::Global& table;
        RValue saved;
        Swap(const game::Global& t, const RValue& rows) : table(t), saved(game::GetGlobal(t)) { game::SetGlobal(t, rows); }
        ~Swap() { game::SetGlobal(table, saved); }
    };
};

TEST_F(Content, RowAccessReadsIdsByTheirDigitsAndReportsTheRuntimesErrors)
{
    // The stand-in's weapons: every form of row 3's id reaches it.
    for (const Arg& id : {Arg("AR003"), Arg("3"), Arg(3), Arg(3.0), Arg(3.9)})
        EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_id, {id})), "AR003");
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_id, {"AR000"})), "AR000");
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_id, {2.9})), "AR002");
    // A text is read by its digits only: no sign, no decimal point; a bool is a number.
    const std::pair<Arg, const char*> texts[] = {{Arg("-1"), "AR001"}, {Arg("0.5"), "AR005"}, {Arg("AR0000004"), "AR004"}, {Arg(true), "AR001"}};
    for (const auto& [id, row] : texts) EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_id, {id})), row) << Show(id.v);
    const int32_t rows = Length(game::GetGlobal(c_armas));
    const std::string outside = "index out of bounds request %d maximum size is " + std::to_string(rows);
    EXPECT_EQ(Error(&game::conteudo_armas_get_id, {-1}), "index out of bounds request -1 maximum size is " + std::to_string(rows));
    EXPECT_EQ(Error(&game::conteudo_armas_get_id, {rows}),
              "index out of bounds request " + std::to_string(rows) + " maximum size is " + std::to_string(rows));
    // Numbers beyond the int32 range, NaN and a text of digits too long for a double all name the
    // row -2147483648.
    for (const Arg& id : {Arg("AR3000000000"), Arg(3e9), Arg(std::nan("")), Arg(std::string(400, '9').c_str())})
        EXPECT_EQ(Error(&game::conteudo_armas_get_id, {id}), "index out of bounds request -2147483648 maximum size is " + std::to_string(rows));
    EXPECT_EQ(Error(&game::conteudo_armas_get_id, {Json("[3]")}), "I32 argument is array");
    EXPECT_EQ(Error(&game::conteudo_armas_get_id, {}), "I32 argument is undefined");
    EXPECT_EQ(Error(&game::conteudo_armas_get_id, {"AR"}), "unable to convert string \"\" to number");

    // All the digits of a text count: X1Y2 is row 12. A short row fails at the getter's column.
    std::string thirteen = "[";
    for (int i = 0; i < 13; ++i) thirteen += "[\"CO" + std::to_string(100 + i).substr(1) + "\",\"n" + std::to_string(i) + "\"],";
    thirteen += "[\"CO013\"]]";
    Swap swap(c_coletaveis, Json(thirteen.c_str()));
    EXPECT_EQ(Show(Fn(&game::conteudo_coletaveis_get_nome, {"X1Y2"})), "n12");
    EXPECT_EQ(Error(&game::conteudo_coletaveis_get_nome, {13}), "index out of bounds request 1 maximum size is 1");
    // A repeated id is no lookup key: each row is still reached by its number, an empty cell is
    // the empty text.
    Swap twice(c_modificadores, Json("[[\"MO000\",\"primeiro\"],[\"MO000\",\"\"]]"));
    EXPECT_EQ(Show(Fn(&game::conteudo_modificadores_get_id, {1})), "MO000");
    EXPECT_EQ(Show(Fn(&game::conteudo_modificadores_get_nome, {"MO000"})), "primeiro");
    EXPECT_EQ(Show(Fn(&game::conteudo_modificadores_get_nome, {"MO001"})), "");
    Swap empty(c_cartas, Json("[]"));
    EXPECT_EQ(Error(&game::conteudo_cartas_get_id, {"CA000"}), "index out of bounds request 0 maximum size is 0");
}

TEST_F(Content, PerLevelValuesAndFunctionAndSpriteGetters)
{
    Swap swap(c_armas, Json("[[\"AR000\",\"A\",false,\"\",[10,20,30,40,50],0,0,0,0,0,0,0,0,\"Raro\",[],[],[],[],\"CA000\","
                            "\"ATAQUE_PEIXEIRA\",\"NADA\",\"spr_carta_arma_peixeira\",\"spr_nenhum\",\"spr_nenhum\"]]"));
    const std::pair<Arg, std::string> levels[] = {{Arg(RValue()), "10"}, {Arg(1), "10"}, {Arg(2.5), "20"}, {Arg(5), "50"},
                                                  {Arg("2"), "20"}, {Arg(true), "10"}};
    for (const auto& [level, value] : levels) EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_atributos_dano, {"AR000", level})), value);
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_atributos_dano, {"AR000"})), "10");
    EXPECT_EQ(Error(&game::conteudo_armas_get_atributos_dano, {"AR000", 6}), "index out of bounds request 5 maximum size is 5");
    EXPECT_EQ(Error(&game::conteudo_armas_get_atributos_dano, {"AR000", 0}), "index out of bounds request -1 maximum size is 5");
    EXPECT_EQ(Error(&game::conteudo_armas_get_atributos_recarga, {"AR000"}), "trying to index variable that is not an array");
    // level - 1 is the script's subtraction: a level that is neither a number nor a text is its
    // type error.
    EXPECT_EQ(Error(&game::conteudo_armas_get_atributos_dano, {"AR000", Json("[2]")}),
              "invalid type for -= lhs=[ 2 ] (type=2), rhs=1 (type=7)");
    // The id's text is converted before the second argument, the second argument before the id as
    // a row number (the class getter's flag is taken for truth).
    const std::string noDigits = "unable to convert string \"\" to number";
    const std::tuple<Arg, std::string, std::string> order[] = {
        {Arg("AR"), noDigits, noDigits},
        {Arg(RValue()), "unable to convert string \"abc\" to number", "unable to convert string \"abc\" to bool"},
        {Arg(9), "unable to convert string \"abc\" to number", "unable to convert string \"abc\" to bool"},
    };
    for (const auto& [id, level, flag] : order) {
        EXPECT_EQ(Error(&game::conteudo_armas_get_atributos_dano, {id, "abc"}), level);
        EXPECT_EQ(Error(&game::conteudo_armas_get_class, {id, "abc"}), flag);
    }

    // Behaviours go through the lookup the owning area binds: none bound gives undefined.
    RValue savedLookup = game::GetGlobal(c_arma_get_funcao);
    game::SetGlobal(c_arma_get_funcao, RValue());
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_funcao_ataque, {0})), "undefined");
    game::SetGlobal(c_arma_get_funcao, game::Method(&ArmaGetFuncaoDouble));
    g_lookups.clear();
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_funcao_ataque, {0})), "77");
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_funcao_dano_projetil, {0})), "undefined");
    EXPECT_EQ(g_lookups, (std::vector<std::string>{"ATAQUE_PEIXEIRA", "NADA"}));
    game::SetGlobal(c_arma_get_funcao, savedLookup);

    // Sprites: a fresh texture-size pair per call, -1 where a size is missing.
    const double card1k = game::CallReal(Self(), nullptr, c_asset_get_index, {"spr_carta_arma_peixeira_1k"});
    const double card2k = game::CallReal(Self(), nullptr, c_asset_get_index, {"spr_carta_arma_peixeira_2k"});
    RValue a = Fn(&game::conteudo_armas_get_sprite_carta, {0}), b = Fn(&game::conteudo_armas_get_sprite_carta, {0});
    EXPECT_EQ(Show(a), "[" + Show(Arg(card1k).v) + "|" + Show(Arg(card2k).v) + "|]");
    EXPECT_NE(a.arr, b.arr);
    EXPECT_EQ(Show(Fn(&game::conteudo_armas_get_sprite_planejamento, {0})), "[-1|-1|]");
    RValue set = Fn(&game::conteudo_armas_get_sprite_ataque, {0});
    EXPECT_EQ(Show(set), "[[-1|-1|]|[-1|-1|]|]");
}

TEST_F(Content, ClassListsDropPlaceholdersKeepDuplicatesAndLeaveTheTableAlone)
{
    Swap swap(c_itens, Json("[[\"IT000\",\"a\",0,0,\"CA000\",\"Raro\",[\"Ferro\",\"-\"],[\"Fogo\"],[\"\"],[\"Ferro\"],\"L\",\"D\",\"s\",\"s\"],"
                            "[\"IT001\",\"b\",0,0,\"CA001\",\"-\",[\"N\xC3\x83O SE APLICA\"],[\"-\"],[\"\"],[\"\"],\"L\",\"D\",\"s\",\"s\"],"
                            "[\"IT002\",\"c\",0,0,\"CA002\",\"Raro\",[\"x\"],[\"y\"],7,[\"z\"],\"L\",\"D\",\"s\",\"s\"]]"));
    const std::tuple<Arg, Arg, std::string> cases[] = {
        {Arg("IT000"), Arg(RValue()), "[Ferro|Fogo|Ferro|]"}, {Arg(0), Arg(false), "[Ferro|Fogo|Ferro|]"},
        {Arg(0), Arg(true), "[Raro|Ferro|Fogo|Ferro|]"},       {Arg(1), Arg(false), "[]"},
        {Arg(1), Arg(true), "[]"},
    };
    for (const auto& [id, flag, list] : cases) EXPECT_EQ(Show(Fn(&game::conteudo_itens_get_class, {id, flag})), list);
    RValue first = Fn(&game::conteudo_itens_get_class, {0}), second = Fn(&game::conteudo_itens_get_class, {0});
    EXPECT_NE(first.arr, second.arr);
    EXPECT_EQ(Show(game::ElementOf(game::GetGlobal(c_itens), 0)).find("[Ferro|-|]") != std::string::npos, true);
    EXPECT_EQ(Error(&game::conteudo_itens_get_class, {2}), "array_concat :: argument 3 is not an array");
}

TEST_F(Content, EnemyValuesScaleWithTheDifficultyAndEffectDurationsAreMicroseconds)
{
    std::string row = "[\"IN000\",\"x\",\"w\",0,\"MAPA\",[1],true,false,[],0.5,1000,3,20,10,1,1,1,1,\"INIMIGO_MELEE\",\"spr_nenhum\",\"s\",\"s\",\"s\",0,0,0,0";
    Swap swap(c_inimigos, Json(("[" + row + ",[2,0]]," + "[\"IN001\",\"y\",\"w\",0,\"M\",[],true,false,[],0,100,3,0,0,0,0,0,0,\"\",\"\",\"\",\"\",\"\",0,0,0,0]]").c_str()));
    RValue saved = game::GetGlobal(c_dificuldade);
    const std::tuple<int, CompiledScriptFn, Arg, std::string> cases[] = {
        {0, &game::conteudo_inimigos_get_vida_max, Arg("IN000"), "800"},
        {3, &game::conteudo_inimigos_get_vida_max, Arg("IN000"), "1150"},
        {3, &game::conteudo_inimigos_get_vida_max, Arg(1), "114.99999999999999"},
        {2, &game::conteudo_inimigos_get_vida_max, Arg(1), "105"},
        {0, &game::conteudo_inimigos_get_vida_max, Arg(1), "80"},
        {1, &game::conteudo_inimigos_get_vida_max, Arg(1), "100"},
        {2, &game::conteudo_inimigos_get_dano_por_projetil, Arg(0), "10.5"},
        {3, &game::conteudo_inimigos_get_velocidade_movimento, Arg(0), "3"},
        {0, &game::conteudo_inimigos_get_spr_parado_dia, Arg(0), "-1"},
        {0, &game::conteudo_inimigos_get_array_frequencia_por_turno, Arg(0), "[2|0|]"},
    };
    for (const auto& [difficulty, getter, id, value] : cases) {
        game::SetGlobal(c_dificuldade, difficulty);
        EXPECT_EQ(Show(Fn(getter, {id})), value) << difficulty << " " << value;
    }
    game::SetGlobal(c_dificuldade, saved);
    EXPECT_EQ(Error(&game::conteudo_inimigos_get_array_frequencia_por_turno, {1}), "index out of bounds request 27 maximum size is 27");
    // A plain array column is the table's own array, not a copy.
    EXPECT_EQ(Fn(&game::conteudo_inimigos_get_array_frequencia_por_turno, {0}).arr,
              game::ElementOf(game::ElementOf(game::GetGlobal(c_inimigos), 0), 27).arr);

    Swap effects(c_efeitos, Json("[[\"ET000\",\"a\",\"d\",\"CA0\",\"Raro\",1,2.5,0,0,0,\"\",\"\",\"\",\"I\",\"U\",\"F\","
                                 "\"spr_carta_arma_peixeira_2k\",\"spr_carta_arma_peixeira\"]]"));
    EXPECT_EQ(Show(Fn(&game::conteudo_efeitos_temp_get_efeito_duracao, {"ET000"})), "2500000");
    EXPECT_EQ(Show(Fn(&game::conteudo_efeitos_temp_get_sprite_carta, {0})), Show(Fn(&game::conteudo_efeitos_temp_get_sprite_icone_hud, {0})));
    EXPECT_EQ(Show(Fn(&game::conteudo_efeitos_temp_get_funcao_final, {0})), "undefined");

    // The products are the script's multiplication: a bool counts as a number, a text or an array
    // cell is its type error (a text is not read as a number).
    Swap kinds(c_efeitos, Json("[[\"ET000\",\"a\",\"d\",\"CA0\",\"Raro\",1,true],[\"ET001\",\"a\",\"d\",\"CA0\",\"Raro\",1,\"2.5\"],"
                               "[\"ET002\",\"a\",\"d\",\"CA0\",\"Raro\",1,[2]],[\"ET003\",\"a\",\"d\",\"CA0\",\"Raro\",1,0]]"));
    EXPECT_EQ(Show(Fn(&game::conteudo_efeitos_temp_get_efeito_duracao, {0})), "1000000");
    EXPECT_EQ(Show(Fn(&game::conteudo_efeitos_temp_get_efeito_duracao, {3})), "0");
    EXPECT_EQ(Error(&game::conteudo_efeitos_temp_get_efeito_duracao, {1}), "invalid type for *= lhs=2.5 (type=1), rhs=1000000 (type=7)");
    EXPECT_EQ(Error(&game::conteudo_efeitos_temp_get_efeito_duracao, {2}), "invalid type for *= lhs=[ 2 ] (type=2), rhs=1000000 (type=7)");
    Swap textLife(c_inimigos, Json("[[\"IN000\",\"x\",\"w\",0,\"M\",[],true,false,[],0,\"100\",3,true]]"));
    game::SetGlobal(c_dificuldade, 2);
    EXPECT_EQ(Error(&game::conteudo_inimigos_get_vida_max, {0}), "invalid type for *= lhs=100 (type=1), rhs=1.05 (type=0)");
    EXPECT_EQ(Show(Fn(&game::conteudo_inimigos_get_dano_por_segundo_melee, {0})), "1.05");
    game::SetGlobal(c_dificuldade, saved);

    Swap modifiers(c_modificadores, Json("[[\"MO000\",\"m\",\"d\",-1,0,0,0,\"\",\"\",\"\",\"CA0\",\"Raro\",\"I\",\"U\",\"T\",\"F\",\"s\"]]"));
    EXPECT_EQ(Show(Fn(&game::conteudo_modificadores_get_efeito_tipo, {0})), "-1");
    EXPECT_EQ(Error(&game::conteudo_modificadores_get_sprite_para_planejamento, {0}), "index out of bounds request 17 maximum size is 17");
}

TEST_F(Content, GetterFilesBindEveryGetterInDeclarationOrder)
{
    RValue method = game::GetGlobal(game::content::g_conteudo_coletaveis_get_nome);
    ASSERT_EQ(RValue_Kind(&method), VALUE_OBJECT);
    RValue result, id;
    RValue_SetReal(&id, 0);
    RValue* args[] = {&id};
    VM_CallMethod(Self(), nullptr, &result, 1, &method, args);
    EXPECT_EQ(Show(result), Show(Fn(&game::conteudo_coletaveis_get_nome, {0})));
}

std::vector<std::string> g_console;
void RecordConsole(const char* text) { g_console.push_back(text ? text : ""); }

TEST_F(Content, LanguageChoiceFallsBackAndSavesTheSelectedCode)
{
    RValue saved = game::GetGlobal(c_idioma);
    // The choice, and the console lines it prints: the upper-cased text given, then the note of the
    // last fallback when neither the text nor its first two letters is a code.
    const std::tuple<const char*, const char*, std::vector<std::string>> cases[] = {
        {"pt-BR", "PT", {"idioma: PT-BR\n"}},
        {"en-US", "EN", {"idioma: EN-US\n"}},
        {"zh-CN", "EN", {"idioma: ZH-CN\n", "nao encontrou idioma, EN\n"}},
        {"pt-ba", "PT-BA", {"idioma: PT-BA\n"}},
        {"PT-BA", "PT-BA", {"idioma: PT-BA\n"}},
        {"CH", "CH", {"idioma: CH\n"}},
        {"es", "ES", {"idioma: ES\n"}},
        {"chinese", "CH", {"idioma: CHINESE\n"}},
        {"p", "EN", {"idioma: P\n", "nao encontrou idioma, EN\n"}},
        {"", "EN", {"idioma: \n", "nao encontrou idioma, EN\n"}},
    };
    for (const auto& [given, chosen, lines] : cases) {
        g_console.clear();
        Console_SetOutputHook(&RecordConsole);
        Fn(&game::localizacao_set_idioma, {given, RValue()});
        Console_SetOutputHook(nullptr);
        EXPECT_EQ(Show(game::GetGlobal(c_idioma)), chosen) << given;
        EXPECT_EQ(g_console, lines) << given;
    }
    for (const auto& [given, written] : {std::pair{"es", "ES"}, std::pair{"fr-FR", "EN"}}) {
        Fn(&game::localizacao_set_idioma, {given, true});
        game::Call(Self(), nullptr, c_ini_open, {"config_tiko.ini"});
        EXPECT_EQ(Show(game::Call(Self(), nullptr, c_ini_read_string, {"idioma", "idioma", "nada"})), written);
        game::Call(Self(), nullptr, c_ini_close);
    }
    game::Call(Self(), nullptr, c_file_delete, {"config_tiko.ini"});
    game::SetGlobal(c_idioma, saved);
}

// At start-up a saved choice wins over the system's locale and is taken as any choice is (a code
// in lower case selects that code), but nothing is written back.
TEST_F(Content, StartUpTakesTheSavedChoiceWithoutWritingIt)
{
    RValue saved = game::GetGlobal(c_idioma);
    for (const auto& [stored, chosen] : {std::pair{"pt-ba", "PT-BA"}, std::pair{"ch", "CH"}, std::pair{"fr-FR", "EN"}}) {
        game::Call(Self(), nullptr, c_ini_open, {"config_tiko.ini"});
        game::Call(Self(), nullptr, c_ini_write_string, {"idioma", "idioma", stored});
        game::Call(Self(), nullptr, c_ini_close);
        Fn(&game::scr_localizacao, {});
        EXPECT_EQ(Show(game::GetGlobal(c_idioma)), chosen) << stored;
        game::Call(Self(), nullptr, c_ini_open, {"config_tiko.ini"});
        EXPECT_EQ(Show(game::Call(Self(), nullptr, c_ini_read_string, {"idioma", "idioma", "nada"})), stored);
        game::Call(Self(), nullptr, c_ini_close);
    }
    EXPECT_EQ(Show(game::GetGlobal(c_idiomas)), "[EN|PT|PT-BA|ES|CH|]");
    game::Call(Self(), nullptr, c_file_delete, {"config_tiko.ini"});
    game::SetGlobal(c_idioma, saved);
}

TEST_F(Content, TextsComeFromTheLanguageFileAndAReloadReplacesThem)
{
    RValue saved = game::GetGlobal(c_idioma);
    // The language file is sought beside the data file.
    const std::string path = std::string(KZ_GAME_DIR) + "/textos_teste.array";
    const auto write = [&](const char*, const char* text) { std::ofstream(path) << text; };
    write("textos_teste.array", "[[\"ID\",\"PT\",\"EN\",\"XX\",\"PT\"],\n[\"A\",\"pa\",\"ea\",\"x\",\"pa2\"],\n"
                                "[\"B\",\"pb\",\"\"],\n[\"C\",\"pc\"]]");
    Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"PT", "A", "pa2"}, {"EN", "A", "ea"}, {"EN", "B", ""}, {"EN", "C", "[ ERRO : C]"},
        {"ES", "A", "[ ERRO : A]"}, {"PT", "Z", "[ ERRO : Z]"},
    };
    for (const auto& [language, id, text] : cases) {
        game::SetGlobal(c_idioma, language);
        EXPECT_EQ(Show(Fn(&game::txt, {id})), text) << language << " " << id;
    }
    // The lines are joined as they stand: a line break inside a text is lost, one between tokens
    // does not matter, whatever its terminator.
    write("textos_teste.array", "[[\"ID\",\r\n\"EN\"],\r\n[\"A\",\"linha\r\nquebrada\"],\n[\"B\",\n\"b\"]]\r\n");
    Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    game::SetGlobal(c_idioma, "EN");
    EXPECT_EQ(Show(Fn(&game::txt, {"A"})), "linhaquebrada");
    EXPECT_EQ(Show(Fn(&game::txt, {"B"})), "b");
    write("textos_teste.array", "[[\"ID\",\"PT\",\"EN\",\"XX\",\"PT\"],[\"A\",\"pa\",\"ea\",\"x\",\"pa2\"]]");
    Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    game::SetGlobal(c_idioma, "PT");
    write("textos_teste.array", "[]");
    Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    EXPECT_EQ(Show(Fn(&game::txt, {"A"})), "pa2");  // "[]" keeps the earlier maps
    write("textos_teste.array", "[[\"ID\",\"PT\"],[\"B\",\"novo\"]]");
    Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    EXPECT_EQ(Show(Fn(&game::txt, {"A"})), "[ ERRO : A]");
    EXPECT_EQ(Show(Fn(&game::txt, {"B"})), "novo");
    std::remove(path.c_str());
    // A missing file is no error: the maps stay.
    Fn(&game::localizacao_create_ds_map, {"sem_arquivo.array"});
    EXPECT_EQ(Show(Fn(&game::txt, {"B"})), "novo");
    // The stand-in's own file back: its texts are marked with their language.
    Fn(&game::localizacao_create_ds_map, {"strings.array"});
    EXPECT_EQ(Show(Fn(&game::txt, {"BENZ_GERAL_00_TITULO"})), "[PT] BENZ_GERAL_00_TITULO");
    game::SetGlobal(c_idioma, saved);
}

// A later row of an id replaces its texts only in the languages that row reaches; a header-only
// file keeps the earlier maps; a data row that is not an array stops the load with the runtime's
// error, after the rows before it were stored.
TEST_F(Content, RepeatedTextIdsHeaderOnlyFilesAndBadRows)
{
    RValue saved = game::GetGlobal(c_idioma);
    const std::string path = std::string(KZ_GAME_DIR) + "/textos_teste.array";
    const auto load = [&](const char* text) {
        std::ofstream(path) << text;
        Fn(&game::localizacao_create_ds_map, {"textos_teste.array"});
    };
    load("[[\"ID\",\"PT\",\"EN\"],[\"A\",\"pa\",\"ea\"],[\"A\",\"pa2\"],[\"B\",\"pb\",\"eb\"],[\"B\",\"pb2\",\"eb2\"]]");
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"PT", "A", "pa2"}, {"EN", "A", "ea"}, {"PT", "B", "pb2"}, {"EN", "B", "eb2"}};
    for (const auto& [language, id, text] : cases) {
        game::SetGlobal(c_idioma, language);
        EXPECT_EQ(Show(Fn(&game::txt, {id})), text) << language << " " << id;
    }
    game::SetGlobal(c_idioma, "EN");
    load("[[\"ID\",\"PT\",\"EN\"]]");
    EXPECT_EQ(Show(Fn(&game::txt, {"B"})), "eb2");
    std::ofstream(path) << "[[\"ID\",\"PT\",\"EN\"],[\"C\",\"pc\",\"ec\"],5,[\"D\",\"pd\",\"ed\"]]";
    EXPECT_EQ(Error(&game::localizacao_create_ds_map, {"textos_teste.array"}), "trying to index variable that is not an array");
    EXPECT_EQ(Show(Fn(&game::txt, {"C"})), "ec");
    EXPECT_EQ(Show(Fn(&game::txt, {"D"})), "[ ERRO : D]");
    EXPECT_EQ(Show(Fn(&game::txt, {"B"})), "[ ERRO : B]");
    std::ofstream(path) << "[[\"ID\",\"EN\"],[\"E\",\"ee\"],[]]";
    EXPECT_EQ(Error(&game::localizacao_create_ds_map, {"textos_teste.array"}), "index out of bounds request 0 maximum size is 0");
    EXPECT_EQ(Show(Fn(&game::txt, {"E"})), "ee");
    std::remove(path.c_str());
    Fn(&game::localizacao_create_ds_map, {"strings.array"});
    game::SetGlobal(c_idioma, saved);
}

// The translation sheet's CSV export, asked of a server the test starts on 127.0.0.1 at the
// address the setting names: the document and the sheet follow it, the call answers the request's
// id, the caller's tag and the address, and the export arrives as the request's HTTP event.
struct SheetEvent {
    double wanted = -1;  // the request's id
    bool seen = false;
    double status = -99, httpStatus = 0;
    std::string result;
};
SheetEvent g_sheet;

TEST_F(Content, TheSheetExportIsAskedAtTheConfiguredAddress)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response rs;
        rs.body = "ID,PT,EN\r\nA,pa,ea\r\n";
        return rs;
    });
    setenv("KZ_SPREADSHEET_URL", server.Url("").c_str(), 1);
    game::Settings_Load();
    const RValue asked = Fn(&game::localizacao_get_csv, {"DOC1", 42, "textos"});
    unsetenv("KZ_SPREADSHEET_URL");
    game::Settings_Load();

    const std::string address = server.Url("/spreadsheets/d/DOC1/export?format=csv&gid=42");
    EXPECT_EQ(Show(game::ElementOf(asked, 1)), "textos");
    EXPECT_EQ(Show(game::ElementOf(asked, 2)), address);
    const double id = game::Real(game::ElementOf(asked, 0));
    EXPECT_GE(id, 0);

    g_sheet = SheetEvent{};
    g_sheet.wanted = id;
    AsyncCompletion_SetDispatch([](int32_t subtype) {
        if (subtype != kAsyncEventHttp) return;
        const auto value = [](const char* key) { return game::Call(Self(), nullptr, c_ds_map_find_value, {g_AsyncLoadMap, key}); };
        // Progress events of the download (status 1) come before the last one.
        if (game::Real(value("id")) != g_sheet.wanted || game::Real(value("status")) > 0) return;
        g_sheet.seen = true;
        g_sheet.status = game::Real(value("status"));
        g_sheet.httpStatus = game::Real(value("http_status"));
        g_sheet.result = game::Text(value("result"));
    });
    for (int i = 0; i < 500 && !g_sheet.seen; ++i) {  // at most five seconds
        Async_Poll();
        if (!g_sheet.seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AsyncCompletion_SetDispatch(nullptr);
    ASSERT_TRUE(g_sheet.seen);
    EXPECT_EQ(g_sheet.status, 0);
    EXPECT_EQ(g_sheet.httpStatus, 200);
    EXPECT_EQ(g_sheet.result, "ID,PT,EN\r\nA,pa,ea\r\n");
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/spreadsheets/d/DOC1/export?format=csv&gid=42");
}

// draw_text_stretched in the game's own frame (the texto_esticado scenario, run by the game and
// drawn on the GL device): "Texto esticado" in white on black, at full size in a box 40 pixels wider
// and higher than the text (the scale never exceeds 1) and at half size filling the width of a box
// half the text's width, each with the box's white outline, and to their right the same text drawn
// by draw_text_transformed at the scale the box must give. The room's 2560 x 1440 view fills the
// frame at half its size. Checked: inside each box (two pixels clear of the outline) the pixels
// equal the reference text's, 640 frame pixels to the right, within 8 per channel; the outline is
// lit within a pixel of the box's edges worked out from the printed text size; nothing else is drawn
// around the box.
TEST(ContentPicture, StretchedTextFitsItsBoxAndOutlinesIt)
{
    const ScenarioFrame f = RunScenarioFrame("texto_esticado", 3, "content_texto_esticado");
    if (f.code == 77) GTEST_SKIP() << "no GL device: " << f.out;
    ASSERT_EQ(f.code, 0) << f.out;
    ASSERT_EQ(f.error, "");
    const std::string& out = f.out;
    double tw = 0, th = 0;
    const size_t printed = out.find("texto_esticado: ");
    ASSERT_NE(printed, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + printed, "texto_esticado: %lf %lf", &tw, &th), 2);
    ASSERT_GT(tw, 40);
    const std::vector<uint8_t>& rgba = f.rgba;
    const uint32_t w = f.w;
    ASSERT_EQ(w, 1280u);  // the view at half size: a room pixel is half a frame pixel
    const auto red = [&](int x, int y) { return int(rgba[(size_t(y) * w + size_t(x)) * 4]); };
    const struct {
        double y, boxWidth;
    } rows[] = {{400, tw + 40}, {1000, tw / 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.y);
        // The box in frame pixels.
        const double left = (640 - r.boxWidth / 2) / 2, right = (640 + r.boxWidth / 2) / 2;
        const double top = (r.y - (th + 40) / 2) / 2, bottom = (r.y + (th + 40) / 2) / 2;
        const auto nearLine = [&](double x, double y) {
            const bool sides = (std::fabs(x - left) <= 2 || std::fabs(x - right) <= 2) && y >= top - 2 && y <= bottom + 2;
            const bool ends = (std::fabs(y - top) <= 2 || std::fabs(y - bottom) <= 2) && x >= left - 2 && x <= right + 2;
            return sides || ends;
        };
        int textPixels = 0, mismatches = 0, stray = 0;
        for (int y = int(top) - 20; y <= int(bottom) + 20; ++y)
            for (int x = int(left) - 20; x <= int(right) + 20; ++x) {
                if (nearLine(x, y)) continue;
                if (x > left && x < right && y > top && y < bottom) {
                    textPixels += red(x + 640, y) > 128;
                    mismatches += std::abs(red(x, y) - red(x + 640, y)) > 8;
                } else {
                    stray += red(x, y) > 8;
                }
            }
        EXPECT_GT(textPixels, 50);  // the reference shows the text
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(stray, 0);
        // The outline: the top and bottom edges along their middle, the sides over the rows above
        // the text (which never reaches there).
        const auto lit = [&](int x, int y, bool alongX) {
            for (int d = -1; d <= 1; ++d)
                if (red(alongX ? x : x + d, alongX ? y + d : y) > 100) return true;
            return false;
        };
        int unlit = 0;
        for (int x = int(left + (right - left) * 0.2); x < int(right - (right - left) * 0.2); ++x)
            unlit += !lit(x, int(std::lround(top)), true) + !lit(x, int(std::lround(bottom)), true);
        for (int y = int(top) + 3; y < int(top) + 8; ++y)
            unlit += !lit(int(std::lround(left)), y, false) + !lit(int(std::lround(right)), y, false);
        EXPECT_EQ(unlit, 0);
    }
}

}  // namespace
