// The sound manager's controller: one persistent instance, made in the first room, that each step
// pauses and resumes the music with the game, carries gain changes to the playing voices, moves the
// player emitter and the listener with the player and the camera, follows the moving sounds and picks
// the battle turn's music; its alarms run the culling pass and the fade completion pass, its room
// events the room's music and the flush of the looped sounds, and it carries a developer view of
// the registered sounds with volume keys.
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"

namespace game {
namespace {

using namespace sound;

Builtin b_audio_falloff_set_model("audio_falloff_set_model");
Builtin b_audio_listener_orientation("audio_listener_orientation");
Builtin b_audio_listener_position("audio_listener_position"), b_audio_emitter_create("audio_emitter_create");
Builtin b_audio_emitter_position("audio_emitter_position"), b_audio_emitter_falloff("audio_emitter_falloff");
Builtin b_audio_debug("audio_debug"), b_instance_exists("instance_exists"), b_lengthdir_x("lengthdir_x");
Builtin b_lengthdir_y("lengthdir_y"), b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha");
Builtin b_draw_circle("draw_circle"), b_draw_sprite("draw_sprite"), b_draw_set_font("draw_set_font");
Builtin b_draw_set_valign("draw_set_valign"), b_draw_set_halign("draw_set_halign"), b_draw_text("draw_text");
Builtin b_string("string"), b_keyboard_check("keyboard_check"), b_keyboard_check_pressed("keyboard_check_pressed");
Variable v_x("x"), v_y("y"), v_id("id"), v_alarm("alarm"), v_room("room"), v_sprite_index("sprite_index");
Variable v_segindo_camera("segindo_camera"), v_som_gain_local("som_gain_local"), v_msc_gain_local("msc_gain_local");
Variable v_asset_msc_ui("asset_msc_ui"), v_asset_room_configuracao("asset_room_configuracao");
Variable v_asset_obj_player("asset_obj_player"), v_asset_obj_camara("asset_obj_camara");
Variable v_trocou_trilha_do_turno("trocou_trilha_do_turno");
Global cam_angle("cam_angle"), g_periodo_agora("linha_do_tempo_get_periodo_do_dia_agora");

namespace k {
const Const dia{"Dia"}, noite{"Noite"};
const Const formato{
    "som_gain_global: {0}% >> Aperte S + UP/DOWN para controlar o volume.\n"
    "msc_gain_global: {1}% >> Aperte M + UP/DOWN para controlar o volume.\n"
    "som_ui_gain_global: {2}% >> Aperte U + UP/DOWN para controlar o volume."};
}  // namespace k

constexpr int kShift = 16, kControl = 17, kSpace = 32, kUp = 38, kDown = 40, kKeyM = 77, kKeyN = 78, kKeyS = 83,
              kKeyU = 85;

bool Exists(const Arg& instance) { return CallReal(nullptr, nullptr, b_instance_exists, {instance}) > 0.5; }
bool Held(int key) { return CallReal(nullptr, nullptr, b_keyboard_check, {key}) > 0.5; }
double FalloffMax(CInstance* self, const Arg& radius)
{
    return Real(CallFn(self, nullptr, &dj_get_falloff_max, {radius}));
}

// The listener at the origin, facing into the screen with up towards negative y.
void ParkListener()
{
    Call(nullptr, nullptr, b_audio_listener_orientation, {0, 0, 1, 0, -1, 0});
    Call(nullptr, nullptr, b_audio_listener_position, {0, 0, 0});
}

// Every track faded out, then the given ones started together over them.
void Soundtrack(CInstance* self, std::initializer_list<int> tracks)
{
    CallFn(self, nullptr, &dj_stop_all_trilha_sonora);
    for (int track : tracks) CallFn(self, nullptr, &dj_set_trilha_sonora, {track, false});
}

// The period of the day the time line is in (undefined before the time line's script binds it).
RValue PeriodNow(CInstance* self)
{
    RValue method = GetGlobal(g_periodo_agora), period;
    if (RValue_Kind(&method) == VALUE_OBJECT) VM_CallMethod(self, nullptr, &period, 0, &method, nullptr);
    return period;
}

// A debug volume key pair: up raises the gain while it is below 1, down lowers it while above 0.
void VolumeKeys(int key, const Global& gain)
{
    const double g = GetGlobalReal(gain);
    if (Held(kUp) && Held(key) && Less(g, 1)) SetGlobal(gain, g + 0.01);
    const double h = GetGlobalReal(gain);
    if (Held(kDown) && Held(key) && Greater(h, 0)) SetGlobal(gain, h - 0.01);
}

}  // namespace

void obj_dj_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_audio_falloff_set_model, {8});
    ParkListener();
    Set(self, v_segindo_camera, false);
    SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 0, 10);
    Set(self, v_som_gain_local, 0);
    Set(self, v_msc_gain_local, 0);
    Set(self, v_asset_msc_ui, -1);
    Set(self, v_asset_room_configuracao, -1);
    Set(self, v_asset_obj_player, int(objects::obj_player_peleja));
    Set(self, v_asset_obj_camara, int(objects::obj_camera));
    const double falloff = FalloffMax(self, kRadius);
    const RValue emitter = Call(self, other, b_audio_emitter_create);
    SetGlobal(som_emissor_player, emitter);
    Call(self, other, b_audio_emitter_position, {emitter, 0, 0, 0});
    Call(self, other, b_audio_emitter_falloff, {emitter, kReference, falloff, 1});
    Set(self, v_trocou_trilha_do_turno, false);
}

