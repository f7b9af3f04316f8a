// The loadout view's information popup, the popup display controller and the battle confirmation
// popup: the badge rows and count lines as pure functions, then the units running in the planning
// room on the null device, their drawing read back from a log of the drawing built-ins (expected
// positions and scales worked out from the layout rules), input injected by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/loadout/InfoPopup.h"

namespace {

using game::BadgePlace;

// Both passes agree until a run passes 640; at 640 exactly neither wraps.
TEST(InfoPopupRules, BadgeRowsWrapAbove640)
{
    struct Case {
        const char* what;
        std::vector<double> widths;
        std::vector<BadgePlace> places;
    } cases[] = {
        {"none", {}, {}},
        {"one row", {200, 200}, {{0, 0}, {200, 0}}},
        {"exactly 640", {320, 320}, {{0, 0}, {320, 0}}},
        {"just past 640", {320, 320.5}, {{0, -100}, {0, 0}}},
        // The measuring pass counts one extra row (its third badge starts from 0 and fits), the drawing
        // pass two: the last row lies below the origin.
        {"three rows", {400, 400, 400}, {{0, -100}, {0, 0}, {0, 100}}},
        // The measuring pass drops the overflowing badge's width (300 + 300 + 100 breaks once, then
        // 100 + 300 never passes 640); the drawing pass breaks before the third and the fifth.
        {"passes disagree", {300, 300, 100, 300, 300}, {{0, -100}, {300, -100}, {0, 0}, {100, 0}, {0, 100}}},
    };
    for (const Case& c : cases) {
        const std::vector<BadgePlace> got = game::InfoPopup_BadgePlaces(c.widths);
        ASSERT_EQ(got.size(), c.places.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dx, c.places[i].dx) << c.what << " badge " << i;
            EXPECT_EQ(got[i].dy, c.places[i].dy) << c.what << " badge " << i;
        }
    }
}

TEST(InfoPopupRules, CountLineByCount)
{
    const struct {
        double count;
        std::string id;
    } cases[] = {{0, "POPUP_INFO_MOD_CONTAGEM_CASO_ZERO"}, {1, "POPUP_INFO_MOD_CONTAGEM_CASO_UM"},
                 {2, "POPUP_INFO_MOD_CONTAGEM_CASO_MAIS"}, {7, "POPUP_INFO_MOD_CONTAGEM_CASO_MAIS"}};
    for (const auto& c : cases) EXPECT_EQ(game::InfoPopup_CountLineId(c.count), c.id) << c.count;
}

}  // namespace

// ---- The units running in the planning room ----

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "runner/code/Code_Function.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"

namespace popup_test {

namespace objects = game::objects;

game::Builtin pp_array_create("array_create"), pp_instance_create_depth("instance_create_depth");
game::Builtin pp_instance_create_layer("instance_create_layer"), pp_instance_destroy("instance_destroy");
game::Builtin pp_instance_number("instance_number"), pp_instance_find("instance_find"), pp_instance_exists("instance_exists");
game::Builtin pp_struct_set("struct_set"), pp_ds_map_find_value("ds_map_find_value"), pp_ds_map_set("ds_map_set");
game::Builtin pp_ds_map_delete("ds_map_delete"), pp_new_array("@@NewVXLArray@@"), pp_string_width("string_width");
game::Builtin pp_draw_set_font("draw_set_font"), pp_variable_instance_exists("variable_instance_exists");
game::Variable pp_x("x"), pp_y("y"), pp_ystart("ystart"), pp_alarm("alarm"), pp_id("id");
game::OwnVariable pp_tipo("tipo"), pp_id_conteudo("id_conteudo"), pp_index("index_selecionado"), pp_dispensando("dispensando");
game::OwnVariable pp_txt_id_tipo("txt_id_identificador_tipo"), pp_txt_id_titulo("txt_id_titulo"), pp_txt_id_texto("txt_id_texto");
game::OwnVariable pp_txt_a("txt_valor_numerico_a"), pp_txt_b("txt_valor_numerico_b"), pp_txt_c("txt_valor_numerico_c");
game::OwnVariable pp_txt_classe("txt_classe"), pp_contador("contador_itens"), pp_classes("classes"), pp_spr("spr_ilustracao");
game::OwnVariable pp_badge("carta_draw_class_item_equipado"), pp_arma_selecionada("arma_selecionada"), pp_inst_armas("inst_armas");
game::OwnVariable pp_inst_itens("inst_itens"), pp_inst_modificadores("inst_modificadores"), pp_item_selecionado("item_selecionado");
game::OwnVariable pp_modificador_selecionado("modificador_selecionado");
game::OwnVariable pp_botao_selecionado("botao_selecionado"), pp_em_popup_de("em_popup_de"), pp_mouse_moveu("mouse_moveu");
game::OwnVariable pp_planejamento_subetapa("planejamento_subetapa"), pp_entrada_y("entrada_y"), pp_libera("libera_animacao");
game::OwnVariable pp_timer("timer_para_dispensar"), pp_botao_id("botao_id"), pp_controller("controller");
game::OwnVariable pp_slot_dia("slot_carta_dia"), pp_carta_encaixada("carta_encaixada"), pp_evitando("evitando_pular_direto_timer");
game::Global pp_ram_texture_size("ram_texture_size"), pp_localizacao_ds_map("localizacao_ds_map");
game::Global pp_localizacao_idioma("localizacao_idioma"), pp_mochila_armas("mochila_equipados_armas");
game::Global pp_pontos_de_bencao("pontos_de_bencao");
game::Variable pp_sprite_index("sprite_index"), pp_image_index("image_index");
game::OwnVariable pp_spr_avatar("spr_avatar");

constexpr int32_t kPopup = objects::obj_popup_equipados, kConfirm = objects::obj_tutorial_planejamento_confirmar_batalha;
constexpr int32_t kDisplay = objects::obj_popup_exibicao_eventos_controller, kController = objects::obj_planejamento_controller;
constexpr int kCmdRight = 1, kCmdConfirm = 4;
using Unit = void (*)(CInstance*, CInstance*);
uint32_t KindOf(const RValue& v) { return RValue_Kind(&v); }

// ---- A log of the drawing built-ins the units call (each still draws) ----
struct Drawn {
    std::string fn, text;
    std::vector<double> args;  // every argument as a number (a text gives NaN)
};
std::vector<Drawn> g_drawn;
const char* const kLogged[] = {"draw_sprite_ext", "draw_sprite_stretched", "draw_text_ext_transformed", "draw_text_transformed"};
constexpr int kLoggedCount = 4;
BuiltinRoutine g_original[kLoggedCount];

template <int I>
void Logged(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    Drawn d{kLogged[I], "", {}};
    for (int32_t i = 0; i < argc; ++i) {
        if (RValue_Kind(&args[i]) == VALUE_STRING && d.text.empty()) d.text = RValue_StringOrEmpty(&args[i]);
        d.args.push_back(RValue_Kind(&args[i]) == VALUE_STRING ? NAN : RValue_ToReal(&args[i]));
    }
    g_drawn.push_back(d);
    g_original[I](result, self, other, argc, args);
}
const BuiltinRoutine kLoggers[] = {&Logged<0>, &Logged<1>, &Logged<2>, &Logged<3>};

class DrawLog {
public:
    DrawLog()
    {
        g_drawn.clear();
        for (int i = 0; i < kLoggedCount; ++i) {
            int32_t index = -1, argc = 0;
            const char* name = nullptr;
            Code_Function_Find(kLogged[i], &index);
            Code_Function_GetInfo(index, &name, &g_original[i], &argc);
            Code_Function_Replace(kLogged[i], kLoggers[i]);
        }
    }
    ~DrawLog()
    {
        for (int i = 0; i < kLoggedCount; ++i) Code_Function_Replace(kLogged[i], g_original[i]);
    }
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;
    // The texts drawn, in order.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> t;
        for (const Drawn& d : g_drawn)
            if (d.fn.rfind("draw_text", 0) == 0) t.push_back(d.text);
        return t;
    }
    static std::vector<Drawn> Of(const char* fn)
    {
        std::vector<Drawn> out;
        for (const Drawn& d : g_drawn)
            if (d.fn == fn) out.push_back(d);
        return out;
    }
};

