// The battle's enemies on the stand-in data file loaded in this process (-fixedstep):
//   BM_ChaserStep: the update pass of a battle step (Run_Update: every object's events, the enemies'
//     Step among them, and the runner's motion) with two player forms and 500 melee chasers, each
//     following the nearer player; 100 of them knocked back and 100 bleeding all along, none frozen.
//     The chasers start 150 to 4,000 px from the first player, so most walk and some reach a player
//     and hurt it during the 60 timed steps. Printed beside the same logic in Lua 5.4 over plain
//     tables in this process (the enemy's Step: pause test, knock-back, bleeding through the damage
//     method, the freeze test by the time line's period, the chaser's nearest player, sound
//     countdown, reach test, damage or the move towards the player; then each one's motion), on the
//     thread's CPU clock, best of KZ_BENCH_REPS runs; `units_ms` is the enemies' Step alone over the
//     500. Targets: 2 ms or less per step, and at most 1.0x the Lua side. Both sides end with the
//     same life taken and distance walked (checked to 0.1 %: the runner keeps motion in floats).
//   BM_WeaponsStep: the update pass of a battle step with four players (eight forms, each with three
//     weapons: 24 weapons), 300 melee chasers and 150 projectiles (20 sandals and 20 waves, which
//     release the enemies' hit lists every step, and 110 looping shotgun blasts), as a step of a
//     battle runs them; the weapons attack on their own cooldowns. Target: 4 ms or less per step.
//     `release_ms` is the 40 releasing projectiles' Step alone (12,000 overlap tests against the 300
//     chasers; target 1 ms or less), `waves_ms` the Step of 30 waves away from any enemy, their
//     per-step debug line through the debug console the bulk of it (target 0.2 ms or less).
//   BM_BattleFrame: whole frames of a battle entered as a run enters it (peleja_start, the battle
//     controller's set-up) with two players: their four forms and four starting weapons, 500
//     chasers that cannot die (life bars from 10 % to 100 %), 150 projectiles as above (the 40
//     sandals and waves releasing hit lists), four temporary effects of player 0's day form (two good,
//     two bad, the drink's screen effect among them) and the whole HUD: the stopwatch, the time-line
//     strip on its surface, the effects column's four pies, 502 life bars and the blessing counter.
//     The spawner goes and the day lasts an hour, so no enemy arrives or leaves; the work still
//     grows over the timed frames as the crowd gathers at the players (hit notes added a frame rise
//     about fourfold from the first block of 100 frames to the last), the same in every process: a
//     run's mean is the mean of that course. 1,000 frames after 120 of warm-up, on the thread's CPU
//     clock: `update_ms` (input, update pass, collector)
//     and `draw_ms` (the drawing pass), mean and p99; then 500 frames in blocks of 50 alternately
//     without and with the HUD's instances visible: `hud_ms`, the difference of the mean draw.
//     It runs in a fresh process, as a player's battle does: when another benchmark ran before it
//     in this one, the frames are measured in a new process of this program and their figures
//     brought back (the generator's draws the other took lay the map out differently, and its heap
//     and ids are left behind).
//     Targets: update and draw 3 ms or less each (p99 5 ms or less), the HUD 0.5 ms or less, no more
//     instances at the fewest in the last 500 frames than in the first 500 (each object whose count
//     rose is printed) and the same surfaces at the end. The weapons' own shots are left out of that
//     count, since a sandal lives until it leaves the camera's wide safety area and their number
//     follows the gathering crowd: none of them may stay outside that area for more than a second of
//     steps instead. So are the pickups that broken scenery drops during the frames: they lie until
//     collected, and how many fall follows the map's random layout (which also changes with the
//     benchmarks run before this one). The device's draws and render-target switches per frame are printed.
//     So are the slowest 1 % of the timed frames by update, each with what happened in it (collector
//     phase and collections, objects registered, instances made and gone, projectile alarms, hit notes
//     added and released, page faults, involuntary switches) beside the other frames' means, and the
//     update by blocks of 100 frames; KZ_BENCH_FRAMES=<file> writes every frame's line to a file.
//     A host control runs before each block, outside the frames' times: a fixed arithmetic loop on
//     the thread's CPU clock (`host_ms`, its mean; 3.1 to 3.4 ms on a quiet host). The same binary's
//     update swings up to 2x from one process to the next while the work is the same (the instances'
//     heap layout too, with address randomisation off): a run whose control is slow ran on a busy
//     host. KZ_BENCH_TRACE=1 prints what else could differ between two runs (system time, faults,
//     switches, migrations, the collector's work and thread, huge pages, the host's stolen time, the
//     random seed and a hash of the instances' layout) and, by block, walks over 8 and 64 MB beside
//     the update; KZ_BENCH_TRACE=split also samples the update's stack to split it by routine.
//     KZ_BENCH_COLLECT_FRAMES=f1,f2,... (timed frame numbers) turns callgrind's instrumentation on
//     for those frames alone (`valgrind --tool=callgrind --instr-atstart=no`): the instructions of
//     a few frames, such as the hit bursts, apart from the rest of the run.
//     `bench_battle egl` runs it alone on the GL device (headless EGL; llvmpipe without a GPU) with
//     the battle room's 2560 x 1440 view: each frame is waited for by reading a pixel back, and
//     `frame_ms` (wall clock, the whole frame with the wait) is printed beside the CPU times.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>
#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/BenchLua.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Damage.h"
#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/gc/GC.h"
#include "runner/graphics/Surface.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/platform/Random.h"
#include "runner/platform/Timing.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

constexpr int kEnemies = 500, kKnocked = 100, kBleeding = 100, kSteps = 60;
constexpr double kPlayerX[2] = {15000, 15600}, kPlayerY[2] = {15000, 15200};

game::Builtin b_instance_create_layer("instance_create_layer"), b_instance_destroy("instance_destroy");
game::Builtin b_instance_number("instance_number"), b_instance_find("instance_find");
game::Global g_players("multiplayer_n_jogadores");
game::Variable v_x("x"), v_y("y"), v_speed("speed"), v_vida("vida"), v_vida_max("atributo_vida_max");
game::Variable v_vida_sofrer_dano("vida_sofrer_dano"), v_velocidade("atributo_velocidade_movimento");
game::Variable v_dano_melee("atributo_dano_por_segundo_melee"), v_delay_som_atual("delay_som_atual");
game::Variable v_afastar_start("afastar_start"), v_sangrar_start("sangrar_start"), v_afastar_speed("afastar_speed");
game::Variable v_sangrar_duracao("sangrar_duracao"), v_sangrar_blend("sangrar_blend");

// The player forms' damage as the Lua side takes it (armour 0.25), counted here: the forms' own
// Step heals them up to their maximum life every step, which the Lua side has no model of.
double g_playerTaken = 0;
RValue& PlayerDamage(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    g_playerTaken += game::Real(game::Param(argc, args, 0)) * 0.75;
    RValue_SetUndefined(&result);
    return result;
}

// Room 0's boot video is stopped once: left running, its persistent loader asks for the cutscene
// room a few steps later, and since these steps never carry a room change out, every update pass
// after that ends at its first pass boundary (no Step event, no motion).
// Whether a benchmark has used the game in this process: the battle frame is then measured in a
// process of its own (see BM_BattleFrame).
bool g_gameUsed = false;
bool StartGame()
{
    g_gameUsed = true;
    static const bool started = benchgame::Start({"-fixedstep"}) && (game::Scenario_StopBoot(), true);
    return started;
}
using benchgame::Self;

// Steps that never carry a room change out stop their update passes at an asked-for one.
bool RoomChangePending() { return g_NewRoom != kRoomChangeNone; }

// One step of the stepped clock (16,667 or 16,666 microseconds) and its update pass.
void Step()
{
    Timing_SteppedClock().Step();
    Run_StepGarbageTiming();
    Run_Update();
}

// Enemy k's start: on a spiral around the first player, 150 to 4,000 px away.
void EnemyStart(int k, double* x, double* y)
{
    const double angle = k * 2.39996, r = 150 + 3850.0 * k / kEnemies;
    *x = kPlayerX[0] + r * std::cos(angle);
    *y = kPlayerY[0] + r * std::sin(angle);
}

struct Battle {
    std::vector<int32_t> players, enemies;
};

// The battle room without its spawner, two players and the 500 chasers of stand-in row 0 (the
// melee goat: 300 px/s), their moving sound far off.
Battle MakeBattle()
{
    CInstance* self = Self();
    game::SetGlobal(g_players, 0);  // the camera follows none: the players here are the benchmark's
    Run_RequestRoom(game::rooms::rm_peleja);
    Run_ApplyRoomChange();
    self = Self();
    game::With(self, nullptr, int(game::objects::obj_spawn_inimigo_controller),
               [](CInstance* s, CInstance* o) { game::Call(s, o, b_instance_destroy); });
    Battle b;
    for (int p = 0; p < 2; ++p) {
        // Made as a battle makes its day forms (the character's values, sprites and masks), then
        // placed.
        const int32_t id = int32_t(game::Real(game::CallFn(self, nullptr, &game::player_criar_instancia, {p, "Dia"})));
        game::SetOn(id, v_x, kPlayerX[p]);
        game::SetOn(id, v_y, kPlayerY[p]);
        game::SetOn(id, v_vida_sofrer_dano, game::Method(&PlayerDamage, Instance_FindById(id)));
        b.players.push_back(id);
    }
    for (int k = 0; k < kEnemies; ++k) {
        double x, y;
        EnemyStart(k, &x, &y);
        game::CallFn(self, nullptr, &game::criar_inimigo_unitario, {x, y, 0});
    }
    // The room's first step takes the time since the last update of the game (two frames): taken
    // here, so that every timed run steps the same 60 frames of time.
    Step();
    const int32_t n = int32_t(game::CallReal(self, nullptr, b_instance_number, {int(game::objects::obj_inimigo)}));
    for (int32_t i = 0; i < n; ++i)
        b.enemies.push_back(int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_inimigo), i})));
    return b;
}

