// scr_localizacao: the localised texts. The language file "strings.array" (a JSON array: a header
// of language codes, then one row per text id) is read into one map per known language; `txt` looks
// an id up in the selected language. The selection takes a code or a system locale ("pt-BR") and
// falls back to its first two letters, then to "EN".
#include <algorithm>
#include <string>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace content {
// Keeps the loaded texts as a map of maps in one global and the selected language code in another;
// a lookup joins the two. Start-up publishes the code list, loads the file, picks a language from
// the saved setting or the system locale, then binds the functions to script globals. Because the
// lookup reads both globals on each call, a change of language takes effect at the next text
// without a reload. Two helpers stand apart from that state: one requests a spreadsheet as CSV,
// the other draws text shrunk to fit a box.
Global g_localizacao_idioma("localizacao_idioma"), g_localizacao_ds_map("localizacao_ds_map");
}  // namespace content
namespace localizacao {
using content::g_localizacao_ds_map;
using content::g_localizacao_idioma;

// Each reference puts a pointer to itself in the contract's tables when constructed and gets its
// index at linking, so these must stay objects of static lifetime: a local one would leave a
// dangling entry.
Builtin fn_ds_map_create("ds_map_create"), fn_ds_map_destroy("ds_map_destroy"), fn_ds_map_set("ds_map_set");
Builtin fn_ds_map_exists("ds_map_exists"), fn_ds_map_find_value("ds_map_find_value");
Builtin fn_file_text_open_read("file_text_open_read"), fn_file_text_eof("file_text_eof");
Builtin fn_file_text_read_string("file_text_read_string"), fn_file_text_readln("file_text_readln");
Builtin fn_file_text_close("file_text_close"), fn_json_parse("json_parse"), fn_is_array("is_array");
Builtin fn_array_length("array_length"), fn_array_create("array_create"), fn_show_debug_message("show_debug_message");
Builtin fn_string("string"), fn_string_upper("string_upper"), fn_string_copy("string_copy");
Builtin fn_ini_open("ini_open"), fn_ini_close("ini_close"), fn_ini_read_string("ini_read_string");
Builtin fn_ini_write_string("ini_write_string"), fn_os_get_language("os_get_language"), fn_os_get_region("os_get_region");
Builtin fn_string_width("string_width"), fn_string_height("string_height");
Builtin fn_draw_text_transformed("draw_text_transformed"), fn_draw_rectangle("draw_rectangle"), fn_http_get("http_get");
Global g_idiomas("localizacao_idiomas_disponiveis");
// One list drives both this declaration and the binding at the end of start-up, so a listed name
// needs a function of the same name here.
#define KZ_LOCALISATION_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_LOCALISATION(KZ_LOCALISATION_GLOBAL)
#undef KZ_LOCALISATION_GLOBAL

namespace k {
const Const EN{"EN"}, PT{"PT"}, PT_BA{"PT-BA"}, ES{"ES"}, CH{"CH"};
const Const strings_array{"strings.array"}, config{"config_tiko.ini"}, idioma{"idioma"}, traco{"-"};
const Const idioma_linha{"idioma: {0}"}, nao_encontrou{"nao encontrou idioma, EN"};
const Const erro_inicio{"[ ERRO : "}, erro_fim{"]"};
}  // namespace k
// The order is shared: a position here is also the position in `columns` and `inner` during a
// load. A new code needs kCodeCount raised and one more -1 in the initialiser of `columns`; a 0
// left there would point at the id column.
const Const* const kCodes[] = {&k::EN, &k::PT, &k::PT_BA, &k::ES, &k::CH};
constexpr int kCodeCount = 5;

// The match is exact and case-sensitive, so callers upper-case first; a value that is not text is
// never a code.
bool IsCode(const RValue& v)
{
    if (RValue_Kind(&v) != VALUE_STRING) return false;
    const std::string_view text = Text(v);
    return std::any_of(std::begin(kCodes), std::end(kCodes), [&](const Const* c) { return text == c->Text(); });
}

// Whether a value holds a map handle: a global never set reads as unset, a missing key as undefined.
bool IsNumber(const RValue& v) { return RValue_Kind(&v) != VALUE_UNDEFINED && RValue_Kind(&v) != VALUE_UNSET; }
bool HaveMaps() { return IsNumber(GetGlobal(g_localizacao_ds_map)); }

// A fresh set of language maps, one empty inner map per code, replacing (and destroying) the old.
RValue NewMaps(CInstance* self)
{
    RValue old = GetGlobal(g_localizacao_ds_map);
    if (IsNumber(old)) {
        // The inner handles are reachable only through the outer map, so they are destroyed before
        // it.
        for (const Const* code : kCodes)
            if (CallReal(self, nullptr, fn_ds_map_exists, {old, *code}) > 0.5)
                Call(self, nullptr, fn_ds_map_destroy, {Call(self, nullptr, fn_ds_map_find_value, {old, *code})});
        Call(self, nullptr, fn_ds_map_destroy, {old});
    }
    RValue maps = Call(self, nullptr, fn_ds_map_create);
    SetGlobal(g_localizacao_ds_map, maps);
    for (const Const* code : kCodes) Call(self, nullptr, fn_ds_map_set, {maps, *code, Call(self, nullptr, fn_ds_map_create)});
    return maps;
}

}  // namespace localizacao

