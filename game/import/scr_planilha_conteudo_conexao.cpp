// scr_planilha_conteudo_conexao: how a sheet's cells become a content table's values. The cell
// converters (numbers, yes/no flags, the six enumeration types), the conversion pass of one record
// position, the column import that fills a position of every record, and the ID check.
#include <string>

#include "game/core/Contract.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"

namespace game {
namespace conteudo_conexao {

Builtin b_string("string"), b_real("real"), b_is_string("is_string");
Builtin b_array_create("array_create"), b_array_push("array_push");
Builtin b_array_set("array_set"), b_array_unique("array_unique"), b_string_split("string_split");
Builtin b_string_trim_start("string_trim_start"), b_string_digits("string_digits");
Builtin b_string_replace_all("string_replace_all"), b_string_upper("string_upper"), b_string_pos("string_pos");
Builtin b_show_error("show_error"), b_show_message("show_message"), b_show_debug_message("show_debug_message");
#define KZ_GAME_CONVERSION_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_SHEET_DOWNLOAD(KZ_GAME_CONVERSION_GLOBAL)
KZ_GAME_CONTENT_CONVERSION(KZ_GAME_CONVERSION_GLOBAL)
#undef KZ_GAME_CONVERSION_GLOBAL

namespace k {
const Const vazio{""}, virgula{","}, ponto{"."}, ponto_e_virgula{";"}, porcento{"%"}, quebra{"\n"}, espaco{" "};
const Const id_errado{"O conte\xC3\xBA" "do {0} n\xC3\xA3o corresponde ao ID apropriado."};
const Const log_coluna{"array sendo contru\xC3\xAD" "do >>>>>>>> {0} | Dado que foi aficionado: \"{1}\""};
}  // namespace k

RValue NewArray(CInstance* self) { return Call(self, nullptr, b_array_create, {0}); }
// array[i] = value on the array itself (every holder sees it); a write past the end grows it with 0.
void Store(CInstance* self, const RValue& array, int32_t i, const Arg& value) { Call(self, nullptr, b_array_set, {array, i, value}); }
RValue Fn(CInstance* self, CompiledScriptFn fn, std::initializer_list<Arg> args) { return CallFn(self, nullptr, fn, args); }

// An enumeration type's accepted sheet texts (by value from 0, or the values given) and its messages.
struct TypeTable {
    const Const* texts;
    const double* values;  // null: the index is the value
    int count;
    const char* empty;     // null: the empty text is undefined without a message
    const char* invalid;
};

// "A | B" texts: one space on each side of the bar.
const Const kCartas[] = {Const("BOA | Aquisi\xC3\xA7\xC3\xA3o de Arma"),
                         Const("BOA | Arma N\xC3\xADvel M\xC3\xA1ximo"),
                         Const("BOA | Aquisi\xC3\xA7\xC3\xA3o de Item"),
                         Const("BOA | Modificador de Arma"),
                         Const("BOA | Evento Tempor\xC3\xA1rio"),
                         Const("RUIM | Perda de Item"),
                         Const("RUIM | Modificador de Arma"),
                         Const("RUIM | Evento Tempor\xC3\xA1rio"),
                         Const("ESPECIAL")};
const Const kAtributos[] = {Const("N\xC3\x83O SE APLICA"),
                            Const("Vida m\xC3\xA1xima (TIKO/ZARO)"),
                            Const("Cura (TIKO/ZARO)"),
                            Const("Armadura (TIKO/ZARO)"),
                            Const("Recarga das armas (TIKO/ZARO)"),
                            Const("Dano das armas (TIKO/ZARO)"),
                            Const("N\xC3\xBAmero de proj\xC3\xA9teis (TIKO/ZARO)"),
                            Const("Velocidade dos proj\xC3\xA9teis (TIKO/ZARO)"),
                            Const("Dura\xC3\xA7\xC3\xA3o da armas (TIKO/ZARO)"),
                            Const("Frequ\xC3\xAAncia de cr\xC3\xADticos (TIKO/ZARO)"),
                            Const("\xC3\x81rea dos ataques (TIKO/ZARO)"),
                            Const("Velocidade de Movimento (TIKO/ZARO)"),
                            Const("\xC3\x81rea de coleta (TIKO/ZARO)"),
                            Const("Ganho de Pontos de Ben\xC3\xA7\xC3\xA3o (GERAL/TIKO/ZARO)"),
                            Const("N\xC3\xBAmero de ressurrei\xC3\xA7\xC3\xB5"
                                  "es (GERAL/TIKO/ZARO)"),
                            Const("Sorte (GERAL/TIKO/ZARO)"),
                            Const("Ganho de R\xC3\xA9is (GERAL)"),
                            Const("Re-rolls (GERAL)"),
                            Const("Banimentos (GERAL)"),
                            Const("Cartas do Calango (GERAL)"),
                            Const("Cartas da Cartomante (GERAL)"),
                            Const("Cartas ganhas no planejamento (GERAL)"),
                            Const("Max. de cartas na m\xC3\xA3o (GERAL)"),
                            Const("N\xC3\xBAmero de Armas (GERAL)"),
                            Const("N\xC3\xBAmero de Itens Passivos (GERAL)"),
                            Const("N\xC3\xBAmero de Mod. Bons [Gra\xC3\xA7"
                                  "as] (GERAL)"),
                            Const("N\xC3\xBAmero de Mod. Ruins [Pragas] (GERAL)")};
const Const kBomRuim[] = {Const("BOM"), Const("RUIM")};
const double kBomRuimValores[] = {1, -1};
const Const kInimigos[] = {Const("COMUM"), Const("MINI CHEFE"), Const("CHEFE")};
const Const kColetaveis[] = {Const("PONTOS DE BEN\xC3\x87\xC3\x83O"),
                             Const("CARTAS (ARMAS)"),
                             Const("CARTAS (ITENS)"),
                             Const("CARTAS (MODIFICADORES)"),
                             Const("CARTAS (EVENTOS)"),
                             Const("R\xC3\x89IS"),
                             Const("COMIDA"),
                             Const("CARTAS NOVAS"),
                             Const("EFEITO IMEDIATO")};
#define KZ_COUNT(a) int(sizeof a / sizeof a[0])
const TypeTable kTipoCarta{kCartas, nullptr, KZ_COUNT(kCartas), "ERRO! Tem uma carta sem defini\xC3\xA7\xC3\xA3o de seu tipo.",
                           "Valor inv\xC3\xA1lido para TIPO_DE_CARTA: "};
const TypeTable kTipoAtributo{kAtributos, nullptr, KZ_COUNT(kAtributos), nullptr, "Valor inv\xC3\xA1lido para ATRIBUTO_TIPO: "};
const TypeTable kTipoModificador{kBomRuim, kBomRuimValores, 2,
                                 "ERRO! Tipo de modificador em um modificador est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.",
                                 "Valor inv\xC3\xA1lido para MODIFICADORES_TIPO: "};
const TypeTable kTipoEfeitoTemp{kBomRuim, kBomRuimValores, 2,
                                "ERRO! Tipo de efeito temp em um efeito temp est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.",
                                "Valor inv\xC3\xA1lido para EFEITOS_TEMP_TIPO: "};
const TypeTable kTipoInimigo{kInimigos, nullptr, KZ_COUNT(kInimigos),
                             "ERRO! Tipo de inimigo em um inimigo est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.",
                             "Valor inv\xC3\xA1lido para TIPO_DE_INIMIGO: "};
const TypeTable kTipoColetavel{kColetaveis, nullptr, KZ_COUNT(kColetaveis),
                               "ERRO! Tipo de coletavel em um coletavel est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.",
                               "Valor inv\xC3\xA1lido para TIPO_DE_COLETAVEL: "};
#undef KZ_COUNT

// The value of an accepted text; undefined after a fatal error for any other (the empty text of a
// type without an empty-cell message is undefined quietly).
RValue& ConvertType(CInstance* self, const TypeTable& type, RValue& result, int argc, RValue** args)
{
    const RValue& text = Param(argc, args, 0);
    RValue_SetUndefined(&result);
    for (int i = 0; i < type.count; ++i) {
        if (Equal(text, type.texts[i].v)) {
            RValue_SetReal(&result, type.values ? type.values[i] : i);
            return result;
        }
    }
    const bool empty = RValue_Kind(&text) == VALUE_STRING && *Text(text) == '\0';
    if (empty && !type.empty) return result;
    std::string message;
    if (empty) {
        const std::string rule = "##########################\n";
        message = rule + rule + rule + type.empty + "\n" + rule + rule + rule;
    } else {
        message = type.invalid + std::string(Text(Call(self, nullptr, b_string, {text})));
    }
    Call(self, nullptr, b_show_error, {message.c_str(), true});
    return result;
}

// A cell's items separated by "," or ";" (both in one pass, so a cell mixing them keeps every
// item), each once, in order; items are not trimmed.
RValue TwoSeparatorList(CInstance* self, const RValue& cell)
{
    RValue joined = Call(self, nullptr, b_string_replace_all, {cell, k::ponto_e_virgula, k::virgula});
    return Call(self, nullptr, b_array_unique, {Call(self, nullptr, b_string_split, {joined, k::virgula, false})});
}

// The asset check: the name, bare or with a texture-quality suffix, must name an asset of the game.
void CheckAssets(CInstance* self, const RValue& names) { Fn(self, &array_strings_to_array_assets, {names}); }

}  // namespace conteudo_conexao
using namespace conteudo_conexao;

// Decimal commas become points; a text holding "%" gives its number divided by 100; the empty text
// gives the default (0 when omitted).
RValue& csv_data_to_real(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& fallback = Param(argc, args, 1);
    RValue text = Param(argc, args, 0);
    if (CallReal(self, nullptr, b_is_string, {text}) <= 0.5) text = Call(self, nullptr, b_string, {text});
    text = Call(self, nullptr, b_string_replace_all, {text, k::virgula, k::ponto});
    if (CallReal(self, nullptr, b_string_pos, {k::porcento, text}) > 0) {
        text = Call(self, nullptr, b_string_replace_all, {text, k::porcento, k::vazio});
        RValue_SetReal(&result, CallReal(self, nullptr, b_real, {text}) / 100);
    } else if (*Text(text) != '\0') {
        result = Call(self, nullptr, b_real, {text});
    } else if (RValue_Kind(&fallback) == VALUE_UNDEFINED) {
        RValue_SetReal(&result, 0);
    } else {
        result = fallback;
    }
    return result;
}

// True for the yes words, upper-cased first; no space is removed.
RValue& csv_data_to_bool(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    static const char* const kSim[] = {"SIM", "S", "SIM.", "YES", "Y", "1", "TRUE", "VERDADE"};
    const std::string u = Text(Call(self, nullptr, b_string_upper, {Param(argc, args, 0)}));
    bool yes = false;
    for (const char* word : kSim) yes = yes || u == word;
    RValue_SetBool(&result, yes);
    return result;
}

RValue& csv_data_to_tipo_de_carta(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoCarta, result, argc, args);
}
RValue& csv_data_to_tipo_de_atributo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoAtributo, result, argc, args);
}
RValue& csv_data_to_tipo_de_modificador(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoModificador, result, argc, args);
}
RValue& csv_data_to_tipo_de_efeito_temp(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoEfeitoTemp, result, argc, args);
}
RValue& csv_data_to_tipo_de_inimigo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoInimigo, result, argc, args);
}
RValue& csv_data_to_tipo_de_coletavel(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return ConvertType(self, kTipoColetavel, result, argc, args);
}

