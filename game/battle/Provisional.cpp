// PROVISIONAL: stands in for the screen effects of the temporary effects until they land: the
// curupira's marker in the battle room starts with the controls the right way round, which the
// players' movement reads every step.
#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {
namespace {

OwnVariable v_curupira_ativo("curupira_ativo");

}  // namespace

void obj_aux_pes_curupira_create(CInstance* self, CInstance*) { Set(self, v_curupira_ativo, false); }

}  // namespace game
