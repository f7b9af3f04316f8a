// Equipment and temporary effects on the stand-in data file loaded in this process, in the battle
// room with the forms of players 0 and 1: the backpack's counts, free slots and clearing; the
// passive items' switches, equipping, class count and end; the modifiers' functions, equipping and
// end; the temporary effects' activation, lists, behaviours and the effect instance's life on a fake
// clock. A weapon here is a plain obj_arma carrying `class` and `player_n`; a top's smoke is a double
// whose `fim_start` records its calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/run/Console.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace equipment_test {

using game::Arg;
namespace ga = game::attributes;
namespace objects = game::objects;

game::Builtin eq_instance_create_depth("instance_create_depth"), eq_instance_destroy("instance_destroy");
game::Builtin eq_string("string");
game::Builtin eq_instance_exists("instance_exists"), eq_instance_number("instance_number"), eq_json_parse("json_parse");
game::Builtin eq_ds_map_set("ds_map_set"), eq_array_create("array_create"), eq_array_push("array_push"), eq_layer_get_name("layer_get_name");
game::Global eq_players("multiplayer_n_jogadores");
game::Variable eq_id("id"), eq_x("x"), eq_y("y"), eq_layer("layer");
game::Variable eq_player_n("player_n"), eq_periodo("periodo_do_dia"), eq_player_instance("player_instance");
game::Variable eq_personagem_id("personagem_id"), eq_class("class"), eq_nome("nome"), eq_item_id("item_id");
game::Variable eq_valor_da_melhoria("valor_da_melhoria"), eq_atributo_melhorado("atributo_melhorado");
game::Variable eq_funcao_ligar("funcao_ligar"), eq_funcao_desligar("funcao_desligar"), eq_modificador_id("modificador_id");
game::Variable eq_tipo("tipo"), eq_valor_string_a("valor_string_a"), eq_valor_string_b("valor_string_b");
game::Variable eq_valor_numerico_a("valor_numerico_a"), eq_valor_numerico_b("valor_numerico_b");
game::Variable eq_funcao_inicial("funcao_inicial"), eq_funcao_update("funcao_update"), eq_funcao_final("funcao_final");
game::Variable eq_funcao_troca_turno("funcao_troca_turno"), eq_efeito_temp_id("efeito_temp_id"), eq_timer("timer");
game::Variable eq_duracao("duracao"), eq_real_a("valor_auxiliar_real_a"), eq_string_a("valor_auxiliar_string_a");
game::Variable eq_cachaca_ativo("cachaca_ativo"), eq_cachaca_desligando("cachaca_desligando");
game::Variable eq_curupira_ativo("curupira_ativo"), eq_virar_piao("virar_piao"), eq_piao_inst("piao_inst");
game::Variable eq_inst_player("inst_player"), eq_inst_fumaca("inst_fumaca"), eq_fim_start("fim_start");
game::Variable eq_inst_pai("inst_pai");
game::Variable eq_efeito_congelar("efeito_congelar"), eq_inicializou("inicializou");

constexpr int kNoone = -4;
const char* const kDano = "Dano das armas (TIKO/ZARO)";

// How often a top's smoke was asked to end its top, by smoke.
std::vector<int32_t> g_fimStart;
RValue& RecordFimStart(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    g_fimStart.push_back(int32_t(game::Real(game::Get(self, eq_id))));
    RValue_SetUndefined(&result);
    return result;
}

// What the recording behaviours saw, in call order: a letter per call (i start, u update, f end,
// l switch-on, d switch-off, t turn change), upper case when the instance was in one of the backpack
// or active-effect lists at that moment.
std::string g_log;
bool Listed(const RValue& id)
{
    for (const game::Global* g : {&game::efeitos_temp_ativos_bons, &game::efeitos_temp_ativos_ruins, &game::mochila_equipados_itens,
                                  &game::mochila_equipados_mod_bons, &game::mochila_equipados_mod_ruins})
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t f = 0; f < 2; ++f) {
                const RValue list = game::ElementOf(game::ElementOf(game::GetGlobal(*g), p), f);
                for (int32_t i = 0; i < game::LengthOf(list); ++i)
                    if (game::Equal(game::ElementOf(list, i), id)) return true;
            }
    return false;
}
template <char C>
RValue& Record(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    g_log += Listed(game::Param(argc, args, 0)) ? char(C - 'a' + 'A') : C;
    RValue_SetUndefined(&result);
    return result;
}

class Equipment : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(eq_players, 2);
        GotoRoom(game::rooms::rm_peleja);
    }
    // Each test: no equipment, weapon or effect instance, empty lists, fresh accumulators, the time
    // line's first (day) turn.
    void SetUp() override
    {
        Fn(&game::mochila_limpar_equipados);
        Call(eq_instance_destroy, {int(objects::obj_efeito_temp)});
        Fn(&game::efeito_temp_limpar_todos);
        for (CompiledScriptFn reset : {&game::itens_atributos_reset, &game::modificadores_atributos_reset, &game::efeitos_temp_atributos_reset})
            Fn(reset);
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::delta_time_corrigido, 16667);
        g_fimStart.clear();
        g_log.clear();
    }

    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    static bool IsFunction(const RValue& v) { return RValue_Kind(&v) == VALUE_OBJECT; }
    static int32_t Form(int32_t player, const char* period) { return Id(Fn(&game::player_get_instancia, {player, period})); }
    static int32_t Count(int object) { return int32_t(CallReal(eq_instance_number, {object})); }
    static bool Exists(int32_t id) { return CallReal(eq_instance_exists, {id}) > 0.5; }
    static int32_t Make(int object) { return Id(Call(eq_instance_create_depth, {0, 0, 0, object})); }
    static RValue Classes(std::initializer_list<const char*> names)
    {
        RValue list = Call(eq_array_create, {0});
        for (const char* n : names) Call(eq_array_push, {list, n});
        return list;
    }
    // A piece in the room (item or weapon) of a player carrying classes.
    static int32_t Piece(int object, int32_t player, std::initializer_list<const char*> classes)
    {
        const int32_t id = Make(object);
        game::SetOn(id, eq_player_n, player);
        game::SetOn(id, eq_class, Classes(classes));
        return id;
    }
    // The ids in a [player][form] list of a global.
    static std::vector<int32_t> Ids(const game::Global& lists, int32_t player, int32_t form)
    {
        std::vector<int32_t> out;
        const RValue list = game::ElementOf(game::ElementOf(game::GetGlobal(lists), player), form);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(Id(game::ElementOf(list, i)));
        return out;
    }
    // A value as one line: arrays in brackets, instance ids as numbers, numbers by %g.
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            for (int32_t i = 0; i < game::LengthOf(v); ++i) out += (i ? "," : "") + Show(game::ElementOf(v, i));
            return out + "]";
        }
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        if (RValue_Kind(&v) == VALUE_UNDEFINED) return "undefined";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", game::Real(v));
        return buffer;
    }
    static std::string Num(double d) { return Show(Arg(d).v); }
    static RValue Changes(int accumulator, int32_t player, int32_t form, int32_t type)
    {
        return game::ElementOf(game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_lists[accumulator]), player), form), type);
    }
    static double Folded(int accumulator, int32_t player, int32_t form, int32_t type)
    {
        return game::Real(game::ElementOf(game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_finals[accumulator]), player), form), type));
    }
    static void SetFolded(int accumulator, int32_t player, int32_t form, int32_t type, double value)
    {
        RValue values = game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_finals[accumulator]), player), form);
        game::StoreElement(values, type, value);
    }
    // A player's maximum of a kind set to `value` through a change of the effects' accumulator.
    static void Maximum(CompiledScriptFn maximum, int32_t type, int32_t player, double value)
    {
        const double now = Real(maximum, {player});
        const RValue list = game::equipment::ChangeList(Self(), ga::efeitos_temp, Arg(player).v, 0, Arg(type).v);
        game::equipment::AppendChange(Self(), list, Arg("teste").v, Arg(value - now).v);
        Fn(&game::efeitos_temp_atributos_valor_final_update, {player});
    }
    // A function value called as its owner calls it: self the instance, its id the argument.
    static void Run(const RValue& fn, int32_t instance) { game::equipment::CallBehaviour(Self(), fn, Arg(instance).v); }
    static void RunStored(int32_t instance, const game::Variable& slot) { Run(game::GetOn(instance, slot), instance); }

    // One Step event of an effect instance.
    static void Step(int32_t id) { game::obj_efeito_temp_step(Instance_FindById(id), Instance_FindById(id)); }
    static RValue Behaviour(const char* name) { return Fn(&game::efeito_temp_get_funcao, {name}); }
    static int32_t Activate(const Arg& effect, const char* period, int32_t player)
    {
        return Id(Fn(&game::efeito_temp_ativar, {effect, period, player}));
    }

    // Puts a made-up value in a global for one test, the old one back afterwards.
    struct Swap {
        const game::Global& var;
        RValue saved;
        Swap(const game::Global& g, const RValue& value) : var(g), saved(game::GetGlobal(g)) { game::SetGlobal(g, value); }
        ~Swap() { game::SetGlobal(var, saved); }
    };
};