// Converts element `position` of every record by the kind, in place; returns the records.
RValue& conteudo_tratamento_dados(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    static constexpr CompiledScriptFn kTypes[] = {&csv_data_to_tipo_de_atributo,    &csv_data_to_tipo_de_carta,
                                                  &csv_data_to_tipo_de_modificador, &csv_data_to_tipo_de_efeito_temp,
                                                  &csv_data_to_tipo_de_inimigo,     &csv_data_to_tipo_de_coletavel};
    const int32_t position = ScriptIndex(Real(Param(argc, args, 0)));
    const RValue& records = Param(argc, args, 1);
    const int kind = ScriptIndex(Real(Param(argc, args, 2)));
    const int32_t n = LengthOf(records);
    for (int32_t i = 0; i < n; ++i) {
        RValue record = ElementOf(records, i);
        RValue cell = ElementOf(record, position);
        switch (kind) {
            case TIPO_DE_DADO_BOOL: Store(self, record, position, Fn(self, &csv_data_to_bool, {cell})); break;
            case TIPO_DE_DADO_REAL: Store(self, record, position, Fn(self, &csv_data_to_real, {cell, RValue()})); break;
            case TIPO_DE_DADO_ASSET: {
                RValue one = NewArray(self);
                Call(self, nullptr, b_array_push, {one, cell});
                CheckAssets(self, one);
                break;
            }
            case TIPO_DE_DADO_ARRAY_STRING: {
                RValue list = Call(self, nullptr, b_string_split, {cell, k::virgula, false});
                const int32_t items = LengthOf(list);
                for (int32_t j = 0; j < items; ++j)
                    Store(self, list, j, Call(self, nullptr, b_string_trim_start, {ElementOf(list, j)}));
                Store(self, record, position, list);
                break;
            }
            case TIPO_DE_DADO_ARRAY_ASSET: {
                RValue list = TwoSeparatorList(self, cell);
                CheckAssets(self, list);
                Store(self, record, position, list);
                break;
            }
            case TIPO_DE_DADO_ARRAY_REAL:
                Store(self, record, position, Fn(self, &array_strings_to_array_real, {TwoSeparatorList(self, cell)}));
                break;
            case TIPO_DE_DADO_ARRAY_REAL_COLUNAS: {
                // A new list of numbers. After the column import only the item the last column
                // appended is still a text; the earlier ones are numbers from the passes before and
                // stay as they are (read again through their text they would round to two
                // decimals). Every item that is no number yet is converted, whoever built the list.
                RValue list = NewArray(self);
                const int32_t items = LengthOf(cell);
                for (int32_t j = 0; j < items; ++j) {
                    RValue item = ElementOf(cell, j);
                    const uint32_t itemKind = RValue_Kind(&item);
                    const bool number = itemKind == VALUE_REAL || itemKind == VALUE_INT32 || itemKind == VALUE_INT64;
                    Store(self, list, j, number ? item : Fn(self, &csv_data_to_real, {item, RValue()}));
                }
                Store(self, record, position, list);
                break;
            }
            default:
                if (kind >= TIPO_DE_DADO_TIPO_DE_ATRIBUTO && kind <= TIPO_DE_DADO_TIPO_DE_COLETAVEL)
                    Store(self, record, position, Fn(self, kTypes[kind - TIPO_DE_DADO_TIPO_DE_ATRIBUTO], {cell}));
                break;
        }
    }
    result = records;
    return result;
}

