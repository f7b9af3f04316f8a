// The sound manager on the stand-in data file with audio on: the frame-locked WAV device mixes 1/60
// of a second per frame, so voices start, fade and end on the game's own clock. State is read as the
// game reads it, through the audio built-ins (voices playing or paused, their gains, emitters, the
// listener) and the manager's registries. The camp (room 2) holds a camera at (2560, 1440) and seven
// placed sounds along y = 2600; its music is the three tracks 0, 2 and 7.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/SettingsFile.h"
#include "game/presentation/Sound.h"
#include "runner/instance/Instance.h"
#include "tests/game/GameFixture.h"

namespace {

namespace gs = game::sound;
namespace snd = game::sounds;
using game::objects::obj_camera;

game::Builtin dj_instance_create_depth("instance_create_depth"), dj_instance_destroy("instance_destroy");
game::Builtin dj_instance_number("instance_number");
game::Builtin dj_audio_is_playing("audio_is_playing"), dj_audio_is_paused("audio_is_paused");
game::Builtin dj_audio_sound_get_gain("audio_sound_get_gain"), dj_audio_emitter_exists("audio_emitter_exists");
game::Builtin dj_audio_emitter_get_x("audio_emitter_get_x"), dj_audio_stop_sound("audio_stop_sound");
game::Builtin dj_audio_sound_get_track_position("audio_sound_get_track_position");
game::Builtin dj_audio_listener_get_data("audio_listener_get_data"), dj_ds_map_find_value("ds_map_find_value");
game::Builtin dj_ds_map_destroy("ds_map_destroy");
game::Builtin dj_keyboard_key_press("keyboard_key_press"), dj_keyboard_key_release("keyboard_key_release");
game::Builtin dj_file_delete("file_delete"), dj_array_create("array_create"), dj_array_delete("array_delete");
game::Builtin dj_instance_find("instance_find"), dj_instance_exists("instance_exists");
game::Builtin dj_alarm_get("alarm_get"), dj_audio_sound_get_loop("audio_sound_get_loop");
game::Variable dj_x_visual("x_visual"), dj_y_visual("y_visual");
game::Variable dj_x("x"), dj_y("y"), dj_alarm("alarm"), dj_sprite_index("sprite_index");
game::Variable dj_room_persistent("room_persistent");
game::Variable dj_asset_msc_ui("asset_msc_ui"), dj_trocou("trocou_trilha_do_turno");
game::Global dj_cam_angle("cam_angle"), dj_players("multiplayer_n_jogadores");
game::Global dj_inimigos_por_turno("inimigos_por_turno_array");

constexpr int32_t kDj = game::objects::obj_dj;

class Sound : public GameFixture {
protected:
    static std::string& WavPath()
    {
        static std::string path = std::string(KZ_TEST_BINARY_DIR) + "/sound_mix_" + std::to_string(getpid()) + ".wav";
        return path;
    }
    // The progression loaded as the title screen loads it (the camp's test object saves it), and the
    // manager's first step run in the first room, as at every start.
    static void SetUpTestSuite()
    {
        StartGame({"-audiowav", WavPath()});
        if (HasFatalFailure()) return;
        game::CallFn(Self(), nullptr, &game::load_game, {game::GetGlobal(game::saving_atual)});
        RunFrames(1);
    }
    static void TearDownTestSuite()
    {
        StopGame();
        std::remove(WavPath().c_str());
    }
    // Every test starts in the camp with the camp's music alone listed (the tracks earlier tests
    // left fading are stopped and dropped) and the camera at (2560, 1440).
    void SetUp() override
    {
        GotoRoom(game::rooms::rm_acampamento);
        MoveCamera(2560, 1440);
        const RValue tracks = Tracks();
        for (int32_t i = game::LengthOf(tracks) - 1; i >= 0; --i) {
            if (Slot(tracks, i, 1) != gs::kFading) continue;
            Call(dj_audio_stop_sound, {Slot(tracks, i, 0)});
            Call(dj_array_delete, {tracks, i, 1});
        }
    }
    // The camp's camera follows its avatar's visual centre at every end of step: the avatar goes
    // where that centre is the point asked for, so the camera stays there.
    static void MoveCamera(double x, double y)
    {
        game::SetOn(obj_camera, dj_x, x);
        game::SetOn(obj_camera, dj_y, y);
        if (CallReal(dj_instance_exists, {int(game::objects::obj_player_acampamento)}) < 0.5) return;
        const int32_t avatar = int32_t(CallReal(dj_instance_find, {int(game::objects::obj_player_acampamento), 0}));
        auto visual = [&](const game::Variable& method) {
            RValue fn = game::GetOn(avatar, method), out;
            if (RValue_Kind(&fn) != VALUE_OBJECT) return 0.0;
            VM_CallMethod(Instance_FindById(avatar), nullptr, &out, 0, &fn, nullptr);
            return game::Real(out);
        };
        game::SetOn(avatar, dj_x, x + game::GetRealOn(avatar, dj_x) - visual(dj_x_visual));
        game::SetOn(avatar, dj_y, y + game::GetRealOn(avatar, dj_y) - visual(dj_y_visual));
    }

