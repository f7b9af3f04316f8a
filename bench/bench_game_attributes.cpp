// The attribute engine on the stand-in data file loaded in this process, through the compiled calls
// (each final-value function and accumulator update called as a compiled unit calls it):
//   BM_FinalValuesFrame: 5,000 final-value calls, the mix of a battle frame with four players and
//     four weapons each (per player: healing, movement speed, maximum life and pickup area; per
//     weapon: damage, projectile count and speed, duration, critical chance, attack area and the
//     reload factor), over accumulators holding three records per identifier and half. Target:
//     5 ms or less per frame.
//   BM_RefoldSlot: one accumulator update of a slot holding 50 records. Target: 10 us or less.
//   BM_EffectActivate: efeito_temp_ativar of the armour effect ET002 with its start behaviour (its
//     change appended, the slot refolded), 200 in a row. Target: 20 us or less each.
//   BM_ItemEquip: item_equipar of the armour item IT002 (the instance, its row copied, its change
//     appended and refolded, its backpack entry), 200 in a row. Target: 30 us or less each.
// Each is printed beside Lua 5.4 in this process doing the same work over the same nested tables
// (the same records folded, the same fields, blessing records and accumulator values read; for the
// last two the append of the same change and the refold); each side timed on the thread's CPU
// clock, best of KZ_BENCH_REPS runs, and the sums of both sides compared so that they do the same
// work.
//   BM_EffectUpdates: the update behaviours of 100 running effects (every row of the effects
//     table in turn, over four players and both periods) with 50 enemies in the room, one frame's
//     calls. Target: 0.2 ms or less per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchLua.h"
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "runner/gc/GC.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

namespace ga = game::attributes;

constexpr int kPlayers = 4, kWeapons = 4, kCallsPerFrame = 5000, kRefoldRecords = 50, kRefolds = 2000;
constexpr int kRecordsPerList = 3;

game::Builtin b_json_parse("json_parse"), b_instance_create_depth("instance_create_depth"), b_array_create("array_create");
game::Builtin b_array_set("array_set"), b_array_push("array_push");
game::Variable v_fields[] = {
    game::Variable("personagem_id"), game::Variable("player_n"), game::Variable("periodo_do_dia"),
    game::Variable("atributos_benzedeira"), game::Variable("cura_base"), game::Variable("velocidade_base"),
    game::Variable("recarga_ataque_mult_bonus_personagem"), game::Variable("dano_mult_bonus_personagem"),
    game::Variable("numero_projeteis_bonus_personagem"), game::Variable("velocidade_projeteis_mult_bonus_personagem"),
    game::Variable("duracao_armas_mult_bonus_personagem"), game::Variable("chance_critico_bonus_personagem"),
    game::Variable("area_ataques_mult_bonus_personagem"), game::Variable("area_de_coleta_mult_bonus_personagem")};
game::Variable v_weapon[] = {game::Variable("atributos_dano"), game::Variable("atributos_projeteis"),
                             game::Variable("atributos_velocidade_projeteis"), game::Variable("atributos_duracao"),
                             game::Variable("atributos_critico"), game::Variable("atributos_area")};

bool StartGame()
{
    static bool started = [] {
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        return true;
    }();
    return started;
}
CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// The blessing records of one character, as JSON (also read by Lua once the brackets become
// braces): level 2 of every entry holds 1 + id / 100 (a product's) or id (a sum's).
std::string Blessings()
{
    std::string out = "[";
    for (const char* form : {"Dia", "Noite"}) {
        out += std::string(out.size() > 1 ? "," : "") + "[\"" + form + "\"";
        for (int id = 1; id <= 12; ++id) {
            const double v = game::Atributo_Fold(id) == game::Fold::Product ? 1 + id / 100.0 : id;
            out += ",[2,true,\"t\",\"d\",\"s\",[1,-314],[1,-314],[1," + std::to_string(v) + "],[1,-314],[1,-314],[0,-314]]";
        }
        out += "]";
    }
    return out + "]";
}
std::string LuaTable(std::string json)
{
    std::replace(json.begin(), json.end(), '[', '{');
    std::replace(json.begin(), json.end(), ']', '}');
    return json;
}

// Record k of a list: a factor near 1 for a product, a small count for a sum.
double RecordValue(int id, int k) { return game::Atributo_Fold(id) == game::Fold::Product ? 1 + 0.01 * (k + 1) : k + 1; }

