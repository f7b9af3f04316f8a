// The ways into the feedback form: vezmora_start_vezmo (every entry point calls it), the platform
// name the form writes into a report, the global script scr_vezmora that binds both and loads the
// feature's pictures, and the three on-screen feedback buttons (the camp prop, the battle HUD
// button, the planning screen's button).
#include <algorithm>
#include <cctype>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/online/Online.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace vezmora {

Builtin b_show_debug_message("show_debug_message"), b_texturegroup_load("texturegroup_load");
Builtin b_instance_exists("instance_exists"), b_instance_create_depth("instance_create_depth");
Builtin b_point_in_circle("point_in_circle"), b_draw_self("draw_self");
Variable v_os_type("os_type"), v_x("x"), v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_tipo("tipo"), v_botao_id("botao_id");
Variable v_botao_selecionado("botao_selecionado");
Global g_vezmora_start_vezmo("vezmora_start_vezmo"), g_os_type_string("os_type_string");

namespace k {
const Const log_grupo{"Vezmora :: load texturegroup txt_Vezmora"}, grupo{"txt_Vezmora"}, vazio{""};
const Const hud_pause{"spr_hud_pause"}, hud_f{"spr_hud_f"};
// The \x pairs are UTF-8 bytes. A hex escape swallows every hex digit after it, so a name whose
// next letter is a to f would need its string literal split there.
const Const windows{"Windows"}, orvixnet{"\xC3\x93rvixnet"}, gnu_linux{"Linux"}, macos{"macOS"}, ios{"iOS"}, tvos{"TvOS Apple"};
const Const android{"Android"}, ps4{"PlayStation 4"}, ps5{"PlayStation 5"}, xbox{"Xbox S\xC3\xA9rie X/S"};
const Const nswitch{"Nintendo Switch"}, desconhecido{"SO desconhecido"};
}  // namespace k

// The platform names, in the order they are compared.
struct Platform {
    int32_t os;
    const Const* name;
};
// -1 is an entry like the rest, so it yields the text "SO desconhecido", while a value missing
// from the table, such as 5, matches nothing.
const Platform kPlatforms[] = {{0, &k::windows}, {24, &k::orvixnet}, {6, &k::gnu_linux}, {1, &k::macos},
                               {3, &k::ios},     {20, &k::tvos},     {4, &k::android},    {14, &k::ps4},
                               {22, &k::ps5},    {23, &k::xbox},     {21, &k::nswitch},   {-1, &k::desconhecido}};

// The buttons sit at the view's top edge, this far left of its right edge; their hot circle lies
// 100 pixels below the origin with a radius of 120.
constexpr double kHotBelow = 100, kHotRadius = 120, kPropLeft = 110, kHudFeedbackLeft = 270, kHudPauseLeft = 105;
constexpr double kOutlineColour = 4233445, kOutlineMin = 10, kOutlineMax = 15;
constexpr int kMouseReleased = 2;

void PlaceAtTop(CInstance* self, double left)
{
    // The view centre plus half the view's width is the right edge: with centre 1000, half width
    // 960 and left 110, x becomes 1850. It is worked out again on each draw, so the button follows
    // the camera.
    Set(self, v_x, GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - left);
    Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO));
}

bool PointerOver(CInstance* self, CInstance* other)
{
    // The circle hangs from the instance's own x and y, so PlaceAtTop has to run first or the test
    // uses an outdated position. With y at 0 it spans from -20 to 220.
    return CallReal(self, other, b_point_in_circle,
                    {GetReal(self, v_mouse_x), GetReal(self, v_mouse_y), GetReal(self, v_x), GetReal(self, v_y) + kHotBelow, kHotRadius}) > 0.5;
}

// A left-button release over the hot circle that no other element took in this step opens the form.
void ClickRule(CInstance* self, CInstance* other)
{
    if (!Truthy(CallFn(self, other, &comando_check, {GetGlobal(player_interacted), kComandoMouse, kMouseReleased}))) return;
    if (!PointerOver(self, other) || Truthy(GetGlobal(ui_clicou_nesse_step))) return;
    // Set before the form is opened, so that code testing this flag later in the step leaves the
    // same click alone.
    SetGlobal(ui_clicou_nesse_step, true);
    CallFn(self, other, &vezmora_start_vezmo);
}