    static RValue Loops() { return game::GetGlobal(gs::som_array_sons_loop); }
    static RValue Tracks() { return game::GetGlobal(gs::msc_array_trilhas); }
    static RValue Entry(const RValue& list, int32_t i) { return game::ElementOf(list, i); }
    static double Slot(const RValue& list, int32_t i, int32_t slot)
    {
        return game::Real(game::ElementOf(Entry(list, i), slot));
    }
    static bool Playing(const game::Arg& voice) { return CallReal(dj_audio_is_playing, {voice}) > 0.5; }
    static bool EmitterExists(double emitter) { return CallReal(dj_audio_emitter_exists, {emitter}) > 0.5; }
    // obj_dj.alarm[i]
    static double DjAlarm(int32_t i)
    {
        CInstance* dj = Instance_FindById(int32_t(CallReal(dj_instance_find, {kDj, 0})));
        return game::CallReal(dj, nullptr, dj_alarm_get, {i});
    }
    static bool Undefined(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED; }
    static double Gain(double voice) { return CallReal(dj_audio_sound_get_gain, {voice}); }
    static double Fn(CompiledScriptFn fn, std::initializer_list<game::Arg> args = {})
    {
        return game::Real(GameFixture::Fn(fn, args));
    }
    static double Instance(int32_t object, double x, double y)
    {
        return CallReal(dj_instance_create_depth, {x, y, 0, object});
    }
    // Frames until the voice in slot 0 of loop entry i plays (at most n).
    static int32_t FramesUntilStarted(int32_t i, int32_t n)
    {
        for (int32_t f = 1; f <= n; ++f) {
            RunFrames(1);
            const double voice = Slot(Loops(), i, gs::kVoice);
            if (voice != gs::kNone && Playing(voice)) return f;
        }
        return n + 1;
    }
};

// The range test and the falloff maximum, by the camera's position and zoom: the margin's edge is
// out, a pixel closer is in; a tombstone's position is never in range.
TEST_F(Sound, RangeFollowsTheCameraAndItsZoom)
{
    const struct {
        double zoom, x, y;
        bool in;
    } cases[] = {{1, 1000 + 1600, 1000, false}, {1, 1000 + 1599, 1000, true}, {1, 1000, 1000 - 1600, false},
                 {2, 1000 + 2800, 1000, false}, {2, 1000 + 2799, 1000, true}, {1, -100000, 1000, false},
                 {1, 1000, -100000, false},     {1, 1000, 1000, true}};
    MoveCamera(1000, 1000);
    for (const auto& c : cases) {
        game::SetGlobal(game::camera::cam_zoom, c.zoom);
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.x) + ", " + std::to_string(c.y));
        const double falloff = Fn(&game::dj_get_falloff_max);
        EXPECT_EQ(falloff, 1200 * c.zoom);
        EXPECT_EQ(Fn(&game::dj_check_pos_em_cena, {c.x, c.y, falloff}) > 0.5, c.in);
        // An explicit undefined margin is the default one.
        EXPECT_EQ(Fn(&game::dj_check_pos_em_cena, {c.x, c.y, falloff, RValue()}) > 0.5, c.in);
    }
    // A tombstone stays out wherever the camera is.
    MoveCamera(-100000, -100000);
    EXPECT_FALSE(Fn(&game::dj_check_pos_em_cena, {-100000, -100000, 1200}) > 0.5);
    game::SetGlobal(game::camera::cam_zoom, 1);
    // Without a camera instance the radius is the falloff maximum as it is, whatever the zoom.
    GotoRoom(game::rooms::rm_tela_calango);
    game::SetGlobal(game::camera::cam_zoom, 2);
    EXPECT_EQ(Fn(&game::dj_get_falloff_max, {500}), 500);
    game::SetGlobal(game::camera::cam_zoom, 1);
}