// Every accumulator: three records per folded identifier and half in every slot, folded.
void FillAccumulators(CInstance* self)
{
    const CompiledScriptFn updates[] = {&game::itens_atributos_valor_final_update, &game::efeitos_temp_atributos_valor_final_update,
                                        &game::modificadores_atributos_valor_final_update};
    const CompiledScriptFn resets[] = {&game::itens_atributos_reset, &game::efeitos_temp_atributos_reset,
                                       &game::modificadores_atributos_reset};
    for (int a = 0; a < ga::kAccumulatorCount; ++a) {
        game::CallFn(self, nullptr, resets[a]);
        const RValue lists = game::GetGlobal(*ga::g_lists[a]);
        for (int slot = 0; slot < kPlayers; ++slot) {
            for (int half = 0; half < 2; ++half) {
                const RValue halfLists = game::ElementOf(game::ElementOf(lists, slot), half);
                for (int id = 1; id < game::ATRIBUTO_COUNT; ++id) {
                    if (game::Atributo_Fold(id) == game::Fold::None) continue;
                    RValue list = game::Call(self, nullptr, b_array_create, {0});
                    for (int k = 0; k < kRecordsPerList; ++k) {
                        RValue record = game::Call(self, nullptr, b_array_create, {2});
                        game::Call(self, nullptr, b_array_set, {record, 0, k});
                        game::Call(self, nullptr, b_array_set, {record, 1, RecordValue(id, k)});
                        game::Call(self, nullptr, b_array_push, {list, record});
                    }
                    game::Call(self, nullptr, b_array_set, {halfLists, id, list});
                }
            }
            game::CallFn(self, nullptr, updates[a], {slot});
        }
    }
}

// The player and weapon fields, the same on both sides.
struct PlayerData {
    double cura = 5, velocidade = 500, recarga = 1.05, dano = 1.1, projeteis = 1, velocidade_projeteis = 1.2, duracao = 0.9,
           critico = 0.05, area = 1.15, coleta = 1.25;
};
struct WeaponData {
    double dano = 10, projeteis = 2, velocidade = 600, duracao = 0.5, critico = 0.1, area = 1;
};

// The battle frame's mix, one entry per call: a function and whether it takes the weapon.
struct MixEntry {
    CompiledScriptFn fn;
    bool weapon;
    const char* lua;
};
const MixEntry kPlayerMix[] = {
    {&game::atributo_get_valor_final_cura, false, "cura"},
    {&game::atributo_get_valor_final_de_velocidade_de_movimento, false, "velocidade"},
    {&game::atributo_get_valor_final_vida_maxima, false, "vida"},
    {&game::atributo_get_valor_final_de_area_de_coleta, false, "coleta"},
};
const MixEntry kWeaponMix[] = {
    {&game::atributo_get_valor_final_de_dano_da_arma, true, "dano"},
    {&game::atributo_get_valor_final_de_numero_de_projeteis, true, "projeteis"},
    {&game::atributo_get_valor_final_de_velocidade_dos_projeteis, true, "velocidade_projeteis"},
    {&game::atributo_get_valor_final_de_duracao_das_armas, true, "duracao"},
    {&game::atributo_get_valor_final_de_frequencia_de_criticos, true, "criticos"},
    {&game::atributo_get_valor_final_de_area_dos_ataques, true, "area"},
    {&game::atributo_get_valor_final_de_recarga_arma_aceleracao, false, "recarga"},
};

// The Lua side: the same accumulators' folds and the same final values over nested tables.
const char* const kLuaEngine = R"(
local PRODUCT = {[4]=true,[5]=true,[7]=true,[8]=true,[10]=true,[11]=true,[12]=true,[13]=true,[15]=true,[16]=true}
function fold(lists, finals, p)
  for half = 1, 2 do
    local l, f = lists[p + 1][half], finals[p + 1][half]
    for id = 1, 26 do
      if id ~= 19 then
        local product = PRODUCT[id]
        local v = product and 1 or 0
        local list = l[id + 1]
        if type(list) == "table" then
          for k = 1, #list do
            if product then v = v * list[k][2] else v = v + list[k][2] end
          end
        end
        f[id + 1] = v
      end
    end
  end
