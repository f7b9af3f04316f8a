// The blessing records' queries, their level setters and the levels' save and load. The records
// belong to the content tables: a setter changes the level in the very record the table holds, so
// every later query (and a battle's reference to a character's blessing data) sees it. The queries
// check nothing: a bad index or a record that is no array is the runtime's array error.
#include <cmath>
#include <cstring>
#include <string>

#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace bencaos {

#define KZ_BLESSING_GLOBAL(fn) Global g_##fn(#fn);
KZ_BLESSING_QUERIES(KZ_BLESSING_GLOBAL)
KZ_BLESSING_SETTERS(KZ_BLESSING_GLOBAL)
KZ_BLESSING_SAVING(KZ_BLESSING_GLOBAL)
#undef KZ_BLESSING_GLOBAL
Builtin b_ini_write_real("ini_write_real"), b_ini_read_real("ini_read_real");

namespace k {
const Const geral{"benzedeira_geral"}, dia{"Dia"}, noite{"Noite"};
// The general section's keys by general index, and a character section's by form-list index - 1.
const Const general_keys[] = {Const("NUMERO_RESSURREICOES"), Const("SORTE"), Const("MULT_PONTOS_DE_BENCAO"),
                              Const("MULT_REIS"), Const("CARTAS_REROLLS"), Const("CARTAS_BANIMENTOS"),
                              Const("CARTAS_OFERTADAS_CALANGO"), Const("CARTAS_OFERTADAS_CARTOMANTE"),
                              Const("CARTAS_OFERTADAS_PLANEJAMENTO"), Const("CARTAS_MAX_NA_MAO"),
                              Const("EQUIPAVEIS_ARMAS_MAX"), Const("EQUIPAVEIS_ITENS_MAX"), Const("EQUIPAVEIS_MOD_MAX")};
const Const character_keys[] = {Const("VIDA_MAX"), Const("CURA"), Const("ARMADURA"), Const("ARMAS_MULT_RECARGA"),
                                Const("ARMAS_MULT_DANO"), Const("ARMAS_N_PROJETEIS"),
                                Const("ARMAS_MULT_VELOCIDADE_PROJETEIS"), Const("ARMAS_MULT_DURACAO"),
                                Const("ARMAS_MULT_CRITICO"), Const("ARMAS_MULT_AREA"),
                                Const("MULT_VELOCIDADE_MOVIMENTO"), Const("MULT_AREA_COLETA")};
}  // namespace k

constexpr double kMissing = -314;  // a level's value or a step's price that does not exist
constexpr int kSlotLevel = 0, kSlotUpgradable = 1, kSlotTitle = 2, kSlotDescription = 3, kSlotSprite = 4;
constexpr int kPrice = 0, kValue = 1;

// The marker is compared as the game's code compares numbers, within the runtime's tolerance.
bool IsMissing(const RValue& v)
{
    static const Arg missing(kMissing);
    return Equal(v, missing.v);
}
const RValue& Pair(const RValue& record, int32_t slot) { return CheckedElement(record, slot); }
const RValue& PriceIn(const RValue& record, int32_t slot) { return CheckedElement(Pair(record, slot), kPrice); }
const RValue& ValueIn(const RValue& record, int32_t slot) { return CheckedElement(Pair(record, slot), kValue); }
int32_t LevelOf(const RValue& record) { return RValue_ToInt32(&CheckedElement(record, kSlotLevel)); }

// Only the exact text "Dia" names the day form; anything else is the night form.
bool IsDay(const RValue& form) { return RValue_Kind(&form) == VALUE_STRING && std::strcmp(Text(form), "Dia") == 0; }
bool Given(const RValue& v) { return RValue_Kind(&v) != VALUE_UNDEFINED; }

RValue GeneralRecord(const RValue& index)
{
    return CheckedElement(GetGlobal(benzedeira_atributos_gerais), RValue_ToInt32(&index));
}
// The record of a character's blessing: the row's data (its id reduced to its digits by the table's
// getter), the form's list, the index in it.
RValue FormList(CInstance* self, const RValue& character, const RValue& form)
{
    const RValue data = CallFn(self, nullptr, &conteudo_personagens_jogaveis_get_dados_benzedeira, {character});
    return CheckedElement(data, IsDay(form) ? 0 : 1);
}
RValue CharacterRecord(CInstance* self, const RValue& character, const RValue& index, const RValue& form)
{
    return CheckedElement(FormList(self, character, form), RValue_ToInt32(&index));
}

