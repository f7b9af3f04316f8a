// The runner's audio interface: the guard rule, the error rule, the play built-ins and the other
// rows of the audio table written so far, and sounds as assets.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "SoundFixture.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Sound.h"
#include "runner/run/FrameTimer.h"

using builtin_call::Call;
using builtin_call::Errors;
using builtin_call::Num;

TEST_F(SoundTest, NoAudioIsSilent)
{
    Runner_Settings().noAudio = true;
    CConsoleCapture console;
    Audio_Init();
    EXPECT_EQ(Audio_GetState(), 0);
    SoundPlayParams p;
    p.sound = 0;
    EXPECT_EQ(Audio_SoundPlay(p), -1);
    EXPECT_FALSE(Audio_SoundIsPlaying(0));
    Audio_Tick();
    Audio_SoundStopAll();
    EXPECT_EQ(Audio_Find("snd_dc"), -1);
    EXPECT_EQ(Audio_AssetFind("snd_dc"), -1);
    EXPECT_EQ(Audio_SoundGetName(0), "<undefined>");
    EXPECT_EQ(console.Get().find("kzal"), std::string::npos) << console.Get();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SoundTest, WrappersWarnBeforeTheStartAndAfterTheQuit)
{
    CConsoleCapture console;
    Audio_SoundStop(400001);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised kzal from Audio_SoundStop\n"));
    StartWithSound();
    EXPECT_EQ(Audio_GetState(), 1);
    Audio_Quit();
    EXPECT_EQ(Audio_GetState(), 2);
    EXPECT_EQ(Audio_SoundGetDuration(0), -1.0);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised kzal from Audio_SoundGetDuration\n"));
    Audio_Tick();
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised kzal from Audio_Tick\n"));
    EXPECT_EQ(Audio_EmitterGetPitch(0), 1.0);  // other defaults
    EXPECT_EQ(Audio_EmitterGetListenerMask(0), 1u);
    EXPECT_EQ(Audio_LinToDb(1.0), -std::numeric_limits<double>::infinity());
}

TEST_F(SoundTest, ErrorRule)
{
    StartWithSound();
    struct Row {
        bool throwing;
        std::function<void()> call;
        std::string raised;   // the script error's exact message ("" for none)
        std::string printed;  // a debug-console line ("" for none)
    };
    const std::string emitter = "Index did not map to an existing audio emitter\n";
    const std::vector<Row> rows = {
        {true, [] { Audio_EmitterFree(7); }, emitter, ""},
        {false, [] { Audio_EmitterFree(7); }, "", "Error: " + emitter},
        {true, [] { Audio_SoundPause(499999); }, "", "Error: Index did not map to an existing sound instance\n"},
        {true, [] { Audio_EngineSetFalloffModel(12); }, "Value does not map to an audio falloff model\n", ""},
        {true, [] { Audio_CheckError(42); }, "Unknown kzal error - please report this as a bug!\n", ""},
        {false, [] { Audio_CheckError(42); }, "", "Error: Unknown kzal error - please report this as a bug!\n"},
        {true, [] { Audio_CheckError(8); }, "", ""},
        {true, [] { EXPECT_EQ(Audio_Find("snd_none"), -1); }, "", ""},  // no message for an unknown name
    };
    for (const Row& r : rows) {
        Errors().clear();
        CConsoleCapture console;
        Audio_SetThrowOnError(r.throwing);
        r.call();
        if (r.raised.empty())
            EXPECT_TRUE(Errors().empty()) << Errors().front();
        else
            EXPECT_EQ(Errors(), std::vector<std::string>{r.raised});
        if (r.printed.empty())
            EXPECT_EQ(console.Get().find("Error"), std::string::npos) << console.Get();
        else
            EXPECT_TRUE(console.Has(r.printed)) << console.Get();
    }
}

