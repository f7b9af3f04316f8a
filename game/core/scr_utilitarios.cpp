// scr_utilitarios: the general utility script file. The data helpers keep no state and work only on
// their arguments (array_remove changes the caller's array in place; string_random reseeds the
// game's random generator). Conversions, array storage, value equality and drawing are the
// runtime's, reached through its built-ins; texts are assembled here.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"

namespace game {
namespace utilitarios {

Builtin b_string("string"), b_real("real"), b_round("round");
Builtin b_array_length("array_length"), b_array_get("array_get"), b_array_set("array_set");
Builtin b_array_push("array_push"), b_array_resize("array_resize"), b_array_equals("array_equals");
Builtin b_array_delete("array_delete");
Builtin b_array_create("array_create"), b_array_contains("array_contains"), b_is_array("is_array");
Builtin b_randomize("randomize"), b_random("random"), b_irandom("irandom"), b_chr("chr");
Builtin b_string_length("string_length"), b_string_char_at("string_char_at"), b_string_split("string_split");
Builtin b_string_count("string_count"), b_string_format("string_format"), b_string_ends_with("string_ends_with");
Builtin b_string_replace("string_replace"), b_string_repeat("string_repeat"), b_ini_read_string("ini_read_string");
Builtin b_file_text_open_read("file_text_open_read"), b_file_text_read_string("file_text_read_string");
Builtin b_file_text_readln("file_text_readln"), b_file_text_eof("file_text_eof"), b_file_text_close("file_text_close");
Builtin b_asset_get_index("asset_get_index"), b_show_error("show_error");
Builtin b_camera_get_view_x("camera_get_view_x"), b_camera_get_view_y("camera_get_view_y");
Builtin b_camera_get_view_width("camera_get_view_width"), b_camera_get_view_height("camera_get_view_height");
Builtin b_draw_set_font("draw_set_font"), b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign");
Builtin b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha"), b_gpu_set_blendmode("gpu_set_blendmode");
Builtin b_draw_primitive_begin("draw_primitive_begin"), b_draw_vertex("draw_vertex"), b_draw_primitive_end("draw_primitive_end");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Variable v_view_camera("view_camera");
Global g_delta_time_corrigido("delta_time_corrigido");
#define KZ_GAME_UTILITY_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_UTILITIES(KZ_GAME_UTILITY_GLOBAL)
#undef KZ_GAME_UTILITY_GLOBAL

// The source's literals.
namespace k {
const Const vazio{""}, zero{"0"}, espaco{" "}, menos{"-"}, separador{"||"}, ponto_zero{".0"}, ponto_zero_zero{".00"};
const Const asset_ausente{"Asset '{0}' solicidado, mas n\xC3\xA3o encontrado no projeto."};
const Const sufixo_1k{"_1k"}, sufixo_2k{"_2k"}, sufixo_dia_1k{"_dia_1k"}, sufixo_dia_2k{"_dia_2k"};
const Const sufixo_noite_1k{"_noite_1k"}, sufixo_noite_2k{"_noite_2k"};
const Const K{"K"}, M{"M"}, B{"B"}, T{"T"}, Qa{"Qa"}, Qi{"Qi"}, Sx{"Sx"}, Sp{"Sp"}, Oc{"Oc"}, No{"No"}, Dc{"Dc"};
const Const Ud{"Ud"}, Dd{"Dd"}, Td{"Td"}, Qad{"Qad"}, Qid{"Qid"}, Sxd{"Sxd"}, Spd{"Spd"}, Vg{"Vg"}, C{"C"};
}  // namespace k

// asset_get_index's answer for a name no asset has.
bool IsMissingAsset(const RValue& r) { return RValue_Kind(&r) == VALUE_REAL && r.val == -1; }


bool IsUndefined(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED; }
// A number or a boolean: what the drawing built-ins read as the number it holds, with no conversion
// to report.
bool IsNumber(const RValue& v)
{
    const uint32_t kind = RValue_Kind(&v);
    return kind == VALUE_REAL || kind == VALUE_BOOL;
}
double RealOr(int argc, RValue** args, int i, double fallback)
{
    const RValue& v = Param(argc, args, i);
    return IsUndefined(v) ? fallback : Real(v);
}

// The length of a value taken as an array: 0 for anything that is not one.
int32_t Length(CInstance* self, const RValue& a)
{
    if (CallReal(self, nullptr, b_is_array, {a}) <= 0.5) return 0;
    return int32_t(CallReal(self, nullptr, b_array_length, {a}));
}
RValue At(CInstance*, const RValue& a, int32_t i) { return ElementOf(a, i); }
RValue NewArray(CInstance* self) { return Call(self, nullptr, b_array_create, {0}); }
void Push(CInstance* self, const RValue& a, const Arg& v) { Call(self, nullptr, b_array_push, {a, v}); }
RValue& SetText(RValue& result, const std::string& text)
{
    RValue_SetString(&result, text.c_str());
    return result;
}
// A new array of the elements of a (taken as an array) that keep(element) accepts, in order.
template <class Keep>
RValue Filter(CInstance* self, const RValue& a, Keep keep)
{
    RValue out = NewArray(self);
    const int32_t n = Length(self, a);
    for (int32_t i = 0; i < n; ++i) {
        RValue e = At(self, a, i);
        if (keep(e)) Push(self, out, e);
    }
    return out;
}
RValue& SetText(RValue& result, const Const& text)
{
    result = text.v;
    return result;
}

// array_remove for a value that is not an array: each run of equal elements goes out by one
// array_delete (one shift of the elements after it), where the element-by-element form stores
// every kept element at its new index and resizes once. Both leave the same array, compare each
// element once and in order, and copy the list and each array element (a copy gives an array
// without an owner the current one). Taken only when no step of the element-by-element form could
// stop part-way or do more than store: a writable array without property accessors (a store into
// one calls its setter), no unset element and an unset value neither (comparing one raises a script
// error). False, with nothing changed, otherwise.
bool RemoveByRuns(CInstance* self, const RValue& a, const RValue& value)
{
    if (RValue_Kind(&value) == VALUE_UNSET || !ElementStoresPlain(a)) return false;
    int32_t n;
    const RValue* items = ElementsOf(a, &n);
    for (int32_t i = 0; i < n; ++i)
        if (RValue_Kind(&items[i]) == VALUE_UNSET) return false;
    const RValue list = a;
    const bool ref = RValue_Kind(&value) == VALUE_REF;
    const auto match = [&](const RValue& e) {
        const uint32_t kind = RValue_Kind(&e);
        if (kind == VALUE_ARRAY) {
            const RValue copied = e;
            return false;
        }
        // Two references are equal when their words are (the comparison's own answer, without it).
        if (ref && kind == VALUE_REF) return e.v64 == value.v64;
        return Equal(e, value);
    };
    for (int32_t i = 0; i < n;) {
        if (!match(items[i])) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < n && match(items[end])) ++end;
        Call(self, nullptr, b_array_delete, {list, i, end - i});
        // The deletion moved the block; the element now at i (if any) was compared and is kept.
        items = ElementsOf(list, &n);
        ++i;
    }
    return true;
}

}  // namespace utilitarios

