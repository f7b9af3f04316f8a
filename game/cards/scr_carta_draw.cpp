// Drawing a card: its body (background, illustration, jaws, title, class badges, rule text) is
// rendered into the card's own 605 x 858 surface and cut to the card's shape by the mask's alpha,
// then drawn scaled and rotated with the frame, rarity flag and type icon laid over it, and
// optionally a price badge under it. A surface the device lost is made anew before drawing.
//
// Rendering the body costs two render-target switches and a full clear and fill of the surface,
// which a software rasteriser feels on every card of every frame; yet a card at rest looks the same
// frame after frame. So everything the body's drawing reads is gathered first, every call (texts
// looked up in the current language and filled in, sprites of the current texture size, the jaw's
// place, the caller's drawing state), and the body is drawn again only when that differs from what
// the surface was last drawn with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Outline.h"

namespace game {
namespace carta_draw_file {
namespace {

Builtin b_draw_get_font("draw_get_font");
Builtin b_surface_exists("surface_exists"), b_surface_free("surface_free"), b_surface_create("surface_create");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_clear_alpha("draw_clear_alpha"), b_draw_sprite_ext("draw_sprite_ext"), b_sprite_exists("sprite_exists");
Builtin b_array_concat("array_concat"), b_array_create("array_create"), b_string_replace_all("string_replace_all");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_gpu_set_blendmode_ext("gpu_set_blendmode_ext");
Builtin b_gpu_set_blendmode("gpu_set_blendmode"), b_draw_surface_ext("draw_surface_ext"), b_draw_set_font("draw_set_font");
Builtin b_string_width("string_width"), b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_draw_sprite_stretched("draw_sprite_stretched"), b_draw_text_transformed("draw_text_transformed"), b_string("string");
Builtin b_shader_current("shader_current"), b_matrix_get("matrix_get"), b_gpu_get_blendenable("gpu_get_blendenable");
Builtin b_gpu_get_blendmode_ext_sepalpha("gpu_get_blendmode_ext_sepalpha"), b_gpu_get_blendequation_sepalpha("gpu_get_blendequation_sepalpha");
Builtin b_gpu_get_colorwriteenable("gpu_get_colorwriteenable"), b_gpu_get_alphatestenable("gpu_get_alphatestenable");
Builtin b_gpu_get_alphatestref("gpu_get_alphatestref"), b_gpu_get_texfilter("gpu_get_texfilter"), b_gpu_get_fog("gpu_get_fog");
Global ram_texture_size("ram_texture_size"), g_carta_draw("carta_draw"), g_carta_draw_class("carta_draw_class");
OwnVariable v_carta_surface("carta_surface"), v_y_boca_atual("y_boca_atual"), v_y_boca_min("y_boca_min"), v_y_boca_max("y_boca_max");
OwnVariable v_spr_background("spr_background"), v_spr_ilustracao("spr_ilustracao"), v_spr_boca_cima("spr_boca_cima");
OwnVariable v_spr_boca_baixo("spr_boca_baixo"), v_spr_moldura("spr_moldura"), v_spr_bandeira("spr_bandeira_raridade");
OwnVariable v_spr_icon("spr_icon_bandeira"), v_c_titulo("c_titulo"), v_c_texto("c_texto"), v_titulo("txt_titulo_id");
OwnVariable v_texto("txt_texto_id"), v_valor_a("txt_valor_numerico_a"), v_valor_b("txt_valor_numerico_b");
OwnVariable v_valor_c("txt_valor_numerico_c"), v_tempo("txt_tempo_efeitos_temp"), v_raridade("class_raridade"), v_class("class");
OwnVariable v_draw_x("draw_x"), v_draw_y("draw_y"), v_draw_scale("draw_scale"), v_draw_rot("draw_rot");
Variable v_contorno_step("contorno_selecionado_step"), v_id("id");

namespace k {
const Const hash{"{#}"}, hash_a{"{#A}"}, hash_b{"{#B}"}, hash_c{"{#C}"}, hash_t{"{#T}"}, classe{"TXT_CLASSE_{0}"};
}  // namespace k

constexpr double kWhite = 16777215, kDark = 987415, kOrange = 4233445, kBlue = 12690494;
constexpr int kTitleFont = 4, kTextFont = 3, kPulseCurve = 4;
constexpr double kSurfaceW = 605, kSurfaceH = 858, kRow = 95, kRowWidth = 450, kBadgeTop = 735, kTextScale = 0.35;
constexpr double kMask = 328, kPriceBadge = 436, kClassBadge = 304;
constexpr int kWorldMatrix = 2;

int32_t SizeIndex() { return ScriptIndex(GetGlobalReal(ram_texture_size)); }
// Element t of a sprite pair.
RValue Variant(const RValue& pair) { return ElementOf(pair, SizeIndex()); }
RValue FieldVariant(CInstance* self, const OwnVariable& v) { return Variant(Get(self, v)); }

void Sprite(CInstance* self, const Arg& sprite, double x, double y, double scale, double angle = 0)
{
    Call(self, nullptr, b_draw_sprite_ext, {sprite, 0, x, y, scale, scale, angle, kWhite, 1});
}

// A class's badge label: the localised name of the class.
RValue ClassLabel(CInstance* self, CInstance* other, const RValue& classe)
{
    return CallFn(self, other, &txt, {Call(self, other, b_string, {k::classe, classe})});
}

// A badge of a label drawn w wide at (x, y), the label written on it.
void Badge(CInstance* self, CInstance* other, const RValue& label, double w, double x, double y)
{
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kDark});
    Call(self, other, b_draw_sprite_stretched, {kClassBadge + SizeIndex(), 0, x, y, w + 40, 80});
    Call(self, other, b_draw_text_transformed, {x + 20, y + 80 / 2, label, kTextScale, kTextScale, 0});
}

double DrawClass(CInstance* self, CInstance* other, const RValue& classe, double x, double y, bool measureOnly)
{
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kDark});
    const RValue label = ClassLabel(self, other, classe);
    const double w = CallReal(self, other, b_string_width, {label}) * kTextScale;
    if (!measureOnly) Badge(self, other, label, w, x, y);
    return w + 50;
}