class Popups : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        const std::string dir = std::string(KZ_GAME_DIR) + "/conteudos/";
        game::SetGlobal(game::conteudo_itens, Fn(&game::array_from_json_file_carregar, {(dir + "ITENS.zkordi").c_str()}));
        game::SetGlobal(game::conteudo_modificadores, Fn(&game::array_from_json_file_carregar, {(dir + "MODIFICADORES.zkordi").c_str()}));
    }
    void SetUp() override { Guard([&] { Prepare(); }); }
    void TearDown() override
    {
        for (const auto& [id, text] : m_texts) {
            if (text.empty()) Call(pp_ds_map_delete, {Language(), id.c_str()});
            else Call(pp_ds_map_set, {Language(), id.c_str(), text.c_str()});
        }
        IO_Clear();
    }
    void Prepare()
    {
        game::SetGlobal(game::delta_time_corrigido, 16667);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(pp_ram_texture_size, 1);
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::dificuldade_atual, 0);
        game::SetGlobal(game::dificuldades_efeitos, Call(pp_array_create, {1, Call(pp_array_create, {4, 1})}));
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        game::SetGlobalAt(game::cartas_em_maos, 0, Call(pp_array_create, {0}));
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, Call(pp_array_create, {0}));
        game::SetGlobal(pp_mochila_armas, Call(pp_array_create, {4, Call(pp_new_array, {Call(pp_array_create, {0}), Call(pp_array_create, {0})})}));
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
        IO_Update();
        for (auto [g, v] : {std::pair{&game::cam_x, 1280}, {&game::cam_y, 720}, {&game::xMEIO, 1280}, {&game::yMEIO, 720},
                            {&game::xMAX, 2560}, {&game::yMAX, 1440}})
            game::SetGlobal(*g, v);
        // A fresh screen: the persistent controller would keep the last room's slots.
        Call(pp_instance_destroy, {kController});
        GotoRoom(game::rooms::rm_planejamento);
        for (int32_t o : {kPopup, kConfirm, int32_t(objects::obj_planejamento_banner_personagem),
                          int32_t(objects::obj_planejamento_banner_icons_armas), int32_t(objects::obj_planejamento_banner_icons_itens),
                          int32_t(objects::obj_planejamento_banner_icons_modificadores)})
            Call(pp_instance_destroy, {o});
        SetFocus(0);
        game::SetOn(kController, pp_mouse_moveu, false);
        game::SetOn(kController, pp_em_popup_de, -4);
        game::SetOn(kController, pp_planejamento_subetapa, 1);
        Quiet();
    }

    static int32_t IdOf(const RValue& v) { return int32_t(game::Real(v)); }
    static double Var(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static std::string TextOf(int32_t id, const game::Variable& v) { return game::Text(game::GetOn(id, v)); }
    static double Focus() { return game::GetRealOn(kController, pp_botao_selecionado); }
    static void SetFocus(double id) { game::SetOn(kController, pp_botao_selecionado, id); }
    static void Quiet() { game::SetGlobal(game::ui_clicou_nesse_step, false); }
    static bool Has(int32_t id, const char* variable) { return CallReal(pp_variable_instance_exists, {id, variable}) > 0.5; }
    static int Count(int32_t object) { return int(CallReal(pp_instance_number, {object})); }
    static void Run(int32_t id, Unit unit)
    {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        unit(inst, inst);
    }
    static RValue Language() { return Call(pp_ds_map_find_value, {game::GetGlobal(pp_localizacao_ds_map), game::GetGlobal(pp_localizacao_idioma)}); }
    static std::string Localised(const std::string& id) { return game::Text(Fn(&game::txt, {id.c_str()})); }
    // Gives a text id this test's text; TearDown puts the stand-in's back.
    void SetText(const std::string& id, const std::string& text)
    {
        const RValue old = Call(pp_ds_map_find_value, {Language(), id.c_str()});
        m_texts.push_back({id, RValue_Kind(&old) == VALUE_STRING ? game::Text(old) : ""});
        Call(pp_ds_map_set, {Language(), id.c_str(), text.c_str()});
    }
    // Commands pressed (lifted at the next update) or released in this step, with the step's click
    // cleared first.
    static void Press(std::initializer_list<int> commands)
    {
        Quiet();
        PressCommands(commands);
    }
    static void Release(std::initializer_list<int> commands)
    {
        Quiet();
        ReleaseCommands(commands);
    }

    // A popup as popup_info_equipados opens it.
    static int32_t Open(int kind, const char* id, int index)
    {
        const int before = Count(kPopup);
        Fn(&game::popup_info_equipados, {kind, id, index});
        EXPECT_EQ(Count(kPopup), before + 1) << kind << " " << id;
        return IdOf(Call(pp_instance_find, {kPopup, before}));
    }
    // A weapons row as the day banner makes it.
    static int32_t WeaponRow()
    {
        RValue record;
        VM_NewStruct(&record);
        Call(pp_struct_set, {record, "periodo_do_dia", "Dia"});
        const int32_t banner =
            IdOf(Call(pp_instance_create_layer, {0, 0, "UI_Plano_1", int(objects::obj_planejamento_banner_personagem), record}));
        // The item and modifier rows select nothing.
        game::SetOn(IdOf(game::GetOn(banner, pp_inst_itens)), pp_item_selecionado, -1);
        game::SetOn(IdOf(game::GetOn(banner, pp_inst_modificadores)), pp_modificador_selecionado, -1);
        return IdOf(game::GetOn(banner, pp_inst_armas));
    }
    static double Ease(double from, double to, double t) { return from + (to - from) * (1 - std::pow(0.001, 0.016667 / t)); }

    std::vector<std::pair<std::string, std::string>> m_texts;
};

