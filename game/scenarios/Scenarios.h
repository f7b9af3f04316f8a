// Named start-ups of the game for tests and demonstrations: `game -scenario NAME` runs the game on
// the stepped clock (-fixedstep), starts it in the scenario's room (after room 0, whose persistent
// services it keeps) and, once that room's creation code has run, calls the scenario's set-up.
//
// A set-up reaches the runner as every unit does, through the compiled-code contract
// (game/core/Contract.h). What it does in later frames it hands to the runner: a call_later
// callback for a later step, a layer_script_end callback for drawing over a layer.
//
// Adding a scenario: one row below and its set-up `void Scenario_<name>()` in a file of its own
// here (game/scenarios/<name>.cpp); a picture test is one kz_game_test line in tests/game.
#pragma once
#include <cstdint>

class CInstance;

// S(name, start room): the room by its name in game/core/GameIds.h, where the scenario stays (a room
// change the room asks for while it starts, such as room 0's boot, is dropped); or `none` for the
// plain start in room 0, which goes on as the game does.
#define KZ_GAME_SCENARIOS(S) \
    S(boot, none)            \
    S(layers, rm_tela_inicial)       \
    S(pie, rm_inicializacao)         \
    S(save, rm_inicializacao)        \
    S(title_view, rm_tela_inicial)   \
    S(title_wide, rm_tela_inicial)   \
    S(cartas_pt, rm_inicializacao)   \
    S(cartas_en, rm_inicializacao)   \
    S(runflow, rm_inicializacao)   \
    S(atributos, rm_inicializacao)   \
    S(textbox, rm_inicializacao)     \
    S(textbox_flat, rm_inicializacao) \
    S(textbox_cursor, rm_inicializacao) \
    S(camp_sound, rm_inicializacao)   \
    S(camp_sound_1k, rm_inicializacao)   \
    S(battle, rm_inicializacao)      \
    S(cachaca, rm_inicializacao)     \
    S(camp, rm_inicializacao)      \
    S(garras, rm_inicializacao)      \
    S(peixeira, rm_inicializacao)    \
    S(chinelo, rm_inicializacao)     \
    S(sanfona, rm_inicializacao)     \
    S(espingarda, rm_inicializacao)  \
    S(outlines, rm_inicializacao)    \
    S(dev_ui, rm_dev_ui)             \
    S(equipar, rm_inicializacao)     \
    S(texto_esticado, rm_inicializacao) \
    S(guide, rm_vezmora_boas_vindas_1) \
    S(guide_end, rm_vezmora_boas_vindas_2) \
    S(replay, rm_data_analytics_view) \
    S(feedback_viewer, rm_vezmora_show_all) \
    S(blessing, rm_inicializacao)    \
    S(blessing_1k, rm_inicializacao) \
    S(cards, rm_inicializacao)       \
    S(gunsmith, rm_inicializacao)    \
    S(gunsmith_1k, rm_inicializacao) \
    S(feedback, rm_inicializacao) \
    S(hud, rm_inicializacao) \
    S(planning, rm_inicializacao) \
    S(first_planning, rm_inicializacao) \
    S(map, rm_inicializacao) \
    S(loadout, rm_inicializacao) \
    S(loop, rm_inicializacao)

namespace game {

struct Scenario {
    const char* name;
    const char* room;  // null: the plain start
    void (*setUp)();
};

#define KZ_GAME_DECLARE_SCENARIO(name, room) void Scenario_##name();
KZ_GAME_SCENARIOS(KZ_GAME_DECLARE_SCENARIO)
#undef KZ_GAME_DECLARE_SCENARIO

// What the earlier areas give a run before anything saves: the weapon and card tables, every player
// slot's character and starting weapons, no weapons unlocked and an empty deck.
void Scenario_GiveProgression();

// Ends the boot video a room scenario starts with (room 0's controller plays it): its loader would
// otherwise move the game to the cutscene room once the video starts.
void Scenario_StopBoot();
// The battle scenario, with player 0's animal form given another starting weapon (a weapon id, as
// the gunsmith sets it, unsaved); null keeps the one the progression gives.
void Scenario_BattleWith(const char* animalWeapon);

// From room 0 with player 0 playing PE000: peleja_start goes to the battle room; a few frames
// later, as the general controller, beforePlanning sets up the turn and hand and
// planejamento_start opens the planning room.
void Scenario_PlanningAfterBattle(void (*beforePlanning)(CInstance* self, CInstance* other));

// Whether the drawing pass running is the normal Draw: a layer_script_end callback runs in every
// drawing pass of the frame (the GUI passes included), and a scenario draws its picture in one.
bool Scenario_InNormalDraw();

// The scenarios in the order above; count is set to their number.
const Scenario* Scenario_List(int32_t* count);
// By name; null when there is none.
const Scenario* Scenario_Find(const char* name);

}  // namespace game