end
local function get(finals, pl, id) return finals[pl.player_n + 1][pl.periodo_do_dia == "Noite" and 2 or 1][id + 1] end
local function direto(entry, neutral)
  for level = entry[1], 0, -1 do
    local v = entry[6 + level][2]
    if v ~= -314 then return v end
  end
  return neutral
end
local function H(pl, id, neutral) return direto(pl.atributos_benzedeira[pl.periodo_do_dia == "Dia" and 1 or 2][id + 1], neutral) end
local function I(pl, id) return get(ITENS, pl, id) end
local function E(pl, id) return get(EFEITOS, pl, id) end
local function M(pl, id) return get(MODS, pl, id) end
local function row(id) return CHARACTERS[tonumber((string.gsub(id, "%D", ""))) + 1] end
F = {}
function F.cura(pl) local b = pl.cura_base; local h = H(pl, 2, 0); return b + h + I(pl, 2) + E(pl, 2) + M(pl, 2) end
function F.velocidade(pl) local b = pl.velocidade_base; local h = H(pl, 11, 1); local i, e, m = I(pl, 11), E(pl, 11), M(pl, 11); return b * h * i * m * e end
function F.vida(pl)
  local b = pl.periodo_do_dia == "Dia" and row(pl.personagem_id)[5] or row(pl.personagem_id)[18]
  local h = H(pl, 1, 0)
  return (b + h + I(pl, 1) + E(pl, 1) + M(pl, 1)) * DIFFICULTIES[DIFFICULTY + 1][3]
end
function F.coleta(pl) local c = pl.area_de_coleta_mult_bonus_personagem; local h = H(pl, 12, 1); local i, e, m = I(pl, 12), E(pl, 12), M(pl, 12); return 300 * c * h * i * m * e end
function F.recarga(pl) local b = pl.recarga_ataque_mult_bonus_personagem; local h = H(pl, 4, 1); local i, e, m = I(pl, 4), E(pl, 4), M(pl, 4); return b * h * i * m * e end
local function product(pl, w, base, factor, id) local b, c = w[base], pl[factor]; local h = H(pl, id, 1); local i, e, m = I(pl, id), E(pl, id), M(pl, id); return b * c * h * i * m * e end
function F.dano(pl, w) return product(pl, w, "atributos_dano", "dano_mult_bonus_personagem", 5) end
function F.velocidade_projeteis(pl, w) return product(pl, w, "atributos_velocidade_projeteis", "velocidade_projeteis_mult_bonus_personagem", 7) end
function F.duracao(pl, w) return product(pl, w, "atributos_duracao", "duracao_armas_mult_bonus_personagem", 8) end
function F.area(pl, w) return product(pl, w, "atributos_area", "area_ataques_mult_bonus_personagem", 10) end
function F.projeteis(pl, w)
  local b, c = w.atributos_projeteis, pl.numero_projeteis_bonus_personagem; local h = H(pl, 6, 0)
  local i, e, m = I(pl, 6), E(pl, 6), M(pl, 6)
  return math.max(b + c + h + i + m + e, 1)
end
function F.criticos(pl, w)
  local b, c = w.atributos_critico, pl.chance_critico_bonus_personagem; local h = H(pl, 9, 0)
  local i, e, m = I(pl, 9), E(pl, 9), M(pl, 9)
  return math.min(math.max(b + c + h + i + m + e, 0), 1)
end
)";

std::string LuaNumber(double d) { return std::to_string(d); }

