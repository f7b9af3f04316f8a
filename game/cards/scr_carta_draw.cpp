// Drawing a card: its body (background, illustration, jaws, title, class badges, rule text) is
// rendered into the card's own 605 x 858 surface and cut to the card's shape by the mask's alpha,
// then drawn scaled and rotated with the frame, rarity flag and type icon laid over it, and
// optionally a price badge under it. A surface the device lost is made anew before drawing.
#include <string>

#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Outline.h"

namespace game {
namespace carta_draw_file {
namespace {

Builtin b_surface_exists("surface_exists"), b_surface_free("surface_free"), b_surface_create("surface_create");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_clear_alpha("draw_clear_alpha"), b_draw_sprite_ext("draw_sprite_ext"), b_sprite_exists("sprite_exists");
Builtin b_array_concat("array_concat"), b_array_create("array_create"), b_string_replace_all("string_replace_all");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_gpu_set_blendmode_ext("gpu_set_blendmode_ext");
Builtin b_gpu_set_blendmode("gpu_set_blendmode"), b_draw_surface_ext("draw_surface_ext"), b_draw_set_font("draw_set_font");
Builtin b_string_width("string_width"), b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_draw_sprite_stretched("draw_sprite_stretched"), b_draw_text_transformed("draw_text_transformed"), b_string("string");
Global ram_texture_size("ram_texture_size"), g_carta_draw("carta_draw"), g_carta_draw_class("carta_draw_class");
OwnVariable v_carta_surface("carta_surface"), v_y_boca_atual("y_boca_atual"), v_y_boca_min("y_boca_min"), v_y_boca_max("y_boca_max");
OwnVariable v_spr_background("spr_background"), v_spr_ilustracao("spr_ilustracao"), v_spr_boca_cima("spr_boca_cima");
OwnVariable v_spr_boca_baixo("spr_boca_baixo"), v_spr_moldura("spr_moldura"), v_spr_bandeira("spr_bandeira_raridade");
OwnVariable v_spr_icon("spr_icon_bandeira"), v_c_titulo("c_titulo"), v_c_texto("c_texto"), v_titulo("txt_titulo_id");
OwnVariable v_texto("txt_texto_id"), v_valor_a("txt_valor_numerico_a"), v_valor_b("txt_valor_numerico_b");
OwnVariable v_valor_c("txt_valor_numerico_c"), v_tempo("txt_tempo_efeitos_temp"), v_raridade("class_raridade"), v_class("class");
OwnVariable v_draw_x("draw_x"), v_draw_y("draw_y"), v_draw_scale("draw_scale"), v_draw_rot("draw_rot");
Variable v_contorno_step("contorno_selecionado_step");

namespace k {
const Const hash{"{#}"}, hash_a{"{#A}"}, hash_b{"{#B}"}, hash_c{"{#C}"}, hash_t{"{#T}"}, classe{"TXT_CLASSE_{0}"};
}  // namespace k

constexpr double kWhite = 16777215, kDark = 987415, kOrange = 4233445, kBlue = 12690494;
constexpr int kTitleFont = 4, kTextFont = 3, kPulseCurve = 4;
constexpr double kSurfaceW = 605, kSurfaceH = 858, kRow = 95, kRowWidth = 450, kBadgeTop = 735, kTextScale = 0.35;
constexpr double kMask = 328, kPriceBadge = 436, kClassBadge = 304;

int32_t SizeIndex() { return int32_t(GetGlobalReal(ram_texture_size)); }
// Element t of a sprite pair.
RValue Variant(const RValue& pair) { return ElementOf(pair, SizeIndex()); }
RValue FieldVariant(CInstance* self, const OwnVariable& v) { return Variant(Get(self, v)); }

void Sprite(CInstance* self, const Arg& sprite, double x, double y, double scale, double angle = 0)
{
    Call(self, nullptr, b_draw_sprite_ext, {sprite, 0, x, y, scale, scale, angle, kWhite, 1});
}

double DrawClass(CInstance* self, CInstance* other, const RValue& classe, double x, double y, bool measureOnly)
{
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kDark});
    const RValue text = CallFn(self, other, &txt, {Call(self, other, b_string, {k::classe, classe})});
    const double w = CallReal(self, other, b_string_width, {text}) * kTextScale;
    if (measureOnly) return w + 50;
    Call(self, other, b_draw_sprite_stretched, {kClassBadge + SizeIndex(), 0, x, y, w + 40, 80});
    return w + 50;
}

void PriceBadge(CInstance* self, CInstance* other, double x, double y, double scale, double angle, double s, bool selected)
{
    Call(self, other, b_draw_set_font, {kTextFont});
    const RValue p = CallFn(self, other, &numero_encurtado, {CallFn(self, other, &carta_requer_mana)});
    const double e = 0.6 * scale, w = CallReal(self, other, b_string_width, {p}) * e, m = e * 30, u = e * 50;
    auto dx = [&](double len, double dir) { return CallReal(self, other, b_lengthdir_x, {len, dir}); };
    auto dy = [&](double len, double dir) { return CallReal(self, other, b_lengthdir_y, {len, dir}); };
    const double bx = x + dx(m + w, angle), by = y + dy(m + w, angle);
    const double tx = x + dx(m, angle) + dx(u, angle + 90), ty = y + dy(m, angle) + dy(u, angle + 90);
    const double sprite = kPriceBadge + SizeIndex();
    if (selected) {
        const double phase = GetRealOn(int(objects::obj_efeitos_controle), v_contorno_step);
        const RValue channel = Call(self, other, b_animcurve_get_channel, {kPulseCurve, 0});
        const double v = CallReal(self, other, b_animcurve_channel_evaluate, {channel, phase});
        const double g = Real(CallFn(self, other, &math_remap, {v, 0, 1, 8, 10}));
        CallFn(self, other, &draw_sprite_ext_with_outline, {sprite, 0, bx, by, s, s, angle, kWhite, 1, kOrange, 8 + g, 40});
        CallFn(self, other, &draw_set_text, {kTextFont, 0, 2, kBlue});
        CallFn(self, other, &draw_text_ext_transformed_with_outline, {tx, ty, p, 100, 10000, e, e, angle, kOrange, 10 + g, 20});
    }
    CallFn(self, other, &draw_sprite_ext_with_outline, {sprite, 0, bx, by, s, s, angle, kWhite, 1, kDark, 8, 20});
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 2, kBlue});
    CallFn(self, other, &draw_text_ext_transformed_with_outline, {tx, ty, p, 100, 10000, e, e, angle, kDark, 10});
}

