// PROVISIONAL: stands in for the equipped-thing information popup's Create until the popup lands.
// It only starts the popup undismissed, which is all its launcher (popup_info_equipados, called by
// the icon rows every frame) reads of it; the popup shows nothing and never leaves.
#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {
namespace {
OwnVariable v_dispensando("dispensando");
}

void obj_popup_equipados_create(CInstance* self, CInstance*) { Set(self, v_dispensando, false); }

}  // namespace game