using namespace utilitarios;

// Each element's text followed by "||"; a value that is not an array counts as an empty one.
RValue& array_to_string_ini(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& a = Param(argc, args, 0);
    std::string t;
    const int32_t n = Length(self, a);
    for (int32_t i = 0; i < n; ++i) t += TextForm(self, At(self, a, i)) + k::separador.Text();
    return SetText(result, t);
}

// The parts between the separators, empty parts dropped; numbers when the flag is on.
RValue& string_to_array_ini(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const bool asNumbers = RealOr(argc, args, 1, 0) > 0.5;
    RValue parts = Call(self, nullptr, b_string_split, {Param(argc, args, 0), k::separador, true});
    RValue out = NewArray(self);
    const int32_t n = Length(self, parts);
    for (int32_t i = 0; i < n; ++i) {
        RValue part = At(self, parts, i);
        Push(self, out, Call(self, nullptr, asNumbers ? b_real : b_string, {part}));
    }
    result = out;
    return result;
}

// A key of the open ini read as an ini array; a missing key gives the default, through its text.
RValue& ini_read_array(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue asNumbers = Param(argc, args, 3);
    if (IsUndefined(asNumbers)) RValue_SetBool(&asNumbers, true);
    RValue fallback;
    RValue* toText[] = {const_cast<RValue*>(&Param(argc, args, 2))};
    array_to_string_ini(self, other, fallback, 1, toText);
    RValue text = Call(self, nullptr, b_ini_read_string, {Param(argc, args, 0), Param(argc, args, 1), fallback});
    RValue* toArray[] = {&text, &asNumbers};
    return string_to_array_ini(self, other, result, 2, toArray);
}

