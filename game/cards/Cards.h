// The cards: the per-player hands, planning offers, bans and rerolls (the lists and counters the
// battle set-up resets), and the functions other areas call on them.
//
// Per-player globals are arrays of four entries, one per player number 0 to 3. A hand or an offer
// entry is an array of `obj_carta` instance ids; a hand entry may keep the id of a card destroyed
// elsewhere until its next sort drops it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "game/core/Contract.h"
#include "game/presentation/Outline.h"
#include "runner/code/VM_Entry.h"
#include "runner/value/ValueConvert.h"

// scr_cartas_em_maos: the hand's list functions and its view (draw_init and draw), in the order its
// global script binds them.
#define KZ_GAME_CARTAS_EM_MAOS(F)                                                                   \
    F(cartas_em_maos_limpar) F(cartas_em_maos_ordenar) F(cartas_em_maos_add_inst) F(cartas_em_maos_draw_init) \
    F(cartas_em_maos_draw)
// scr_cartas_ofertadas_planejamento: the planning offer's list functions and its draw.
#define KZ_GAME_CARTAS_OFERTADAS(F)                                                                 \
    F(cartas_ofertadas_no_planejamento_add_inst) F(cartas_ofertadas_no_planejamento_sortear)        \
    F(cartas_ofertadas_no_planejamento_limpar)
// scr_gerenciamento_cartas_sorteio: bans and rerolls.
#define KZ_GAME_BANS_REROLLS(F) F(cartas_banidas_reset) F(banimentos_disponiveis) F(rerolls_reset) F(rerolls_disponiveis) F(reroll)
// scr_carta_criar: a card from a row of the cards table, alone, into a hand or into the offer.
#define KZ_GAME_CARTA_CRIAR(F) F(carta_criar_instancia) F(carta_criar_para_mao) F(carta_criar_para_oferta_planejamento)
// scr_classes_em_destaque: the highlighted classes.
#define KZ_GAME_CLASSES_EM_DESTAQUE(F) F(classes_em_destaque_add) F(classes_em_destaque_check)
// scr_baralho_player: the deck's locked lists and unlocking; scr_tela_calango: the dealer's deal.
#define KZ_GAME_BARALHO(F) F(init_baralho) F(desbloquear_carta) F(distribui_cartas)
// scr_carta_draw: a card drawn (carta_draw), a class badge drawn or measured (carta_draw_class).
#define KZ_GAME_CARTA_DRAW(F) F(carta_draw) F(carta_draw_class)
// The card instance's methods (its Create binds them to the card as the fields of their names).
#define KZ_GAME_CARTA_METHODS(F)                                                                    \
    F(carta_destacar_classes, destacar_classes_da_carta) F(carta_configurar, configurar_carta)     \
    F(carta_requer_mana, requer_mana) F(carta_requer_slot_arma, requer_slot_arma)                  \
    F(carta_requer_slot_item, requer_slot_item)                                                    \
    F(carta_requer_slot_modificadores_bons, requer_slot_modificadores_bons)                        \
    F(carta_requer_slot_modificadores_ruins, requer_slot_modificadores_ruins) F(carta_ativar, ativar_carta)