// What decides the pixels of a card's body, read afresh on every call: the texts looked up and
// filled in, the sprites of the texture size chosen, the jaw's place, and the caller's drawing state
// that the body's drawing takes over (see CallerState). Drawing the body reads nothing else, so a
// body whose look equals the one last drawn into the same surface is already there.
struct BodyLook {
    RValue surface;
    int32_t t = 0;
    RValue background, illustration, upper, lower;  // illustration undefined: none drawn
    double yAtual = 0, yMin = 0, yMax = 0;
    RValue titleColour, title, textColour, rule;
    std::vector<RValue> labels;   // the class badges, rarity first
    std::vector<double> widths;   // each label's drawn width (string_width x 0.35)
    std::vector<double> state;    // the caller's drawing state
    // The surface's tiles as drawn with this look, once read back for BodyCover.
    outline::TileLayout tiles;
    bool tilesRead = false;
    // The largest box of fully opaque tiles in them (none: w = 0), found when they are read.
    outline::Rect opaqueTiles;
};

// Two values the same for drawing: of one kind, numbers bit for bit, texts letter for letter;
// arrays and objects never (their contents may change in place).
bool Same(const RValue& a, const RValue& b)
{
    const uint32_t kind = RValue_Kind(&a);
    if (kind != RValue_Kind(&b)) return false;
    switch (kind) {
    case VALUE_STRING: return std::strcmp(Text(a), Text(b)) == 0;
    case VALUE_REAL:
    case VALUE_BOOL: return a.val == b.val;
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
    case VALUE_PTR: return a.v64 == b.v64;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    default: return false;
    }
}

bool SameLook(const BodyLook& a, const BodyLook& b)
{
    static constexpr RValue BodyLook::*kValues[] = {&BodyLook::surface, &BodyLook::background, &BodyLook::illustration,
                                                     &BodyLook::upper,   &BodyLook::lower,      &BodyLook::titleColour,
                                                     &BodyLook::title,   &BodyLook::textColour, &BodyLook::rule};
    for (RValue BodyLook::*v : kValues)
        if (!Same(a.*v, b.*v)) return false;
    return a.t == b.t && a.yAtual == b.yAtual && a.yMin == b.yMin && a.yMax == b.yMax && a.widths == b.widths &&
           a.state == b.state && std::equal(a.labels.begin(), a.labels.end(), b.labels.begin(), b.labels.end(), Same);
}