// Create reads the piece once: the type line, the numbers, the class and count, the badges and the
// illustration by kind; a kind outside 1 to 3 leaves the content unset.
TEST_F(Popups, CreateReadsEachKind)
{
    Guard([&] {
        struct Case {
            int kind;
            const char* id;
            const char* typeLine;
            std::vector<std::string> classes;  // none: no array
            std::string title;
        } cases[] = {
            {1, "MO000", "POPUP_INFO_MOD_BOM", {}, "CARTA_CA024_TITULO"},
            {1, "MO010", "POPUP_INFO_MOD_RUIM", {}, "CARTA_CA034_TITULO"},
            {2, "IT001", "POPUP_INFO_ITEM_PASSIVO", {"Raro", "Madeira", "Terra"}, "CARTA_CA005_TITULO"},
            {3, "AR000", "POPUP_INFO_ARMA", {"Comum", "Madeira", "Terra"}, "CARTA_CA000_TITULO"},
            {3, "AR003", "POPUP_INFO_ARMA_MAX", {"Lendário", "Metal", "Água", "Fogo", "Gente"}, "CARTA_CA003_TITULO"},
        };
        for (const Case& c : cases) {
            const int32_t p = Open(c.kind, c.id, 0);
            EXPECT_EQ(TextOf(p, pp_txt_id_tipo), c.typeLine) << c.id;
            EXPECT_EQ(TextOf(p, pp_txt_id_titulo), c.title) << c.id;
            EXPECT_FALSE(game::Truthy(game::GetOn(p, pp_dispensando)));
            EXPECT_EQ(TextOf(p, pp_txt_c), "0");
            EXPECT_EQ(game::LengthOf(game::GetOn(p, pp_spr)), 2) << c.id;
            if (c.kind == 1) {
                EXPECT_FALSE(Has(p, "classes"));
                EXPECT_NE(TextOf(p, pp_txt_classe), "-");
            } else {
                const RValue classes = game::GetOn(p, pp_classes);
                ASSERT_EQ(game::LengthOf(classes), int(c.classes.size())) << c.id;
                for (size_t i = 0; i < c.classes.size(); ++i) EXPECT_EQ(game::Text(game::ElementOf(classes, int32_t(i))), c.classes[i]);
                EXPECT_EQ(TextOf(p, pp_txt_classe), "-");
            }
            // Placed a view height above its resting place, 1950 left of the view's right edge.
            EXPECT_EQ(Var(p, pp_x), 2560 - 1950);
            EXPECT_EQ(Var(p, pp_y), 720 - 416 - 1440);
        }
        // The modifier's numbers and class label: MO001 adds 0.05 of an attribute, b = 2, class Madeira.
        const int32_t m = Open(1, "MO001", 0);
        EXPECT_EQ(TextOf(m, pp_txt_b), "2");
        EXPECT_EQ(TextOf(m, pp_txt_classe), "[EN] TXT_CLASSE_Madeira");
        EXPECT_EQ(Var(m, pp_contador), 0);  // nothing of the class equipped
        EXPECT_NE(TextOf(m, pp_txt_a), "0");
        // Any other kind: nothing read.
        const int32_t other = Open(7, "AR000", 0);
        for (const char* unset : {"txt_id_titulo", "txt_id_texto", "txt_id_identificador_tipo", "classes", "spr_ilustracao"})
            EXPECT_FALSE(Has(other, unset)) << unset;
        EXPECT_EQ(KindOf(game::GetOn(other, pp_badge)), VALUE_OBJECT);
    });
}