// The four gains come from the settings file's "Volume" section, as stored (1.5 stays 1.5), each 1
// when absent; the music gain is what every new track fades in to.
TEST_F(Sound, GainsComeFromTheSettingsFile)
{
    // The initialiser makes the registries anew: the running ones are put back afterwards.
    const game::Global* kept[] = {&gs::som_array_sons_loop, &gs::msc_array_trilhas, &gs::sons_delay_player,
                                  &gs::som_emissor_player};
    std::vector<RValue> saved;
    for (const game::Global* g : kept) saved.push_back(game::GetGlobal(*g));
    game::Config_WriteReal(Self(), game::config::volume, game::Arg("som").v, 1.5);
    game::Config_WriteReal(Self(), game::config::volume, game::Arg("musica").v, 0.5);
    game::Config_WriteReal(Self(), game::config::volume, game::Arg("sistema").v, 0.25);
    GameFixture::Fn(&game::global_scr_dj);
    game::SetGlobal(gs::som_emissor_player, saved[3]);  // the manager's Step moves it every frame
    EXPECT_EQ(game::GetGlobalReal(gs::som_gain_global), 1.5);
    EXPECT_EQ(game::GetGlobalReal(gs::msc_gain_global), 0.5);
    EXPECT_EQ(game::GetGlobalReal(gs::som_ui_gain_global), 0.25);
    EXPECT_EQ(game::GetGlobalReal(gs::som_cutscene_gain_global), 1);
    const double voice = Fn(&game::dj_set_trilha_sonora, {int(snd::mus_noite)});
    RunFrames(40);
    EXPECT_NEAR(Gain(voice), 0.5, 1e-6);
    // An interface sound plays at the interface gain; one with no asset starts none.
    const double ui = Fn(&game::dj_criar_som_sistema, {int(snd::snd_coletar)});
    EXPECT_TRUE(Playing(ui));
    EXPECT_EQ(Gain(ui), 0.25);
    EXPECT_EQ(Fn(&game::dj_criar_som_sistema, {200}), -1);

    Call(dj_file_delete, {game::config::file});
    GameFixture::Fn(&game::global_scr_dj);
    game::SetGlobal(gs::som_emissor_player, saved[3]);
    for (const game::Global* g :
         {&gs::som_gain_global, &gs::msc_gain_global, &gs::som_ui_gain_global, &gs::som_cutscene_gain_global})
        EXPECT_EQ(game::GetGlobalReal(*g), 1);
    EXPECT_EQ(game::LengthOf(Tracks()), 0);
    Call(dj_audio_stop_sound, {voice});
    for (size_t i = 0; i < saved.size(); ++i) game::SetGlobal(*kept[i], saved[i]);
}

// The registries' entries are written in place (the contract's element store): a store through one
// holder of an array reaches every other, and one past the end grows it; a value that is no array
// takes nothing.
TEST_F(Sound, StoredElementsReachEveryHolder)
{
    const RValue first = Call(dj_array_create, {1, 1}), second = first;
    game::StoreElement(second, 2, 3);
    ASSERT_EQ(game::LengthOf(first), 3);
    EXPECT_EQ(game::Real(game::ElementOf(first, 0)), 1);
    EXPECT_EQ(game::Real(game::ElementOf(first, 1)), 0);
    EXPECT_EQ(game::Real(game::ElementOf(first, 2)), 3);
    RValue number;
    RValue_SetReal(&number, 5);
    game::StoreElement(number, 0, 1);
    EXPECT_EQ(game::Real(number), 5);
}

// A looped sound at a fixed point: silent while out of range, started by the culling pass within
// half a second of coming into range, stopped when it leaves (its emitter kept) and started again
// from its beginning when it returns. A one-shot out of range is never heard.
TEST_F(Sound, LoopedSoundsStartAndStopWithTheirRange)
{
    MoveCamera(0, 0);
    const double index = Fn(&game::dj_criar_som_fixo, {3000, 0, int(snd::snd_ambiente_bode), true});
    const RValue loops = Loops();
    ASSERT_EQ(index, game::LengthOf(loops) - 1);
    EXPECT_EQ(Slot(loops, int32_t(index), gs::kVoice), gs::kNone);
    const double emitter = Slot(loops, int32_t(index), gs::kEmitter);
    EXPECT_TRUE(EmitterExists(emitter));
    EXPECT_EQ(Fn(&game::dj_criar_som_fixo, {3000, 0, int(snd::snd_ambiente_agua), false}), -1);

    MoveCamera(1500, 0);
    EXPECT_LE(FramesUntilStarted(int32_t(index), 30), 30);
    RunFrames(20);
    const double first = Slot(loops, int32_t(index), gs::kVoice);
    EXPECT_GT(CallReal(dj_audio_sound_get_track_position, {first}), 0.2);

    MoveCamera(0, 0);
    RunFrames(30);
    EXPECT_EQ(Slot(loops, int32_t(index), gs::kVoice), gs::kNone);
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(EmitterExists(emitter));
    EXPECT_FALSE(Playing(int(snd::snd_ambiente_agua)));

    MoveCamera(1500, 0);
    ASSERT_LE(FramesUntilStarted(int32_t(index), 30), 30);
    const double again = Slot(loops, int32_t(index), gs::kVoice);
    EXPECT_NE(again, first);
    EXPECT_LT(CallReal(dj_audio_sound_get_track_position, {again}), 0.05);
}

