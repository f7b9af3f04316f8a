// The attribute engine called as the game's units call it, on the stand-in data file loaded in this
// process: the label converter's identifiers, the three accumulators (one parameterised suite), the
// thirty final values on plain player and weapon instances carrying the fields they read, the
// characters table's getters, and the change texts. Small tables are parsed from JSON into a
// table's global for one test and the loaded one put back afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/import/Import.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace ga = game::attributes;
namespace gc = game::content;

// These references sit at namespace scope so that they are constructed during static
// initialisation, before any test body runs, as the instance field references further down are.
game::Builtin at_json_parse("json_parse"), at_array_length("array_length"), at_array_set("array_set");
game::Builtin at_array_push("array_push"), at_array_create("array_create"), at_array_delete("array_delete");
game::Builtin at_instance_create_depth("instance_create_depth"), at_instance_destroy("instance_destroy");
game::Builtin at_string("string"), at_asset_get_index("asset_get_index");
game::Global at_multiplayer("multiplayer_n_jogadores");
// Both names are bound to the tables' own globals through the table index, so a Swap on them
// changes what the game's getters read and not a copy kept by the test.
const game::Global &at_personagens = *gc::g_tables[gc::personagens_jogaveis], &at_gerais = *gc::g_tables[gc::benzedeira];

// The helpers shared by the suites below fall in two groups. Error, Json, Text and Show turn calls
// and values into strings that can be compared, and Swap, Push and List reach into the globals the
// engine reads. Writing through Push alone changes no getter's answer; the accumulator's update
// for that slot has to follow.
class AttributeEngine : public GameFixture {
protected:
    // The script error a call raises ("" when none).
    static std::string Error(CompiledScriptFn fn, std::initializer_list<Arg> args = {})
    {
        // The call's result is dropped, since this helper answers just whether a script error came
        // out and with what text. An empty answer therefore means success, and tests compare it
        // with "" to state that.
        try {
            Fn(fn, args);
        } catch (KZVXLException& e) {
            // The text is looked up by name on the thrown object. A thrown object without that
            // variable gives "<no message>" and not "", so a raised error cannot be mistaken for a
            // call that went through.
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return "";
    }
    // Tables and records are parsed by the runtime's own json_parse, so the tests feed the engine
    // the same kind of nested arrays that scripts handle.
    static RValue Json(const std::string& text) { return Call(at_json_parse, {text.c_str()}); }
    // The conversion goes through the runtime's string built-in, not through printf, so an
    // expected text made with this follows the runtime's number format.
    static std::string Text(const RValue& v) { return game::Text(Call(at_string, {v})); }
    // A value as one line: arrays in brackets, numbers by %.17g.
    static std::string Show(const RValue& v)
    {
        // Arrays are walked recursively, so a nested value such as [1,[2,3]] comes out as
        // "[1,[2,3]]" and a whole structure can be compared in one expectation.
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            for (int32_t i = 0; i < game::LengthOf(v); ++i) out += (i ? "," : "") + Show(game::ElementOf(v, i));
            return out + "]";
        }
        // Strings are given without quotes, so the text "5" and the number 5 look alike here.
        // Strings and undefined must be sorted out before the last step, which reads the value as
        // a number.
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        if (RValue_Kind(&v) == VALUE_UNDEFINED) return "undefined";
        char buffer[32];
        // Seventeen significant digits tell any two different doubles apart, while whole numbers
        // print without a decimal point: 16 gives "16", which is why results can be compared with
        // std::to_string of an integer.
        std::snprintf(buffer, sizeof buffer, "%.17g", game::Real(v));
        return buffer;
    }
    // Puts a made-up value in a global for one test, the old one back afterwards.
    struct Swap {
        const game::Global& var;
        RValue saved;
        // The old value is read in the member initialiser, before the constructor's body
        // overwrites the global. The struct keeps a reference to the global, which has to outlive
        // it. Several swaps of one global in the same scope unwind in reverse order, so the value
        // from before the first one is what remains.
        Swap(const game::Global& g, const Arg& value) : var(g), saved(game::GetGlobal(g)) { game::SetGlobal(g, value); }
        ~Swap() { game::SetGlobal(var, saved); }
    };

    // A writer's switch-on: the list started when it is not one yet, then [source, value] appended.
    static void Push(int instance, int32_t slot, int32_t half, int32_t id, const Arg& source, const Arg& value)
    {
        // The path is accumulator, player slot, half (0 for day, 1 for night), then attribute
        // identifier. The nested arrays fetched here are the global's own, not copies: the
        // array_set and array_push calls below change what the engine's next update reads.
        RValue halfLists = game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_lists[instance]), slot), half);
        RValue list = game::ElementOf(halfLists, id);
        // After a reset an identifier has no list until its first record arrives. The new list
        // must be stored back in the half's array, otherwise the push would go to an array nobody
        // else holds.
        if (RValue_Kind(&list) != VALUE_ARRAY) {
            list = Call(at_array_create, {0});
            Call(at_array_set, {halfLists, id, list});
        }
        // The order inside a record matters: the source goes to index 0 and the value to index 1,
        // and it is index 1 that an update folds.
        RValue record = Call(at_array_create, {2});
        Call(at_array_set, {record, 0, source});
        Call(at_array_set, {record, 1, value});
        Call(at_array_push, {list, record});
    }
    static RValue List(int instance, int32_t slot, int32_t half, int32_t id)
    {
        // This hands back the stored entry itself, so a test can count the records in it or delete
        // from it in place. Before the first record the entry is not an array yet.
        return game::ElementOf(game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_lists[instance]), slot), half), id);
    }
};

// ---- The label converter's identifiers and the fold of each ----

TEST_F(AttributeEngine, TheTwentySevenLabelsGiveTheirIdentifiersAndFolds)
{
    // The position in this array is the expected identifier, so the order must not change. The
    // bytes are UTF-8 escapes. Two literals are split, as in "\xC3\xB5" "es", because a hex escape
    // swallows every hex digit that follows it, and the letters e and a are hex digits.
    const char* const labels[game::ATRIBUTO_COUNT] = {
        "N\xC3\x83O SE APLICA", "Vida m\xC3\xA1xima (TIKO/ZARO)", "Cura (TIKO/ZARO)", "Armadura (TIKO/ZARO)",
        "Recarga das armas (TIKO/ZARO)", "Dano das armas (TIKO/ZARO)", "N\xC3\xBAmero de proj\xC3\xA9teis (TIKO/ZARO)",
        "Velocidade dos proj\xC3\xA9teis (TIKO/ZARO)", "Dura\xC3\xA7\xC3\xA3o da armas (TIKO/ZARO)",
        "Frequ\xC3\xAAncia de cr\xC3\xADticos (TIKO/ZARO)", "\xC3\x81rea dos ataques (TIKO/ZARO)",
        "Velocidade de Movimento (TIKO/ZARO)", "\xC3\x81rea de coleta (TIKO/ZARO)",
        "Ganho de Pontos de Ben\xC3\xA7\xC3\xA3o (GERAL/TIKO/ZARO)", "N\xC3\xBAmero de ressurrei\xC3\xA7\xC3\xB5" "es (GERAL/TIKO/ZARO)",
        "Sorte (GERAL/TIKO/ZARO)", "Ganho de R\xC3\xA9is (GERAL)", "Re-rolls (GERAL)", "Banimentos (GERAL)",
        "Cartas do Calango (GERAL)", "Cartas da Cartomante (GERAL)", "Cartas ganhas no planejamento (GERAL)",
        "Max. de cartas na m\xC3\xA3o (GERAL)", "N\xC3\xBAmero de Armas (GERAL)", "N\xC3\xBAmero de Itens Passivos (GERAL)",
        "N\xC3\xBAmero de Mod. Bons [Gra\xC3\xA7" "as] (GERAL)", "N\xC3\xBAmero de Mod. Ruins [Pragas] (GERAL)"};
    // S: summed from 0, P: multiplied from 1, -: never folded.
    const char folds[] = "-SSSPPSPPSPPPPSPPSS-SSSSSSS";
    // For identifier 5 the label "Dano das armas (TIKO/ZARO)" must convert to 5 and the fold must
    // be P. Identifiers 0 and 19 are the two marked with a dash.
    for (int id = 0; id < game::ATRIBUTO_COUNT; ++id) {
        EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_atributo, {labels[id]})), std::to_string(id)) << labels[id];
        const game::Fold fold = game::Atributo_Fold(id);
        EXPECT_EQ(fold == game::Fold::Sum ? 'S' : fold == game::Fold::Product ? 'P' : '-', folds[id]) << id;
    }
    // An empty label is not the same as the label for "does not apply": that one converts to 0,
    // this one gives undefined.
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_atributo, {""})), "undefined");
}

