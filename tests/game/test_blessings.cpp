// The faith-healer's blessings on the stand-in data file loaded in this process: the records'
// queries on small records made here, the level setters and the levels' round trip through an ini,
// the entries' purchase, refund and description, the screen controller's keys and blur, the buttons'
// pointer focus, taps, places and labels, and the list panel's drawing, scrolling bounds, navigation
// and surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/camp/BlessingScreen.h"
#include "game/camp/Blessings.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NotedDraws.h"

namespace blessings_test {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin bt_json_parse("json_parse"), bt_ini_open("ini_open"), bt_ini_close("ini_close");
game::Builtin bt_ini_write_string("ini_write_string"), bt_ini_read_string("ini_read_string"), bt_layer_get_fx("layer_get_fx");
game::Builtin bt_fx_get_parameter("fx_get_parameter"), bt_fx_set_parameter("fx_set_parameter");
game::Builtin bt_surface_exists("surface_exists"), bt_file_delete("file_delete");
game::Builtin bt_struct_set("struct_set"), bt_instance_create_depth("instance_create_depth");
game::Builtin bt_instance_destroy("instance_destroy");
game::Variable bt_spr_normal("spr_normal"), bt_spr_selecionado("spr_selecionado"), bt_sprite_index("sprite_index");
game::Variable bt_id("id"), bt_botao_selecionado("botao_selecionado"), bt_botao_clicado_submenu("botao_clicado_submenu");
game::Variable bt_submenu_visivel("submenu_visivel"), bt_bencao_selecionada("bencao_selecionada");
game::Variable bt_atributos_geral("atributos_geral"), bt_atributos_dia("atributos_persongem_dia");
game::Variable bt_atributos_noite("atributos_persongem_noite"), bt_scroll_y_max("scroll_y_max"), bt_y_scroll("y_scroll");
game::Variable bt_scroll_y_min("scroll_y_min"), bt_scroll_vel("scroll_vel"), bt_surface_scroll("surface_scroll");
game::Variable bt_custo_upgrade("custo_upgrade"), bt_atributo_level_atual("atributo_level_atual");
game::Variable bt_numero_upgrades("numero_upgrades"), bt_txt_id_descricao("txt_id_descricao");
game::Variable bt_atributo_valor_atual("atributo_valor_atual"), bt_atributo_valor_upgrade("atributo_valor_upgrade");
game::Variable bt_mouse_x("mouse_x"), bt_mouse_y("mouse_y");
game::Variable bt_tipo("tipo"), bt_x("x"), bt_y("y"), bt_mouse_x_prev("mouse_x_prev"), bt_mouse_y_prev("mouse_y_prev");
game::Variable bt_atributo_relacionado("atributo_relacionado"), bt_txt_id_nome("txt_id_nome");
game::Variable bt_txt_id_nome_dia("txt_id_nome_dia"), bt_txt_id_nome_noite("txt_id_nome_noite");
game::Global bt_ram_texture_size("ram_texture_size");

game::Builtin bt_string_width("string_width");
game::Variable bt_room("room");
game::Global bt_cam_x("cam_x"), bt_cam_y("cam_y"), bt_xMEIO("xMEIO"), bt_yMEIO("yMEIO");

const game::Const pe000{"PE000"}, dia{"Dia"}, noite{"Noite"};

std::vector<NotedDraw> SpritesAt(double x, double y) { return NotedDraws::At(NotedDraws::kSprite, x, y); }
// The text drawn at (x, y), or null.
const NotedDraw* TextAt(double x, double y)
{
    for (const NotedDraw& d : NotedDraws::Drawn())
        if (d.kind == NotedDraws::kText && d.n.size() > 1 && d.n[0] == x && d.n[1] == y) return &d;
    return nullptr;
}

class Blessings : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    // The purchases saved the game: later suites of this process share the home, so the save goes.
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::vector<std::filesystem::path> saves;
        for (const auto& e : std::filesystem::recursive_directory_iterator(std::getenv("HOME"), ec))
            if (e.path().filename() == "zKordis") saves.push_back(e.path());
        for (const auto& p : saves) std::filesystem::remove_all(p, ec);
        StopGame();
    }
    void SetUp() override
    {
        game::SetGlobal(game::delta_time_corrigido, 16667);  // one step of 60 per second
        game::SetGlobal(game::reis, 0);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetGlobal(game::is_mobile_device, false);
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(bt_ram_texture_size, 1);
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
        ResetLevels();
    }
    void TearDown() override
    {
        // The pointer and a player's device outlive the suite: later suites find them as they start.
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
        IO_OnMouseMove(0, 0);
        IO_Update();
    }

    // Every level of the general and character records back to 0.
    static void ResetLevels()
    {
        for (int i = 0; i < 13; ++i) Fn(&game::benzedeira_set_level_atributo_geral, {i, 0, false});
        for (const game::Const* form : {&dia, &noite})
            for (int i = 1; i <= 12; ++i) Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, i, *form, 0, false});
    }
    static double General(int i) { return game::Real(Fn(&game::benzedeira_get_level_atributo_geral, {i})); }
    static double Personal(const Arg& who, int i, const game::Const& form)
    {
        return game::Real(Fn(&game::benzedeira_get_level_atributo_personagem, {who, i, form}));
    }
    // A method of the entry called on it.
    static RValue On(CInstance* self, CompiledScriptFn fn)
    {
        RValue result;
        fn(self, self, result, 0, nullptr);
        return result;
    }
    static RValue Record(const char* json) { return Call(bt_json_parse, {json}); }
    static int Key(int command) { return game::Comandos_Default(game::ComandoLayout::TecladoInteiro, command)[0]; }
    // The keys of these commands pressed in this step (the others released).
    static void Press(std::initializer_list<int> commands)
    {
        IO_Clear();
        IO_Update();
        for (int c : commands) IO_OnKeyDown(Key(c));
        IO_Update();
        game::SetGlobal(game::ui_clicou_nesse_step, false);
    }
    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, bt_id))); }
    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }
    static double Focus() { return game::GetRealOn(objects::obj_controle_tela_benzedeira, bt_botao_selecionado); }
    static void Step(void (*unit)(CInstance*, CInstance*), int32_t object)
    {
        CInstance* self = Inst(First(object));
        unit(self, self);
    }
    static std::vector<int32_t> List(const game::Variable& list)
    {
        std::vector<int32_t> ids;
        const RValue array = game::GetOn(objects::obj_painel_bencaos_tela_benzedeira, list);
        for (int32_t i = 0; i < game::LengthOf(array); ++i) ids.push_back(int32_t(game::Real(game::ElementOf(array, i))));
        return ids;
    }
    // The button of this tipo.
    static CInstance* Button(int tipo)
    {
        CInstance* found = nullptr;
        game::With(nullptr, nullptr, int(objects::obj_botao_benzedeira), [&](CInstance* b, CInstance*) {
            if (game::Real(game::Get(b, bt_tipo)) == tipo) found = b;
        });
        return found;
    }
    static void OpenScreen()
    {
        game::SetGlobal(game::personagem_jogador, Call(fixture_array_create, {4, "PE000"}));
        GotoRoom(rooms::rm_tela_benzedeira);
    }
};

// ---- the records' queries ----

