// The battle confirmation popup: the return-to-battle button's question while a card is still
// placed in a slot. It is the first-planning tutorial's panel (TutorialPanel.h) with a shorter lock,
// a slide that waits one step, and a close that hands the focus to the activate-cards button so the
// player activates the placed cards; the slots keep them.
//
// The title room's layout may hold the same panel as a welcome notice with fixed texts and a later,
// slower entrance; its controller there is the popup display controller, which never has an
// instance, so the panel finds its gate open and its focus and slot writes go nowhere.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/planning/Planning.h"
#include "game/planning/TutorialPanel.h"

namespace game {
namespace confirm_battle {
namespace {

Builtin b_alarm_set("alarm_set");
Variable v_room("room");
OwnVariable v_controller("controller"), v_libera_animacao("libera_animacao");

namespace k {
const Const titulo{"TUTORIAL_PLANEJAMENTO_CONFIRMAR_TITULO"}, texto{"TUTORIAL_PLANEJAMENTO_CONFIRMAR_TEXTO"};
const Const botao{"TUTORIAL_PLANEJAMENTO_BOTAO"};
const Const boas_vindas{"BEM-VINDO(A)!"}, ok{"OK"};
// The welcome build's notice. The organisation and event it was made for are not named here.
const Const texto_boas_vindas{
    "Voc\xC3\xAA est\xC3\xA1 jogando uma vers\xC3\xA3o prot\xC3\xB3tipo desenvolvida especialmente para esta mostra.\n\n"
    "Algumas fun\xC3\xA7\xC3\xB5" "es ainda est\xC3\xA3o em teste.\n\nBom jogo! :)"};
}  // namespace k

constexpr double kWelcomeRoom = rooms::rm_tela_inicial;

bool InWelcomeRoom(CInstance* self) { return Real(Get(self, v_room)) == kWelcomeRoom; }

TutorialPanel PanelFor(bool welcome)
{
    return {welcome ? int32_t(objects::obj_popup_exibicao_eventos_controller) : int32_t(objects::obj_planejamento_controller), 31,
            planning::kFocusActivate, 500000};
}

}  // namespace
}  // namespace confirm_battle

using namespace confirm_battle;

void obj_tutorial_planejamento_confirmar_batalha_create(CInstance* self, CInstance* other)
{
    const bool welcome = InWelcomeRoom(self);
    const TutorialPanel panel = PanelFor(welcome);
    Set(self, v_controller, panel.controller);
    TutorialPanel_Open(self, other, panel);
    Set(self, v_libera_animacao, false);
    Call(self, other, b_alarm_set, {0, welcome ? 35 : 1});
}

void obj_tutorial_planejamento_confirmar_batalha_alarm_0(CInstance* self, CInstance*) { Set(self, v_libera_animacao, true); }

void obj_tutorial_planejamento_confirmar_batalha_step(CInstance* self, CInstance* other)
{
    TutorialPanel_Step(self, other, PanelFor(InWelcomeRoom(self)));
}

void obj_tutorial_planejamento_confirmar_batalha_draw(CInstance* self, CInstance* other)
{
    const bool welcome = InWelcomeRoom(self);
    const bool slide = Truthy(Get(self, v_libera_animacao));
    if (welcome) {
        TutorialPanel_Draw(self, other, PanelFor(true), slide, 1.0, k::boas_vindas, {{k::texto_boas_vindas.v, 1020, 1300}}, k::ok);
        return;
    }
    const auto text = [&](const Const& id) { return CallFn(self, other, &txt, {id}); };
    TutorialPanel_Draw(self, other, PanelFor(false), slide, 0.85, text(k::titulo), {{text(k::texto), 1020, 1300}}, text(k::botao));
}

}  // namespace game