// The text of the number rounded to the nearest integer, halves to the even neighbour.
RValue& string_int(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    result = Call(self, nullptr, b_string, {Call(self, nullptr, b_round, {Param(argc, args, 0)})});
    return result;
}

// The index of the first row whose element at the position equals the value, or -1. A negative
// position passes the length test and the element read reports it. The length test is the script
// comparison, so a position no number orders against (undefined) matches no row.
RValue& array_encontrar_indice_por_valor_do_subarray(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& rows = Param(argc, args, 0);
    const RValue& position = Param(argc, args, 1);
    const RValue& value = Param(argc, args, 2);
    const int32_t n = Length(self, rows);
    for (int32_t i = 0; i < n; ++i) {
        RValue row = At(self, rows, i);
        const Arg length(Length(self, row));
        if (Less(position, length.v) && Equal(Call(self, nullptr, b_array_get, {row, position}), value)) {
            RValue_SetReal(&result, i);
            return result;
        }
    }
    RValue_SetReal(&result, -1);
    return result;
}

// count characters drawn from the alphabet (the printable ASCII range when it is empty). Reseeds
// the game's generator first, so the rest of the game sees a new sequence too.
// A text longer than kMaxRandomTextBytes (the string built-ins' bound on what they make) is a
// script error and nothing is drawn: a count of 1e12 would otherwise draw for hours while its text
// asked for a terabyte. Characters of several bytes count by their bytes.
constexpr double kMaxRandomTextBytes = double(1 << 28);
RValue& string_random(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    Call(self, nullptr, b_randomize);
    const RValue& alphabet = Param(argc, args, 0);
    const double count = std::trunc(Real(Param(argc, args, 1)));
    auto tooLong = [&]() -> RValue& {
        char message[160];
        std::snprintf(message, sizeof message, "string_random: a text of %.0f characters is longer than a text may be (%.0f bytes)",
                      count, kMaxRandomTextBytes);
        ScriptError(message);
        return SetText(result, k::vazio);
    };
    if (count > kMaxRandomTextBytes) return tooLong();
    const double length = CallReal(self, nullptr, b_string_length, {alphabet});
    std::string t;
    for (double k = 0; k < count; ++k) {
        if (length >= 1) {
            const double at = std::floor(CallReal(self, nullptr, b_random, {length})) + 1;
            t += Text(Call(self, nullptr, b_string_char_at, {alphabet, at}));
        } else {
            t += Text(Call(self, nullptr, b_chr, {std::floor(CallReal(self, nullptr, b_random, {95})) + 32}));
        }
        if (double(t.size()) > kMaxRandomTextBytes) return tooLong();
    }
    return SetText(result, t);
}