void obj_dj_alarm_0(CInstance* self, CInstance*) { Sound_CullingPass(self); }
void obj_dj_alarm_1(CInstance* self, CInstance*) { Sound_FadeCompletionPass(self); }

void obj_dj_step(CInstance* self, CInstance* other)
{
    Sound_PausePass(self, Truthy(GetGlobal(in_pause_any)));
    const double falloff = FalloffMax(self, kRadius);
    Sound_GainUpdate(self);
    Sound_MusicGainUpdate(self);

    const RValue player = Get(self, v_asset_obj_player);
    if (Exists(player)) {
        CallFn(self, other, &dj_criar_som_player_delay_step);
        const int32_t target = int32_t(Real(player));
        const RValue emitter = GetGlobal(som_emissor_player);
        Call(self, other, b_audio_emitter_position, {emitter, GetRealOn(target, v_x), GetRealOn(target, v_y), 0});
        Call(self, other, b_audio_emitter_falloff, {emitter, kReference, falloff, 1});
    }

    if (Exists(Get(self, v_asset_obj_camara))) {
        // The screen's up direction turned with the camera: (sin angle, -cos angle).
        const double a = GetGlobalReal(cam_angle) - 90;
        Call(self, other, b_audio_listener_orientation,
             {0, 0, 1, Call(self, other, b_lengthdir_x, {1, a}), Call(self, other, b_lengthdir_y, {-1, a}), 0});
        Call(self, other, b_audio_listener_position, {GetGlobal(cam_x), GetGlobal(cam_y), 0});
        Set(self, v_segindo_camera, true);
        Sound_FollowPass(self);
    } else if (Truthy(Get(self, v_segindo_camera))) {
        ParkListener();
        Set(self, v_segindo_camera, false);
    }

    // The battle's music, chosen once per turn (the time line's turn advance clears the flag).
    if (GetReal(self, v_room) == int(rooms::rm_peleja) && !Truthy(Get(self, v_trocou_trilha_do_turno))) {
        const RValue period = PeriodNow(self);
        if (Equal(period, k::dia))
            Soundtrack(self, {sounds::mus_dia_1, sounds::mus_dia_2});
        else if (Equal(period, k::noite))
            Soundtrack(self, {sounds::mus_noite});
        else
            Soundtrack(self, {});
        Set(self, v_trocou_trilha_do_turno, true);
    }
}

