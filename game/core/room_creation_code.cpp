// The per-instance creation code of the rooms: each unit runs once on its placed instance, after
// the object's variable definitions and before its Create event, and sets the values through which
// one object serves several purposes in a room (a rock's sprite, an emitter's sound, the layers that
// follow the texture size, which button a button is).
#include <cstdint>
#include <initializer_list>

#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {
namespace {

Builtin b_new_array("@@NewVXLArray@@");
OwnVariable v_meu_index("meu_index"), v_raio_base("raio_base"), v_tipo("tipo"), v_botao_id("botao_id");
OwnVariable v_som_asset("som_asset"), v_layer_assets("layer_assets"), v_periodo_do_dia("periodo_do_dia");

namespace k {
const Const chao{"Chao"}, cenarios_chao{"Cenarios_chao"}, cenario_frente{"Cenario_frente"};
const Const cenario_fundo{"Cenario_fundo"}, cenario_terreno{"Cenario_terreno"}, logo{"Logo"};
const Const fundo{"Fundo"}, benzedeira{"Benzedeira"}, dia{"Dia"}, noite{"Noite"};
}  // namespace k

// The enumeration values are 64-bit integers, as the objects' own definitions hold them.
RValue Enum(int64_t n)
{
    RValue v;
    RValue_SetInt64(&v, n);
    return v;
}

// A sound of the data file's list, by its index, as an asset reference.
RValue Sound(uint32_t index)
{
    RValue v;
    RValue_InitRef(&v, (2u << 24) | index);
    return v;
}

// A new array of the layer names, in the order given (the array-literal constructor).
void SetLayers(CInstance* self, std::initializer_list<Arg> names)
{
    SetValue(self, v_layer_assets, Call(self, nullptr, b_new_array, names));
}

void Rock(CInstance* self, double index) { Set(self, v_meu_index, index); }
void Emitter(CInstance* self, uint32_t sound) { SetValue(self, v_som_asset, Sound(sound)); }

}  // namespace

// The camp: 32 rocks, the floor's texture-size layer, seven sound emitters.
void rm_acampamento_0_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_1_cc(CInstance* self, CInstance*) { Rock(self, 7); }
void rm_acampamento_2_cc(CInstance* self, CInstance*) { Rock(self, 5); }
void rm_acampamento_3_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_4_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_5_cc(CInstance* self, CInstance*) { Rock(self, 5); }
void rm_acampamento_6_cc(CInstance* self, CInstance*) { Rock(self, 7); }
void rm_acampamento_7_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_8_cc(CInstance* self, CInstance*) { Rock(self, 4); }
void rm_acampamento_9_cc(CInstance* self, CInstance*) { Rock(self, 5); }
void rm_acampamento_10_cc(CInstance* self, CInstance*) { Rock(self, 7); }
void rm_acampamento_11_cc(CInstance* self, CInstance*) { Rock(self, 4); }
void rm_acampamento_12_cc(CInstance* self, CInstance*) { Rock(self, 1); }
void rm_acampamento_13_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_14_cc(CInstance* self, CInstance*) { Rock(self, 19); }
void rm_acampamento_15_cc(CInstance* self, CInstance*) { Rock(self, 6); }
void rm_acampamento_16_cc(CInstance* self, CInstance*) { Rock(self, 20); }
void rm_acampamento_17_cc(CInstance* self, CInstance*) { Rock(self, 18); }
void rm_acampamento_18_cc(CInstance* self, CInstance*) { Rock(self, 18); }
void rm_acampamento_19_cc(CInstance* self, CInstance*) { Rock(self, 15); }
void rm_acampamento_20_cc(CInstance* self, CInstance*) { Rock(self, 3); }
void rm_acampamento_21_cc(CInstance* self, CInstance*) { Rock(self, 13); }
void rm_acampamento_22_cc(CInstance* self, CInstance*) { Rock(self, 21); }
void rm_acampamento_23_cc(CInstance* self, CInstance*) { Rock(self, 3); }
void rm_acampamento_24_cc(CInstance* self, CInstance*) { Rock(self, 11); }
void rm_acampamento_25_cc(CInstance* self, CInstance*) { Rock(self, 1); }
void rm_acampamento_26_cc(CInstance* self, CInstance*) { Rock(self, 18); }
void rm_acampamento_27_cc(CInstance* self, CInstance*) { Rock(self, 3); }
void rm_acampamento_28_cc(CInstance* self, CInstance*) { Rock(self, 20); }
void rm_acampamento_29_cc(CInstance* self, CInstance*) { Rock(self, 18); }
void rm_acampamento_30_cc(CInstance* self, CInstance*) { Rock(self, 17); }
void rm_acampamento_31_cc(CInstance* self, CInstance*) { Rock(self, 7); }
void rm_acampamento_32_cc(CInstance* self, CInstance*) { SetLayers(self, {k::chao}); }
void rm_acampamento_33_cc(CInstance* self, CInstance*) { Emitter(self, 4); }
void rm_acampamento_34_cc(CInstance* self, CInstance*) { Emitter(self, 1); }
void rm_acampamento_35_cc(CInstance* self, CInstance*)
{
    Emitter(self, 9);
    Set(self, v_raio_base, 1350);
}
void rm_acampamento_36_cc(CInstance* self, CInstance*) { Emitter(self, 10); }
void rm_acampamento_37_cc(CInstance* self, CInstance*) { Emitter(self, 8); }
void rm_acampamento_38_cc(CInstance* self, CInstance*) { Emitter(self, 6); }
void rm_acampamento_39_cc(CInstance* self, CInstance*) { Emitter(self, 3); }

// The battle: the pause and feedback buttons, the floor's texture-size layer.
void rm_peleja_0_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(0)); }
void rm_peleja_1_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(1)); }
void rm_peleja_2_cc(CInstance* self, CInstance*) { SetLayers(self, {k::cenarios_chao}); }

// The title screen: its four art layers, the settings button.
void rm_tela_inicial_0_cc(CInstance* self, CInstance*)
{
    SetLayers(self, {k::cenario_frente, k::cenario_fundo, k::cenario_terreno, k::logo});
}
void rm_tela_inicial_1_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(2)); }

// Planning: the day and the night character banners (each holds its own reference to the text).
void rm_planejamento_0_cc(CInstance* self, CInstance*) { SetValue(self, v_periodo_do_dia, k::dia); }
void rm_planejamento_1_cc(CInstance* self, CInstance*) { SetValue(self, v_periodo_do_dia, k::noite); }

// The blessing screen: the neutral, day and night buttons, the layers of its art.
void rm_tela_benzedeira_0_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(4)); }
void rm_tela_benzedeira_1_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(2)); }
void rm_tela_benzedeira_2_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(3)); }
void rm_tela_benzedeira_3_cc(CInstance* self, CInstance*) { SetLayers(self, {k::fundo, k::benzedeira}); }

// The card screen's exit button.
void rm_tela_calango_0_cc(CInstance* self, CInstance*) { SetValue(self, v_tipo, Enum(1)); }

// The gunsmith: the day and night flags, then the two weapon slots they act on.
void rm_tela_armeira_0_cc(CInstance* self, CInstance*) { SetValue(self, v_botao_id, Enum(2)); }
void rm_tela_armeira_1_cc(CInstance* self, CInstance*) { SetValue(self, v_botao_id, Enum(3)); }
void rm_tela_armeira_2_cc(CInstance* self, CInstance*) { SetValue(self, v_botao_id, Enum(4)); }
void rm_tela_armeira_3_cc(CInstance* self, CInstance*) { SetValue(self, v_botao_id, Enum(5)); }

}  // namespace game