using namespace localizacao;

// An id missing from the selected language does not fall back to another one: it gives a visible
// marker, so "menu" reads "[ ERRO : menu]". The same happens before any maps are loaded.
RValue& txt(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& id = Param(argc, args, 0);
    RValue maps = GetGlobal(g_localizacao_ds_map);
    if (IsNumber(maps)) {
        RValue inner = Call(self, nullptr, fn_ds_map_find_value, {maps, GetGlobal(g_localizacao_idioma)});
        if (IsNumber(inner)) {
            result = Call(self, nullptr, fn_ds_map_find_value, {inner, id});
            // A stored undefined is told from a missing id by the second look.
            if (RValue_Kind(&result) != VALUE_UNDEFINED || CallReal(self, nullptr, fn_ds_map_exists, {inner, id}) > 0.5) return result;
        }
    }
    const std::string text = std::string(k::erro_inicio.Text()) + Text(Call(self, nullptr, fn_string, {id})) + k::erro_fim.Text();
    RValue_SetString(&result, text.c_str());
    return result;
}

// The whole text is tried before its first two letters, or "pt-ba" would end as "PT" rather than
// "PT-BA". "pt-BR" becomes "PT-BR", which is no code, then "PT"; "fr-FR" fails both ways and gives
// "EN".
RValue& localizacao_set_idioma(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& salvar = Param(argc, args, 1);
    RValue idioma = Call(self, nullptr, fn_string_upper, {Param(argc, args, 0)});
    Call(self, nullptr, fn_show_debug_message, {Call(self, nullptr, fn_string, {k::idioma_linha, idioma})});
    if (!IsCode(idioma)) {
        // String positions count from 1 in the runtime.
        idioma = Call(self, nullptr, fn_string_copy, {idioma, 1, 2});
        if (!IsCode(idioma)) {
            idioma = k::EN.v;
            Call(self, nullptr, fn_show_debug_message, {k::nao_encontrou});
        }
    }
    // What is stored, and saved below, is the resolved code and not the caller's text, so it
    // matches a key of the outer map.
    SetGlobal(g_localizacao_idioma, idioma);
    if (RValue_Kind(&salvar) != VALUE_UNDEFINED && RValue_ToBool(&salvar)) {
        Call(self, nullptr, fn_ini_open, {k::config});
        Call(self, nullptr, fn_ini_write_string, {k::idioma, k::idioma, idioma});
        Call(self, nullptr, fn_ini_close);
    }
    return result;
}

// The old maps are replaced only once the file has been read and has the expected shape; a failure
// before that keeps them, or makes empty ones if there are none.
RValue& localizacao_create_ds_map(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& arquivo = Param(argc, args, 0);
    RValue file = Call(self, nullptr, fn_file_text_open_read, {arquivo});
    if (Real(file) < 0) {
        // Without the file every text shows as missing rather than the game stopping; the maps of an
        // earlier load stay.
        Call(self, nullptr, fn_show_debug_message,
             {(std::string(Text(arquivo)) + ": the language file cannot be opened; texts show as missing").c_str()});
        if (!HaveMaps()) NewMaps(self);
        return result;
    }
    std::string buffer;
    // Reading a string stops at the line's end, and only the readln moves past it. The lines are
    // joined without their breaks, which JSON does not need between tokens.
    while (CallReal(self, nullptr, fn_file_text_eof, {file}) <= 0.5) {
        buffer += Text(Call(self, nullptr, fn_file_text_read_string, {file}));
        Call(self, nullptr, fn_file_text_readln, {file});
    }
    Call(self, nullptr, fn_file_text_close, {file});
    RValue data = Call(self, nullptr, fn_json_parse, {buffer.c_str()});
    // The length is asked only of an array; below 2 there is a header at most and no text to load.
    if (CallReal(self, nullptr, fn_is_array, {data}) <= 0.5 || CallReal(self, nullptr, fn_array_length, {data}) < 2) {
        if (!HaveMaps()) NewMaps(self);
        return result;
    }
    RValue maps = NewMaps(self);
    RValue header = *RValue_ArrayElement(&data, 0);
    // -1 marks a language the header lacks. A header of "id", "PT", "EN" gives EN 2, PT 1 and
    // leaves the others at -1.
    int32_t columns[kCodeCount] = {-1, -1, -1, -1, -1};
    const int32_t headerLength = int32_t(CallReal(self, nullptr, fn_array_length, {header}));
    // Column 0 holds the ids, so the codes start at 1. If a code appears twice, the later column
    // wins.
    for (int32_t j = 1; j < headerLength; ++j) {
        RValue cell = *RValue_ArrayElement(&header, j);
        for (int c = 0; c < kCodeCount; ++c)
            if (RValue_Kind(&cell) == VALUE_STRING && std::string_view(Text(cell)) == kCodes[c]->Text()) {
                columns[c] = j;
                break;
            }
    }
    RValue inner[kCodeCount];
    for (int c = 0; c < kCodeCount; ++c) inner[c] = Call(self, nullptr, fn_ds_map_find_value, {maps, *kCodes[c]});
    const int32_t rows = int32_t(CallReal(self, nullptr, fn_array_length, {data}));
    for (int32_t r = 1; r < rows; ++r) {
        RValue row = *RValue_ArrayElement(&data, r);
        RValue id = *RValue_ArrayElement(&row, 0);
        const int32_t length = int32_t(CallReal(self, nullptr, fn_array_length, {row}));
        // A row shorter than the header leaves its last languages without that id, and `txt` then
        // shows the marker for them. A repeated id takes the later row's text.
        for (int c = 0; c < kCodeCount; ++c)
            if (columns[c] != -1 && columns[c] < length) Call(self, nullptr, fn_ds_map_set, {inner[c], id, ElementOf(row, columns[c])});
    }
    return result;
}