// A sound following an instance moves with it; destroying the instance turns the entry into a
// tombstone at the next step and leaves every other index as it was. Stopping outside the registry
// changes nothing.
TEST_F(Sound, FollowersMoveAndLeaveTombstones)
{
    const double a = Instance(game::objects::obj_paralaxe, 2500, 1500),
                 b = Instance(game::objects::obj_paralaxe, 2600, 1500);
    const double ia = Fn(&game::dj_criar_som_movel, {a, int(snd::snd_ambiente_vento)});
    const double ib = Fn(&game::dj_criar_som_movel, {b, int(snd::snd_ambiente_grilos), 100, 90});
    ASSERT_EQ(ib, ia + 1);
    RValue loops = Loops();
    // The offset turns with the instance: 100 at 90 degrees is 100 pixels up.
    EXPECT_EQ(Slot(loops, int32_t(ib), gs::kX), 2600);
    EXPECT_EQ(Slot(loops, int32_t(ib), gs::kY), 1400);
    EXPECT_TRUE(Playing(Slot(loops, int32_t(ia), gs::kVoice)));

    game::SetOn(int32_t(a), dj_x, 2700);
    RunFrames(1);
    EXPECT_EQ(Slot(loops, int32_t(ia), gs::kX), 2700);
    EXPECT_EQ(CallReal(dj_audio_emitter_get_x, {Slot(loops, int32_t(ia), gs::kEmitter)}), 2700);

    const double voice = Slot(loops, int32_t(ia), gs::kVoice), emitter = Slot(loops, int32_t(ia), gs::kEmitter);
    const int32_t count = game::LengthOf(loops);
    Call(dj_instance_destroy, {a});
    RunFrames(1);
    EXPECT_EQ(game::LengthOf(loops), count);
    const double tombstone[] = {-4, -4, 0, -100000, -100000, 0, -4, 0, 0, -4};
    for (int32_t s = 0; s < 10; ++s) EXPECT_EQ(Slot(loops, int32_t(ia), s), tombstone[s]) << "slot " << s;
    EXPECT_FALSE(Playing(voice));
    EXPECT_FALSE(EmitterExists(emitter));
    EXPECT_EQ(Slot(loops, int32_t(ib), gs::kFollowed), b);
    EXPECT_TRUE(Playing(Slot(loops, int32_t(ib), gs::kVoice)));

    // A one-shot follower whose voice has ended in range is started again by the culling pass, and
    // from then on it loops: an entry keeps no loop flag (snd_coletar lasts a tenth of a second).
    const double io = Fn(&game::dj_criar_som_movel, {b, int(snd::snd_coletar), 0, 0, false});
    const double once = Slot(loops, int32_t(io), gs::kVoice);
    EXPECT_FALSE(CallReal(dj_audio_sound_get_loop, {once}) > 0.5);
    RunFrames(10);
    game::SetOnAt(kDj, dj_alarm, 0, 1);
    RunFrames(1);
    const double again = Slot(loops, int32_t(io), gs::kVoice);
    EXPECT_NE(again, once);
    EXPECT_TRUE(Playing(again));
    EXPECT_TRUE(CallReal(dj_audio_sound_get_loop, {again}) > 0.5);
    EXPECT_EQ(game::LengthOf(game::ElementOf(loops, int32_t(io))), 10);

    // A gone instance or sound registers nothing; indices outside the registry stop nothing.
    EXPECT_TRUE(Undefined(GameFixture::Fn(&game::dj_criar_som_movel, {a, int(snd::snd_ambiente_vento)})));
    EXPECT_TRUE(Undefined(GameFixture::Fn(&game::dj_criar_som_fixo, {0, 0, 200, true})));
    const int32_t total = game::LengthOf(loops);
    for (double outside : {-1.0, double(total)}) GameFixture::Fn(&game::dj_parar_som_em_loop, {outside});
    EXPECT_EQ(game::LengthOf(loops), total);
    EXPECT_TRUE(Playing(Slot(loops, int32_t(ib), gs::kVoice)));
}