// ---- The accumulators: one behaviour, three instances ----

struct AccumulatorCase {
    // The name becomes the end of the generated test's name, so it has to stay within letters,
    // digits and underscores.
    const char* name;
    // This is the index into ga::g_lists. It must belong to the same accumulator as the four
    // functions, because Add writes through the index while update and get go through the
    // functions.
    int instance;
    // The order of use is start, then reset, then any number of records each followed by an update
    // of their slot, then get.
    CompiledScriptFn start, reset, update, get;
};

// One set of tests runs against all three accumulators, which are expected to differ in nothing
// but their lists and functions. Each test begins with the start function alone, so a test that
// needs neutral values or usable lists calls reset itself.
class Accumulator : public AttributeEngine, public ::testing::WithParamInterface<AccumulatorCase> {
protected:
    // The instance as its script file's body leaves it: nothing folded yet, no list started.
    void SetUp() override { Fn(GetParam().start); }
    // The period is passed as an Arg and not as text, because some tests hand over undefined or a
    // number in its place.
    double Get(int32_t slot, const Arg& period, int32_t id) { return Real(GetParam().get, {slot, period, id}); }
    // This recomputes one slot, for both halves and all identifiers. Records added to other slots
    // stay without effect until those are updated too.
    void Update(int32_t slot) { Fn(GetParam().update, {slot}); }
    void Add(int32_t slot, int32_t half, int32_t id, const Arg& source, double value)
    {
        Push(GetParam().instance, slot, half, id, source, value);
    }
};

// Before the first reset a get returns -314 for all 4 slots, both halves and 27 identifiers. After
// a reset the folded identifiers hold the neutral value of their fold, and the two unfolded ones
// still return -314.
TEST_P(Accumulator, StartResetAndTheNeutralValues)
{
    for (int32_t slot = 0; slot < 4; ++slot)
        for (const char* period : {"Dia", "Noite"})
            for (int32_t id = 0; id < game::ATRIBUTO_COUNT; ++id) ASSERT_EQ(Get(slot, period, id), -314);
    // A record on 0 or 19 stays in its list and changes nothing.
    Fn(GetParam().reset);
    // These two records go to slot 2 by night, on the identifiers without a fold. The update must
    // step over them without failing and without writing a value.
    Add(2, 1, 0, "a", 5);
    Add(2, 1, 19, "a", 5);
    Update(2);
    for (int32_t slot = 0; slot < 4; ++slot)
        for (const char* period : {"Dia", "Noite"})
            for (int32_t id = 0; id < game::ATRIBUTO_COUNT; ++id) {
                // Zero leaves a sum unchanged and one leaves a product unchanged, so a slot
                // without records adds nothing to a final value that combines several
                // accumulators.
                const game::Fold fold = game::Atributo_Fold(id);
                EXPECT_EQ(Get(slot, period, id), fold == game::Fold::Sum ? 0 : fold == game::Fold::Product ? 1 : -314)
                    << slot << period << id;
            }
    // The record was ignored by the fold but not removed from its list.
    EXPECT_EQ(game::LengthOf(List(GetParam().instance, 2, 1, 19)), 1);
}

// The test separates the three axes one at a time: a record must show up in its own slot, its own
// half and its own identifier, and nowhere else.
TEST_P(Accumulator, FoldsPerSlotHalfAndIdentifier)
{
    Fn(GetParam().reset);
    Add(0, 0, game::ATRIBUTO_VIDA_MAXIMA, "a", 5);
    Update(0);
    EXPECT_EQ(Get(0, "Dia", game::ATRIBUTO_VIDA_MAXIMA), 5);
    EXPECT_EQ(Get(0, "Noite", game::ATRIBUTO_VIDA_MAXIMA), 0);
    // Only the exact text "Noite" reads the night half.
    for (const Arg& period : {Arg(""), Arg(RValue()), Arg(1), Arg("noite")}) EXPECT_EQ(Get(0, period, game::ATRIBUTO_VIDA_MAXIMA), 5);

    // The values 1.1 and 1.2 are compared exactly below, so the update has to multiply from 1 in
    // the order of the records.
    Add(1, 0, game::ATRIBUTO_DANO, "a", 1.1);
    Add(1, 0, game::ATRIBUTO_DANO, "b", 1.2);
    // The same pair, 2 and 3, is put on a summed identifier and on a multiplied one: 2 + 3 gives 5
    // and 2 * 3 gives 6, so using the wrong fold cannot pass.
    Add(1, 1, game::ATRIBUTO_VIDA_MAXIMA, "a", 2);
    Add(1, 1, game::ATRIBUTO_VIDA_MAXIMA, "b", 3);
    Add(1, 1, game::ATRIBUTO_RECARGA, "a", 2);
    Add(1, 1, game::ATRIBUTO_RECARGA, "b", 3);
    // The same source and value twice counts twice.
    Add(1, 0, game::ATRIBUTO_BANIMENTOS, "c", 1);
    Add(1, 0, game::ATRIBUTO_BANIMENTOS, "c", 1);
    Add(0, 0, game::ATRIBUTO_VIDA_MAXIMA, "b", 100);  // slot 0 not updated: it keeps its 5
    EXPECT_EQ(Get(1, "Dia", game::ATRIBUTO_DANO), 1);  // nothing folds before an update
    // This one call folds everything added to slot 1 since the reset, day and night together. The
    // extra 100 waiting in slot 0 must not be picked up by it.
    Update(1);
    EXPECT_EQ(Get(1, "Dia", game::ATRIBUTO_DANO), 1.1 * 1.2);
    EXPECT_EQ(Get(1, "Noite", game::ATRIBUTO_VIDA_MAXIMA), 5);
    EXPECT_EQ(Get(1, "Noite", game::ATRIBUTO_RECARGA), 6);
    EXPECT_EQ(Get(1, "Dia", game::ATRIBUTO_BANIMENTOS), 2);
    EXPECT_EQ(Get(0, "Dia", game::ATRIBUTO_VIDA_MAXIMA), 5);
    for (int32_t slot : {2, 3}) EXPECT_EQ(Get(slot, "Noite", game::ATRIBUTO_VIDA_MAXIMA), 0);

    // Taking the last records out leaves empty lists and the neutral values.
    for (int32_t id : {int32_t(game::ATRIBUTO_RECARGA), int32_t(game::ATRIBUTO_VIDA_MAXIMA)}) {
        // The delete starts at index 0 and takes two records, which is all the list holds. It
        // works on the stored list itself, so the update that follows folds an empty one.
        Call(at_array_delete, {List(GetParam().instance, 1, 1, id), 0, 2});
        Update(1);
        EXPECT_EQ(Get(1, "Noite", id), game::Atributo_Fold(id) == game::Fold::Sum ? 0 : 1);
        // The emptied list stays an array, so a later Push appends to it and does not start a new
        // one.
        EXPECT_EQ(Show(List(GetParam().instance, 1, 1, id)), "[]");
    }
    // A reset recomputes every slot.
    Fn(GetParam().reset);
    // Slot 0 still had 5 and 100 in its list, the second never folded. Getting 0 here shows that a
    // reset discards the records as well as the computed values; keeping them would give 105.
    EXPECT_EQ(Get(0, "Dia", game::ATRIBUTO_VIDA_MAXIMA), 0);
    EXPECT_EQ(Get(1, "Dia", game::ATRIBUTO_DANO), 1);
}