// Highest level, default and explicit prices and values on small records: a -314 value ends the
// levels, a -314 price falls back to the nearest lower step's, an explicit -314 slot costs 0, and
// the value falls back to the nearest lower defined level or the caller's fallback.
TEST_F(Blessings, QueriesOverOneRecord)
{
    struct Case {
        const char* record;
        double max, price, explicitSlot7, value, next, valueNoFallback;
    } cases[] = {
        // every level defined, at level 0: the price of slot 5, the value of level 0 and of level 1
        {"[0,true,\"T\",\"D\",\"s\",[10,0],[20,1],[30,2],[40,3],[50,4],[0,5]]", 5, 10, 30, 0, 1, 0},
        // at level 5: price 0; the next level is the same
        {"[5,true,\"T\",\"D\",\"s\",[10,0],[20,1],[30,2],[40,3],[50,4],[0,5]]", 5, 0, 30, 5, 5, 5},
        // value -314 from level 3: highest level 2, whatever stands above it
        {"[2,true,\"T\",\"D\",\"s\",[10,0],[20,1],[-314,2],[40,-314],[50,9],[0,9]]", 2, 20, 0, 2, 2, 2},
        // level 3 with -314 at level 3: the value of level 2
        {"[3,true,\"T\",\"D\",\"s\",[10,0],[20,1],[30,2],[40,-314],[50,-314],[0,-314]]", 2, 40, 30, 2, 2, 2},
        // no level defined: highest level -1 and the fallback value
        {"[0,true,\"T\",\"D\",\"s\",[10,-314],[20,-314],[30,-314],[40,-314],[50,-314],[0,-314]]", -1, 10, 30, 0.5, 0.5, 1},
        // every price up to the level missing: -1
        {"[1,true,\"T\",\"D\",\"s\",[-314,0],[-314,1],[30,2],[40,3],[50,4],[0,5]]", 5, -1, 30, 1, 2, 1},
    };
    const char* const kNoValue = "[0,true,\"T\",\"D\",\"s\",[10,-314],[20,-314],[30,-314],[40,-314],[50,-314],[0,-314]]";
    for (const Case& c : cases) {
        const RValue r = Record(c.record);
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_level_max_atributo_direto, {r})), c.max) << c.record;
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_direto, {r})), c.price) << c.record;
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_direto, {r, 7})), c.explicitSlot7) << c.record;
        // Slot -1, also as a computed value within the runtime's epsilon of it, is the default.
        for (double none : {-1.0, -1.000001, -0.999999})
            EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_direto, {r, none})), c.price) << none;
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_direto, {r, 0.5})), c.value) << c.record;
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_direto, {r, 0.5, true})), c.next) << c.record;
        EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_direto, {r})), c.valueNoFallback) << c.record;
        // The final values' direct read of a character's data: the record in the form's list, the
        // caller's fallback where no level has a value (the night's only record has none).
        const std::string data = std::string("[[") + c.record + "],[" + kNoValue + "]]";
        const RValue d = Record(data.c_str());
        EXPECT_DOUBLE_EQ(game::Blessing_CharacterValue(d, 0, true, 0.5), c.value) << c.record;
        EXPECT_DOUBLE_EQ(game::Blessing_CharacterValue(d, 0, false, 0.5), 0.5) << c.record;
    }
    const RValue r = Record("[0,false,\"TIT\",\"DESC\",\"s\",[10,0],[20,1],[30,2],[40,3],[50,4],[0,5]]");
    EXPECT_FALSE(game::Truthy(Fn(&game::benzedeira_check_upgradar_atributo_direto, {r})));
    EXPECT_STREQ(game::Text(Fn(&game::benzedeira_get_txt_id_titulo_atributo_direto, {r})), "TIT");
    EXPECT_STREQ(game::Text(Fn(&game::benzedeira_get_txt_id_descricao_atributo_direto, {r})), "DESC");
}

// The queries check nothing themselves: a record that is no array and an index past a list are
// the runtime's array errors; optional arguments given as undefined take their defaults.
TEST_F(Blessings, QueriesLeaveBadRecordsToTheArrayErrors)
{
    const auto errorOf = [](CompiledScriptFn fn, std::initializer_list<Arg> args) {
        try {
            Fn(fn, args);
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return std::string(m ? RValue_StringOrEmpty(m) : "<no message>");
        }
        return std::string();
    };
    EXPECT_EQ(errorOf(&game::benzedeira_get_level_atributo_direto, {5}), "trying to index variable that is not an array");
    EXPECT_EQ(errorOf(&game::benzedeira_get_level_atributo_geral, {13}), "index out of bounds request 13 maximum size is 13");
    EXPECT_EQ(errorOf(&game::benzedeira_get_level_atributo_personagem, {pe000, 13, dia}),
              "index out of bounds request 13 maximum size is 13");
    const RValue r = Record("[2,true,\"T\",\"D\",\"s\",[10,-314],[20,-314],[30,-314],[40,-314],[50,-314],[0,-314]]");
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_direto, {r, RValue(), RValue()})), 1);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_direto, {r, RValue()})), 30);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_direto, {r, 10})), 0);
}

// A character by id or by row names one record; only the exact "Dia" is the day form, and the day
// and night levels of one blessing are independent; the setters change the table's own record.
TEST_F(Blessings, CharacterReferencesFormsAndSetters)
{
    Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, 2, dia, 3, false});
    EXPECT_DOUBLE_EQ(Personal(0, 2, dia), 3);
    EXPECT_DOUBLE_EQ(Personal("X0", 2, dia), 3) << "the id is read by its digits";
    EXPECT_DOUBLE_EQ(Personal(pe000, 2, noite), 0);
    EXPECT_DOUBLE_EQ(Personal(pe000, 2, game::Const("dia")), 0) << "lower case is the night form";
    Fn(&game::benzedeira_set_level_atributo_personagem, {0, 2, noite, 1, false});
    EXPECT_DOUBLE_EQ(Personal(pe000, 2, noite), 1);
    EXPECT_DOUBLE_EQ(Personal(pe000, 2, dia), 3);
    // The battle's reference to the character's data sees the levels set afterwards.
    const RValue data = Fn(&game::conteudo_personagens_jogaveis_get_dados_benzedeira, {pe000});
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_personagem, {data, 2, dia, 0})), 15);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_personagem, {data, 2, dia, 0, true})), 20);
    Fn(&game::benzedeira_set_level_atributo_geral, {4, 2, false});
    EXPECT_DOUBLE_EQ(General(4), 2);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_valor_atributo_geral, {4})), 2);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_geral, {4})), 400);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_personagem, {pe000, 2, dia, 6})), 200);
}

// ---- the saved levels ----

