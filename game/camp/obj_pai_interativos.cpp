// What a camp player can walk up to and use: the interactive base notices the camp avatars within
// its radius and runs its action when one of them holds confirm or taps it; the NPC base adds a
// larger radius, a tap circle about the NPC's head, the texture size of its sprite and the nearby
// NPC notice to the HUD. The gunsmith, the faith-healer and the cordel poet are its children.
#include "game/camp/Camp.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"

namespace game {
namespace interativos {

Builtin b_event_inherited("event_inherited"), b_ds_list_create("ds_list_create"), b_ds_list_destroy("ds_list_destroy");
Builtin b_ds_list_find_value("ds_list_find_value"), b_instance_nearest("instance_nearest");
Builtin b_instance_exists("instance_exists"), b_point_distance("point_distance");
Builtin b_collision_circle_list("collision_circle_list"), b_collision_circle("collision_circle");
Builtin b_show_debug_message("show_debug_message");
Builtin b_room_goto("room_goto"), b_ds_map_find_value("ds_map_find_value"), b_point_in_circle("point_in_circle");
Variable v_id("id"), v_sprite_index("sprite_index"), v_event_data("event_data");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
Variable v_player_n("player_n"), v_npc_proximo("npc_proximo"), v_px("x"), v_py("y");
OwnVariable v_interact_radius("interact_radius"), v_closest_player("closest_player");
OwnVariable v_player_in_range("player_in_range"), v_interact_action("interact_action"), v_npc_id("npc_id");

namespace k {
const Const interativo{"Interativo interagido"}, interagido{"Fui interagido"}, posX{"posX"}, posY{"posY"};
const Const benzedeira{"spr_acamp_Benzedeira"};
}  // namespace k

constexpr int kNoone = -4, kConfirm = 4, kAvatar = objects::obj_player_acampamento;
constexpr double kNpcRadius = 400, kInteractiveRadius = 200, kTapRadius = 200, kTapAbove = 100;

bool Paused() { return Truthy(GetGlobal(in_pause_any)); }
bool Exists(CInstance* self, CInstance* other, const RValue& id) { return CallReal(self, other, b_instance_exists, {id}) > 0.5; }

void RunAction(CInstance* self, CInstance* other)
{
    RValue action = Get(self, v_interact_action), ignored;
    if (RValue_Kind(&action) == VALUE_OBJECT) VM_CallMethod(self, other, &ignored, 0, &action, nullptr);
}

// Refreshes the nearest avatar and, while it is within the radius, the avatars whose masks touch
// the circle (into list). A room without an avatar has none in range.
void CountInRange(CInstance* self, CInstance* other, const RValue& list)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y), radius = GetReal(self, v_interact_radius);
    const RValue closest = Call(self, other, b_instance_nearest, {x, y, kAvatar});
    SetValue(self, v_closest_player, closest);
    if (!Exists(self, other, closest)) {
        Set(self, v_player_in_range, 0);
        return;
    }
    const int32_t target = int32_t(Real(closest));
    if (CallReal(self, other, b_point_distance, {x, y, GetRealOn(target, v_px), GetRealOn(target, v_py)}) <= radius)
        Set(self, v_player_in_range, CallReal(self, other, b_collision_circle_list, {x, y, radius, kAvatar, true, false, list, false}));
}

// The in-range avatars' confirm: each one holding it runs the action and is recorded. The NPC base
// stops at the first entry that is gone and tells the HUD it is the nearby NPC.
void ActOnConfirm(CInstance* self, CInstance* other, const RValue& list, bool npc)
{
    if (Paused() || !(GetReal(self, v_player_in_range) > 0)) return;
    for (int32_t i = 0; i < int32_t(GetReal(self, v_player_in_range)); ++i) {
        const RValue p = Call(self, other, b_ds_list_find_value, {list, i});
        if (!Exists(self, other, p)) {
            if (npc) break;
            continue;
        }
        const RValue player = GetOn(int32_t(Real(p)), v_player_n);
        if (Truthy(CallFn(self, other, &comando_check, {player, kConfirm}))) {
            RunAction(self, other);
            SetGlobal(player_interacted, player);
            SetGlobal(ui_clicou_nesse_step, true);
        }
        if (npc) {
            const RValue id = Get(self, v_id);
            With(self, other, int(objects::obj_acampamento_hud_controller), [&](CInstance* hud, CInstance*) { SetValue(hud, v_npc_proximo, id); });
        }
    }
}

