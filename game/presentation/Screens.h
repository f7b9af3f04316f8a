// The game's screens outside play: full-screen videos, the title screen with its scenery and menu,
// and the menu actions of the faith-healer and feedback screens. Each script file's global script
// binds its functions to globals of the same names as method values.
#pragma once

#include "game/core/Contract.h"

#define KZ_GAME_CUTSCENES(F) F(cutscene_play) F(draw_surface_aspect_fit)
#define KZ_GAME_TELA_INICIAL(F) F(gira_cenario) F(girar_nuvem) F(acao_do_botao_tela_inicial)
#define KZ_GAME_MENU_ACTIONS(F) F(acao_do_botao_benzedeira) F(acao_do_botao_vezmora)

namespace game {

// The current cutscene: the video's path ("videos/" + name), its end function and whether its end
// fades back from black.
extern Global cutscene_file, cutscene_acao_no_fim, cutscene_retorno_suave;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_CUTSCENES(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_TELA_INICIAL(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_MENU_ACTIONS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// A button identifier against a constant by the runtime's value comparison: numbers are equal when
// they differ by at most the epsilon.
inline bool Screens_Is(double id, double n) { return Equal(id, n); }
// A value of another kind compares as the script's == has it: a text is read as a number (one that
// is no number matches nothing), a reference (an instance, an asset) by its index. Undefined and an
// unset value match nothing, and say nothing: the read that gave them has reported what it had to.
inline bool Screens_Is(const RValue& id, double n)
{
    const int kind = RValue_Kind(&id);
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) return Screens_Is(Real(id), n);
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return false;
    return Equal(id, Arg(n).v);
}

}  // namespace game
