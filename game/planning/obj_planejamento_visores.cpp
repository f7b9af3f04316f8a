// The planning screen's counters: the player's blessing points and, for weapons, items, good and
// bad modifiers, how many are equipped against the maximum, on two panels anchored to the view's
// top right. They only draw, showing whatever the services answer ("5/4" too).
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/presentation/Camera.h"

namespace game {
namespace visores {

Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_text_transformed("draw_text_transformed"), b_string("string");
Global ram_texture_size("ram_texture_size"), pontos_de_bencao("pontos_de_bencao");

namespace k {
// GameMaker's string() fills {0} with the first argument after the format and {1} with the second,
// so the equipped count must be passed before the maximum.
const Const formato{"{0}/{1}"};
}

// GameMaker packs colours as blue, green, red from the high byte down: 13626879 is 0xCFEDFF, so
// red 255, green 237, blue 207.
constexpr double kWhite = 16777215, kCream = 13626879;

// One "equipped/maximum" text: the two scripts that answer its halves, both called with the
// player, and its x offset from the anchor.
struct Counter {
    CompiledScriptFn equipped, maximum;
    double dx;
};
// Each row pairs a count with its own maximum. The draw loop walks the whole table, so a new row
// needs only its scripts and a free dx.
const Counter kCounters[] = {
    {&mochila_get_n_armas_equipados, &atributo_get_valor_final_de_numero_max_armas_equipadas, 590},
    {&mochila_get_n_itens_equipados, &atributo_get_valor_final_de_numero_max_itens_equipadas, 735},
    {&mochila_get_n_mod_bons_equipados, &atributo_get_valor_final_de_numero_max_mod_bons_equipadas, 885},
    {&mochila_get_n_mod_ruins_equipados, &atributo_get_valor_final_de_numero_max_mod_ruins_equipadas, 1030},
};

}  // namespace visores
using namespace visores;

void obj_planejamento_visores_draw(CInstance* self, CInstance* other)
{
    const bool reduced = GetGlobalReal(ram_texture_size) == 0;
    // The 1k sprites are drawn at double scale. The offsets below ignore s, so both sprite sets
    // have to cover the same area once scaled.
    const double s = reduced ? 2 : 1;
    const int left = reduced ? sprites::spr_planejamento_painel_esquerdo_1k : sprites::spr_planejamento_painel_esquerdo_2k;
    const int right = reduced ? sprites::spr_planejamento_painel_direito_1k : sprites::spr_planejamento_painel_direito_2k;
    // Recomputed from the camera on every draw, so the panels follow the view.
    const LoadoutPoint at = Loadout_CountersAnchor(
        {GetGlobalReal(cam_x), GetGlobalReal(cam_y), GetGlobalReal(xMEIO), GetGlobalReal(yMEIO)});
    // Both panels go down before any text, which would otherwise be covered.
    Call(self, other, b_draw_sprite_ext, {left, 0, at.x, at.y, s, s, 0, kWhite, 1});
    Call(self, other, b_draw_sprite_ext, {right, 0, at.x + 460, at.y, s, s, 0, kWhite, 1});
    CallFn(self, other, &draw_set_text, {int(fonts::fnt_texto), 1, 1, kCream});
    const RValue player = GetGlobal(player_interacted);
    const RValue points = CallFn(self, other, &numero_encurtado, {GetGlobalAt(pontos_de_bencao, ScriptIndex(Real(player)))});
    Call(self, other, b_draw_text_transformed, {at.x + 394, at.y + 110, points, 0.5, 0.5, 0});
    for (const Counter& c : kCounters) {
        // Nothing is clamped or converted to a number here: 2 equipped of 6 reads "2/6", for
        // weapons at at.x + 590.
        const RValue text = Call(self, other, b_string,
                                 {k::formato, CallFn(self, other, c.equipped, {player}), CallFn(self, other, c.maximum, {player})});
        Call(self, other, b_draw_text_transformed, {at.x + c.dx, at.y + 145, text, 0.3, 0.3, 0});
    }
    CallFn(self, other, &draw_set_text_reset);
}

}  // namespace game