// The Lua state's data: players, weapons, the characters' rows and the difficulty table, and the
// accumulators' lists (folded once) as the C++ side holds them.
std::string LuaData(const PlayerData& pd, const WeaponData& wd)
{
    std::string s = "DIFFICULTY = 1\nDIFFICULTIES = {{0.8,0.85,1.0,1.0},{1.0,1.0,1.0,1.0},{1.05,1.0,0.9,1.05},{1.15,1.0,0.8,1.1}}\n";
    s += "CHARACTERS = {{\"PE000\",\"n\",\"d\",\"n\",1000";
    for (int c = 5; c < 17; ++c) s += ",0";
    s += ",1200}}\nBLESSINGS = " + LuaTable(Blessings()) + "\nPLAYERS = {}\nWEAPONS = {}\n";
    for (int p = 0; p < kPlayers; ++p) {
        s += "PLAYERS[" + std::to_string(p + 1) + "] = {personagem_id=\"PE000\", player_n=" + std::to_string(p) +
             ", periodo_do_dia=\"Dia\", atributos_benzedeira=BLESSINGS, cura_base=" + LuaNumber(pd.cura) +
             ", velocidade_base=" + LuaNumber(pd.velocidade) + ", recarga_ataque_mult_bonus_personagem=" + LuaNumber(pd.recarga) +
             ", dano_mult_bonus_personagem=" + LuaNumber(pd.dano) + ", numero_projeteis_bonus_personagem=" + LuaNumber(pd.projeteis) +
             ", velocidade_projeteis_mult_bonus_personagem=" + LuaNumber(pd.velocidade_projeteis) +
             ", duracao_armas_mult_bonus_personagem=" + LuaNumber(pd.duracao) + ", chance_critico_bonus_personagem=" +
             LuaNumber(pd.critico) + ", area_ataques_mult_bonus_personagem=" + LuaNumber(pd.area) +
             ", area_de_coleta_mult_bonus_personagem=" + LuaNumber(pd.coleta) + "}\n";
        for (int w = 0; w < kWeapons; ++w)
            s += "WEAPONS[" + std::to_string(p * kWeapons + w + 1) + "] = {atributos_dano=" + LuaNumber(wd.dano + w) +
                 ", atributos_projeteis=" + LuaNumber(wd.projeteis) + ", atributos_velocidade_projeteis=" + LuaNumber(wd.velocidade) +
                 ", atributos_duracao=" + LuaNumber(wd.duracao) + ", atributos_critico=" + LuaNumber(wd.critico) +
                 ", atributos_area=" + LuaNumber(wd.area) + "}\n";
    }
    // Lists: [slot][half][id + 1] = {{source, value}...}; finals filled by fold().
    s += "local function lists()\n  local t = {}\n  for p = 1, " + std::to_string(kPlayers) +
         " do\n    t[p] = {}\n    for h = 1, 2 do\n      local l = {}\n      for id = 0, 26 do l[id + 1] = -1 end\n"
         "      for id = 1, 26 do\n        if id ~= 19 then\n          local list = {}\n          for k = 0, " +
         std::to_string(kRecordsPerList - 1) +
         " do list[k + 1] = {k, PRODUCTS[id] and 1 + 0.01 * (k + 1) or k + 1} end\n          l[id + 1] = list\n"
         "        end\n      end\n      t[p][h] = l\n    end\n  end\n  return t\nend\n"
         "local function finals()\n  local t = {}\n  for p = 1, 4 do t[p] = {{}, {}} end\n  return t\nend\n"
         "LISTS = {lists(), lists(), lists()}\nITENS, EFEITOS, MODS = finals(), finals(), finals()\n"
         "for p = 0, 3 do fold(LISTS[1], ITENS, p); fold(LISTS[2], EFEITOS, p); fold(LISTS[3], MODS, p) end\n";
    return "PRODUCTS = {[4]=true,[5]=true,[7]=true,[8]=true,[10]=true,[11]=true,[12]=true,[13]=true,[15]=true,[16]=true}\n" + s;
}

