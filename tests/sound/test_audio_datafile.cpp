// The SOND, AGRP and AUDO chunks on writer-built data files: sounds land at their slots, groups
// take their sounds, group 0's data reaches its sounds; an AUDO entry without a sound is reported
// and skipped; every count and offset that does not fit the chunk or the file fails the load with
// the chunk's name.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "SoundFixture.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/file/FileResolve.h"
#include "tests/datafile/LoadFixture.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace {

// The position in "sounds" is the sound's index, so the null holds slot 2 open and snd_d stays at
// 3. Group 0 has the sounds 0, 1 and 3, whose data make AUDO's entries 0, 1 and 2; mus_e alone is
// in group 1. The tests below rely on these numbers, so a sound added or moved here changes their
// expectations.
const char* kSoundsGame = R"({
  "name": "sounds",
  "rooms": [{"name": "rm"}],
  "audio_groups": ["audiogroup_default", "music"],
  "sounds": [
    {"name": "snd_a", "tone": {"hz": 440, "seconds": 0.5}},
    {"name": "snd_b", "tone": {"hz": 220, "seconds": 0.25, "bits": 8, "channels": 2}, "gain": 0.5},
    null,
    {"name": "snd_d", "tone": {"hz": 330, "seconds": 0.1}},
    {"name": "mus_e", "tone": {"hz": 110, "seconds": 1}, "group": "music"}
  ]
})";

class AudioDataFileTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        DataFile_SetInitFunctionsHook([] {});
        Audio_SetThrowOnError(false);
    }
    void TearDown() override
    {
        // The data file goes first, while the audio layer, the collector and the KZAL tables still
        // stand: the base TearDown closes all three.
        loadtest::UnloadAll();
        DataFile_SetInitFunctionsHook(nullptr);
        SoundTest::TearDown();
    }
    static std::vector<uint8_t> Build()
    {
        kztools::CGame game;
        kztools::SJsonLoad load;
        std::string err;
        // EXPECT, not ASSERT: a fatal assertion needs a function returning void. A parse error is
        // recorded with its text and the build still runs.
        EXPECT_TRUE(kztools::GameJson_Parse(kSoundsGame, "", game, load, err)) << err;
        return kztools::DataWin_BuildOrThrow(game);
    }
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        loadtest::SLoadResult r = loadtest::LoadBytes(bytes);
        return r.firstPass && r.secondPass;
    }
    // Writes v little-endian over four bytes, so 7 becomes 07 00 00 00. The position counts from
    // the start of the file image, and at + 3 must lie inside it: nothing here checks that.
    static void Patch32(std::vector<uint8_t>& f, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    static uint32_t Read32(const std::vector<uint8_t>& f, size_t at)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(f[at + size_t(i)]) << (8 * i);
        return v;
    }
};

}  // namespace

TEST_F(AudioDataFileTest, SoundsGroupsAndDataLand)
{
    CConsoleCapture console;
    ASSERT_TRUE(Load(Build())) << console.Get();
    EXPECT_FALSE(console.Has("Chunk SOND"));
    const auto& table = AudioAsset_DataTable();
    // Five, not four: the null entry takes a slot too.
    ASSERT_EQ(table.size(), 5u);
    const char* name = nullptr;
    KZAL_AudioGetName(2, &name);
    EXPECT_STREQ(name, "unused");  // the empty slot keeps index = slot
    // With this group the empty slot counts for neither group, which is why group 0 has 3 sounds
    // below although four slots lie outside "music".
    EXPECT_EQ(table[2]->group, uint32_t(-1));
    KZAL_AudioGetName(3, &name);
    EXPECT_STREQ(name, "snd_d");
    EXPECT_EQ(table[1]->gain.Value(), 0.5f);
    EXPECT_FLOAT_EQ(float(table[1]->duration), 0.25f);
    EXPECT_EQ(table[4]->group, 1u);
    int32_t groups = 0, n = 0;
    KZAL_GroupGetCount(&groups);
    EXPECT_EQ(groups, 2);
    KZAL_GroupGetNumAssets(0, &n);
    EXPECT_EQ(n, 3);  // a, b, d
    KZAL_GroupGetNumAssets(1, &n);
    EXPECT_EQ(n, 1);
    for (int i : {0, 1, 3}) EXPECT_NE(table[size_t(i)]->image, nullptr) << i;  // group 0's data
    EXPECT_EQ(table[4]->image, nullptr);  // its data lives in the group's own file

    // Started, group 0's sounds are playable; the data came from the data file's image.
    Audio_Init();
    EXPECT_GT(table[0]->alBuffer, 0);
    EXPECT_GT(table[3]->alBuffer, 0);
    SoundPlayParams p;
    p.sound = 3;
    // A started voice gives a handle from 400001 up; -1 means that nothing was played.
    EXPECT_GE(Audio_SoundPlay(p), 400001);
    p.sound = 4;
    EXPECT_EQ(Audio_SoundPlay(p), -1);  // group 1 is not loaded
}

