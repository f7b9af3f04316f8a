/*
 * Checks each JSON table against a fixed row layout, gathers the sprite names and text ids its
 * cells hold, and writes the language file's text from those ids. Content_Load clears the result
 * and hands each file to Content_AddTable, which parses it and walks its rows through a Reader
 * that writes straight into the caller's Content. The first bad cell ends the load with a message
 * saying where it is. Content_StringsArray works from the gathered ids, so it belongs after the
 * load.
 */
#include "game/standin/gen/Content.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace standin {
namespace {

// How the game looks a column's sprite name up: texture_size_get_sprites (the name with "_1k" and
// "_2k"), sprite_peleja_create (with "_dia_1k", "_dia_2k", "_noite_1k", "_noite_2k"),
// asset_get_index (the name itself), or asset_get_index and then sprite_peleja_create of that
// sprite (the name itself and its period variants).
enum class Lookup { Sizes, Periods, Exact, ExactThenPeriods };

struct SpriteColumn {
    // Zero-based with both ends included: {19, 22} reads four cells of the row.
    int32_t first, last;  // a range of columns
    Lookup lookup;
    const char* group;
    // The 2k size; AddSprite stores it unchanged for the "_1k" variant as well.
    int32_t width, height;
};

struct Table {
    const char* name;
    const char* prefix;   // the id's two letters; null: a table of blessing records without ids
    // The exact cell count of a row. TableRows checks it before it indexes a row, so every column
    // number in the layout must stay below it. A table without a prefix is measured by kRecordSize
    // instead.
    int32_t columns;
    std::vector<SpriteColumn> sprites;
    std::vector<int32_t> textColumns;
    int32_t healerColumn = -1;  // the characters' blessing data: two form blocks of blessing records
};

// The ten tables and their row layouts.
const std::vector<Table>& Tables()
{
    // The order here is the load order. It also decides which table's group and size a sprite
    // keeps when two tables name it, because the first entry wins.
    static const std::vector<Table> tables = {
        {"ARMAS", "AR", 24,
         {{21, 21, Lookup::Sizes, "cartas", 200, 150}, {22, 22, Lookup::Sizes, "hud_geral", 100, 100},
          {23, 23, Lookup::Periods, "ataques", 100, 100}},
         {}},
        {"BENZEDEIRA", nullptr, 11, {}, {}},
        {"CARTAS", "CA", 19, {}, {3, 4}},
        {"COLETAVEIS", "CO", 9, {{8, 8, Lookup::Periods, "peleja_coletaveis_padrao", 50, 50}}, {}},
        {"COMP_QUEBRAVEIS", "CQ", 8, {{5, 7, Lookup::Periods, "peleja_comp_quebraveis_padrao", 100, 100}}, {}},
        {"EFEITOS_TEMP", "ET", 18,
         {{16, 16, Lookup::Sizes, "cartas", 200, 150}, {17, 17, Lookup::Sizes, "hud_peleja", 60, 60}},
         {2}},
        {"INIMIGOS", "IN", 28, {{19, 22, Lookup::ExactThenPeriods, "peleja_personagens", 80, 80}}, {2}},
        {"ITENS", "IT", 14,
         {{12, 12, Lookup::Sizes, "hud_geral", 100, 100}, {13, 13, Lookup::Sizes, "cartas", 200, 150}},
         {}},
        {"MODIFICADORES", "MO", 18,
         {{16, 16, Lookup::Sizes, "cartas", 200, 150}, {17, 17, Lookup::Sizes, "hud_geral", 100, 100}},
         {2}},
        {"PERSONAGENS_JOGAVEIS", "PE", 49,
         {{31, 44, Lookup::Periods, "peleja_personagens", 100, 150}, {45, 48, Lookup::Periods, "hud_geral", 150, 150}},
         {2, 3},
         30},
    };
    return tables;
}

// A blessing record: [level, upgradable, title id, text id, icon sprite, six level pairs].
constexpr int32_t kRecordSize = 11;
// Record picks cell 4 itself; AddSprite uses just the lookup, group and size from here.
const SpriteColumn kBlessingIcon = {4, 4, Lookup::Sizes, "hud_geral", 60, 60};

// Used for the root or a newly made value, which own a reference. Cells got from
// json_object_array_get_idx are borrowed from their array and must not be released this way.
struct JsonDeleter {
    void operator()(json_object* o) const { json_object_put(o); }
};

// Holds references to the caller's Content and error text, so it must not outlive them. The two
// sets mirror the names and ids already in the Content, which makes the duplicate test a lookup
// while the vectors keep first-seen order.
class Reader {
public:
    // Goes on from what `out` already holds: a sprite or text id is listed once over all tables.
    Reader(Content& out, std::string& error) : m_out(out), m_error(error)
    {
        for (const ContentSprite& s : out.sprites) m_spriteNames.insert(s.name);
        m_textIds.insert(out.textIds.begin(), out.textIds.end());
    }