// Every general and character level goes into the open ini ("3.000000") and comes back; a file
// without the sections gives 0 everywhere; damaged levels are held to their record's levels.
TEST_F(Blessings, LevelsRoundTripThroughTheIni)
{
    const char* path = "blessings_levels.ini";  // in the game's save area
    Call(bt_file_delete, {path});
    for (int i = 0; i < 13; ++i) Fn(&game::benzedeira_set_level_atributo_geral, {i, (i % 5) + 1, false});
    for (int i = 1; i <= 12; ++i) {
        Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, i, dia, i == 8 ? 2 : (i % 5), false});
        Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, i, noite, i == 8 ? 1 : ((i + 2) % 6), false});
    }
    Call(bt_ini_open, {path});
    Fn(&game::benzedeira_salvar_upgrades_gerais);
    Call(bt_ini_close);
    Call(bt_ini_open, {path});
    EXPECT_STREQ(game::Text(Call(bt_ini_read_string, {"benzedeira_geral", "MULT_PONTOS_DE_BENCAO", ""})), "3.000000");
    EXPECT_STREQ(game::Text(Call(bt_ini_read_string, {"benzedeira_personagem_PE000_Dia", "ARMAS_MULT_DURACAO", ""})), "2.000000");
    EXPECT_STREQ(game::Text(Call(bt_ini_read_string, {"benzedeira_personagem_PE000_Noite", "VIDA_MAX", ""})), "3.000000");
    Call(bt_ini_close);

    ResetLevels();
    Call(bt_ini_open, {path});
    Fn(&game::benzedeira_load_upgrades_gerais);
    Call(bt_ini_close);
    for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(General(i), (i % 5) + 1) << i;
    for (int i = 1; i <= 12; ++i) {
        EXPECT_DOUBLE_EQ(Personal(pe000, i, dia), i == 8 ? 2 : (i % 5)) << i;
        EXPECT_DOUBLE_EQ(Personal(pe000, i, noite), i == 8 ? 1 : ((i + 2) % 6)) << i;
    }

    // Damaged levels: past the top, below 0, not a number, fractional.
    Call(bt_ini_open, {path});
    Call(bt_ini_write_string, {"benzedeira_geral", "SORTE", "9"});
    Call(bt_ini_write_string, {"benzedeira_geral", "MULT_REIS", "-2"});
    Call(bt_ini_write_string, {"benzedeira_geral", "CARTAS_REROLLS", "nan"});
    Call(bt_ini_write_string, {"benzedeira_personagem_PE000_Dia", "ARMAS_MULT_DURACAO", "4"});
    Call(bt_ini_write_string, {"benzedeira_personagem_PE000_Noite", "VIDA_MAX", "2.7"});
    Fn(&game::benzedeira_load_upgrades_gerais);
    Call(bt_ini_close);
    EXPECT_DOUBLE_EQ(General(1), 5);
    EXPECT_DOUBLE_EQ(General(3), 0);
    EXPECT_DOUBLE_EQ(General(4), 0);
    EXPECT_DOUBLE_EQ(Personal(pe000, 8, dia), 2) << "the record has levels 0 to 2";
    EXPECT_DOUBLE_EQ(Personal(pe000, 1, noite), 2);

    // A file without any blessing section.
    Call(bt_file_delete, {path});
    Call(bt_ini_open, {path});
    Fn(&game::benzedeira_load_upgrades_gerais);
    Call(bt_ini_close);
    for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(General(i), 0);
    for (int i = 1; i <= 12; ++i) EXPECT_DOUBLE_EQ(Personal(pe000, i, noite), 0);
    Call(bt_file_delete, {path});
}

// A character whose id is no text (a number here) keeps a section of its own, named with the id's
// text form, and its levels come back from it.
TEST_F(Blessings, CharacterWhoseIdIsANumberHasItsOwnSection)
{
    const RValue row = game::CheckedElement(game::GetGlobal(game::conteudo_personagens_jogaveis), 0);
    const RValue id = game::ElementOf(row, 0);
    game::StoreElement(row, 0, 0);
    const char* path = "blessings_number_id.ini";
    Call(bt_file_delete, {path});
    Fn(&game::benzedeira_set_level_atributo_personagem, {0, 1, dia, 2, false});
    Call(bt_ini_open, {path});
    Fn(&game::benzedeira_salvar_upgrades_gerais);
    Call(bt_ini_close);
    Call(bt_ini_open, {path});
    EXPECT_STREQ(game::Text(Call(bt_ini_read_string, {"benzedeira_personagem_0_Dia", "VIDA_MAX", ""})), "2.000000");
    ResetLevels();
    Fn(&game::benzedeira_load_upgrades_gerais);
    Call(bt_ini_close);
    EXPECT_DOUBLE_EQ(Personal(0, 1, dia), 2);
    game::StoreElement(row, 0, id);
    Call(bt_file_delete, {path});
}

// The game's own save and load carry the levels (the save is enciphered on disk).
TEST_F(Blessings, SaveGameCarriesTheLevels)
{
    Fn(&game::benzedeira_set_level_atributo_geral, {6, 4, false});
    Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, 5, noite, 3, true});  // saves the game
    ResetLevels();
    Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});
    EXPECT_DOUBLE_EQ(General(6), 4);
    EXPECT_DOUBLE_EQ(Personal(pe000, 5, noite), 3);
    EXPECT_DOUBLE_EQ(Personal(pe000, 5, dia), 0);
}

// ---- the screen ----

// The panel lists the day form's upgradable blessings (five), every night one and the general
// ones but the last; each list's largest scroll offset follows its length.
TEST_F(Blessings, PanelListsAndScrollBounds)
{
    OpenScreen();
    EXPECT_EQ(List(bt_atributos_dia).size(), 5u);
    EXPECT_EQ(List(bt_atributos_noite).size(), 12u);
    EXPECT_EQ(List(bt_atributos_geral).size(), 12u) << "the general blessing 12 is never listed";
    const RValue max = game::GetOn(objects::obj_painel_bencaos_tela_benzedeira, bt_scroll_y_max);
    EXPECT_DOUBLE_EQ(game::Real(game::ElementOf(max, 0)), 0);
    EXPECT_DOUBLE_EQ(game::Real(game::ElementOf(max, 1)), 1020);
    EXPECT_DOUBLE_EQ(game::Real(game::ElementOf(max, 2)), 1020);
}

// Buying: money equal to the price buys and is charged; less buys nothing; the top level and a
// blessing without any price cannot be bought. Refunding pays back what the purchases charged.
TEST_F(Blessings, EntryBuysAndRefunds)
{
    OpenScreen();
    const std::vector<int32_t> general = List(bt_atributos_geral);
    CInstance* entry = Inst(general[0]);
    game::SetGlobal(game::reis, 100);
    On(entry, &game::obj_bencao_upgradear);
    EXPECT_DOUBLE_EQ(General(0), 1);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 0);
    EXPECT_DOUBLE_EQ(game::GetRealOn(general[0], bt_custo_upgrade), 200);
    game::SetGlobal(game::reis, 199);
    On(entry, &game::obj_bencao_upgradear);
    EXPECT_DOUBLE_EQ(General(0), 1);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 199);

    // A record whose steps cost 10, 20 and 30, at level 3: the refund is 60.
    const RValue table = game::GetGlobal(game::benzedeira_atributos_gerais);
    const RValue record = game::ElementOf(table, 1);
    game::StoreElement(game::CheckedElement(record, 5), 0, 10);
    game::StoreElement(game::CheckedElement(record, 6), 0, 20);
    game::StoreElement(game::CheckedElement(record, 7), 0, 30);
    Fn(&game::benzedeira_set_level_atributo_geral, {1, 3, false});
    CInstance* second = Inst(general[1]);
    On(second, &game::obj_bencao_atualizar_valores);
    game::SetGlobal(game::reis, 5);
    On(second, &game::obj_bencao_reset);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 65);
    EXPECT_DOUBLE_EQ(General(1), 0);
    // A reset at level 0 refunds nothing and still saves.
    On(second, &game::obj_bencao_reset);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 65);

    // The day form's blessing 8 stops at level 2; its step to level 2 had no price of its own, so
    // it was charged at the step below (200), and the refund pays that back.
    const std::vector<int32_t> day = List(bt_atributos_dia);
    int32_t eight = -1;
    for (int32_t id : day)
        if (game::GetRealOn(id, bt_atributo_relacionado) == 8) eight = id;
    ASSERT_GE(eight, 0);
    game::SetGlobal(game::reis, 1000);
    for (int i = 0; i < 4; ++i) On(Inst(eight), &game::obj_bencao_upgradear);
    EXPECT_DOUBLE_EQ(Personal(pe000, 8, dia), 2);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 1000 - 100 - 200) << "the top level cannot be bought";
    On(Inst(eight), &game::obj_bencao_reset);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 1000);

    // No price at all: not for sale, even with money.
    const RValue free = game::ElementOf(table, 2);
    for (int s = 5; s <= 9; ++s) game::StoreElement(game::CheckedElement(free, s), 0, -314);
    CInstance* third = Inst(general[2]);
    On(third, &game::obj_bencao_atualizar_valores);
    EXPECT_DOUBLE_EQ(game::GetRealOn(general[2], bt_custo_upgrade), -1);
    On(third, &game::obj_bencao_upgradear);
    EXPECT_DOUBLE_EQ(General(2), 0);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 1000);
}