// ---- The backpack ----

TEST_F(Equipment, CountsAndFreeSlotsTakeBothFormsUnclamped)
{
    Guard([&] {
        // A player who never equipped anything: two empty lists per kind, every slot free.
        for (const game::Global* g : {&game::mochila_equipados_armas, &game::mochila_equipados_itens,
                                      &game::mochila_equipados_mod_bons, &game::mochila_equipados_mod_ruins})
            for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(Show(game::GetGlobalAt(*g, p)), "[[],[]]") << g->ref.name << p;
        EXPECT_EQ(Real(&game::mochila_get_n_itens_equipados, {1}), 0);
        EXPECT_EQ(Real(&game::mochila_get_n_itens_slots, {1}), Real(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, {1}));

        // A maximum of 2 weapons with one day and one night weapon: 2 equipped, none free.
        Maximum(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, game::ATRIBUTO_ARMAS, 0, 2);
        for (int32_t form = 0; form < 2; ++form)
            Call(eq_array_push, {game::ElementOf(game::GetGlobalAt(game::mochila_equipados_armas, 0), form), Piece(objects::obj_arma, 0, {})});
        EXPECT_EQ(Real(&game::mochila_get_n_armas_equipados, {0}), 2);
        EXPECT_EQ(Real(&game::mochila_get_n_armas_slots, {0}), 0);

        // A maximum of 1 with 3 items (forced): -2 free; destroying one gives its slot back.
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 1);
        std::vector<int32_t> items;
        for (const char* period : {"Dia", "Noite", "Dia"}) items.push_back(Id(Fn(&game::item_equipar, {"IT000", period, 0, true})));
        EXPECT_EQ(Real(&game::mochila_get_n_itens_slots, {0}), -2);
        Call(eq_instance_destroy, {items[1]});
        EXPECT_EQ(Real(&game::mochila_get_n_itens_equipados, {0}), 2);
        EXPECT_EQ(Real(&game::mochila_get_n_itens_slots, {0}), -1);
        EXPECT_EQ(Real(&game::mochila_get_n_itens_equipados, {1}), 0);
    });
}

TEST_F(Equipment, ClearingBySelector)
{
    // What is left after each selector: the instances of weapons, items and modifiers, and the
    // lengths of player 2's weapon, item, good and bad modifier day lists.
    struct Case {
        const char* tipo;  // null: no selector
        int armas, itens, mods;
        const char* lists;
    } cases[] = {
        {"MOD", 1, 1, 0, "1100"}, {"ITEM", 1, 0, 2, "1011"}, {"ARMA", 0, 1, 2, "0111"},
        {"TUDO", 0, 0, 0, "0000"}, {"qualquer", 0, 0, 0, "0000"}, {nullptr, 0, 0, 0, "0000"},
    };
    for (const Case& c : cases) {
        SetUp();
        Guard([&] {
            const game::Global* lists[] = {&game::mochila_equipados_armas, &game::mochila_equipados_itens,
                                           &game::mochila_equipados_mod_bons, &game::mochila_equipados_mod_ruins};
            const int objectOf[] = {objects::obj_arma, objects::obj_item_passivo, objects::obj_modificador, objects::obj_modificador};
            for (int k = 0; k < 4; ++k)
                Call(eq_array_push, {game::ElementOf(game::GetGlobalAt(*lists[k], 2), 0), Make(objectOf[k])});
            if (c.tipo) Fn(&game::mochila_limpar_equipados, {c.tipo});
            else Fn(&game::mochila_limpar_equipados);
            EXPECT_EQ(Count(objects::obj_arma), c.armas) << (c.tipo ? c.tipo : "undefined");
            EXPECT_EQ(Count(objects::obj_item_passivo), c.itens) << (c.tipo ? c.tipo : "undefined");
            EXPECT_EQ(Count(objects::obj_modificador), c.mods) << (c.tipo ? c.tipo : "undefined");
            std::string lengths;
            for (const game::Global* g : lists) lengths += std::to_string(Ids(*g, 2, 0).size());
            EXPECT_EQ(lengths, c.lists) << (c.tipo ? c.tipo : "undefined");
            for (const game::Global* g : lists)
                for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(game::LengthOf(game::GetGlobalAt(*g, p)), 2);
        });
    }
}

// ---- Passive items ----