// The drawing state the body takes from its caller, flattened to numbers; false when it cannot be
// told (a shader is set: its uniforms cannot be read back), so the body is drawn every time. Colour,
// alpha, font and alignment are not part of it: the body's sprites pass their own colour and alpha
// and every text and badge is drawn after draw_set_text has set all four. The blend mode is: the
// background, illustration and jaws are drawn before the title resets it. Depth, stencil and culling
// are left as the runtime sets them up; the game never changes them.
bool CallerState(CInstance* self, CInstance* other, std::vector<double>& out)
{
    const RValue shader = Call(self, other, b_shader_current);
    if (RValue_Kind(&shader) != VALUE_REAL) return false;
    out.clear();
    auto add = [&](const RValue& v) {
        int32_t n = 0;
        const RValue* e = ElementsOf(v, &n);
        if (!e) out.push_back(Real(v));
        for (int32_t i = 0; i < n; ++i) out.push_back(Real(e[i]));
    };
    for (const Builtin* get : {&b_gpu_get_blendenable, &b_gpu_get_blendmode_ext_sepalpha, &b_gpu_get_blendequation_sepalpha,
                               &b_gpu_get_colorwriteenable, &b_gpu_get_alphatestenable, &b_gpu_get_alphatestref,
                               &b_gpu_get_texfilter, &b_gpu_get_fog})
        add(Call(self, other, *get));
    add(Call(self, other, b_matrix_get, {kWorldMatrix}));
    return true;
}

// What of a card's look is read from its caller and its own surface and jaw: the caller's drawing
// state (false when it cannot be told), the surface, the texture size and the jaw's place.
bool PlaceOfLook(CInstance* self, CInstance* other, BodyLook& look)
{
    const bool reusable = CallerState(self, other, look.state);
    look.surface = Get(self, v_carta_surface);
    look.t = SizeIndex();
    look.yAtual = GetReal(self, v_y_boca_atual);
    look.yMin = GetReal(self, v_y_boca_min);
    look.yMax = GetReal(self, v_y_boca_max);
    return reusable;
}

bool SamePlace(const BodyLook& a, const BodyLook& b)
{
    return Same(a.surface, b.surface) && a.t == b.t && a.yAtual == b.yAtual && a.yMin == b.yMin && a.yMax == b.yMax && a.state == b.state;
}

// The card's body as it would be drawn now. The badges are measured with the font alone set, so
// the caller's blend mode is still in effect when the body's first sprites are drawn.
BodyLook Look(CInstance* self, CInstance* other, bool* reusable)
{
    BodyLook look;
    *reusable = PlaceOfLook(self, other, look);
    look.background = FieldVariant(self, v_spr_background);
    const RValue ilustracao = FieldVariant(self, v_spr_ilustracao);
    if (CallReal(self, other, b_sprite_exists, {ilustracao}) > 0.5) look.illustration = ilustracao;
    look.upper = FieldVariant(self, v_spr_boca_cima);
    look.lower = FieldVariant(self, v_spr_boca_baixo);
    look.titleColour = Get(self, v_c_titulo);
    look.title = CallFn(self, other, &txt, {Get(self, v_titulo)});
    RValue first = Call(self, other, b_array_create, {1, Get(self, v_raridade)});
    const RValue classes = Call(self, other, b_array_concat, {first, Get(self, v_class)});
    Call(self, other, b_draw_set_font, {kTextFont});
    for (int32_t i = 0, n = LengthOf(classes); i < n; ++i) {
        look.labels.push_back(ClassLabel(self, other, ElementOf(classes, i)));
        look.widths.push_back(CallReal(self, other, b_string_width, {look.labels.back()}) * kTextScale);
    }
    RValue text = CallFn(self, other, &txt, {Get(self, v_texto)});
    const std::pair<const Const*, const OwnVariable*> values[] = {
        {&k::hash, &v_valor_a}, {&k::hash_a, &v_valor_a}, {&k::hash_b, &v_valor_b}, {&k::hash_c, &v_valor_c}, {&k::hash_t, &v_tempo}};
    for (const auto& [mark, value] : values) text = Call(self, other, b_string_replace_all, {text, *mark, Get(self, *value)});
    look.rule = text;
    look.textColour = Get(self, v_c_texto);
    return look;
}