    // Returns false in every case, so a check can set the message and leave in one statement.
    bool Fail(const std::string& where, const std::string& what)
    {
        m_error = where + ": " + what;
        return false;
    }

    // One sprite name in the variants of its lookup; the stored name may carry the suffixes the
    // lookup drops ("_1k", "_2k", "_1K", "_2K", then "_dia" or "_noite").
    void AddSprite(std::string name, const SpriteColumn& c)
    {
        auto dropSuffix = [&name](const char* s) {
            const std::string suffix = s;
            // The strict comparison keeps a name that is nothing but the suffix from being cut
            // down to an empty one.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                name.resize(name.size() - suffix.size());
                return true;
            }
            return false;
        };
        // The exact name goes in before any suffix is dropped, since this lookup uses it as
        // stored.
        if (c.lookup == Lookup::Exact || c.lookup == Lookup::ExactThenPeriods) {
            Add({name, c.group, c.width, c.height});
            if (c.lookup == Lookup::Exact) return;
        }
        // The size suffix stands last, so it must go before the period suffix can be seen. With
        // Periods, "a_noite_2k" becomes "a_noite", then "a", and yields "a_dia_1k", "a_dia_2k",
        // "a_noite_1k" and "a_noite_2k". With Sizes the period stays: "a_dia_1k" yields "a_dia_1k"
        // and "a_dia_2k".
        for (const char* s : {"_1k", "_2k", "_1K", "_2K"})
            if (dropSuffix(s)) break;
        const bool periods = c.lookup == Lookup::Periods || c.lookup == Lookup::ExactThenPeriods;
        if (periods && !dropSuffix("_dia")) dropSuffix("_noite");
        const std::vector<std::string> stems = periods ? std::vector<std::string>{name + "_dia", name + "_noite"}
                                                       : std::vector<std::string>{name};
        for (const std::string& stem : stems) {
            Add({stem + "_1k", c.group, c.width, c.height});
            Add({stem + "_2k", c.group, c.width, c.height});
        }
    }

    void Add(const ContentSprite& s)
    {
        // A repeated name is dropped even if its group or size differs from the first one's.
        if (m_spriteNames.insert(s.name).second) m_out.sprites.push_back(s);
    }

    void AddText(const std::string& id)
    {
        // An empty cell is allowed and simply names no text.
        if (!id.empty() && m_textIds.insert(id).second) m_out.textIds.push_back(id);
    }

    bool Text(json_object* cell, const std::string& where, std::string* out)
    {
        // json-c represents a JSON null as a null pointer, which is not of string type, so a null
        // cell is refused here before it is read.
        if (!json_object_is_type(cell, json_type_string)) return Fail(where, "a text is expected");
        *out = json_object_get_string(cell);
        return true;
    }

    // A blessing record's text ids and icon.
    bool Record(json_object* record, const std::string& where)
    {
        // The length check makes the fixed indexes 2, 3 and 4 below valid.
        if (!json_object_is_type(record, json_type_array) || json_object_array_length(record) != size_t(kRecordSize))
            return Fail(where, "a blessing record is an array of " + std::to_string(kRecordSize) + " values");
        std::string text;
        for (int32_t c : {2, 3}) {
            if (!Text(json_object_array_get_idx(record, size_t(c)), where + "[" + std::to_string(c) + "]", &text)) return false;
            AddText(text);
        }
        if (!Text(json_object_array_get_idx(record, 4), where + "[4]", &text)) return false;
        AddSprite(text, kBlessingIcon);
        return true;
    }