TEST_F(Equipment, ItemSwitchesRecordAndRemoveTheirChange)
{
    Guard([&] {
        EXPECT_TRUE(IsFunction(Fn(&game::item_get_funcao, {"LIGAR_ATRIBUTO"})));
        for (const char* unknown : {"ligar_atributo", "IGNORE", ""})
            EXPECT_EQ(Show(Fn(&game::item_get_funcao, {unknown})), "undefined") << unknown;

        // A plain item of player 1 for the night: +15 to projectiles (6).
        const int32_t item = Make(objects::obj_item_passivo);
        game::SetOn(item, eq_nome, "teste");
        game::SetOn(item, eq_player_n, 1);
        game::SetOn(item, eq_atributo_melhorado, game::ATRIBUTO_NUMERO_PROJETEIS);
        game::SetOn(item, eq_periodo, "Noite");
        game::SetOn(item, eq_valor_da_melhoria, 15);
        const RValue ligar = Fn(&game::item_get_funcao, {"LIGAR_ATRIBUTO"}), desligar = Fn(&game::item_get_funcao, {"DESLIGAR_ATRIBUTO"});

        // Switching off what was never switched on leaves the list unstarted, and still refolds.
        SetFolded(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS, 99);
        Run(desligar, item);
        EXPECT_EQ(Show(Changes(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS)), "-1");
        EXPECT_EQ(Folded(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS), 0);

        // Twice on: two equal records in form 1; once off: both gone.
        Run(ligar, item);
        Run(ligar, item);
        const std::string record = "[" + std::to_string(item) + ",15]";
        EXPECT_EQ(Show(Changes(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS)), "[" + record + "," + record + "]");
        EXPECT_EQ(Show(Changes(ga::itens, 1, 0, game::ATRIBUTO_NUMERO_PROJETEIS)), "-1");
        EXPECT_EQ(Folded(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS), 30);
        Run(desligar, item);
        EXPECT_EQ(Show(Changes(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS)), "[]");
        EXPECT_EQ(Folded(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS), 0);
    });
}

TEST_F(Equipment, EquippingAnItem)
{
    Guard([&] {
        // Row 3 by its id text, by day and by night: the row's data, the form's character, its change
        // switched on in that form and its id in that form's list.
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 5);
        const std::pair<const char*, int32_t> periods[] = {{"Dia", 0}, {"Noite", 1}};
        for (const auto& [period, form] : periods) {
            const int32_t item = Id(Fn(&game::item_equipar, {"IT003", period, 0}));
            ASSERT_TRUE(Exists(item)) << period;
            EXPECT_STREQ(game::Text(game::GetOn(item, eq_item_id)), "IT003");  // the row's id cell, as stored
            EXPECT_STREQ(game::Text(game::GetOn(item, eq_nome)), "Item 03");
            EXPECT_EQ(Id(game::GetOn(item, eq_player_instance)), Form(0, period)) << period;
            EXPECT_STREQ(game::Text(game::GetOn(item, eq_personagem_id)), "PE000");
            EXPECT_EQ(Show(game::GetOn(item, eq_class)), "[Fogo,Saudade]");
            EXPECT_TRUE(game::Equal(game::GetOn(item, eq_funcao_desligar), Fn(&game::item_get_funcao, {"DESLIGAR_ATRIBUTO"})));
            EXPECT_EQ(Show(Changes(ga::itens, 0, form, game::ATRIBUTO_RECARGA)), "[[" + std::to_string(item) + ",1.2]]") << period;
            EXPECT_EQ(Ids(game::mochila_equipados_itens, 0, form), std::vector<int32_t>{item}) << period;
        }

        // No free slot: refused (nothing made) unless forced.
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 2);
        const int32_t before = Count(objects::obj_item_passivo);
        EXPECT_EQ(Real(&game::item_equipar, {3, "Dia", 0}), kNoone);
        EXPECT_EQ(Count(objects::obj_item_passivo), before);
        EXPECT_TRUE(Exists(Id(Fn(&game::item_equipar, {3, "Dia", 0, true}))));
        EXPECT_EQ(Real(&game::mochila_get_n_itens_slots, {0}), -1);

        // A row naming switches the table does not hold: equipped all the same, switching nothing on.
        const char* row = R"J([["IT000","Estranho",6,7,"CA004","Comum",["Metal"],[""],[""],[""],"LIGAR","DESLIGAR",)J"
                          R"J("spr_planejamento_item_00","spr_carta_item_00"]])J";
        Swap table(game::conteudo_itens, Call(eq_json_parse, {row}));
        const int32_t odd = Id(Fn(&game::item_equipar, {"IT000", "Noite", 1, true}));
        EXPECT_TRUE(Exists(odd));
        EXPECT_EQ(Show(game::GetOn(odd, eq_funcao_ligar)), "undefined");
        EXPECT_EQ(Show(Changes(ga::itens, 1, 1, game::ATRIBUTO_NUMERO_PROJETEIS)), "-1");
        EXPECT_EQ(Ids(game::mochila_equipados_itens, 1, 1), std::vector<int32_t>{odd});
        Call(eq_instance_destroy, {odd});
        EXPECT_EQ(Real(&game::mochila_get_n_itens_equipados, {1}), 0);
    });
}

TEST_F(Equipment, ClassCountCoversOnePlayersItemsAndWeapons)
{
    Guard([&] {
        Piece(objects::obj_item_passivo, 0, {"Madeira", "Terra"});
        Piece(objects::obj_arma, 0, {"Madeira"});
        Piece(objects::obj_arma, 0, {"Metal"});
        Piece(objects::obj_item_passivo, 1, {"Terra"});
        const struct {
            int32_t player;
            const char* classe;
            double count;
        } cases[] = {{0, "Madeira", 2}, {1, "Madeira", 0}, {0, "Terra", 1}, {1, "Terra", 1}, {0, "Fogo", 0}};
        for (const auto& c : cases)
            EXPECT_EQ(Real(&game::item_get_numero_itens_com_classe, {c.player, c.classe}), c.count) << c.player << c.classe;
    });
}

// ---- Modifiers ----

class Modifiers : public Equipment {
protected:
    // A plain modifier of player 0 carrying what the functions read.
    static int32_t Modifier(const char* label, const char* classe, double a, double b, const char* period = "Dia")
    {
        const int32_t m = Make(objects::obj_modificador);
        game::SetOn(m, eq_player_n, 0);
        game::SetOn(m, eq_periodo, period);
        game::SetOn(m, eq_valor_string_a, label);
        game::SetOn(m, eq_valor_string_b, classe);
        game::SetOn(m, eq_valor_numerico_a, a);
        game::SetOn(m, eq_valor_numerico_b, b);
        return m;
    }
    static RValue Function(const char* name) { return Fn(&game::modificador_get_funcao, {name}); }
    static void Pieces(int n, const char* classe)
    {
        for (int i = 0; i < n; ++i) Piece(objects::obj_item_passivo, 0, {classe});
    }
};

