#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {

// PROVISIONAL: the card dealer's lizard stands in the camp before the card dealer's area lands; until
// then its Create only gives it its sprite's variant for the texture size, which the scenery
// parent's Draw follows.
namespace calango_provisional {
Builtin b_event_inherited("event_inherited");
Variable v_sprite_index("sprite_index");
}  // namespace calango_provisional

void obj_calango_create(CInstance* self, CInstance* other)
{
    using namespace calango_provisional;
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_init, {Get(self, v_sprite_index)});
}

}  // namespace game