// The start of every run: places, life, no knock-back or bleeding left, then 100 knocked back
// (slowly braking) and 100 bleeding.
void ResetBattle(const Battle& b)
{
    for (int p = 0; p < 2; ++p) {
        game::SetOn(b.players[p], v_x, kPlayerX[p]);
        game::SetOn(b.players[p], v_y, kPlayerY[p]);
        game::SetOn(b.players[p], v_vida, 1e9);
    }
    g_playerTaken = 0;
    for (int k = 0; k < kEnemies; ++k) {
        const int32_t e = b.enemies[k];
        double x, y;
        EnemyStart(k, &x, &y);
        game::SetOn(e, v_x, x);
        game::SetOn(e, v_y, y);
        game::SetOn(e, v_speed, 0);
        game::SetOn(e, v_vida, game::GetRealOn(e, v_vida_max));
        game::SetOn(e, v_delay_som_atual, 1e9);
        game::SetOn(e, v_afastar_speed, 0);
        game::SetOn(e, v_sangrar_duracao, 0);
        game::SetOn(e, v_sangrar_blend, 0);
        RValue fn, ignored;
        if (k < kKnocked) {
            fn = game::GetOn(e, v_afastar_start);
            game::Arg args[] = {600, 100, k * 3.6, 0, 0};
            RValue* ptrs[] = {&args[0].v, &args[1].v, &args[2].v, &args[3].v, &args[4].v};
            VM_CallMethod(Self(), nullptr, &ignored, 5, &fn, ptrs);
        } else if (k < kKnocked + kBleeding) {
            fn = game::GetOn(e, v_sangrar_start);
            game::Arg args[] = {1, 100};
            RValue* ptrs[] = {&args[0].v, &args[1].v};
            VM_CallMethod(Self(), nullptr, &ignored, 2, &fn, ptrs);
        }
    }
}

// What both sides must agree on: life taken from the players and from the enemies, and the
// distance of every enemy from its start.
double Checksum(const Battle& b, double* walked)
{
    double taken = g_playerTaken;
    *walked = 0;
    for (int k = 0; k < kEnemies; ++k) {
        double x, y;
        EnemyStart(k, &x, &y);
        taken += game::GetRealOn(b.enemies[k], v_vida_max) - game::GetRealOn(b.enemies[k], v_vida);
        *walked += std::hypot(game::GetRealOn(b.enemies[k], v_x) - x, game::GetRealOn(b.enemies[k], v_y) - y);
    }
    return taken;
}

// The Lua side: the enemy's Step and the melee chaser over plain tables, then each enemy's motion
// as the runner applies speed and direction.
const char* const kLuaBattle = R"(
local DIA = "Dia"
local LINHA = {}
for t = 1, 30 do LINHA[t] = {t % 2 == 1 and "Dia" or "Noite", "", 0, 2.5} end
local state = {room = 3, in_planejamento = false, in_pause_any = false, turno = 0}
local function periodo()
  if state.room == 2 then return "Acampamento" end
  if state.in_planejamento then return "Planejamento" end
  return LINHA[state.turno + 1][1]
end
local function contains(a, v) for i = 1, #a do if a[i] == v then return true end end return false end
local function sofrer(e, dano, origem)
  if e.vida <= 0 or e.dead then return false end
  origem = origem or -4
  if origem ~= -4 then
    if contains(e.hits, origem) then return false end
    e.hits[#e.hits + 1] = origem
  end
  e.vida = e.vida - dano
  if e.vida <= 0 then e.dead = true end
  return true
end
local function player_hit(p, dano, motivo) p.vida = p.vida - dano * 0.75 end
local function melee(e, dt)
  local ex, ey = e.x, e.y
  local best, bd = nil, math.huge
  for i = 1, #PLAYERS do
    local p = PLAYERS[i]
    local d = (p.x - ex) ^ 2 + (p.y - ey) ^ 2
    if d < bd then best, bd = p, d end
  end
  if best == nil then e.speed = 0 return end
  if e.delay_som_atual <= 0 and not e.som_playing then e.delay_som_atual = e.delay_som_max end
  e.delay_som_atual = e.delay_som_atual - 1
  if math.sqrt((best.x - ex) ^ 2 + (best.y - ey) ^ 2) <= 175 then
    e.speed = 0
    player_hit(best, e.dps / 1000000 * dt, 1)
    return
  end
  local passo = (e.velocidade + state.turno * 40) / 1000000 * dt
  e.direction = math.deg(math.atan(-(best.y - ey), best.x - ex)) % 360
  e.speed = passo
end
local function lengthdir_x(l, d) return l * math.cos(math.rad(d)) end
local function lengthdir_y(l, d) return -l * math.sin(math.rad(d)) end
local function step(e, dt)
  if state.in_pause_any then e.speed = 0 return end
  local a = e.afastar_speed
  if a > 0 then
    local passo, dir = a / 1000000 * dt, e.afastar_direction
    e.x = e.x + lengthdir_x(passo, dir)
    e.y = e.y + lengthdir_y(passo, dir)
    a = a - a / (e.afastar_tempo_de_frenagem * 1000000) * dt
    if a < 5 then a = 0 end
    e.afastar_speed = a
    if e.afastar_dano > 0 then
      sofrer(e, e.afastar_dano * e.vida_max / 1000000 * dt * (a / e.afastar_speed_max))
      if e.vida <= 0 then return end
    end
    if e.afastar_direction_add > 0 then e.afastar_direction = e.afastar_direction + e.afastar_direction_add * e.vida_max / 1000000 * dt end
  end
  if e.sangrar_duracao > 0 then
    e.sangrar_duracao = e.sangrar_duracao - dt
    sofrer(e, e.sangrar_dano / 1000000 * dt)
    e.sangrar_blend = math.min(math.max(e.sangrar_blend + 0.0000024 * dt, 0), 0.5)
    if e.vida <= 0 then return end
  else
    e.sangrar_blend = math.min(math.max(e.sangrar_blend - 0.0000024 * dt, 0), 0.5)
  end
  local i = periodo() == DIA and 1 or 2
  if e.efeito_congelar[i] > 0 then
    e.efeito_congelar[i] = e.efeito_congelar[i] - dt
    e.speed = 0
    return
  end
  e.funcao(e, dt)
end
function run(steps)
  for s = 1, steps do
    local dt = 16667
    for k = 1, #ENEMIES do step(ENEMIES[k], dt) end
    for k = 1, #ENEMIES do
      local e = ENEMIES[k]
      if e.speed ~= 0 then
        e.x = e.x + lengthdir_x(e.speed, e.direction)
        e.y = e.y + lengthdir_y(e.speed, e.direction)
      end
    end
  end
end
function reset()
  PLAYERS = {{x = PX[1], y = PY[1], vida = 1e9}, {x = PX[2], y = PY[2], vida = 1e9}}
  ENEMIES = {}
  for k = 0, NENEMIES - 1 do
    local angle, r = k * 2.39996, 150 + 3850 * k / NENEMIES
    local e = {x = PX[1] + r * math.cos(angle), y = PY[1] + r * math.sin(angle), speed = 0, direction = 0,
               vida = VIDA, vida_max = VIDA, velocidade = VELOCIDADE, dps = DPS, hits = {}, som_playing = false,
               delay_som_atual = 1e9, delay_som_max = 150, afastar_speed = 0, afastar_speed_max = 0,
               afastar_tempo_de_frenagem = 0, afastar_direction = 0, afastar_direction_add = 0, afastar_dano = 0,
               sangrar_duracao = 0, sangrar_dano = 0, sangrar_blend = 0, efeito_congelar = {0, 0}, funcao = melee}
    e.x0, e.y0 = e.x, e.y
    if k < NKNOCKED then
      e.afastar_speed, e.afastar_speed_max, e.afastar_tempo_de_frenagem, e.afastar_direction = 600, 600, 100, k * 3.6
    elseif k < NKNOCKED + NBLEEDING then
      e.sangrar_duracao, e.sangrar_dano = 100 * 1000000, 1
    end
    ENEMIES[k + 1] = e
  end
end
function checksum()
  local taken, walked = 0, 0
  for i = 1, 2 do taken = taken + 1e9 - PLAYERS[i].vida end
  for k = 1, #ENEMIES do
    local e = ENEMIES[k]
    taken = taken + e.vida_max - e.vida
    walked = walked + math.sqrt((e.x - e.x0) ^ 2 + (e.y - e.y0) ^ 2)
  end
  return taken, walked
end
)";

void BM_ChaserStep(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const Battle b = MakeBattle();
    if (int(b.enemies.size()) != kEnemies) {
        state.SkipWithError("the chasers were not all made");
        return;
    }
    const int32_t first = b.enemies[0];
    benchlua::LuaProgram lua(std::string(kLuaBattle) + "PX = {" + std::to_string(kPlayerX[0]) + "," + std::to_string(kPlayerX[1]) +
                             "}\nPY = {" + std::to_string(kPlayerY[0]) + "," + std::to_string(kPlayerY[1]) + "}\nNENEMIES = " +
                             std::to_string(kEnemies) + "\nNKNOCKED = " + std::to_string(kKnocked) + "\nNBLEEDING = " +
                             std::to_string(kBleeding) + "\nVIDA = " + std::to_string(game::GetRealOn(first, v_vida_max)) +
                             "\nVELOCIDADE = " + std::to_string(game::GetRealOn(first, v_velocidade)) + "\nDPS = " +
                             std::to_string(game::GetRealOn(first, v_dano_melee)) + "\n");
    lua.Run();
    lua_State* L = lua.State();
    auto luaCall = [L](const char* fn, int args, int results) {
        lua_getglobal(L, fn);
        lua_insert(L, -1 - args);
        lua_call(L, args, results);
    };
    for (auto _ : state) {
        double ours = 1e30, units = 1e30, theirs = 1e30, oursTaken = 0, oursWalked = 0, luaTaken = 0, luaWalked = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            ResetBattle(b);
            double t0 = benchlua::ThreadCpuSeconds();
            for (int s = 0; s < kSteps; ++s) Step();
            ours = std::min(ours, (benchlua::ThreadCpuSeconds() - t0) / kSteps);
            oursTaken = Checksum(b, &oursWalked);

            ResetBattle(b);
            std::vector<CInstance*> enemies;
            for (int32_t id : b.enemies) enemies.push_back(Instance_FindById(id));
            t0 = benchlua::ThreadCpuSeconds();
            for (int s = 0; s < kSteps; ++s)
                for (CInstance* e : enemies) game::obj_inimigo_step(e, e);
            units = std::min(units, (benchlua::ThreadCpuSeconds() - t0) / kSteps);

            luaCall("reset", 0, 0);
            lua_pushinteger(L, kSteps);
            lua_getglobal(L, "run");
            lua_insert(L, -2);
            t0 = benchlua::ThreadCpuSeconds();
            lua_call(L, 1, 0);
            theirs = std::min(theirs, (benchlua::ThreadCpuSeconds() - t0) / kSteps);
            luaCall("checksum", 0, 2);
            luaTaken = lua_tonumber(L, -2);
            luaWalked = lua_tonumber(L, -1);
            lua_pop(L, 2);
        }
        std::printf("taken %.3f / %.3f, walked %.1f / %.1f (ours / Lua)\n", oursTaken, luaTaken, oursWalked, luaWalked);
        if (RoomChangePending()) {
            state.SkipWithError("a room change was asked for: the update passes stopped at it");
            return;
        }
        if (std::fabs(oursTaken - luaTaken) > 1e-3 * luaTaken || std::fabs(oursWalked - luaWalked) > 1e-3 * luaWalked) {
            state.SkipWithError("the two sides did different work");
            return;
        }
        state.counters["step_ms"] = ours * 1e3;
        state.counters["units_ms"] = units * 1e3;
        state.counters["lua54_ms"] = theirs * 1e3;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}