// The value of the nearest level at or below `level` whose value exists; false when none does.
bool ValueAtOrBelow(const RValue& record, int32_t level, double* found)
{
    for (; level >= 0; --level) {
        const RValue& value = ValueIn(record, Blessing_kFirstPair + level);
        if (!IsMissing(value)) {
            *found = Real(value);
            return true;
        }
    }
    return false;
}

// The value at the current level (or the next, up to the highest): the nearest level at or below
// it whose value exists, else the fallback.
double ValueOf(const RValue& record, const RValue& fallback, const RValue& next)
{
    int32_t level = LevelOf(record);
    if (Given(next) && Truthy(next) && level < Blessing_MaxLevel(record)) ++level;
    double found;
    if (ValueAtOrBelow(record, level, &found)) return found;
    return Given(fallback) ? Real(fallback) : 1;
}

// The price of a step: an explicit record slot gives its own price (0 where it has none), no slot
// (or -1, compared as the game's code compares numbers) the price of the next step up.
double PriceOf(const RValue& record, const RValue& slot)
{
    static const Arg none(-1);
    if (Given(slot) && !Equal(slot, none.v)) {
        const RValue& price = PriceIn(record, RValue_ToInt32(&slot));
        return IsMissing(price) ? 0 : Real(price);
    }
    return Blessing_StepPrice(record, LevelOf(record));
}

// Each query takes its record and the arguments after those that found it.
using Query = void (*)(CInstance* self, const RValue& record, const RValue* extra, RValue& result);
void Level(CInstance*, const RValue& record, const RValue*, RValue& result) { result = CheckedElement(record, kSlotLevel); }
void MaxLevel(CInstance*, const RValue& record, const RValue*, RValue& result) { RValue_SetReal(&result, Blessing_MaxLevel(record)); }
void Price(CInstance*, const RValue& record, const RValue* extra, RValue& result) { RValue_SetReal(&result, PriceOf(record, extra[0])); }
void Upgradable(CInstance*, const RValue& record, const RValue*, RValue& result) { result = CheckedElement(record, kSlotUpgradable); }
void Title(CInstance*, const RValue& record, const RValue*, RValue& result) { result = CheckedElement(record, kSlotTitle); }
void Description(CInstance*, const RValue& record, const RValue*, RValue& result) { result = CheckedElement(record, kSlotDescription); }
void Sprites(CInstance* self, const RValue& record, const RValue*, RValue& result)
{
    result = CallFn(self, nullptr, &texture_size_get_sprites, {CheckedElement(record, kSlotSprite)});
}
void Value(CInstance*, const RValue& record, const RValue* extra, RValue& result)
{
    RValue_SetReal(&result, ValueOf(record, extra[0], extra[1]));
}

RValue& Direct(Query q, CInstance* self, RValue& result, int argc, RValue** args)
{
    const RValue extra[] = {Param(argc, args, 1), Param(argc, args, 2)};
    const RValue record = Param(argc, args, 0);
    q(self, record, extra, result);
    return result;
}
RValue& General(Query q, CInstance* self, RValue& result, int argc, RValue** args)
{
    const RValue extra[] = {Param(argc, args, 1), Param(argc, args, 2)};
    q(self, GeneralRecord(Param(argc, args, 0)), extra, result);
    return result;
}
RValue& Character(Query q, CInstance* self, RValue& result, int argc, RValue** args)
{
    const RValue extra[] = {Param(argc, args, 3), Param(argc, args, 4)};
    q(self, CharacterRecord(self, Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2)), extra, result);
    return result;
}

// Saves the whole game at once to the current save, as a purchase does.
void SaveNow(CInstance* self, CInstance* other) { CallFn(self, other, &save_game, {GetGlobal(saving_atual)}); }
bool SaveFlag(int argc, RValue** args, int i)
{
    const RValue& flag = Param(argc, args, i);
    return !Given(flag) || Truthy(flag);
}

