// loop: the battle-planning-battle loop as a run plays it, from room 0 with player 0 playing PE000
// on the keyboard, the pads and the mouse (its pointer drives the planning screen): a fixed seed,
// peleja_start, and a day and night of 20 s (so each period ends after 10 s of battle). A watcher
// runs in every step (after Begin Step: the planning controller has already handed the battle over
// when it first runs back in the battle room, and no Step has moved anything yet) and prints one
// line per room it arrives in and one per change of the planning screen it waits for:
// - planning: the turn, in_planejamento, whether the battle room is persistent, the save on disk,
//   whether the tutorial is there and how many cards are offered against the cards attribute;
// - the tutorial closed, then the offer gone to the hand (sub-stage 1);
// - back in the battle: the turn, the stopwatch, the forms' speeds, whether the night form stands
//   where the day form stood, projectiles, the enemies kept and pushed out by the mean half view,
//   the spawner's index, the time-line strip's markers, the map cells kept and whether the
//   planning controller is gone.
// What the watcher checks against is noted in its last step in the battle room before planning.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/battle/Players.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/input/Comandos.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace loop_scenario {

Builtin fn_call_later("call_later"), fn_random_set_seed("random_set_seed"), fn_show_debug_message("show_debug_message");
Builtin fn_instance_exists("instance_exists"), fn_instance_number("instance_number"), fn_file_exists("file_exists");
Builtin fn_string("string");
Variable v_room("room"), v_room_persistent("room_persistent"), v_object_index("object_index"), v_x("x"), v_y("y"), v_id("id"), v_speed("speed"), v_tipo("tipo");
Variable v_index_inimigo("index_inimigo_para_spawnar"), v_array_eventos("array_eventos");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr double kSeed = 86, kCycle = 20000000;
constexpr int32_t kRoomBattle = rooms::rm_peleja, kRoomPlanning = rooms::rm_planejamento;

namespace k {
const Const pe000{"PE000"}, dia{"Dia"}, noite{"Noite"};
const Const save{"zKordis/memory_card_01.zkordi"};
}  // namespace k

struct Enemy {
    int32_t id;
    double x, y;
    bool pushable;  // breakable compartments stay where they are
};

// What the battle room held in the watcher's last step there.
struct Noted {
    double dayX = 0, dayY = 0;
    std::vector<Enemy> enemies;
    std::set<int32_t> cells;
};

int32_t g_room = -1;
Noted g_noted;
bool g_tutorial = false;
double g_subStage = -1;

void Say(const std::string& line) { Call(nullptr, nullptr, fn_show_debug_message, {("loop: " + line).c_str()}); }

std::string YesNo(bool b) { return b ? "yes" : "no"; }

std::string Number(double v) { return Text(Call(nullptr, nullptr, fn_string, {v})); }

int32_t Count(int32_t object) { return int32_t(CallReal(nullptr, nullptr, fn_instance_number, {object})); }

bool Exists(int32_t id) { return CallReal(nullptr, nullptr, fn_instance_exists, {id}) > 0.5; }

bool Saved() { return CallReal(nullptr, nullptr, fn_file_exists, {k::save}) > 0.5; }

RValue FormOf(const Const& form) { return CallFn(nullptr, nullptr, &player_get_instancia, {0, form}); }

template <class F>
void EachOf(int32_t object, F&& body)
{
    With(nullptr, nullptr, object, [&body](CInstance* s, CInstance*) { body(s); });
}

void NoteBattle()
{
    g_noted = {};
    const RValue day = FormOf(k::dia);
    g_noted.dayX = GetRealOn(int32_t(Real(day)), v_x);
    g_noted.dayY = GetRealOn(int32_t(Real(day)), v_y);
    EachOf(objects::obj_inimigo, [](CInstance* s) {
        g_noted.enemies.push_back({int32_t(GetReal(s, v_id)), GetReal(s, v_x), GetReal(s, v_y),
                                   GetReal(s, v_object_index) != int(objects::obj_comp_quebravel)});
    });
    EachOf(objects::obj_geracao_procedural_cell, [](CInstance* s) { g_noted.cells.insert(int32_t(GetReal(s, v_id))); });
}

void ArrivedInPlanning()
{
    const double offered = LengthOf(GetGlobalAt(cartas_ofertadas_no_planejamento, 0));
    const double attribute = Real(CallFn(nullptr, nullptr, &atributo_get_valor_final_de_cartas_ganhas_no_planejamento, {0}));
    g_tutorial = Count(objects::obj_tutorial_planejamento_inicio) > 0;
    g_subStage = planning::Planning_SubStage();
    Say("planning: turn " + Number(GetGlobalReal(linha_do_tempo_turno_atual)) + ", in_planejamento " +
        YesNo(Truthy(GetGlobal(in_planejamento))) + ", save " + YesNo(Saved()) +
        ", tutorial " + YesNo(g_tutorial) + ", offer " + Number(offered) + " (cards attribute " + Number(attribute) +
        "), hand " + Number(LengthOf(GetGlobalAt(cartas_em_maos, 0))) + ", sub-stage " + Number(g_subStage));
}