// The engine does no checking of its own that scripts could notice: a bad argument surfaces as the
// runtime's usual message, and the exact texts are part of the behaviour kept here.
TEST_P(Accumulator, BadSlotsAndRecordsAreTheRuntimesErrors)
{
    Fn(GetParam().reset);
    // There are four slots, 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(Error(GetParam().update, {4}), "index out of bounds request 4 maximum size is 4");
    EXPECT_EQ(Error(GetParam().update, {}), "I32 argument is undefined");
    // A negative slot is an error and does not count from the end of the array.
    EXPECT_EQ(Error(GetParam().get, {-1, "Dia", 1}), "index out of bounds request -1 maximum size is 4");
    EXPECT_EQ(Error(GetParam().get, {0, "Dia"}), "I32 argument is undefined");
    // The undefined period is accepted and reads the day half, so the error comes from the
    // identifier alone: 0 to 26 exist and 27 does not.
    EXPECT_EQ(Error(GetParam().get, {0, RValue(), 27}), "index out of bounds request 27 maximum size is 27");
    // The list of identifier 2 in slot 3 is replaced by [7]. Its one record is a plain number, so
    // the update fails when it tries to index it.
    Call(at_array_set, {game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_lists[GetParam().instance]), 3), 0), 2,
                        Json("[7]")});
    EXPECT_EQ(Error(GetParam().update, {3}), "trying to index variable that is not an array");
    // Here the record is an array but holds only its source. The value would be at index 1, and
    // the array's size is 1.
    Call(at_array_set, {game::ElementOf(game::ElementOf(game::GetGlobal(*ga::g_lists[GetParam().instance]), 3), 0), 2,
                        Json("[[\"a\"]]")});
    EXPECT_EQ(Error(GetParam().update, {3}), "index out of bounds request 1 maximum size is 1");
}

// A new accumulator gets the whole behaviour checked by adding one entry here. The lambda names
// each run after its case and not by its number.
INSTANTIATE_TEST_SUITE_P(
    Instances, Accumulator,
    ::testing::Values(AccumulatorCase{"itens", ga::itens, &game::global_scr_item_atributos, &game::itens_atributos_reset,
                                      &game::itens_atributos_valor_final_update, &game::itens_atributos_get},
                      AccumulatorCase{"efeitos_temp", ga::efeitos_temp, &game::global_scr_efeitos_temp_atributos,
                                      &game::efeitos_temp_atributos_reset, &game::efeitos_temp_atributos_valor_final_update,
                                      &game::efeitos_temp_atributos_get},
                      AccumulatorCase{"modificadores", ga::modificadores, &game::global_scr_modificador_atributos,
                                      &game::modificadores_atributos_reset,
                                      &game::modificadores_atributos_valor_final_update, &game::modificadores_atributos_get}),
    [](const ::testing::TestParamInfo<AccumulatorCase>& info) { return std::string(info.param.name); });

// ---- The final values ----