// The section of a character's form: the id as the section name's format writes it (the text form
// of an id that is no text), so no two characters share one.
std::string CharacterSection(CInstance* self, const RValue& id, const Const& form)
{
    return std::string("benzedeira_personagem_") + TextForm(self, id) + "_" + form.Text();
}
int32_t CharacterRows() { return LengthOf(GetGlobal(conteudo_personagens_jogaveis)); }

}  // namespace bencaos
using namespace bencaos;

int32_t Blessing_MaxLevel(const RValue& record)
{
    for (int32_t level = 0; level < Blessing_kLevels; ++level)
        if (IsMissing(ValueIn(record, Blessing_kFirstPair + level))) return level - 1;
    return Blessing_kLevels - 1;
}

double Blessing_StepPrice(const RValue& record, int32_t level)
{
    for (int32_t i = level; i >= 0; --i) {
        const RValue& price = PriceIn(record, Blessing_kFirstPair + i);
        if (!IsMissing(price)) return Real(price);
    }
    return -1;
}

double Blessing_SafeLevel(const RValue& record, double level)
{
    if (!std::isfinite(level)) return 0;
    const double top = Blessing_MaxLevel(record);
    return std::max(0.0, std::min(std::trunc(level), top));
}

double Blessing_CharacterValue(const RValue& data, int32_t index, bool day, double fallback)
{
    const RValue& record = CheckedElement(CheckedElement(data, day ? 0 : 1), index);
    double found;
    return ValueAtOrBelow(record, LevelOf(record), &found) ? found : fallback;
}

bool Blessing_IsDayForm(const RValue& form) { return IsDay(form); }

#define KZ_BLESSING_FAMILY(direto, geral, personagem, query)                                  \
    RValue& direto(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)      \
    {                                                                                         \
        return Direct(&query, self, result, argc, args);                                     \
    }                                                                                         \
    RValue& geral(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)       \
    {                                                                                         \
        return General(&query, self, result, argc, args);                                    \
    }                                                                                         \
    RValue& personagem(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)  \
    {                                                                                         \
        return Character(&query, self, result, argc, args);                                  \
    }
KZ_BLESSING_FAMILY(benzedeira_get_level_atributo_direto, benzedeira_get_level_atributo_geral,
                   benzedeira_get_level_atributo_personagem, Level)
KZ_BLESSING_FAMILY(benzedeira_get_level_max_atributo_direto, benzedeira_get_level_max_atributo_geral,
                   benzedeira_get_level_max_atributo_personagem, MaxLevel)
KZ_BLESSING_FAMILY(benzedeira_get_custo_upgrade_atributo_direto, benzedeira_get_custo_upgrade_atributo_geral,
                   benzedeira_get_custo_upgrade_atributo_personagem, Price)
KZ_BLESSING_FAMILY(benzedeira_check_upgradar_atributo_direto, benzedeira_check_upgradar_atributo_geral,
                   benzedeira_check_upgradar_atributo_personagem, Upgradable)
KZ_BLESSING_FAMILY(benzedeira_get_txt_id_titulo_atributo_direto, benzedeira_get_titulo_geral,
                   benzedeira_get_titulo_personagem, Title)
KZ_BLESSING_FAMILY(benzedeira_get_txt_id_descricao_atributo_direto, benzedeira_get_descricao_geral,
                   benzedeira_get_descricao_personagem, Description)
KZ_BLESSING_FAMILY(benzedeira_get_sprite_ui_atributo_direto, benzedeira_get_sprite_ui_geral,
                   benzedeira_get_sprite_ui_personagem, Sprites)
#undef KZ_BLESSING_FAMILY

RValue& benzedeira_get_valor_atributo_direto(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Direct(&Value, self, result, argc, args);
}
RValue& benzedeira_get_valor_atributo_geral(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return General(&Value, self, result, argc, args);
}
// Unlike its family, this one is given the character's blessing data itself (a battle's player
// holds a reference to it), not a character reference.
RValue& benzedeira_get_valor_atributo_personagem(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& list = CheckedElement(Param(argc, args, 0), IsDay(Param(argc, args, 2)) ? 0 : 1);
    const RValue record = CheckedElement(list, RValue_ToInt32(&Param(argc, args, 1)));
    RValue_SetReal(&result, ValueOf(record, Param(argc, args, 3), Param(argc, args, 4)));
    return result;
}