TEST_F(Modifiers, ScalingChangeByTypeAndCount)
{
    // value x count for the summed types, value to the power count for the multiplied ones and for
    // armour and criticals (summed by their accumulator), 0 for the types never folded.
    const struct {
        const char* label;
        int32_t type;
        double value;
        int count;
        const char* change;
    } cases[] = {
        {kDano, 5, 1.1, 2, "1.21"},
        {"Vida m\xC3\xA1xima (TIKO/ZARO)", 1, 2, 3, "6"},
        {"Armadura (TIKO/ZARO)", 3, 2, 3, "8"},
        {"Armadura (TIKO/ZARO)", 3, 0.5, 0, "1"},
        {"Frequ\xC3\xAAncia de cr\xC3\xADticos (TIKO/ZARO)", 9, 3, 2, "9"},
        {"Vida m\xC3\xA1xima (TIKO/ZARO)", 1, 2, 0, "0"},
        {"Recarga das armas (TIKO/ZARO)", 4, 1.5, 0, "1"},
        {"Cartas do Calango (GERAL)", 19, 3, 2, "0"},
    };
    for (const auto& c : cases) {
        SetUp();
        Guard([&] {
            Pieces(c.count, "Metal");
            const int32_t m = Modifier(c.label, "Metal", c.value, 0);
            Run(Function("MOD_ATRIBUTO_ESCALAVEL"), m);
            EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, c.type)), "[[" + std::to_string(m) + "," + c.change + "]]") << c.label << c.count;
        });
    }
}

TEST_F(Modifiers, MinimumRemovalAndTheirOrder)
{
    Guard([&] {
        const int32_t type = game::ATRIBUTO_RECARGA;
        const char* label = "Recarga das armas (TIKO/ZARO)";
        // Below the minimum nothing changes but an unstarted list becoming an empty one: no change
        // appended or removed, no refold.
        Pieces(2, "Barro");
        const int32_t m = Modifier(label, "Barro", 0.5, 3);
        SetFolded(ga::modificadores, 0, 0, type, 7);
        Run(Function("MOD_ATRIBUTO_MINIMO"), m);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, type)), "[]");
        EXPECT_EQ(Folded(ga::modificadores, 0, 0, type), 7);

        // Reached: the unscaled value goes in (twice: two changes of one instance), refolded; the end
        // function ran after each (none set yet).
        Pieces(1, "Barro");
        Run(Function("MOD_ATRIBUTO_MINIMO"), m);
        game::SetOn(m, eq_valor_numerico_a, 0.25);
        Run(Function("MOD_ATRIBUTO_MINIMO"), m);
        const std::string id = std::to_string(m);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, type)), "[[" + id + ",0.5],[" + id + ",0.25]]");
        EXPECT_DOUBLE_EQ(Folded(ga::modificadores, 0, 0, type), 0.125);

        // One removal takes the earlier change only.
        Run(Function("DESLIGAR_ATRIBUTO"), m);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, type)), "[[" + id + ",0.25]]");
        EXPECT_DOUBLE_EQ(Folded(ga::modificadores, 0, 0, type), 0.25);

        // With the removal as end function the minimum change replaces... itself: appended first, the
        // instance's first change removed after.
        game::SetOn(m, eq_funcao_final, Function("DESLIGAR_ATRIBUTO_ESCALAVEL"));
        Run(Function("MOD_ATRIBUTO_MINIMO"), m);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, type)), "[[" + id + ",0.25]]");
        // ... while the scaling change removes the previous one before it goes in.
        game::SetOn(m, eq_valor_string_a, kDano);
        game::SetOn(m, eq_valor_numerico_a, 2);
        Run(Function("MOD_ATRIBUTO_ESCALAVEL"), m);
        Run(Function("MOD_ATRIBUTO_ESCALAVEL"), m);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_DANO)), "[[" + id + ",8]]");

        // A removal on an unstarted list only refolds; any label but "Dia" writes the night lists.
        SetFolded(ga::modificadores, 0, 1, type, 7);
        Run(Function("DESLIGAR_ATRIBUTO"), Modifier(label, "Barro", 1, 0, "Noite"));
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 1, type)), "-1");
        EXPECT_EQ(Folded(ga::modificadores, 0, 1, type), 1);
        const int32_t planning = Modifier(label, "Barro", 0.5, 1, "Planejamento");
        Run(Function("MOD_ATRIBUTO_MINIMO"), planning);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 1, type)), "[[" + std::to_string(planning) + ",0.5]]");
        EXPECT_EQ(Real(&game::modificadores_atributos_get, {0, "Noite", type}), 0.5);
        EXPECT_EQ(Real(&game::modificadores_atributos_get, {0, "Planejamento", type}), 0.25);  // the day half
        for (const char* unknown : {"ignore", "MOD_ATRIBUTO", ""}) EXPECT_EQ(Show(Function(unknown)), "undefined") << unknown;
    });
}

TEST_F(Modifiers, EquippingAModifier)
{
    Guard([&] {
        // MO000 by its text and by its number: the same row. Its start and turn-change functions (both
        // the scaling change) run while the end function is still the default, so both changes stay.
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 5);
        Pieces(1, "Metal");
        const int32_t a = Id(Fn(&game::modificador_equipar, {"MO000", "Dia", 0}));
        const int32_t b = Id(Fn(&game::modificador_equipar, {0, "Noite", 0}));
        for (int32_t m : {a, b}) {
            EXPECT_EQ(Show(game::GetOn(m, eq_modificador_id)), "MO000");
            EXPECT_EQ(game::GetRealOn(m, eq_tipo), 1);
            EXPECT_STREQ(game::Text(game::GetOn(m, eq_valor_string_b)), "Metal");
            EXPECT_STREQ(game::Text(game::GetOn(m, eq_personagem_id)), "PE000");
            EXPECT_TRUE(game::Equal(game::GetOn(m, eq_funcao_final), Function("DESLIGAR_ATRIBUTO_ESCALAVEL")));
        }
        EXPECT_EQ(Id(game::GetOn(a, eq_player_instance)), Form(0, "Dia"));
        EXPECT_EQ(Id(game::GetOn(b, eq_player_instance)), Form(0, "Noite"));
        const std::string ida = std::to_string(a);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_DANO)), "[[" + ida + ",0.05],[" + ida + ",0.05]]");
        EXPECT_EQ(Ids(game::mochila_equipados_mod_bons, 0, 0), std::vector<int32_t>{a});
        EXPECT_EQ(Ids(game::mochila_equipados_mod_bons, 0, 1), std::vector<int32_t>{b});
        // A turn change runs the turn-change function with the end function in place: one change is
        // replaced, the other stays.
        RunStored(a, eq_funcao_troca_turno);
        EXPECT_EQ(game::LengthOf(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_DANO)), 2);

        // No free good slot: refused, nothing made or run; forced: made and listed all the same.
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 2);
        const int32_t before = Count(objects::obj_modificador);
        EXPECT_EQ(Real(&game::modificador_equipar, {"MO002", "Dia", 0}), kNoone);
        EXPECT_EQ(Count(objects::obj_modificador), before);
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, 7)), "-1");  // MO002's type: projectile speed
        const int32_t forced = Id(Fn(&game::modificador_equipar, {"MO002", "Dia", 0, true}));
        EXPECT_EQ(Ids(game::mochila_equipados_mod_bons, 0, 0), (std::vector<int32_t>{a, forced}));

        // A modifier of kind 0 runs its functions but sits in neither list.
        const char* row = R"J([["MO000","Neutro","D",0,3,0,0,"Vida m\u00e1xima (TIKO/ZARO)","Metal","","CA024","Comum",)J"
                          R"J("MOD_ATRIBUTO_ESCALAVEL","IGNORE","IGNORE","DESLIGAR_ATRIBUTO","spr_carta_modificador_00","spr_planejamento_modificador_00"]])J";
        Swap table(game::conteudo_modificadores, Call(eq_json_parse, {row}));
        const int32_t neutral = Id(Fn(&game::modificador_equipar, {0, "Dia", 0}));
        EXPECT_TRUE(Exists(neutral));
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_VIDA_MAXIMA)), "[[" + std::to_string(neutral) + ",3]]");
        for (const game::Global* g : {&game::mochila_equipados_mod_bons, &game::mochila_equipados_mod_ruins})
            for (int32_t form = 0; form < 2; ++form)
                for (int32_t id : Ids(*g, 0, form)) EXPECT_NE(id, neutral);
    });
}

