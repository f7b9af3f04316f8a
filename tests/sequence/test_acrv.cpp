// The ACRV chunk on writer-built data files: curves land in their slots with their channels and
// points, an absent entry is an empty curve, and every kind of damage fails the load naming ACRV and
// an offset, with nothing made.
#include "SequenceFixture.h"
#include "tests/datafile/LoadFixture.h"
#include "tools/datawin/GameJson.h"
#include <algorithm>

namespace {

// The tests below check against these values, so change both together. A bezier point lists x,
// value, in-handle x and y, then out-handle x and y: 0.5 at the end of y's first point is read
// back as outHandleY, and -0.25 in its second as inHandleX. The third curve has no name, to show
// that the name may be missing.
const char* kCurvesGame = R"({
  "name": "curves",
  "rooms": [{"name": "rm"}],
  "animation_curves": [
    {"name": "ac_move", "channels": [
       {"name": "x", "type": "linear", "points": [[0, 0], [1, 100]]},
       {"name": "y", "type": "bezier", "iterations": 4,
        "points": [[0, 0, 0, 0, 0.25, 0.5], [1, 1, -0.25, -0.5, 0, 0]]}]},
    null,
    {"channels": [{"type": "smooth", "iterations": 8, "points": [[0, 2], [0.5, 6], [1, 2]]}]}
  ]
})";

// Build turns the JSON into data file bytes and Load runs them through the loader, so a test can
// alter the bytes in between.
class AcrvTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        DataFile_SetInitFunctionsHook([] {});
    }
    void TearDown() override
    {
        // Unloading comes before the base TearDown, while the collector and the sequence module
        // are still up.
        loadtest::UnloadAll();
        DataFile_SetInitFunctionsHook(nullptr);
        SequenceTest::TearDown();
    }
    static std::vector<uint8_t> Build()
    {
        kztools::CGame game;
        kztools::SJsonLoad load;
        std::string err;
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(kztools::GameJson_Parse(kCurvesGame, "", game, load, err)) << err;
        return kztools::DataWin_BuildOrThrow(game);
    }
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        loadtest::SLoadResult r = loadtest::LoadBytes(bytes);
        // A load counts only if both passes succeed, so a failure test passes whichever pass
        // refuses the file.
        return r.firstPass && r.secondPass;
    }
};

TEST_F(AcrvTest, CurvesLandInTheirSlots)
{
    CConsoleCapture console;
    ASSERT_TRUE(Load(Build())) << console.Get();
    EXPECT_FALSE(console.Has("Chunk ACRV"));
    ASSERT_EQ(AnimCurveManager::Count(), 3);
    CAnimCurve* move = AnimCurveManager::GetCurveFromID(0);
    ASSERT_NE(move, nullptr);
    EXPECT_STREQ(move->name, "ac_move");
    EXPECT_TRUE(move->fromData);
    EXPECT_EQ(move->index, 0);
    ASSERT_EQ(move->channelCount, 2);
    EXPECT_STREQ(move->channels[0]->name, "x");
    EXPECT_NEAR(move->channels[0]->Evaluate(0.3f), 30, 1e-4);
    CAnimCurveChannel* y = move->channels[1];
    EXPECT_EQ(y->type, ANIMCURVE_BEZIER);
    EXPECT_EQ(y->iterations, 4);
    ASSERT_EQ(y->pointCount, 2);
    EXPECT_EQ(y->points[0]->outHandleY, 0.5f);
    EXPECT_EQ(y->points[1]->inHandleX, -0.25f);
    // Nothing has evaluated this channel yet, so the bake is asked for before its samples are
    // counted.
    y->EnsureBaked();
    EXPECT_EQ(y->sampleCount, 9);
    // The absent entry is an empty curve in its slot, which scripts may destroy.
    CAnimCurve* empty = AnimCurveManager::GetCurveFromID(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->fromData);
    EXPECT_EQ(empty->channelCount, 0);
    EXPECT_EQ(empty->name, nullptr);
    CAnimCurve* smooth = AnimCurveManager::GetCurveFromID(2);
    EXPECT_EQ(smooth->name, nullptr);
    EXPECT_NEAR(smooth->channels[0]->Evaluate(0.5f), 6, 1e-4);
    EXPECT_EQ(AnimCurveManager::FindCurveByName("ac_move"), 0);
}

// The two early curves hold slots 0 and 1 until the load. The chunk's three entries must own IDs 0
// to 2, so the early ones end up at 3 and 4, in either order. They stay the same objects, and
// lookups by ID and by name must follow the new index.
TEST_F(AcrvTest, CurvesMadeBeforeTheChunkMovePastItsEntries)
{
    CAnimCurve* early[2] = {AnimCurveManager::AddNewCurve(), AnimCurveManager::AddNewCurve()};
    early[0]->SetName("from_a_sprite");
    ASSERT_TRUE(Load(Build()));
    EXPECT_STREQ(AnimCurveManager::GetCurveName(0), "ac_move");
    EXPECT_EQ(AnimCurveManager::Count(), 5);
    EXPECT_GE(early[0]->index, 3);
    EXPECT_GE(early[1]->index, 3);
    EXPECT_NE(early[0]->index, early[1]->index);
    EXPECT_EQ(AnimCurveManager::GetCurveFromID(early[0]->index), early[0]);
    EXPECT_EQ(AnimCurveManager::FindCurveByName("from_a_sprite"), early[0]->index);
}