// The card body drawn into the card's surface from its look: the jaw's position d and the badge
// rows' height H place the parts, and the mask cuts them to the card's shape.
void DrawBody(CInstance* self, CInstance* other, const BodyLook& look)
{
    const double f = look.t == 0 ? 2 : 1;
    Call(self, other, b_surface_set_target, {look.surface});
    Call(self, other, b_draw_clear_alpha, {kWhite, 0});
    const double d = (look.yAtual - look.yMax) * 0.45;
    Sprite(self, look.background, 0, d, f);
    if (RValue_Kind(&look.illustration) != VALUE_UNDEFINED) Sprite(self, look.illustration, 0, d, f);
    Sprite(self, look.upper, 0, 0, f);
    Sprite(self, look.lower, 0, look.yAtual, f);
    Sprite(self, look.upper, 0, 0, f);
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, look.titleColour});
    CallFn(self, other, &draw_text_stretched, {350, 57, look.title, 435, 70});
    const double delta = look.yAtual - look.yMin;
    const size_t n = look.widths.size();
    double X = 0, H = 0;
    for (size_t i = 0; i < n; ++i) {
        X += look.widths[i] + 50;
        if (X > kRowWidth) X = 0, H += kRow;
    }
    X = 0;
    double Y = -H;
    for (size_t i = 0; i < n; ++i) {
        const double w = look.widths[i];
        if (X + (w + 50) > kRowWidth) X = 0, Y += kRow;
        Badge(self, other, look.labels[i], w, 50 + X, kBadgeTop + delta + Y);
        X += w + 50;
    }
    CallFn(self, other, &draw_set_text, {kTextFont, 1, 1, look.textColour});
    const double yt = ((kBadgeTop - H + delta) + (300 + delta)) / 2;
    Call(self, other, b_draw_text_ext_transformed, {302, yt, look.rule, 130, kRowWidth / kTextScale, kTextScale, kTextScale, 0});
    // Cut to the card's shape: every pixel times the mask's alpha.
    Call(self, other, b_gpu_set_blendmode_ext, {1, 5});
    Sprite(self, kMask + look.t, 0, 0, f);
    Call(self, other, b_gpu_set_blendmode, {0});
    Call(self, other, b_surface_reset_target);
}

// The price badge's dark outline, kept drawn in a surface of the card's own while the badge's look
// and the caller's drawing state stay the same (the pulsing outline of a selected card's badge is
// drawn afresh). A lost surface is made again; with a shader set the outline is drawn every call.
struct KeptRing {
    double surface = -1, w = 0, h = 0;
    std::vector<double> key;
    std::vector<outline::Rect> held;  // the parts of the surface its ring was drawn into (empty: all)
};
std::unordered_map<int32_t, KeptRing> g_badges;

void FreeRing(CInstance* self, KeptRing& kept)
{
    if (kept.surface >= 0 && CallReal(self, nullptr, b_surface_exists, {kept.surface}) > 0.5) Call(self, nullptr, b_surface_free, {kept.surface});
    kept.surface = -1;
}

// A card's kept outline let go of, its surface freed.
void DropBadge(CInstance* self, int32_t card)
{
    if (auto kept = g_badges.find(card); kept != g_badges.end()) {
        FreeRing(self, kept->second);
        g_badges.erase(kept);
    }
}

// The look last drawn into each card's surface, by card id. A card's entry goes with the card
// (ForgetBody from its CleanUp) and with its surface; the entries of cards that left without one
// are dropped whenever the table has doubled since it was last swept. The game's start empties it.
std::unordered_map<int32_t, BodyLook> g_bodies;
size_t g_sweptAt = 0;