// Only an effect type of exactly 1 is a good modifier.
TEST_F(Popups, GoodModifierOnlyForEffectTypeOne)
{
    Guard([&] {
        const RValue row = game::ElementOf(game::GetGlobal(game::conteudo_modificadores), 0);
        const RValue kept = game::ElementOf(row, 3);
        int index = 0;
        for (auto [type, line] : {std::pair{1.0, "POPUP_INFO_MOD_BOM"}, {0.0, "POPUP_INFO_MOD_RUIM"}, {2.0, "POPUP_INFO_MOD_RUIM"},
                                  {-1.0, "POPUP_INFO_MOD_RUIM"}}) {
            game::StoreElement(row, 3, type);
            EXPECT_EQ(TextOf(Open(1, "MO000", index++), pp_txt_id_tipo), line) << type;
        }
        game::StoreElement(row, 3, kept);
    });
}

// The text column: title, type line, card text (filled for modifiers and items, as written for
// weapons, "{#C}" and "{#T}" always "0") and the count line for modifiers by count.
TEST_F(Popups, TextColumnPerKind)
{
    Guard([&] {
        SetText("CARTA_CA025_TEXTO", "a={#A} {#} b={#B} c={#C} t={#T}");
        SetText("CARTA_CA005_TEXTO", "a={#A} {#} b={#B} c={#C} t={#T}");
        SetText("CARTA_CA000_TEXTO", "a={#A} {#} b={#B} c={#C} t={#T}");
        SetText("POPUP_INFO_MOD_CONTAGEM_CASO_ZERO", "zero {#N} {#CLASSE}");
        SetText("POPUP_INFO_MOD_CONTAGEM_CASO_UM", "um {#N} {#CLASSE}");
        SetText("POPUP_INFO_MOD_CONTAGEM_CASO_MAIS", "mais {#N} {#CLASSE}");
        const int32_t modifier = Open(1, "MO001", 0), item = Open(2, "IT001", 0), weapon = Open(3, "AR000", 0);
        const std::string ma = TextOf(modifier, pp_txt_a), ia = TextOf(item, pp_txt_a), cls = TextOf(modifier, pp_txt_classe);
        struct Case {
            int32_t popup;
            double count;  // modifiers only
            std::vector<std::string> texts;
        } cases[] = {
            {modifier, 0, {"[EN] CARTA_CA025_TITULO", "[EN] POPUP_INFO_MOD_BOM", "a=" + ma + " " + ma + " b=2 c=0 t=0", "zero 0 " + cls}},
            {modifier, 1, {"[EN] CARTA_CA025_TITULO", "[EN] POPUP_INFO_MOD_BOM", "a=" + ma + " " + ma + " b=2 c=0 t=0", "um 1 " + cls}},
            {modifier, 3, {"[EN] CARTA_CA025_TITULO", "[EN] POPUP_INFO_MOD_BOM", "a=" + ma + " " + ma + " b=2 c=0 t=0", "mais 3 " + cls}},
            {item, -1, {"[EN] CARTA_CA005_TITULO", "[EN] POPUP_INFO_ITEM_PASSIVO", "a=" + ia + " " + ia + " b=0 c=0 t=0"}},
            {weapon, -1, {"[EN] CARTA_CA000_TITULO", "[EN] POPUP_INFO_ARMA", "a={#A} {#} b={#B} c={#C} t={#T}"}},
        };
        for (const Case& c : cases) {
            if (c.count >= 0) game::SetOn(c.popup, pp_contador, c.count);
            DrawLog log;
            Run(c.popup, &game::obj_popup_equipados_draw);
            std::vector<std::string> texts = DrawLog::Texts();
            // Items and weapons end with their badge labels.
            texts.resize(std::min(texts.size(), c.texts.size()));
            EXPECT_EQ(texts, c.texts) << c.popup;
            // The lines stand at x + 75 below one another, 540 wide on screen.
            const std::vector<Drawn> lines = DrawLog::Of("draw_text_ext_transformed");
            ASSERT_GE(lines.size(), 3u);
            const double x = Var(c.popup, pp_x), y = Var(c.popup, pp_y);
            EXPECT_EQ(lines[0].args[0], x + 75);
            EXPECT_EQ(lines[0].args[1], y + 130);
            EXPECT_NEAR(lines[0].args[4] * lines[0].args[5], 540, 1e-9);
            EXPECT_NEAR(lines[1].args[4] * lines[1].args[5], 540, 1e-9);
            EXPECT_GT(lines[1].args[1], lines[0].args[1] + 25);
            EXPECT_GT(lines[2].args[1], lines[1].args[1] + 50);
        }
    });
}