// Placed sounds: the camp's seven register themselves and leave; one without a sound registers
// nothing. Leaving a room stops and frees them all, unless the room is kept in memory.
TEST_F(Sound, PlacedSoundsLiveUntilTheRoomEnds)
{
    RValue loops = Loops();
    ASSERT_EQ(game::LengthOf(loops), 7);
    EXPECT_EQ(CallReal(dj_instance_number, {int(game::objects::obj_som)}), 0);
    Instance(game::objects::obj_som, 2560, 1440);
    EXPECT_EQ(game::LengthOf(Loops()), 7);
    EXPECT_EQ(CallReal(dj_instance_number, {int(game::objects::obj_som)}), 0);

    // The room's camera at (2560, 1440) exists as they register: those within range play at once.
    std::vector<double> voices, emitters;
    // The room's creation code gave each its sound (a sound asset's reference), and unit 35 a wider
    // radius; they lie left to right in unit order (33 to 39).
    const int sounds[] = {snd::snd_ambiente_vento,   snd::snd_ambiente_grilos,   snd::snd_ambiente_galinhas,
                          snd::snd_ambiente_bode,    snd::snd_ambiente_passaros, snd::snd_ambiente_agua,
                          snd::snd_ambiente_fogueira};
    for (int32_t i = 0; i < 7; ++i) {
        const RValue sound = game::ElementOf(Entry(loops, i), gs::kSound);
        EXPECT_EQ(RValue_Kind(&sound), VALUE_REF) << i;
        EXPECT_EQ(game::Real(sound), sounds[i]) << i;
        EXPECT_EQ(Slot(loops, i, gs::kRadiusSlot), i == 2 ? 1350 : 1200) << i;
        EXPECT_EQ(Slot(loops, i, gs::kX), 500 + 650 * i) << i;
        EXPECT_EQ(Slot(loops, i, gs::kY), 2600) << i;
        voices.push_back(Slot(loops, i, gs::kVoice));
        emitters.push_back(Slot(loops, i, gs::kEmitter));
        const double d = std::hypot(500 + 650 * i - 2560, 2600 - 1440);
        EXPECT_EQ(voices.back() != gs::kNone && Playing(voices.back()), d < Slot(loops, i, gs::kRadiusSlot) + 400) << i;
    }

    // A room kept in memory keeps them, voices and all; the next room that is not ends them.
    game::Set(Self(), dj_room_persistent, true);
    GotoRoom(game::rooms::rm_tela_calango);
    EXPECT_EQ(game::LengthOf(Loops()), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(EmitterExists(emitters[i])) << i;
        EXPECT_TRUE(voices[i] == gs::kNone || Playing(voices[i])) << i;
    }
    GotoRoom(game::rooms::rm_acampamento);
    EXPECT_EQ(game::LengthOf(Loops()), 0);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_FALSE(EmitterExists(emitters[i])) << i;
        EXPECT_FALSE(Playing(voices[i])) << i;
    }
    game::Set(Self(), dj_room_persistent, false);
}