void Sweep()
{
    constexpr size_t kLeast = 64;
    if (g_bodies.size() < std::max(kLeast, 2 * g_sweptAt)) return;
    for (auto it = g_bodies.begin(); it != g_bodies.end();) it = InstanceKnown(it->first) ? std::next(it) : g_bodies.erase(it);
    g_sweptAt = g_bodies.size();
    for (auto it = g_badges.begin(); it != g_badges.end();) {
        if (InstanceKnown(it->first)) {
            ++it;
            continue;
        }
        FreeRing(nullptr, it->second);
        it = g_badges.erase(it);
    }
}

// While the hand draws its row (cards::CoverLooks), the cards whose looks BodyCover found the same
// as their kept ones, texts, sprites and badges alike: nothing the row draws in between changes what
// those are read from, so each card's own carta_draw, which comes next but one, need only read its
// place again (see PlaceOfLook).
int g_coverLookScopes = 0;
std::vector<int32_t> g_coverLookCards;

// The body drawn into the card's surface unless the surface already holds this very look. Either
// way the text state is left as drawing the body leaves it (the rule text's font, alignment and
// colour, opaque and normally blended).
void Body(CInstance* self, CInstance* other)
{
    const int32_t id = int32_t(GetReal(self, v_id));
    auto kept = g_bodies.find(id);
    if (const auto checked = std::find(g_coverLookCards.begin(), g_coverLookCards.end(), id); checked != g_coverLookCards.end()) {
        g_coverLookCards.erase(checked);
        BodyLook place;
        if (PlaceOfLook(self, other, place) && kept != g_bodies.end() && SamePlace(kept->second, place)) {
            CallFn(self, other, &draw_set_text, {kTextFont, 1, 1, kept->second.textColour});
            return;
        }
    }
    bool reusable = false;
    BodyLook look = Look(self, other, &reusable);
    if (reusable && kept != g_bodies.end() && SameLook(kept->second, look)) {
        CallFn(self, other, &draw_set_text, {kTextFont, 1, 1, look.textColour});
        return;
    }
    DrawBody(self, other, look);
    if (!reusable) {
        if (kept != g_bodies.end()) g_bodies.erase(kept);
    } else if (kept != g_bodies.end()) {
        kept->second = std::move(look);
    } else {
        g_bodies.emplace(id, std::move(look));
        Sweep();
    }
}

void KeptBadge(CInstance* self, CInstance* other, const outline::SpriteRing& ring, double x, double y)
{
    const int32_t id = int32_t(GetReal(self, v_id));
    std::vector<double> key = {Real(ring.sprite), Real(ring.subimage), ring.xscale, ring.yscale, Real(ring.angle), Real(ring.blend),
                               Real(ring.alpha),  Real(ring.colour),   ring.width,  ring.copies};
    std::vector<double> state;
    if (!CallerState(self, other, state)) {
        DropBadge(self, id);
        CallFn(self, other, &draw_sprite_ext_with_outline, {ring.sprite, ring.subimage, x, y, ring.xscale, ring.yscale, ring.angle,
                                                            ring.blend, ring.alpha, ring.colour, ring.width, ring.copies});
        return;
    }
    key.insert(key.end(), state.begin(), state.end());
    KeptRing& kept = g_badges[id];
    const bool there = kept.surface >= 0 && CallReal(self, other, b_surface_exists, {kept.surface}) > 0.5;
    const outline::RingGeometry g = outline::PlacingOf(self, other, ring);
    if (there && kept.key == key) {
        outline::LeaveRingState(self, other, ring);
    } else {
        if (!there || kept.w != g.w || kept.h != g.h) {
            FreeRing(self, kept);
            kept.surface = CallReal(self, other, b_surface_create, {g.w, g.h});
            kept.w = g.w, kept.h = g.h;
        }
        kept.held = outline::DrawRingInto(self, other, ring, g, kept.surface);
        kept.key = std::move(key);
    }
    outline::PlaceRing(self, other, ring, g, kept.surface, x, y, kept.held);
}

// The selected card's price badge pulses: its outline's width grows by 8 to 10 with the shared
// outline pulse.
double BadgePulse(CInstance* self, CInstance* other)
{
    const double phase = GetRealOn(int(objects::obj_efeitos_controle), v_contorno_step);
    const RValue channel = Call(self, other, b_animcurve_get_channel, {kPulseCurve, 0});
    const double v = CallReal(self, other, b_animcurve_channel_evaluate, {channel, phase});
    return Real(CallFn(self, other, &math_remap, {v, 0, 1, 8, 10}));
}