// The badges: one per class from (x + 65, y + 666), each stretched to the label's width plus 40 by
// 80 with its label 20 in and 40 down; a row that would pass 640 wraps and lifts the block.
TEST_F(Popups, ClassBadges)
{
    Guard([&] {
        const int32_t weapon = Open(3, "AR000", 0);
        const auto labelWidth = [&](const char* cls) {
            Call(pp_draw_set_font, {int(game::fonts::fnt_texto)});
            return CallReal(pp_string_width, {Localised(std::string("TXT_CLASSE_") + cls).c_str()}) * 0.35;
        };
        for (int wide : {0, 1}) {
            std::vector<std::string> classes = {"Comum", "Madeira", "Terra"};
            if (wide) classes.insert(classes.end(), 6, "Madeira");
            RValue list = Call(pp_array_create, {0});
            std::vector<double> widths;
            for (size_t i = 0; i < classes.size(); ++i) {
                game::StoreElement(list, int32_t(i), classes[i].c_str());
                widths.push_back(labelWidth(classes[i].c_str()) + 50);
            }
            game::SetOn(weapon, pp_classes, list);
            DrawLog log;
            Run(weapon, &game::obj_popup_equipados_draw);
            const std::vector<Drawn> badges = DrawLog::Of("draw_sprite_stretched");
            const std::vector<Drawn> labels = DrawLog::Of("draw_text_transformed");
            ASSERT_EQ(badges.size(), classes.size());
            ASSERT_EQ(labels.size(), classes.size());
            const std::vector<BadgePlace> places = game::InfoPopup_BadgePlaces(widths);
            const double x = Var(weapon, pp_x), y = Var(weapon, pp_y);
            for (size_t i = 0; i < classes.size(); ++i) {
                EXPECT_EQ(badges[i].args[0], 1040);
                EXPECT_NEAR(badges[i].args[2], x + 65 + places[i].dx, 1e-9) << i;
                EXPECT_NEAR(badges[i].args[3], y + 666 + places[i].dy, 1e-9) << i;
                EXPECT_NEAR(badges[i].args[4], widths[i] - 10, 1e-9) << i;
                EXPECT_EQ(badges[i].args[5], 80);
                EXPECT_EQ(labels[i].text, Localised("TXT_CLASSE_" + classes[i]));
                EXPECT_NEAR(labels[i].args[0], badges[i].args[2] + 20, 1e-9);
                EXPECT_NEAR(labels[i].args[1], badges[i].args[3] + 40, 1e-9);
            }
            if (wide) EXPECT_LT(badges[0].args[3], y + 666) << "the block grows upwards";
            else EXPECT_EQ(badges[0].args[3], y + 666);
        }
        // The bound method measures without drawing.
        DrawLog log;
        CInstance* w = Instance_FindById(weapon);
        const RValue room = game::armas::CallMethodValue(w, w, game::GetOn(weapon, pp_badge), {"Madeira", 0, 0, true});
        EXPECT_NEAR(game::Real(room), labelWidth("Madeira") + 50, 1e-9);
        EXPECT_TRUE(g_drawn.empty());
        // The flag passed as undefined is left out: the badge is drawn.
        const RValue drawn = game::armas::CallMethodValue(w, w, game::GetOn(weapon, pp_badge), {"Madeira", 0, 0, RValue()});
        EXPECT_NEAR(game::Real(drawn), labelWidth("Madeira") + 50, 1e-9);
        EXPECT_EQ(DrawLog::Of("draw_sprite_stretched").size(), 1u);
    });
}


// Texture size 0 takes the low-size pictures at twice the scale; text sizes stay.
TEST_F(Popups, TextureSizePicksPicturesAndScales)
{
    Guard([&] {
        const int32_t item = Open(2, "IT001", 0);
        const RValue pair = game::GetOn(item, pp_spr);
        struct Case {
            int size;
            double panel, backing, badge, s;
        } cases[] = {{0, 1021, 1037, 1039, 2}, {1, 1022, 1038, 1040, 1}};
        for (const Case& c : cases) {
            game::SetGlobal(pp_ram_texture_size, c.size);
            DrawLog log;
            Run(item, &game::obj_popup_equipados_draw);
            const std::vector<Drawn> sprites = DrawLog::Of("draw_sprite_ext");
            ASSERT_EQ(sprites.size(), 3u);
            const double x = Var(item, pp_x), y = Var(item, pp_y);
            const struct {
                double sprite, x, y, scale;
            } want[] = {{c.panel, x, y, c.s}, {c.backing, x + 630, y + 100, c.s},
                        {game::Real(game::ElementOf(pair, c.size)), x + 645, y + 85, 0.4 * c.s}};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(sprites[size_t(i)].args[0], want[i].sprite) << c.size << " sprite " << i;
                EXPECT_EQ(sprites[size_t(i)].args[2], want[i].x) << i;
                EXPECT_EQ(sprites[size_t(i)].args[3], want[i].y) << i;
                EXPECT_NEAR(sprites[size_t(i)].args[4], want[i].scale, 1e-12) << i;
                EXPECT_NEAR(sprites[size_t(i)].args[5], want[i].scale, 1e-12) << i;
            }
            EXPECT_EQ(DrawLog::Of("draw_sprite_stretched")[0].args[0], c.badge);
            EXPECT_EQ(DrawLog::Of("draw_text_ext_transformed")[0].args[5], 0.25);
        }
    });
}