// The whole text file, each line ended by one line feed; the empty text when it cannot be opened.
RValue& file_text_read_string_all(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue file = Call(self, nullptr, b_file_text_open_read, {Param(argc, args, 0)});
    if (Real(file) == -1) return SetText(result, k::vazio);
    std::string t;
    while (CallReal(self, nullptr, b_file_text_eof, {file}) <= 0.5) {
        t += Text(Call(self, nullptr, b_file_text_read_string, {file}));
        t += '\n';
        Call(self, nullptr, b_file_text_readln, {file});
    }
    Call(self, nullptr, b_file_text_close, {file});
    return SetText(result, t);
}

// Rows of cell texts: commas split cells, line feeds end rows, double quotes quote (a doubled one
// inside stands for one). Carriage returns are ordinary characters. The special characters are all
// ASCII, so walking the UTF-8 bytes splits exactly where walking the characters would. A value
// that is not a text is split in its text form, as the string built-ins take it.
RValue& csv_para_array(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& given = Param(argc, args, 0);
    const std::string text = TextForm(self, given);
    RValue rows = NewArray(self), row = NewArray(self);
    int32_t rowCells = 0;
    std::string cell;
    bool quoted = false;
    auto endCell = [&] {
        Push(self, row, cell.c_str());
        ++rowCells;
        cell.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endCell();
        } else if (c == '\n') {
            endCell();
            Push(self, rows, row);
            row = NewArray(self);
            rowCells = 0;
        } else {
            cell += c;
        }
    }
    if (!cell.empty() || rowCells > 0) {
        endCell();
        Push(self, rows, row);
    }
    result = rows;
    return result;
}

// Drops every element equal to the value from the array itself, keeping the others in order.
// Arrays match arrays by content; an array never matches a value that is not one.
RValue& array_remove(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& a = Param(argc, args, 0);
    const RValue& value = Param(argc, args, 1);
    const bool valueIsArray = RValue_Kind(&value) == VALUE_ARRAY;
    // An array value is matched by content, which may reach the list itself while it changes: that
    // case keeps the element-by-element form below, as do the lists RemoveByRuns leaves to it.
    if (!valueIsArray && RemoveByRuns(self, a, value)) {
        RValue_SetUndefined(&result);
        return result;
    }
    const int32_t n = Length(self, a);
    int32_t j = 0;
    for (int32_t i = 0; i < n; ++i) {
        RValue e = At(self, a, i);
        const bool eIsArray = RValue_Kind(&e) == VALUE_ARRAY;
        bool match;
        if (valueIsArray && eIsArray) match = CallReal(self, nullptr, b_array_equals, {e, value}) > 0.5;
        else match = eIsArray == valueIsArray && Equal(e, value);
        if (match) continue;
        Call(self, nullptr, b_array_set, {a, j, e});
        ++j;
    }
    if (RValue_Kind(&a) == VALUE_ARRAY) Call(self, nullptr, b_array_resize, {a, j});
    RValue_SetUndefined(&result);
    return result;
}

// The texts that do not contain the part, in order, in a new array.
RValue& array_remove_substring(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& part = Param(argc, args, 1);
    result = Filter(self, Param(argc, args, 0), [&](const RValue& e) { return CallReal(self, nullptr, b_string_count, {part, e}) == 0; });
    return result;
}

// Asset references for the names, each tried bare and then with the resolution and time-of-day
// suffixes; a name nothing matches stops the game.
RValue& array_strings_to_array_assets(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    static const Const* const kSuffixes[] = {&k::sufixo_1k,      &k::sufixo_2k,       &k::sufixo_dia_1k,
                                             &k::sufixo_dia_2k,  &k::sufixo_noite_1k, &k::sufixo_noite_2k};
    const RValue& names = Param(argc, args, 0);
    RValue out = NewArray(self);
    const int32_t n = Length(self, names);
    for (int32_t i = 0; i < n; ++i) {
        RValue name = At(self, names, i);
        RValue r = Call(self, nullptr, b_asset_get_index, {name});
        for (const Const* suffix : kSuffixes) {
            if (!IsMissingAsset(r)) break;
            r = Call(self, nullptr, b_asset_get_index, {(std::string(Text(name)) + suffix->Text()).c_str()});
        }
        if (IsMissingAsset(r)) {
            RValue message = Call(self, nullptr, b_string, {k::asset_ausente, name});
            Call(self, nullptr, b_show_error, {message, true});
            RValue_SetUndefined(&result);
            return result;
        }
        Push(self, out, r);
    }
    result = out;
    return result;
}

