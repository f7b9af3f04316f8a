// A scenery piece of the battle ground: it picks its size class and then one picture of that class
// when it is made (large 10 %, medium 20 %, small 70 %; the pictures of a class equally likely), and
// afterwards only draws itself in the current period's variant.
#include <iterator>

#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Textures.h"

namespace game {
namespace cenario_peleja {

Builtin b_event_inherited("event_inherited"), b_random_range("random_range"), b_irandom_range("irandom_range");
Builtin b_draw_self("draw_self");
OwnVariable v_chance_medio("chance_de_cenario_medio"), v_chance_grande("chance_de_cenario_grande");

namespace k {
const Const casa_001{"spr_peleja_casa_001"}, arvore_003{"spr_peleja_arvore_003"}, casa_002{"spr_peleja_casa_002"};
const Const casa_003{"spr_peleja_casa_003"}, casa_004{"spr_peleja_casa_004"}, calango_003{"spr_peleja_calango_003"};
const Const arvore_001{"spr_peleja_arvore_001"}, arvore_002{"spr_peleja_arvore_002"}, arvore_004{"spr_peleja_arvore_004"};
const Const calango_001{"spr_peleja_calango_001"}, calango_002{"spr_peleja_calango_002"}, cacto_001{"spr_peleja_cacto_001"};
const Const cacto_002{"spr_peleja_cacto_002"}, cacto_003{"spr_peleja_cacto_003"}, cacto_004{"spr_peleja_cacto_004"};
const Const cacto_005{"spr_peleja_cacto_005"}, bloco_001{"spr_peleja_bloco_001"}, cranio_001{"spr_peleja_cranio_001"};
const Const mato_001{"spr_peleja_mato_001"}, mato_002{"spr_peleja_mato_002"}, osso_001{"spr_peleja_osso_001"};
const Const pedra_001{"spr_peleja_pedra_001"}, pedra_002{"spr_peleja_pedra_002"};
}  // namespace k

const Const* const kLarge[] = {&k::casa_001, &k::arvore_003, &k::casa_002, &k::casa_003, &k::casa_004, &k::calango_003};
const Const* const kMedium[] = {&k::arvore_001, &k::arvore_002, &k::arvore_004};
const Const* const kSmall[] = {&k::calango_001, &k::calango_002, &k::cacto_001, &k::cacto_002, &k::cacto_003,
                               &k::cacto_004,   &k::cacto_005,   &k::bloco_001, &k::cranio_001, &k::mato_001,
                               &k::mato_002,    &k::osso_001,    &k::pedra_001, &k::pedra_002};

}  // namespace cenario_peleja

using namespace cenario_peleja;

void obj_cenario_peleja_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_chance_medio, 0.3);
    Set(self, v_chance_grande, 0.1);
    const double r = CallReal(self, other, b_random_range, {0, 1});
    const Const* const* names = kSmall;
    int32_t n = int32_t(std::size(kSmall));
    if (Less(r, GetReal(self, v_chance_grande))) {
        names = kLarge;
        n = int32_t(std::size(kLarge));
    } else if (Less(r, GetReal(self, v_chance_medio))) {
        names = kMedium;
        n = int32_t(std::size(kMedium));
    }
    const int32_t i = int32_t(CallReal(self, other, b_irandom_range, {0, n - 1}));
    CallFn(self, other, &sprite_peleja_init, {*names[i]});
}

void obj_cenario_peleja_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

}  // namespace game
