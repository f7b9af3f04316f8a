// The feedback guide screen's shared constants: its two rooms, its fonts, colours and text layout,
// and the kinds of its buttons (the controller keeps the selected kind, the buttons and the shared
// button action read it).
#pragma once
#include "game/core/GameIds.h"

namespace game::guide {

constexpr int32_t kControle = objects::obj_controle_tela_vezmora;
constexpr int32_t kBotao = objects::obj_botao_vezmora, kBotaoTexto = objects::obj_botao_texto_vezmora;
constexpr int32_t kGuideRoom = rooms::rm_vezmora_boas_vindas_1, kEndRoom = rooms::rm_vezmora_boas_vindas_2;
constexpr int32_t kTitleFont = fonts::fnt_vezmora_titulo, kBodyFont = fonts::fnt_vezmora_texto;

constexpr double kDark = 0x0F1117, kWhite = 0xFFFFFF, kOrange = 0x4098E5;
// Page texts are drawn at 0.65 and wrap at 2300 pixels on screen (2400 for two end-page texts).
constexpr double kScale = 0.65, kWrap = 2300 / kScale, kWrapWide = 2400 / kScale, kMeasureWidth = 2300;

// Button kinds: next, back, play, chat link, terms link, feedback form, play again, PT, EN.
enum Kind { kSeguir = 0, kVoltar = 1, kJogar = 2, kChat = 3, kTermos = 4, kFeedback = 5, kDeNovo = 6, kPT = 7, kEN = 8 };

}  // namespace game::guide
