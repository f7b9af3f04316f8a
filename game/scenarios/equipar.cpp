// equipar: equipment and a temporary effect in a battle. From room 0 player 0 (PE000, the healer's
// item and modifier blessings at level 2: two of each) starts a battle; in the battle room, whose
// controller made both forms, it equips by day the items IT002 (armour +12) and IT001 (healing +11)
// and the modifier MO006 (healing +5 per equipped piece of the class Couro, IT002 being one), and
// activates ET002 (armour +10 for 2.5 s) for player 0 by day, which the effect instance's own Step
// starts, updates and ends.
//
// Every 30 frames, and once more when the effect has ended, the console gets the backpack counts,
// the active-effect lists and the values; the same sheet is drawn in black over the battle's top
// left corner in every frame.
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace equipar_scenario {

Builtin fn_call_later("call_later"), fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour"), fn_draw_set_halign("draw_set_halign");
Builtin fn_draw_set_valign("draw_set_valign");
Builtin fn_draw_text("draw_text"), fn_string("string"), fn_show_debug_message("show_debug_message");
Builtin fn_instance_exists("instance_exists"), fn_array_set("array_set");
Builtin fn_camera_get_view_x("camera_get_view_x"), fn_camera_get_view_y("camera_get_view_y");
Variable v_view_camera("view_camera");
OwnVariable v_timer("timer"), v_nome("nome");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kEvery = 30;
constexpr int32_t kHealerItems = 11, kHealerGoodMods = 12, kHealerLevel = 2;

namespace k {
const Const pe000{"PE000"}, dia{"Dia"}, noite{"Noite"}, it001{"IT001"}, it002{"IT002"}, mo006{"MO006"}, et002{"ET002"};
}

RValue g_effect;
bool g_ended = false;
int32_t g_frames = 0;

std::string Number(CInstance* self, double v) { return Text(Call(self, nullptr, fn_string, {v})); }

// The names and remaining seconds of one [player 0][form] list of active effects.
std::string Effects(CInstance* self, const Global& lists, int32_t form)
{
    const RValue list = ElementOf(ElementOf(GetGlobal(lists), 0), form);
    std::string out = "[";
    for (int32_t i = 0; i < LengthOf(list); ++i) {
        const int32_t e = RValue_ToInt32(ElementAt(list, i));
        out += std::string(i ? ", " : "") + Text(GetOn(e, v_nome)) + " " + Number(self, GetRealOn(e, v_timer) / 1000000) + " s";
    }
    return out + "]";
}

std::vector<std::string> Sheet(CInstance* self)
{
    std::vector<std::string> lines;
    const struct {
        const char* name;
        CompiledScriptFn count, free;
    } kinds[] = {{"armas", &mochila_get_n_armas_equipados, &mochila_get_n_armas_slots},
                 {"itens", &mochila_get_n_itens_equipados, &mochila_get_n_itens_slots},
                 {"mod_bons", &mochila_get_n_mod_bons_equipados, &mochila_get_n_mod_bons_slots},
                 {"mod_ruins", &mochila_get_n_mod_ruins_equipados, &mochila_get_n_mod_ruins_slots}};
    for (const auto& kind : kinds)
        lines.push_back(std::string("mochila ") + kind.name + ": " + Number(self, Real(CallFn(self, nullptr, kind.count, {0}))) +
                        " equipados, " + Number(self, Real(CallFn(self, nullptr, kind.free, {0}))) + " livres");
    lines.push_back("efeitos bons Dia: " + Effects(self, efeitos_temp_ativos_bons, 0) + "  Noite: " + Effects(self, efeitos_temp_ativos_bons, 1));
    lines.push_back("efeitos ruins Dia: " + Effects(self, efeitos_temp_ativos_ruins, 0) + "  Noite: " + Effects(self, efeitos_temp_ativos_ruins, 1));
    const struct {
        const char* name;
        CompiledScriptFn get;
        int32_t type;
    } values[] = {{"itens armadura", &itens_atributos_get, ATRIBUTO_ARMADURA},
                  {"itens cura", &itens_atributos_get, ATRIBUTO_CURA},
                  {"modificadores cura", &modificadores_atributos_get, ATRIBUTO_CURA},
                  {"efeitos armadura", &efeitos_temp_atributos_get, ATRIBUTO_ARMADURA}};
    for (const auto& v : values)
        lines.push_back(std::string(v.name) + " = " + Number(self, Real(CallFn(self, nullptr, v.get, {0, k::dia, v.type}))));
    const RValue form = CallFn(self, nullptr, &player_get_instancia, {0, k::dia});
    lines.push_back("final cura = " + Number(self, Real(CallFn(self, nullptr, &atributo_get_valor_final_cura, {form}))));
    lines.push_back("final armadura = " + Number(self, Real(CallFn(self, nullptr, &atributo_get_valor_final_armadura, {form}))));
    return lines;
}

void Print(CInstance* self)
{
    Call(self, nullptr, fn_show_debug_message, {("equipar: quadro " + std::to_string(g_frames)).c_str()});
    for (const std::string& line : Sheet(self)) Call(self, nullptr, fn_show_debug_message, {line.c_str()});
}

// Whether the effect instance has ended (its own Step destroys it once its time runs out).
bool EffectGone() { return CallReal(nullptr, nullptr, fn_instance_exists, {g_effect}) < 0.5; }

RValue& EachFrame(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const bool running = !g_ended;
    g_ended = EffectGone();
    ++g_frames;
    if (running && (g_frames % kEvery == 0 || g_ended)) Print(nullptr);
    return result;
}

// Drawn in the normal Draw pass only, at the view's top left corner.
RValue& DrawSheet(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    const RValue camera = GetAt(self, v_view_camera, 0);
    const double x = CallReal(self, other, fn_camera_get_view_x, {camera}), y = CallReal(self, other, fn_camera_get_view_y, {camera});
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_texto)});
    Call(self, other, fn_draw_set_halign, {0});
    Call(self, other, fn_draw_set_valign, {0});  // the HUD's counter leaves it at the middle
    Call(self, other, fn_draw_set_colour, {0});
    const std::vector<std::string> lines = Sheet(self);
    for (size_t i = 0; i < lines.size(); ++i) Call(self, other, fn_draw_text, {x + 40, y + 40 + 48 * int(i), lines[i].c_str()});
    return result;
}