void BM_FinalValuesFrame(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CInstance* self = Self();
    const PlayerData pd;
    const WeaponData wd;
    std::string row = "[[\"PE000\",\"n\",\"d\",\"n\",1000";
    for (int c = 5; c < 17; ++c) row += ",0";
    row += ",1200";
    for (int c = 18; c < 49; ++c) row += ",0";
    game::SetGlobal(*game::content::g_tables[game::content::personagens_jogaveis], game::Call(self, nullptr, b_json_parse, {(row + "]]").c_str()}));
    const RValue blessings = game::Call(self, nullptr, b_json_parse, {Blessings().c_str()});
    FillAccumulators(self);

    std::vector<RValue> players(kPlayers), weapons(kPlayers * kWeapons);
    for (int p = 0; p < kPlayers; ++p) {
        const int32_t id = int32_t(game::CallReal(self, nullptr, b_instance_create_depth, {0, 0, 0, int(game::objects::obj_player_peleja)}));
        const game::Arg values[] = {"PE000", p, "Dia", blessings, pd.cura, pd.velocidade, pd.recarga, pd.dano, pd.projeteis,
                                    pd.velocidade_projeteis, pd.duracao, pd.critico, pd.area, pd.coleta};
        for (size_t f = 0; f < std::size(v_fields); ++f) game::SetOn(id, v_fields[f], values[f]);
        RValue_SetReal(&players[p], id);
        for (int w = 0; w < kWeapons; ++w) {
            const int32_t wid = int32_t(game::CallReal(self, nullptr, b_instance_create_depth, {0, 0, 0, int(game::objects::obj_arma)}));
            const double wv[] = {wd.dano + w, wd.projeteis, wd.velocidade, wd.duracao, wd.critico, wd.area};
            for (size_t f = 0; f < std::size(v_weapon); ++f) game::SetOn(wid, v_weapon[f], wv[f]);
            RValue_SetReal(&weapons[p * kWeapons + w], wid);
        }
    }

    // The frame's calls, in order: per player its own four, then per weapon its seven.
    struct Call {
        CompiledScriptFn fn;
        RValue* args[2];
        int argc;
        std::string lua;
    };
    std::vector<Call> calls;
    while (int(calls.size()) < kCallsPerFrame) {
        for (int p = 0; p < kPlayers && int(calls.size()) < kCallsPerFrame; ++p) {
            const std::string pl = "PLAYERS[" + std::to_string(p + 1) + "]";
            for (const MixEntry& m : kPlayerMix) calls.push_back({m.fn, {&players[p], nullptr}, 1, "F." + std::string(m.lua) + "(" + pl + ")"});
            for (int w = 0; w < kWeapons; ++w) {
                RValue* weapon = &weapons[p * kWeapons + w];
                const std::string wl = "WEAPONS[" + std::to_string(p * kWeapons + w + 1) + "]";
                for (const MixEntry& m : kWeaponMix)
                    calls.push_back({m.fn, {&players[p], weapon}, m.weapon ? 2 : 1,
                                     "F." + std::string(m.lua) + "(" + pl + (m.weapon ? ", " + wl : "") + ")"});
            }
        }
    }
    calls.resize(kCallsPerFrame);
    // The Lua frame: the same calls, unrolled into one chunk's statements.
    std::string luaFrame = "local s = 0\n";
    for (const Call& c : calls) luaFrame += "s = s + " + c.lua + "\n";
    luaFrame += "return s\n";
    benchlua::LuaProgram lua(std::string(kLuaEngine) + LuaData(pd, wd));
    lua.Run();
    if (luaL_loadstring(lua.State(), luaFrame.c_str()) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua.State(), -1));
        return;
    }
    const int frameRef = luaL_ref(lua.State(), LUA_REGISTRYINDEX);

    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30, oursSum = 0, luaSum = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            double sum = 0;
            const double t0 = benchlua::ThreadCpuSeconds();
            for (const Call& c : calls) {
                RValue result;
                c.fn(self, nullptr, result, c.argc, const_cast<RValue**>(c.args));
                sum += result.val;
            }
            ours = std::min(ours, benchlua::ThreadCpuSeconds() - t0);
            oursSum = sum;
            lua_rawgeti(lua.State(), LUA_REGISTRYINDEX, frameRef);
            const double t1 = benchlua::ThreadCpuSeconds();
            lua_call(lua.State(), 0, 1);
            theirs = std::min(theirs, benchlua::ThreadCpuSeconds() - t1);
            luaSum = lua_tonumber(lua.State(), -1);
            lua_pop(lua.State(), 1);
        }
        if (std::fabs(oursSum - luaSum) > 1e-6 * std::fabs(luaSum)) {
            state.SkipWithError(("the two sides disagree: " + std::to_string(oursSum) + " and " + std::to_string(luaSum)).c_str());
            return;
        }
        state.counters["frame_ms"] = ours * 1e3;
        state.counters["lua54_ms"] = theirs * 1e3;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}