// A modifier relies on the functions its row names: a key the table does not hold is undefined,
// and calling it stops the equip or the turn change with the runtime's method-call error.
TEST_F(Modifiers, AFunctionKeyTheTableLacksStopsWithTheMethodCallsError)
{
    Guard([&] {
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 5);
        Pieces(1, "Metal");
        const auto table = [](const char* inicial, const char* troca, const char* final_) {
            const std::string row = std::string(R"J([["MO000","Teste","D",1,3,0,0,"Vida m\u00e1xima (TIKO/ZARO)","Metal","","CA024","Comum",")J") +
                                    inicial + "\",\"IGNORE\",\"" + troca + "\",\"" + final_ +
                                    R"J(","spr_carta_modificador_00","spr_planejamento_modificador_00"]])J";
            return Call(eq_json_parse, {row.c_str()});
        };
        const std::string notMethod = "argument is not a method, unable to call";
        {
            Swap rows(game::conteudo_modificadores, table("LIGAR_NADA", "IGNORE", "DESLIGAR_ATRIBUTO"));
            const std::string error = ErrorOf([] { Fn(&game::modificador_equipar, {0, "Dia", 0}); });
            EXPECT_NE(error.find(notMethod), std::string::npos) << error;
            EXPECT_EQ(Ids(game::mochila_equipados_mod_bons, 0, 0), std::vector<int32_t>{});
        }
        // An unknown end function: the equip's scaling change goes in while the end is the default;
        // the next turn change calls the row's end before its new change and stops there.
        Swap rows(game::conteudo_modificadores, table("IGNORE", "MOD_ATRIBUTO_ESCALAVEL", "DESLIGAR_NADA"));
        const int32_t m = Id(Fn(&game::modificador_equipar, {0, "Dia", 0}));
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_VIDA_MAXIMA)), "[[" + std::to_string(m) + ",3]]");
        const std::string error = ErrorOf([&] { RunStored(m, eq_funcao_troca_turno); });
        EXPECT_NE(error.find(notMethod), std::string::npos) << error;
        EXPECT_EQ(Show(Changes(ga::modificadores, 0, 0, game::ATRIBUTO_VIDA_MAXIMA)), "[[" + std::to_string(m) + ",3]]");
    });
}

// ---- Temporary effects ----

TEST_F(Equipment, ActivationFilesEachInstance)
{
    Guard([&] {
        const int32_t e = Activate("ET002", "Dia", 0);
        EXPECT_EQ(game::GetRealOn(e, eq_efeito_temp_id), 2);
        EXPECT_STREQ(game::Text(game::GetOn(e, eq_periodo)), "Dia");
        EXPECT_EQ(game::GetRealOn(e, eq_player_n), 0);
        EXPECT_EQ(Id(game::GetOn(e, eq_player_instance)), Form(0, "Dia"));
        EXPECT_EQ(game::GetRealOn(e, eq_duracao), 2500000);
        EXPECT_EQ(game::GetRealOn(e, eq_timer), 2500000);
        EXPECT_TRUE(game::Equal(game::GetOn(e, eq_funcao_inicial), Behaviour("LIGAR_ATRIBUTO")));
        // Activation runs no behaviour.
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 0, 0, game::ATRIBUTO_ARMADURA)), "-1");

        const int32_t e2 = Activate("ET002", "Dia", 0), night = Activate(2, "Noite", 0), bad = Activate("ET006", "Dia", 0);
        EXPECT_EQ(Ids(game::efeitos_temp_ativos_bons, 0, 0), (std::vector<int32_t>{e, e2}));
        EXPECT_EQ(Ids(game::efeitos_temp_ativos_bons, 0, 1), std::vector<int32_t>{night});
        EXPECT_EQ(Ids(game::efeitos_temp_ativos_ruins, 0, 0), std::vector<int32_t>{bad});
        {
            // A type other than 1 and -1 files the instance as bad.
            const char* row = R"([["ET000","Neutro","D","CA044","Comum",0,1,0,0,0,"","","","IGNORE","IGNORE","IGNORE","spr_carta_efeito_00","spr_hud_efeito_00"]])";
            Swap table(game::conteudo_efeitos_temp, Call(eq_json_parse, {row}));
            const int32_t neutral = Activate("ET000", "Dia", 1);
            EXPECT_EQ(Ids(game::efeitos_temp_ativos_ruins, 1, 0), std::vector<int32_t>{neutral});
        }

        // Clearing empties every list but leaves the instances running with their timers.
        game::SetOn(e, eq_timer, 1234);
        Fn(&game::efeito_temp_limpar_todos);
        for (const game::Global* g : {&game::efeitos_temp_ativos_bons, &game::efeitos_temp_ativos_ruins})
            for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(Show(game::GetGlobalAt(*g, p)), "[[],[]]");
        EXPECT_EQ(Count(objects::obj_efeito_temp), 5);
        EXPECT_EQ(game::GetRealOn(e, eq_timer), 1234);

        // The behaviour lookup is exact.
        EXPECT_TRUE(IsFunction(Behaviour("IGNORE")));
        for (const char* unknown : {"ignore", "ligar_atributo", "Ligar_Atributo"}) EXPECT_EQ(Show(Behaviour(unknown)), "undefined") << unknown;
    });
}

