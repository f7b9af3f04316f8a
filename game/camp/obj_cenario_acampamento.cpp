// The camp's static props: each takes the variant of its sprite for the texture size in use when it
// is created and follows a change of that size whenever it is drawn. The ground picks one of seven
// pictures at random; a large rock takes the one its placement numbers.
#include <cstdio>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {
namespace cenario_acampamento {

Builtin b_event_inherited("event_inherited"), b_draw_self("draw_self"), b_irandom("irandom");
Variable v_sprite_index("sprite_index"), v_mask_index("mask_index");
OwnVariable v_lista_sprites("lista_sprites"), v_meu_index("meu_index");

namespace k {
const Const barracas[] = {Const("spr_acamp_barrraca_001"), Const("spr_acamp_barrraca_002"), Const("spr_acamp_barrraca_003")};
const Const arvore{"spr_acamp_benzedeira_002"}, mangaio{"spr_acamp_mangaio"};
}  // namespace k

// The names stem_001 ... stem_<count>, in order.
RValue Names(const char* stem, int32_t count)
{
    RValue list;
    for (int32_t i = 0; i < count; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%03d", i + 1);
        SetElement(list, i, (std::string(stem) + suffix).c_str());
    }
    return list;
}

void InitOwnSprite(CInstance* self, CInstance* other) { CallFn(self, other, &texture_size_init, {Get(self, v_sprite_index)}); }
void InheritedThenInit(CInstance* self, CInstance* other, const Arg& sprite)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_init, {sprite});
}
void InheritedThenUpdate(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_update);
}

}  // namespace cenario_acampamento
using namespace cenario_acampamento;

void obj_cenario_acampamento_pai_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_draw_self);
    CallFn(self, other, &texture_size_update);
}

// Bushes and small stones: their collision mask follows the sprite.
void obj_acamp_grupo_create(CInstance* self, CInstance* other)
{
    InheritedThenInit(self, other, Get(self, v_sprite_index));
    Set(self, v_mask_index, -1);
}

void obj_cactos_001_pai_create(CInstance* self, CInstance* other) { InitOwnSprite(self, other); }

void obj_barraca_1_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, k::barracas[0]); }
void obj_barraca_2_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, k::barracas[1]); }
void obj_barraca_3_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, k::barracas[2]); }
void obj_cenario_proprio_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, Get(self, v_sprite_index)); }
void obj_benzedeira_arvore_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, k::arvore); }
void obj_mangaio_create(CInstance* self, CInstance* other) { InheritedThenInit(self, other, k::mangaio); }
void obj_cenario_proprio_draw(CInstance* self, CInstance* other) { InheritedThenUpdate(self, other); }

void obj_chao_create(CInstance* self, CInstance* other)
{
    const RValue list = Names("spr_acamp_chao", 7);
    SetValue(self, v_lista_sprites, list);
    const int32_t i = int32_t(CallReal(self, other, b_irandom, {LengthOf(list) - 1}));
    CallFn(self, other, &texture_size_init, {CheckedElement(list, i)});
}

void obj_pedra_grande_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_meu_index, 0);
}

void obj_pedra_grande_create(CInstance* self, CInstance* other)
{
    const RValue list = Names("spr_acamp_pedras", 21);
    SetValue(self, v_lista_sprites, list);
    // A rock made outside the camp's placements (no number from 1 to 21) keeps its own picture.
    const double index = GetReal(self, v_meu_index);
    if (index >= 1 && index <= LengthOf(list)) CallFn(self, other, &texture_size_init, {CheckedElement(list, int32_t(index) - 1)});
    else InitOwnSprite(self, other);
    Set(self, v_mask_index, -1);
}

}  // namespace game