// The cells as numbers, by the content import tools' converter (decimal commas, percentages).
RValue& array_strings_to_array_real(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& a = Param(argc, args, 0);
    RValue out = NewArray(self);
    const int32_t n = Length(self, a);
    for (int32_t i = 0; i < n; ++i) {
        RValue e = At(self, a, i), number;
        RValue* convert[] = {&e};
        csv_data_to_real(self, other, number, 1, convert);
        Push(self, out, number);
    }
    result = out;
    return result;
}

// JSON text laid out one member or element per line, indent spaces per level, each line after the
// first starting with the prefix. Blanks outside strings are dropped and rebuilt, so formatted and
// compact input give the same text.
RValue& json_format(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& json = Param(argc, args, 0);
    const std::string text = TextForm(self, json);
    const double indent = RealOr(argc, args, 1, 4);
    const RValue& prefixArg = Param(argc, args, 2);
    const std::string prefix = IsUndefined(prefixArg) ? "" : Text(prefixArg);
    // The indentation is the runtime's string_repeat of a space: its count is taken as a 32-bit
    // integer (truncated; out of that range it is no count, and no spaces), and a result past the
    // runtime's string limit is its script error, not an allocation of that many bytes.
    auto newLine = [&](double level) {
        return "\n" + prefix + Text(Call(self, nullptr, b_string_repeat, {k::espaco, level * indent}));
    };
    std::string out = prefix;
    double level = 0;
    bool inside = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) inside = !inside;
        if (inside) {
            out += c;
            continue;
        }
        switch (c) {
            case '{':
            case '[':
                level += 1;
                out += c + newLine(level);
                break;
            case '}':
            case ']':
                level -= 1;
                out += newLine(level) + c;
                break;
            case ',': out += c + newLine(level); break;
            case ':': out += ": "; break;
            case ' ':
            case '\n':
            case '\t': break;
            default: out += c;
        }
    }
    return SetText(result, out);
}

// Whether the point lies in view 0's camera rectangle: left and top edges outside, the right edge
// inside, the bottom edge outside.
RValue& is_point_in_viewport(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const double x = Real(Param(argc, args, 0)), y = Real(Param(argc, args, 1));
    RValue camera = GetAt(self, v_view_camera, 0);
    const double vx = CallReal(self, nullptr, b_camera_get_view_x, {camera});
    const double vy = CallReal(self, nullptr, b_camera_get_view_y, {camera});
    const double vw = CallReal(self, nullptr, b_camera_get_view_width, {camera});
    const double vh = CallReal(self, nullptr, b_camera_get_view_height, {camera});
    RValue_SetBool(&result, x > vx && x <= vx + vw && y > vy && y < vy + vh);
    return result;
}

// Eases from toward to so that a value fed back every frame covers 99.9 % of the distance in the
// given number of seconds, whatever the frame rate.
RValue& lerp_delta_time(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const double time = RealOr(argc, args, 2, 0.5);
    const double dt = GetGlobalReal(g_delta_time_corrigido) / 1000000.0;
    const double amount = 1 - std::pow(0.001, dt / time);
    const double from = Real(Param(argc, args, 0)), to = Real(Param(argc, args, 1));
    RValue_SetReal(&result, from + (to - from) * amount);
    return result;
}