TEST_F(SoundTest, PlayBuiltinsAndTheirArguments)
{
    Code_Function_Free();
    Sound_RegisterBuiltins();
    ASSERT_EQ(g_BuiltinFunctionCount, kSoundBuiltinCount);
    EXPECT_STREQ(g_BuiltinFunctions[0].name, "audio_listener_position");
    const int32_t s = StartWithSound();
    ASSERT_EQ(s, 0);

    Call("audio_play_sound", {s, 1});
    EXPECT_TRUE(builtin_call::HasError("audio_play_sound requires at least 3 arguments"));

    RValue undefined;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        std::vector<builtin_call::Arg> args;
        float gain, offset;
    };
    const std::vector<Row> rows = {
        {{s, 5, 0, undefined, 2}, 1.0f, 2.0f},   // undefined keeps the gain, the offset is read
        {{s, 5, 0, -3}, 0.0f, -1.0f},            // a negative gain plays silently
        {{s, 5, 0, 1, -1}, 1.0f, -1.0f},         // -1: from the sound's start position
        {{s, 5, 0, 1, -2}, 1.0f, 0.0f},          // other negative offsets: 0
        {{s, 5, 0, nan}, 0.0f, -1.0f},           // a gain that is not a number: silent
        {{s, 5, 0, 1, nan}, 1.0f, 0.0f},         // an offset that is not a number: 0
    };
    for (const Row& r : rows) {
        const std::vector<builtin_call::Arg>& a = r.args;
        RValue voice;
        switch (a.size()) {
            case 4: voice = Call("audio_play_sound", {a[0], a[1], a[2], a[3]}); break;
            default: voice = Call("audio_play_sound", {a[0], a[1], a[2], a[3], a[4]}); break;
        }
        const int32_t id = int32_t(Num(voice));
        ASSERT_GE(id, 400001);
        AudioVoice* v = Audio_FindVoice(id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->gain.Value(), r.gain);
        EXPECT_EQ(v->startOffset, r.offset);
        EXPECT_EQ(v->priority, 5.0f);
    }

    const int32_t v = int32_t(Num(Call("audio_play_sound", {s, 0, 1})));
    EXPECT_EQ(Num(Call("audio_is_playing", {v})), 1.0);
    Call("audio_sound_gain", {v, 0.25, 0});
    EXPECT_EQ(Audio_FindVoice(v)->gain.Value(), 0.25f);
    Call("audio_sound_pitch", {v, 2.0});
    EXPECT_EQ(Audio_FindVoice(v)->pitch, 2.0f);
    Call("audio_pause_sound", {v});
    EXPECT_TRUE(Audio_SoundIsPaused(v));
    Call("audio_resume_sound", {v});
    EXPECT_FALSE(Audio_SoundIsPaused(v));
    Call("audio_stop_sound", {v});
    EXPECT_EQ(Num(Call("audio_is_playing", {v})), 0.0);
    Call("audio_stop_all", {});
    EXPECT_EQ(Num(Call("audio_is_playing", {s})), 0.0);

    Errors().clear();
    EXPECT_GE(Num(Call("audio_emitter_create", {})), 0.0);
    EXPECT_TRUE(Errors().empty());
    Code_Function_Free();
}

// A fixed-step run without a sound device or WAV file mixes with its frames, not with real time: a
// second of sound still plays after more than a second of waiting without frames, and ends within
// the frames of a second (the mix runs a little ahead, a block at a time).
TEST_F(SoundTest, FixedStepRunMixesWithItsFramesNotRealTime)
{
    Runner_Settings().audioWavPath.clear();
    Runner_Settings().fixedStep = true;
    const int32_t s = StartWithSound();
    SoundPlayParams p;
    p.sound = s;
    const int32_t voice = Audio_SoundPlay(p);
    ASSERT_GE(voice, 0);
    Audio_Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    Audio_Tick();
    EXPECT_TRUE(Audio_SoundIsPlaying(voice)) << "the mix went on without frames";
    int frames = 2;
    while (Audio_SoundIsPlaying(voice) && frames < 200) {
        Audio_Tick();
        ++frames;
    }
    EXPECT_FALSE(Audio_SoundIsPlaying(voice));
    const double fps = g_FrameTimer.GetFPS() > 0 ? g_FrameTimer.GetFPS() : 30.0;
    EXPECT_NEAR(frames, fps, fps / 4) << "frames until a second of sound ended";
}

TEST_F(SoundTest, DataFileSoundsAreAssets)
{
    const int32_t s = StartWithSound();
    EXPECT_EQ(Asset_FindIndexOfType("snd_dc", ASSET_SOUND), s);
    EXPECT_STREQ(Asset_GetName(s, ASSET_SOUND), "snd_dc");
    EXPECT_EQ(Asset_GetName(s + 1, ASSET_SOUND), nullptr);
    int32_t type = -1;
    EXPECT_EQ(Asset_FindIndexByName("snd_dc", &type), s);
    EXPECT_EQ(type, ASSET_SOUND);
}