TEST_F(Equipment, AttributeEffectsKeepTwinsApart)
{
    Guard([&] {
        const int32_t type = game::ATRIBUTO_DANO;
        // Weapon damage 1.2 in pair a, the empty label in pair b, player 1 by day.
        const int32_t first = Activate("ET008", "Dia", 1), second = Activate("ET008", "Dia", 1);
        for (int32_t e : {first, second}) game::SetOn(e, eq_real_a, 1.2);
        RunStored(first, eq_funcao_inicial);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 0, type)), "[[" + std::to_string(first) + ",1.2]]");
        for (int32_t t = 1; t < game::ATRIBUTO_COUNT; ++t)
            if (t != type) {
                EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 0, t)), "-1") << t;
            }
        EXPECT_DOUBLE_EQ(Real(&game::efeitos_temp_atributos_get, {1, "Dia", type}), 1.2);

        // Two twins, two changes; ending one leaves the other's in force.
        RunStored(second, eq_funcao_inicial);
        EXPECT_DOUBLE_EQ(Real(&game::efeitos_temp_atributos_get, {1, "Dia", type}), 1.44);
        RunStored(first, eq_funcao_final);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 0, type)), "[[" + std::to_string(second) + ",1.2]]");
        EXPECT_DOUBLE_EQ(Real(&game::efeitos_temp_atributos_get, {1, "Dia", type}), 1.2);
        // The end takes out the record [effect, value] it would append now: a value changed since the
        // start matches nothing, and the change stays; an instance started twice loses both records.
        game::SetOn(second, eq_real_a, 3);
        RunStored(second, eq_funcao_final);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 0, type)), "[[" + std::to_string(second) + ",1.2]]");
        game::SetOn(second, eq_real_a, 1.2);
        RunStored(second, eq_funcao_inicial);
        RunStored(second, eq_funcao_final);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 0, type)), "[]");
        EXPECT_DOUBLE_EQ(Real(&game::efeitos_temp_atributos_get, {1, "Dia", type}), 1);

        // A pair a that names no attribute is left out; pair b still applies.
        const int32_t empty = Activate("ET001", "Noite", 1);
        game::SetOn(empty, eq_string_a, "");
        RunStored(empty, eq_funcao_inicial);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 1, game::ATRIBUTO_RECARGA)), "[[" + std::to_string(empty) + ",1.1]]");
        RunStored(empty, eq_funcao_final);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 1, 1, game::ATRIBUTO_RECARGA)), "[]");
    });
}

TEST_F(Equipment, EffectLivesOnTheFakeClock)
{
    Guard([&] {
        // ET002 (armour +10 for 2.5 s) for player 0 by night waits through the day; once the night
        // comes it starts, and after three seconds' steps it ends, its change and list entry gone.
        const int32_t e = Activate("ET002", "Noite", 0);
        game::SetGlobal(game::delta_time_corrigido, 1000000);
        Step(e);
        EXPECT_EQ(game::GetRealOn(e, eq_timer), 2500000);
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 0, 1, game::ATRIBUTO_ARMADURA)), "-1");
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);  // the night
        for (double left : {1500000.0, 500000.0}) {
            Step(e);
            EXPECT_EQ(game::GetRealOn(e, eq_timer), left);
            EXPECT_EQ(Real(&game::efeitos_temp_atributos_get, {0, "Noite", game::ATRIBUTO_ARMADURA}), 10);
        }
        Step(e);
        EXPECT_FALSE(Exists(e));
        EXPECT_EQ(Ids(game::efeitos_temp_ativos_bons, 0, 1), std::vector<int32_t>{});
        EXPECT_EQ(Show(Changes(ga::efeitos_temp, 0, 1, game::ATRIBUTO_ARMADURA)), "[]");
        EXPECT_EQ(Real(&game::efeitos_temp_atributos_get, {0, "Noite", game::ATRIBUTO_ARMADURA}), 0);
    });
}

