// The planning screen's backdrop and its vertical scroll: a column of three screens 2560 apart (the
// offer, the day and night slots, the special slot) slid so that the screen of the current state
// is in view. The card slots add the scroll (`y_telas`) to their own positions.
//
// The backdrop is the first thing drawn into the view's target, over the room's background colour,
// and it stays still for most of the screen's life. A software rasteriser shades every pixel of its
// sprites each frame (about 3 Mpx at 2560 x 1440, the costliest draw of the frame), so once the
// backdrop has been drawn the same way two frames running, the target as it stands after it is
// kept in a surface of the target's size, and the frames after copy that surface back instead of
// drawing: a copy of texels, the very bytes the drawing left. Whatever the drawing depends on (the
// sprite, the scroll, the matrices, the target's size, the background's colour and the blend and
// filter states) is compared each frame; any change draws again, and a kept surface that is gone
// is made again in the same frame. The card slots' notches are carved into the backdrop: drawn
// right after its sprites, they are kept in the copy with it, their looks part of the key, and the
// slots leave them out (a focused slot draws its outlined notch itself).
#include <cstdint>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/planning/Planning.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planejamento_background {

using namespace planning;

Builtin b_draw_sprite_ext("draw_sprite_ext");
Builtin b_surface_get_target("surface_get_target"), b_surface_exists("surface_exists"), b_surface_create("surface_create");
Builtin b_surface_free("surface_free"), b_surface_copy("surface_copy"), b_surface_get_width("surface_get_width");
Builtin b_surface_get_height("surface_get_height"), b_surface_depth_disable("surface_depth_disable");
Builtin b_surface_get_depth_disable("surface_get_depth_disable"), b_matrix_get("matrix_get");
Builtin b_layer_get_id("layer_get_id"), b_layer_get_visible("layer_get_visible");
Builtin b_layer_background_get_id("layer_background_get_id"), b_layer_background_get_blend("layer_background_get_blend");
Builtin b_layer_background_get_alpha("layer_background_get_alpha"), b_gpu_get_blendenable("gpu_get_blendenable");
Builtin b_gpu_get_blendmode("gpu_get_blendmode"), b_gpu_get_texfilter("gpu_get_texfilter");
Variable v_id("id");
OwnVariable v_fundo_guardado("fundo_guardado");
namespace k {
const Const background{"Background"};
}  // namespace k

constexpr double kScreen = 2560, kMirrorX = 3440, kSlideTime = 0.5;

// What the backdrop's pixels are made from: the sprite and its scale, the scroll, the target's size,
// the view, projection and world matrices, the room background's colour, alpha and visibility, and
// the blend and filter states.
// Then the look of each slot's notch drawn with it (see PlanningSlots_Notches).
constexpr int kMatrixValues = 3 * 16;
constexpr int kKeyValues = 5 + kMatrixValues + 3 + 3;
using Key = std::vector<double>;

// The kept copy: whose it is (the backdrop instance, which holds the surface in `fundo_guardado`),
// the key it was taken under, and the key of the last frame drawn (a copy is taken when two frames
// running have one key).
struct Kept {
    double owner = -1;
    bool valid = false;
    bool lastKnown = false;
    Key key{};
    Key last{};
};
Kept g_kept;
bool g_keep = true;

// Appends the 16 numbers of matrix `which` (0 view, 1 projection, 2 world).
void MatrixInto(CInstance* self, CInstance* other, int which, Key& key, int& at)
{
    const RValue m = Call(self, other, b_matrix_get, {which});
    int32_t n = 0;
    const RValue* e = ElementsOf(m, &n);
    for (int32_t i = 0; i < 16; ++i) key[size_t(at++)] = i < n ? Real(e[i]) : 0;
}

// The key of this frame's backdrop drawn with `sprite` at scale `s` and scroll `y` into a target of
// w x h.
Key KeyOf(CInstance* self, CInstance* other, int sprite, double s, double y, double w, double h, const std::vector<PlanningNotch>& notches)
{
    Key key(kKeyValues);
    int at = 0;
    for (double v : {double(sprite), s, y, w, h}) key[size_t(at++)] = v;
    for (int which = 0; which < 3; ++which) MatrixInto(self, other, which, key, at);
    const RValue layer = Call(self, other, b_layer_get_id, {k::background});
    const bool found = Real(layer) >= 0;
    const RValue background = found ? Call(self, other, b_layer_background_get_id, {layer}) : RValue();
    const bool hasBackground = found && Real(background) >= 0;
    key[size_t(at++)] = found ? Real(Call(self, other, b_layer_get_visible, {layer})) : -1;
    key[size_t(at++)] = hasBackground ? Real(Call(self, other, b_layer_background_get_blend, {background})) : -1;
    key[size_t(at++)] = hasBackground ? Real(Call(self, other, b_layer_background_get_alpha, {background})) : -1;
    key[size_t(at++)] = Real(Call(self, other, b_gpu_get_blendenable));
    const RValue mode = Call(self, other, b_gpu_get_blendmode);
    key[size_t(at++)] = RValue_Kind(&mode) == VALUE_REAL ? Real(mode) : -1;
    key[size_t(at++)] = Real(Call(self, other, b_gpu_get_texfilter));
    for (const PlanningNotch& n : notches) {
        key.push_back(n.slot);
        key.push_back(double(n.look.size()));
        key.insert(key.end(), n.look.begin(), n.look.end());
    }
    return key;
}

