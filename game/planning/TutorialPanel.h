// The one-button notice panel of the planning screen (Tutorial.cpp): it slides down from above
// the view, holds a controller's popup slot, locks its button for a while and closes when the
// button is confirmed. The first-planning tutorial and the battle confirmation popup are two
// settings of it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/core/Contract.h"

namespace game {

struct TutorialPanel {
    // The object whose focus (`botao_selecionado`), popup slot (`em_popup_de`), popup gate
    // (`check_block_pupup`) and mouse flag (`mouse_moveu`) the panel uses. Without an instance of it
    // the gate is open, the focus reads as none and the panel's writes go nowhere.
    int32_t controller;
    double ownId, closeFocus, lock;
};

// A paragraph of the body: its text, top and wrapping width on screen.
struct TutorialParagraph {
    RValue text;
    double y, width;
};

// Create: the panel's focus id, the popup slot and the focus taken, the button sprite, the lock and
// the start one view height above.
void TutorialPanel_Open(CInstance* self, CInstance* other, const TutorialPanel& panel);
// Step: lock, blocked, mouse, confirm (which closes the panel and ends the step), refocus.
void TutorialPanel_Step(CInstance* self, CInstance* other, const TutorialPanel& panel);
// Draw: the slide toward the resting place over `slideTime` seconds (none when `slide` is false),
// then panel, title, paragraphs, button and label.
void TutorialPanel_Draw(CInstance* self, CInstance* other, const TutorialPanel& panel, bool slide, double slideTime,
                        const RValue& title, std::initializer_list<TutorialParagraph> body, const RValue& label);

}  // namespace game