BENCHMARK(BM_FinalValuesFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RefoldSlot(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CInstance* self = Self();
    game::CallFn(self, nullptr, &game::itens_atributos_reset);
    // 50 records over both halves of slot 0: two on each of the 25 folded identifiers.
    const RValue lists = game::GetGlobal(*ga::g_lists[ga::itens]);
    std::string luaLists = "LISTS = {{}, {}, {}, {}}\nfor p = 1, 4 do for h = 1, 2 do local l = {} for id = 0, 26 do l[id + 1] = -1 end LISTS[p][h] = l end end\n";
    int records = 0;
    for (int id = 1; id < game::ATRIBUTO_COUNT && records < kRefoldRecords; ++id) {
        if (game::Atributo_Fold(id) == game::Fold::None) continue;
        const int half = id % 2;
        RValue list = game::Call(self, nullptr, b_array_create, {0});
        luaLists += "LISTS[1][" + std::to_string(half + 1) + "][" + std::to_string(id + 1) + "] = {";
        for (int k = 0; k < 2; ++k, ++records) {
            RValue record = game::Call(self, nullptr, b_array_create, {2});
            game::Call(self, nullptr, b_array_set, {record, 0, k});
            game::Call(self, nullptr, b_array_set, {record, 1, RecordValue(id, k)});
            game::Call(self, nullptr, b_array_push, {list, record});
            luaLists += "{" + std::to_string(k) + ", " + LuaNumber(RecordValue(id, k)) + "},";
        }
        luaLists += "}\n";
        game::Call(self, nullptr, b_array_set, {game::ElementOf(game::ElementOf(lists, 0), half), id, list});
    }
    double check = 0;
    // The Lua chunk builds its lists too, once, beside its 2,000 folds.
    benchlua::LuaProgram luaRun(std::string(kLuaEngine) + luaLists + "FINALS = {{{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}}\n" +
                                "for i = 1, " + std::to_string(kRefolds) + " do fold(LISTS, FINALS, 0) end\n" +
                                "return FINALS[1][1][3] + FINALS[1][2][6]\n");
    RValue slot;
    RValue_SetReal(&slot, 0);
    RValue* args[] = {&slot};
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            const double t0 = benchlua::ThreadCpuSeconds();
            for (int i = 0; i < kRefolds; ++i) {
                RValue result;
                game::itens_atributos_valor_final_update(self, nullptr, result, 1, args);
            }
            ours = std::min(ours, (benchlua::ThreadCpuSeconds() - t0) / kRefolds);
            theirs = std::min(theirs, luaRun.Run(&check) / kRefolds);
        }
        const double mine = game::Real(game::CallFn(self, nullptr, &game::itens_atributos_get, {0, "Dia", 2})) +
                            game::Real(game::CallFn(self, nullptr, &game::itens_atributos_get, {0, "Noite", 5}));
        if (records != kRefoldRecords || std::fabs(mine - check) > 1e-9) {
            state.SkipWithError("the two sides folded differently");
            return;
        }
        state.counters["refold_us"] = ours * 1e6;
        state.counters["lua54_us"] = theirs * 1e6;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}
BENCHMARK(BM_RefoldSlot)->Iterations(1)->Unit(benchmark::kMicrosecond);

// ---- Equipment and temporary effects ----

constexpr int kInRow = 200, kRunningEffects = 100, kEnemies = 50;
game::Builtin b_instance_destroy("instance_destroy");
game::Variable v_funcao_update("funcao_update"), v_funcao_inicial("funcao_inicial");

// Player 0's two forms (one plain player instance of PE000), where the equip scripts find them.
void GivePlayer(CInstance* self)
{
    static int32_t form = -4;
    if (form != -4) return;
    form = int32_t(game::CallReal(self, nullptr, b_instance_create_depth, {0, 0, 0, int(game::objects::obj_player_peleja)}));
    game::SetOn(form, v_fields[0], "PE000");
    game::SetGlobalAt(game::instance_players, 0, game::Call(self, nullptr, b_array_create, {2, form}));
}

// No effect, item or modifier instance, empty lists and accumulators.
void ClearEquipment(CInstance* self)
{
    for (int object : {int(game::objects::obj_efeito_temp), int(game::objects::obj_item_passivo)})
        game::Call(self, nullptr, b_instance_destroy, {object});
    game::CallFn(self, nullptr, &game::mochila_limpar_equipados);
    game::CallFn(self, nullptr, &game::efeito_temp_limpar_todos);
    for (CompiledScriptFn reset : {&game::itens_atributos_reset, &game::efeitos_temp_atributos_reset})
        game::CallFn(self, nullptr, reset);
}

// The Lua side of an equip: the change appended to [slot 0][day][type] and the slot refolded,
// kInRow times over fresh lists.
std::string LuaAppendAndRefold(int type, double value)
{
    return std::string(kLuaEngine) +
           "LISTS = {}\nfor p = 1, 4 do LISTS[p] = {} for h = 1, 2 do local l = {} for id = 0, 26 do l[id + 1] = -1 end LISTS[p][h] = l end end\n"
           "FINALS = {{{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}}\n"
           "for i = 1, " + std::to_string(kInRow) + " do\n"
           "  local l = LISTS[1][1][" + std::to_string(type + 1) + "]\n"
           "  if type(l) ~= \"table\" then l = {}; LISTS[1][1][" + std::to_string(type + 1) + "] = l end\n"
           "  l[#l + 1] = {i, " + LuaNumber(value) + "}\n"
           "  fold(LISTS, FINALS, 0)\n"
           "end\n"
           "return FINALS[1][1][" + std::to_string(type + 1) + "]\n";
}