// The camp prop and the planning button: placed, clickable, outlined while the pointer is over them.
void DrawTopButton(CInstance* self, CInstance* other, bool planning)
{
    // Placement comes first because both the click rule and the hover test below read x and y.
    PlaceAtTop(self, kPropLeft);
    ClickRule(self, other);
    CallFn(self, other, &texture_size_update);
    if (PointerOver(self, other)) {
        // Only the planning screen has this selection to overwrite; it is written on every draw
        // while the pointer stays over the button.
        if (planning) SetOn(objects::obj_planejamento_controller, v_botao_selecionado, 0);
        CallFn(self, other, &draw_self_selected, {kOutlineColour, kOutlineMin, kOutlineMax});
    } else {
        Call(self, other, b_draw_self);
    }
}

}  // namespace vezmora
using namespace vezmora;

RValue& vezmora_start_vezmo(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // One form at a time: if an instance already exists, a further call changes nothing, whichever
    // entry point made it.
    if (CallReal(self, other, b_instance_exists, {int(objects::obj_vezmora_get)}) > 0.5) return result;
    // Lower depths draw in front, so -1000 puts the form over instances with a greater depth.
    Call(self, other, b_instance_create_depth, {0, 0, -1000, int(objects::obj_vezmora_get)});
    return result;
}

RValue& os_type_string(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const double os = Real(GetBuiltinGlobal(v_os_type));
    // This empty text is the answer when no table entry matches.
    const Const* name = &k::vazio;
    for (const Platform& p : kPlatforms)
        if (os == p.os) {
            name = p.name;
            break;
        }
    result = name->v;
    (void)self;
    return result;
}

RValue& global_scr_vezmora(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_show_debug_message, {k::log_grupo});
    Call(self, other, b_texturegroup_load, {k::grupo});
    BindGlobal(g_vezmora_start_vezmo, &vezmora_start_vezmo);
    BindGlobal(g_os_type_string, &os_type_string);
    return result;
}

void obj_acampamento_vezmora_create(CInstance* self, CInstance* other) { CallFn(self, other, &texture_size_init, {RValue()}); }
void obj_acampamento_vezmora_draw(CInstance* self, CInstance* other) { DrawTopButton(self, other, false); }

// The create code below picks the sprite by tipo, so it needs a value beforehand; 0 selects the
// pause picture.
void obj_hud_peleja_botao_pre_create(CInstance* self, CInstance*) { Set(self, v_tipo, 0); }

void obj_hud_peleja_botao_create(CInstance* self, CInstance* other)
{
    // Any value other than 0 gets the second picture, whereas the draw code places and makes
    // clickable only the value 1.
    CallFn(self, other, &sprite_peleja_init, {Equal(Get(self, v_tipo), Arg(0).v) ? k::hud_pause : k::hud_f});
}

void obj_hud_peleja_botao_draw(CInstance* self, CInstance* other)
{
    const RValue tipo = Get(self, v_tipo);
    // Type 0 is only placed, with no click handled here. A type other than 0 or 1 keeps its
    // position and is just drawn.
    if (Equal(tipo, Arg(0).v)) {
        PlaceAtTop(self, kHudPauseLeft);
    } else if (Equal(tipo, Arg(1).v)) {
        PlaceAtTop(self, kHudFeedbackLeft);
        ClickRule(self, other);
    }
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

void obj_planejamento_vezmora_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {RValue()});
    Set(self, v_botao_id, 32);
}
void obj_planejamento_vezmora_draw(CInstance* self, CInstance* other) { DrawTopButton(self, other, true); }

// Works byte by byte, so a UTF-8 letter of two bytes becomes two escapes: C3 A9 turns into
// "%C3%A9". A space becomes "%20", not a plus sign.
std::string Online_FormEncode(const std::string& s)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Only a first guess at the size; text made wholly of escaped bytes needs three times its
    // length, and the string then grows by itself.
    out.reserve(s.size() * 3 / 2);
    // The unsigned type matters: a negative char would be invalid for isalnum and would index
    // outside the hex table.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Online_UploadHostHeader(const std::string& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    std::string host = url.substr(start, end - start);
    const size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    if (host.empty()) return host;
    if (host.size() >= 4 && std::equal(host.begin(), host.begin() + 4, "www.",
                                       [](char a, char b) { return std::tolower((unsigned char)a) == b; }))
        return host;
    return "www." + host;
}

// Masks what stands before the last '@' of the host part: "u:p@h/q" has start 0, end 5 and the '@'
// at 3, giving "***@h/q".
std::string Online_UrlForLog(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // With no delimiter the search returns npos, the largest size_t, so the minimum falls back to
    // the text's length.
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    // Searching backwards from just before the end keeps an '@' in the path or query from
    // counting. The test for 0 stops end - 1 from wrapping round.
    const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start || at >= end) return url;
    return url.substr(0, start) + "***" + url.substr(at);
}

}  // namespace game