RValue& Equip(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    With(nullptr, nullptr, int(objects::obj_controle_peleja), [](CInstance* s, CInstance* o) {
        CallFn(s, o, &item_equipar, {k::it002, k::dia, 0});
        CallFn(s, o, &item_equipar, {k::it001, k::dia, 0});
        CallFn(s, o, &modificador_equipar, {k::mo006, k::dia, 0});
        g_effect = CallFn(s, o, &efeito_temp_ativar, {k::et002, k::dia, 0});
    });
    Print(nullptr);
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&EachFrame), true});
    const RValue layer = Call(nullptr, nullptr, fn_layer_get_id, {layers::UI});
    Call(nullptr, nullptr, fn_layer_script_end, {layer, Method(&DrawSheet)});
    return result;
}

RValue& StartBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), [](CInstance* s, CInstance* o) { CallFn(s, o, &peleja_start); });
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&Equip)});
    return result;
}

}  // namespace equipar_scenario

void Scenario_equipar()
{
    using namespace equipar_scenario;
    Scenario_GiveProgression();
    SetGlobalAt(personagem_jogador, 0, k::pe000);
    const RValue healer = GetGlobal(benzedeira_atributos_gerais);
    for (int32_t entry : {kHealerItems, kHealerGoodMods}) Call(nullptr, nullptr, fn_array_set, {ElementOf(healer, entry), 0, kHealerLevel});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

}  // namespace game