// (record, level): the record itself, with its level set.
RValue& benzedeira_set_level_atributo_direto(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = Param(argc, args, 0);
    StoreElement(result, kSlotLevel, Param(argc, args, 1));
    return result;
}

// (index, level, save = true)
RValue& benzedeira_set_level_atributo_geral(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue table = GetGlobal(benzedeira_atributos_gerais);
    const int32_t index = RValue_ToInt32(&Param(argc, args, 0));
    RValue record = CallFn(self, other, &benzedeira_set_level_atributo_direto, {CheckedElement(table, index), Param(argc, args, 1)});
    StoreElement(table, index, record);
    if (SaveFlag(argc, args, 2)) SaveNow(self, other);
    return result;
}

// (character, index, form, level, save = true): the record is the table's own, so the row holds the
// new level once it is set.
RValue& benzedeira_set_level_atributo_personagem(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue list = FormList(self, Param(argc, args, 0), Param(argc, args, 2));
    const int32_t index = RValue_ToInt32(&Param(argc, args, 1));
    RValue record = CallFn(self, other, &benzedeira_set_level_atributo_direto, {CheckedElement(list, index), Param(argc, args, 3)});
    StoreElement(list, index, record);
    if (SaveFlag(argc, args, 4)) SaveNow(self, other);
    return result;
}

// Every level into the open ini: the general section, then both forms of every character row.
RValue& benzedeira_salvar_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (int i = 0; i < int(std::size(k::general_keys)); ++i)
        Call(self, other, b_ini_write_real, {k::geral, k::general_keys[i], CallFn(self, other, &benzedeira_get_level_atributo_geral, {i})});
    for (int32_t row = 0, rows = CharacterRows(); row < rows; ++row) {
        const RValue id = CallFn(self, other, &conteudo_personagens_jogaveis_get_id, {row});
        for (const Const* form : {&k::dia, &k::noite}) {
            const std::string section = CharacterSection(self, id, *form);
            for (int i = 0; i < int(std::size(k::character_keys)); ++i)
                Call(self, other, b_ini_write_real,
                     {section.c_str(), k::character_keys[i],
                      CallFn(self, other, &benzedeira_get_level_atributo_personagem, {id, i + 1, *form})});
        }
    }
    return result;
}

// Every level back from the open ini (0 where a key or section is missing), without saving. A
// saved level is held to what its record has: a damaged one would index past the record later.
RValue& benzedeira_load_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (int i = 0; i < int(std::size(k::general_keys)); ++i) {
        const double level = CallReal(self, other, b_ini_read_real, {k::geral, k::general_keys[i], 0});
        const double safe = Blessing_SafeLevel(GeneralRecord(Arg(i).v), level);
        CallFn(self, other, &benzedeira_set_level_atributo_geral, {i, safe, false});
    }
    for (int32_t row = 0, rows = CharacterRows(); row < rows; ++row) {
        const RValue id = CallFn(self, other, &conteudo_personagens_jogaveis_get_id, {row});
        for (const Const* form : {&k::dia, &k::noite}) {
            const std::string section = CharacterSection(self, id, *form);
            for (int i = 0; i < int(std::size(k::character_keys)); ++i) {
                const double level = CallReal(self, other, b_ini_read_real, {section.c_str(), k::character_keys[i], 0});
                const double safe = Blessing_SafeLevel(CharacterRecord(self, id, Arg(i + 1).v, form->v), level);
                CallFn(self, other, &benzedeira_set_level_atributo_personagem, {id, i + 1, *form, safe, false});
            }
        }
    }
    return result;
}

// The three script files bind their functions to globals of the same names.
#define KZ_BLESSING_BIND(fn) BindGlobal(g_##fn, &fn);
RValue& scr_funcoes_get_benzedeira(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    KZ_BLESSING_QUERIES(KZ_BLESSING_BIND)
    return result;
}
RValue& scr_funcoes_set_benzedeira(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    KZ_BLESSING_SETTERS(KZ_BLESSING_BIND)
    return result;
}
RValue& scr_funcoes_saving_benzedeira(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    KZ_BLESSING_SAVING(KZ_BLESSING_BIND)
    return result;
}
#undef KZ_BLESSING_BIND

}  // namespace game