// The camp's music is both day tracks and the camp track; planning fades everything out; any other
// room keeps what plays.
void obj_dj_room_start(CInstance* self, CInstance*)
{
    const double room = GetReal(self, v_room);
    if (room == int(rooms::rm_acampamento))
        Soundtrack(self, {sounds::mus_dia_1, sounds::mus_dia_2, sounds::mus_acampamento});
    else if (room == int(rooms::rm_planejamento))
        Soundtrack(self, {});
}

void obj_dj_room_end(CInstance* self, CInstance*) { Sound_Flush(self); }

// The debug view: at each registered sound (tombstones too) the culling range, the reference
// distance, the falloff maximum with three rings between, and the manager's own sprite.
void obj_dj_draw(CInstance* self, CInstance* other)
{
    if (!Truthy(GetGlobal(som_debug))) return;
    const RValue list = GetGlobal(som_array_sons_loop);
    for (int32_t i = 0, n = LengthOf(list); i < n; ++i) {
        const RValue entry = ElementOf(list, i);
        const double falloff = FalloffMax(self, ElementOf(entry, kRadiusSlot));
        const double x = Real(ElementOf(entry, kX)), y = Real(ElementOf(entry, kY));
        auto circle = [&](double r) { Call(self, other, b_draw_circle, {x, y, r, true}); };
        Call(self, other, b_draw_set_colour, {0x0000FF});
        Call(self, other, b_draw_set_alpha, {0.25});
        circle(falloff + kMargin);
        Call(self, other, b_draw_set_colour, {0xFF00FF});
        Call(self, other, b_draw_set_alpha, {0.5});
        circle(kReference);
        Call(self, other, b_draw_set_colour, {0x800080});
        circle(falloff);
        const double r = falloff - kReference;
        for (double f : {0.25, 0.5, 0.75}) circle(kReference + r * f);
        Call(self, other, b_draw_sprite, {Get(self, v_sprite_index), 0, x, y});
    }
}

// The debug volumes, outlined in black, and the keys that change them or start the exempt track.
void obj_dj_draw_gui(CInstance* self, CInstance* other)
{
    if (!Truthy(GetGlobal(som_debug))) return;
    Call(self, other, b_draw_set_font, {int(fonts::fnt_debug)});
    Call(self, other, b_draw_set_valign, {0});
    Call(self, other, b_draw_set_halign, {0});
    Call(self, other, b_draw_set_alpha, {1});
    const RValue text = Call(self, other, b_string,
                             {k::formato, GetGlobalReal(som_gain_global) * 100, GetGlobalReal(msc_gain_global) * 100,
                              GetGlobalReal(som_ui_gain_global) * 100});
    Call(self, other, b_draw_set_colour, {0});
    for (const auto& [x, y] : {std::pair{47, 47}, {53, 47}, {53, 53}, {47, 53}})
        Call(self, other, b_draw_text, {x, y, text});
    Call(self, other, b_draw_set_colour, {0xFFFFFF});
    Call(self, other, b_draw_text, {50, 50, text});
    VolumeKeys(kKeyS, som_gain_global);
    VolumeKeys(kKeyM, msc_gain_global);
    VolumeKeys(kKeyU, som_ui_gain_global);
    const bool space = CallReal(self, other, b_keyboard_check_pressed, {kSpace}) > 0.5;
    if (space && Held(kKeyM)) CallFn(self, other, &dj_set_trilha_sonora, {Get(self, v_asset_msc_ui)});
    if (space && Held(kKeyN)) CallFn(self, other, &dj_set_trilha_sonora, {Get(self, v_asset_msc_ui), false});
}

// Ctrl+Shift+S switches the debug view on (and the runner's audio debug mode); nothing switches it off.
void obj_dj_keypress_s(CInstance* self, CInstance* other)
{
    if (!Held(kShift) || !Held(kControl)) return;
    SetGlobal(som_debug, true);
    Call(self, other, b_audio_debug, {true});
}

}  // namespace game
