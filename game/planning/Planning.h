// The planning screen between two battle periods: its controller (sub-stage, focus, open popup,
// blur), the card slots, the backdrop, the two-step slot choice and the family of its buttons.
//
// Every element of the screen carries a focus id (`botao_id`); the controller's `botao_selecionado`
// holds the focused one. The controller owns the id space below.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"

namespace game {

namespace planning {

// Focus ids.
enum Focus : int32_t {
    kFocusNone = 0,
    kFocusBannerDia = 1,
    kFocusBannerNoite = 4,
    kFocusHand = 13,
    kFocusOffer = 15,
    kFocusAccept = 17,
    kFocusReroll = 18,
    kFocusBan = 19,
    kFocusSlotDia = 21,
    kFocusSlotNoite = 22,
    kFocusSlotEspecial = 23,
    kFocusActivate = 24,
    kFocusPopupDia = 25,
    kFocusPopupNoite = 26,
    kFocusPopupEspecial = 27,
    kFocusPopupBack = 28,
    kFocusReturn = 29,
};

// The commands the screen reads (comando_check) and their modes.
enum Command : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8 };
enum Mode : int32_t { kHeld = 0, kPressed = 1, kReleased = 2 };

constexpr double kNoone = -4;
constexpr int32_t kController = objects::obj_planejamento_controller;
constexpr int32_t kHandObject = objects::obj_planejamento_mao_cartas;
constexpr int32_t kTwoStep = objects::obj_planejamento_selecionar_carta_em_duas_etapas;
constexpr int32_t kBackground = objects::obj_planejamento_background;
constexpr int32_t kManager = objects::obj_planejamento_gerir_cartas_selecionadas;
constexpr int32_t kActivateButton = objects::obj_planejamento_botao_ativar_cartas;
constexpr int32_t kRoomBattle = rooms::rm_peleja;

// The selection outline: colour and pulse of the buttons (10 to 15) and of the slots (8 to 13).
constexpr double kOutlineOrange = 4233445, kCream = 13626879, kWhite = 16777215, kInk = 987415, kCostBlue = 12690494;

// The card types of the content table's card-type column: good 0-4, bad 5-7, special 8.
constexpr int32_t kTypeSpecial = 8;
// Whether a card of this type may go into the slot of this focus id (21/25 day, 22/26 night,
// 23/27 special): the special slot takes special cards only, the day and night slots the period
// cards (0 to 7). A period card in the special slot would be played outside its period (its weapon
// never fires, its effect counts down only while planning), so the placement refuses it.
bool Planning_TypeFitsSlot(double type, double slotId);

// The types the selected-card manager allows, as its Step builds them: subStage 0 allows every
// type; else by the types of the cards in the day, night and special slots (-1 for an empty slot).
// Returned in the order the list is built.
struct TypeList {
    int32_t n = 0;
    int32_t types[9] = {};
};
TypeList Planning_AllowedTypes(double subStage, double dia, double noite, double especial);

// The controller's own rules, apart from the events that call them.
// check_block_pupup: a popup is open and belongs to another instance than `caller`. Both are
// compared as values: a caller that is no number (left out, a text) is another instance.
bool Planning_Blocks(const RValue& popupOwner, const RValue& caller);

// The controller's instance variables and a few read everywhere on the screen.
extern OwnVariable v_planejamento_subetapa, v_carta_especial_selecionada, v_botao_selecionado, v_em_popup_de;
extern OwnVariable v_check_block_pupup, v_desfoque, v_mouse_moveu, v_slot_carta_dia, v_slot_carta_noite;
extern OwnVariable v_slot_carta_especial, v_botao_id, v_pai, v_carta_encaixada, v_evitando_pular_direto_timer;
extern OwnVariable v_carta_pre_selecionada, v_estou_grande, v_y_telas;
// The hand's view state the screen reads (its Create sets them).
extern OwnVariable v_cartas_encaixadas, v_carta_selecionada_is_dragging, v_carta_in_dragging;
extern OwnVariable v_carta_selecionar_primeira, v_carta_selecionar_ultima;
// The selected-card manager's question.
extern OwnVariable v_check_carta_pode_selecionar;

// Creates `object` at (0, 0) on `layer` with `pai` = the creator and, unless botaoId < 0, its
// `botao_id`, both set before its Create runs; returns the new instance.
RValue Planning_CreateChild(CInstance* self, CInstance* other, const Const& layer, int32_t object, double botaoId);

// The controller's values, read through the object (there is one controller).
double Planning_Focus();
void Planning_SetFocus(double id);
double Planning_SubStage();
RValue Planning_PopupOwner();
// Whether the controller's check_block_pupup answers true for `caller` (a value: an instance id).
bool Planning_IsBlocked(CInstance* self, CInstance* other, const RValue& caller);
// Calls a method the hand holds (carta_selecionar_primeira / ultima); nothing without a hand.
void Planning_HandSelect(CInstance* self, CInstance* other, const OwnVariable& method);
// Whether the interacting player's hand (cartas_em_maos) is empty (a value that is no array counts).
bool Planning_HandEmpty();

// The frame, cost badge and cost text drawn round a card about to be drawn at (x, y, scale, angle)
// by carta_draw: the frame at `frameAngle` outlined in cream 8 x strength wide (16 copies), the
// badge outlined 16 x strength (40 copies), the cost in blue outlined 18 x strength (20 copies).
// The badge stands `lead` + the text's width along the card's top edge, the text `lead` along it
// and `drop` down; both are multiplied by the text scale when `scaled`. Runs in the card's scope.
void Planning_DrawCardRim(CInstance* self, CInstance* other, const RValue& card, double x, double y, double scale, double frameAngle,
                          double angle, double strength, double lead, double drop, bool scaled);
// The card's own drawing fields (where carta_draw last drew it).
extern OwnVariable v_draw_x, v_draw_y, v_draw_scale, v_draw_rot;

// ---- The button family ----
// The gate: no click taken this step, no pause (unless `ignorePause`) and no popup of another
// instance than `askAbout` open.
bool PlanningButton_GateOpen(CInstance* self, CInstance* other, const RValue& askAbout, bool ignorePause = false);
// The mouse rule: with the interacting player owning the mouse and the mouse in use this step, a
// pointer strictly inside the bounding box selects the button (unless `hoverBlocked`), one outside
// releases it when selected. Both take the step's click.
void PlanningButton_Mouse(CInstance* self, CInstance* other, bool hoverBlocked = false);
// Whether this element is focused.
bool PlanningButton_Selected(CInstance* self);
// comando_check for the interacting player.
bool Planning_Command(CInstance* self, CInstance* other, int32_t command, int32_t mode);
// The first of these commands pressed this step, or -1.
int32_t Planning_FirstPressed(CInstance* self, CInstance* other, std::initializer_list<int32_t> commands);
// The confirm rule: selected and command 4 in mode m4, or else the mouse button in mode m5.
bool PlanningButton_Confirmed(CInstance* self, CInstance* other, int32_t m4, int32_t m5);
// The layer switch: "UI_Plano_1_select" while selected, else "UI_Plano_1".
void PlanningButton_Layer(CInstance* self, CInstance* other);
// The lock-out: true (and the timer counted down) while it lasts.
bool PlanningButton_LockedOut(CInstance* self);
// Slides x and y toward (tx, ty) with time constant k and draws the sprite, outlined while
// selected; then the label `textId` centred at (x + 335, y + 105) in a 410 x 90 box when given.
void PlanningButton_SlideAndDraw(CInstance* self, CInstance* other, double tx, double ty, double k, const Const* textId);
// The navigation of the accept and return buttons: right, down or next clear the focus; left and
// previous go to the hand's last or first card (or clear it with an empty hand); up goes to the
// night character banner. Each rule that fires takes the step's click.
void PlanningButton_NavigateRightColumn(CInstance* self, CInstance* other);
// The start and hidden position of the accept and return buttons: right of the room, 210 above the
// view's bottom but never below 1970; and their shown x.
double PlanningButton_RightY();
double PlanningButton_ShownX();

// ---- The backdrop ----
// Whether the backdrop, once it has stayed the same for two frames, keeps a copy of the target as it
// left it and copies that back instead of drawing (on by default). Off, it draws every frame: for
// comparing the two ways and for measuring.
void PlanningBackdrop_SetKept(bool on);
// The card slots' notches the backdrop draws as part of itself (right after its own sprites, so they
// are kept in its copy): each real slot shown and not focused, placed for this frame, with what
// decides its pixels. Notches gives them (the slots placed as their Draw places them); DrawNotches
// draws them; NotchesDrawn tells the slots that these are in the target this frame, so each leaves
// its own out (a slot whose look differs by then draws it anyway).
struct PlanningNotch {
    double slot = -1;
    std::vector<double> look;
};
void PlanningSlots_Notches(CInstance* self, CInstance* other, std::vector<PlanningNotch>& out);
void PlanningSlots_DrawNotches(CInstance* self, CInstance* other, const std::vector<PlanningNotch>& notches);
void PlanningSlots_NotchesDrawn(const std::vector<PlanningNotch>& notches);

}  // namespace planning

}  // namespace game