// The card body in the card's surface, from the jaw's position d and the badge rows' height H.
void Body(CInstance* self, CInstance* other, double f)
{
    const double yAtual = GetReal(self, v_y_boca_atual), yMin = GetReal(self, v_y_boca_min);
    const double d = (yAtual - GetReal(self, v_y_boca_max)) * 0.45;
    Sprite(self, FieldVariant(self, v_spr_background), 0, d, f);
    const RValue ilustracao = FieldVariant(self, v_spr_ilustracao);
    if (CallReal(self, other, b_sprite_exists, {ilustracao}) > 0.5) Sprite(self, ilustracao, 0, d, f);
    const RValue cima = FieldVariant(self, v_spr_boca_cima);
    Sprite(self, cima, 0, 0, f);
    Sprite(self, FieldVariant(self, v_spr_boca_baixo), 0, yAtual, f);
    Sprite(self, cima, 0, 0, f);
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, Get(self, v_c_titulo)});
    CallFn(self, other, &draw_text_stretched, {350, 57, CallFn(self, other, &txt, {Get(self, v_titulo)}), 435, 70});
    RValue first = Call(self, other, b_array_create, {1, Get(self, v_raridade)});
    const RValue classes = Call(self, other, b_array_concat, {first, Get(self, v_class)});
    const double delta = yAtual - yMin;
    double X = 0, H = 0;
    for (int32_t i = 0, n = LengthOf(classes); i < n; ++i) {
        X += DrawClass(self, other, ElementOf(classes, i), X, 0, true);
        if (X > kRowWidth) X = 0, H += kRow;
    }
    X = 0;
    double Y = -H;
    for (int32_t i = 0, n = LengthOf(classes); i < n; ++i) {
        const RValue c = ElementOf(classes, i);
        if (X + DrawClass(self, other, c, X, Y, true) > kRowWidth) X = 0, Y += kRow;
        X += DrawClass(self, other, c, 50 + X, kBadgeTop + delta + Y, false);
    }
    RValue text = CallFn(self, other, &txt, {Get(self, v_texto)});
    const std::pair<const Const*, const OwnVariable*> values[] = {
        {&k::hash, &v_valor_a}, {&k::hash_a, &v_valor_a}, {&k::hash_b, &v_valor_b}, {&k::hash_c, &v_valor_c}, {&k::hash_t, &v_tempo}};
    for (const auto& [mark, value] : values) text = Call(self, other, b_string_replace_all, {text, *mark, Get(self, *value)});
    CallFn(self, other, &draw_set_text, {kTextFont, 1, 1, Get(self, v_c_texto)});
    const double yt = ((kBadgeTop - H + delta) + (300 + delta)) / 2;
    Call(self, other, b_draw_text_ext_transformed, {302, yt, text, 130, kRowWidth / kTextScale, kTextScale, kTextScale, 0});
    // Cut to the card's shape: every pixel times the mask's alpha.
    Call(self, other, b_gpu_set_blendmode_ext, {1, 5});
    Sprite(self, kMask + SizeIndex(), 0, 0, f);
    Call(self, other, b_gpu_set_blendmode, {0});
}

