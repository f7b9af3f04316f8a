// The popup display controller: an object whose instances remove themselves as they are created,
// so none ever steps, draws or keeps a value. What names it (the welcome notice of the title room)
// finds no instance behind it.
#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {
namespace {
Builtin b_instance_destroy("instance_destroy");
}

void obj_popup_exibicao_eventos_controller_create(CInstance* self, CInstance* other) { Call(self, other, b_instance_destroy); }

}  // namespace game