namespace game {

// The hands and each player's selected card in the hand view (-1 for none).
extern Global cartas_em_maos, cartas_em_maos_selecionada;
// The planning offers and each player's selected offered card (-1 for none).
extern Global cartas_ofertadas_no_planejamento, cartas_ofertadas_no_planejamento_selecionada;
// Bans and rerolls used in this battle, the banned card ids, and whether a reroll awaits its layout.
extern Global cartas_banidas_count, cartas_banidas, rerolls_count, reroll_aconteceu;
// The deck's locked rows: those the card dealer, a mini-boss or a breakable prop can unlock.
extern Global cartas_bloqueadas_calango, cartas_bloqueadas_minichefe, cartas_bloqueadas_quebraveis;
// The highlighted classes, their kind (0 none) and the steps since the last add.
extern Global classes_em_destaque, classes_em_destaque_tipo, classes_em_destaque_downtime;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_CARTAS_EM_MAOS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_CARTAS_OFERTADAS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_BANS_REROLLS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_CARTA_CRIAR(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_CLASSES_EM_DESTAQUE(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_BARALHO(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_CARTA_DRAW(KZ_GAME_DECLARE_FUNCTION)
#define KZ_GAME_DECLARE_METHOD(fn, field) KZ_GAME_DECLARE_FUNCTION(fn)
KZ_GAME_CARTA_METHODS(KZ_GAME_DECLARE_METHOD)
#undef KZ_GAME_DECLARE_METHOD
#undef KZ_GAME_DECLARE_FUNCTION

namespace cards {
// A number of cards asked for by a script number, used as a repeat count: truncated toward zero, so
// that 0 or less gives none. NaN and the infinities are no number of cards and give none too (an
// infinite offer would never end); a finite count beyond the int range is held at its top.
inline int32_t CardCount(double n)
{
    if (!(n >= 1.0) || std::isinf(n)) return 0;
    return n < 2147483647.0 ? int32_t(n) : std::numeric_limits<int32_t>::max();
}
// A weapon id as two ids are compared: a text becomes the number its digits spell ("AR003" is 3).
RValue WeaponNumber(CInstance* self, const RValue& id);
// A card's body stays drawn in its surface while nothing that decides its pixels changes, and so
// does its price badge's outline in a surface of its own; a card that goes forgets both and frees
// the badge's surface (ForgetBody, from its CleanUp). BodiesKept and BadgesKept: how many are kept.
void ForgetBody(CInstance* self, int32_t card);
size_t BodiesKept();
size_t BadgesKept();
// The pulsing outline of a selected card's price badge, filled ahead (outline::FillRingAhead) for
// the carta_draw of that card, at that scale and angle, selected and showing its price, that comes
// next: a caller with a surface to fill and sample before it (the selection's own outline) has the
// badge's fill done by the time that surface's sampling waits for the renderer.
void FillSelectedBadgeAhead(CInstance* self, CInstance* other, double scale, double angle);
// The surface a card's kept price-badge outline is in, -1 when none is kept.
double KeptBadgeSurface(int32_t card);
// Cards drawn over one another (a hand) cost a software rasteriser every pixel of every body, hidden
// ones too. BodyCover: the box of target pixels every one of which the card's body, drawn by the
// carta_draw of that card with those arguments coming next in the current drawing state, replaces
// (see outline::SurfaceCover); only for a body kept drawn whose jaw is at rest, so that the call
// draws the body as its surface holds it (read back once per look). While a CoveredBody lives, the
// next card carta_draw draws lays its body but for that box (the frame and the rest as ever), for a
// caller that draws the covering card right after it: whatever lands in the box in between, the
// covering body replaces too.
bool BodyCover(CInstance* card, CInstance* other, double x, double y, double scale, double angle, bool jaw, outline::Rect& cover);
class CoveredBody {
 public:
    explicit CoveredBody(const outline::Rect& cover);
    ~CoveredBody();
    CoveredBody(const CoveredBody&) = delete;
    CoveredBody& operator=(const CoveredBody&) = delete;
};
// While a CoverLooks lives (a hand drawing its row, each card's BodyCover asked right before the
// carta_draw of the card it lies on, the covering card's own carta_draw next), the card BodyCover
// last found kept is not read again whole by its own carta_draw: its texts, sprites and badges are
// what BodyCover just read, and only its place (the caller's state, its surface, its jaw) is.
class CoverLooks {
 public:
    CoverLooks();
    ~CoverLooks();
    CoverLooks(const CoverLooks&) = delete;
    CoverLooks& operator=(const CoverLooks&) = delete;
};
}  // namespace cards

}  // namespace game