// An entry of no family (a category other than 5, 6 and 7) keeps its Create values: level 1,
// highest level 0, price -1. It can be neither bought nor reset to a level, and no money moves.
TEST_F(Blessings, EntryOfNoFamilyKeepsItsCreateValues)
{
    OpenScreen();
    RValue fields;
    VM_NewStruct(&fields);
    Call(bt_struct_set, {fields, "submenu", 3});
    Call(bt_struct_set, {fields, "atributo_relacionado", 1});
    const int32_t id = int32_t(game::Real(Call(bt_instance_create_depth, {0, 0, 0, int(objects::obj_bencao_tela_benzedeira), fields})));
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_numero_upgrades), 0);
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_atributo_level_atual), 1);
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_custo_upgrade), -1);
    game::SetGlobal(game::reis, 100);
    On(Inst(id), &game::obj_bencao_upgradear);
    On(Inst(id), &game::obj_bencao_reset);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 100);
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_atributo_level_atual), 1);
}

// The description's tokens take the current and next values (as they are, as a percentage and as
// the percentage above 1), "-" for every B token at the top level, and ".00" goes.
TEST_F(Blessings, EntryDescriptionTokens)
{
    OpenScreen();
    const int32_t id = List(bt_atributos_geral)[2];  // values 1.0, 1.1, ...
    // An id without a text comes back inside the missing-text message, tokens and all.
    game::SetOn(id, bt_txt_id_descricao, "{#A}|{#B}|{#A%}|{#B%}|{#A-1%}|{#B-1%}|7.00");
    game::SetOn(id, bt_atributo_valor_atual, 1.25);
    game::SetOn(id, bt_atributo_valor_upgrade, 2);
    std::string text = game::Text(On(Inst(id), &game::obj_bencao_get_descricao));
    EXPECT_NE(text.find("1.25|2|125%|200%|25%|100%|7"), std::string::npos) << text;
    EXPECT_EQ(text.find(".00"), std::string::npos) << text;
    game::SetOn(id, bt_atributo_level_atual, 5);
    game::SetOn(id, bt_numero_upgrades, 5);
    text = game::Text(On(Inst(id), &game::obj_bencao_get_descricao));
    EXPECT_NE(text.find("1.25|-|125%|-|25%|-|7"), std::string::npos) << text;
}

// The controller's keys: a mobile device opens with no focus; up and down in one step act on up
// only; confirm opens and closes the submenu; the list takes the focus only when it has an entry.
// The blur is 20 while the submenu is open and is written back to 0 once it closes.
TEST_F(Blessings, ControllerKeysAndBlur)
{
    game::SetGlobal(game::is_mobile_device, true);
    OpenScreen();
    EXPECT_DOUBLE_EQ(Focus(), 0);
    game::SetGlobal(game::is_mobile_device, false);
    OpenScreen();
    EXPECT_DOUBLE_EQ(Focus(), 4);
    const int32_t controller = objects::obj_controle_tela_benzedeira;
    Press({game::kCmdUp, game::kCmdDown});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 1);
    Press({game::kCmdDown});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 2);
    Press({game::kCmdRight});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 3);
    Press({game::kCmdConfirm});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_TRUE(game::Truthy(game::GetOn(controller, bt_submenu_visivel)));
    EXPECT_DOUBLE_EQ(Focus(), 6);
    EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), 6);
    Press({game::kCmdRight});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 9);
    EXPECT_DOUBLE_EQ(game::GetRealOn(objects::obj_painel_bencaos_tela_benzedeira, bt_bencao_selecionada), 0);
    // An empty list keeps the focus on the submenu.
    game::SetOn(controller, bt_botao_selecionado, 10);
    game::SetOn(controller, bt_botao_clicado_submenu, -1);
    Press({game::kCmdRight});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 10);

    const RValue fx = Call(bt_layer_get_fx, {"Blur_UI"});
    Step(&game::obj_controle_tela_benzedeira_draw_gui, controller);
    EXPECT_DOUBLE_EQ(game::Real(Call(bt_fx_get_parameter, {fx, "g_Radius"})), 20);
    Press({game::kCmdConfirm});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_FALSE(game::Truthy(game::GetOn(controller, bt_submenu_visivel)));
    EXPECT_DOUBLE_EQ(Focus(), 2);
    EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), -1);
    Step(&game::obj_controle_tela_benzedeira_draw_gui, controller);
    EXPECT_DOUBLE_EQ(game::Real(Call(bt_fx_get_parameter, {fx, "g_Radius"})), 0);
}

// With the submenu open its entries 10, 5, 6, 7 stand in a ring: moving onto the close entry keeps
// the category listed, moving onto another entry lists its own; left changes nothing but still
// takes the step. The backdrop is drawn only while the submenu is open, from the 1k picture at
// scale 2 when the 1k art is in use.
TEST_F(Blessings, OpenSubmenuRingAndBackdrop)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 7);
    game::SetOn(controller, bt_botao_selecionado, 7);
    struct Move {
        int command;
        double focus, category;
    } moves[] = {{game::kCmdDown, 10, 7}, {game::kCmdDown, 5, 5}, {game::kCmdUp, 10, 5}, {game::kCmdUp, 7, 7},
                 {game::kCmdPrevious, 6, 6}, {game::kCmdNext, 7, 7}, {game::kCmdLeft, 7, 7}};
    for (const Move& m : moves) {
        Press({m.command});
        Step(&game::obj_controle_tela_benzedeira_step, controller);
        EXPECT_DOUBLE_EQ(Focus(), m.focus) << m.command;
        EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), m.category) << m.command;
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step))) << m.command;
    }
    game::SetGlobal(bt_ram_texture_size, 0);
    for (bool open : {true, false}) {
        game::SetOn(controller, bt_submenu_visivel, open);
        NotedDraws draws;
        Step(&game::obj_controle_tela_benzedeira_draw, controller);
        const std::vector<NotedDraw> backdrop = SpritesAt(777, 0);
        ASSERT_EQ(backdrop.size(), open ? 1u : 0u);
        if (open) {
            EXPECT_EQ(backdrop[0].n[0], 1092);
            EXPECT_EQ(backdrop[0].n[4], 2);
        }
    }
    game::SetGlobal(bt_ram_texture_size, 1);
}

