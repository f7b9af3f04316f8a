/*
 * Turns the placed cards' prices and needs into one total, compares it with what the player has,
 * and lays out the strip that shows it; no function here keeps state.
 */
#include "game/planning/ActivateCost.h"

#include <algorithm>

namespace game::activate {

Costs CostOf(const Placed& placed, const CardCost& first, const CardCost& second)
{
    Costs c{};
    if (placed.dragging) return c;
    if (placed.especial) {
        c.aparecer = true;
        c.mana = std::max(0.0, first.mana);
    } else if (placed.dia && placed.noite) {
        c.aparecer = true;
        // The sum is clamped, not each price: -5 and 8 cost 3.
        c.mana = std::max(0.0, first.mana + second.mana);
        c.arma = first.arma + second.arma;
        c.item = first.item + second.item;
        c.modBom = first.modBom + second.modBom;
        c.modRuim = first.modRuim + second.modRuim;
    }
    return c;
}

bool Affordable(const Costs& c, const Free& f)
{
    return c.mana <= f.mana && c.arma <= f.arma && c.item <= f.item && c.modBom <= f.modBom && c.modRuim <= f.modRuim;
}

Strip StripOf(const Costs& c)
{
    Strip s{340, {}};
    double offset = 260;
    s.entries.push_back({0, offset});
    offset += 430;
    const double kinds[4] = {c.arma, c.item, c.modBom, c.modRuim};
    for (int k = 0; k < 4; ++k) {
        // Kinds that cost nothing leave no gap. Weapon and good modifier needs alone give offsets
        // 260, 690 and 900 and a width of 760.
        if (kinds[k] <= 0) continue;
        s.width += 210;
        s.entries.push_back({k + 1, offset});
        offset += 210;
    }
    return s;
}

}  // namespace game::activate