// Puts the column's cells at `position` of the records (record i from data row i; kind 13 appends
// to a list there), converts the position and logs the records; returns the records.
RValue& array_csv_importar_coluna_para_json(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& header = Param(argc, args, 1);
    RValue records = Param(argc, args, 2);
    const RValue& position = Param(argc, args, 3);
    const RValue& kind = Param(argc, args, 4);
    const int32_t at = ScriptIndex(Real(position));
    RValue values = Fn(self, &array_csv_get_column_values, {table, header, RValue()});
    const int32_t n = LengthOf(values);
    for (int32_t i = 0; i < n; ++i) {
        RValue record = ElementOf(records, i);
        if (RValue_Kind(&record) != VALUE_ARRAY) {
            record = NewArray(self);
            Store(self, records, i, record);
        }
        if (ScriptIndex(Real(kind)) == TIPO_DE_DADO_ARRAY_REAL_COLUNAS) {
            if (LengthOf(record) <= at) Store(self, record, at, NewArray(self));
            Call(self, nullptr, b_array_push, {ElementOf(record, at), ElementOf(values, i)});
        } else {
            Store(self, record, at, ElementOf(values, i));
        }
    }
    records = Fn(self, &conteudo_tratamento_dados, {position, records, kind});
    RValue line = Call(self, nullptr, b_string, {k::log_coluna, records, header});
    Call(self, nullptr, b_show_debug_message, {Call(self, nullptr, b_string_replace_all, {line, k::quebra, k::espaco})});
    result = records;
    return result;
}

// Shows a message for every record whose ID's digits do not count its index (an ID without digits
// is such a mismatch); changes nothing.
RValue& conteudo_check_ids(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const int32_t position = ScriptIndex(Real(Param(argc, args, 0)));
    const RValue& records = Param(argc, args, 1);
    const int32_t n = LengthOf(records);
    for (int32_t i = 0; i < n; ++i) {
        RValue id = ElementOf(ElementOf(records, i), position);
        RValue digits = Call(self, nullptr, b_string_digits, {id});
        const bool matches = *Text(digits) != '\0' && CallReal(self, nullptr, b_real, {digits}) == double(i);
        if (!matches) Call(self, nullptr, b_show_message, {Call(self, nullptr, b_string, {k::id_errado, id})});
    }
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    // The sheet downloads first, then the conversions.
#define KZ_GAME_DOWNLOAD_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_SHEET_DOWNLOAD(KZ_GAME_DOWNLOAD_BIND)
#undef KZ_GAME_DOWNLOAD_BIND
#define KZ_GAME_CONVERSION_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CONTENT_CONVERSION(KZ_GAME_CONVERSION_BIND)
#undef KZ_GAME_CONVERSION_BIND
    return result;
}

}  // namespace game