// One character (day base life 100, night 200) whose blessings hold one value per identifier at
// level 0, and general blessings 0 to 12 worth 1, 1.1, 1.2, 1.3, then 2 to 10.
class FinalValues : public AttributeEngine {
protected:
    static std::string Entry(double value)
    {
        // Five leading fields come first, the current level among them at index 0, then one pair
        // per level starting at index 5. With level 0 selected the value is read from [5][1].
        // Entry(20) thus gives 20 at level 0, and the later levels hold -314.
        return "[0,true,\"t\",\"d\",\"s\",[1," + Number(value) + "],[1,-314],[1,-314],[1,-314],[1,-314],[0,-314]]";
    }
    static std::string Number(double d)
    {
        char buffer[32];
        // Seventeen digits bring the same double back after the trip through JSON text, which the
        // exact comparisons further down depend on.
        std::snprintf(buffer, sizeof buffer, "%.17g", d);
        return buffer;
    }
    static std::string Block(const char* label, const double (&values)[13])
    {
        // The form's label takes index 0, so the record of identifier n sits at index n. The
        // element values[0] is never used.
        std::string out = std::string("[\"") + label + "\"";
        for (int id = 1; id <= 12; ++id) out += "," + Entry(values[id]);
        return out + "]";
    }
    // These are indexed by attribute identifier: kDay[5] = 1.1 is the damage factor by day and
    // kDay[9] = 0.05 the critical chance. The values differ enough that reading a neighbouring
    // identifier shows up in the result for most of them.
    static constexpr double kDay[13] = {0, 20, 1, 0.1, 0.8, 1.1, 1, 1.2, 1.3, 0.05, 1.4, 1.05, 1.5};
    // Apart from the 7 for life, the night values are neutral: 0 where the fold is a sum and 1
    // where it is a product. A result by night therefore shows at once whether a day value has
    // slipped in.
    static constexpr double kNight[13] = {0, 7, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1};
    // Unlike the two arrays above, this one is indexed by the general blessing's own position and
    // not by attribute identifier: position 0 feeds the general resurrections, 1 luck, 2 blessing
    // points, 3 réis, and 4 the rerolls.
    static constexpr double kGeneral[13] = {1, 1.1, 1.2, 1.3, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    void SetUp() override
    {
        // The row must come to 49 columns. The day life of 100 lands in column 4 and the night
        // life of 200 in column 17, with zeros between and after them up to column 29, an empty
        // array in column 30 and empty texts in 31 to 48.
        std::string row = "[\"PE000\",\"n\",\"d\",\"n\",100";
        for (int c = 5; c < 17; ++c) row += ",0";
        row += ",200";
        for (int c = 18; c < 30; ++c) row += ",0";
        row += ",[]";
        for (int c = 31; c < 49; ++c) row += ",\"\"";
        // The first closing bracket ends the row and the second the table. The swaps are held by
        // pointer because they have to live from SetUp to TearDown, longer than this function's
        // scope.
        m_table = std::make_unique<Swap>(at_personagens, Json("[" + row + "]]"));
        std::string general = "[";
        for (int i = 0; i < 13; ++i) general += (i ? "," : "") + Entry(kGeneral[i]);
        m_general = std::make_unique<Swap>(at_gerais, Json(general + "]"));
        // Difficulty 1 has a life factor of 1, so it does not show in the results until a test
        // picks another one.
        m_difficulty = std::make_unique<Swap>(game::dificuldade_atual, 1);
        m_players = std::make_unique<Swap>(at_multiplayer, 1);
        // The accumulators are globals that outlast a test and have no Swap. Resetting them here
        // is what keeps the records of one test out of the next.
        for (CompiledScriptFn reset : {&game::itens_atributos_reset, &game::efeitos_temp_atributos_reset, &game::modificadores_atributos_reset})
            Fn(reset);

        // Real instances are created because the functions take instance ids and read fields from
        // them by name. Every field the formulas need is then set by hand, so the expected numbers
        // follow from this list alone.
        m_player = int32_t(CallReal(at_instance_create_depth, {0, 0, 0, int(game::objects::obj_player_peleja)}));
        const std::pair<const char*, Arg> player[] = {
            {"personagem_id", "PE000"}, {"player_n", 0}, {"periodo_do_dia", "Dia"},
            {"atributos_benzedeira", Json("[" + Block("Dia", kDay) + "," + Block("Noite", kNight) + "]")},
            {"cura_base", 3}, {"armadura_base", 0.25}, {"velocidade_base", 400},
            {"recarga_ataque_mult_bonus_personagem", 0.9}, {"pontos_de_bencao_mult_bonus_personagem", 1.0},
            {"dano_mult_bonus_personagem", 1.5}, {"numero_projeteis_bonus_personagem", 1},
            {"velocidade_projeteis_mult_bonus_personagem", 1.25}, {"duracao_armas_mult_bonus_personagem", 1.1},
            {"chance_critico_bonus_personagem", 0.05}, {"area_ataques_mult_bonus_personagem", 1.2},
            {"area_de_coleta_mult_bonus_personagem", 1.3}};
        for (const auto& [name, value] : player) SetField(m_player, name, value);
        // The weapon carries the bases and the player the character's bonuses. A weapon damage of
        // 10 with the bonus 1.5 and the day blessing 1.1 gives 16.5.
        m_weapon = int32_t(CallReal(at_instance_create_depth, {0, 0, 0, int(game::objects::obj_arma)}));
        const std::pair<const char*, double> weapon[] = {
            {"atributos_dano", 10}, {"atributos_especial_dano", 40}, {"atributos_projeteis", 2},
            {"atributos_velocidade_projeteis", 500}, {"atributos_duracao", 0.5}, {"atributos_especial_duracao", 2},
            {"atributos_critico", 0.1}, {"atributos_area", 1}};
        for (const auto& [name, value] : weapon) SetField(m_weapon, name, value);
    }
    void TearDown() override
    {
        for (int32_t id : {m_player, m_weapon}) Call(at_instance_destroy, {id});
        // Releasing a Swap runs its destructor, which puts the global back. The four hold
        // different globals, so their order among themselves is free.
        m_table.reset();
        m_general.reset();
        m_difficulty.reset();
        m_players.reset();
    }
    // Sets a field on an instance by the field's name, as a unit's inst.name = value.
    static void SetField(int32_t instance, const char* name, const Arg& value)
    {
        // The search compares names one by one. A name missing from kFieldNames makes the test
        // fail, but FAIL leaves only this helper, so the calling test goes on with the field
        // unset.
        static std::vector<std::unique_ptr<game::Variable>>& fields = Fields();
        for (const auto& f : fields)
            if (std::string(f->ref.name) == name) return game::SetOn(instance, *f, value);
        FAIL() << "no reference for " << name;
    }
    // The definition comes after the class because it returns a variable that is built from the
    // list of names below.
    static std::vector<std::unique_ptr<game::Variable>>& Fields();

    int32_t m_player = -4, m_weapon = -4;
    std::unique_ptr<Swap> m_table, m_general, m_difficulty, m_players;
};

// The references are made before the game links, as every unit's are.
const char* const kFieldNames[] = {
    "personagem_id", "player_n", "periodo_do_dia", "atributos_benzedeira", "cura_base", "armadura_base", "velocidade_base",
    "recarga_ataque_mult_bonus_personagem", "pontos_de_bencao_mult_bonus_personagem", "dano_mult_bonus_personagem",
    "numero_projeteis_bonus_personagem", "velocidade_projeteis_mult_bonus_personagem", "duracao_armas_mult_bonus_personagem",
    "chance_critico_bonus_personagem", "area_ataques_mult_bonus_personagem", "area_de_coleta_mult_bonus_personagem",
    "atributos_dano", "atributos_especial_dano", "atributos_projeteis", "atributos_velocidade_projeteis", "atributos_duracao",
    "atributos_especial_duracao", "atributos_critico", "atributos_area"};
// This must run once: each call would append all the names again to the same static vector. The
// list of names is constant data, so it is ready before this runs during static initialisation.
std::vector<std::unique_ptr<game::Variable>>& MakeFields()
{
    static std::vector<std::unique_ptr<game::Variable>> fields;
    for (const char* name : kFieldNames) fields.push_back(std::make_unique<game::Variable>(name));
    return fields;
}
// The initialiser of this reference is the single call to MakeFields, and it runs before main. The
// order of the names counts too, since index 3 is used further down for the player's blessing
// data.
std::vector<std::unique_ptr<game::Variable>>& g_attributeFields = MakeFields();
std::vector<std::unique_ptr<game::Variable>>& FinalValues::Fields() { return g_attributeFields; }

// With all accumulators neutral, each expected value is built from the instance's fields, the
// character's bonuses and the blessings. The functions are called twice, directly and through the
// script global bound to them, and both ways must agree.
TEST_F(FinalValues, EveryFunctionCombinesItsOwnSourcesInItsTableOrder)
{
    const int32_t p = m_player, w = m_weapon;
    using game::Arg;
    struct Case {
        CompiledScriptFn fn;
        std::vector<Arg> args;
        double expected;
    };
    // The entries must follow the order of KZ_ATTRIBUTE_FINAL_VALUES, as names[i] is paired with
    // cases[i]. The products are written in the order of their sources. The collection area starts
    // from a 300 that comes from no field set in SetUp: 300 * 1.3 * 1.5 = 585.
    const Case cases[] = {
        {&game::atributo_get_valor_final_vida_maxima, {p}, (100.0 + 20) * 1.0},
        {&game::atributo_get_valor_final_cura, {p}, 3.0 + 1},
        {&game::atributo_get_valor_final_armadura, {p}, 0.25 + 0.1},
        {&game::atributo_get_valor_final_de_recarga_arma_aceleracao, {p}, 0.9 * 0.8},
        {&game::atributo_get_valor_final_de_dano_da_arma, {p, w}, 10 * 1.5 * 1.1},
        {&game::atributo_get_valor_final_de_dano_especial_da_arma, {p, w}, 40 * 1.5 * 1.1},
        {&game::atributo_get_valor_final_de_numero_de_projeteis, {p, w}, 2.0 + 1 + 1},
        {&game::atributo_get_valor_final_de_velocidade_dos_projeteis, {p, w}, 500 * 1.25 * 1.2},
        {&game::atributo_get_valor_final_de_duracao_das_armas, {p, w}, 0.5 * 1.1 * 1.3},
        {&game::atributo_get_valor_final_de_duracao_dano_especial_das_armas, {p, w}, 2 * 1.1 * 1.3},
        {&game::atributo_get_valor_final_de_frequencia_de_criticos, {p, w}, 0.1 + 0.05 + 0.05},
        {&game::atributo_get_valor_final_de_area_dos_ataques, {p, w}, 1 * 1.2 * 1.4},
        {&game::atributo_get_valor_final_de_velocidade_de_movimento, {p}, 400 * 1.05},
        {&game::atributo_get_valor_final_de_area_de_coleta, {p}, 300 * 1.3 * 1.5},
        {&game::atributo_get_valor_final_de_ganho_de_pontos_de_bencao, {p}, 1.0 * 1.2},
        {&game::atributo_get_valor_final_de_ganho_de_reis, {p}, 1.3},
        {&game::atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem, {p}, 0},
        {&game::atributo_get_valor_final_de_numero_max_ressureicoes_geral, {}, 1},
        {&game::atributo_get_valor_final_de_sorte_extra_do_personagem, {p}, 1.1},
        {&game::atributo_get_valor_final_de_sorte_geral, {}, 1.1},
        {&game::atributo_get_valor_final_de_rerolls_max, {0}, 2},
        {&game::atributo_get_valor_final_de_banimentos_max, {0}, 3},
        {&game::atributo_get_valor_final_de_cartas_ofertadas_no_calango, {}, 4},
        {&game::atributo_get_valor_final_de_cartas_ofertadas_na_cartomante, {p}, 5},
        {&game::atributo_get_valor_final_de_cartas_ganhas_no_planejamento, {0}, 6},
        {&game::atributo_get_valor_final_de_numero_max_cartas_na_mao, {0}, 7},
        {&game::atributo_get_valor_final_de_numero_max_armas_equipadas, {0}, 8},
        {&game::atributo_get_valor_final_de_numero_max_itens_equipadas, {0}, 9},
        {&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, {0}, 10},
        {&game::atributo_get_valor_final_de_numero_max_mod_ruins_equipadas, {0}, 10},
    };
    // The script file binds each to the global of its name: the method gives the same value.
    const char* const names[] = {
#define KZ_TEST_FINAL_VALUE_NAME(fn) #fn,
        KZ_ATTRIBUTE_FINAL_VALUES(KZ_TEST_FINAL_VALUE_NAME)
#undef KZ_TEST_FINAL_VALUE_NAME
    };
    // This catches an entry missing on either side. Two entries in swapped places are caught by
    // the comparison of the bound method with the direct call, as long as the two functions give
    // different values.
    ASSERT_EQ(std::size(cases), std::size(names));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RValue result, bound;
        std::vector<RValue*> args;
        // Compiled script functions take an array of pointers to mutable values. The pointers lead
        // into the case's own arguments, which stay alive for both calls.
        for (const Arg& a : c.args) args.push_back(const_cast<RValue*>(&a.v));
        c.fn(Self(), nullptr, result, int(args.size()), args.data());
        EXPECT_DOUBLE_EQ(game::Real(result), c.expected) << names[i];
        // The global is looked up by the function's name at run time, and the value found there is
        // what a script would call.
        RValue method = game::GetGlobal(game::Global(names[i]));
        VM_CallMethod(Self(), nullptr, &bound, int(args.size()), &method, args.data());
        // Both ways run the same computation on the same state, so they must match exactly,
        // whereas the expected value above allows a few units in the last place.
        EXPECT_EQ(game::Real(bound), game::Real(result)) << names[i];
    }
    // The functions without arguments ignore any they are given.
    for (CompiledScriptFn fn : {&game::atributo_get_valor_final_de_numero_max_ressureicoes_geral, &game::atributo_get_valor_final_de_sorte_geral,
                                &game::atributo_get_valor_final_de_cartas_ofertadas_no_calango})
        EXPECT_EQ(Real(fn, {p, "Noite", 3}), Real(fn));
}