// A surface of w x h without a depth buffer (the copy needs colour alone).
RValue NewSurface(CInstance* self, CInstance* other, double w, double h)
{
    const RValue depthWas = Call(self, other, b_surface_get_depth_disable);
    Call(self, other, b_surface_depth_disable, {true});
    RValue s = Call(self, other, b_surface_create, {w, h});
    Call(self, other, b_surface_depth_disable, {depthWas});
    return s;
}

bool Exists(CInstance* self, CInstance* other, const RValue& s) { return Truthy(Call(self, other, b_surface_exists, {s})); }

bool SurfaceFits(CInstance* self, CInstance* other, const RValue& s, double w, double h)
{
    if (!Exists(self, other, s)) return false;
    return Real(Call(self, other, b_surface_get_width, {s})) == w && Real(Call(self, other, b_surface_get_height, {s})) == h;
}

}  // namespace planejamento_background
using namespace planejamento_background;

void planning::PlanningBackdrop_SetKept(bool on) { g_keep = on; }

void obj_planejamento_background_create(CInstance* self, CInstance*)
{
    Set(self, v_y_telas, 0);
    Set(self, v_fundo_guardado, -1);
}

void obj_planejamento_background_draw(CInstance* self, CInstance* other)
{
    const double n = Planning_SubStage() + (Truthy(GetOn(kController, v_carta_especial_selecionada)) ? 1 : 0);
    const double y = Real(CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y_telas), -n * kScreen, kSlideTime}));
    Set(self, v_y_telas, y);
    const bool low = variants::SizeIndex() == 0;
    const int sprite = low ? sprites::spr_planejamento_fundo_1k : sprites::spr_planejamento_fundo_2k;
    const double s = low ? 2 : 1;
    std::vector<PlanningNotch> notches;
    PlanningSlots_Notches(self, other, notches);
    const auto draw = [&] {
        Call(self, other, b_draw_sprite_ext, {sprite, 0, 0, y, s, s, 0, kWhite, 1});
        Call(self, other, b_draw_sprite_ext, {sprite, 0, kMirrorX, y + kScreen, -s, s, 0, kWhite, 1});
        Call(self, other, b_draw_sprite_ext, {sprite, 0, 0, y + 2 * kScreen, s, s, 0, kWhite, 1});
        PlanningSlots_DrawNotches(self, other, notches);
        PlanningSlots_NotchesDrawn(notches);
    };
    const RValue target = Call(self, other, b_surface_get_target);
    if (!g_keep || Real(target) < 0) return draw();
    const double w = Real(Call(self, other, b_surface_get_width, {target})), h = Real(Call(self, other, b_surface_get_height, {target}));
    const Key key = KeyOf(self, other, sprite, s, y, w, h, notches);
    const double me = GetReal(self, v_id);
    Kept& k = g_kept;
    if (k.owner != me) {
        k = Kept{};
        k.owner = me;
    }
    RValue kept = Get(self, v_fundo_guardado);
    const bool fits = SurfaceFits(self, other, kept, w, h);
    if (k.valid && fits && key == k.key) {
        Call(self, other, b_surface_copy, {target, 0, 0, kept});
        PlanningSlots_NotchesDrawn(notches);
        k.last = key;
        return;
    }
    draw();
    k.valid = false;
    if (k.lastKnown && key == k.last) {
        if (!fits) {
            if (Exists(self, other, kept)) Call(self, other, b_surface_free, {kept});
            kept = NewSurface(self, other, w, h);
            SetValue(self, v_fundo_guardado, kept);
        }
        if (SurfaceFits(self, other, kept, w, h)) {
            Call(self, other, b_surface_copy, {kept, 0, 0, target});
            k.key = key;
            k.valid = true;
        }
    }
    k.last = key;
    k.lastKnown = true;
}

// The kept copy goes with the backdrop (a target-sized surface, 14.7 MB at 2560 x 1440).
void obj_planejamento_background_cleanup(CInstance* self, CInstance* other)
{
    const RValue kept = Get(self, v_fundo_guardado);
    if (Exists(self, other, kept)) Call(self, other, b_surface_free, {kept});
    if (g_kept.owner == GetReal(self, v_id)) g_kept = Kept{};
}

}  // namespace game
