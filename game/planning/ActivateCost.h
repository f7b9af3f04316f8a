// What activating the slots' cards costs, whether the player can pay it, and the cost strip's
// layout, as plain functions of the cards' prices and needs and the player's points and free slots.
#pragma once
#include <vector>

namespace game::activate {

// What the slots hold; a dragged card hides the button whatever they hold.
struct Placed {
    bool especial, dia, noite, dragging;
};
// One card's price and slot needs.
struct CardCost {
    double mana, arma, item, modBom, modRuim;
};
struct Costs {
    bool aparecer;
    double mana, arma, item, modBom, modRuim;
};
// The player's blessing points and free backpack slots (free slots may be negative).
struct Free {
    double mana, arma, item, modBom, modRuim;
};

// The special card alone when placed (its price only), else the day and night pair; a negative
// price counts as 0, slot needs are not clamped. Nothing shows with one period card or while dragging.
Costs CostOf(const Placed& placed, const CardCost& first, const CardCost& second);
// Every cost at most what the player has (equality suffices), all five compared.
bool Affordable(const Costs& c, const Free& f);

// The strip: blessing points first, then each slot kind whose cost is above 0 (weapon, item, good
// modifier, bad modifier); kind 0 is the points, 1 to 4 the slot kinds.
struct StripEntry {
    int kind;
    double offset;
};
struct Strip {
    double width;
    std::vector<StripEntry> entries;
};
Strip StripOf(const Costs& c);

}  // namespace game::activate