TEST_F(FinalValues, MaximumLifeByFormAndDifficulty)
{
    // Difficulty 3 has the life factor 0.8. The global is set directly here, and the swap made in
    // SetUp restores the loaded value afterwards.
    game::SetGlobal(game::dificuldade_atual, 3);
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_vida_maxima, {m_player, true}), (100.0 + 20) * 0.8);  // 96
    // The item's 30 goes to the day half of slot 0. With true as the second argument the result
    // stays 96, so that form leaves the accumulators out.
    Push(ga::itens, 0, 0, game::ATRIBUTO_VIDA_MAXIMA, "IT000", 30);
    Fn(&game::itens_atributos_valor_final_update, {0});
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_vida_maxima, {m_player, true}), 96);
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_vida_maxima, {m_player}), (100.0 + 20 + 30) * 0.8);  // 120
    // A period that is neither "Dia" nor "Noite": the night base and blessing, the day accumulators.
    SetField(m_player, "periodo_do_dia", "Tarde");
    // An undefined second argument counts as not given, so the item is included: (200 + 7 + 30) *
    // 0.8 = 189.6.
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_vida_maxima, {m_player, RValue()}), (200.0 + 7 + 30) * 0.8);
    SetField(m_player, "periodo_do_dia", "Noite");
    // The item's record is in the day half, so it drops out by night: 207 * 0.8 = 165.6. The
    // damage on the next line loses its day blessing of 1.1 in the same way and is 15.
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_vida_maxima, {m_player}), (200.0 + 7) * 0.8);
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_de_dano_da_arma, {m_player, m_weapon}), 10 * 1.5);

    // The effects table has four rows, so 4 is the first difficulty past its end.
    game::SetGlobal(game::dificuldade_atual, 4);
    EXPECT_EQ(Error(&game::atributo_get_valor_final_vida_maxima, {m_player}), "index out of bounds request 4 maximum size is 4");
    // The life factor is in column 2 of a row. With a single row of two columns and difficulty 0
    // the row is found and the column is not, which gives the same kind of message for a different
    // index.
    Swap shortRows(game::dificuldades_efeitos, Json("[[1,1]]"));
    game::SetGlobal(game::dificuldade_atual, 0);
    EXPECT_EQ(Error(&game::atributo_get_valor_final_vida_maxima, {m_player}), "index out of bounds request 2 maximum size is 2");
}

// Armour is held between 0 and 0.9, the critical chance between 0 and 1, and the projectile count
// has a lower bound of 1. The limits apply to the finished sum and not to its parts.
TEST_F(FinalValues, FinalStepsClampAndFloorOnlyWhereTheyApply)
{
    const int32_t p = m_player, w = m_weapon;
    // Each case: the base field set so that the whole sum is the given one.
    struct Case {
        const char* field;
        int32_t holder;
        double base;
        CompiledScriptFn fn;
        double expected;
    };
    // For the second case the base is 1.2, the blessing adds 0.1, and the sum of 1.3 is cut to
    // 0.9. For the projectiles 0.5 - 2 plus the bonus 1 and the blessing 1 gives 0.5, raised to 1,
    // while a sum of 2.5 stays 2.5 and is not rounded. The last case shows that speed has no upper
    // limit.
    const Case cases[] = {
        {"armadura_base", p, -0.2 - 0.1, &game::atributo_get_valor_final_armadura, 0},
        {"armadura_base", p, 1.3 - 0.1, &game::atributo_get_valor_final_armadura, 0.9},
        {"atributos_critico", w, 1.4 - 0.1, &game::atributo_get_valor_final_de_frequencia_de_criticos, 1},
        {"atributos_critico", w, -1, &game::atributo_get_valor_final_de_frequencia_de_criticos, 0},
        {"atributos_projeteis", w, 0.5 - 2, &game::atributo_get_valor_final_de_numero_de_projeteis, 1},
        {"atributos_projeteis", w, 2.5 - 2, &game::atributo_get_valor_final_de_numero_de_projeteis, 2.5},
        {"atributos_velocidade_projeteis", w, 1e6, &game::atributo_get_valor_final_de_velocidade_dos_projeteis, 1e6 * 1.25 * 1.2},
    };
    // Changes stay on the instances from one case to the next. That does no harm, because every
    // case sets the base that its own function reads.
    for (const Case& c : cases) {
        SetField(c.holder, c.field, c.base);
        EXPECT_NEAR(Real(c.fn, {p, w}), c.expected, 1e-12) << c.field << " " << c.base;
    }
    // A sum that is no number passes through both steps, as through the built-ins clamp and max.
    SetField(p, "armadura_base", std::nan(""));
    EXPECT_TRUE(std::isnan(Real(&game::atributo_get_valor_final_armadura, {p})));
    SetField(w, "atributos_projeteis", std::nan(""));
    EXPECT_TRUE(std::isnan(Real(&game::atributo_get_valor_final_de_numero_de_projeteis, {p, w})));
    // The effect alone brings the sum to -1, which is answered as 0. When the item's 3 is added
    // the answer is 2 and not 3, so the lower bound is applied after everything is summed.
    Push(ga::efeitos_temp, 0, 0, game::ATRIBUTO_RESSURREICOES, "ET000", -1);
    Fn(&game::efeitos_temp_atributos_valor_final_update, {0});
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem, {p}), 0);
    Push(ga::itens, 0, 0, game::ATRIBUTO_RESSURREICOES, "IT000", 3);
    Fn(&game::itens_atributos_valor_final_update, {0});
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem, {p}), 2);
}

