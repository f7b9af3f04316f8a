// Fuzz target for audio group files: the input is a whole "audiogroup1.dat"; its header is checked
// and its entries attached to the sounds of group 1 as the pending-group step does, and the sounds
// that got data are prepared as the group's loader does. Three sounds of group 1 wait for entries 0
// to 2; the tables are made anew for each input.
//
// Seeds are built with the data-file writer's group files.
#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/Error.h"
#include "tools/datawin/AudioEncode.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_audio_group_file {

namespace {

DummyConsole s_quiet;

void MakeSeeds(const std::string& dir)
{
    kztools::CGame g;
    g.audioGroups = {"audiogroup_default", "grp"};
    kztools::STone t;
    t.seconds = 0.01;
    for (int i = 0; i < 3; ++i) {
        kztools::SSound s;
        s.name = "snd_" + std::to_string(i);
        s.group = 1;
        s.data = kztools::Tone_MakeWav(t);
        g.sounds.push_back(s);
    }
    int n = 0;
    for (const auto& [name, bytes] : kztools::DataWin_BuildAudioFiles(g))
        std::ofstream(dir + "/seed_" + std::to_string(n++), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void MakeTables()
{
    int32_t id = -1;
    KZAL_GroupCreate("audiogroup_default", &id);
    for (int i = 0; i < 3; ++i) {
        AudioAssetDesc d;
        d.name = "snd";
        d.groupId = 1;
        d.indexInGroup = i;
        KZAL_AudioCreate(&d, &id);
    }
    KZAL_GroupCreate("grp", &id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    AudioContext_SetCurrent(AudioContext_Create(nullptr));
    fuzzseeds::FromArguments(*argc, *argv, "audio_group_file", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> image(data, data + size);  // exactly the input: reads past it are caught
    MakeTables();
    if (Audio_GroupFileAttach(image.data(), int32_t(size), 1, "audiogroup1.dat"))
        for (AudioAsset* a : AudioAsset_DataTable())
            if (a) AudioAsset_Prepare(a);
    AudioGroup_Manager().Clear();
    AudioAsset_FreeAll();
    return 0;
}

}  // namespace fuzz_audio_group_file