// ---- weapons ----

constexpr int kWeaponPlayers = 4, kWeaponsPerForm = 3, kChasers = 300, kSandals = 20, kWaves = 20, kBlasts = 110;
constexpr int kLoneWaves = 30;
const char* const kWeaponIds[] = {"AR000", "AR001", "AR002", "AR003", "AR004", "AR005"};
game::Variable v_instancia_arma("instancia_arma"), v_instancia_player("instancia_player"), v_area("area");
game::Variable v_duracao("duracao"), v_meu_angulo("meu_angulo"), v_area_de_efeito("area_de_efeito");
game::Variable v_velocidade_por_segundo("velocidade_por_segundo"), v_som("som"), v_direction("direction");
game::Builtin b_instance_exists("instance_exists"), b_draw_getpixel("draw_getpixel");

// The persistent instances a battle benchmark leaves behind (weapons, items, modifiers, effects):
// they outlive its room and would go on stepping in the next benchmark's.
void DropPersistentLeftovers()
{
    for (int object : {int(game::objects::obj_arma), int(game::objects::obj_item_passivo), int(game::objects::obj_modificador),
                       int(game::objects::obj_efeito_temp)})
        game::Call(Self(), nullptr, b_instance_destroy, {object});
}

struct WeaponBattle {
    std::vector<int32_t> forms, releasing, lone;
};

int32_t Make(CInstance* self, int object, double x, double y, int32_t weapon, int32_t form)
{
    const int32_t id = int32_t(game::CallReal(self, nullptr, b_instance_create_layer, {x, y, "Ataques", object}));
    game::SetOn(id, v_instancia_arma, weapon);
    game::SetOn(id, v_instancia_player, form);
    game::SetOn(id, v_area, 1);
    game::SetOn(id, v_duracao, 1e6);  // blasts and waves loop for the whole run
    game::SetOn(id, v_meu_angulo, 0);
    game::SetOn(id, v_area_de_efeito, 140);
    game::SetOn(id, v_velocidade_por_segundo, 0);
    game::SetOn(id, v_som, -4);
    return id;
}

// A fresh battle room with the four players' forms and weapons, the chasers around the first day
// form and the projectiles among them (initialised in their first step). The weapons of the last
// run (persistent, like their kind's) go first, so that each run steps only its own 24.
WeaponBattle MakeWeaponBattle()
{
    DropPersistentLeftovers();
    game::SetGlobal(g_players, 0);
    Run_RequestRoom(game::rooms::rm_peleja);
    Run_ApplyRoomChange();
    CInstance* self = Self();
    game::With(self, nullptr, int(game::objects::obj_spawn_inimigo_controller),
               [](CInstance* s, CInstance* o) { game::Call(s, o, b_instance_destroy); });
    WeaponBattle b;
    int weapon = 0;
    for (int p = 0; p < kWeaponPlayers; ++p)
        for (const char* period : {"Dia", "Noite"}) {
            const int32_t form = int32_t(game::Real(game::CallFn(self, nullptr, &game::player_criar_instancia, {p, period})));
            game::SetOn(form, v_x, kPlayerX[0] + 300 * p);
            game::SetOn(form, v_y, kPlayerY[0]);
            game::SetOn(form, v_vida_sofrer_dano, game::Method(&PlayerDamage, Instance_FindById(form)));
            b.forms.push_back(form);
            for (int w = 0; w < kWeaponsPerForm; ++w)
                game::CallFn(self, nullptr, &game::arma_equipar, {kWeaponIds[weapon++ % 6], period, p, true});
        }
    for (int k = 0; k < kChasers; ++k) {
        const double angle = k * 2.39996, r = 150 + 1200.0 * k / kChasers;
        game::CallFn(self, nullptr, &game::criar_inimigo_unitario, {kPlayerX[0] + r * std::cos(angle), kPlayerY[0] + r * std::sin(angle), 0});
    }
    const int32_t weapon0 = int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_arma), 0}));
    for (int k = 0; k < kSandals + kWaves + kBlasts; ++k) {
        const double angle = k * 2.39996, r = 100 + 1000.0 * k / (kSandals + kWaves + kBlasts);
        const int object = k < kSandals ? game::objects::obj_arma_projetil_chinelo
                           : k < kSandals + kWaves ? game::objects::obj_arma_projetil_sanfona
                                                   : game::objects::obj_arma_projetil_espingarda;
        const int32_t id = Make(self, object, kPlayerX[0] + r * std::cos(angle), kPlayerY[0] + r * std::sin(angle), weapon0, b.forms[0]);
        if (k < kSandals + kWaves) b.releasing.push_back(id);
    }
    return b;
}

void BM_WeaponsStep(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        double step = 1e30, release = 1e30, waves = 1e30;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            const WeaponBattle b = MakeWeaponBattle();
            Step();  // the projectiles start on their player
            double t0 = benchlua::ThreadCpuSeconds();
            for (int s = 0; s < kSteps; ++s) Step();
            step = std::min(step, (benchlua::ThreadCpuSeconds() - t0) / kSteps);
            if (RoomChangePending()) {
                state.SkipWithError("a room change was asked for: the update passes stopped at it");
                return;
            }

            std::vector<CInstance*> releasing;
            for (int32_t id : b.releasing)
                if (game::CallReal(Self(), nullptr, b_instance_exists, {id}) > 0.5) releasing.push_back(Instance_FindById(id));
            t0 = benchlua::ThreadCpuSeconds();
            for (int s = 0; s < kSteps; ++s)
                for (size_t i = 0; i < releasing.size(); ++i) {
                    if (i < kSandals) game::obj_arma_projetil_chinelo_step(releasing[i], releasing[i]);
                    else game::obj_arma_projetil_sanfona_step(releasing[i], releasing[i]);
                }
            release = std::min(release, (benchlua::ThreadCpuSeconds() - t0) / kSteps);
            if (releasing.size() != size_t(kSandals + kWaves)) {
                state.SkipWithError("a releasing projectile was gone");
                return;
            }

            // Waves away from every enemy: their Step with its debug line.
            game::With(Self(), nullptr, int(game::objects::obj_inimigo), [](CInstance* s, CInstance* o) { game::Call(s, o, b_instance_destroy); });
            std::vector<CInstance*> lone;
            for (int k = 0; k < kLoneWaves; ++k) {
                const int32_t id = Make(Self(), game::objects::obj_arma_projetil_sanfona, kPlayerX[0], kPlayerY[0], int32_t(game::CallReal(Self(), nullptr, b_instance_find, {int(game::objects::obj_arma), 0})), b.forms[0]);
                lone.push_back(Instance_FindById(id));
                game::obj_arma_projetil_sanfona_step(lone.back(), lone.back());
            }
            t0 = benchlua::ThreadCpuSeconds();
            for (int s = 0; s < kSteps; ++s)
                for (CInstance* w : lone) game::obj_arma_projetil_sanfona_step(w, w);
            waves = std::min(waves, (benchlua::ThreadCpuSeconds() - t0) / kSteps);
        }
        state.counters["step_ms"] = step * 1e3;
        state.counters["release_ms"] = release * 1e3;
        state.counters["waves_ms"] = waves * 1e3;
    }
}

// ---- the whole battle frame ----

constexpr int kFramePlayers = 2, kWarmUp = 120, kTimedFrames = 1000, kHudBlocks = 10, kHudBlockFrames = 50;
constexpr double kEnemyLife = 1e12, kEffectLength = 600e6, kDayAndNight = 7200e6;  // microseconds
const char* const kFrameEffects[] = {"ET005", "ET001", "ET011", "ET006"};
// Each player's starting weapons (day, night): the sandal, wave and shotgun among them, so every
// projectile below belongs to a weapon of its own kind.
const char* const kFrameWeapons[kFramePlayers][2] = {{"AR001", "AR005"}, {"AR002", "AR000"}};
game::Variable v_player_instance("player_instance");
const int kHudObjects[] = {game::objects::obj_ui_cronometro_dia_noite,
                           game::objects::obj_linha_do_tempo,
                           game::objects::obj_linha_do_tempo_evento,
                           game::objects::obj_hud_peleja_efeitos_temporarios_controller,
                           game::objects::obj_hud_peleja_efeito_temporario,
                           game::objects::obj_draw_barras_de_vida_player,
                           game::objects::obj_peleja_contador_pontos_de_bencao};
game::Global g_cycle("cronometro_duracao_dia_e_noite");
game::Variable v_visible("visible"), v_timer("timer");

using WallClock = std::chrono::steady_clock;
double WallSeconds() { return std::chrono::duration<double>(WallClock::now().time_since_epoch()).count(); }

// The weapons' own shots: projectiles made after the battle was (the benchmark's 150 came first).
// Each one lives until its kind ends it or, for every kind, until the clean-up check once a second
// of steps finds it outside the camera's safety area (three views to each side): a sandal has no
// end of its own, so it flies for up to some 18 s and the number alive follows the gathering crowd
// it is thrown at. Their count is no measure of a leak; the clean-up is: no shot done waiting stays
// outside the safety area for more than a second of steps (60, and the frame it is seen in).
constexpr int kShotOutFramesMax = 61;
const int kShotObjects[] = {game::objects::obj_arma_projetil_pai, game::objects::obj_arma_projetil_chinelo,
                            game::objects::obj_arma_projetil_peixeira, game::objects::obj_arma_projetil_garras,
                            game::objects::obj_arma_projetil_espingarda, game::objects::obj_arma_projetil_sanfona};
int32_t g_lastMadeId = 0;
game::Variable v_delay("delay");