// The selected card's price-badge outline, as PriceBadge draws it (s: the badge's scale).
outline::SpriteRing SelectedBadgeRing(double s, double angle, double pulse)
{
    auto number = [](double v) {
        RValue r;
        RValue_SetReal(&r, v);
        return r;
    };
    outline::SpriteRing ring;
    ring.sprite = number(kPriceBadge + SizeIndex()), ring.subimage = number(0), ring.angle = number(angle);
    ring.blend = number(kWhite), ring.alpha = number(1), ring.colour = number(kOrange);
    ring.xscale = ring.yscale = s, ring.width = 8 + pulse, ring.copies = 40;
    return ring;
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
        const double g = BadgePulse(self, other);
        const outline::SpriteRing ring = SelectedBadgeRing(s, angle, g);
        CallFn(self, other, &draw_sprite_ext_with_outline, {ring.sprite, ring.subimage, bx, by, ring.xscale, ring.yscale, ring.angle,
                                                            ring.blend, ring.alpha, ring.colour, ring.width, ring.copies});
        CallFn(self, other, &draw_set_text, {kTextFont, 0, 2, kBlue});
        CallFn(self, other, &draw_text_ext_transformed_with_outline, {tx, ty, p, 100, 10000, e, e, angle, kOrange, 10 + g, 20});
    }
    outline::SpriteRing ring;
    auto number = [](double v) {
        RValue r;
        RValue_SetReal(&r, v);
        return r;
    };
    ring.sprite = number(sprite), ring.subimage = number(0), ring.angle = number(angle), ring.blend = number(kWhite);
    ring.alpha = number(1), ring.colour = number(kDark);
    ring.xscale = ring.yscale = s, ring.width = 8, ring.copies = 20;
    KeptBadge(self, other, ring, bx, by);
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 2, kBlue});
    CallFn(self, other, &draw_text_ext_transformed_with_outline, {tx, ty, p, 100, 10000, e, e, angle, kDark, 10});
}

// The jaw's place eased toward its target, put on it once it is within kJawSettled of it. The ease
// only ever covers a share of the distance left, and in floating point the last steps crawl one
// unit in the last place a frame for dozens of frames: each a new look, so the card's whole body
// is drawn again frame after frame, for a change of a billionth of a pixel. A millionth of a pixel
// moves no drawn pixel either, and is reached about a second sooner than the crawl ends.
constexpr double kJawSettled = 1e-6;
double Settled(double eased, double target) { return std::fabs(eased - target) < kJawSettled ? target : eased; }

// An optional flag: absent or undefined takes its default, false.
bool Flag(int argc, RValue** args, int i)
{
    const RValue& v = Param(argc, args, i);
    return RValue_Kind(&v) != VALUE_UNDEFINED && Truthy(v);
}

// The box the next card's body is laid around (CoveredBody), taken by that card's DrawCard.
bool g_covered = false;
outline::Rect g_cover;