TEST_F(AcrvTest, CurvesReadBeforeTheRootsExistAreRootedWithThem)
{
    // As in a run: the data file loads before the global object (and the root container) exists.
    GC_Init();
    // The module starts after the collector, the same order as in the fixture's SetUp.
    Sequence_Init();
    ASSERT_TRUE(Load(Build()));
    // The curves wait (with the prototypes made during the load) for the root container.
    auto pending = [](KZObjectBase* o) {
        return std::find(g_GC.pendingRoots.begin(), g_GC.pendingRoots.end(), o) != g_GC.pendingRoots.end();
    };
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(pending(AnimCurveManager::GetCurveFromID(i))) << i;
    KZObjectBase* globalObject = NewStruct();
    GC_InitGameRoots(globalObject, false);
    EXPECT_TRUE(g_GC.pendingRoots.empty());
    // Collecting generations 0 to 4 in turn would free a curve that had left the pending list
    // without becoming reachable from the roots.
    for (int g = 0; g <= 4; ++g) GC_Collect(g);
    ASSERT_NE(AnimCurveManager::GetCurveFromID(0), nullptr);
    EXPECT_TRUE(Alive(AnimCurveManager::GetCurveFromID(0)));
    // Checking a point of the second channel shows that marking goes from curve to channel to
    // point, not just to the curve itself.
    EXPECT_TRUE(Alive(AnimCurveManager::GetCurveFromID(0)->channels[1]->points[1]));
}

TEST_F(AcrvTest, DamageFailsTheLoadNamingTheChunkAndOffset)
{
    const std::vector<uint8_t> good = Build();
    auto chunk = kztools::DataWin_FindChunk(good, "ACRV");
    ASSERT_TRUE(chunk.has_value());
    const size_t body = chunk->data;
    // Reads a little-endian 32-bit word byte by byte, so alignment and host byte order don't
    // matter.
    auto word = [&](const std::vector<uint8_t>& f, size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
    };
    // The count is at body + 4 and the entry offsets start at body + 8. An entry is an offset from
    // the start of the file, so it indexes the bytes directly.
    const uint32_t curve0 = word(good, body + 8);
    const uint32_t channel0 = curve0 + 12;
    // A curve's channels start 12 bytes into its record. A channel is 16 bytes plus 24 for each
    // point, so with two points channel 1 begins 64 bytes after channel 0. Changing the first
    // curve in the JSON can move these offsets.
    const uint32_t channel1 = channel0 + 16 + 2 * 24;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // Each case patches a new copy of the good file, so it carries exactly one fault.
    auto patched = [&](const char* what, size_t at, uint32_t value, std::string message) {
        auto b = good;
        EXPECT_TRUE(kztools::Corrupt_PatchU32(b, at, value));
        cases.push_back({what, b, message});
    };
    patched("count past the chunk", body + 4, 0x10000000u, "ACRV chunk at offset " + std::to_string(body));
    {
        auto b = good;
        EXPECT_TRUE(kztools::Corrupt_OffsetPastEnd(b, "ACRV", 8));
        cases.push_back({"entry past the end", b, "curve 0 at offset " + std::to_string(good.size())});
    }
    patched("name outside", curve0, uint32_t(good.size()) + 64, "the name of curve 0 (record at offset " + std::to_string(curve0));
    patched("channels past the end", curve0 + 8, 0x7FFFFFFFu, "ACRV chunk:");
    // 0x40000000 points of 24 bytes come to 0x600000000, whose low 32 bits are zero, so a size
    // worked out in 32 bits would look like an empty list.
    patched("points past the end", channel1 + 12, 0x40000000u, "points of channel 1 of curve 0 at offset " + std::to_string(channel1));
    // This count points at no memory, so bounds checks cannot catch it; the value itself has to be
    // refused.
    patched("iterations", channel1 + 8, 1000000000u, "channel 1 of curve 0 at offset " + std::to_string(channel1) + " has 1000000000 iterations");
    patched("channel name outside", channel0, 0xFFFFFFF0u, "the name of channel 0 of curve 0 (record at offset " + std::to_string(channel0));
    patched("misaligned entry", body + 8, curve0 + 2, "ACRV chunk:");
    {
        auto b = good;
        // Six bytes end the chunk in the middle of the count, which takes up bytes 4 to 7.
        EXPECT_TRUE(kztools::Corrupt_SetChunkSize(b, "ACRV", 6));
        cases.push_back({"chunk too small", b, "ACRV"});
    }
    {
        auto b = good;
        EXPECT_TRUE(kztools::Corrupt_TruncateChunk(b, "ACRV", 12));
        // This message gives the offset of the chunk's header, while the count case above gives
        // that of its body.
        cases.push_back({"truncated", b, "chunk ACRV at offset " + std::to_string(chunk->header)});
    }
    {
        // A channel whose bake would be too large to be real: 99 segments of 65536 samples.
        kztools::CGame game;
        kztools::SAnimCurve huge;
        huge.channels.push_back({"wide", 1, 65536, {}});
        for (int i = 0; i < 100; ++i) huge.channels[0].points.push_back({float(i) / 99, float(i % 3)});
        game.animCurves = {huge};
        game.rooms.resize(1);
        game.rooms[0].name = "rm";
        // 100 points make 99 segments, and 99 * 65536 + 1 = 6488065, the one being the closing
        // sample.
        cases.push_back({"huge bake", kztools::DataWin_BuildOrThrow(game), "would bake 6488065 samples"});
    }
    for (const Case& c : cases) {
        // Starting the module afresh empties the curve table, so the count of 0 below speaks for
        // this case's load alone.
        Sequence_Init();
        CConsoleCapture console;
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_TRUE(console.Has(c.message)) << c.what << "\n" << console.Get();
        EXPECT_TRUE(console.Has("ACRV")) << c.what;
        EXPECT_EQ(AnimCurveManager::Count(), 0) << c.what; // nothing made
        loadtest::UnloadAll();
    }
}

} // namespace