// Through the main loop, one press acts once: confirm on the neutral button opens its list, right
// enters the list at its first entry (not the one after it), and confirm there buys one level, for
// its price, and saves it.
TEST_F(Blessings, OnePressActsOnceThroughTheMainLoop)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    // A first frame places the close button, which the controller makes at the camera's centre as
    // the room starts (the pointer resting there would give it the focus).
    IO_Clear();
    RunFrames(1);
    game::SetOn(controller, bt_botao_selecionado, 4);
    game::SetGlobal(game::reis, 1000);
    const double price = game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_geral, {0}));
    ASSERT_GT(price, 0);
    const auto press = [&](int command) {
        IO_OnKeyDown(Key(command));
        RunFrames(1);
        IO_OnKeyUp(Key(command));
        RunFrames(1);
    };
    press(game::kCmdConfirm);
    ASSERT_EQ(game::Real(game::GetBuiltinGlobal(bt_room)), rooms::rm_tela_benzedeira);
    EXPECT_TRUE(game::Truthy(game::GetOn(controller, bt_submenu_visivel)));
    EXPECT_DOUBLE_EQ(Focus(), 7);
    press(game::kCmdRight);
    EXPECT_DOUBLE_EQ(Focus(), 9);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), 0);
    press(game::kCmdConfirm);
    EXPECT_DOUBLE_EQ(General(0), 1);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 1000 - price);
    ResetLevels();
    Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});
    EXPECT_DOUBLE_EQ(General(0), 1) << "the purchase saved the game";
}

// The pointer drops the focus of a button it is not over only when it was used by the player who
// opened the screen: a still pointer or another player's pointer keeps it.
TEST_F(Blessings, ButtonsDropFocusOnlyToTheOwnersPointer)
{
    OpenScreen();
    int32_t row = -1;
    const int32_t buttons = objects::obj_botao_benzedeira;
    game::With(nullptr, nullptr, buttons, [&](CInstance* b, CInstance*) {
        if (game::Real(game::Get(b, bt_tipo)) == 2) row = int32_t(game::Real(game::Get(b, bt_id)));
    });
    ASSERT_GE(row, 0);
    auto stepRow = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::obj_botao_benzedeira_step(Inst(row), Inst(row));
    };
    game::SetOn(objects::obj_controle_tela_benzedeira, bt_botao_selecionado, 2);
    IO_Clear();
    IO_OnMouseMove(5, 5);
    IO_Update();
    stepRow();  // the pointer moved since the button's last look, away from it
    EXPECT_DOUBLE_EQ(Focus(), 0);
    game::SetOn(objects::obj_controle_tela_benzedeira, bt_botao_selecionado, 2);
    stepRow();  // still
    EXPECT_DOUBLE_EQ(Focus(), 2);
    Fn(&game::input_player_set, {0, 7});  // player 0 on the left half of the keyboard: no pointer
    IO_OnMouseMove(9, 9);
    IO_Update();
    stepRow();
    EXPECT_DOUBLE_EQ(Focus(), 2);
}

// The buttons answer the pointer in their own submenu state: the row and the close button while it
// is closed, the entries while it is open. A tap runs the button's action for the player who opened
// the screen only, while the pointer entering a button moves the focus for anyone. The close button
// keeps to the view's top edge, the entries hide off the room while closed, and an entry's label
// moves 15 left while its category is shown (the 1k labels at scale 2).
TEST_F(Blessings, ButtonsFollowTheirSubmenuState)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira;
    auto category = [&] { return game::GetRealOn(controller, bt_botao_clicado_submenu); };
    auto open = [&] { return game::Truthy(game::GetOn(controller, bt_submenu_visivel)); };
    CInstance *close = Button(1), *rowDay = Button(2), *rowNight = Button(3), *subDay = Button(5), *subNight = Button(6);
    CInstance *subNeutral = Button(7), *subClose = Button(10);
    ASSERT_TRUE(close && rowDay && rowNight && subDay && subNight && subNeutral && subClose);

    game::obj_botao_benzedeira_mouse_enter(subDay, subDay);
    EXPECT_DOUBLE_EQ(Focus(), 4) << "an entry of the closed submenu takes no focus";
    game::obj_botao_benzedeira_tap(subDay, subDay);
    EXPECT_FALSE(open());
    game::obj_botao_benzedeira_mouse_enter(rowDay, rowDay);
    EXPECT_DOUBLE_EQ(Focus(), 2);
    game::obj_botao_benzedeira_tap(rowNight, rowNight);
    EXPECT_TRUE(open());
    EXPECT_DOUBLE_EQ(category(), 6);
    EXPECT_DOUBLE_EQ(Focus(), 6);

    game::obj_botao_benzedeira_mouse_enter(rowDay, rowDay);
    game::obj_botao_benzedeira_tap(close, close);
    EXPECT_DOUBLE_EQ(Focus(), 6) << "the row and the close button are out of play while the submenu is open";
    EXPECT_DOUBLE_EQ(category(), 6);
    game::obj_botao_benzedeira_tap(subNeutral, subNeutral);
    EXPECT_DOUBLE_EQ(category(), 7);
    EXPECT_DOUBLE_EQ(Focus(), 7);

    // Placement: the close button at the view's top edge, 350 in from its right; the entries back
    // where they were made while open, off the room while closed.
    for (CInstance* b : {close, subDay}) game::obj_botao_benzedeira_step(b, b);
    EXPECT_DOUBLE_EQ(game::Real(game::Get(close, bt_x)), game::GetGlobalReal(bt_cam_x) + game::GetGlobalReal(bt_xMEIO) - 350);
    EXPECT_DOUBLE_EQ(game::Real(game::Get(close, bt_y)), game::GetGlobalReal(bt_cam_y) - game::GetGlobalReal(bt_yMEIO));
    EXPECT_DOUBLE_EQ(game::Real(game::Get(subDay, bt_x)), 482);
    EXPECT_DOUBLE_EQ(game::Real(game::Get(subDay, bt_y)), 948);

    // The labels: the shown category's (7) 15 further left, from the 1k pair at scale 2.
    game::SetGlobal(bt_ram_texture_size, 0);
    {
        NotedDraws draws;
        game::obj_botao_benzedeira_draw(subNeutral, subNeutral);
        game::obj_botao_benzedeira_draw(subNight, subNight);
    }
    game::SetGlobal(bt_ram_texture_size, 1);
    const std::vector<NotedDraw> neutral = SpritesAt(482 + 75, 1470 + 38), night = SpritesAt(482 + 95, 1209 + 33);
    ASSERT_EQ(neutral.size(), 1u);
    ASSERT_EQ(night.size(), 1u);
    EXPECT_EQ(neutral[0].n[0], 1104);
    EXPECT_EQ(night[0].n[0], 1084);
    for (const NotedDraw* d : {&neutral[0], &night[0]}) {
        EXPECT_EQ(d->n[1], 1) << "frame 1 of the label";
        EXPECT_EQ(d->n[4], 2);
        EXPECT_EQ(d->n[5], 2);
    }

    // Another player's pointer: no tap, but the pointer entering still moves the focus.
    Fn(&game::input_player_set, {0, 7});
    game::obj_botao_benzedeira_tap(subClose, subClose);
    EXPECT_TRUE(open());
    game::obj_botao_benzedeira_mouse_enter(subClose, subClose);
    EXPECT_DOUBLE_EQ(Focus(), 10);
    Fn(&game::input_player_set, {0, 10});
    game::obj_botao_benzedeira_tap(subClose, subClose);
    EXPECT_FALSE(open());
    EXPECT_DOUBLE_EQ(category(), -1);
    EXPECT_DOUBLE_EQ(Focus(), 2);
    game::obj_botao_benzedeira_step(subDay, subDay);
    EXPECT_DOUBLE_EQ(game::Real(game::Get(subDay, bt_x)), -1000);
    EXPECT_DOUBLE_EQ(game::Real(game::Get(subDay, bt_y)), -1000);
}