    // The characters' blessing data: [day block, night block], each a label and 12 records.
    bool HealerData(json_object* cell, const std::string& where)
    {
        if (!json_object_is_type(cell, json_type_array) || json_object_array_length(cell) != 2)
            return Fail(where, "the blessing data is a day block and a night block");
        for (size_t f = 0; f < 2; ++f) {
            json_object* block = json_object_array_get_idx(cell, f);
            const std::string at = where + "[" + std::to_string(f) + "]";
            if (!json_object_is_type(block, json_type_array) || json_object_array_length(block) != 13)
                return Fail(at, "a form block is its label and 12 blessing records");
            // Starts at 1 because element 0 is the block's label, which is not checked. Two blocks
            // of 12 make 24 records for each character.
            for (size_t r = 1; r < 13; ++r)
                if (!Record(json_object_array_get_idx(block, r), at + "[" + std::to_string(r) + "]")) return false;
        }
        return true;
    }

    bool TableRows(const Table& t, json_object* rows)
    {
        const std::string name = t.name;
        if (!json_object_is_type(rows, json_type_array)) return Fail(name, "the table is not an array of rows");
        const size_t count = json_object_array_length(rows);
        for (size_t i = 0; i < count; ++i) {
            json_object* row = json_object_array_get_idx(rows, i);
            const std::string where = name + " row " + std::to_string(i);
            // Here the whole row is one blessing record, so neither the id check nor the column
            // lists apply.
            if (!t.prefix) {
                if (!Record(row, where)) return false;
                continue;
            }
            if (!json_object_is_type(row, json_type_array) || json_object_array_length(row) != size_t(t.columns))
                return Fail(where, "a row is an array of " + std::to_string(t.columns) + " values");
            std::string id;
            char digits[8];
            // The remainder keeps the number to three digits, so it fits the buffer. Row 7 of
            // CARTAS must therefore carry the id "CA007": inserting or moving a row means
            // renumbering those after it.
            std::snprintf(digits, sizeof digits, "%03u", unsigned(i % 1000));
            const std::string expected = t.prefix + std::string(i < 1000 ? digits : "?");
            if (!Text(json_object_array_get_idx(row, 0), where + " column 0", &id)) return false;
            if (id != expected) return Fail(where, "the id is \"" + id + "\", the row's is \"" + expected + "\"");
            for (int32_t c : t.textColumns) {
                std::string text;
                if (!Text(json_object_array_get_idx(row, size_t(c)), where + " column " + std::to_string(c), &text)) return false;
                AddText(text);
            }
            for (const SpriteColumn& s : t.sprites)
                for (int32_t c = s.first; c <= s.last; ++c) {
                    std::string sprite;
                    if (!Text(json_object_array_get_idx(row, size_t(c)), where + " column " + std::to_string(c), &sprite))
                        return false;
                    AddSprite(sprite, s);
                }
            if (t.healerColumn >= 0 &&
                !HealerData(json_object_array_get_idx(row, size_t(t.healerColumn)), where + " column " + std::to_string(t.healerColumn)))
                return false;
        }
        return true;
    }

private:
    Content& m_out;
    std::string& m_error;
    std::set<std::string> m_spriteNames, m_textIds;
};

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& Content_TableNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Table& t : Tables()) n.push_back(t.name);
        return n;
    }();
    return names;
}

// Builds a new Reader for each table, seeded from `out`, which is how duplicates are caught across
// calls. On a failure the sprites and ids gathered before the bad cell stay in `out`, but the
// table's name and text are not added.
bool Content_AddTable(const std::string& table, const std::string& text, Content& out, std::string& error)
{
    Reader reader(out, error);
    const Table* schema = nullptr;
    for (const Table& t : Tables())
        if (table == t.name) schema = &t;
    if (!schema) return reader.Fail(table, "no such table");
    json_tokener* tok = json_tokener_new();
    if (!tok) return reader.Fail(table + ".json", "out of memory");
    // json-c takes the length as an int, so it is capped here and a longer text is refused on the
    // next line.
    std::unique_ptr<json_object, JsonDeleter> root(json_tokener_parse_ex(tok, text.c_str(), int(std::min<size_t>(text.size(), INT32_MAX))));
    // Read before the tokener is freed. A text that stops midway, such as one missing its last
    // bracket, leaves the tokener waiting for more instead of at success, and so fails.
    const bool parsed = json_tokener_get_error(tok) == json_tokener_success && text.size() <= INT32_MAX;
    json_tokener_free(tok);
    // A bare JSON null has no object behind it, so the root is tested as well as the error code.
    if (!parsed || !root) return reader.Fail(table + ".json", "is not valid JSON");
    if (!reader.TableRows(*schema, root.get())) return false;
    // Both lists grow together and only after every row has passed, so a name and its text share
    // an index.
    out.tables.push_back(table);
    out.tableTexts.push_back(text);
    return true;
}