TEST_F(FinalValues, SlotCountsTakeBothHalvesAndReisAveragesTheLocalPlayers)
{
    // A modifier adding a reroll by night counts while the player is in its day form.
    Push(ga::modificadores, 0, 1, game::ATRIBUTO_REROLLS, "MO000", 1);
    Push(ga::itens, 0, 0, game::ATRIBUTO_REROLLS, "IT000", 2);
    Fn(&game::modificadores_atributos_valor_final_update, {0});
    Fn(&game::itens_atributos_valor_final_update, {0});
    // The general blessing gives 2, the item by day 2 and the modifier by night 1, so the maximum
    // is 5. Counts of this kind must not change when the player changes form.
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_rerolls_max, {0}), 2 + 2 + 1);
    // Slot 1 has no records, so just the general blessing's 2 is left.
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_rerolls_max, {1}), 2);
    // The good and the bad modifiers share the last general blessing, so without records of their
    // own the two limits are equal.
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, {0}),
              Real(&game::atributo_get_valor_final_de_numero_max_mod_ruins_equipadas, {0}));

    // Réis: slot 0 has x1.2 from an item by day and x0.5 from an effect by night, slot 1 x1.6 by day.
    Push(ga::itens, 0, 0, game::ATRIBUTO_REIS, "IT000", 1.2);
    Push(ga::efeitos_temp, 0, 1, game::ATRIBUTO_REIS, "ET000", 0.5);
    Push(ga::itens, 1, 0, game::ATRIBUTO_REIS, "IT001", 1.6);
    // Both accumulators are updated for both slots, since a record takes effect only through the
    // update of its own slot.
    for (int32_t slot : {0, 1}) {
        Fn(&game::itens_atributos_valor_final_update, {slot});
        Fn(&game::efeitos_temp_atributos_valor_final_update, {slot});
    }
    const double h = 1.3;
    // The general factor is multiplied by six averages, one per accumulator and half. One player
    // gives 1.3 * 1.2 * 0.5 = 0.78. Two give 1.3 * 1.4 * 0.75 = 1.365, the averages being taken
    // before the product. With 1.5 players just slot 0 is summed, but the division still uses 1.5,
    // in all six factors.
    const std::pair<double, double> players[] = {
        {1, h * 1.2 * 1 * 1 * 0.5 * 1 * 1},
        {2, h * ((1.2 + 1.6) / 2) * 1 * 1 * ((0.5 + 1) / 2) * 1 * 1},
        {0, h * 1.2 * 1 * 1 * 0.5 * 1 * 1},  // no local player counts as one: never 0 / 0
        {1.5, h * (1.2 / 1.5) * (1 / 1.5) * (1 / 1.5) * (0.5 / 1.5) * (1 / 1.5) * (1 / 1.5)},
    };
    for (const auto& [n, expected] : players) {
        game::SetGlobal(at_multiplayer, n);
        EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_de_ganho_de_reis), expected) << n;
        // A player argument of -4 gives the average over the local players, the same as no
        // argument at all.
        EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_de_ganho_de_reis, {-4}), expected) << n;
    }
    // One player's own: its form's half only (day: x1.2).
    EXPECT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_de_ganho_de_reis, {m_player}), h * 1.2);
}

// A player or weapon number that no instance can have (NaN, an infinity, beyond the int range)
// names no instance: each getter answers for it as for the most negative integer, the one id the
// runtime's integer conversion gives every such number, and never reads the real player or weapon.
TEST_F(FinalValues, NumbersBeyondTheIntRangeNameNoPlayerOrWeapon)
{
    // This keeps the value as well as the error, where Error would drop the value. The word in
    // front of an error's text keeps it from matching a normal result, so two calls can be
    // compared whichever way they end.
    const auto outcome = [](CompiledScriptFn fn, std::initializer_list<Arg> args) {
        try {
            return Show(Fn(fn, args));
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return "error " + std::string(m ? RValue_StringOrEmpty(m) : "");
        }
    };
    // The most negative 32-bit integer, written as a double, is the reference all the odd numbers
    // are compared with.
    const double none = -2147483648.0;
    const int32_t p = m_player, w = m_weapon;
    // The last number, 2147483648, is one more than the largest 32-bit integer, so it tests the
    // exact edge of the range.
    for (const double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e10, -1e10, 2147483648.0}) {
        SCOPED_TRACE(odd);
        EXPECT_EQ(outcome(&game::atributo_get_valor_final_cura, {odd}), outcome(&game::atributo_get_valor_final_cura, {none}));
        EXPECT_EQ(outcome(&game::atributo_get_valor_final_de_ganho_de_reis, {odd}),
                  outcome(&game::atributo_get_valor_final_de_ganho_de_reis, {none}));
        // The odd number is tried in the weapon's place with a real player here, and in the
        // player's place with a real weapon next, so that neither argument's handling can hide
        // behind the other's.
        EXPECT_EQ(outcome(&game::atributo_get_valor_final_de_dano_da_arma, {p, odd}),
                  outcome(&game::atributo_get_valor_final_de_dano_da_arma, {p, none}));
        EXPECT_EQ(outcome(&game::atributo_get_valor_final_de_dano_da_arma, {odd, w}),
                  outcome(&game::atributo_get_valor_final_de_dano_da_arma, {none, w}));
    }
    // The comparisons above would also hold if the function gave the same answer for everything.
    // This shows that a real player's answer is a different one.
    EXPECT_NE(outcome(&game::atributo_get_valor_final_cura, {none}), outcome(&game::atributo_get_valor_final_cura, {p}));
}