// A button of a kind the screen does not know takes the day button's picture, answers the pointer
// with the submenu open or closed, stays where it was placed and draws no label; its tap asks the
// button action for its own code, which does nothing, and the controller's keys leave its focus.
TEST_F(Blessings, ButtonOfAnUnknownKind)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira;
    RValue fields;
    VM_NewStruct(&fields);
    Call(bt_struct_set, {fields, "tipo", 42});
    const int32_t id = int32_t(game::Real(Call(bt_instance_create_depth, {600, 500, 0, int(objects::obj_botao_benzedeira), fields})));
    CInstance* button = Inst(id);
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_spr_normal), 1106);
    EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_spr_selecionado), 1106);
    for (bool open : {false, true}) {
        game::SetOn(controller, bt_submenu_visivel, open);
        game::SetOn(controller, bt_botao_selecionado, 0);
        game::obj_botao_benzedeira_mouse_enter(button, button);
        EXPECT_DOUBLE_EQ(Focus(), 42) << open;
        game::obj_botao_benzedeira_tap(button, button);
        EXPECT_EQ(game::Truthy(game::GetOn(controller, bt_submenu_visivel)), open) << open;
        EXPECT_EQ(game::GetRealOn(controller, open ? bt_botao_clicado_submenu : bt_botao_selecionado), 42) << open;
        game::obj_botao_benzedeira_step(button, button);
        EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_x), 600);
        EXPECT_DOUBLE_EQ(game::GetRealOn(id, bt_y), 500);
        {
            NotedDraws draws;
            game::obj_botao_benzedeira_draw(button, button);
            const double own = game::GetRealOn(id, bt_sprite_index);
            for (const NotedDraw& d : NotedDraws::Drawn())
                if (d.kind == NotedDraws::kSprite) EXPECT_EQ(d.n[0], own) << "only its own picture (and outline), no label";
        }
    }
    game::SetOn(controller, bt_submenu_visivel, false);
    game::SetOn(controller, bt_botao_selecionado, 42);
    Press({game::kCmdUp});
    Step(&game::obj_controle_tela_benzedeira_step, controller);
    EXPECT_DOUBLE_EQ(Focus(), 42);
    EXPECT_FALSE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
    Call(bt_instance_destroy, {id});
}

// The panel's entries: one at its top level shows the top-level text as its price on an available
// button, every pip bought and no marker; one whose next level costs more than the money has shows
// the unavailable button, its short price and the marker on its next pip. The reset-all button
// stands 50 right of the heading, whose drawn width is 0.4 of its text's.
TEST_F(Blessings, PanelDrawsPricesPipsAndTheResetButton)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 7);
    const std::vector<int32_t> general = List(bt_atributos_geral);
    ASSERT_GE(general.size(), 2u);
    game::SetOn(general[0], bt_atributo_level_atual, 5);
    game::SetOn(general[0], bt_numero_upgrades, 5);
    game::SetOn(general[1], bt_atributo_level_atual, 0);
    game::SetOn(general[1], bt_numero_upgrades, 5);
    game::SetOn(general[1], bt_custo_upgrade, 100);
    game::SetGlobal(game::reis, 99);
    {
        NotedDraws draws;
        game::SetGlobal(game::ui_clicou_nesse_step, true);  // drawing only
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    }
    const double cy = 25;  // the list at its top: the offset -25
    const int32_t pips[] = {270, 386, 502, 618, 734};
    for (int e = 0; e < 2; ++e) {
        const double cx = e * 1100.0;
        const std::vector<NotedDraw> buy = SpritesAt(cx + 850, cy + 180);
        ASSERT_EQ(buy.size(), 1u) << e;
        EXPECT_EQ(buy[0].n[0], 1075);
        EXPECT_EQ(buy[0].n[1], e == 0 ? 0 : 1) << "the button is unavailable only with a level left that the money cannot pay";
        for (int j = 0; j < 5; ++j) {
            const std::vector<NotedDraw> pip = SpritesAt(cx + pips[j], cy + 222);
            ASSERT_EQ(pip.size(), 1u) << e << " " << j;
            EXPECT_EQ(pip[0].n[0], e == 0 ? 1077 : 1079);
            EXPECT_EQ(SpritesAt(cx + pips[j] + 11, cy + 235).size(), e == 1 && j == 0 ? 1u : 0u) << e << " " << j;
        }
        const NotedDraw* price = TextAt(cx + 955, cy + 250);
        ASSERT_NE(price, nullptr) << e;
        EXPECT_EQ(price->text, e == 0 ? std::string(game::Text(Fn(&game::txt, {"BENZEDEIRA_ATRIBUTO_MAX"})))
                                      : std::string(game::Text(Fn(&game::numero_encurtado, {100}))));
    }
    const NotedDraw* heading = TextAt(820, 847 - 25);
    ASSERT_NE(heading, nullptr);
    Fn(&game::draw_set_text, {4, 0, 2, 987415});
    const double w = CallReal(bt_string_width, {heading->text.c_str()}) * 0.4;
    EXPECT_EQ(SpritesAt(820 + 50 + w, 847 - 265).size(), 1u);
}

// An entry's title names the character's forms: every "{#NAME_DAY}" becomes the day form's name
// and then every "{#NAME_NIGHT}" the night form's (a title id without a text shows inside the
// missing-text message, placeholders and all).
TEST_F(Blessings, PanelTitlesNameTheForms)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 7);
    const int32_t entry = List(bt_atributos_geral)[0];
    const char* const id = "{#NAME_NIGHT}/{#NAME_DAY}/{#NAME_DAY}";
    game::SetOn(entry, bt_txt_id_nome, id);
    {
        NotedDraws draws;
        game::SetGlobal(game::ui_clicou_nesse_step, true);  // drawing only
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    }
    const auto text = [](const Arg& textId) { return std::string(game::Text(Fn(&game::txt, {textId}))); };
    const std::string day = text(game::GetOn(panel, bt_txt_id_nome_dia)), night = text(game::GetOn(panel, bt_txt_id_nome_noite));
    ASSERT_NE(day, night);
    std::string expected = text(id);
    for (const auto& [token, name] : {std::pair{std::string("{#NAME_DAY}"), day}, {std::string("{#NAME_NIGHT}"), night}})
        for (size_t at = expected.find(token); at != std::string::npos; at = expected.find(token, at + name.size()))
            expected.replace(at, token.size(), name);
    const NotedDraw* title = TextAt(270, 25);  // the first cell, the list at its top (offset -25)
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, expected);
    EXPECT_EQ(title->text.find("{#NAME"), std::string::npos);
}

// Keys on the selected entry of the day list (five entries, two columns): down and right held to
// the last entry, up from the first row to the reset-all button, left from the right column to
// the entry beside it and from the left column to the submenu's entry of the list, next and
// previous to the neighbouring lists' entries; one press moves the selection once.
TEST_F(Blessings, PanelEntryKeys)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    ASSERT_EQ(List(bt_atributos_dia).size(), 5u);
    struct Case {
        int from, command;
        double focus, selection, category;
    } cases[] = {
        {0, game::kCmdDown, 9, 2, 5},   {3, game::kCmdDown, 9, 4, 5},  {4, game::kCmdDown, 9, 4, 5},
        {3, game::kCmdUp, 9, 1, 5},     {1, game::kCmdUp, 8, -1, 5},   {0, game::kCmdUp, 8, -1, 5},
        {1, game::kCmdRight, 9, 2, 5},  {4, game::kCmdRight, 9, 4, 5}, {3, game::kCmdLeft, 9, 2, 5},
        {2, game::kCmdLeft, 5, -1, 5},  {2, game::kCmdNext, 6, -1, 6}, {2, game::kCmdPrevious, 7, -1, 7},
    };
    for (const Case& c : cases) {
        game::SetOn(controller, bt_botao_clicado_submenu, 5);
        game::SetOn(controller, bt_botao_selecionado, 9);
        game::SetOn(panel, bt_bencao_selecionada, c.from);
        Press({c.command});
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
        EXPECT_DOUBLE_EQ(Focus(), c.focus) << c.from << " " << c.command;
        EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), c.selection) << c.from << " " << c.command;
        EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), c.category) << c.from << " " << c.command;
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step))) << c.from << " " << c.command;
    }
}