// What happened in one timed frame besides its times, to tell what makes the slowest frames: the
// collector's phase before and after its step and the collections it finished, the objects
// registered with it during the frame, instances made and gone, the projectiles' alarms that rang,
// hit notes added and released, the thread's page faults and involuntary switches.
struct FrameNote {
    double input = 0, update = 0, collect = 0;
    int32_t phaseBefore = 0, phaseAfter = 0, collections = 0, generation = 0, allocated = 0;
    int32_t made = 0, gone = 0, alarms = 0, notesAdded = 0, notesReleased = 0;
    long faults = 0, switches = 0;
};

// One frame's phases as the runner's frame runs them, timed (the frame callback stands for the
// runner's own step: the same calls in the same order).
struct FrameTimes {
    std::vector<double> update, draw;
    std::vector<FrameNote> notes;
    bool recording = false;
} g_frameTimes;

game::Variable v_alarm("alarm");

// The state the notes compare before and after a frame (read outside the timed calls).
struct FrameCensus {
    int32_t instances = 0, highestId = 0, alarms = 0, notes = 0;
    long faults = 0, switches = 0;
};
FrameCensus TakeCensus()
{
    FrameCensus c;
    for (CInstance* i = Self(); i; i = i->next) {
        ++c.instances;
        c.highestId = std::max(c.highestId, i->id);
        if (std::find(std::begin(kShotObjects), std::end(kShotObjects), i->object_index) == std::end(kShotObjects)) continue;
        if (game::Real(game::GetAt(i, v_alarm, 0)) == 1) ++c.alarms;
        RValue id;
        RValue_SetReal(&id, i->id);
        if (const std::vector<int32_t>* notes = game::HitNotes_Of(id)) c.notes += int32_t(notes->size());
    }
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    c.faults = u.ru_minflt + u.ru_majflt;
    c.switches = u.ru_nivcsw;
    return c;
}

void TimedStep()
{
    Run_StepGarbageTiming();
    const FrameCensus before = g_frameTimes.recording ? TakeCensus() : FrameCensus{};
    FrameNote note;
    note.phaseBefore = g_GC.phase;
    const int32_t gcFrame0 = g_GC.gc_frame;
    const double t0 = benchlua::ThreadCpuSeconds();
    Run_StepInput();
    const double ti = benchlua::ThreadCpuSeconds();
    Run_UpdateOnce();
    const double t1 = benchlua::ThreadCpuSeconds();
    Run_Draw();
    const double t2 = benchlua::ThreadCpuSeconds();
    note.allocated = g_GC.allocatedSinceStep;
    Run_CollectGarbage();
    const double t3 = benchlua::ThreadCpuSeconds();
    if (!g_frameTimes.recording) return;
    g_frameTimes.update.push_back((t1 - t0) + (t3 - t2));
    g_frameTimes.draw.push_back(t2 - t1);
    const FrameCensus after = TakeCensus();
    note.input = ti - t0;
    note.update = t1 - ti;
    note.collect = t3 - t2;
    note.phaseAfter = g_GC.phase;
    note.collections = g_GC.gc_frame - gcFrame0;
    note.generation = g_GC.nextGeneration;
    note.made = after.highestId > before.highestId ? after.highestId - before.highestId : 0;
    note.gone = before.instances + note.made - after.instances;
    note.alarms = before.alarms;
    note.notesAdded = std::max(0, after.notes - before.notes);
    note.notesReleased = std::max(0, before.notes - after.notes);
    note.faults = after.faults - before.faults;
    note.switches = after.switches - before.switches;
    g_frameTimes.notes.push_back(note);
}

double Mean(const std::vector<double>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, v.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += v[i];
    return to > from ? sum / double(to - from) : 0;
}

double P99(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(0.99 * double(v.size()))) - 1)];
}

// The slowest 1 % of the timed frames by update time, each with what happened in it, beside the
// mean of the rest.
void PrintSlowestFrames(const FrameTimes& timed)
{
    const size_t n = timed.notes.size();
    if (n == 0) return;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return timed.update[a] > timed.update[b]; });
    const size_t slow = std::max<size_t>(1, n / 100);
    FrameNote rest;
    double restTotal = 0;
    for (size_t k = slow; k < n; ++k) {
        const FrameNote& f = timed.notes[order[k]];
        restTotal += timed.update[order[k]];
        rest.input += f.input;
        rest.update += f.update;
        rest.collect += f.collect;
        rest.allocated += f.allocated;
        rest.alarms += f.alarms;
        rest.notesReleased += f.notesReleased;
        rest.faults += f.faults;
        rest.switches += f.switches;
        rest.notesAdded += f.notesAdded;
    }
    const double others = double(n - slow);
    std::printf("slowest %zu of %zu frames by update (ms: total = input + update pass + collector):\n", slow, n);
    std::printf("  frame  total  input update collect  gc phase  done gen  allocated made gone alarms notes+ notes-  faults switches\n");
    for (size_t k = 0; k < slow; ++k) {
        const size_t i = order[k];
        const FrameNote& f = timed.notes[i];
        std::printf("  %5zu %6.3f %6.3f %6.3f %7.3f  %d -> %d   %4d %3d  %9d %4d %4d %6d %6d %6d  %6ld %8ld\n", i, timed.update[i] * 1e3,
                    f.input * 1e3, f.update * 1e3, f.collect * 1e3, f.phaseBefore, f.phaseAfter, f.collections, f.generation, f.allocated,
                    f.made, f.gone, f.alarms, f.notesAdded, f.notesReleased, f.faults, f.switches);
    }
    std::printf("  the other frames' mean: total %.3f, input %.3f, update %.3f, collector %.3f; %.0f allocated, %.1f alarms, "
                "%.1f notes added, %.1f released, %.2f faults, %.1f switches\n",
                restTotal / others * 1e3, rest.input / others * 1e3, rest.update / others * 1e3, rest.collect / others * 1e3,
                rest.allocated / others, rest.alarms / others, rest.notesAdded / others, rest.notesReleased / others,
                double(rest.faults) / others, double(rest.switches) / others);
    // Every frame's line to a file for a closer look, when KZ_BENCH_FRAMES names one.
    if (const char* path = std::getenv("KZ_BENCH_FRAMES"); path && *path)
        if (FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "frame,total,input,update,collect,allocated,made,gone,alarms,added,released,faults,switches\n");
            for (size_t i = 0; i < n; ++i) {
                const FrameNote& f = timed.notes[i];
                std::fprintf(out, "%zu,%.4f,%.4f,%.4f,%.4f,%d,%d,%d,%d,%d,%d,%ld,%ld\n", i, timed.update[i] * 1e3, f.input * 1e3,
                             f.update * 1e3, f.collect * 1e3, f.allocated, f.made, f.gone, f.alarms, f.notesAdded, f.notesReleased,
                             f.faults, f.switches);
            }
            std::fclose(out);
        }
    // The update's course over the run, in blocks of 100 frames: mean and slowest.
    std::printf("  update by blocks of 100 frames (mean / slowest, ms):");
    for (size_t b = 0; b < n; b += 100) {
        const size_t e = std::min(n, b + 100);
        double most = 0;
        for (size_t i = b; i < e; ++i) most = std::max(most, timed.update[i]);
        std::printf(" %.2f/%.2f", Mean(timed.update, b, e) * 1e3, most * 1e3);
    }
    std::printf("\n");
}


// ---- KZ_BENCH_TRACE=1: what one process's timed frames had, to compare two runs ----
// The same frames take from 2.5 to 5 ms of update in one process and another. The trace gives
// what differs between processes: the main thread's user and system time, faults, switches and
// migrations over the timed frames, the other threads' CPU (the collector's), the collections and
// the thread's batches, the process's huge pages, the random seed, the instances' layout; and host
// controls run on the thread's CPU clock outside the frames' times: before each block of 100 frames
// a fixed arithmetic loop (the processor's speed) and random walks over 8 and 64 MB (the caches'
// and the memory's), before each frame a tenth of the loop. A slow run whose controls are slow with
// it is the host; one whose controls stay put is ours.
struct ProcessCpu {
    rusage thread{};
    double processSeconds = 0, threadSeconds = 0;  // the precise CPU clocks (rusage's split is by ticks)
    long migrations = 0;
    int cpu = -1;
    long hugeKb = 0;
    double stolenMs = 0;
};

// A number from a "name: value" line of a /proc file (-1 when absent).
long ProcValue(const char* path, const char* name)
{
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0) {
            const char* v = line + n;
            while (*v == ' ' || *v == ':' || *v == '\t') ++v;
            value = std::atol(v);
            break;
        }
    std::fclose(f);
    return value;
}

// The guest's stolen time over all processors, in ms: what the host ran elsewhere instead of this
// machine's processors (a sign of a busy host, beside the controls).
double StolenMs()
{
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return -1;
    unsigned long long v[8] = {};
    const int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    std::fclose(f);
    return n == 8 ? double(v[7]) * 1e3 / double(sysconf(_SC_CLK_TCK)) : -1;
}

ProcessCpu TakeProcessCpu()
{
    ProcessCpu c;
    getrusage(RUSAGE_THREAD, &c.thread);
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    c.processSeconds = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    c.threadSeconds = benchlua::ThreadCpuSeconds();
    c.migrations = ProcValue("/proc/thread-self/sched", "se.nr_migrations");
    c.cpu = sched_getcpu();
    c.hugeKb = ProcValue("/proc/self/smaps_rollup", "AnonHugePages");
    c.stolenMs = StolenMs();
    return c;
}

// A hash of where every instance's record and its variables' boxes lie, in the room's order: two
// runs with address randomisation off (setarch -R) that print the same hash had the same heap layout
// for the instances the update reads.
uint64_t LayoutFingerprint()
{
    uint64_t h = 1469598103934665603ull;
    for (CInstance* i = Self(); i; i = i->next)
        for (uintptr_t a : {reinterpret_cast<uintptr_t>(i), reinterpret_cast<uintptr_t>(i->inlineBoxes)}) h = (h ^ a) * 1099511628211ull;
    return h;
}

double Ms(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; }

// A single cycle over `entries` slots in random order: a walk along it waits on memory at each step.
std::vector<uint32_t> RandomCycle(uint32_t entries)
{
    std::vector<uint32_t> order(entries), ring(entries);
    for (uint32_t i = 0; i < entries; ++i) order[i] = i;
    uint64_t x = 88172645463325252ull;
    for (uint32_t i = entries - 1; i > 0; --i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::swap(order[i], order[x % (i + 1)]);
    }
    for (uint32_t i = 0; i < entries; ++i) ring[order[i]] = order[(i + 1) % entries];
    return ring;
}