// The rows past the play core: argument-count and struct errors, the emitter form's mask, a voice's
// asset after its end, groups as arrays, the deprecated texts and the live-wallpaper refusals.
TEST_F(SoundTest, OtherBuiltins)
{
    Code_Function_Free();
    Sound_RegisterBuiltins();
    const int32_t s = StartWithSound();
    Audio_SetThrowOnError(false);
    CConsoleCapture console;

    Errors().clear();
    Call("audio_play_sound_at", {s, 0, 0, 0, 1, 2, 1, 0});
    Call("audio_play_sound_on", {0, s, 0});
    Call("audio_play_sound_ext", {5});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"audio_play_sound_at requires at least 9 arguments",
                                                  "audio_play_sound_on requires at least 4 arguments",
                                                  "Error: audio_play_sound_ext -> argument must be a struct"}));

    const int32_t e = int32_t(Num(Call("audio_emitter_create", {})));
    Call("audio_emitter_set_listener_mask", {e, 4});
    EXPECT_EQ(Num(Call("audio_emitter_get_listener_mask", {e})), 4.0);
    const int32_t onEmitter = int32_t(Num(Call("audio_play_sound_on", {e, s, 0, 1})));
    ASSERT_GE(onEmitter, 0);
    EXPECT_EQ(Audio_SoundGetListenerMask(onEmitter), 4u);  // the emitter's mask
    Call("audio_emitter_position", {e, 3, 4, 5});
    EXPECT_EQ(Num(Call("audio_emitter_get_y", {e})), 4.0);
    const RValue asset = Call("audio_sound_get_asset", {onEmitter});
    EXPECT_EQ(asset.Kind(), VALUE_REF);
    EXPECT_EQ(int32_t(asset.v64 & 0xFFFFFFFF), s);
    EXPECT_EQ(int64_t(asset.v64 >> 32), 0x1000002);
    Call("audio_emitter_free", {e});  // its voices end with it
    EXPECT_EQ(Num(Call("audio_play_sound_on", {e, s, 0, 1})), -1.0);
    EXPECT_TRUE(console.Has("Error: No emitter found for index " + std::to_string(e) + "\n")) << console.Get();

    Call("audio_stop_all", {});
    for (int i = 0; i < 60; ++i) Audio_Tick();  // past the stop's fade
    EXPECT_EQ(Call("audio_sound_get_asset", {onEmitter}).Kind(), VALUE_UNDEFINED);

    const RValue assets = Call("audio_group_get_assets", {0});
    ASSERT_EQ(assets.Kind(), VALUE_ARRAY);
    EXPECT_EQ(builtin_call::Str(Call("audio_group_name", {0})), "audiogroup_default");
    EXPECT_EQ(Num(Call("audio_system", {})), 1.0);
    EXPECT_NEAR(Num(Call("db_to_lin", {-6})), std::pow(10.0, -6.0 / 20.0), 1e-6);

    const size_t before = console.Get().size();
    Call("audio_play_music", {s, 1});
    Call("audio_stop_music", {});
    Call("audio_pause_music", {});
    Call("audio_resume_music", {});
    Call("audio_music_gain", {1, 0});
    const RValue playing = Call("audio_music_is_playing", {});
    EXPECT_EQ(console.Get().substr(before),
              "audio_play_music :: deprecated function\naudio_stop_music :: deprecated function\n"
              "audio_pause_music :: deprecated function\naudio_resume_music :: deprecated function\n"
              "audio_music_gain :: deprecated function\naudio_music_is_playing :: deprecated function\n");
    EXPECT_FALSE(RValue_AsBool(&playing));

    Runner_Settings().wallpaper = true;
    Errors().clear();
    EXPECT_EQ(Num(Call("audio_get_recorder_count", {})), 0.0);
    Call("audio_get_recorder_info", {0});
    Call("audio_start_recording", {0});
    Call("audio_stop_recording", {0});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Error :: audio_get_recorder_info invalid in a Live Wallpaper\n",
                                                  "Error :: audio_start_recording invalid in a Live Wallpaper\n",
                                                  "Error :: audio_stop_recording invalid in a Live Wallpaper\n"}));
    Code_Function_Free();
}

// Seeking a sound (not a voice) moves where its new voices start: a voice without an offset of
// its own reads that position while starting and plays only the rest of the sound; an offset of
// its own wins. A seek to the duration is refused and keeps the old position; a negative one is 0.
TEST_F(SoundTest, SeekingASoundMovesWhereItsNewVoicesStart)
{
    Code_Function_Free();
    Sound_RegisterBuiltins();
    const int32_t s = StartWithSound();  // 1 s
    Audio_SetThrowOnError(false);
    CConsoleCapture console;
    auto FramesUntilEnd = [](double voice) {
        int frames = 0;
        while (Num(Call("audio_is_playing", {voice})) != 0.0 && frames < 200) {
            Audio_Tick();
            ++frames;
        }
        return frames;
    };
    const double fps = g_FrameTimer.GetFPS() > 0 ? g_FrameTimer.GetFPS() : 30.0;

    Call("audio_sound_set_track_position", {s, 0.5});
    EXPECT_EQ(Num(Call("audio_sound_get_track_position", {s})), 0.5);
    const double v = Num(Call("audio_play_sound", {s, 0, 0}));
    ASSERT_GE(v, 400001.0);
    EXPECT_EQ(Num(Call("audio_sound_get_track_position", {v})), 0.5);  // still starting
    EXPECT_NEAR(FramesUntilEnd(v), fps / 2, 1.0);
    EXPECT_NEAR(FramesUntilEnd(Num(Call("audio_play_sound", {s, 0, 0, 1, 0}))), fps, 1.0);

    Call("audio_sound_set_track_position", {s, 1});
    EXPECT_TRUE(console.Has("Audio playback position cannot be greater than its duration")) << console.Get();
    EXPECT_EQ(Num(Call("audio_sound_get_track_position", {s})), 0.5);
    Call("audio_sound_set_track_position", {s, -4});
    EXPECT_EQ(Num(Call("audio_sound_get_track_position", {s})), 0.0);
    Code_Function_Free();
}