// The reset-all button: the pointer over it (40 right of where it is drawn) takes the focus, off
// it drops it; confirm refunds every entry of the open list and no other; left goes to the
// submenu's close entry, up stays.
TEST_F(Blessings, PanelResetAllButton)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 5);
    game::SetOn(controller, bt_botao_selecionado, 0);
    const auto frame = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    };
    Fn(&game::draw_set_text, {4, 0, 2, 987415});
    const RValue heading = Fn(&game::txt, {game::GetOn(panel, bt_txt_id_nome_dia)});
    const double x1 = 820 + 50 + CallReal(bt_string_width, {heading}) * 0.4 + 40, y1 = 847 - 165;
    IO_OnMouseMove(100, 100);
    IO_Update();
    const double scale = game::Real(game::GetBuiltinGlobal(bt_mouse_x)) / 100;
    const auto pointAt = [&](double x, double y) {
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
    };
    frame();
    pointAt(x1 + 100, y1 + 75);
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 8);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), -1);
    pointAt(x1 - 60, y1 + 75);
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 0);

    // Two day blessings bought, one general one: confirm refunds the day list only.
    const std::vector<int32_t> day = List(bt_atributos_dia);
    double refund = 0;
    for (size_t e = 0; e < 2; ++e) {
        const RValue index = game::GetOn(day[e], bt_atributo_relacionado);
        const int levels = int(e) + 1;
        Fn(&game::benzedeira_set_level_atributo_personagem, {pe000, index, dia, levels, false});
        On(Inst(day[e]), &game::obj_bencao_atualizar_valores);
        for (int slot = 5; slot < 5 + levels; ++slot)
            refund += game::Real(Fn(&game::benzedeira_get_custo_upgrade_atributo_personagem, {pe000, index, dia, slot}));
    }
    ASSERT_GT(refund, 0);
    Fn(&game::benzedeira_set_level_atributo_geral, {0, 1, false});
    game::SetGlobal(game::reis, 10);
    game::SetOn(controller, bt_botao_selecionado, 8);
    Press({game::kCmdConfirm});
    frame();
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 10 + refund);
    for (size_t e = 0; e < 2; ++e)
        EXPECT_DOUBLE_EQ(Personal(pe000, int(game::GetRealOn(day[e], bt_atributo_relacionado)), dia), 0) << e;
    EXPECT_DOUBLE_EQ(General(0), 1) << "the general list is not the open one";
    EXPECT_DOUBLE_EQ(Focus(), 8);

    for (auto [command, focus] : {std::pair{game::kCmdUp, 8.0}, {game::kCmdLeft, 10.0}}) {
        game::SetOn(controller, bt_botao_selecionado, 8);
        Press({command});
        frame();
        EXPECT_DOUBLE_EQ(Focus(), focus) << command;
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step))) << command;
    }
}

// The pointer over an entry's buy button (from 50 above to 130 below its anchor, 220 wide) selects
// the entry and focuses the list; a release there buys a level, charged.
TEST_F(Blessings, PanelBuysOnAReleaseOverTheBuyButton)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 7);
    game::SetOn(controller, bt_botao_selecionado, 0);
    const auto frame = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    };
    IO_OnMouseMove(100, 100);
    IO_Update();
    const double scale = game::Real(game::GetBuiltinGlobal(bt_mouse_x)) / 100;
    // Entry 1 (the right column) with the list at its top: its buy button's anchor in the room.
    const double bx = 820 + 1100 + 850, by = 847 + 25 + 180;
    IO_OnMouseMove(int32_t(std::lround((bx + 110) / scale)), int32_t(std::lround((by + 40) / scale)));
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 9);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), 1);
    const int32_t entry = List(bt_atributos_geral)[1];
    const int blessing = int(game::GetRealOn(entry, bt_atributo_relacionado));
    const double price = game::GetRealOn(entry, bt_custo_upgrade);
    game::SetGlobal(game::reis, price + 5);
    IO_OnMouseDown(1);
    IO_Update();
    frame();
    IO_OnMouseUp(1);
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(General(blessing), 1);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 5);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), 1);
    IO_Clear();
    IO_Update();
}

// In the panel: next and previous list from an entry move the focus to the new category's entry;
// the reset-all button enters the list no further than it reaches; a release off the buy button
// buys nothing; a short list settles between its bounds; leaving the screen frees the list
// surface, visit after visit.
TEST_F(Blessings, PanelNavigationAndSurface)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    auto frame = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    };
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 5);
    game::SetOn(controller, bt_botao_selecionado, 9);
    game::SetOn(panel, bt_bencao_selecionada, 0);
    Press({game::kCmdNext});
    frame();
    EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), 6);
    EXPECT_DOUBLE_EQ(Focus(), 6);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), -1);
    // Up from the first row reaches the reset-all button; right from it the entry beside the first.
    game::SetOn(controller, bt_botao_selecionado, 9);
    game::SetOn(panel, bt_bencao_selecionada, 1);
    Press({game::kCmdUp});
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 8);
    Press({game::kCmdRight});
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 9);
    EXPECT_DOUBLE_EQ(game::GetRealOn(panel, bt_bencao_selecionada), 1);
    // The previous list from the general list is the night list; an empty list keeps the button.
    game::SetOn(controller, bt_botao_selecionado, 8);
    game::SetOn(controller, bt_botao_clicado_submenu, 7);
    Press({game::kCmdPrevious});
    frame();
    EXPECT_DOUBLE_EQ(game::GetRealOn(controller, bt_botao_clicado_submenu), 6);
    game::SetOn(controller, bt_botao_selecionado, 8);
    game::SetOn(controller, bt_botao_clicado_submenu, -1);
    Press({game::kCmdDown});
    frame();
    EXPECT_DOUBLE_EQ(Focus(), 8);

    // A release of the pointer away from the selected entry's buy button clears the selection
    // before the buy rule looks: nothing is bought.
    game::SetOn(controller, bt_botao_clicado_submenu, 5);
    game::SetOn(controller, bt_botao_selecionado, 9);
    game::SetOn(panel, bt_bencao_selecionada, 0);
    game::SetGlobal(game::reis, 100000);
    const double before = Personal(pe000, 1, dia);
    IO_Clear();
    IO_OnMouseMove(5, 5);
    IO_OnMouseDown(1);
    IO_Update();
    IO_OnMouseUp(1);
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(Personal(pe000, 1, dia), before);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::reis), 100000);
    EXPECT_DOUBLE_EQ(Focus(), 0);

    // A short list settles between its bounds: the day list (5 entries) eases back to -25..0.
    game::SetOn(controller, bt_botao_clicado_submenu, 5);
    game::SetOn(controller, bt_botao_selecionado, 0);
    IO_Clear();
    IO_Update();
    game::StoreElement(game::GetOn(panel, bt_y_scroll), 0, 400);
    for (int i = 0; i < 60; ++i) frame();
    const double y = game::Real(game::ElementOf(game::GetOn(panel, bt_y_scroll), 0));
    EXPECT_LE(y, 0.5);
    EXPECT_GE(y, -25.5);

    std::vector<RValue> surfaces;
    for (int visit = 0; visit < 10; ++visit) {
        OpenScreen();
        surfaces.push_back(game::GetOn(panel, bt_surface_scroll));
        GotoRoom(rooms::rm_teste);
        EXPECT_FALSE(game::Truthy(Call(bt_surface_exists, {surfaces.back()}))) << visit;
    }
}

