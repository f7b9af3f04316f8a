// A sound placed in a room: the instance hands its sound to the sound manager (at its own position,
// or following another instance) and removes itself; the manager's registry owns the sound from then.
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Sound.h"

namespace game {
namespace {

Builtin b_event_inherited("event_inherited"), b_instance_destroy("instance_destroy");
Variable v_x("x"), v_y("y");
OwnVariable v_som_asset("som_asset"), v_som_loop("som_loop"), v_som_priority("som_priority"), v_raio_base("raio_base");
OwnVariable v_seguir_instancia("seguir_instancia"), v_lengthdir_len("lengthdir_len"), v_lengthdir_dir("lengthdir_dir");

}  // namespace

// The defaults a room's creation code for the instance may then change.
void obj_som_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_som_asset, sound::kNone);
    Set(self, v_som_loop, true);
    Set(self, v_som_priority, 10);
    Set(self, v_raio_base, sound::kRadius);
    Set(self, v_seguir_instancia, sound::kNone);
    Set(self, v_lengthdir_len, 0);
    Set(self, v_lengthdir_dir, 0);
}

void obj_som_create(CInstance* self, CInstance* other)
{
    const RValue followed = Get(self, v_seguir_instancia);
    const RValue sound = Get(self, v_som_asset), loop = Get(self, v_som_loop), priority = Get(self, v_som_priority);
    const RValue radius = Get(self, v_raio_base);
    if (Real(followed) == sound::kNone)
        CallFn(self, other, &dj_criar_som_fixo, {Get(self, v_x), Get(self, v_y), sound, loop, priority, radius});
    else
        CallFn(self, other, &dj_criar_som_movel,
               {followed, sound, Get(self, v_lengthdir_len), Get(self, v_lengthdir_dir), loop, priority, radius});
    Call(self, other, b_instance_destroy);
}

}  // namespace game