void Step(CInstance* self, CInstance* other, bool npc)
{
    const RValue list = Call(self, other, b_ds_list_create);
    CountInRange(self, other, list);
    ActOnConfirm(self, other, list, npc);
    Call(self, other, b_ds_list_destroy, {list});
}

// The tap handlers act only while an avatar stands within the radius, as the confirm path does:
// the nearest avatar within it and an avatar's mask touching the circle, looked at when the tap
// comes. The count of the last step cannot tell: it keeps its value once every avatar has left.
bool TapMayAct(CInstance* self, CInstance* other)
{
    if (Paused()) return false;
    const double x = GetReal(self, v_x), y = GetReal(self, v_y), radius = GetReal(self, v_interact_radius);
    const RValue closest = Call(self, other, b_instance_nearest, {x, y, kAvatar});
    if (!Exists(self, other, closest)) return false;
    const int32_t target = int32_t(Real(closest));
    if (CallReal(self, other, b_point_distance, {x, y, GetRealOn(target, v_px), GetRealOn(target, v_py)}) > radius) return false;
    return Exists(self, other, Call(self, other, b_collision_circle, {x, y, radius, kAvatar, true, false}));
}

void SetUp(CInstance* self, double radius, CompiledScriptFn action)
{
    Set(self, v_interact_radius, radius);
    Set(self, v_closest_player, kNoone);
    Set(self, v_player_in_range, kNoone);
    SetValue(self, v_interact_action, Method(action, self));
}

RValue& Undefined(RValue& result)
{
    RValue_SetUndefined(&result);
    return result;
}
RValue& NoAction(CInstance*, CInstance*, RValue& result, int, RValue**) { return Undefined(result); }
RValue& InteractiveAction(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_show_debug_message, {k::interativo});
    return Undefined(result);
}
RValue& GunsmithAction(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_show_debug_message, {k::interagido});
    Call(self, other, b_room_goto, {int(rooms::rm_tela_armeira)});
    return Undefined(result);
}
RValue& FaithHealerAction(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_room_goto, {int(rooms::rm_tela_benzedeira)});
    return Undefined(result);
}
RValue& PoetAction(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_show_debug_message, {k::interagido});
    return Undefined(result);
}

}  // namespace interativos
using namespace interativos;

void obj_pai_interativos_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    SetUp(self, kInteractiveRadius, &InteractiveAction);
}

void obj_pai_interativos_step(CInstance* self, CInstance* other) { Step(self, other, false); }

void obj_pai_interativos_tap(CInstance* self, CInstance* other)
{
    if (TapMayAct(self, other)) RunAction(self, other);
}

void obj_pai_npc_create(CInstance* self, CInstance* other)
{
    SetUp(self, kNpcRadius, &NoAction);
    Set(self, v_npc_id, kNoone);
    CallFn(self, other, &texture_size_init, {Get(self, v_sprite_index)});
}

void obj_pai_npc_step(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_update);
    Step(self, other, true);
}

void obj_pai_npc_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_update);
}

// Any tap in the room, tested against a circle 100 pixels above the NPC's origin. The tap is the
// pointer's player's interaction, so a pointer that no player owns (every player on a gamepad)
// interacts with nothing: the screens an NPC opens index their player's arrays by that number, and
// -1 would stop them in their Create.
void obj_pai_npc_global_tap(CInstance* self, CInstance* other)
{
    const RValue data = Get(self, v_event_data);
    const RValue px = Call(self, other, b_ds_map_find_value, {data, k::posX});
    const RValue py = Call(self, other, b_ds_map_find_value, {data, k::posY});
    const bool inside = CallReal(self, other, b_point_in_circle,
                                 {px, py, GetReal(self, v_x), GetReal(self, v_y) - kTapAbove, kTapRadius}) > 0.5;
    if (!inside || !TapMayAct(self, other)) return;
    const RValue clicker = CallFn(self, other, &comando_player_clicked);
    if (Real(clicker) < 0) return;
    RunAction(self, other);
    SetGlobal(player_interacted, clicker);
}

void obj_armeira_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_npc_id, 0);
    SetValue(self, v_interact_action, Method(&GunsmithAction, self));
}

void obj_benzedeira_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_npc_id, 1);
    CallFn(self, other, &texture_size_init, {CallFn(self, other, &texture_size_get_sprites, {k::benzedeira})});
    SetValue(self, v_interact_action, Method(&FaithHealerAction, self));
}

// The camp reloads the save each time it creates the poet.
void obj_tonho_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &load_game, {GetGlobal(saving_atual)});
    Set(self, v_npc_id, 2);
    SetValue(self, v_interact_action, Method(&PoetAction, self));
}

}  // namespace game