// The loadout counters: the two panels by texture size (1015 and 1005 at scale 2 with the low-size
// set, 1016 and 1006 at scale 1 otherwise) at the anchor and 460 right of it; the blessing points and
// the four "equipped/maximum" counts at their fixed offsets, whatever the count (5 weapons over a
// maximum read as "5/max" all the same).
TEST_F(Popups, CountersDrawPanelsPointsAndCounts)
{
    Guard([&] {
        const int32_t counters = IdOf(Call(pp_instance_create_depth, {0, 0, 0, int(objects::obj_planejamento_visores)}));
        game::SetGlobal(pp_mochila_armas, Call(pp_array_create, {4, Call(pp_new_array, {Call(pp_array_create, {3, 1}), Call(pp_array_create, {2, 1})})}));
        game::SetGlobalAt(pp_pontos_de_bencao, 0, 0);
        const double maxWeapons = game::Real(Fn(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, {0}));
        const double x = 1250, y = 380;  // the anchor of a 2560 x 1440 view centred on (1280, 720)
        for (int size : {0, 1}) {
            game::SetGlobal(pp_ram_texture_size, size);
            DrawLog log;
            Run(counters, &game::obj_planejamento_visores_draw);
            const std::vector<Drawn> sprites = DrawLog::Of("draw_sprite_ext");
            ASSERT_EQ(sprites.size(), 2u) << size;
            const double s = size == 0 ? 2 : 1;
            const double want[2][4] = {{size == 0 ? 1015. : 1016., x, y, s}, {size == 0 ? 1005. : 1006., x + 460, y, s}};
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ((std::vector<double>(sprites[size_t(i)].args.begin(), sprites[size_t(i)].args.begin() + 6)),
                          (std::vector<double>{want[i][0], 0, want[i][1], want[i][2], want[i][3], want[i][3]}))
                    << "size " << size << " panel " << i;
            const std::vector<Drawn> texts = DrawLog::Of("draw_text_transformed");
            ASSERT_EQ(texts.size(), 5u) << size;
            EXPECT_EQ(texts[0].text, "0");
            EXPECT_EQ((std::vector<double>{texts[0].args[0], texts[0].args[1], texts[0].args[3], texts[0].args[4]}),
                      (std::vector<double>{x + 394, y + 110, 0.5, 0.5}));
            const double dx[] = {590, 735, 885, 1030};
            for (int i = 0; i < 4; ++i) {
                const Drawn& t = texts[size_t(i) + 1];
                EXPECT_EQ((std::vector<double>{t.args[0], t.args[1], t.args[3], t.args[4]}), (std::vector<double>{x + dx[i], y + 145, 0.3, 0.3}))
                    << "counter " << i;
                EXPECT_NE(t.text.find('/'), std::string::npos) << t.text;
            }
            char weapons[32];
            std::snprintf(weapons, sizeof weapons, "5/%g", maxWeapons);
            EXPECT_EQ(texts[1].text, weapons);
        }
    });
}

// A change of texture set under the banner swaps its sprite (872 at scale 2, 873 at scale 1) and
// portrait art without restarting its animation: the frame and the portrait follow the same
// frame (10: offset 280, 153 and factor 0.92) at the new scale.
TEST_F(Popups, BannerKeepsItsFrameAcrossATextureSwitch)
{
    Guard([&] {
        RValue record;
        VM_NewStruct(&record);
        Call(pp_struct_set, {record, "periodo_do_dia", "Dia"});
        const int32_t banner =
            IdOf(Call(pp_instance_create_layer, {0, 0, "UI_Plano_1", int(objects::obj_planejamento_banner_personagem), record}));
        const RValue avatar = game::GetOn(banner, pp_spr_avatar);
        game::SetOn(banner, pp_image_index, 10);
        for (int size : {0, 1, 0}) {
            game::SetGlobal(pp_ram_texture_size, size);
            DrawLog log;
            Run(banner, &game::obj_planejamento_banner_personagem_draw);
            EXPECT_EQ(Var(banner, pp_sprite_index), size == 0 ? 872 : 873) << size;
            EXPECT_EQ(Var(banner, pp_image_index), 10) << size;
            const std::vector<Drawn> sprites = DrawLog::Of("draw_sprite_ext");
            ASSERT_GE(sprites.size(), 2u);
            const double x = Var(banner, pp_x), y = Var(banner, pp_y), s = size == 0 ? 2 : 1;
            EXPECT_EQ((std::vector<double>(sprites[0].args.begin(), sprites[0].args.begin() + 6)),
                      (std::vector<double>{size == 0 ? 872. : 873., 10, x, y, s, s}))
                << "the frame at texture size " << size;
            EXPECT_EQ(sprites[1].args[0], game::Real(game::ElementOf(avatar, size))) << size;
            EXPECT_EQ(sprites[1].args[1], 6);
            EXPECT_EQ(sprites[1].args[2], x + 280);
            EXPECT_EQ(sprites[1].args[3], y + 153);
            EXPECT_NEAR(sprites[1].args[4], s * 0.92, 1e-12) << "the portrait at texture size " << size;
        }
    });
}

