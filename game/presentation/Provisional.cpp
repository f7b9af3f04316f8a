#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Screens.h"

namespace game {

// PROVISIONAL: the feedback guide's controller stands in here until the feedback area lands: it
// only leaves its page for the title screen when the first player presses confirm, through the
// leave action its buttons will call.
void obj_controle_tela_vezmora_step(CInstance* self, CInstance* other)
{
    constexpr int kConfirm = 4, kPressed = 1;
    if (Real(CallFn(self, other, &comando_check, {0, kConfirm, kPressed})) > 0.5) CallFn(self, other, &acao_do_botao_vezmora, {2});
}

}  // namespace game
