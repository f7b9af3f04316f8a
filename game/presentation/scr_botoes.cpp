// The menu actions of the faith-healer's blessing screen and of the feedback screen: a button or its
// screen's controller calls the action with the button's identifier, and the action changes the
// controller's state or leaves the screen. The other screens' button script files hold no action.
#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/content/Content.h"
#include "game/online/Online.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace botoes {

Global g_acao_do_botao_benzedeira("acao_do_botao_benzedeira"), g_acao_do_botao_vezmora("acao_do_botao_vezmora");
Builtin b_room_goto("room_goto"), b_show_debug_message("show_debug_message"), b_url_open_ext("url_open_ext");
Variable v_submenu_visivel("submenu_visivel"), v_botao_clicado_submenu("botao_clicado_submenu");
Variable v_botao_selecionado("botao_selecionado"), v_pagina("pagina"), v_pagina_alvo("pagina_alvo");
Variable v_fade_state("fade_state");

namespace k {
const Const fechar{"AÇÃO -- BT_FECHAR_BENZEDEIRA"}, dia{"AÇÃO -- BT_DIA_BENZEDEIRA"}, noite{"AÇÃO -- BT_NOITE_BENZEDEIRA"};
const Const neutro{"AÇÃO -- BT_NEUTRO_BENZEDEIRA"}, submenu_fechar{"AÇÃO -- BT_SUBMENU_FECHAR_BENZEDEIRA"};
const Const pt{"PT"}, en{"EN"}, blank{"_blank"};
}  // namespace k

constexpr int32_t kBenzedeira = objects::obj_controle_tela_benzedeira, kVezmora = objects::obj_controle_tela_vezmora;
constexpr int kFadeIdle = 0, kFadeOut = 1;
constexpr int kWelcomeRoom = 5;  // the room the feedback screen leaves to, by its index in the room list

// Opens one of the configured links; an address left unset opens nothing and says so.
void OpenLink(CInstance* self, CInstance* other, const std::string& url, const char* setting)
{
    if (url.empty()) {
        const std::string line = std::string("no address set for ") + setting + ": nothing opened";
        Call(self, other, b_show_debug_message, {line.c_str()});
        return;
    }
    Call(self, other, b_url_open_ext, {url.c_str(), k::blank});
}

// A page transition towards a target, only while none runs.
void StartTransition(const Arg& target)
{
    if (!Screens_Is(GetRealOn(kVezmora, v_fade_state), kFadeIdle)) return;
    SetOn(kVezmora, v_pagina_alvo, target);
    SetOn(kVezmora, v_fade_state, kFadeOut);
}

}  // namespace botoes
using namespace botoes;

RValue& acao_do_botao_benzedeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& id = Param(argc, args, 0);
    if (Screens_Is(id, 1)) {
        Call(self, other, b_room_goto, {int(rooms::rm_acampamento)});
        Call(self, other, b_show_debug_message, {k::fechar});
        return result;
    }
    // A category's button on the main screen and the same category with its submenu open.
    struct Category {
        double main, open;
        const Const& line;
    };
    static const Category categories[] = {{2, 5, k::dia}, {3, 6, k::noite}, {4, 7, k::neutro}};
    for (const Category& c : categories) {
        if (!Screens_Is(id, c.main) && !Screens_Is(id, c.open)) continue;
        SetOn(kBenzedeira, v_submenu_visivel, true);
        SetOn(kBenzedeira, v_botao_clicado_submenu, c.open);
        SetOn(kBenzedeira, v_botao_selecionado, c.open);
        Call(self, other, b_show_debug_message, {c.line});
        return result;
    }
    if (Screens_Is(id, 10)) {
        SetOn(kBenzedeira, v_submenu_visivel, false);
        SetOn(kBenzedeira, v_botao_clicado_submenu, -1);
        SetOn(kBenzedeira, v_botao_selecionado, 2);
        Call(self, other, b_show_debug_message, {k::submenu_fechar});
    }
    return result;
}

RValue& acao_do_botao_vezmora(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& id = Param(argc, args, 0);
    if (Screens_Is(id, 0)) StartTransition(GetRealOn(kVezmora, v_pagina) + 1);
    else if (Screens_Is(id, 1)) StartTransition(GetRealOn(kVezmora, v_pagina) - 1);
    else if (Screens_Is(id, 2)) {
        CallFn(self, other, &ram_grupo_load, {0});
        CallFn(self, other, &ram_load_screen__temp);
        Call(self, other, b_room_goto, {kWelcomeRoom});
    } else if (Screens_Is(id, 3)) OpenLink(self, other, Settings_ChatInviteUrl(), "chat_invite_url");
    else if (Screens_Is(id, 4)) OpenLink(self, other, Settings_DocsUrl(), "docs_url");
    else if (Screens_Is(id, 5)) CallFn(self, other, &vezmora_start_vezmo);
    else if (Screens_Is(id, 6)) StartTransition(int(rooms::rm_peleja));
    else if (Screens_Is(id, 7) || Screens_Is(id, 8)) {
        const Const& language = Screens_Is(id, 7) ? k::pt : k::en;
        Call(self, other, b_show_debug_message, {language});
        CallFn(self, other, &localizacao_set_idioma, {language, true});
    }
    return result;
}

RValue& global_scr_botoes_benzedeira(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_acao_do_botao_benzedeira, &acao_do_botao_benzedeira);
    return result;
}

RValue& global_scr_botoes_vezmo(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_acao_do_botao_vezmora, &acao_do_botao_vezmora);
    return result;
}

// The launcher's, the battle's, the planning's and the lizard screen's button files hold nothing.
RValue& global_scr_botoes_vazio(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