// One popup per piece and index: opening it again creates nothing, opening it while it leaves
// creates a second; the popup leaves in the step its row's selection moves or ends and never comes
// back; a kind outside 1 to 3 leaves at once and draws its panel only.
TEST_F(Popups, LeavesWhenTheSelectionMoves)
{
    Guard([&] {
        const int32_t row = WeaponRow();
        game::SetOn(row, pp_arma_selecionada, 2);
        const int32_t p = Open(3, "AR000", 2);
        Fn(&game::popup_info_equipados, {3, "AR000", 2});
        EXPECT_EQ(Count(kPopup), 1);
        struct Case {
            double selected;
            bool leaving;
        } steps[] = {{2, false}, {1, true}, {2, true}, {-1, true}};
        for (const Case& c : steps) {
            game::SetOn(row, pp_arma_selecionada, c.selected);
            Run(p, &game::obj_popup_equipados_step);
            EXPECT_EQ(game::Truthy(game::GetOn(p, pp_dispensando)), c.leaving) << c.selected;
        }
        Fn(&game::popup_info_equipados, {3, "AR000", 2});
        EXPECT_EQ(Count(kPopup), 2);
        // Another row kind's selection does not hold a popup.
        game::SetOn(row, pp_arma_selecionada, 0);
        for (int kind : {1, 2, 7}) {
            const int32_t q = Open(kind, kind == 1 ? "MO000" : "IT000", 0);
            Run(q, &game::obj_popup_equipados_step);
            EXPECT_TRUE(game::Truthy(game::GetOn(q, pp_dispensando))) << kind;
        }
        const int32_t odd = IdOf(Call(pp_instance_find, {kPopup, 4}));
        DrawLog log;
        Run(odd, &game::obj_popup_equipados_draw);
        EXPECT_EQ(g_drawn.size(), 1u);
        EXPECT_EQ(g_drawn[0].args[0], 1022);
    });
}

// Entering eases toward 416 above the view's centre; x follows the camera at once. Leaving eases
// toward the view width below that over 2 s and ends in the Draw that brings it within 10 units,
// after drawing it once more.
TEST_F(Popups, SlidesInAndOutAndEndsNearItsExit)
{
    Guard([&] {
        const int32_t p = Open(3, "AR000", 0);
        const double start = Var(p, pp_y);
        game::SetGlobal(game::cam_x, 1500);
        Run(p, &game::obj_popup_equipados_draw);
        EXPECT_EQ(Var(p, pp_x), 1500 + 1280 - 1950);
        EXPECT_NEAR(Var(p, pp_y), Ease(start, 720 - 416, 0.3), 1e-3);  // kept in single precision
        const double exit = 720 - 416 + 2560;
        game::SetOn(p, pp_dispensando, true);
        struct Case {
            double from;
            bool gone;
        } cases[] = {{exit - 11, false}, {exit - 10.5, true}};
        for (const Case& c : cases) {
            game::SetOn(p, pp_y, c.from);
            DrawLog log;
            Run(p, &game::obj_popup_equipados_draw);
            EXPECT_EQ(Count(kPopup) == 0, c.gone) << c.from;
            EXPECT_GE(DrawLog::Of("draw_sprite_ext").size(), 3u) << "drawn in its last frame too";
        }
    });
}

// The popup display controller leaves no instance; writes through its name reach nothing.
TEST_F(Popups, DisplayControllerLeavesNoInstance)
{
    Guard([&] {
        Call(pp_instance_create_depth, {0, 0, 0, kDisplay});
        EXPECT_EQ(Count(kDisplay), 0);
        EXPECT_EQ(CallReal(pp_instance_exists, {kDisplay}), 0);
        int ran = 0;
        game::With(Self(), nullptr, kDisplay, [&](CInstance*, CInstance*) { ++ran; });
        EXPECT_EQ(ran, 0);
        game::SetOn(kDisplay, pp_botao_selecionado, 31);
        EXPECT_EQ(KindOf(game::GetOn(kDisplay, pp_botao_selecionado)), VALUE_UNDEFINED);
    });
}

// ---- The battle confirmation popup ----

class Confirmation : public Popups {
protected:
    static int32_t Create()
    {
        const RValue inst = Call(pp_instance_create_layer, {2334, 1434, "UI_Plano_2", kConfirm});
        return IdOf(inst);
    }
    // Steps of the panel until the lock has run out; returns the steps taken.
    static int Unlock(int32_t panel)
    {
        int steps = 0;
        while (Var(panel, pp_timer) > 0 && steps < 1000) {
            Quiet();
            Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_step);
            ++steps;
        }
        return steps;
    }
};

// Half a second of lock with the focus held at 0; the button takes the focus (31) in the step the
// lock ends, and a confirm released in that step does not close it.
TEST_F(Confirmation, LockThenFocus)
{
    Guard([&] {
        const int32_t panel = Create();
        EXPECT_EQ(Var(panel, pp_botao_id), 31);
        EXPECT_EQ(Var(kController, pp_em_popup_de), panel);
        EXPECT_EQ(Focus(), 31);
        EXPECT_EQ(Var(panel, pp_timer), 500000);
        EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(panel), pp_alarm, 0)), 1);
        // 29 steps of 16667 leave 16657 microseconds: the 30th ends the lock.
        for (int i = 0; i < 29; ++i) {
            Release({kCmdConfirm});
            Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_step);
            ASSERT_EQ(Focus(), 0) << i;
        }
        Release({kCmdConfirm});
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_step);
        EXPECT_EQ(Focus(), 31);
        EXPECT_EQ(Count(kConfirm), 1);
    });
}

