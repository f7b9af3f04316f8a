// The card dealer in the camp: the lizard, with its in-range and interacting pictures, and its
// stall, a camp character whose interaction opens the dealer's screen.
#include "game/cards/Cards.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {
namespace calango {
namespace {

Builtin b_event_inherited("event_inherited"), b_instance_find("instance_find"), b_room_goto("room_goto");
Builtin b_show_debug_message("show_debug_message");
Variable v_mask_index("mask_index"), v_sprite_index("sprite_index");
OwnVariable v_spr_in_range("spr_in_range"), v_spr_interacted("spr_interacted"), v_spr_original("spr_original");
OwnVariable v_npc_id("npc_id"), v_calango_object("calango_object"), v_interact_action("interact_action");
OwnVariable v_button_interact_action("button_interact_action"), v_em_interacao("em_interacao");

namespace k {
const Const in_range{"spr_acamp_calango_001_in_range"}, interagindo{"spr_acamp_calango_001_interagindo"};
const Const original{"spr_acamp_calango_001"}, interagido{"Fui interagido"};
}  // namespace k

constexpr double kDealerNpc = 3;

RValue Sprites(CInstance* self, CInstance* other, const Const& name) { return CallFn(self, other, &texture_size_get_sprites, {name}); }

RValue& Interacted(CInstance* self, CInstance* other, RValue& result)
{
    Call(self, other, b_show_debug_message, {k::interagido});
    Set(self, v_em_interacao, true);
    RValue_SetUndefined(&result);
    return result;
}

RValue& OpenScreen(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_room_goto, {int(rooms::rm_tela_calango)});
    return Interacted(self, other, result);
}

RValue& ButtonInteract(CInstance* self, CInstance* other, RValue& result, int, RValue**) { return Interacted(self, other, result); }

}  // namespace
}  // namespace calango

using namespace calango;

void obj_calango_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    SetValue(self, v_spr_in_range, Sprites(self, other, k::in_range));
    SetValue(self, v_spr_interacted, Sprites(self, other, k::interagindo));
    SetValue(self, v_spr_original, Sprites(self, other, k::original));
    Set(self, v_mask_index, -1);
    // The scenery parent's Draw follows the texture size from the variant chosen here.
    CallFn(self, other, &texture_size_init, {Get(self, v_sprite_index)});
}

// The stall's lizard is the room's second obj_calango (none, -4, when there are fewer).
void obj_calango_barraca_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_npc_id, kDealerNpc);
    SetValue(self, v_calango_object, Call(self, other, b_instance_find, {int(objects::obj_calango), 1}));
    SetValue(self, v_interact_action, Method(&OpenScreen, self));
    SetValue(self, v_button_interact_action, Method(&ButtonInteract, self));
}

}  // namespace game