// Player sounds and their queue: [A in 3 steps, B in 1] fires B at the first step and A at the
// second (the scan counts A down again after B leaves); a count at or below 0 fires at the next
// step; a sprite the player no longer shows drops the sound; an empty list plays nothing.
TEST_F(Sound, DelayedPlayerSoundsFireInTurn)
{
    // Sounds no placed sound plays, each a tenth of a second; the camp's player shows sprite 5.
    const double player = CallReal(dj_instance_find, {int(game::objects::obj_player_peleja), 0});
    game::SetOn(int32_t(player), dj_sprite_index, 5);
    const int a = snd::snd_coletar, b = snd::snd_garras_hit_1;
    auto queue = [](double steps, int sound, const game::Arg& sprite) {
        GameFixture::Fn(&game::dj_criar_som_player_delay, {steps, sound, sprite});
    };
    auto step = [&] { GameFixture::Fn(&game::dj_criar_som_player_delay_step); };
    auto quiet = [&] {
        for (int s : {a, b}) Call(dj_audio_stop_sound, {s});
    };
    queue(3, a, -4);
    queue(1, b, -4);
    step();
    EXPECT_TRUE(Playing(b));
    EXPECT_FALSE(Playing(a));
    step();
    EXPECT_TRUE(Playing(a));
    EXPECT_EQ(game::LengthOf(game::GetGlobal(gs::sons_delay_player)), 0);
    quiet();

    const struct {
        double steps;
        game::Arg sprite;
        bool fires;
    } cases[] = {{0, -4, true}, {-2, -4, true}, {1, 5, true}, {1, 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        queue(c.steps, a, c.sprite);
        step();
        EXPECT_EQ(Playing(a), c.fires);
        EXPECT_EQ(game::LengthOf(game::GetGlobal(gs::sons_delay_player)), 0);
        quiet();
    }
    RValue none = Call(dj_array_create, {0});
    EXPECT_EQ(Fn(&game::dj_criar_som_player, {none}), -1);
    // Far from the camera nothing is heard.
    game::SetOn(int32_t(player), dj_x, 2560 + 1601);
    game::SetOn(int32_t(player), dj_y, 1440);
    EXPECT_EQ(Fn(&game::dj_criar_som_player, {a}), -4);
}

// The camp's music: three voices fading in from silence to the music gain; the planning room fades
// them all out and the completion pass removes them about half a second and ten steps later.
TEST_F(Sound, RoomsStartAndEndTheirMusic)
{
    RValue tracks = Tracks();
    ASSERT_EQ(game::LengthOf(tracks), 3);
    const double assets[] = {snd::mus_dia_1, snd::mus_dia_2, snd::mus_acampamento};
    std::vector<double> voices;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Slot(tracks, i, 2), assets[i]);
        EXPECT_EQ(Slot(tracks, i, 1), gs::kPlaying);
        voices.push_back(Slot(tracks, i, 0));
        EXPECT_TRUE(Playing(voices.back()));
        EXPECT_LT(Gain(voices.back()), 0.05);
    }
    RunFrames(15);
    for (double v : voices) EXPECT_NEAR(Gain(v), 0.5, 0.05);
    RunFrames(20);
    for (double v : voices) EXPECT_EQ(Gain(v), 1);

    GotoRoom(game::rooms::rm_planejamento);
    tracks = Tracks();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(tracks, i, 1), gs::kFading);
    EXPECT_EQ(DjAlarm(1), 40);
    RunFrames(15);
    for (double v : voices) EXPECT_NEAR(Gain(v), 0.5, 0.05);
    RunFrames(25);
    EXPECT_EQ(game::LengthOf(Tracks()), 0);
    for (double v : voices) EXPECT_FALSE(Playing(v));
    // The planning room's controller is persistent: it would end a later test's battle turn.
    Call(dj_instance_destroy, {int(game::objects::obj_planejamento_controller)});
}