// A hit works out the weapon's damage and critical chance, reading the player's and the weapon's
// fields where the instances keep them: each kind of source changed in turn gives the new value, bit
// for bit the plain left-to-right product and sum of the sources.
TEST_F(FinalValues, AHitsTwoValuesFollowEveryChangeOfTheirSources)
{
    const int32_t p = m_player, w = m_weapon;
    // The first letter of the form picks the block, 0 for day and 1 for night. The identifier
    // picks the record and index 5 its level 0 pair. The pair is the player's own array, so
    // storing into it changes what the next call must read.
    const auto blessingValue = [&](const char* form, int32_t id) {
        // The level-0 pair [level, value] of the form's record for the identifier.
        const RValue blessings = game::GetOn(p, *Fields()[3]);
        return game::ElementOf(game::ElementOf(game::ElementOf(blessings, form[0] == 'D' ? 0 : 1), id), 5);
    };
    // The change is a function run just before the check, and its text names the failing step.
    struct Case {
        const char* change;
        std::function<void()> apply;
        double damage, critical;
    };
    // The cases build on each other: each one changes the state left by those before it, so they
    // cannot be reordered or removed alone. Damage goes from 10 * 1.5 * 1.1 = 16.5 to 12.5 * 1.5 *
    // 1.1 = 20.625 with the weapon's new base, and a source changed earlier stays in the later
    // products.
    const Case cases[] = {
        {"as set up", [] {}, 10 * 1.5 * 1.1 * 1.0 * 1.0 * 1.0, 0.1 + 0.05 + 0.05 + 0.0 + 0.0 + 0.0},
        {"the weapon's base", [&] { SetField(w, "atributos_dano", 12.5); SetField(w, "atributos_critico", 0.3); },
         12.5 * 1.5 * 1.1, 0.3 + 0.05 + 0.05},
        {"the character's factors", [&] { SetField(p, "dano_mult_bonus_personagem", 2.25); SetField(p, "chance_critico_bonus_personagem", 0.125); },
         12.5 * 2.25 * 1.1, 0.3 + 0.125 + 0.05},
        {"an item", [&] { Push(ga::itens, 0, 0, game::ATRIBUTO_DANO, "IT000", 1.2); Fn(&game::itens_atributos_valor_final_update, {0}); },
         12.5 * 2.25 * 1.1 * 1.2, 0.3 + 0.125 + 0.05},
        {"a temporary effect", [&] { Push(ga::efeitos_temp, 0, 0, game::ATRIBUTO_CRITICOS, "ET000", 0.15); Fn(&game::efeitos_temp_atributos_valor_final_update, {0}); },
         12.5 * 2.25 * 1.1 * 1.2, 0.3 + 0.125 + 0.05 + 0.0 + 0.0 + 0.15},
        {"a modifier", [&] { Push(ga::modificadores, 0, 0, game::ATRIBUTO_DANO, "MO000", 0.7); Fn(&game::modificadores_atributos_valor_final_update, {0}); },
         12.5 * 2.25 * 1.1 * 1.2 * 0.7, 0.3 + 0.125 + 0.05 + 0.0 + 0.0 + 0.15},
        {"the blessing's value, changed in the player's own array", [&] { game::StoreElement(blessingValue("Dia", 5), 1, 1.35); },
         12.5 * 2.25 * 1.35 * 1.2 * 0.7, 0.3 + 0.125 + 0.05 + 0.0 + 0.0 + 0.15},
        {"the form: the night's blessing and halves", [&] { SetField(p, "periodo_do_dia", "Noite"); },
         12.5 * 2.25 * 1.0 * 1.0 * 1.0 * 1.0, 0.3 + 0.125 + 0.0},
        {"a night item", [&] { Push(ga::itens, 0, 1, game::ATRIBUTO_DANO, "IT001", 3); Fn(&game::itens_atributos_valor_final_update, {0}); },
         12.5 * 2.25 * 1.0 * 3.0, 0.3 + 0.125 + 0.0},
        {"the slot: slot 1 has nothing", [&] { SetField(p, "player_n", 1); }, 12.5 * 2.25 * 1.0, 0.3 + 0.125 + 0.0},
        {"a reset of the accumulators", [&] {
             // Slot and form go back to the ones that had records, so the reset itself is what is
             // seen: without it the item's 1.2 and the modifier's 0.7 would still be in the
             // product. The blessing's 1.35 remains, because it lives in the player's array and
             // not in an accumulator.
             SetField(p, "player_n", 0);
             SetField(p, "periodo_do_dia", "Dia");
             for (CompiledScriptFn reset : {&game::itens_atributos_reset, &game::efeitos_temp_atributos_reset, &game::modificadores_atributos_reset})
                 Fn(reset);
         }, 12.5 * 2.25 * 1.35, 0.3 + 0.125 + 0.05},
        {"the critical chance over 1", [&] { SetField(w, "atributos_critico", 0.9); }, 12.5 * 2.25 * 1.35, 1},
    };
    for (const Case& c : cases) {
        c.apply();
        // The comparison is exact, so changing the order of the factors or grouping them
        // differently in the engine can fail here even when the result is right to many digits.
        EXPECT_EQ(Real(&game::atributo_get_valor_final_de_dano_da_arma, {p, w}), c.damage) << c.change;
        EXPECT_EQ(Real(&game::atributo_get_valor_final_de_frequencia_de_criticos, {p, w}), c.critical) << c.change;
    }
    // The player named by its object (its first instance) and an id that names no instance read as a
    // unit's target.name reads them: the same value, and the weapon's base as undefined, which is no
    // number.
    EXPECT_EQ(Real(&game::atributo_get_valor_final_de_dano_da_arma, {int(game::objects::obj_player_peleja), w}),
              12.5 * 2.25 * 1.35);
    // The missing weapon is not skipped or read as zero: the call ends in an error when its
    // undefined base is needed as a number.
    EXPECT_EQ(Error(&game::atributo_get_valor_final_de_dano_da_arma, {p, 99999999}), "REAL argument incorrect type undefined");
}

// Blessing data that cannot be read (no array, no list for the form, no record for the identifier)
// stops a hit's value with the runtime's array error, the one the blessing query itself raises.
TEST_F(FinalValues, UnreadableBlessingDataGivesTheQuerysError)
{
    // The period matters in the second case: the data has a block for the day, at index 0, and
    // none for the night at index 1. In the third the block is there but too short for the damage
    // identifier.
    struct Case {
        const char* data;
        const char* period;
    } cases[] = {{"3", "Dia"}, {"[[]]", "Noite"}, {"[[],[]]", "Dia"}};
    for (const Case& c : cases) {
        const RValue data = Json(c.data);
        SetField(m_player, "atributos_benzedeira", data);
        SetField(m_player, "periodo_do_dia", c.period);
        // The expected text is taken from the query itself and not written out, so the two must
        // stay equal even if the message changes. The check that it is not empty keeps two calls
        // that both succeed from passing as a match.
        const std::string expected = Error(&game::benzedeira_get_valor_atributo_personagem, {data, game::ATRIBUTO_DANO, c.period, 1.0});
        EXPECT_NE(expected, "") << c.data;
        EXPECT_EQ(Error(&game::atributo_get_valor_final_de_dano_da_arma, {m_player, m_weapon}), expected) << c.data;
    }
}

// ---- The characters table ----

class Characters : public AttributeEngine {
protected:
    // Rows of 49 columns; the sprite columns hold `sprite`.
    static std::string Row(int i, const char* sprite, int columns = 49)
    {
        // Adding 1000 and dropping the first digit pads the number to three places: 2 becomes
        // "1002" and then "PE002".
        std::string row = "[\"PE" + std::to_string(1000 + i).substr(1) + "\",\"nome" + std::to_string(i) + "\"";
        // Columns 2 to 29 hold their own index, so a getter's result tells which column it read.
        // Column 30 is an empty array, and from 31 on each holds the sprite's name. A smaller
        // column count cuts the row at its end.
        for (int c = 2; c < columns; ++c) row += c == 30 ? ",[]" : c >= 31 ? std::string(",\"") + sprite + "\"" : "," + std::to_string(c);
        return row + "]";
    }
    // A name without a sprite gives -1, so the expected sets can be built the same way for sprites
    // that exist and for those that do not.
    static double Sprite(const std::string& name) { return CallReal(at_asset_get_index, {name.c_str()}); }
    static std::string Pair(double a, double b) { return "[" + Show(Arg(a).v) + "," + Show(Arg(b).v) + "]"; }
};