// An optional flag: absent or undefined takes its default, false.
bool Flag(int argc, RValue** args, int i)
{
    const RValue& v = Param(argc, args, i);
    return RValue_Kind(&v) != VALUE_UNDEFINED && Truthy(v);
}

void DrawCard(CInstance* self, CInstance* other, int argc, RValue** args)
{
    const double x = Real(Param(argc, args, 1)), y = Real(Param(argc, args, 2));
    const double scale = Real(Param(argc, args, 3)), angle = Real(Param(argc, args, 4));
    const bool jaw = Truthy(Param(argc, args, 5));
    const bool price = Flag(argc, args, 6), selected = Flag(argc, args, 7);
    const double f = SizeIndex() == 0 ? 2 : 1, s = scale * f;
    const double target = GetReal(self, jaw ? v_y_boca_min : v_y_boca_max);
    Set(self, v_y_boca_atual, Real(CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y_boca_atual), target, 1.0})));
    if (CallReal(self, other, b_surface_exists, {Get(self, v_carta_surface)}) <= 0.5) {
        Call(self, other, b_surface_free, {Get(self, v_carta_surface)});
        SetValue(self, v_carta_surface, Call(self, other, b_surface_create, {kSurfaceW, kSurfaceH}));
    }
    Call(self, other, b_surface_set_target, {Get(self, v_carta_surface)});
    Call(self, other, b_draw_clear_alpha, {kWhite, 0});
    Body(self, other, f);
    Call(self, other, b_surface_reset_target);
    if (price) PriceBadge(self, other, x, y, scale, angle, s, selected);
    Call(self, other, b_draw_surface_ext, {Get(self, v_carta_surface), x, y, scale, scale, angle, kWhite, 1});
    for (const OwnVariable* v : {&v_spr_moldura, &v_spr_bandeira, &v_spr_icon}) Sprite(self, FieldVariant(self, *v), x, y, s, angle);
    Set(self, v_draw_x, x);
    Set(self, v_draw_y, y);
    Set(self, v_draw_scale, scale);
    Set(self, v_draw_rot, angle);
}

}  // namespace
}  // namespace carta_draw_file

using namespace carta_draw_file;

// (card, x, y, scale, angle, jaw raised, show price = false, selected = false)
RValue& carta_draw(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    With(self, other, Param(argc, args, 0), [&](CInstance* card, CInstance*) { DrawCard(card, self, argc, args); });
    RValue_SetUndefined(&result);
    return result;
}

// (class, x, y, measure only = false): the badge's advance, w + 50.
RValue& carta_draw_class(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, DrawClass(self, other, Param(argc, args, 0), Real(Param(argc, args, 1)), Real(Param(argc, args, 2)),
                                      Truthy(Param(argc, args, 3))));
    return result;
}

RValue& global_scr_carta_draw(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_carta_draw, &carta_draw);
    BindGlobal(g_carta_draw_class, &carta_draw_class);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