// ns a step of a walk of `steps` along `ring`, on the thread's CPU clock.
double Walk(const std::vector<uint32_t>& ring, int steps)
{
    const double t0 = benchlua::ThreadCpuSeconds();
    uint32_t at = 0;
    for (int i = 0; i < steps; ++i) at = ring[at];
    benchmark::DoNotOptimize(at);
    return (benchlua::ThreadCpuSeconds() - t0) * 1e9 / steps;
}

struct HostControls {
    // Walks over 8 MB (within the processor's last-level cache when it has it to itself) and 64 MB
    // (beyond it: main memory).
    std::vector<uint32_t> near, far;
    std::vector<double> alu, walkNear, walkFar, update;
    // The walks' 72 MB only when tracing; the arithmetic loop always (about 35 ms a run).
    explicit HostControls(bool walk)
    {
        if (!walk) return;
        near = RandomCycle(2u << 20);
        far = RandomCycle(16u << 20);
    }
    // ms of `n` turns of a fixed arithmetic loop.
    static double Arithmetic(long n)
    {
        const double t0 = benchlua::ThreadCpuSeconds();
        volatile long s = 0;
        for (long i = 0; i < n; ++i) s = s + i % 7;
        return (benchlua::ThreadCpuSeconds() - t0) * 1e3;
    }
    // When tracing, a tenth of the loop just before each frame: the host's speed frame by frame.
    std::vector<double> perFrame;
    void BeforeFrame()
    {
        if (!near.empty()) perFrame.push_back(Arithmetic(300000));
    }
    // One block's controls: ms of the arithmetic loop, ns per step of each walk.
    void Measure()
    {
        alu.push_back(Arithmetic(3000000));
        if (near.empty()) return;
        Walk(near, 1 << 20);  // brought into the cache first
        walkNear.push_back(Walk(near, 200000));
        walkFar.push_back(Walk(far, 200000));
    }
};

std::string Spread(const std::vector<double>& v, const char* format)
{
    if (v.empty()) return "-";
    char text[96];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const std::string f = std::string(format) + " (" + format + " to " + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), Mean(v), *lo, *hi);
    return text;
}

void PrintRunTrace(const ProcessCpu& a, const ProcessCpu& b, const FrameTimes& timed, const HostControls& host, int32_t collections,
                   int32_t batches)
{
    const double user = Ms(b.thread.ru_utime) - Ms(a.thread.ru_utime), sys = Ms(b.thread.ru_stime) - Ms(a.thread.ru_stime);
    const double others = ((b.processSeconds - a.processSeconds) - (b.threadSeconds - a.threadSeconds)) * 1e3;
    double collector = 0;
    for (const FrameNote& f : timed.notes) collector += f.collect;
    std::printf("trace: seed %u; layout %016llx; the timed frames' main thread: user %.0f ms, system %.1f ms, faults %ld minor %ld major, switches %ld "
                "voluntary %ld involuntary, migrations %ld, processor %d -> %d; other threads' CPU %.1f ms; collections %d, thread "
                "batches %d, collector steps %.2f ms; huge pages %ld -> %ld kB; stolen from the machine's processors %.0f ms\n",
                Random_GetSeed(), (unsigned long long)LayoutFingerprint(), user, sys, b.thread.ru_minflt - a.thread.ru_minflt, b.thread.ru_majflt - a.thread.ru_majflt,
                b.thread.ru_nvcsw - a.thread.ru_nvcsw, b.thread.ru_nivcsw - a.thread.ru_nivcsw, b.migrations - a.migrations, a.cpu,
                b.cpu, others, collections, batches, collector * 1e3, a.hugeKb, b.hugeKb, b.stolenMs - a.stolenMs);
    std::printf("trace: host controls by block: arithmetic %s ms, walk over 8 MB %s ns a step, over 64 MB %s; update %s ms\n",
                Spread(host.alu, "%.2f").c_str(), Spread(host.walkNear, "%.1f").c_str(), Spread(host.walkFar, "%.1f").c_str(),
                Spread(host.update, "%.2f").c_str());
    // Frame by frame: each frame's update over the median of the 201 frames around it (the crowd's
    // course taken out), by the speed of the short loop just before it.
    const std::vector<double>& u = timed.update;
    if (host.perFrame.size() == u.size() && !u.empty()) {
        const double fastest = *std::min_element(host.perFrame.begin(), host.perFrame.end());
        double sum[2] = {0, 0};
        int count[2] = {0, 0};
        for (size_t f = 0; f < u.size(); ++f) {
            std::vector<double> around(u.begin() + ptrdiff_t(f >= 100 ? f - 100 : 0), u.begin() + ptrdiff_t(std::min(u.size(), f + 101)));
            std::nth_element(around.begin(), around.begin() + ptrdiff_t(around.size() / 2), around.end());
            const int slow = host.perFrame[f] > 1.3 * fastest;
            sum[slow] += u[f] / around[around.size() / 2];
            ++count[slow];
        }
        std::printf("trace: the short loop before each frame: fastest %.3f ms; %d frames after it ran within 1.3x of that, their update %.2fx "
                    "the local median; %d after a slower loop, %.2fx\n",
                    fastest, count[0], count[0] ? sum[0] / count[0] : 0.0, count[1], count[1] ? sum[1] / count[1] : 0.0);
    }
    std::printf("trace: block  update  arithmetic  8 MB  64 MB\n");
    for (size_t k = 0; k < host.update.size() && k < host.alu.size() && k < host.walkFar.size(); ++k)
        std::printf("trace: %5zu  %6.3f  %10.3f  %4.1f  %5.1f\n", k, host.update[k], host.alu[k], host.walkNear[k], host.walkFar[k]);
}

// KZ_BENCH_TRACE=split adds the update's split: the main thread's stack sampled on a timer of its
// CPU clock (asked for every millisecond; the kernel's tick makes it every 4 ms here), each sample
// put under the routine the update pass called (the collision pass, HandleStep, ...) and under its
// innermost function, both named from this program's own symbol table; samples in the draw and
// collector passes are counted apart. What taking the samples cost is printed (about 0.1 ms a frame).
class StackSampler {
public:
    static constexpr int kDepth = 48, kMaxSamples = 40000;

    bool Start()
    {
        void* warm[4];
        backtrace(warm, 4);  // the unwinder is loaded now, not in the first signal
        s_samples.assign(size_t(kMaxSamples) * kDepth, nullptr);
        s_depths.assign(kMaxSamples, 0);
        s_count = 0;
        s_cost = 0;
        struct sigaction sa {};
        sa.sa_handler = &OnSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGPROF, &sa, nullptr) != 0) return false;
        sigevent ev{};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = SIGPROF;
        ev._sigev_un._tid = pid_t(syscall(SYS_gettid));
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &ev, &m_timer) != 0) return false;
        itimerspec every{{0, 1000000}, {0, 1000000}};
        m_running = timer_settime(m_timer, 0, &every, nullptr) == 0;
        return m_running;
    }
    void Stop()
    {
        if (!m_running) return;
        timer_delete(m_timer);
        m_running = false;
        signal(SIGPROF, SIG_IGN);
    }
    // The split of the samples under the update pass: by the routine it called and by the innermost
    // function, each as a share and as ms a frame of `updateMs`.
    void Print(double updateMs) const
    {
        Symbols symbols;
        // The passes by name; a part split off a routine by the compiler ("[clone .part.0]") is
        // the routine.
        const char* const roots[] = {"Run_UpdateOnce()", "Run_Update()", "Run_Draw()", "Run_CollectGarbage()", "Run_StepInput()"};
        std::map<int, int> rootOf;
        auto root = [&](int sym) {
            if (sym < 0) return -1;
            const auto known = rootOf.find(sym);
            if (known != rootOf.end()) return known->second;
            int r = -1;
            const std::string& name = symbols.entries[size_t(sym)].name;
            for (int k = 0; k < 5 && r < 0; ++k)
                if (name.rfind(roots[k], 0) == 0 && (name.size() == std::strlen(roots[k]) || name[std::strlen(roots[k])] == ' ')) r = k;
            return rootOf[sym] = r;
        };
        std::map<std::string, int> byCallee, byLeaf;
        int update = 0, draw = 0, collect = 0, other = 0;
        for (int i = 0; i < s_count; ++i) {
            void* const* pcs = &s_samples[size_t(i) * kDepth];
            const int n = s_depths[size_t(i)];
            // Frames 0 and 1 are the handler and the signal's return trampoline.
            int pass = -1, at = -1;
            for (int k = 2; k < n && pass < 0; ++k)
                if ((pass = root(symbols.Find(uintptr_t(pcs[k]) - 1))) >= 0) at = k;
            if (pass == 2) ++draw;
            else if (pass == 3) ++collect;
            if (pass != 1 && pass != 0) {
                if (pass < 0 || pass == 4) ++other;
                continue;
            }
            ++update;
            // Run_UpdateOnce counts as the pass: the pass may be inlined into it.
            ++byCallee[at == 2 ? "the pass itself" : symbols.Name(symbols.Find(uintptr_t(pcs[at - 1]) - 1))];
            ++byLeaf[n > 2 ? symbols.Name(symbols.Find(uintptr_t(pcs[2]))) : "?"];
        }
        std::printf("trace: %d samples (taking them cost %.0f ms): update pass %d, draw %d, collector %d, other %d%s\n", s_count, s_cost, update,
                    draw, collect, other, s_count >= kMaxSamples ? " (the buffer filled: later samples were dropped)" : "");
        auto print = [&](const char* title, const std::map<std::string, int>& counts, size_t most) {
            std::vector<std::pair<int, std::string>> order;
            for (const auto& [name, n] : counts) order.push_back({n, name});
            std::sort(order.rbegin(), order.rend());
            std::printf("trace: the update by %s (share, ms a frame):\n", title);
            for (size_t k = 0; k < order.size() && k < most; ++k)
                std::printf("trace:   %5.1f %%  %6.3f  %.110s\n", 100.0 * order[k].first / std::max(update, 1),
                            updateMs * order[k].first / std::max(update, 1), order[k].second.c_str());
        };
        print("the routine the pass called", byCallee, 14);
        print("innermost function", byLeaf, 16);
    }