// A counter's text: the number scaled by thousands to about the given significant digits, a blank
// and the scale's suffix ("1.23 K"); 0 is "0" alone.
RValue& numero_encurtado(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    // Built on every call, indexed by the number of divisions by 1,000.
    const Const* const kSuffixes[] = {&k::vazio, &k::K,  &k::M,  &k::B,   &k::T,   &k::Qa,  &k::Qi,
                                      &k::Sx,    &k::Sp, &k::Oc, &k::No,  &k::Dc,  &k::Ud,  &k::Dd,
                                      &k::Td,    &k::Qad, &k::Qid, &k::Sxd, &k::Spd, &k::Vg, &k::C};
    constexpr int kLast = int(sizeof kSuffixes / sizeof kSuffixes[0]) - 1;
    const RValue& value = Param(argc, args, 0);
    const double digits = RealOr(argc, args, 1, 3);
    RValue zero;
    RValue_SetReal(&zero, 0);
    if (Equal(value, zero)) return SetText(result, k::zero);
    double n = std::fabs(Real(value));
    int i = 0;
    while (n >= 1000 && i < kLast) {
        n /= 1000;
        ++i;
    }
    const double decimals = std::max(0.0, digits - std::ceil(std::log10(n + 0.001)));
    RValue s = Call(self, nullptr, b_string_format, {n, 0, decimals});
    if (CallReal(self, nullptr, b_string_ends_with, {s, k::ponto_zero}) > 0.5) s = Call(self, nullptr, b_string_replace, {s, k::ponto_zero, k::vazio});
    if (CallReal(self, nullptr, b_string_ends_with, {s, k::ponto_zero_zero}) > 0.5) s = Call(self, nullptr, b_string_replace, {s, k::ponto_zero_zero, k::vazio});
    std::string t = std::string(Text(s)) + k::espaco.Text() + kSuffixes[i]->Text();
    if (Real(value) < 0) t = k::menos.Text() + t;
    return SetText(result, t);
}

// The text drawing state in one call: font, alignments, colour, alpha and blend mode. The colour
// goes through the runtime's int64 conversion, which has an answer for every number (NaN 0, a
// number past the 64-bit range the end of its sign); a plain cast of those is undefined.
RValue& draw_set_text(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue colour;
    RValue_SetInt64(&colour, Int64Of(RealOr(argc, args, 3, 16777215)));
    Call(self, nullptr, b_draw_set_font, {Param(argc, args, 0)});
    Call(self, nullptr, b_draw_set_halign, {RealOr(argc, args, 1, 0)});
    Call(self, nullptr, b_draw_set_valign, {RealOr(argc, args, 2, 0)});
    Call(self, nullptr, b_draw_set_colour, {colour});
    Call(self, nullptr, b_draw_set_alpha, {RealOr(argc, args, 4, 1)});
    Call(self, nullptr, b_gpu_set_blendmode, {RealOr(argc, args, 5, 0)});
    RValue_SetUndefined(&result);
    return result;
}

// Back to opaque, normally blended drawing; font, alignment and colour stay.
RValue& draw_set_text_reset(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    Call(self, nullptr, b_draw_set_alpha, {1});
    Call(self, nullptr, b_gpu_set_blendmode, {0});
    RValue_SetUndefined(&result);
    return result;
}

// value's place between in_min and in_max carried to out_min..out_max, unclamped.
RValue& math_remap(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const double v = Real(Param(argc, args, 0)), inMin = Real(Param(argc, args, 1)), inMax = Real(Param(argc, args, 2));
    const double outMin = Real(Param(argc, args, 3)), outMax = Real(Param(argc, args, 4));
    RValue_SetReal(&result, outMin + ((v - inMin) / (inMax - inMin)) * (outMax - outMin));
    return result;
}

// The elements of a that b does not contain, in a's order, duplicates kept.
RValue& array_subtract(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& b = Param(argc, args, 1);
    result = Filter(self, Param(argc, args, 0), [&](const RValue& e) { return CallReal(self, nullptr, b_array_contains, {b, e}) <= 0.5; });
    return result;
}