// Confirming hands the focus to the activate button (24), frees the popup slot, marks the step's
// input used and leaves the slots' cards where they are; a direction pressed in the same step
// does not bring the focus back to the gone panel.
TEST_F(Confirmation, ConfirmClosesWithoutRefocus)
{
    Guard([&] {
        const int32_t slot = IdOf(game::GetOn(kController, pp_slot_dia));
        game::SetOn(slot, pp_carta_encaixada, 123456);
        const int32_t panel = Create();

        Unlock(panel);
        Quiet();
        CommandKeys({kCmdConfirm, kCmdRight}, true);
        Quiet();
        CommandKeys({kCmdConfirm}, false);
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_step);
        EXPECT_EQ(Focus(), 24);
        EXPECT_EQ(Var(kController, pp_em_popup_de), -4);
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
        EXPECT_EQ(Count(kConfirm), 0);
        EXPECT_EQ(Var(slot, pp_carta_encaixada), 123456);
        game::SetOn(slot, pp_carta_encaixada, -4);
    });
}

// Until Alarm 0 has run the panel rests a view height above its place; then it slides with t 0.85.
TEST_F(Confirmation, SlideStartsAfterAlarm)
{
    Guard([&] {
        const int32_t panel = Create();
        for (int frame = 0; frame < 2; ++frame) {
            Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_draw);
            EXPECT_EQ(Var(panel, pp_entrada_y), -1440);
            EXPECT_EQ(Var(panel, pp_y), 1434 - 1440);
        }
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_alarm_0);
        DrawLog log;
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_draw);
        const double ey = Ease(-1440, 0, 0.85);
        EXPECT_NEAR(Var(panel, pp_entrada_y), ey, 1e-9);
        EXPECT_NEAR(Var(panel, pp_y), 1434 + ey, 1e-3);
        EXPECT_EQ(DrawLog::Texts(), (std::vector<std::string>{Localised("TUTORIAL_PLANEJAMENTO_CONFIRMAR_TITULO"),
                                                              Localised("TUTORIAL_PLANEJAMENTO_CONFIRMAR_TEXTO"),
                                                              Localised("TUTORIAL_PLANEJAMENTO_BOTAO")}));
    });
}

// While the panel holds the popup slot the return button is blocked: its confirm opens no second
// panel. With a card placed, the return action opens the panel instead of ending the phase.
TEST_F(Confirmation, ReturnButtonBlockedWhileOpen)
{
    Guard([&] {
        const int32_t slot = IdOf(game::GetOn(kController, pp_slot_dia));
        game::SetOn(slot, pp_carta_encaixada, 123456);
        const int32_t ret = IdOf(game::GetOn(int(objects::obj_planejamento_botao_voltar_a_peleja), pp_id));
        const auto confirmReturn = [&] {
            SetFocus(29);
            Release({kCmdConfirm});
            Run(ret, &game::obj_planejamento_botao_voltar_a_peleja_step);
        };
        game::SetOn(ret, pp_evitando, 0);  // past its lock-out
        confirmReturn();
        ASSERT_EQ(Count(kConfirm), 1) << "a placed card asks first";
        const int32_t panel = IdOf(Call(pp_instance_find, {kConfirm, 0}));
        EXPECT_EQ(Var(panel, pp_x), 2334);
        EXPECT_EQ(Var(panel, pp_ystart), 1434);
        confirmReturn();
        EXPECT_EQ(Count(kConfirm), 1);
        EXPECT_EQ(game::Real(game::GetGlobal(game::linha_do_tempo_turno_atual)), 1);
        game::SetOn(slot, pp_carta_encaixada, -4);
    });
}

// The welcome variant of the title room (a fixture: no layout places it): fixed texts, Alarm 0 at
// 35 steps, a slide of 1 s, and no controller instance, so the gate is open and the writes reach
// nothing.
TEST_F(Confirmation, WelcomeVariantWithoutController)
{
    Guard([&] {
        GotoRoom(game::rooms::rm_tela_inicial);
        const int32_t panel = IdOf(Call(pp_instance_create_depth, {1000, 900, 0, kConfirm}));
        EXPECT_EQ(Var(panel, pp_controller), kDisplay);
        EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(panel), pp_alarm, 0)), 35);
        EXPECT_EQ(Count(kDisplay), 0);
        EXPECT_EQ(Unlock(panel), 30);
        for (int i = 0; i < 3; ++i) {
            Release({kCmdConfirm});
            Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_step);
        }
        EXPECT_EQ(Count(kConfirm), 1) << "the focus never reaches a button without a controller";
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_alarm_0);
        DrawLog log;
        Run(panel, &game::obj_tutorial_planejamento_confirmar_batalha_draw);
        EXPECT_NEAR(Var(panel, pp_entrada_y), Ease(-1440, 0, 1.0), 1e-9);
        const std::vector<std::string> texts = DrawLog::Texts();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "BEM-VINDO(A)!");
        EXPECT_EQ(texts[2], "OK");
        EXPECT_EQ(texts[1].rfind("Voc\xC3\xAA est\xC3\xA1 jogando uma vers\xC3\xA3o prot\xC3\xB3tipo desenvolvida especialmente para", 0), 0u);
        EXPECT_NE(texts[1].find("\n\nAlgumas fun\xC3\xA7\xC3\xB5" "es ainda est\xC3\xA3o em teste.\n\nBom jogo! :)"), std::string::npos);
        Call(pp_instance_destroy, {kConfirm});
    });
}

}  // namespace popup_test