private:
    static void OnSignal(int)
    {
        const int i = s_count;
        if (i >= kMaxSamples) return;
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        s_depths[size_t(i)] = backtrace(&s_samples[size_t(i) * kDepth], kDepth);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        s_cost = s_cost + double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) * 1e-6;
        s_count = i + 1;
    }

    // The functions of this program's symbol table, by address as loaded.
    struct Symbols {
        struct Entry {
            uintptr_t start, end;
            std::string name;
        };
        std::vector<Entry> entries;
        Symbols()
        {
            uintptr_t bias = 0;
            dl_iterate_phdr([](dl_phdr_info* info, size_t, void* out) { return *static_cast<uintptr_t*>(out) = info->dlpi_addr, 1; }, &bias);
            FILE* f = std::fopen("/proc/self/exe", "rb");
            if (!f) return;
            std::vector<char> image;
            char chunk[1 << 16];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) image.insert(image.end(), chunk, chunk + n);
            std::fclose(f);
            if (image.size() < sizeof(Elf64_Ehdr)) return;
            const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(image.data());
            if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return;
            if (eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr) > image.size()) return;
            const auto* sh = reinterpret_cast<const Elf64_Shdr*>(image.data() + eh->e_shoff);
            for (int k = 0; k < eh->e_shnum; ++k) {
                if (sh[k].sh_type != SHT_SYMTAB || sh[k].sh_link >= eh->e_shnum) continue;
                const Elf64_Shdr& names = sh[sh[k].sh_link];
                if (sh[k].sh_offset + sh[k].sh_size > image.size() || names.sh_offset + names.sh_size > image.size()) continue;
                const auto* sym = reinterpret_cast<const Elf64_Sym*>(image.data() + sh[k].sh_offset);
                for (size_t j = 0; j < sh[k].sh_size / sizeof(Elf64_Sym); ++j) {
                    if (ELF64_ST_TYPE(sym[j].st_info) != STT_FUNC || sym[j].st_size == 0 || sym[j].st_name >= names.sh_size) continue;
                    const char* raw = image.data() + names.sh_offset + sym[j].st_name;
                    int status = 0;
                    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
                    entries.push_back({bias + sym[j].st_value, bias + sym[j].st_value + sym[j].st_size, demangled ? demangled : raw});
                    std::free(demangled);
                }
            }
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
        }
        int Find(uintptr_t pc) const
        {
            auto it = std::upper_bound(entries.begin(), entries.end(), pc, [](uintptr_t v, const Entry& e) { return v < e.start; });
            if (it == entries.begin()) return -1;
            --it;
            return pc < it->end ? int(it - entries.begin()) : -1;
        }
        std::string Name(int k) const { return k >= 0 ? entries[size_t(k)].name : "(outside this program)"; }
    };

    timer_t m_timer{};
    bool m_running = false;
    static inline std::vector<void*> s_samples;
    static inline std::vector<int> s_depths;
    static inline volatile sig_atomic_t s_count = 0;
    static inline volatile double s_cost = 0;  // ms of the thread's CPU spent taking the samples
};

bool WeaponShot(const CInstance* i)
{
    return i->id > g_lastMadeId && std::find(std::begin(kShotObjects), std::end(kShotObjects), i->object_index) != std::end(kShotObjects);
}

// Pickups dropped after the battle was made: the shots break the map's breakable pieces, whose
// drops lie where they fell until a player walks over them, and the players here stand still. How
// many the shots break follows the map's random layout, which differs with what ran before in this
// process (the generator's draws, the map cells already seen): no measure of a leak either.
bool DroppedPickup(const CInstance* i) { return i->id > g_lastMadeId && Instance_IsOfObject(i, game::objects::obj_coletavel); }

// Every instance but the weapons' own shots and the dropped pickups. `outFor` counts, per shot done
// waiting, the frames in a row it has been seen outside the safety area (the shots gone are
// forgotten); the longest such run goes to `longestOut`.
int32_t InstanceCount(std::map<int32_t, int>& outFor, int* longestOut)
{
    int32_t n = 0;
    std::map<int32_t, int> now;
    for (CInstance* i = Self(); i; i = i->next) {
        if (DroppedPickup(i)) continue;
        if (!WeaponShot(i)) {
            ++n;
            continue;
        }
        if (game::GetReal(i, v_delay) > 0 || game::Truthy(game::CallFn(i, nullptr, &game::is_instance_in_view, {-4}))) continue;
        const auto seen = outFor.find(i->id);
        const int frames = (seen == outFor.end() ? 0 : seen->second) + 1;
        now[i->id] = frames;
        *longestOut = std::max(*longestOut, frames);
    }
    outFor = std::move(now);
    return n;
}

std::map<int32_t, int32_t> InstancesByObject()
{
    std::map<int32_t, int32_t> counts;
    for (CInstance* i = Self(); i; i = i->next) ++counts[i->object_index];
    return counts;
}

void SetHudVisible(bool on)
{
    for (int object : kHudObjects)
        game::With(Self(), nullptr, object, [on](CInstance* s, CInstance*) { game::Set(s, v_visible, on); });
}

// The battle as a run enters it with two players, then the crowd, the projectiles and the effects.
// What earlier benchmarks of this process left (persistent weapons and effects) goes first.
bool MakeFrameBattle()
{
    CInstance* self = Self();
    DropPersistentLeftovers();
    game::Scenario_StopBoot();
    game::Scenario_GiveProgression();
    for (int p = 0; p < kFramePlayers; ++p) {
        game::SetGlobalAt(game::arma_inicial_animal, p, game::CallFn(self, nullptr, &game::conteudo_armas_get_id, {kFrameWeapons[p][0]}));
        game::SetGlobalAt(game::arma_inicial_humano, p, game::CallFn(self, nullptr, &game::conteudo_armas_get_id, {kFrameWeapons[p][1]}));
    }
    game::SetGlobal(g_players, kFramePlayers);
    game::SetGlobal(g_cycle, kDayAndNight);
    game::With(self, nullptr, int(game::objects::obj_controle_geral), [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::peleja_start); });
    Run_ApplyRoomChange();
    if (Run_GetCurrentRoomIndex() != game::rooms::rm_peleja) return false;
    self = Self();
    game::With(self, nullptr, int(game::objects::obj_spawn_inimigo_controller),
               [](CInstance* s, CInstance* o) { game::Call(s, o, b_instance_destroy); });
    std::vector<int32_t> forms;
    for (int p = 0; p < kFramePlayers; ++p)
        for (const char* period : {"Dia", "Noite"}) {
            const int32_t form = int32_t(game::Real(game::CallFn(self, nullptr, &game::player_get_instancia, {p, period})));
            if (!Instance_FindById(form)) return false;
            game::SetOn(form, v_vida_sofrer_dano, game::Method(&PlayerDamage, Instance_FindById(form)));
            forms.push_back(form);
        }
    const double cx = game::GetRealOn(forms[0], v_x), cy = game::GetRealOn(forms[0], v_y);
    for (int k = 0; k < kEnemies; ++k) {
        const double angle = k * 2.39996, r = 150 + 3850.0 * k / kEnemies;
        game::CallFn(self, nullptr, &game::criar_inimigo_unitario, {cx + r * std::cos(angle), cy + r * std::sin(angle), 0});
    }
    const int32_t n = int32_t(game::CallReal(self, nullptr, b_instance_number, {int(game::objects::obj_inimigo)}));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_inimigo), i}));
        game::SetOn(e, v_vida_max, kEnemyLife);
        game::SetOn(e, v_vida, kEnemyLife * (1 + i % 10) / 10);
    }
    // The weapon of each form, in the order of `forms`.
    int32_t weapons[4] = {-4, -4, -4, -4};
    const int32_t weaponCount = int32_t(game::CallReal(self, nullptr, b_instance_number, {int(game::objects::obj_arma)}));
    for (int32_t i = 0; i < weaponCount; ++i) {
        const int32_t w = int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_arma), i}));
        for (int f = 0; f < 4; ++f)
            if (game::GetRealOn(w, v_player_instance) == forms[f]) weapons[f] = w;
    }
    if (weaponCount != 4) return false;
    for (int k = 0; k < kSandals + kWaves + kBlasts; ++k) {
        // Player 0's day sandal, player 1's day waves, player 0's night shotgun.
        const int32_t weapon = k < kSandals ? weapons[0] : k < kSandals + kWaves ? weapons[2] : weapons[1];
        const int object = k < kSandals ? game::objects::obj_arma_projetil_chinelo
                           : k < kSandals + kWaves ? game::objects::obj_arma_projetil_sanfona
                                                   : game::objects::obj_arma_projetil_espingarda;
        const char* sprite = k < kSandals ? "spr_ataque_chinelo" : k < kSandals + kWaves ? "spr_ataque_sanfona" : "spr_ataque_espingarda";
        const int32_t id = Make(self, object, cx, cy, weapon, forms[0]);
        game::CallFn(Instance_FindById(id), nullptr, &game::sprite_peleja_init, {sprite});  // as the weapon's attack gives it
    }
    game::With(self, nullptr, int(game::objects::obj_controle_geral), [](CInstance* s, CInstance* o) {
        for (const char* id : kFrameEffects) {
            const int32_t e = int32_t(game::Real(game::CallFn(s, o, &game::efeito_temp_ativar, {id, "Dia", 0})));
            game::SetOn(e, v_duracao, kEffectLength);
            game::SetOn(e, v_timer, kEffectLength);
        }
    });
    game::SetGlobal(g_cycle, kDayAndNight);
    for (CInstance* i = Self(); i; i = i->next) g_lastMadeId = std::max(g_lastMadeId, i->id);
    return n == kEnemies;
}

// The figures of one measure of the battle frame, by name, and what stopped it or failed (empty:
// nothing).
struct FrameFigures {
    std::vector<std::pair<std::string, double>> counters;
    std::string error;
    void Set(const char* name, double value) { counters.emplace_back(name, value); }
    FrameFigures& Fail(const char* why)
    {
        error = why;
        return *this;
    }
};