// Each entry of the content list becomes a pair of its column and its getter; the last two
// parameters are not needed here. A column added to the list is covered by the tests without
// further work.
#define KZ_TEST_CHARACTER_GETTER(table, name, column, family, extra) {column, &game::conteudo_##table##_get_##name},
const std::pair<int32_t, CompiledScriptFn> kCharacterGetters[] = {KZ_CONTENT_PERSONAGENS_JOGAVEIS(KZ_TEST_CHARACTER_GETTER)};
#undef KZ_TEST_CHARACTER_GETTER

TEST_F(Characters, RowsByIdDigitsAndTheGettersOfEveryColumn)
{
    // The rows sit in the order of their numbers, because a getter uses the digits of an
    // identifier as the row's index. "X0Y0Z2" has the digits 002 and finds row 2, just as "PE002"
    // and the plain number do.
    Swap rows(at_personagens, Json("[" + Row(0, "x") + "," + Row(1, "x") + "," + Row(2, "x") + "]"));
    for (const Arg& id : {Arg("PE002"), Arg("X0Y0Z2"), Arg(2)}) {
        EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_id, {id})), "PE002");
        EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_nome, {id})), "nome2");
    }
    // The night's attributes follow the day's 13 columns later: blessing points are in 16 by day
    // and 29 by night, as life is in 4 and 17.
    EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_atributo_dia_ganho_pontos_de_bencao, {1})), "16");
    EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_atributo_noite_ganho_pontos_de_bencao, {1})), "29");
    EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_dados_benzedeira, {1})), "[]");
    // The name's getter comes first in the file; each of the 49 reads its own column.
    ASSERT_EQ(std::size(kCharacterGetters), 49u);
    // The list does not begin with column 0, so an entry's position in it must not be taken for
    // its column number.
    EXPECT_EQ(kCharacterGetters[0].first, 1);
    // The number check covers columns 4 to 29, whose getters return the cell as it is. The sprite
    // columns are worked on before they are returned and have their own test.
    for (const auto& [column, getter] : kCharacterGetters) {
        if (column >= 4 && column <= 29) {
            EXPECT_EQ(Show(Fn(getter, {0})), std::to_string(column));
        }
    }

    // A row of 48 columns fails for the last getter only.
    Swap shortRow(at_personagens, Json("[" + Row(0, "x", 48) + "]"));
    // With columns 0 to 47 present, the getter of column 48 is the one that must fail. The others
    // return without an error even though no sprite is behind the name "x".
    for (const auto& [column, getter] : kCharacterGetters)
        EXPECT_EQ(Error(getter, {0}), column == 48 ? "index out of bounds request 48 maximum size is 48" : "") << column;
}

TEST_F(Characters, SpriteColumnsGiveTheBattleSetOfTheirBase)
{
    const std::string base = "spr_tiko_dia_parado";
    // The set is two pairs, day first and then night, each holding the 1k sprite before the 2k
    // one.
    const std::string set = "[" + Pair(Sprite(base + "_dia_1k"), Sprite(base + "_dia_2k")) + "," +
                            Pair(Sprite(base + "_noite_1k"), Sprite(base + "_noite_2k")) + "]";
    // Without this a missing sprite would make both sides -1, and the comparisons below would pass
    // without showing anything.
    ASSERT_GE(Sprite(base + "_dia_1k"), 0);
    const std::string card = "spr_carta_arma_peixeira";
    const std::string cardPair = Pair(Sprite(card + "_1k"), Sprite(card + "_2k"));
    ASSERT_GE(Sprite(card + "_2k"), 0);
    // Whatever the cell holds, its ending is taken off first and the set is built from the base
    // that is left, so a night name gives the same set as a day name. The case "_2K" shows that
    // the ending is recognised in capitals too.
    const std::pair<std::string, std::string> cases[] = {
        {base, set},
        {base + "_dia_1k", set},
        {base + "_noite_2k", set},
        {base + "_2K", set},
        {card, "[" + cardPair + "," + cardPair + "]"},  // only the two sizes: the plain pair twice
        {card + "_1k", "[" + cardPair + "," + cardPair + "]"},
        {"spr_nenhum", "[[-1,-1],[-1,-1]]"},
    };
    for (const auto& [name, expected] : cases) {
        // The swap lives for one pass of the loop, so the loaded table is back before the next
        // name is tried.
        Swap rows(at_personagens, Json("[" + Row(0, name.c_str()) + "]"));
        EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_spr_dia_parado, {0})), expected) << name;
        // A sprite column from the camp follows the same rule as one from the battle, and here the
        // row is found by its text identifier.
        EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_spr_acamp_mask_movimento, {"PE000"})), expected) << name;
        // A planning getter: the set's first pair.
        EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar, {0})),
                  Show(game::ElementOf(Json(expected), 0)))
            << name;
    }
}

TEST_F(Characters, ABlessingsMaximumLevelEndsBeforeItsFirstMissingLevel)
{
    // The current level is 2, and the pairs from index 5 on are levels 0, 1, 2 and so on, so the
    // value is 30. Level 3 holds -314 and counts as missing. The 50 at level 4 lies behind that
    // gap and is never reached.
    const RValue entry = Json("[2,true,\"t\",\"d\",\"s\",[1,10],[1,20],[1,30],[1,-314],[1,50],[0,60]]");
    EXPECT_EQ(Real(&game::benzedeira_get_valor_atributo_direto, {entry}), 30);
    EXPECT_EQ(Real(&game::benzedeira_get_valor_atributo_direto, {entry, 1, true}), 30);  // no level 3: 2 is the last
    // Here level 0 is already missing, so there is no level to read at all, and the call answers
    // with its second argument, 0.5.
    const RValue marked = Json("[3,true,\"t\",\"d\",\"s\",[1,-314],[1,-314],[1,-314],[1,-314],[1,50],[0,60]]");
    EXPECT_EQ(Real(&game::benzedeira_get_valor_atributo_direto, {marked, 0.5}), 0.5);
}

// ---- The change texts ----

TEST_F(AttributeEngine, ChangeTextsByTheTypesRule)
{
    // A multiplied type shows its distance from 1 in percent: 1.25 gives 25 and 0.8 gives 20, with
    // no sign. A counted type shows the plain amount without its sign, so -3 gives 3. Types
    // without a rule show the amount with two decimals. Type 9 with 0.05 gives |0.05 - 1| * 100 =
    // 95, and half a percent, 1.005, shows as 0.
    const std::tuple<Arg, Arg, std::string> cases[] = {
        {1.25, 5, "25"},
        {0.8, 11, "20"},
        {0.05, 3, Text(Arg(0.05 * 100).v)},
        {-3, 1, "3"},
        {2, "Re-rolls (GERAL)", "2"},
        {1.25, "Dano das armas (TIKO/ZARO)", "25"},
        {0.05, 9, "95"},  // summed by its accumulator, shown by the factor rule
        {-0.5, 19, "0.50"},
        {-0.5, 27, "0.50"},
        {-0.5, "", "0.50"},
        {1.005, 16, "0"},
    };
    // The type may be an identifier or a label, and both go through the same call. A failure
    // prints the type, as several cases share a value.
    for (const auto& [value, type, text] : cases)
        EXPECT_EQ(Show(Fn(&game::atributo_get_alteracao_valor_em_string, {value, type})), text) << Show(type.v);
}

}  // namespace