bool Content_Load(const std::string& folder, Content& out, std::string& error)
{
    out = Content();
    for (const std::string& name : Content_TableNames()) {
        const std::string path = folder + "/" + name + ".json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path + ": cannot be read";
            return false;
        }
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!Content_AddTable(name, text, out, error)) return false;
    }
    return true;
}

// The screens' own texts (no table names them): the feedback guide's pages, the control schemes
// it lists, its button labels, the wish-list banner's request, the title screen's start button and
// the feedback form's texts and the planning screen's button labels.
const char* const kScreenTexts[] = {
    "TELA_VEZMO_1_BOAS_VINDAS", "TELA_VEZMO_1_TITULO", "TELA_VEZMO_2_TITULO", "TELA_VEZMO_3_TITULO",
    "TELA_VEZMO_1_ANTES_COMECAR", "TELA_VEZMO_1_PRESSIONE_F", "TELA_VEZMO_1_COMPARTILHAR", "TELA_VEZMO_2_FUNCIONA",
    "CT_MOUSE", "CT_TOQUE", "CT_TECLADO", "CT_JOYSTICK", "TELA_VEZMO_2_TERMOS", "TELA_VEZMO_2_AGRADECIMENTO",
    "TELA_VEZMO_3_SABER", "TELA_VEZMO_3_ENTENDER", "TELA_VEZMO_3_DIA_E_NOITE", "TELA_VEZMO_FIM_TITULO",
    "TELA_VEZMO_FIM_AGRADECIMENTO", "TELA_VEZMO_FIM_FINAL_BUILD", "TELA_VEZMO_FIM_DISCORD", "TELA_VEZMO_FIM_RESPONDEU",
    "TELA_VEZMO_FIM_ENTENDEU", "TELA_VEZMO_FIM_ATE_PROXIMA", "BT_SEGUIR", "BT_VOLTAR", "BT_JOGAR", "BT_JOGAR_NOVAMENTE",
    "PEDIR_WISHLIST", "BT_STARTGAME", "VEZMO_ENVIAR_TITULO", "VEZMO_NOME_DO_JOGO_E_VERSAO", "VEZMO_ENVIAR_TIPO_DE_ENVIO",
    "VEZMO_ENVIAR_TIPO_DE_ENVIO_COMENTARIO", "VEZMO_ENVIAR_TIPO_DE_ENVIO_BUG", "VEZMO_ENVIAR_ENVIAR", "VEZMO_ENVIAR_SEM_IDENTIFICACAO",
    "VEZMO_ENVIAR_SEM_MENSAGEM", "VEZMO_ENVIAR_ENVIANDO", "VEZMO_ENVIAR_ERRO", "BT_PLANEJAMENTO_ACEITAR_CARTAS", "BT_PLANEJAMENTO_FIM"};

std::string Content_StringsArray(const Content& content)
{
    // The header and the rows both run over this list, so their columns stay aligned when a code
    // is added or moved.
    static const char* const kCodes[] = {"EN", "PT", "PT-BA", "ES", "CH"};
    std::string s = "[\n [\"ID\"";
    for (const char* code : kCodes) s += std::string(", \"") + code + "\"";
    s += "]";
    // A copy, since the content is const. The screens' texts follow the tables' ids, and one that
    // a table already named is not repeated.
    std::vector<std::string> ids = content.textIds;
    for (const char* id : kScreenTexts)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const std::string& id : ids) {
        s += ",\n [" + JsonText(id);
        // Each text is its language code and its id: "BT_JOGAR" gets "[EN] BT_JOGAR", "[PT]
        // BT_JOGAR" and so on.
        for (const char* code : kCodes) s += ", " + JsonText(std::string("[") + code + "] " + id);
        s += "]";
    }
    return s + "\n]\n";
}

}  // namespace standin

namespace standin {

std::string JsonText(const std::string& s)
{
    std::unique_ptr<json_object, JsonDeleter> v(json_object_new_string(s.c_str()));
    // The returned characters belong to the json object, and the std::string result copies them
    // before `v` releases it. The flags leave out added spacing and keep "/" as it is instead of
    // "\/".
    return json_object_to_json_string_ext(v.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

}  // namespace standin
