// PROVISIONAL: stands in for the screen effects of the temporary effects until they land: the
// curupira's marker in the battle room starts with the controls the right way round, which the
// players' movement reads every step; the drink's marker starts with its effect off and not fading,
// which the drink effect's behaviours read.
#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {
namespace {

OwnVariable v_curupira_ativo("curupira_ativo"), v_cachaca_ativo("cachaca_ativo"), v_cachaca_desligando("cachaca_desligando");

}  // namespace

void obj_aux_cachaca_create(CInstance* self, CInstance*)
{
    Set(self, v_cachaca_ativo, false);
    Set(self, v_cachaca_desligando, false);
}

void obj_aux_pes_curupira_create(CInstance* self, CInstance*) { Set(self, v_curupira_ativo, false); }

}  // namespace game