// A uniformly chosen element, or undefined for an empty array or a value that is not one.
RValue& array_choose(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& a = Param(argc, args, 0);
    const int32_t n = Length(self, a);
    if (n == 0) {
        RValue_SetUndefined(&result);
        return result;
    }
    result = Call(self, nullptr, b_array_get, {a, Call(self, nullptr, b_irandom, {n - 1})});
    return result;
}

// A cooldown pie: a fan of 6-degree sections from the top, counter-clockwise on screen, covering
// value / max of a turn (more than one turn above max). A pie of one section or less draws nothing;
// any positive value leaves the alpha at 1. Numbers (the HUD passes nothing else) go to the drawing
// directly; any other colour, radius or alpha through the built-ins, which convert or report it.
// The runtime's primitive holds 1001 vertices and drops any after them, so the fan stops at the
// centre and 1000 rim vertices (more than sixteen turns): a value far above max, or any positive
// value over a max of 0, whose share is infinite, would otherwise never end the loop.
RValue& draw_pie(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const double x = Real(Param(argc, args, 0)), y = Real(Param(argc, args, 1));
    const double value = Real(Param(argc, args, 2)), max = Real(Param(argc, args, 3));
    const RValue& colour = Param(argc, args, 4);
    const RValue& radius = Param(argc, args, 5);
    const RValue& alpha = Param(argc, args, 6);
    RValue_SetUndefined(&result);
    if (!(value > 0)) return result;
    constexpr double kSections = 60, kSectionAngle = 360 / kSections, kRimVertices = 1000;
    const double filled = (value / max) * kSections;
    if (filled > 1) {
        if (IsNumber(colour) && IsNumber(radius) && IsNumber(alpha)) {
            DrawSetColour(colour.val);
            DrawSetAlpha(alpha.val);
            DrawPrimitiveBegin(6);
            DrawVertex(x, y);
            for (double k = 0; k <= filled && k < kRimVertices; ++k) {
                const double angle = k * kSectionAngle + 90;
                DrawVertex(x + LengthdirX(radius.val, angle), y + LengthdirY(radius.val, angle));
            }
            DrawPrimitiveEnd();
        } else {
            Call(self, nullptr, b_draw_set_colour, {colour});
            Call(self, nullptr, b_draw_set_alpha, {alpha});
            Call(self, nullptr, b_draw_primitive_begin, {6});
            Call(self, nullptr, b_draw_vertex, {x, y});
            for (double k = 0; k <= filled && k < kRimVertices; ++k) {
                const double angle = k * kSectionAngle + 90;
                Call(self, nullptr, b_draw_vertex,
                     {x + CallReal(self, nullptr, b_lengthdir_x, {radius, angle}), y + CallReal(self, nullptr, b_lengthdir_y, {radius, angle})});
            }
            Call(self, nullptr, b_draw_primitive_end);
        }
    }
    DrawSetAlpha(1);
    return result;
}

// math_remap's mapping, with the factors in the other order.
RValue& map_value(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const double v = Real(Param(argc, args, 0)), inMin = Real(Param(argc, args, 1)), inMax = Real(Param(argc, args, 2));
    const double outMin = Real(Param(argc, args, 3)), outMax = Real(Param(argc, args, 4));
    RValue_SetReal(&result, outMin + (outMax - outMin) * ((v - inMin) / (inMax - inMin)));
    return result;
}

}  // namespace game

namespace game {

// The file's global script: binds each function, in file order, to the global of its name.
RValue& global_scr_utilitarios(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_GAME_UTILITY_BIND(fn) BindGlobal(utilitarios::g_##fn, &fn);
    KZ_GAME_UTILITIES(KZ_GAME_UTILITY_BIND)
#undef KZ_GAME_UTILITY_BIND
    return result;
}

}  // namespace game