void DrawCard(CInstance* self, CInstance* other, int argc, RValue** args)
{
    const bool covered = g_covered;
    g_covered = false;
    const double x = Real(Param(argc, args, 1)), y = Real(Param(argc, args, 2));
    const double scale = Real(Param(argc, args, 3)), angle = Real(Param(argc, args, 4));
    const bool jaw = Truthy(Param(argc, args, 5));
    const bool price = Flag(argc, args, 6), selected = Flag(argc, args, 7);
    const double f = SizeIndex() == 0 ? 2 : 1, s = scale * f;
    const double target = GetReal(self, jaw ? v_y_boca_min : v_y_boca_max);
    Set(self, v_y_boca_atual, Settled(Real(CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y_boca_atual), target, 1.0})), target));
    if (CallReal(self, other, b_surface_exists, {Get(self, v_carta_surface)}) <= 0.5) {
        Call(self, other, b_surface_free, {Get(self, v_carta_surface)});
        SetValue(self, v_carta_surface, Call(self, other, b_surface_create, {kSurfaceW, kSurfaceH}));
        g_bodies.erase(int32_t(GetReal(self, v_id)));
    }
    Body(self, other);
    if (price) PriceBadge(self, other, x, y, scale, angle, s, selected);
    if (covered)
        outline::DrawSurfaceAround(self, other, Get(self, v_carta_surface), kSurfaceW, kSurfaceH, x, y, scale, angle, kWhite, 1, g_cover);
    else
        Call(self, other, b_draw_surface_ext, {Get(self, v_carta_surface), x, y, scale, scale, angle, kWhite, 1});
    // The frame is a rim around the body, clear inside: it is drawn only where its rim can reach.
    outline::DrawSpriteParts(self, other, FieldVariant(self, v_spr_moldura), 0, x, y, s, s, angle, kWhite, 1);
    for (const OwnVariable* v : {&v_spr_bandeira, &v_spr_icon}) Sprite(self, FieldVariant(self, *v), x, y, s, angle);
    Set(self, v_draw_x, x);
    Set(self, v_draw_y, y);
    Set(self, v_draw_scale, scale);
    Set(self, v_draw_rot, angle);
}

}  // namespace
}  // namespace carta_draw_file

using namespace carta_draw_file;

namespace cards {
void ForgetBody(CInstance* self, int32_t card)
{
    g_bodies.erase(card);
    DropBadge(self, card);
}
size_t BodiesKept() { return g_bodies.size(); }
void FillSelectedBadgeAhead(CInstance* self, CInstance* other, double scale, double angle)
{
    const double s = scale * (SizeIndex() == 0 ? 2 : 1);
    outline::FillRingAhead(self, other, SelectedBadgeRing(s, angle, BadgePulse(self, other)));
}
size_t BadgesKept() { return g_badges.size(); }
bool BodyCover(CInstance* card, CInstance* other, double x, double y, double scale, double angle, bool jaw, outline::Rect& cover)
{
    const auto kept = g_bodies.find(int32_t(GetReal(card, v_id)));
    if (kept == g_bodies.end() || CallReal(card, other, b_surface_exists, {Get(card, v_carta_surface)}) <= 0.5) return false;
    // carta_draw eases the jaw before it looks at the body: a jaw at its target stays there.
    if (GetReal(card, v_y_boca_atual) != GetReal(card, jaw ? v_y_boca_min : v_y_boca_max)) return false;
    const RValue font = Call(card, other, b_draw_get_font);
    bool reusable = false;
    const BodyLook look = Look(card, other, &reusable);
    Call(card, other, b_draw_set_font, {font});
    if (!reusable || !SameLook(kept->second, look)) return false;
    if (g_coverLookScopes > 0) g_coverLookCards.push_back(int32_t(GetReal(card, v_id)));
    BodyLook& body = kept->second;
    if (!body.tilesRead) {
        body.tiles = outline::ReadSurfaceLayout(card, other, Real(look.surface), int32_t(kSurfaceW), int32_t(kSurfaceH));
        body.tilesRead = true;
        if (!outline::OpaqueTileBox(body.tiles, body.opaqueTiles)) body.opaqueTiles = {};
    }
    return outline::SurfaceCoverOfBox(card, other, body.opaqueTiles, kSurfaceW, kSurfaceH, x, y, scale, angle, cover);
}
CoveredBody::CoveredBody(const outline::Rect& cover)
{
    g_covered = true;
    g_cover = cover;
}
CoveredBody::~CoveredBody() { g_covered = false; }
CoverLooks::CoverLooks() { ++g_coverLookScopes; }
CoverLooks::~CoverLooks()
{
    if (--g_coverLookScopes == 0) g_coverLookCards.clear();
}
double KeptBadgeSurface(int32_t card)
{
    const auto kept = g_badges.find(card);
    return kept == g_badges.end() ? -1 : kept->second.surface;
}
}  // namespace cards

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
                                      Flag(argc, args, 3)));
    return result;
}

RValue& global_scr_carta_draw(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_bodies.clear();
    g_badges.clear();
    g_sweptAt = 0;
    BindGlobal(g_carta_draw, &carta_draw);
    BindGlobal(g_carta_draw_class, &carta_draw_class);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