// Stopping tracks: all but the kept asset fade over the given time, the completion pass comes 70
// steps later at 60 steps a second, and looks again every quarter second while a fade still runs;
// a track told to stop no longer counts as on. A track that never started (voice -1) is listed all
// the same; it and one that ended by itself are passed over by a general stop and still count as
// on, and leave the list once a stop names their asset or voice.
TEST_F(Sound, StopsFadeAllButTheKeptTracks)
{
    RunFrames(35);
    RValue tracks = Tracks();
    const double kept = Slot(tracks, 2, 0);
    GameFixture::Fn(&game::dj_stop_all_trilha_sonora, {1000, int(snd::mus_acampamento)});
    EXPECT_EQ(DjAlarm(1), 70);
    EXPECT_EQ(Slot(tracks, 0, 1), gs::kFading);
    EXPECT_EQ(Slot(tracks, 1, 1), gs::kFading);
    EXPECT_EQ(Slot(tracks, 2, 1), gs::kPlaying);
    EXPECT_FALSE(Fn(&game::dj_trilha_sonora_is_playing, {int(snd::mus_dia_1)}) > 0.5);
    EXPECT_TRUE(Fn(&game::dj_trilha_sonora_is_playing, {int(snd::mus_acampamento)}) > 0.5);
    RunFrames(30);
    EXPECT_NEAR(Gain(Slot(tracks, 0, 0)), 0.5, 0.05);
    RunFrames(41);
    ASSERT_EQ(game::LengthOf(Tracks()), 1);
    EXPECT_EQ(Slot(Tracks(), 0, 0), kept);

    // A fade of two seconds is still running when the pass comes ten steps later: it looks again.
    GameFixture::Fn(&game::dj_stop_trilha_sonora, {RValue(), kept, 2000});
    game::SetOnAt(kDj, dj_alarm, 1, 10);
    RunFrames(10);
    EXPECT_EQ(DjAlarm(1), 15);
    EXPECT_EQ(game::LengthOf(Tracks()), 1);

    EXPECT_EQ(Fn(&game::dj_set_trilha_sonora, {200, false}), -1);
    ASSERT_EQ(game::LengthOf(Tracks()), 2);
    EXPECT_EQ(Slot(Tracks(), 1, 0), -1);
    EXPECT_EQ(Slot(Tracks(), 1, 1), gs::kPlaying);
    EXPECT_EQ(Slot(Tracks(), 1, 2), 200);
    const double once = Fn(&game::dj_set_trilha_sonora, {int(snd::mus_noite), false, 0, false});
    RunFrames(40);
    EXPECT_FALSE(Playing(once));
    GameFixture::Fn(&game::dj_stop_all_trilha_sonora, {0});
    RunFrames(11);
    ASSERT_EQ(game::LengthOf(Tracks()), 3);  // the kept track, still fading, and the two silent ones
    EXPECT_EQ(Slot(Tracks(), 0, 0), kept);
    EXPECT_EQ(Slot(Tracks(), 1, 1), gs::kPlaying);
    EXPECT_EQ(Slot(Tracks(), 2, 1), gs::kPlaying);
    EXPECT_TRUE(Fn(&game::dj_trilha_sonora_is_playing, {200}) > 0.5);
    EXPECT_TRUE(Fn(&game::dj_trilha_sonora_is_playing, {int(snd::mus_noite)}) > 0.5);
    GameFixture::Fn(&game::dj_stop_trilha_sonora, {200, RValue(), 0});
    GameFixture::Fn(&game::dj_stop_trilha_sonora, {RValue(), once, 0});
    EXPECT_FALSE(Fn(&game::dj_trilha_sonora_is_playing, {200}) > 0.5);
    RunFrames(11);
    ASSERT_EQ(game::LengthOf(Tracks()), 1);
    EXPECT_EQ(Slot(Tracks(), 0, 0), kept);
}

// The game pause pauses every playing track but the exempt one and resumes exactly those; a music
// gain changed meanwhile reaches only the tracks that play. A listed track without a voice is
// paused and resumed with the others.
TEST_F(Sound, PauseSparesTheExemptTrack)
{
    RunFrames(35);
    EXPECT_EQ(Fn(&game::dj_set_trilha_sonora, {200, false}), -1);
    const RValue tracks = Tracks();
    game::SetOn(kDj, dj_asset_msc_ui, int(snd::mus_acampamento));
    game::SetGlobal(game::in_screen_pause, true);
    game::SetGlobal(gs::msc_gain_global, 0.5);
    RunFrames(2);
    EXPECT_EQ(Slot(tracks, 3, 1), gs::kPaused);
    for (int32_t i = 0; i < 3; ++i) {
        const bool spared = i == 2;
        EXPECT_EQ(Slot(tracks, i, 1), spared ? gs::kPlaying : gs::kPaused) << i;
        EXPECT_EQ(CallReal(dj_audio_is_paused, {Slot(tracks, i, 0)}) > 0.5, !spared) << i;
        EXPECT_NEAR(Gain(Slot(tracks, i, 0)), spared ? 0.5 : 1, 1e-6) << i;
    }
    game::SetGlobal(game::in_screen_pause, false);
    RunFrames(2);
    EXPECT_EQ(Slot(tracks, 3, 1), gs::kPlaying);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Slot(tracks, i, 1), gs::kPlaying) << i;
        EXPECT_FALSE(CallReal(dj_audio_is_paused, {Slot(tracks, i, 0)}) > 0.5) << i;
        EXPECT_NEAR(Gain(Slot(tracks, i, 0)), i == 2 ? 0.5 : 1, 1e-6) << i;
    }
    game::SetGlobal(gs::msc_gain_global, 1);
    game::SetOn(kDj, dj_asset_msc_ui, -1);
    RunFrames(1);
}