// kInRow calls of `equip` (each a new instance of slot 0 by day) timed against the Lua side; the
// folded value of the type on both sides must agree.
void EquipInRow(benchmark::State& state, const char* counter, void (*equip)(CInstance*), CompiledScriptFn get, int type, double value)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CInstance* self = Self();
    GivePlayer(self);
    benchlua::LuaProgram lua(LuaAppendAndRefold(type, value));
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30, luaValue = 0, mine = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            ClearEquipment(self);
            const double t0 = benchlua::ThreadCpuSeconds();
            for (int i = 0; i < kInRow; ++i) equip(self);
            ours = std::min(ours, (benchlua::ThreadCpuSeconds() - t0) / kInRow);
            mine = game::Real(game::CallFn(self, nullptr, get, {0, "Dia", type}));
            theirs = std::min(theirs, lua.Run(&luaValue) / kInRow);
        }
        ClearEquipment(self);
        if (std::fabs(mine - luaValue) > 1e-9 * std::fabs(luaValue) || std::fabs(luaValue - kInRow * value) > 1e-6) {
            state.SkipWithError(("the two sides disagree: " + std::to_string(mine) + " and " + std::to_string(luaValue)).c_str());
            return;
        }
        state.counters[counter] = ours * 1e6;
        state.counters["lua54_us"] = theirs * 1e6;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}

void BM_EffectActivate(benchmark::State& state)
{
    EquipInRow(state, "activate_us", [](CInstance* self) {
        const RValue effect = game::CallFn(self, nullptr, &game::efeito_temp_ativar, {"ET002", "Dia", 0});
        game::equipment::CallBehaviour(self, game::GetOn(int32_t(game::Real(effect)), v_funcao_inicial), effect);
    }, &game::efeitos_temp_atributos_get, game::ATRIBUTO_ARMADURA, 10);
}
BENCHMARK(BM_EffectActivate)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_ItemEquip(benchmark::State& state)
{
    EquipInRow(state, "equip_us", [](CInstance* self) { game::CallFn(self, nullptr, &game::item_equipar, {"IT002", "Dia", 0, true}); },
               &game::itens_atributos_get, game::ATRIBUTO_ARMADURA, 12);
}
BENCHMARK(BM_ItemEquip)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_EffectUpdates(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CInstance* self = Self();
    GivePlayer(self);
    ClearEquipment(self);
    for (int p = 1; p < kPlayers; ++p) game::SetGlobalAt(game::instance_players, p, game::GetGlobalAt(game::instance_players, 0));
    std::vector<RValue> enemies;
    for (int i = 0; i < kEnemies; ++i)
        enemies.push_back(game::Call(self, nullptr, b_instance_create_depth, {0, 0, 0, int(game::objects::obj_inimigo)}));
    const int rows = game::LengthOf(game::GetGlobal(*game::content::g_tables[game::content::efeitos_temp]));
    std::vector<std::pair<RValue, RValue>> running;  // (instance, its update behaviour)
    for (int i = 0; i < kRunningEffects; ++i) {
        const RValue effect = game::CallFn(self, nullptr, &game::efeito_temp_ativar, {i % rows, i % 2 ? "Noite" : "Dia", i % kPlayers});
        running.emplace_back(effect, game::GetOn(int32_t(game::Real(effect)), v_funcao_update));
    }
    for (auto _ : state) {
        double ours = 1e30;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            const double t0 = benchlua::ThreadCpuSeconds();
            for (const auto& [effect, update] : running) game::equipment::CallBehaviour(self, update, effect);
            ours = std::min(ours, benchlua::ThreadCpuSeconds() - t0);
        }
        state.counters["frame_ms"] = ours * 1e3;
    }
    ClearEquipment(self);
    for (const RValue& e : enemies) game::Call(self, nullptr, b_instance_destroy, {e});
}
BENCHMARK(BM_EffectUpdates)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
