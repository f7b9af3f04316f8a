// The texture memory: each screen's art lives in texture groups the game loads and unloads itself
// (the runner is switched to explicit loading at start-up), every group in a 1k and a 2k form, and
// the texture-size setting picks one form for the whole run. A logical group is one screen's or
// one feature's list of [size code, name] entries: 0 a 1k texture group, 1 a 2k one, 2 an audio
// group.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/SettingsFile.h"
#include "game/presentation/Textures.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace {

Global ram_gerenciamento_grupos("ram_gerenciamento_grupos"), ram_atual("ram_atual"), ram_texture_size("ram_texture_size");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_RAM(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_array_create("array_create"), b_array_push("array_push"), b_show_debug_message("show_debug_message");
Builtin b_string("string"), b_texturegroup_load("texturegroup_load"), b_texturegroup_unload("texturegroup_unload");
Builtin b_texturegroup_get_status("texturegroup_get_status"), b_texturegroup_set_mode("texturegroup_set_mode");
Builtin b_audio_group_load("audio_group_load"), b_audio_group_unload("audio_group_unload");
Builtin b_audio_group_is_loaded("audio_group_is_loaded"), b_instance_create_depth("instance_create_depth");

namespace k {
const Const carregando{"carregando grupo ram: {0}"};
const Const tamanho_invalido{"config_tiko.ini: texture_size {0} is neither 0 nor 1; the 2k art (1) is used"};
const Const txg_1k_tela_inicial{"txg_1k_tela_inicial"}, txg_2k_tela_inicial{"txg_2k_tela_inicial"};
const Const txg_1k_hud_geral{"txg_1k_hud_geral"}, txg_2k_hud_geral{"txg_2k_hud_geral"}, txg_1k_cartas{"txg_1k_cartas"};
const Const txg_2k_cartas{"txg_2k_cartas"}, txg_1k_ataques{"txg_1k_ataques"}, txg_2k_ataques{"txg_2k_ataques"};
const Const txg_1k_acampamento{"txg_1k_acampamento"}, txg_2k_acampamento{"txg_2k_acampamento"};
const Const txg_1k_hud_peleja{"txg_1k_hud_peleja"}, txg_2k_hud_peleja{"txg_2k_hud_peleja"};
const Const txg_1k_peleja_personagens{"txg_1k_peleja_personagens"}, txg_2k_peleja_personagens{"txg_2k_peleja_personagens"};
const Const txg_1k_caatinga{"txg_1k_caatinga"}, txg_2k_caatinga{"txg_2k_caatinga"};
const Const txg_1k_peleja_coletaveis_padrao{"txg_1k_peleja_coletaveis_padrao"};
const Const txg_2k_peleja_coletaveis_padrao{"txg_2k_peleja_coletaveis_padrao"};
const Const txg_1k_peleja_comp_quebraveis_padrao{"txg_1k_peleja_comp_quebraveis_padrao"};
const Const txg_2k_peleja_comp_quebraveis_padrao{"txg_2k_peleja_comp_quebraveis_padrao"};
}

constexpr int32_t kGroups = 5;
constexpr double k1k = 0, k2k = 1, kAudio = 2;  // the size codes of an entry
constexpr double kUnloaded = 0, kLoading = 1;    // texture-group states that hold the load screen

// The start-up table: group, size code and name, group by group.
struct Entry {
    int32_t group;
    double code;
    const Const* name;
};
const Entry kTable[] = {
    {0, k1k, &k::txg_1k_tela_inicial},
    {0, k2k, &k::txg_2k_tela_inicial},
    {1, k1k, &k::txg_1k_hud_geral},
    {1, k2k, &k::txg_2k_hud_geral},
    {1, k1k, &k::txg_1k_cartas},
    {1, k2k, &k::txg_2k_cartas},
    {1, k1k, &k::txg_1k_ataques},
    {1, k2k, &k::txg_2k_ataques},
    {2, k1k, &k::txg_1k_acampamento},
    {2, k2k, &k::txg_2k_acampamento},
    {3, k1k, &k::txg_1k_hud_peleja},
    {3, k2k, &k::txg_2k_hud_peleja},
    {3, k1k, &k::txg_1k_peleja_personagens},
    {3, k2k, &k::txg_2k_peleja_personagens},
    {4, k1k, &k::txg_1k_caatinga},
    {4, k2k, &k::txg_2k_caatinga},
    {4, k1k, &k::txg_1k_peleja_coletaveis_padrao},
    {4, k2k, &k::txg_2k_peleja_coletaveis_padrao},
    {4, k1k, &k::txg_1k_peleja_comp_quebraveis_padrao},
    {4, k2k, &k::txg_2k_peleja_comp_quebraveis_padrao},
};

// Cell g of the table, read with the runtime's bounds test (a script error for a group outside it).
RValue Cell(const RValue& g)
{
    const RValue table = GetGlobal(ram_gerenciamento_grupos);
    return CheckedElement(table, RValue_ToInt32(&g));
}

// Calls visit(code, name) for each entry of a group's list in order (a cell still 0 has none).
template <typename Visit>
bool ForEachEntry(const RValue& cell, Visit visit)
{
    const int32_t n = LengthOf(cell);
    for (int32_t i = 0; i < n; ++i) {
        const RValue& entry = CheckedElement(cell, i);
        const double code = Real(CheckedElement(entry, 0));
        const RValue name = CheckedElement(entry, 1);
        if (!visit(code, name)) return false;
    }
    return true;
}

}  // namespace