void WatchPlanning()
{
    const bool tutorial = Count(objects::obj_tutorial_planejamento_inicio) > 0;
    if (g_tutorial && !tutorial) Say("planning: tutorial closed, focus " + Number(planning::Planning_Focus()));
    g_tutorial = tutorial;
    const double subStage = planning::Planning_SubStage();
    if (subStage != g_subStage)
        Say("planning: sub-stage " + Number(subStage) + ", offer " + Number(LengthOf(GetGlobalAt(cartas_ofertadas_no_planejamento, 0))) +
            ", hand " + Number(LengthOf(GetGlobalAt(cartas_em_maos, 0))));
    g_subStage = subStage;
}

void ArrivedInBattle()
{
    const int32_t day = int32_t(Real(FormOf(k::dia))), night = int32_t(Real(FormOf(k::noite)));
    const double nx = GetRealOn(night, v_x), ny = GetRealOn(night, v_y);
    const bool inPlace = nx == g_noted.dayX && ny == g_noted.dayY;
    // Kept: every enemy noted that is still there; pushed: each moved by the mean half view (give
    // or take the one step it walked after it was noted).
    const double push = (GetGlobalReal(xMEIO) + GetGlobalReal(yMEIO)) / 2;
    int32_t kept = 0, pushable = 0, pushed = 0;
    for (const Enemy& e : g_noted.enemies) {
        if (!Exists(e.id)) continue;
        ++kept;
        if (!e.pushable) continue;
        ++pushable;
        const double d = std::hypot(GetRealOn(e.id, v_x) - e.x, GetRealOn(e.id, v_y) - e.y);
        pushed += std::fabs(d - push) < 30;
    }
    int32_t cellsKept = 0;
    for (int32_t c : g_noted.cells) cellsKept += Exists(c);
    std::string markers;
    EachOf(objects::obj_linha_do_tempo, [&markers](CInstance* s) {
        const RValue icons = Get(s, v_array_eventos);
        for (int32_t i = 0; i < LengthOf(icons); ++i)
            markers += std::string(i ? " " : "") + Text(GetOn(int32_t(Real(ElementOf(icons, i))), v_tipo));
    });
    Say("battle: turn " + Number(GetGlobalReal(linha_do_tempo_turno_atual)) + ", in_planejamento " +
        YesNo(Truthy(GetGlobal(in_planejamento))) + ", stopwatch " + Number(GetGlobalReal(cronometro_time_atual)) +
        ", speeds " + Number(GetRealOn(day, v_speed)) + " " + Number(GetRealOn(night, v_speed)) +
        ", night form at the day form's place " + YesNo(inPlace) + ", projectiles " + Number(Count(objects::obj_arma_projetil_pai)));
    // The room was kept while planning (its enemies and cells are the same instances) and is no
    // longer persistent now that the phase is over.
    Say("battle: room still persistent " + YesNo(Truthy(GetBuiltinGlobal(v_room_persistent))) + ", enemies kept " +
        YesNo(kept > 0 && kept == int32_t(g_noted.enemies.size())) + ", pushed out " +
        YesNo(pushable > 0 && pushed == pushable) + ", spawner index " + Number(GetRealOn(objects::obj_spawn_inimigo_controller, v_index_inimigo)) +
        ", markers " + markers + ", map cells kept " + YesNo(!g_noted.cells.empty() && cellsKept == int32_t(g_noted.cells.size())) +
        ", planning controller " + YesNo(Count(objects::obj_planejamento_controller) > 0));
}

RValue& Watch(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    const int32_t room = int32_t(Real(GetBuiltinGlobal(v_room)));
    if (room != g_room) {
        if (room == kRoomPlanning) ArrivedInPlanning();
        else if (room == kRoomBattle && g_room == kRoomPlanning) ArrivedInBattle();
        else if (room == kRoomBattle) Say("battle: turn " + Number(GetGlobalReal(linha_do_tempo_turno_atual)) + ", save " + YesNo(Saved()));
        else Say("room " + Number(room));
        g_room = room;
    } else if (room == kRoomPlanning) {
        WatchPlanning();
    }
    if (room == kRoomBattle) NoteBattle();
    return result;
}

RValue& StartBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), [](CInstance* s, CInstance* o) { CallFn(s, o, &peleja_start); });
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&Watch), true});
    return result;
}

}  // namespace loop_scenario

void Scenario_loop()
{
    using namespace loop_scenario;
    Scenario_GiveProgression();
    SetGlobalAt(personagem_jogador, 0, k::pe000);
    Call(nullptr, nullptr, fn_random_set_seed, {kSeed});
    SetGlobal(cronometro_duracao_dia_e_noite, kCycle);
    CallFn(nullptr, nullptr, &input_player_set, {0, 10});  // player 0 on the keyboard, the pads and the mouse
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

}  // namespace game