// The listener follows the camera, its up direction turned with it (90 degrees: up is +x), and is
// parked at the origin once when the camera goes.
TEST_F(Sound, ListenerFollowsTheCamera)
{
    game::SetGlobal(dj_cam_angle, 90);
    RunFrames(1);
    auto data = [&](const char* key) {
        const RValue map = Call(dj_audio_listener_get_data, {0});
        const double v = game::Real(Call(dj_ds_map_find_value, {map, key}));
        Call(dj_ds_map_destroy, {map});
        return v;
    };
    EXPECT_NEAR(data("up_x"), 1, 1e-6);
    EXPECT_NEAR(data("up_y"), 0, 1e-6);
    EXPECT_EQ(data("x"), game::GetGlobalReal(game::cam_x));
    EXPECT_EQ(data("y"), game::GetGlobalReal(game::cam_y));
    game::SetGlobal(dj_cam_angle, 0);
    GotoRoom(game::rooms::rm_tela_calango);
    RunFrames(1);
    EXPECT_EQ(data("x"), 0);
    EXPECT_EQ(data("y"), 0);
    EXPECT_NEAR(data("up_y"), -1, 1e-6);
    EXPECT_NEAR(data("lookat_z"), 1, 1e-6);
}

// The debug view: S alone does nothing, Ctrl+Shift+S switches it on; then holding S and Up raises
// the world gain by 0.01 a drawn frame up to 1 and no further, and the looped voices follow it.
TEST_F(Sound, DebugKeysRaiseTheWorldGainToOne)
{
    game::SetGlobal(gs::som_gain_global, 0.4);
    RunFrames(31);
    const RValue loops = Loops();
    double looped = gs::kNone;
    for (int32_t i = 0; i < game::LengthOf(loops) && looped == gs::kNone; ++i) looped = Slot(loops, i, gs::kVoice);
    ASSERT_NE(looped, gs::kNone);
    EXPECT_NEAR(Gain(looped), 0.4, 1e-6);

    auto press = [&](std::initializer_list<int> keys) {
        for (int k : keys) Call(dj_keyboard_key_press, {k});
        RunFrames(1);
    };
    auto release = [&](std::initializer_list<int> keys) {
        for (int k : keys) Call(dj_keyboard_key_release, {k});
        RunFrames(1);
    };
    press({83});
    release({83});
    EXPECT_FALSE(game::Real(game::GetGlobal(gs::som_debug)) > 0.5);
    press({16, 17, 83});
    release({16, 17, 83});
    EXPECT_TRUE(game::Real(game::GetGlobal(gs::som_debug)) > 0.5);

    EXPECT_NEAR(game::GetGlobalReal(gs::som_gain_global), 0.4, 1e-9);
    press({83, 38});
    RunFrames(75);
    release({83, 38});
    EXPECT_NEAR(game::GetGlobalReal(gs::som_gain_global), 1, 1e-5);
    EXPECT_NEAR(Gain(looped), game::GetGlobalReal(gs::som_gain_global), 1e-6);
    game::SetGlobal(gs::som_debug, false);
    game::SetGlobal(gs::som_gain_global, 1);
}

// The battle's music, chosen on the first step of each turn by the period: both day tracks by day;
// the time line's turn advance clears the choice, and the night turn brings the night track.
TEST_F(Sound, BattleTurnsChooseTheirMusic)
{
    const RValue players = game::GetGlobal(dj_players);
    game::SetGlobal(dj_players, 0);  // no battle set-up makes players here
    GameFixture::Fn(&game::peleja_start, {1, 1});
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    game::SetGlobal(dj_inimigos_por_turno, Call(dj_array_create, {game::kTurns, 0}));
    GameFixture::Fn(&game::linha_do_tempo_set);
    GameFixture::Fn(&game::linha_do_tempo_start);
    game::SetOn(kDj, dj_trocou, false);  // as a turn's start finds it
    RunFrames(1);
    auto on = [&](int track) { return Fn(&game::dj_trilha_sonora_is_playing, {track}) > 0.5; };
    EXPECT_TRUE(on(snd::mus_dia_1));
    EXPECT_TRUE(on(snd::mus_dia_2));
    EXPECT_FALSE(on(snd::mus_noite));
    EXPECT_FALSE(on(snd::mus_acampamento));
    RunFrames(1);
    EXPECT_TRUE(on(snd::mus_dia_1));  // chosen once per turn
    GameFixture::Fn(&game::linha_do_tempo_next);
    RunFrames(1);
    EXPECT_FALSE(on(snd::mus_dia_1));
    EXPECT_FALSE(on(snd::mus_dia_2));
    EXPECT_TRUE(on(snd::mus_noite));
    game::SetGlobal(dj_players, players);
}

}  // namespace