// The request is asynchronous: http_get returns a request id at once and the reply comes in a
// later event. The result is therefore [request id, the caller's third argument unchanged,
// address], which lets the caller match the reply to its purpose.
RValue& localizacao_get_csv(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const std::string address = Settings_SpreadsheetUrl() + "/spreadsheets/d/" + Text(Call(self, nullptr, fn_string, {Param(argc, args, 0)})) +
                                "/export?format=csv&gid=" + Text(Call(self, nullptr, fn_string, {Param(argc, args, 1)}));
    result = Call(self, nullptr, fn_array_create, {3});
    SetElement(result, 0, Call(self, nullptr, fn_http_get, {address.c_str()}));
    SetElement(result, 1, Param(argc, args, 2));
    SetElement(result, 2, address.c_str());
    return result;
}

// One scale serves both axes and never exceeds 1, so text is shrunk but not enlarged or distorted.
// A 200 by 20 text in a 100 by 40 box gives min(0.5, 2, 1) = 0.5 and is drawn 100 by 10. The sizes
// are measured in the current font, so it must be set before the call.
RValue& draw_text_stretched(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double x = Real(Param(argc, args, 0)), y = Real(Param(argc, args, 1));
    const RValue& text = Param(argc, args, 2);
    const double width = Real(Param(argc, args, 3)), height = Real(Param(argc, args, 4));
    const RValue& angleArg = Param(argc, args, 5);
    const RValue& debug = Param(argc, args, 6);
    const double angle = RValue_Kind(&angleArg) == VALUE_UNDEFINED ? 0 : Real(angleArg);
    const double tw = CallReal(self, nullptr, fn_string_width, {text}), th = CallReal(self, nullptr, fn_string_height, {text});
    const double s = std::min({width / tw, height / th, 1.0});
    Call(self, nullptr, fn_draw_text_transformed, {x, y, text, s, s, angle});
    // The outline is centred on (x, y) and ignores the angle; it frames the text only when the
    // caller has set centred alignment.
    if (RValue_Kind(&debug) != VALUE_UNDEFINED && RValue_ToBool(&debug))
        Call(self, nullptr, fn_draw_rectangle, {x - width / 2, y - height / 2, x + width / 2, y + height / 2, true});
    return result;
}

RValue& scr_localizacao(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue codes = Call(self, nullptr, fn_array_create, {kCodeCount});
    for (int c = 0; c < kCodeCount; ++c) SetElement(codes, c, *kCodes[c]);
    SetGlobal(g_idiomas, codes);
    CallFn(self, other, &localizacao_create_ds_map, {k::strings_array});
    Call(self, nullptr, fn_ini_open, {k::config});
    // The locale is only the default of the read below, so a saved language wins over the
    // system's.
    const std::string locale = std::string(Text(Call(self, nullptr, fn_os_get_language))) + k::traco.Text() +
                               Text(Call(self, nullptr, fn_os_get_region));
    RValue chosen = Call(self, nullptr, fn_ini_read_string, {k::idioma, k::idioma, locale.c_str()});
    // No save argument is passed: the settings file is still open here, and saving would open and
    // close it again inside the call.
    CallFn(self, other, &localizacao_set_idioma, {chosen});
    Call(self, nullptr, fn_ini_close);
#define KZ_LOCALISATION_BIND(fn) BindGlobal(g_##fn, &fn);
    // Binding can come last because the calls above use the functions' addresses, not these
    // globals.
    KZ_GAME_LOCALISATION(KZ_LOCALISATION_BIND)
#undef KZ_LOCALISATION_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