FrameFigures RunBattleFrame(bool gl)
{
    FrameFigures figures;
    if (!StartGame()) return figures.Fail("the game did not start");
    if (!MakeFrameBattle()) return figures.Fail("the battle was not made");
    CGpuNullDevice* null = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    if (!gl && !null) return figures.Fail("not on the null device");
    if (gl && (null || !GR_D3D_Device)) return figures.Fail("not on the GL device");
    Run_SetFrameCallback(&TimedStep);
    std::vector<double> frameWall;
    auto frame = [&] {
        const double t0 = WallSeconds();
        Run_MainLoopIteration();
        // The GL device's work is waited for: a pixel read back ends the frame's drawing.
        if (gl) benchmark::DoNotOptimize(game::CallReal(Self(), nullptr, b_draw_getpixel, {0, 0}));
        if (g_frameTimes.recording) frameWall.push_back(WallSeconds() - t0);
    };
    {
        for (int f = 0; f < kWarmUp; ++f) frame();
        g_frameTimes = FrameTimes{};
        g_frameTimes.recording = true;
        const uint64_t draws0 = null ? null->Calls(EGpuCall::Draw) : 0, targets0 = null ? null->Calls(EGpuCall::SetRenderTargets) : 0;
        const int32_t surfaces0 = Surface_Count();
        // The fewest and most instances in each half without the weapons' own shots, which come and
        // go (a leak raises the fewest), and the longest a shot stayed out of view.
        int32_t fewest[2] = {INT32_MAX, INT32_MAX}, most[2] = {0, 0};
        int shotOut = 0;
        std::map<int32_t, int> outFor;
        const std::map<int32_t, int32_t> before = InstancesByObject();
        const char* traceEnv = std::getenv("KZ_BENCH_TRACE");
        const bool trace = traceEnv && *traceEnv;
        HostControls host(trace);
        StackSampler sampler;
        const bool sampling = trace && std::string(traceEnv) == "split" && sampler.Start();
        // KZ_BENCH_COLLECT_FRAMES=f1,f2,...: under callgrind (--instr-atstart=no) these timed frames
        // alone are counted, to profile a few frames (the hit bursts) apart from the rest.
        std::set<int> collectFrames;
        if (const char* list = std::getenv("KZ_BENCH_COLLECT_FRAMES"))
            for (const char* at = list; *at;) {
                char* end;
                const long f = std::strtol(at, &end, 10);
                if (end == at) break;
                collectFrames.insert(int(f));
                at = *end ? end + 1 : end;
            }
        const ProcessCpu cpu0 = TakeProcessCpu();
        const int32_t collections0 = g_GC.gc_frame, batches0 = GC_BatchesDone();
        for (int f = 0; f < kTimedFrames; ++f) {
            if (f % 100 == 0) {
                if (f > 0) host.update.push_back(Mean(g_frameTimes.update, size_t(f - 100)) * 1e3);
                host.Measure();
            }
            host.BeforeFrame();
            const bool collect = collectFrames.count(f) > 0;
            if (collect) CALLGRIND_START_INSTRUMENTATION;
            frame();
            if (collect) CALLGRIND_STOP_INSTRUMENTATION;
            const int half = f * 2 / kTimedFrames, n = InstanceCount(outFor, &shotOut);
            fewest[half] = std::min(fewest[half], n);
            most[half] = std::max(most[half], n);
        }
        sampler.Stop();
        const ProcessCpu cpu1 = TakeProcessCpu();
        const int32_t collections = g_GC.gc_frame - collections0, batches = GC_BatchesDone() - batches0;
        host.update.push_back(Mean(g_frameTimes.update, size_t(kTimedFrames - 100)) * 1e3);
        const int32_t surfaces1 = Surface_Count();
        const double draws = null ? double(null->Calls(EGpuCall::Draw) - draws0) / kTimedFrames : 0;
        const double targets = null ? double(null->Calls(EGpuCall::SetRenderTargets) - targets0) / kTimedFrames : 0;
        const FrameTimes timed = g_frameTimes;
        const std::vector<double> timedWall = frameWall;

        // The HUD's share: blocks without and with its instances drawn.
        double hudOff = 0, hudOn = 0;
        for (int b = 0; b < kHudBlocks; ++b) {
            const bool on = b % 2 == 1;
            SetHudVisible(on);
            g_frameTimes = FrameTimes{};
            g_frameTimes.recording = true;
            for (int f = 0; f < kHudBlockFrames; ++f) frame();
            (on ? hudOn : hudOff) += Mean(g_frameTimes.draw) / (kHudBlocks / 2);
        }
        g_frameTimes.recording = false;
        SetHudVisible(true);

        std::printf("battle frame on the %s device: %d instances, %d surfaces; update %.3f ms (p99 %.3f), draw %.3f ms (p99 %.3f), "
                    "HUD %.3f ms; whole frame %.3f ms wall (p99 %.3f)\n",
                    GR_D3D_Device->Name(), most[0], surfaces0, Mean(timed.update) * 1e3, P99(timed.update) * 1e3, Mean(timed.draw) * 1e3,
                    P99(timed.draw) * 1e3, (hudOn - hudOff) * 1e3, Mean(timedWall) * 1e3, P99(timedWall) * 1e3);
        if (null) std::printf("per frame: %.1f draws, %.1f render-target switches\n", draws, targets);
        PrintSlowestFrames(timed);
        std::printf("host control: a fixed arithmetic loop took %s ms a block of 100 frames (3.1 to 3.4 on a quiet host)\n",
                    Spread(host.alu, "%.2f").c_str());
        if (trace) PrintRunTrace(cpu0, cpu1, timed, host, collections, batches);
        if (sampling) sampler.Print(Mean(timed.update) * 1e3);
        std::printf("instances but the weapons' shots in the first and last 500 frames: %d to %d, %d to %d; surfaces %d -> %d; "
                    "a shot out of view for %d frames at the most\n",
                    fewest[0], most[0], fewest[1], most[1], surfaces0, surfaces1, shotOut);
        figures.Set("update_ms", Mean(timed.update) * 1e3);
        figures.Set("update_p99_ms", P99(timed.update) * 1e3);
        figures.Set("draw_ms", Mean(timed.draw) * 1e3);
        figures.Set("draw_p99_ms", P99(timed.draw) * 1e3);
        figures.Set("hud_ms", (hudOn - hudOff) * 1e3);
        figures.Set("frame_ms", Mean(timedWall) * 1e3);
        figures.Set("host_ms", Mean(host.alu));
        if (null) {
            figures.Set("draws", draws);
            figures.Set("targets", targets);
        }
        if (fewest[1] > fewest[0] || surfaces1 != surfaces0) {
            for (const auto& [object, n] : InstancesByObject())
                if (n > (before.count(object) ? before.at(object) : 0))
                    std::printf("object %d: %d instances before the timed frames, %d after\n", object, before.count(object) ? before.at(object) : 0, n);
            figures.error = "instances or surfaces grew over the run";
        } else if (shotOut > kShotOutFramesMax) {
            figures.error = "a weapon's shot outlived the clean-up of shots out of view";
        }
    }
    Run_SetFrameCallback(nullptr);
    return figures;
}

// The mode word of the process that measures the battle frame for a benchmark run after others.
constexpr const char* kFrameAloneMode = "battle-frame-alone";

// The battle frame measured in a new process of this program (`bench_battle battle-frame-alone
// FD`): its printed lines go to this process's output, its figures come back through a pipe, one
// "counter NAME VALUE" or "error TEXT" line each.
FrameFigures RunBattleFrameAlone()
{
    FrameFigures figures;
    int fds[2];
    if (pipe(fds) != 0) return figures.Fail("no pipe for the battle frame's own process");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return figures.Fail("the battle frame's own process could not be started");
    }
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl("/proc/self/exe", "bench_battle", kFrameAloneMode, fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
        if (n > 0) text.append(chunk, size_t(n));
        else if (errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char name[64];
        double value;
        if (line.rfind("error ", 0) == 0) figures.error = line.substr(6);
        else if (std::sscanf(line.c_str(), "counter %63s %lf", name, &value) == 2) figures.Set(name, value);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures.error = "the battle frame's own process failed";
    else if (figures.counters.empty() && figures.error.empty()) figures.error = "the battle frame's own process gave no figures";
    return figures;
}

// The process side of RunBattleFrameAlone: the figures to the pipe `fd`.
int BattleFrameAloneMain(const char* fd)
{
    const FrameFigures figures = RunBattleFrame(false);
    std::fflush(stdout);
    std::string text;
    char line[160];
    for (const auto& [name, value] : figures.counters) {
        std::snprintf(line, sizeof line, "counter %s %.17g\n", name.c_str(), value);
        text += line;
    }
    if (!figures.error.empty()) text += "error " + figures.error + "\n";
    const int out = std::atoi(fd);
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(out, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        at += size_t(n);
    }
    close(out);
    return 0;
}

// A battle frame measured after another benchmark of this process would measure that benchmark's
// leftovers with it: the generator's draws it took (which lay the map out differently: other
// scenery, another number of draws), its heap and the ids it used. A player's battle starts in a
// fresh process, so the frame is measured in one when another benchmark ran first.
void BM_BattleFrame(benchmark::State& state, bool gl)
{
    const bool fresh = !g_gameUsed;
    for (auto _ : state) {
        const FrameFigures figures = fresh || gl ? RunBattleFrame(gl) : RunBattleFrameAlone();
        for (const auto& [name, value] : figures.counters) state.counters[name] = value;
        if (!figures.error.empty()) {
            state.SkipWithError(figures.error.c_str());
            break;
        }
    }
}

}  // namespace

void RegisterMapBenchmarks();

// `bench_battle egl` runs the battle frame alone on the GL device: the device is chosen once, when
// the game starts (a last frame to keep makes a headless run draw on it), and the game starts once
// per process.
int main(int argc, char** argv)
{
    if (benchgame::TakeMode(argc, argv, kFrameAloneMode)) return argc > 1 ? BattleFrameAloneMain(argv[1]) : 2;
    const bool gl = benchgame::TakeMode(argc, argv, "egl");
    const std::string last = "/tmp/bench_battle_" + std::to_string(getpid()) + ".png";
    if (gl) {
        benchgame::Start({"-fixedstep", "-lastframe", last});
        benchmark::RegisterBenchmark("BM_BattleFrame/egl", BM_BattleFrame, true)->Iterations(1)->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("BM_ChaserStep", BM_ChaserStep)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WeaponsStep", BM_WeaponsStep)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BattleFrame", BM_BattleFrame, false)->Iterations(1)->Unit(benchmark::kMillisecond);
        RegisterMapBenchmarks();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(last.c_str());
    return 0;
}