// The open list's scroll (the night list, 12 entries: bounds -25 and 1020): a wheel step is 50
// and is held to the bounds; a drag moves the list by the pointer's motion, and beyond a bound it
// is also pulled back by one easing step in the same frame; a release leaves the last sample's
// motion as inertia, which the friction wears down and which ends below 0.1; the selected entry
// pulls the list toward its row.
TEST_F(Blessings, PanelWheelDragAndInertia)
{
    OpenScreen();
    const int32_t controller = objects::obj_controle_tela_benzedeira, panel = objects::obj_painel_bencaos_tela_benzedeira;
    game::SetOn(controller, bt_submenu_visivel, true);
    game::SetOn(controller, bt_botao_clicado_submenu, 6);
    game::SetOn(controller, bt_botao_selecionado, 0);
    const auto frame = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Step(&game::obj_painel_bencaos_tela_benzedeira_draw, panel);
    };
    const auto scroll = [&] { return game::Real(game::ElementOf(game::GetOn(panel, bt_y_scroll), 1)); };
    const auto velocity = [&] { return game::Real(game::ElementOf(game::GetOn(panel, bt_scroll_vel), 1)); };
    const auto setScroll = [&](double y) { game::StoreElement(game::GetOn(panel, bt_y_scroll), 1, y); };
    IO_OnMouseMove(100, 100);
    IO_Update();
    const double scale = game::Real(game::GetBuiltinGlobal(bt_mouse_x)) / 100;
    // The pointer to a room point inside the panel, clear of every buy button; returns its y.
    const auto pointAt = [&](double y) {
        IO_OnMouseMove(int32_t(std::lround(1500 / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
        return game::Real(game::GetBuiltinGlobal(bt_mouse_y));
    };
    const double f = 1 - std::pow(0.001, 0.016667 / 0.5);  // one easing step of the elastic bounds
    ASSERT_DOUBLE_EQ(scroll(), -25);

    pointAt(1000);
    for (auto [down, expected] : {std::pair{true, 25.0}, {false, -25.0}, {false, -25.0}}) {
        down ? IO_OnWheelDown() : IO_OnWheelUp();
        IO_Update();
        frame();
        EXPECT_DOUBLE_EQ(scroll(), expected) << (down ? "down" : "up");
    }
    setScroll(1000);
    IO_OnWheelDown();
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(scroll(), 1020) << "held to the largest offset";
    IO_Clear();
    IO_Update();

    // A list of four or fewer has its largest offset below its smallest (-340 for four): the wheel's
    // clamp gives the largest, and the same frame's inertia eases toward the smallest, then back
    // toward the largest.
    {
        game::SetOn(controller, bt_botao_clicado_submenu, 5);
        const RValue max = game::GetOn(panel, bt_scroll_y_max);
        const RValue day = game::ElementOf(max, 0);
        game::StoreElement(max, 0, -340);
        IO_OnWheelDown();
        IO_Update();
        frame();
        const double up = -340 + (-25 + 340) * f;
        EXPECT_NEAR(game::Real(game::ElementOf(game::GetOn(panel, bt_y_scroll), 0)), up + (-340 - up) * f, 1e-9);
        game::StoreElement(max, 0, day);
        game::StoreElement(game::GetOn(panel, bt_y_scroll), 0, -25);
        game::SetOn(controller, bt_botao_clicado_submenu, 6);
        IO_Clear();
        IO_Update();
    }

    // A drag down from the top: the list follows the pointer past its bound, pulled back as well.
    setScroll(-25);
    const double y0 = pointAt(1000);
    IO_OnMouseDown(1);
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(scroll(), -25);
    const double y1 = pointAt(1100);
    frame();
    EXPECT_NEAR(scroll(), -25 - (y1 - y0), 1e-9) << "the pull-back of the offset at its bound moves nothing";
    const double before = scroll();
    const double y2 = pointAt(1152);
    frame();
    EXPECT_NEAR(scroll(), before + (-25 - before) * f - (y2 - y1), 1e-9);
    // Released where the last sample was: no inertia, and the bound pulls the list back.
    const double held = scroll();
    IO_OnMouseUp(1);
    IO_Update();
    frame();
    EXPECT_DOUBLE_EQ(velocity(), 0);
    EXPECT_NEAR(scroll(), held + (-25 - held) * f, 1e-9);

    // A drag up inside the bounds, released after a further move: that move is the inertia.
    setScroll(500);
    const double u0 = pointAt(1300);
    IO_OnMouseDown(1);
    IO_Update();
    frame();
    const double u1 = pointAt(1200);
    frame();
    EXPECT_NEAR(scroll(), 500 + (u0 - u1), 1e-9);
    const double u2 = pointAt(1180);
    IO_OnMouseUp(1);
    IO_Update();
    frame();
    const double v = u1 - u2;
    EXPECT_NEAR(scroll(), 500 + (u0 - u1) + v, 1e-9);
    EXPECT_NEAR(velocity(), v * 0.85, 1e-9);
    const double y3 = scroll();
    frame();
    EXPECT_NEAR(scroll(), y3 + v * 0.85, 1e-9);
    EXPECT_NEAR(velocity(), v * 0.85 * 0.85, 1e-9);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_DOUBLE_EQ(velocity(), 0) << "the inertia ends once it is below 0.1";

    // A list that is not open rests at its top but keeps its inertia, which acts once it opens;
    // the hidden panel does the same.
    for (bool hidden : {false, true}) {
        setScroll(300);
        game::StoreElement(game::GetOn(panel, bt_scroll_vel), 1, 40);
        game::SetOn(controller, bt_botao_clicado_submenu, 5);
        game::SetOn(controller, bt_submenu_visivel, !hidden);
        frame();
        EXPECT_DOUBLE_EQ(scroll(), -25) << hidden;
        EXPECT_DOUBLE_EQ(velocity(), 40) << hidden;
        game::SetOn(controller, bt_submenu_visivel, true);
        game::SetOn(controller, bt_botao_clicado_submenu, 6);
        frame();
        EXPECT_DOUBLE_EQ(scroll(), 15) << hidden;
        EXPECT_DOUBLE_EQ(velocity(), 34) << hidden;
        game::StoreElement(game::GetOn(panel, bt_scroll_vel), 1, 0);
    }

    // The selected entry pulls the list: one drawn at 700 or below toward its row less two (340 a
    // row, while rows are drawn 335 apart), one above 60 toward its row's top less 60, held to the
    // smallest offset; one from 60 to below 700 not at all.
    struct Follow {
        int entry;
        double from, to;
    } follows[] = {{6, -25, 400}, {6, 305, 400}, {6, 306, 306}, {0, 500, -25}, {2, 275, 275}, {2, 276, 280}};
    IO_Clear();
    IO_Update();  // the release is over: the pointer is at rest
    for (const Follow& c : follows) {
        setScroll(c.from);
        game::SetOn(controller, bt_botao_selecionado, 9);
        game::SetOn(panel, bt_bencao_selecionada, c.entry);
        frame();
        EXPECT_NEAR(scroll(), c.from + (c.to - c.from) * f, 1e-9) << c.entry;
    }
}

}  // namespace blessings_test