TEST_F(Equipment, EffectInstanceLifecycle)
{
    // ET002 (good) of player 0 with recording behaviours, stepped `steps` times from a timer of
    // `duracao`: what ran (upper case while still listed), whether it lives on and its time left.
    const struct Case {
        const char* what;
        const char* period;
        int32_t turn;  // 0 a day turn, 1 a night turn
        bool planning, paused;
        double duracao;
        int steps;
        const char* log;
        bool alive;
        double timer;
    } cases[] = {
        {"starts and updates in its first step", "Dia", 0, false, false, 5000, 1, "IU", true, 4000},
        {"updates every step after", "Dia", 0, false, false, 5000, 3, "IUUU", true, 2000},
        {"a night effect in a night turn", "Noite", 1, false, false, 5000, 1, "IU", true, 4000},
        {"waits in the other period", "Noite", 0, false, false, 5000, 3, "", true, 5000},
        {"waits in planning", "Dia", 0, true, false, 5000, 3, "", true, 5000},
        {"a pause freezes it", "Dia", 0, false, true, 5000, 3, "", true, 5000},
        {"no duration runs all three once", "Dia", 0, false, false, 0, 1, "IUf", false, 0},
        {"a timer of exactly 0 survives the step", "Dia", 0, false, false, 2000, 2, "IUU", true, 0},
        {"and ends in the next, out of its lists first", "Dia", 0, false, false, 2000, 3, "IUUUf", false, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Guard([&] {
            game::SetGlobal(game::delta_time_corrigido, 1000);
            game::SetGlobal(game::linha_do_tempo_turno_atual, c.turn);
            Swap planning(game::in_planejamento, Arg(c.planning).v), paused(game::in_pause_any, Arg(c.paused).v);
            const int32_t e = Activate("ET002", c.period, 0);
            game::SetOn(e, eq_funcao_inicial, game::Method(&Record<'i'>));
            game::SetOn(e, eq_funcao_update, game::Method(&Record<'u'>));
            game::SetOn(e, eq_funcao_final, game::Method(&Record<'f'>));
            game::SetOn(e, eq_duracao, c.duracao);
            game::SetOn(e, eq_timer, c.duracao);
            for (int i = 0; i < c.steps && Exists(e); ++i) Step(e);
            EXPECT_EQ(g_log, c.log) << c.what;
            EXPECT_EQ(Exists(e), c.alive) << c.what;
            if (c.alive) {
                EXPECT_EQ(game::GetRealOn(e, eq_timer), c.timer) << c.what;
            } else {
                EXPECT_FALSE(Listed(Arg(e).v)) << c.what;
            }
        });
    }
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
}

TEST_F(Equipment, AnEffectsTimeWithinTheToleranceOfZeroLastsOneMoreStep)
{
    // 2.01 s are a hair under 2010000 microseconds: after 201 steps of 10000 the timer is within the
    // runtime's tolerance of 0, which is not below 0, so the effect ends in the step after.
    Guard([&] {
        game::SetGlobal(game::delta_time_corrigido, 10000);
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        const int32_t e = Activate("ET002", "Dia", 0);
        game::SetOn(e, eq_duracao, 2.01 * 1000000);
        game::SetOn(e, eq_timer, 2.01 * 1000000);
        for (int i = 0; i < 201; ++i) Step(e);
        EXPECT_TRUE(Exists(e));
        Step(e);
        EXPECT_FALSE(Exists(e));
    });
}

TEST_F(Equipment, ItemsAndModifiersRunTheirBehavioursAroundTheirLists)
{
    Guard([&] {
        // Behaviours under names of their own in the two tables, and one item and one modifier row
        // naming them.
        const struct {
            const game::Global* table;
            const char* name;
            CompiledScriptFn fn;
        } entries[] = {{&game::itens_funcoes, "TESTE_L", &Record<'l'>}, {&game::itens_funcoes, "TESTE_D", &Record<'d'>},
                       {&game::modificadores_funcoes, "TESTE_I", &Record<'i'>}, {&game::modificadores_funcoes, "TESTE_T", &Record<'t'>},
                       {&game::modificadores_funcoes, "TESTE_F", &Record<'f'>}};
        for (const auto& e : entries) Call(eq_ds_map_set, {game::GetGlobal(*e.table), e.name, game::Method(e.fn)});
        Swap items(game::conteudo_itens, Call(eq_json_parse, {R"J([["IT000","Teste",6,7,"CA004","Comum",["Metal"],[""],[""],[""],)J"
                                                             R"J("TESTE_L","TESTE_D","spr_planejamento_item_00","spr_carta_item_00"]])J"}));
        Swap mods(game::conteudo_modificadores,
                  Call(eq_json_parse, {R"J([["MO000","Teste","D",-1,3,0,0,"","","","CA024","Comum","TESTE_I","IGNORE","TESTE_T","TESTE_F",)J"
                                       R"J("spr_carta_modificador_00","spr_planejamento_modificador_00"]])J"}));

        // An item switches on once, before it is listed; destroyed, it switches off while still
        // listed, then leaves both form lists.
        const int32_t item = Id(Fn(&game::item_equipar, {"IT000", "Noite", 1, true}));
        EXPECT_EQ(g_log, "l");
        EXPECT_EQ(Ids(game::mochila_equipados_itens, 1, 1), std::vector<int32_t>{item});
        Call(eq_instance_destroy, {item});
        EXPECT_EQ(g_log, "lD");
        EXPECT_FALSE(Listed(Arg(item).v));

        // A bad modifier: its start, then its turn change, both before it is listed; the turn change
        // again at each change of turn; destroyed, its end while still listed, then out of every list.
        g_log.clear();
        const int32_t mod = Id(Fn(&game::modificador_equipar, {"MO000", "Dia", 0, true}));
        EXPECT_EQ(g_log, "it");
        EXPECT_EQ(Ids(game::mochila_equipados_mod_ruins, 0, 0), std::vector<int32_t>{mod});
        Fn(&game::linha_do_tempo_next);
        Fn(&game::linha_do_tempo_next);
        EXPECT_EQ(g_log, "itTT");
        Call(eq_instance_destroy, {mod});
        EXPECT_EQ(g_log, "itTTF");
        EXPECT_FALSE(Listed(Arg(mod).v));
    });
    // Back to the first turn with the day forms active.
    Fn(&game::linha_do_tempo_set);
    Fn(&game::linha_do_tempo_start);
}

TEST_F(Equipment, DrinkAndInvertedMovement)
{
    Guard([&] {
        const int cachaca = objects::obj_aux_cachaca, curupira = objects::obj_aux_pes_curupira;
        ASSERT_EQ(Count(cachaca), 1);  // the battle room's own
        ASSERT_EQ(Count(curupira), 1);
        const int32_t older = Activate("ET006", "Dia", 0), newer = Activate("ET006", "Dia", 0);
        // Off: the newer one switches it on, the older twin untouched.
        RunStored(newer, eq_funcao_inicial);
        EXPECT_TRUE(game::Equal(game::GetOn(cachaca, eq_cachaca_ativo), Arg(true).v));
        EXPECT_EQ(game::GetRealOn(older, eq_timer), 12000000);
        // On: the older twin lengthened by its own duration, the newer one's timer as it was.
        game::SetOn(older, eq_timer, 2000000);
        RunStored(newer, eq_funcao_inicial);
        EXPECT_EQ(game::GetRealOn(older, eq_timer), 14000000);
        EXPECT_EQ(game::GetRealOn(newer, eq_timer), 12000000);
        RunStored(newer, eq_funcao_final);
        EXPECT_TRUE(game::Equal(game::GetOn(cachaca, eq_cachaca_desligando), Arg(true).v));

        // Three curupira instances, two of them started before: the newest start leaves only its own
        // end switching it off.
        std::vector<int32_t> feet;
        for (int i = 0; i < 3; ++i) feet.push_back(Activate("ET007", "Dia", 0));
        for (int i = 0; i < 2; ++i) game::SetOn(feet[i], eq_inicializou, true);
        RunStored(feet[2], eq_funcao_inicial);
        EXPECT_TRUE(game::Equal(game::GetOn(curupira, eq_curupira_ativo), Arg(true).v));
        RunStored(feet[0], eq_funcao_final);
        RunStored(feet[1], eq_funcao_final);
        EXPECT_TRUE(game::Equal(game::GetOn(curupira, eq_curupira_ativo), Arg(true).v));
        RunStored(feet[2], eq_funcao_final);
        EXPECT_FALSE(game::Equal(game::GetOn(curupira, eq_curupira_ativo), Arg(true).v));

        // Without the screen-effect objects the behaviours do nothing, and raise nothing.
        Call(eq_instance_destroy, {cachaca});
        Call(eq_instance_destroy, {curupira});
        for (int32_t e : {newer, feet[2]})
            for (const game::Variable* slot : {&eq_funcao_inicial, &eq_funcao_update, &eq_funcao_final}) RunStored(e, *slot);
        Make(cachaca);
        Make(curupira);
    });
}

TEST_F(Equipment, SpinningTop)
{
    Guard([&] {
        const int32_t c = Form(0, "Dia");
        game::SetOn(c, eq_x, 1200);
        game::SetOn(c, eq_y, 800);
        // The top's own smoke, its fim_start recording the call.
        auto smoke = [&](int32_t top) {
            const int32_t s = Id(game::GetOn(top, eq_inst_fumaca));
            EXPECT_EQ(Id(game::GetOn(s, eq_inst_pai)), top);
            game::SetOn(s, eq_fim_start, game::Method(&RecordFimStart));
            return s;
        };
        const int32_t older = Activate("ET003", "Dia", 0), newer = Activate("ET003", "Dia", 0);
        RunStored(older, eq_funcao_inicial);
        const int32_t top = Id(game::GetOn(c, eq_piao_inst));
        ASSERT_TRUE(Exists(top));
        EXPECT_EQ(game::GetRealOn(top, eq_x), 1200);
        EXPECT_EQ(game::GetRealOn(top, eq_y), 800);
        EXPECT_STREQ(game::Text(Call(eq_layer_get_name, {game::GetOn(top, eq_layer)})), "Ataques");
        EXPECT_EQ(Id(game::GetOn(top, eq_inst_player)), c);
        EXPECT_TRUE(game::Equal(game::GetOn(c, eq_virar_piao), Arg(true).v));
        const int32_t firstSmoke = smoke(top);

        // Already a top with an older twin running: no second top, and the twin's end no longer ends it.
        RunStored(newer, eq_funcao_inicial);
        EXPECT_EQ(Count(objects::obj_coletavel_piao), 1);
        RunStored(older, eq_funcao_final);
        EXPECT_TRUE(g_fimStart.empty());
        EXPECT_TRUE(game::Equal(game::GetOn(c, eq_virar_piao), Arg(true).v));

        // A top but no twin: the running top ends first, then the second top is the character's.
        const int32_t lone = Activate("ET003", "Noite", 0);
        game::SetOn(lone, eq_player_instance, c);
        game::SetOn(lone, eq_efeito_temp_id, 99);
        RunStored(lone, eq_funcao_inicial);
        EXPECT_EQ(g_fimStart, std::vector<int32_t>{firstSmoke});
        const int32_t second = Id(game::GetOn(c, eq_piao_inst));
        EXPECT_NE(second, top);
        EXPECT_EQ(Count(objects::obj_coletavel_piao), 2);

        // The end: the smoke ends the running top; with the top gone only the flags are reset.
        const int32_t secondSmoke = smoke(second);
        RunStored(lone, eq_funcao_final);
        EXPECT_EQ(g_fimStart, (std::vector<int32_t>{firstSmoke, secondSmoke}));
        EXPECT_FALSE(game::Equal(game::GetOn(c, eq_virar_piao), Arg(true).v));
        EXPECT_EQ(game::GetRealOn(c, eq_piao_inst), kNoone);
        Call(eq_instance_destroy, {int(objects::obj_coletavel_piao)});
        game::SetOn(c, eq_piao_inst, second);
        RunStored(newer, eq_funcao_final);
        EXPECT_EQ(g_fimStart.size(), 2u);
        EXPECT_EQ(game::GetRealOn(c, eq_piao_inst), kNoone);
        Call(eq_instance_destroy, {int(objects::obj_coletavel_piao_fumaca)});
    });
}

TEST_F(Equipment, ClockFreezesEnemies)
{
    Guard([&] {
        // Freezes by period [day, night], in microseconds, before and after.
        const double before[][2] = {{1000000, 0}, {9000000, 0}, {0, 7000000}};
        std::vector<int32_t> enemies;
        for (const auto& f : before) {
            enemies.push_back(Make(objects::obj_inimigo));
            RValue freeze = Call(eq_array_create, {2});
            game::SetElement(freeze, 0, f[0]);
            game::SetElement(freeze, 1, f[1]);
            game::SetOn(enemies.back(), eq_efeito_congelar, freeze);
        }
        const int32_t e = Activate("ET004", "Dia", 0);  // 5 s
        RunStored(e, eq_funcao_inicial);
        const char* const started[] = {"[5e+06,0]", "[9e+06,0]", "[5e+06,7e+06]"};
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(Show(game::GetOn(enemies[i], eq_efeito_congelar)), started[i]) << i;
        // The update holds at least the time left, for an enemy made since too.
        enemies.push_back(Make(objects::obj_inimigo));
        game::SetOn(e, eq_timer, 6000000);
        RunStored(e, eq_funcao_update);
        const char* const updated[] = {"[6e+06,0]", "[9e+06,0]", "[6e+06,7e+06]", "[6e+06,0]"};
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(Show(game::GetOn(enemies[i], eq_efeito_congelar)), updated[i]) << i;
        Call(eq_instance_destroy, {int(objects::obj_inimigo)});
    });
}


// A name none of the three behaviour tables holds is undefined, and neither the lookups nor an
// activation whose row names it write anything to the console.
std::vector<std::string> g_console;
void RecordConsole(const char* text) { g_console.push_back(text ? text : ""); }

TEST_F(Equipment, AnUnknownBehaviourNameIsUndefinedAndReportsNothing)
{
    g_console.clear();
    Console_SetOutputHook(&RecordConsole);
    Guard([&] {
        for (CompiledScriptFn lookup : {&game::efeito_temp_get_funcao, &game::item_get_funcao, &game::modificador_get_funcao})
            EXPECT_EQ(Show(Fn(lookup, {"LIGAR_NADA"})), "undefined");
        const char* row = R"([["ET000","Teste","D","CA044","Comum",1,1000,0,0,0,"","","","LIGAR_NADA","IGNORE","IGNORE","spr_carta_efeito_00","spr_hud_efeito_00"]])";
        Swap table(game::conteudo_efeitos_temp, Call(eq_json_parse, {row}));
        const int32_t e = Activate("ET000", "Dia", 0);
        EXPECT_EQ(Show(game::GetOn(e, eq_funcao_inicial)), "undefined");
        EXPECT_TRUE(IsFunction(game::GetOn(e, eq_funcao_update)));
    });
    Console_SetOutputHook(nullptr);
    EXPECT_EQ(g_console, std::vector<std::string>{});
}

// The lines the switches write to the debug console, exactly: the item's name in its switch-on and
// switch-off lines and before its class list, the inverted movement's start, an effect's end.
TEST_F(Equipment, TheConsoleLinesOfTheSwitches)
{
    g_console.clear();
    Guard([&] {
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 5);
        const int32_t curupira = Activate("ET007", "Dia", 0);
        Console_SetOutputHook(&RecordConsole);
        const int32_t item = Id(Fn(&game::item_equipar, {"IT003", "Dia", 0}));
        const std::string classes = game::Text(Call(eq_string, {game::GetOn(item, eq_class)}));
        Call(eq_instance_destroy, {item});
        RunStored(curupira, eq_funcao_inicial);
        Call(eq_instance_destroy, {curupira});
        Console_SetOutputHook(nullptr);
        const std::vector<std::string> expected = {
            "Ligando item 'Item 03' - que \xC3\xA9 um modificador de atributos!",
            "Classe do item Item 03: " + classes,
            "Desligando item 'Item 03' - que \xC3\xA9 um modificador de atributos!",
            "dentro do curupira ativo",
            "DESLIGANDO",
        };
        std::vector<std::string> lines;
        for (std::string line : g_console) {
            while (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected);
    });
    Console_SetOutputHook(nullptr);
}

}  // namespace equipment_test
