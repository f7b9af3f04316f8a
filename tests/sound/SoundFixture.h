// The runner's audio interface in a test: settings as a run sets them, the frame-locked WAV device
// of "-audiowav" (its clock is the frames written, so nothing here waits on real time), script
// errors and console lines recorded, and a sound of group 0 made the way the data-file readers
// make one.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <functional>
#include <limits>
#include <vector>

#include "runner/gc/GC.h"
#include "tests/common/BuiltinCall.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/run/CommandLine.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/AudioInterface.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/datawin/AudioEncode.h"

class SoundTest : public ::testing::Test {
protected:
    CRunSettings saved;
    std::vector<uint8_t> image;  // u32 length + a WAV of 1 s

    void SetUp() override
    {
        saved = Runner_Settings();
        Runner_Settings().headless = true;
        Runner_Settings().noAudio = false;
        Runner_Settings().audioWavPath = std::string(KZ_TEST_BINARY_DIR) + "/sound_test.wav";
        Audio_InstallModuleHooks();
        GC_Init();  // the audio start-up makes the main bus struct, a collector object
        VM_SetErrorHandler(builtin_call::Record);
        builtin_call::Errors().clear();
    }
    void TearDown() override
    {
        if (Audio_GetState() == 1) Audio_Quit();
        GC_Shutdown();  // frees the structs while the layer is closed: silently
        KZAL_Quit();  // the tables a test filled without starting the layer
        AudioHost_Uninstall();
        VM_SetErrorHandler(nullptr);
        Runner_Settings() = saved;
        Audio_InstallModuleHooks();
    }

    // Group 0 and one sound "snd_dc" (1 s of a constant level), then the layer's start.
    int32_t StartWithSound()
    {
        kztools::STone tone;
        tone.seconds = 1.0;
        const std::vector<uint8_t> wav = kztools::Tone_MakeWav(tone);
        image.assign(4, 0);
        for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(wav.size() >> (8 * i));
        image.insert(image.end(), wav.begin(), wav.end());
        int32_t group = -1, index = -1;
        KZAL_GroupCreate("audiogroup_default", &group);
        AudioAssetDesc d;
        d.name = "snd_dc";
        KZAL_AudioCreate(&d, &index);
        KZAL_GroupSetAssetData(0, 0, image.data(), image.size());
        Audio_Init();
        return index;
    }
};