TEST_F(AudioDataFileTest, AudoEntryWithoutSoundIsReportedAndSkipped)
{
    std::vector<uint8_t> f = Build();
    // snd_d moves to group 7 in SOND: AUDO's third entry then finds no sound of group 0 with index 2.
    const auto sond = kztools::DataWin_FindChunk(f, "SOND");
    ASSERT_TRUE(sond.has_value());
    // SOND's data is a u32 count, then one u32 offset per slot, so slot 3's offset is at 4 + 4 * 3
    // = 16. The offset counts from the start of the file, not of the chunk, so it indexes f
    // directly.
    const uint32_t entry = Read32(f, sond->data + 4 + 4 * 3);
    Patch32(f, entry + 0x1C, 7);
    CConsoleCapture console;
    ASSERT_TRUE(Load(f)) << console.Get();
    EXPECT_TRUE(console.Has("Error: An audio asset from the given audio group with the given index could not be found\n"))
        << console.Get();
    // The entry before the orphaned one still reached its sound, so the skip costs only snd_d its
    // data.
    EXPECT_NE(AudioAsset_DataTable()[1]->image, nullptr);
    EXPECT_EQ(AudioAsset_DataTable()[3]->image, nullptr);
}

TEST_F(AudioDataFileTest, NoAudioReadsNothing)
{
    // Must be set before Load, since SetUp has just turned it off. The load still succeeds, with
    // both tables left empty.
    Runner_Settings().noAudio = true;
    CConsoleCapture console;
    ASSERT_TRUE(Load(Build())) << console.Get();
    EXPECT_TRUE(AudioAsset_DataTable().empty());
    EXPECT_EQ(AudioGroup_Manager().Count(), 0);
}