// ---- the battle map's figures, on the null device after the battle frame ----
//   BM_BattleFrameScenery: BM_BattleFrame's battle with the map's load: at least 200 active scenery
//     pieces around the players (the map cells' own, topped up when fewer), 100 collectibles lying
//     out of their reach and 50 flights to them (those that arrive are replaced between frames,
//     untimed, as are collected ones). Update and
//     draw over 1,000 frames after 120 of warm-up, mean and p99, on the thread's CPU clock.
//     Targets: as the battle frame's (3 ms or less each, p99 5 ms or less).
//   BM_GenerateInnerCells: one map cell's filling by day (generate_inner_cells: about 40 scenery
//     pieces and compartments, each running its Create, and about 10 ground sprites laid with their
//     copies), the mean over 200 fillings of one cell; each filling's instances and ground sprites
//     are removed, untimed. Target: 1 ms or less.
//   BM_ExtendRoom: extend_room with the camera's centre just outside the room, on alternate sides,
//     carrying 3,000 active instances one room width (the battle's own and scenery pieces added),
//     with the camera update and the depth list rebuilt each time; the camera follows no player
//     here. Mean over 100 calls. Target: 0.5 ms or less.
#include "game/map/Map.h"

namespace {

namespace mapbench {

game::Builtin b_layer_get_all_elements("layer_get_all_elements"), b_layer_sprite_destroy("layer_sprite_destroy");
game::Builtin b_array_create("array_create"), b_random_set_seed("random_set_seed");
game::Variable v_player_que_coletou("player_que_coletou");

constexpr int kScenery = 200, kLying = 100, kFlights = 50, kFillings = 200, kCarried = 3000, kCarries = 100;

int32_t Count(int object) { return int32_t(game::CallReal(Self(), nullptr, b_instance_number, {object})); }

// A point `r` px from (x, y) at the k-th turn of a spiral.
void Around(double x, double y, int k, double r, double* px, double* py)
{
    *px = x + r * std::cos(k * 2.39996);
    *py = y + r * std::sin(k * 2.39996);
}

// Collectibles lying 900 to 3,000 px from player 0 and flights to it from 2,000 to 4,000 px, up to
// the wanted numbers; `made` numbers the spiral's turns.
void KeepPickups(double x, double y, int* made)
{
    CInstance* self = Self();
    const int lying = Count(game::objects::obj_coletavel), flights = Count(game::objects::obj_coletando_auxiliar);
    for (int i = lying; i < kLying; ++i) {
        double px, py;
        ++*made;
        Around(x, y, *made, 900 + (*made * 37) % 2100, &px, &py);
        game::CallFn(self, nullptr, &game::coletavel_dropar, {px, py, "CO000"});
    }
    for (int i = flights; i < kFlights; ++i) {
        double px, py;
        ++*made;
        Around(x, y, *made, 2000 + (*made * 53) % 2000, &px, &py);
        const RValue pickup = game::CallFn(self, nullptr, &game::coletavel_dropar, {px, py, "CO000"});
        game::With(self, nullptr, pickup, [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::coletar, {0}); });
    }
}

void BM_BattleFrameScenery(benchmark::State& state)
{
    if (!StartGame()) return state.SkipWithError("the game did not start");
    if (!MakeFrameBattle()) return state.SkipWithError("the battle was not made");
    CGpuNullDevice* null = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    if (!null) return state.SkipWithError("not on the null device");
    CInstance* self = Self();
    const int32_t player = int32_t(game::Real(game::CallFn(self, nullptr, &game::player_get_instancia, {0, "Dia"})));
    const double x = game::GetRealOn(player, v_x), y = game::GetRealOn(player, v_y);
    Run_SetFrameCallback(&TimedStep);
    for (int f = 0; f < kWarmUp; ++f) Run_MainLoopIteration();  // the cells near the camera fill themselves
    const int fromCells = Count(game::objects::obj_cenario_peleja);
    for (int k = fromCells; k < kScenery; ++k) {
        double px, py;
        Around(x, y, k, 300 + 6.0 * k, &px, &py);
        game::Call(self, nullptr, b_instance_create_layer, {px, py, "Cenario_Procedural", int(game::objects::obj_cenario_peleja)});
    }
    int made = 0;
    KeepPickups(x, y, &made);
    for (auto _ : state) {
        for (int f = 0; f < kWarmUp; ++f) {
            Run_MainLoopIteration();
            KeepPickups(x, y, &made);
        }
        g_frameTimes = FrameTimes{};
        g_frameTimes.recording = true;
        const uint64_t draws0 = null->Calls(EGpuCall::Draw);
        int arrived = 0;
        for (int f = 0; f < kTimedFrames; ++f) {
            Run_MainLoopIteration();
            arrived += kFlights - Count(game::objects::obj_coletando_auxiliar);
            KeepPickups(x, y, &made);
        }
        g_frameTimes.recording = false;
        const double draws = double(null->Calls(EGpuCall::Draw) - draws0) / kTimedFrames;
        const FrameTimes timed = g_frameTimes;
        std::printf("battle frame with the map's load: %d scenery pieces (%d from the cells), %d lying, %d flights (%d arrived "
                    "and replaced); update %.3f ms (p99 %.3f), draw %.3f ms (p99 %.3f), %.1f draws per frame\n",
                    Count(game::objects::obj_cenario_peleja), fromCells, Count(game::objects::obj_coletavel),
                    Count(game::objects::obj_coletando_auxiliar), arrived, Mean(timed.update) * 1e3, P99(timed.update) * 1e3,
                    Mean(timed.draw) * 1e3, P99(timed.draw) * 1e3, draws);
        state.counters["update_ms"] = Mean(timed.update) * 1e3;
        state.counters["update_p99_ms"] = P99(timed.update) * 1e3;
        state.counters["draw_ms"] = Mean(timed.draw) * 1e3;
        state.counters["draw_p99_ms"] = P99(timed.draw) * 1e3;
        state.counters["draws"] = draws;
    }
    Run_SetFrameCallback(nullptr);
}

// The ids of a layer's elements.
std::vector<double> Elements(const char* layer)
{
    const RValue all = game::Call(Self(), nullptr, b_layer_get_all_elements, {layer});
    std::vector<double> ids;
    for (int32_t i = 0; i < game::LengthOf(all); ++i) ids.push_back(game::Real(game::ElementOf(all, i)));
    return ids;
}

void BM_GenerateInnerCells(benchmark::State& state)
{
    if (!StartGame()) return state.SkipWithError("the game did not start");
    if (Run_GetCurrentRoomIndex() != game::rooms::rm_peleja && !MakeFrameBattle()) return state.SkipWithError("no battle room");
    CInstance* self = Self();
    CInstance* cell = Instance_FindById(int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_geracao_procedural_cell), 0})));
    if (!cell) return state.SkipWithError("no map cell");
    game::Call(self, nullptr, b_random_set_seed, {1});
    for (auto _ : state) {
        double seconds = 0, instances = 0, sprites = 0;
        for (int i = 0; i < kFillings; ++i) {
            const std::vector<double> before = Elements(game::layers::Cenarios_chao);
            const RValue lista = game::Call(self, nullptr, b_array_create, {0});
            const double t0 = benchlua::ThreadCpuSeconds();
            game::CallFn(cell, nullptr, &game::generate_inner_cells, {lista});
            seconds += benchlua::ThreadCpuSeconds() - t0;
            instances += game::LengthOf(lista);
            for (int32_t k = 0; k < game::LengthOf(lista); ++k) game::Call(self, nullptr, b_instance_destroy, {game::ElementOf(lista, k)});
            for (double e : Elements(game::layers::Cenarios_chao))
                if (std::find(before.begin(), before.end(), e) == before.end()) {
                    game::Call(self, nullptr, b_layer_sprite_destroy, {e});
                    ++sprites;
                }
        }
        std::printf("generate_inner_cells: %.3f ms per filling; %.1f instances and %.1f ground sprites with their copies per filling\n",
                    seconds / kFillings * 1e3, instances / kFillings, sprites / kFillings);
        state.counters["filling_ms"] = seconds / kFillings * 1e3;
        state.counters["instances"] = instances / kFillings;
        state.counters["ground_sprites"] = sprites / kFillings;
    }
}

// Every active instance extend_room carries (the depth-sorted parent's children, the projectiles,
// the camera, flights, plants and smoke).
int32_t Carried()
{
    int32_t n = 0;
    for (int object : {int(game::objects::obj_pai_depth), int(game::objects::obj_arma_projetil_pai), int(game::objects::obj_camera),
                       int(game::objects::obj_coletando_auxiliar), int(game::objects::obj_coletavel_mamona),
                       int(game::objects::obj_coletavel_piao_fumaca)})
        n += Count(object);
    return n;
}

void BM_ExtendRoom(benchmark::State& state)
{
    if (!StartGame()) return state.SkipWithError("the game did not start");
    if (Run_GetCurrentRoomIndex() != game::rooms::rm_peleja && !MakeFrameBattle()) return state.SkipWithError("no battle room");
    CInstance* self = Self();
    const double players = game::GetGlobalReal(g_players);
    game::SetGlobal(g_players, 0);  // the camera stays where it is put
    const double w = g_RunRoom->width;
    for (int k = Carried(); k < kCarried; ++k) {
        double px, py;
        Around(w / 2, w / 2, k, 200 + 4.0 * k, &px, &py);
        game::Call(self, nullptr, b_instance_create_layer, {px, py, "Cenario_Procedural", int(game::objects::obj_cenario_peleja)});
    }
    const int32_t carried = Carried();
    const int32_t camera = int32_t(game::CallReal(self, nullptr, b_instance_find, {int(game::objects::obj_camera), 0}));
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < kCarries; ++i) {
            const double outside = i % 2 == 0 ? -1 : w + 1;  // back and forth
            game::SetOn(camera, v_x, outside);
            game::SetGlobal(game::cam_x, outside);
            const double t0 = benchlua::ThreadCpuSeconds();
            game::CallFn(self, nullptr, &game::extend_room);
            seconds += benchlua::ThreadCpuSeconds() - t0;
        }
        const bool inside = game::GetGlobalReal(game::cam_x) >= 0 && game::GetGlobalReal(game::cam_x) <= w;
        std::printf("extend_room: %.3f ms per carry of %d instances%s\n", seconds / kCarries * 1e3, carried,
                    inside ? "" : " (the camera was not brought back into the room)");
        state.counters["carry_ms"] = seconds / kCarries * 1e3;
        state.counters["instances"] = carried;
        if (!inside) state.SkipWithError("the camera was not brought back into the room");
    }
    game::SetGlobal(g_players, players);
}

}  // namespace mapbench

}  // namespace

void RegisterMapBenchmarks()
{
    benchmark::RegisterBenchmark("BM_BattleFrameScenery", mapbench::BM_BattleFrameScenery)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GenerateInnerCells", mapbench::BM_GenerateInnerCells)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExtendRoom", mapbench::BM_ExtendRoom)->Iterations(1)->Unit(benchmark::kMillisecond);
}
