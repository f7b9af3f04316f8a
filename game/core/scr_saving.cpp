// The save: the safe-ini layer that keeps the save's ini enciphered on disk (the ".zkordi" file
// beside the ".ini" name), and the one-pass save and load of the player's progression between runs.
// Every function opens the runtime's single ini and closes it before it returns.
#include <cstdio>
#include <string>

#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"

namespace game {
namespace saving {

Builtin b_ini_open("ini_open"), b_ini_close("ini_close"), b_ini_open_from_string("ini_open_from_string");
Builtin b_ini_read_string("ini_read_string"), b_ini_read_real("ini_read_real");
Builtin b_ini_write_string("ini_write_string"), b_ini_write_real("ini_write_real");
Builtin b_string("string"), b_string_replace("string_replace"), b_show_debug_message("show_debug_message");
Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_length("array_length");
Builtin b_array_sort("array_sort"), b_is_array("is_array"), b_file_copy("file_copy");
Builtin b_date_current_datetime("date_current_datetime"), b_date_get_year("date_get_year");
Builtin b_date_get_month("date_get_month"), b_date_get_day("date_get_day");
#define KZ_GAME_SAVING_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_SAFE_INI(KZ_GAME_SAVING_GLOBAL)
Global g_load_game("load_game"), g_get_datetime_saving("get_datetime_saving");
Global g_get_progresso_in_saving("get_progresso_in_saving");
#undef KZ_GAME_SAVING_GLOBAL

namespace k {
const Const save{"save"}, datetime{"datetime"}, personagem{"personagem"}, npc_status{"npc_status"};
const Const armeira{"armeira"}, baralho{"baralho"}, peleja{"peleja"}, mapa_atual{"mapa_atual"};
const Const dificuldade_atual{"dificuldade_atual"}, ini{".ini"}, zkordi{".zkordi"}, bak{".bak"};
const Const memory_card{"zKordis/memory_card_01.ini"}, pe000{"PE000"}, ar000{"AR000"}, ar001{"AR001"};
const Const bloqueada{"{0}_bloqueada"}, salvei{"salvei npc: {0} status: {1}"};
const Const carreguei{"carreguei npc: {0} status: {1}"}, sem_data{"-"}, formato{"DD/MM/YY"};
const Const personagem_jogador[] = {Const{"personagem_jogador_0"}, Const{"personagem_jogador_1"}, Const{"personagem_jogador_2"},
                                    Const{"personagem_jogador_3"}};
const Const arma_animal[] = {Const{"arma_inicial_animal_jogador_0"}, Const{"arma_inicial_animal_jogador_1"},
                             Const{"arma_inicial_animal_jogador_2"}, Const{"arma_inicial_animal_jogador_3"}};
const Const arma_humano[] = {Const{"arma_inicial_humano_jogador_0"}, Const{"arma_inicial_humano_jogador_1"},
                             Const{"arma_inicial_humano_jogador_2"}, Const{"arma_inicial_humano_jogador_3"}};
}  // namespace k

constexpr int kSlots = 4, kNpcs = 5;

bool IsUndefined(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED; }

// The enciphered file of an ini name: its first ".ini" becomes ".zkordi".
RValue CipheredPath(const RValue& name) { return Call(nullptr, nullptr, b_string_replace, {name, k::ini, k::zkordi}); }
RValue SaveKey()
{
    RValue key;
    RValue_SetString(&key, Settings_SaveIniKey().c_str());
    return key;
}

// Opens the save's ini through the enciphered file; false when the file exists but does not open,
// which is named on the console: the progress then reads as on a first start, and only the file
// name tells the player's lost progress from a new game.
bool SafeOpen(CInstance* self, CInstance* other, const RValue& name)
{
    const RValue path = CipheredPath(name);
    if (Real(CallFn(self, other, &ini_open_encrypted_zlib, {path, SaveKey()})) > 0.5) return true;
    const std::string file = Text(path);
    Call(self, other, b_show_debug_message,
         {(file + ": the save cannot be read (damaged, cut short or enciphered under another key); its progress reads as a "
                  "first start's, and the file is kept as " + file + k::bak.Text() + " when the game next saves").c_str()});
    return false;
}

void SafeClose(CInstance* self, CInstance* other, const RValue& name)
{
    CallFn(self, other, &ini_close_encrypted_zlib, {CipheredPath(name), SaveKey()});
}

std::string Format(CInstance* self, const Const& pattern, const RValue& a, const RValue& b)
{
    return Text(Call(self, nullptr, b_string, {pattern, a, b}));
}

// The length of a value taken as an array: 0 for anything that is not one.
int32_t Length(const RValue& a)
{
    if (CallReal(nullptr, nullptr, b_is_array, {a}) <= 0.5) return 0;
    return int32_t(CallReal(nullptr, nullptr, b_array_length, {a}));
}

// Marks the listed rows of a table unlocked (key "<id>_bloqueada" = 0 in the section). The list is
// sorted in place first; each distinct index inside the table is written once, and duplicates,
// negative or fractional indices and indices past the table's end are passed over without holding
// up the ones after them.
void WriteUnlocks(CInstance* self, CInstance* other, const Global& list, const Global& table, CompiledScriptFn getId,
                  const Const& section)
{
    RValue unlocks = GetGlobal(list);
    const int32_t count = Length(unlocks);
    if (count == 0) return;
    const int32_t rows = Length(GetGlobal(table));
    Call(self, other, b_array_sort, {unlocks, true});
    int32_t j = 0;
    for (int32_t i = 0; i < rows && j < count; ++i) {
        while (j < count) {
            RValue e = ElementOf(unlocks, j);
            if (RValue_Kind(&e) != VALUE_REAL && RValue_Kind(&e) != VALUE_INT32 && RValue_Kind(&e) != VALUE_INT64 &&
                RValue_Kind(&e) != VALUE_BOOL) {
                ++j;  // not a number: no row
                continue;
            }
            if (!Less(e, Arg(i).v)) break;
            ++j;
        }
        if (j < count && Equal(ElementOf(unlocks, j), Arg(i).v)) {
            RValue key = Call(self, other, b_string, {k::bloqueada, CallFn(self, other, getId, {i})});
            Call(self, other, b_ini_write_real, {section, key, 0});
            ++j;
        }
    }
}

// The rows of a table that are unlocked: those always unlocked, and those whose "<id>_bloqueada"
// key reads as false (a missing key reads true).
RValue ReadUnlocks(CInstance* self, CInstance* other, const Global& table, CompiledScriptFn getId, const Const& section,
                   bool (*alwaysUnlocked)(CInstance*, CInstance*, int32_t, const RValue& id))
{
    RValue out = Call(self, other, b_array_create, {0});
    const int32_t rows = Length(GetGlobal(table));
    for (int32_t i = 0; i < rows; ++i) {
        RValue id = CallFn(self, other, getId, {i});
        bool locked = false;
        if (!alwaysUnlocked(self, other, i, id)) {
            RValue key = Call(self, other, b_string, {k::bloqueada, id});
            locked = CallReal(self, other, b_ini_read_real, {section, key, true}) > 0.5;
        }
        if (!locked) Call(self, other, b_array_push, {out, i});
    }
    return out;
}

bool StartingWeapon(CInstance*, CInstance*, int32_t, const RValue& id) { return Equal(id, k::ar000) || Equal(id, k::ar001); }
bool InitialCard(CInstance* self, CInstance* other, int32_t row, const RValue&)
{
    return Real(CallFn(self, other, &conteudo_cartas_get_desbloqueio_inicial, {row})) > 0.5;
}

const RValue& FileOrCurrent(int argc, RValue** args, int i, RValue& holder)
{
    const RValue& file = Param(argc, args, i);
    if (!IsUndefined(file) && !(RValue_Kind(&file) != VALUE_STRING && Real(file) == -1)) return file;
    holder = GetGlobal(saving_atual);
    return holder;
}

bool SafeFlag(int argc, RValue** args, int i)
{
    const RValue& flag = Param(argc, args, i);
    return IsUndefined(flag) || Real(flag) > 0.5;
}

std::string TwoDigits(double n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", int(n));
    return text;
}
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace saving

using namespace saving;

Global saving_atual("saving_atual"), g_save_game("save_game"), loading_game("loading_game");
Global personagem_jogador("personagem_jogador"), arma_inicial_animal("arma_inicial_animal");
Global arma_inicial_humano("arma_inicial_humano"), armeira_armas_desbloqueadas("armeira_armas_desbloqueadas");
Global baralho_player("baralho_player");

// (name): the save's ini open (empty when there is no file or it cannot be read).
RValue& safe_ini_open(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    SafeOpen(self, other, Param(argc, args, 0));
    RValue_SetUndefined(&result);
    return result;
}

// (name): the open ini closed and written enciphered.
RValue& safe_ini_close(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    SafeClose(self, other, Param(argc, args, 0));
    RValue_SetUndefined(&result);
    return result;
}

// (name): the whole ini text of the save; nothing is written.
RValue& safe_ini_get_string(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    SafeOpen(self, other, Param(argc, args, 0));
    result = Call(self, other, b_ini_close);
    return result;
}

// (name, text): the text written as the enciphered save.
RValue& safe_ini_set_by_string(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    Call(self, other, b_ini_open_from_string, {Param(argc, args, 1)});
    SafeClose(self, other, Param(argc, args, 0));
    RValue_SetUndefined(&result);
    return result;
}

// (file = -1: the current save, safe = true): writes the whole progression.
RValue& save_game(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue holder;
    const RValue file = FileOrCurrent(argc, args, 0, holder);
    const bool safe = SafeFlag(argc, args, 1);
    if (safe) {
        // A save that exists but cannot be read would be replaced by defaults: keep its bytes first.
        if (!SafeOpen(self, other, file)) {
            RValue path = CipheredPath(file);
            const std::string backup = Text(path) + std::string(k::bak.Text());
            Call(self, other, b_file_copy, {path, backup.c_str()});
        }
    } else {
        Call(self, other, b_ini_open, {file});
    }
    Call(self, other, b_ini_write_real, {k::save, k::datetime, Call(self, other, b_date_current_datetime)});
    for (int i = 0; i < kSlots; ++i)
        Call(self, other, b_ini_write_string,
             {k::personagem, k::personagem_jogador[i], Call(self, other, b_string, {GetGlobalAt(personagem_jogador, i)})});
    CallFn(self, other, &benzedeira_salvar_upgrades_gerais);
    for (int i = 0; i < kNpcs; ++i) {
        RValue name = CallFn(self, other, &npc_get_name_from_enum, {i});
        RValue status;
        RValue_SetReal(&status, Real(GetGlobalAt(status_npc, i)));
        Call(self, other, b_ini_write_real, {k::npc_status, name, status});
        Call(self, other, b_show_debug_message, {Format(self, k::salvei, name, status).c_str()});
    }
    for (int i = 0; i < kSlots; ++i)
        Call(self, other, b_ini_write_string, {k::personagem, k::arma_animal[i], GetGlobalAt(arma_inicial_animal, i)});
    for (int i = 0; i < kSlots; ++i)
        Call(self, other, b_ini_write_string, {k::personagem, k::arma_humano[i], GetGlobalAt(arma_inicial_humano, i)});
    WriteUnlocks(self, other, armeira_armas_desbloqueadas, conteudo_armas, &conteudo_armas_get_id, k::armeira);
    WriteUnlocks(self, other, baralho_player, conteudo_cartas, &conteudo_cartas_get_id, k::baralho);
    Call(self, other, b_ini_write_real, {k::peleja, k::mapa_atual, GetGlobal(mapa_atual)});
    Call(self, other, b_ini_write_real, {k::peleja, k::dificuldade_atual, GetGlobal(dificuldade_atual)});
    if (safe) SafeClose(self, other, file);
    else Call(self, other, b_ini_close);
    return result;
}

// (file, part = 0, safe = true): reads the whole progression back (part 1 reads nothing); the save
// is never rewritten.
RValue& load_game(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue holder;
    const RValue file = FileOrCurrent(argc, args, 0, holder);
    // The part is compared as the script compares it: a text that spells no number is neither part
    // (nothing is read, and no conversion error), where converting it first reported one.
    const RValue& partArg = Param(argc, args, 1);
    static const Arg zero(0), one(1);
    const RValue& part = IsUndefined(partArg) ? zero.v : partArg;
    if (SafeFlag(argc, args, 2)) SafeOpen(self, other, file);
    else Call(self, other, b_ini_open, {file});
    if (Equal(part, zero.v)) {
        SetGlobal(loading_game, true);
        for (int i = 0; i < kSlots; ++i)
            SetGlobalAt(personagem_jogador, i,
                        Call(self, other, b_ini_read_string, {k::personagem, k::personagem_jogador[i], k::pe000}));
        CallFn(self, other, &benzedeira_load_upgrades_gerais);
        for (int i = 0; i < kNpcs; ++i) {
            RValue name = CallFn(self, other, &npc_get_name_from_enum, {i});
            RValue status = Call(self, other, b_ini_read_real, {k::npc_status, name, 10});
            SetGlobalAt(status_npc, i, status);
            Call(self, other, b_show_debug_message, {Format(self, k::carreguei, name, status).c_str()});
        }
        for (int i = 0; i < kSlots; ++i)
            SetGlobalAt(arma_inicial_animal, i, Call(self, other, b_ini_read_string, {k::personagem, k::arma_animal[i], k::ar001}));
        for (int i = 0; i < kSlots; ++i)
            SetGlobalAt(arma_inicial_humano, i, Call(self, other, b_ini_read_string, {k::personagem, k::arma_humano[i], k::ar000}));
        SetGlobal(armeira_armas_desbloqueadas,
                  ReadUnlocks(self, other, conteudo_armas, &conteudo_armas_get_id, k::armeira, &StartingWeapon));
        SetGlobal(baralho_player, ReadUnlocks(self, other, conteudo_cartas, &conteudo_cartas_get_id, k::baralho, &InitialCard));
        SetGlobal(mapa_atual, Call(self, other, b_ini_read_real, {k::peleja, k::mapa_atual, 0}));
        SetGlobal(dificuldade_atual, Call(self, other, b_ini_read_real, {k::peleja, k::dificuldade_atual, 1}));
    } else if (Equal(part, one.v)) {
        SetGlobal(loading_game, false);
    }
    Call(self, other, b_ini_close);
    return result;
}

// (file, format = "DD/MM/YY"): the save's date in the format ("YYYY", "YY", "MM", "DD"), or "-".
RValue& get_datetime_saving(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    SafeOpen(self, other, Param(argc, args, 0));
    const RValue t = Call(self, other, b_ini_read_real, {k::save, k::datetime, -1});
    Call(self, other, b_ini_close);
    if (Real(t) == -1) {
        result = k::sem_data.v;
        return result;
    }
    // A format that is no text is taken in its text form, as the text built-ins take it (12 as "12").
    const RValue& formatArg = Param(argc, args, 1);
    std::string text = TextForm(self, IsUndefined(formatArg) ? k::formato.v : formatArg);
    const std::string year = std::to_string(int(CallReal(self, other, b_date_get_year, {t})));
    ReplaceFirst(text, "YYYY", year);
    // Characters 3 and 4 of the year's text, as many of them as it has (a year the date built-ins
    // cannot tell, -1, has none).
    ReplaceFirst(text, "YY", year.size() > 2 ? year.substr(2, 2) : std::string());
    ReplaceFirst(text, "MM", TwoDigits(CallReal(self, other, b_date_get_month, {t})));
    ReplaceFirst(text, "DD", TwoDigits(CallReal(self, other, b_date_get_day, {t})));
    RValue_SetString(&result, text.c_str());
    return result;
}

// (file): no progress measure is kept; 0.
RValue& get_progresso_in_saving(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    SafeOpen(self, other, Param(argc, args, 0));
    Call(self, other, b_ini_close);
    RValue_SetReal(&result, 0);
    return result;
}

RValue& global_scr_safe_ini(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_GAME_SAVING_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_SAFE_INI(KZ_GAME_SAVING_BIND)
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_saving(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    KZ_GAME_SAVING(KZ_GAME_SAVING_BIND)
#undef KZ_GAME_SAVING_BIND
    SetGlobal(saving_atual, k::memory_card);
    SetGlobal(loading_game, false);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
