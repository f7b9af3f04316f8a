// The camp's HUD, fixed to the view: the money plate with the player's money near the top right
// corner and, while a player stands near an NPC, that NPC's name plate at the top centre. The NPCs
// report themselves in the normal step; the HUD forgets them at the start of every step.
#include <string>

#include "game/camp/Camp.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/content/Content.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {
namespace hud_acampamento {

// The create event fetches the plate sprites and builds the nine-slice once, and the draw event
// reuses them from the instance. The nearby NPC passes through `npc_proximo`: begin step clears
// it, a report made later in the step fills it, and the draw reads it, so a name plate lasts only
// while the report is renewed. The money plate is drawn first, whatever that variable holds.
Builtin b_sprite_nineslice_create("sprite_nineslice_create"), b_instance_exists("instance_exists"), b_string("string");
Variable v_object_index("object_index");
OwnVariable v_sprite_placa_reis("sprite_placa_reis"), v_sprite_placa_nome_npc("sprite_placa_nome_npc");
OwnVariable v_npc_proximo("npc_proximo"), v_nineslice("nineslice");

namespace k {
const Const placa_reis{"spr_acampamento_hud_placa_dinheiro"}, placa_nome{"spr_acampamento_hud_nome_npc"};
const Const benzedeira{"Benzedeira"}, armeira{"Armeira"}, cordelista{"Cordelista"}, calango{"Calango"};
}

constexpr int kNoone = -4, kMoneyFont = 4, kNameFont = 3;
constexpr double kWhite = 16777215, kMoneyColour = 987415, kNameColour = 13626879;
constexpr double kAdjust = -150, kTextBoxW = 292, kTextBoxH = 71, kPlateH = 136, kLabelBelowTop = 66;

// Offsets are from the view centre: the first plate spans -140 to 196, with its label centred at
// 27. The constants in `k` must stay defined above this table, because `Text()` is called on them
// while it is initialised.
const CampNamePlate kPlates[] = {
    {objects::obj_benzedeira, k::benzedeira.Text(), -140, 336, 27, &k::benzedeira},
    {objects::obj_armeira, k::armeira.Text(), -140, 267, 0, &k::armeira},
    {objects::obj_tonho, k::cordelista.Text(), -165, 319, 0, &k::cordelista},
    {objects::obj_calango_barraca, k::calango.Text(), -140, 273, 3, &k::calango},
};

}  // namespace hud_acampamento
using namespace hud_acampamento;

// Matches the exact object index, so an instance of a child object gets no plate. The pointer
// refers to the static table and is not the caller's to free.
const CampNamePlate* Camp_NamePlate(int32_t object)
{
    for (const CampNamePlate& p : kPlates)
        if (p.object == object) return &p;
    return nullptr;
}

void obj_acampamento_hud_controller_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_sprite_placa_reis, CallFn(self, other, &texture_size_get_sprites, {k::placa_reis}));
    SetValue(self, v_sprite_placa_nome_npc, CallFn(self, other, &texture_size_get_sprites, {k::placa_nome}));
    // Gives the draw event a defined value even before the first begin step.
    Set(self, v_npc_proximo, kNoone);
    CallFn(self, other, &draw_sprite_texture_size_init);
    SetValue(self, v_nineslice, Call(self, other, b_sprite_nineslice_create));
}

void obj_acampamento_hud_controller_begin_step(CInstance* self, CInstance*) { Set(self, v_npc_proximo, kNoone); }

void obj_acampamento_hud_controller_draw(CInstance* self, CInstance* other)
{
    // The camera position is the view's centre, so half the view's size leads to its edges. With
    // `cam_x` 1000 and `xMEIO` 960, right is 1960 and the plate starts at 1960 - 527 - 150 = 1283.
    const double right = GetGlobalReal(cam_x) + GetGlobalReal(xMEIO), top = GetGlobalReal(cam_y) - GetGlobalReal(yMEIO);
    const double plateX = right - 527 + kAdjust, plateY = top - 40;
    CallFn(self, other, &draw_sprite_texture_size, {Get(self, v_sprite_placa_reis), 0, plateX, plateY});
    CallFn(self, other, &draw_set_text, {kMoneyFont, 1, 1, kMoneyColour});
    // The money as the string built-in writes a number; a run that has none yet shows no amount.
    const RValue money0 = GetGlobal(reis);
    const int kind = RValue_Kind(&money0);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
    const RValue amount = number ? Call(self, other, b_string, {money0}) : RValue();
    const std::string money = std::string("$ ") + Text(amount);
    CallFn(self, other, &draw_text_stretched, {plateX + 248, plateY + 194, money.c_str(), kTextBoxW, kTextBoxH});
    CallFn(self, other, &draw_set_text, {kNameFont, 1, 1, kNameColour});
    const RValue npc = Get(self, v_npc_proximo);
    // The existence test must precede the read of `object_index` below, since the reported
    // instance may be destroyed before the draw.
    if (Real(npc) == kNoone || CallReal(self, other, b_instance_exists, {npc}) < 0.5) return;
    const CampNamePlate* plate = Camp_NamePlate(int32_t(GetRealOn(int32_t(Real(npc)), v_object_index)));
    if (!plate) return;
    const double cx = GetGlobalReal(cam_x);
    // One sprite serves every name: the nine-slice stretches it to the row's width at a fixed
    // height.
    CallFn(self, other, &draw_sprite_texture_size,
           {Get(self, v_sprite_placa_nome_npc), 0, cx + plate->plateX, top, 0, kWhite, 1, Get(self, v_nineslice), plate->plateWidth, kPlateH});
    CallFn(self, other, &draw_text_stretched, {cx + plate->labelX, top + kLabelBelowTop, *plate->text, kTextBoxW, kTextBoxH});
}

}  // namespace game