TEST_F(AudioDataFileTest, DamageFailsTheLoadNamingTheChunk)
{
    const std::vector<uint8_t> good = Build();
    const auto sond = kztools::DataWin_FindChunk(good, "SOND");
    const auto agrp = kztools::DataWin_FindChunk(good, "AGRP");
    const auto audo = kztools::DataWin_FindChunk(good, "AUDO");
    ASSERT_TRUE(sond && agrp && audo);
    // Past the end whatever size the writer gives the file.
    const uint32_t huge = uint32_t(good.size()) + 100;
    struct Row {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    };
    // Offsets are taken from the undamaged image. Each chunk starts with a count, so data + 4 is
    // entry 0's offset and data + 8 entry 1's; Read32 follows such an offset to the entry itself.
    // The count 0x40000000 times 4 bytes is 2^32, which wraps to 0 in 32 bits, so a size check
    // done in 32 bits would let it through.
    const Row rows[] = {
        {"SOND count beyond the chunk", sond->data, 100000, "SOND chunk at offset"},
        {"a sound outside the file", sond->data + 4, huge, "lies outside the file"},
        {"a sound's name outside the file", Read32(good, sond->data + 4), huge, "the name of sound 0"},
        {"AGRP count beyond the chunk", agrp->data, 0x40000000, "AGRP chunk at offset"},
        {"a group outside the file", agrp->data + 8, huge, "audio group 1"},
        {"AUDO count beyond the chunk", audo->data, 0x40000000, "AUDO chunk at offset"},
        {"an AUDO entry outside the file", audo->data + 4, huge, "audio entry 0"},
        {"an AUDO length past the file", Read32(good, audo->data + 8), 0x7FFFFFF0, "more than the file holds"},
    };
    for (const Row& r : rows) {
        // A fresh copy per row, so that each load meets exactly one damaged value.
        std::vector<uint8_t> f = good;
        Patch32(f, r.at, r.value);
        CConsoleCapture console;
        EXPECT_FALSE(Load(f)) << r.what;
        EXPECT_TRUE(console.Has(r.message)) << r.what << "\n" << console.Get();
        loadtest::UnloadAll();
        KZAL_Quit();
        // Damage in SOND must leave no sounds at all. Rows at or past AGRP's data are exempt, as
        // SOND may have been read by then; this counts on SOND lying before AGRP and AUDO in the
        // file.
        EXPECT_TRUE(AudioAsset_DataTable().empty() || r.at >= agrp->data) << r.what << ": nothing half-made";
        AudioAsset_FreeAll();
    }
}

// The writer's group file loads group 1 through audio_group_load (event in a later tick, the sound
// then plays); a streamed sound carries the absolute bundle path of its file and has no AUDO entry.
TEST_F(AudioDataFileTest, WriterGroupFilesAndStreamedPaths)
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(KZ_TEST_BINARY_DIR) / "writer_groups";
    // Files left by an earlier run would otherwise satisfy, or spoil, the exists checks below.
    fs::remove_all(bundle);
    fs::create_directories(bundle);
    kztools::CGame game;
    kztools::SJsonLoad load;
    std::string err;
    ASSERT_TRUE(kztools::GameJson_Parse(kSoundsGame, "", game, load, err)) << err;
    kztools::SSound streamed;
    streamed.name = "snd_stream";
    streamed.kind = 100;
    streamed.file = "stream.ogg";
    // Appended after the five slots, so its index is 5.
    game.sounds.push_back(streamed);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the load.
    for (const auto& [name, bytes] : kztools::DataWin_BuildAudioFiles(game))
        std::ofstream(bundle / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(fs::exists(bundle / "audiogroup1.dat"));
    EXPECT_FALSE(fs::exists(bundle / "audiogroup0.dat"));
    // Set before the load, because the streamed sound's path checked below starts with this
    // folder.
    File_SetRoots((bundle.string() + "/").c_str(), (bundle.string() + "/").c_str());
    CConsoleCapture console;
    ASSERT_TRUE(Load(kztools::DataWin_BuildOrThrow(game))) << console.Get();
    const char* path = nullptr;
    ASSERT_EQ(KZAL_AudioGetPath(5, &path), KZAL_OK);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), (bundle / "stream.ogg").string());
    EXPECT_EQ(AudioAsset_DataTable()[5]->image, nullptr);

    Audio_Init();
    EXPECT_TRUE(Audio_GroupLoad(1));
    bool loaded = false;
    // Loading takes real time, so the loop ticks and sleeps 1 ms, up to 2000 times; a load that
    // never ends fails the ASSERT instead of hanging the test.
    for (int i = 0; i < 2000 && !loaded; ++i) {
        Audio_Tick();
        loaded = Audio_GroupIsLoaded(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loaded);
    SoundPlayParams p;
    p.sound = 4;
    EXPECT_GE(Audio_SoundPlay(p), 400001);
    Audio_SoundStopAll();
    // The fixture's TearDown does not touch the roots, so they are put back here.
    File_SetRoots(nullptr, nullptr);
}