RValue& ram_add_grupo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue table = GetGlobal(ram_gerenciamento_grupos);
    const int32_t g = RValue_ToInt32(&Param(argc, args, 0));
    RValue cell = CheckedElement(table, g);
    const int32_t n = LengthOf(cell);
    RValue entry = Call(self, other, b_array_create, {2});
    SetElement(entry, 0, Param(argc, args, 1));
    SetElement(entry, 1, Param(argc, args, 2));
    SetElement(cell, n, entry);  // a cell that held 0 becomes an array on its first entry
    SetElement(table, g, cell);
    return result;
}

// Every request lists the group in ram_atual again, also when it is listed already (a battle start
// asks for the battle group each time); one unload takes every listing away.
RValue& ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& g = Param(argc, args, 0);
    const RValue cell = Cell(g);
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {k::carregando, cell})});
    const double size = GetGlobalReal(ram_texture_size);
    ForEachEntry(cell, [&](double code, const RValue& name) {
        if (code == kAudio) Call(self, other, b_audio_group_load, {name});
        else if ((code == k1k || code == k2k) && Equal(code, size)) Call(self, other, b_texturegroup_load, {name});
        return true;
    });
    Call(self, other, b_array_push, {GetGlobal(ram_atual), g});
    return result;
}

RValue& ram_grupo_unload(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& g = Param(argc, args, 0);
    ForEachEntry(Cell(g), [&](double code, const RValue& name) {
        if (code == kAudio) {
            if (CallReal(self, other, b_audio_group_is_loaded, {name}) > 0.5) Call(self, other, b_audio_group_unload, {name});
        } else if (code == k1k || code == k2k) {
            Call(self, other, b_texturegroup_unload, {name});
        }
        return true;
    });
    CallFn(self, other, &array_remove, {GetGlobal(ram_atual), g});
    return result;
}

// A name the runner does not have reports -1 and never holds the load screen up.
RValue& ram_check_is_loaded(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    const RValue list = GetGlobal(ram_atual);
    const double size = GetGlobalReal(ram_texture_size);
    const int32_t n = LengthOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const bool loaded = ForEachEntry(Cell(ElementOf(list, i)), [&](double code, const RValue& name) {
            if (code == kAudio) return CallReal(self, other, b_audio_group_is_loaded, {name}) > 0.5;
            if (!Equal(code, size)) return true;
            const double status = CallReal(self, other, b_texturegroup_get_status, {name});
            return status != kUnloaded && status != kLoading;
        });
        if (!loaded) {
            RValue_SetBool(&result, false);
            return result;
        }
    }
    RValue_SetBool(&result, true);
    return result;
}

// Loads nothing: the groups in memory stay at the old size until they are loaded again.
RValue& ram_texture_size_set(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& store = Param(argc, args, 1);
    SetGlobal(ram_texture_size, Param(argc, args, 0));
    if (RValue_Kind(&store) == VALUE_UNDEFINED || RValue_ToBool(&store))
        Config_WriteReal(self, config::texture_size, config::texture_size, GetGlobalReal(ram_texture_size));
    return result;
}

// Every call puts up one more notice; each goes once everything asked for is in memory.
RValue& ram_load_screen__temp(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_ram_load)});
    return result;
}

// The file's initialiser. A stored size other than 0 or 1 names no texture group and no cell of a
// variant pair, so it is read as 1 (the 2k art) with a warning.
RValue& global_scr_gerenciamento_ram(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(ram_gerenciamento_grupos, Call(self, other, b_array_create, {kGroups, 0}));
    SetGlobal(ram_atual, Call(self, other, b_array_create, {0}));
    double size = Config_ReadReal(self, config::texture_size, config::texture_size, 1);
    if (size != k1k && size != k2k) {
        Call(self, other, b_show_debug_message,
             {Call(self, other, b_string, {k::tamanho_invalido, size})});
        size = k2k;
    }
    SetGlobal(ram_texture_size, size);
    for (const Entry& e : kTable) CallFn(self, other, &ram_add_grupo, {e.group, e.code, *e.name});
    Call(self, other, b_texturegroup_set_mode, {true});
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_RAM(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
