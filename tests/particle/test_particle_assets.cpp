// Designed particle systems from a writer-built data file: the PSEM and PSYS readers, systems made
// from assets, bursts of assets, the info structs, and damage to either chunk.
#include "ParticleFixture.h"
#include "common/ConsoleCapture.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/graphics/Texture.h"
#include "tests/datafile/LoadFixture.h"
#include "runner/particle/ParticleDraw.h"
#include "tools/datawin/GameJson.h"
#include "tools/datawin/Png.h"

using namespace parttest;

namespace {

// Emitters a (stream, interval 5), b (burst at once), c (burst after 10 frames), an absent record
// and d (disabled, no name); systems ps_abc (a, b, c), ps_new (new to old, global space), an absent
// entry, ps_gaps (an absent template, indices outside the table, then b) and ps_empty.
const char* kGame = R"({
  "name": "particles",
  "rooms": [{"name": "rm"}],
  "particle_emitters": [
    {"name": "em_a", "mode": "stream", "number": 2, "region": [50, 40, 20, 10], "region_shape": 3,
     "interval": [5, 5], "life": [30, 30], "shape": 4, "colours": ["0x80FF0000", "0xFF00FF00", "0x000000FF"],
     "size": [0.5, 0.75, 1, 1.25, 0.01, 0.02, 0.1, 0.2], "speed": [1, 2, 0.1, 0.2], "gravity": [0.5, 90],
     "direction": [10, 20, 1, 2], "angle": [30, 40, 3, 4], "angle_relative": true, "death": ["em_b", 2],
     "step": [7, -3], "scale": [2, 3], "frame": 2.9, "additive": true},
    {"name": "em_b", "mode": "burst", "number": 4, "region": [0, 0, 10, 10]},
    {"name": "em_c", "mode": "burst", "number": 3, "delay": [10, 10], "region": [100, 100, 2, 2]},
    null,
    {"enabled": false, "mode": "burst", "number": 7}
  ],
  "particle_systems": [
    {"name": "ps_abc", "emitters": ["em_a", "em_b", "em_c"], "origin": [12, 34]},
    {"name": "ps_new", "emitters": ["em_b"], "draw_order": 1, "global_space": true},
    null,
    {"name": "ps_gaps", "emitters": [3, 99, -1, "em_b"]},
    {"name": "ps_empty"}
  ]
})";

// Parses kGame and serialises it into the bytes of a whole data file. The parse is checked with
// EXPECT because the function returns a value, and a fatal ASSERT only compiles in a function
// returning void.
std::vector<uint8_t> Build()
{
    kztools::CGame game;
    kztools::SJsonLoad load;
    std::string err;
    EXPECT_TRUE(kztools::GameJson_Parse(kGame, "", game, load, err)) << err;
    return kztools::DataWin_BuildOrThrow(game);
}

// Fixture for tests that go through a real load. Each test builds bytes, loads them and then reads
// the global template, type and asset tables, so TearDown has to empty what the load filled.
class AssetTest : public ParticleScriptTest {
public:
    void SetUp() override
    {
        ParticleScriptTest::SetUp();
        // Loads in these tests run with a do-nothing function-initialisation hook; TearDown passes
        // nullptr to take it out again.
        DataFile_SetInitFunctionsHook([] {});
    }
    void TearDown() override
    {
        ParticleScriptTest::TearDown();
        // Has to come before UnloadAll, since the embedded-image entries point into the data that
        // is about to be released.
        EmbeddedImage_Clear();
        loadtest::UnloadAll();
        DataFile_SetInitFunctionsHook(nullptr);
    }
    // Loads a data file over the current one and is true only when both passes succeed, so a chunk
    // refused in either pass shows up as false.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        // The embedded-image table points into the image a load replaces.
        EmbeddedImage_Clear();
        loadtest::SLoadResult r = loadtest::LoadBytes(bytes);
        return r.firstPass && r.secondPass;
    }
    const CParticleEmitter* Emitter(int32_t ps, int32_t e) { return ParticleEmitter_Get(ps, e); }
};

}  // namespace

TEST_F(AssetTest, TemplatesAndTypesComeFromTheEmitterRecords)
{
    CConsoleCapture console;
    ASSERT_TRUE(Load(Build())) << console.Get();
    // The null record keeps its slot, so there are five templates for four real records, and
    // template 3 reads back as nullptr. References by index stay valid across the gap.
    ASSERT_EQ(ParticleTemplate_Count(), 5);
    EXPECT_EQ(ParticleTemplate_Get(3), nullptr);
    // The null record makes no type, so after a gap the type indices run behind the template
    // indices.
    ASSERT_EQ(ParticleType_Count(), 4);  // one type per record, in record order
    const CParticleEmitter* a = ParticleTemplate_Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "em_a");
    EXPECT_FALSE(a->exists);
    EXPECT_EQ(a->mode, 0);
    EXPECT_EQ(a->number, 2.0f);
    EXPECT_EQ(a->shape, kPartRegionLine);
    // The region is given as centre and size: 50 with width 20 spans 40 to 60, and 40 with height
    // 10 spans 35 to 45.
    EXPECT_EQ(a->xMin, 40.0f);
    EXPECT_EQ(a->xMax, 60.0f);
    EXPECT_EQ(a->yMin, 35.0f);
    EXPECT_EQ(a->yMax, 45.0f);
    EXPECT_EQ(a->intervalMin, 5.0);
    EXPECT_EQ(a->particleType, 0);
    // A record without a name yields a null pointer, not an empty string, so code that reads a
    // template's name must check it first.
    EXPECT_EQ(ParticleTemplate_Get(4)->name, nullptr);
    EXPECT_FALSE(ParticleTemplate_Get(4)->enabled);

    const CParticleType* t = ParticleType_Get(0);
    EXPECT_EQ(t->colourMode, 2);
    EXPECT_EQ(t->colour[0], 0x80FF0000u);  // all 32 bits kept
    // The top byte of each colour doubles as the alpha at that stage: 0x80 gives 128/255, 0xFF
    // gives 1 and 0x00 gives 0.
    EXPECT_FLOAT_EQ(t->alpha1, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(t->alpha2, 1.0f);
    EXPECT_FLOAT_EQ(t->alpha3, 0.0f);
    EXPECT_EQ(t->shape, 4);
    EXPECT_EQ(t->subimage, 2);  // truncated
    EXPECT_EQ(t->lifeMin, 30);
    EXPECT_TRUE(t->additive);
    EXPECT_TRUE(t->angRelative);
    EXPECT_EQ(t->xScale, 2.0f);
    EXPECT_EQ(t->yScale, 3.0f);
    // Listed in the order of the JSON "size" array: x range, y range, the two increments, the two
    // wiggles. Exact comparison works because the expected values are floats as well; the double
    // 0.01 would not equal the stored float.
    const float sizes[] = {t->sizeXMin, t->sizeXMax, t->sizeYMin, t->sizeYMax,
                           t->sizeXIncr, t->sizeYIncr, t->sizeXWiggle, t->sizeYWiggle};
    const float wantSizes[] = {0.5f, 0.75f, 1, 1.25f, 0.01f, 0.02f, 0.1f, 0.2f};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(sizes[k], wantSizes[k]) << k;
    // The four-value lists run minimum, maximum, increment, wiggle. The checks from here on pick
    // different positions of different lists, so a swapped field is noticed.
    EXPECT_EQ(t->speedIncr, 0.1f);
    EXPECT_EQ(t->speedWiggle, 0.2f);
    EXPECT_EQ(t->gravAmount, 0.5f);
    EXPECT_EQ(t->gravDir, 90.0f);
    EXPECT_EQ(t->dirMax, 20.0f);
    EXPECT_EQ(t->angWiggle, 4.0f);
    // The name "em_b" was resolved to an index: record 1 owns type 1. The step entry below was
    // given as a bare number instead and is not checked against the four types.
    EXPECT_EQ(t->deathType, 1);
    EXPECT_EQ(t->deathNumber, 2);
    EXPECT_EQ(t->stepType, 7);  // copied unchanged, even naming no type
    EXPECT_EQ(t->stepNumber, -3);

    ASSERT_EQ(ParticleAsset_Count(), 5);
    EXPECT_FALSE(ParticleAsset_Exists(2));
    EXPECT_EQ(ParticleAsset_Find("ps_new"), 1);
    const CParticleSystemAsset* abc = ParticleAsset_Get(0);
    EXPECT_EQ(abc->xOrigin, 12);
    EXPECT_EQ(abc->yOrigin, 34);
    // The asset keeps its emitters in the order the file lists them, as template indices. The
    // reversal happens later, when an instance or a burst is made from it.
    EXPECT_EQ(abc->emitters, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(AssetTest, AnInstanceRunsItsEmittersInReverseOrder)
{
    ASSERT_TRUE(Load(Build()));
    // Creating the instance already runs the emitters that are due at once, which is why counts
    // are checked before the first update.
    const int32_t ps = ParticleSystem_InstantiateAsset(0, -1, false, -1, nullptr);
    ASSERT_GE(ps, 0);
    const CParticleSystem* s = ParticleSystem_Get(ps);
    EXPECT_EQ(s->asset, 0);
    EXPECT_TRUE(s->oldToNew);
    EXPECT_EQ(s->x, 0.0f);  // the asset's origin is not applied
    ASSERT_EQ(s->emitterCount, 3);
    EXPECT_STREQ(Emitter(ps, 0)->name, "em_c");
    EXPECT_STREQ(Emitter(ps, 1)->name, "em_b");
    EXPECT_STREQ(Emitter(ps, 2)->name, "em_a");
    // b bursts once at once; c after ten frames; a streams 2 every fifth step.
    EXPECT_EQ(Count(ps, 1), 4);
    EXPECT_EQ(Count(ps, 0), 0);
    EXPECT_EQ(Count(ps, 2), 0);
    std::vector<int32_t> aAfter, cAfter;
    // Emitter a adds 2 at steps 5, 10 and 15, giving 2, 4 and 6; its particles live 30 steps, so
    // none die within these 16. Emitter c adds its 3 at step 10, when its delay has run out.
    for (int step = 1; step <= 16; ++step) {
        ParticleSystem_Update(ps);
        aAfter.push_back(Count(ps, 2));
        cAfter.push_back(Count(ps, 0));
    }
    EXPECT_EQ(aAfter, (std::vector<int32_t>{0, 0, 0, 0, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6}));
    EXPECT_EQ(cAfter, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(Count(ps, 1), 4);  // a burst emitter never bursts again
    // a's particles stand on its line region.
    for (int32_t i = 0; i < Count(ps, 2); ++i) {
        const CParticle* p = Particle(ps, 2, i);
        // The oldest particles were emitted at step 5, so after 16 steps none can be older than 16
        // - 5 = 11.
        EXPECT_EQ(p->age <= 11, true);
        EXPECT_EQ(p->type, 0);
    }

    // Asset 1 has draw_order 1, which turns into oldToNew being false; asset 0 leaves it out and
    // got true above.
    const int32_t fresh = ParticleSystem_InstantiateAsset(1, -1, false, -1, nullptr);
    EXPECT_FALSE(ParticleSystem_Get(fresh)->oldToNew);
    EXPECT_TRUE(ParticleSystem_Get(fresh)->globalSpace);
    // Only the template that exists makes an emitter.
    const int32_t gaps = ParticleSystem_InstantiateAsset(3, -1, false, -1, nullptr);
    // Of the entries 3, 99, -1 and em_b, the first names the null record and the next two lie
    // outside the table. They are skipped without leaving holes, so em_b becomes emitter 0.
    ASSERT_EQ(ParticleSystem_Get(gaps)->emitterCount, 1);
    EXPECT_STREQ(Emitter(gaps, 0)->name, "em_b");
    // A missing asset makes nothing, with or without an element (sequence tracks pass none).
    const int32_t before = ParticleSystem_Count();
    EXPECT_EQ(ParticleSystem_InstantiateAsset(2, -1, false, -1, nullptr), -1);
    // 77 is a marker: a refused call must leave the caller's variable untouched, not write -1 into
    // it. The system count checked below shows that no half-made system stays behind either.
    int32_t field = 77;
    EXPECT_EQ(ParticleSystem_InstantiateAsset(99, -1, false, 5, &field), -1);
    EXPECT_EQ(field, 77);
    EXPECT_EQ(ParticleSystem_Count(), before);
}

TEST_F(AssetTest, BurstingAnAssetMakesItsEmittersOnceAndReusesThem)
{
    ASSERT_TRUE(Load(Build()));
    // Starts from a system with no emitters, so the three counted after the burst were all made by
    // it.
    const int32_t ps = ParticleSystem_Create(-1, false);
    ParticleSystem_BurstAsset(ps, 100, 200, 0);
    ASSERT_EQ(ParticleSystem_Get(ps)->emitterCount, 3);
    // Emitter e takes asset entry k - 1 - e: c (3), b (4), a (2).
    EXPECT_EQ(Count(ps, 0), 3);
    EXPECT_EQ(Count(ps, 1), 4);
    // Emitter a is a streaming one with an interval of 5, yet a burst emits its 2 particles
    // immediately, without waiting for an update.
    EXPECT_EQ(Count(ps, 2), 2);
    for (int32_t i = 0; i < Count(ps, 0); ++i) {
        const CParticle* p = Particle(ps, 0, i);
        // The burst position is added to the template's region: em_c covers 99 to 101 on both
        // axes, so a burst at (100, 200) lands in 199 to 201 by 299 to 301.
        EXPECT_GE(p->x, 199.0f);
        EXPECT_LE(p->x, 201.0f);
        EXPECT_GE(p->y, 299.0f);
        EXPECT_LE(p->y, 301.0f);
    }
    // Their own settings stay those of fresh emitters: no stream, no region.
    EXPECT_EQ(Emitter(ps, 2)->number, 0.0f);
    EXPECT_EQ(Emitter(ps, 2)->xMax, 0.0f);
    // A second burst finds the three emitters already there and adds to them: 3 becomes 6, 4
    // becomes 8 and 2 becomes 4.
    ParticleSystem_BurstAsset(ps, 0, 0, 0);
    EXPECT_EQ(ParticleSystem_Get(ps)->emitterCount, 3);
    EXPECT_EQ(Count(ps, 0), 6);
    EXPECT_EQ(Count(ps, 1), 8);
    EXPECT_EQ(Count(ps, 2), 4);

    CConsoleCapture console;
    // Entry 2 is the null asset and 42 names no system. Each refusal has its own console message.
    ParticleSystem_BurstAsset(ps, 0, 0, 2);
    ParticleSystem_BurstAsset(42, 0, 0, 0);
    EXPECT_TRUE(console.Has("part_particles_burst :: particle system asset does not exist!"));
    EXPECT_TRUE(console.Has("part_particles_burst :: particle system does not exist!"));
}

TEST_F(AssetTest, InfoStructsOfAssetsAndInstances)
{
    using namespace builtin_call;
    ASSERT_TRUE(Load(Build()));
    RValue info = Call("particle_get_info", {Ref(kRefTagParticleSystemAsset, 0)});
    ASSERT_NE(Member(info, "name"), nullptr);
    EXPECT_EQ(Str(*Member(info, "name")), "ps_abc");
    EXPECT_EQ(Num(*Member(info, "xorigin")), 12);
    EXPECT_EQ(RValue_Kind(Member(info, "oldtonew")), uint32_t(VALUE_BOOL));
    RValue* emitters = Member(info, "emitters");
    ASSERT_NE(Element(emitters, 2), nullptr);
    // The struct lists emitters in the order an instance would hold them, last asset entry first,
    // even though no instance exists here.
    EXPECT_EQ(Str(*Member(*Element(emitters, 0), "name")), "em_c");
    EXPECT_EQ(Str(*Member(*Element(emitters, 2), "name")), "em_a");
    const RValue* ind = Member(*Element(emitters, 2), "ind");
    EXPECT_EQ(TagOf(*ind), kRefTagParticleEmitter);
    // The index is the emitter's place in this reversed list: em_a is template 0 but reports 2.
    EXPECT_EQ(IndexOf(*ind), 2);
    RValue* type = Member(*Element(emitters, 2), "parttype");
    // Read as a signed 32-bit value this colour would come out as -2130771968.
    EXPECT_EQ(Num(*Member(*type, "color1")), 2164195328.0);  // 0x80FF0000, unsigned
    EXPECT_EQ(Num(*Member(*type, "shape")), 4);
    EXPECT_EQ(TagOf(*Member(*type, "ind")), kRefTagParticleTypeRef);
    EXPECT_EQ(IndexOf(*Member(*type, "sprite")), -1);

    RValue empty = Call("particle_get_info", {Ref(kRefTagParticleSystemAsset, 4)});
    // With no emitters the member is the number 0, not an empty array, so a script has to check
    // before indexing it.
    EXPECT_EQ(RValue_Kind(Member(empty, "emitters")), uint32_t(VALUE_REAL));
    EXPECT_EQ(Num(*Member(empty, "emitters")), 0);

    const int32_t ps = ParticleSystem_InstantiateAsset(0, -1, false, -1, nullptr);
    ParticleSystem_Position(ps, 5, 6);
    // Emitter b still holds the 4 particles of its opening burst, so it stays in the list as a
    // dying emitter, and em_b keeps place 1 below.
    ParticleEmitter_Destroy(ps, 1);  // dying ones are listed too
    RValue inst = Call("part_system_get_info", {Ref(kRefTagParticleSystemInstance, ps)});
    EXPECT_EQ(Str(*Member(inst, "name")), "ps_abc");
    // For an instance the origin members carry its current position, 5, not the asset's origin of
    // 12; the name still comes from the asset.
    EXPECT_EQ(Num(*Member(inst, "xorigin")), 5);
    ASSERT_NE(Element(Member(inst, "emitters"), 2), nullptr);
    EXPECT_EQ(Str(*Member(*Element(Member(inst, "emitters"), 1), "name")), "em_b");

    const int32_t bare = ParticleSystem_Create(-1, false);
    // particle_get_info takes instance references as well. A system not made from an asset has an
    // empty name and 0 for its emitters.
    RValue none = Call("particle_get_info", {Ref(kRefTagParticleSystemInstance, bare)});
    EXPECT_EQ(Str(*Member(none, "name")), "");
    EXPECT_EQ(Num(*Member(none, "emitters")), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetTest, DamagedChunksFailTheLoadNamingThem)
{
    const std::vector<uint8_t> good = Build();
    auto psem = kztools::DataWin_FindChunk(good, "PSEM");
    auto psys = kztools::DataWin_FindChunk(good, "PSYS");
    ASSERT_TRUE(psem && psys);
    // Reads a little-endian 32-bit word. Each byte is widened to unsigned before shifting, so a
    // top byte of 0x80 or more does not overflow a signed int.
    auto word = [&](size_t at) {
        return uint32_t(good[at]) | uint32_t(good[at + 1]) << 8 | uint32_t(good[at + 2]) << 16 |
               uint32_t(good[at + 3]) << 24;
    };
    // In both chunks the word at +4 is the record count and the word at +8 the position of record
    // 0, counted from the start of the file.
    const uint32_t emitter0 = word(psem->data + 8), system0 = word(psys->data + 8);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    };
    const uint32_t past = uint32_t(good.size()) + 16;
    // Each case overwrites one word. The values cover counts too large for the chunk, positions
    // outside the file, a record that starts inside but does not fit in the last 100 bytes, and a
    // count that reads as -1 when signed.
    const Case cases[] = {
        {"emitter count past the chunk", psem->data + 4, 0x10000000u, "PSEM chunk at offset"},
        {"emitter record past the end", psem->data + 8, past, "PSEM chunk: record 0 at offset"},
        {"emitter record cut by the end", psem->data + 8, uint32_t(good.size()) - 100, "PSEM chunk: record 0"},
        {"emitter name outside", emitter0, past, "PSEM chunk: the name of record 0"},
        {"system count past the chunk", psys->data + 4, 0x7FFFFFFFu, "PSYS chunk at offset"},
        {"system record past the end", psys->data + 8, past, "PSYS chunk: record 0 at offset"},
        {"system name outside", system0, 0xFFFFFFF0u, "PSYS chunk: the name of record 0"},
        {"emitter list past the end", system0 + 0x14, 0x40000000u, "PSYS chunk: the 1073741824 emitters of record 0"},
        {"negative emitter count", system0 + 0x14, 0xFFFFFFFFu, "PSYS chunk: the -1 emitters of record 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages a new copy, so exactly one word is wrong at a time and the message
        // can be tied to it.
        std::vector<uint8_t> bytes = good;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, c.at, c.value));
        CConsoleCapture console;
        EXPECT_FALSE(Load(bytes));
        EXPECT_TRUE(console.Has(c.message)) << console.Get();
        // A refused chunk leaves its table empty.
        if (std::string(c.message).rfind("PSEM", 0) == 0) EXPECT_EQ(ParticleTemplate_Count(), 0);
        else EXPECT_EQ(ParticleAsset_Count(), 0);
        // Drops whatever the failed load did fill, so the next case starts with empty tables.
        loadtest::UnloadAll();
    }
}

// An embedded image named after a shape (matched as a substring) takes that shape's place; a load
// without one forgets it again.
TEST_F(AssetTest, EmbeddedShapeImagesComeFromTheEmbiChunk)
{
    // Builds its own game instead of calling Build(), because the texture, page entry and embedded
    // image must be added before the file is written.
    kztools::CGame game;
    kztools::SJsonLoad load;
    std::string err;
    ASSERT_TRUE(kztools::GameJson_Parse(kGame, "", game, load, err)) << err;
    kztools::STexture page;
    std::vector<uint8_t> rgba(64 * 64 * 4, 0xFF);
    kztools::Png_EncodeRGBA(rgba, 64, 64, page.image);
    page.width = page.height = 64;
    game.textures.push_back(page);
    kztools::SPageEntry entry;
    // The entry covers the whole 64 x 64 page, untrimmed. It is page entry 0, the index the
    // embedded image below refers to.
    entry.srcW = entry.drawW = entry.frameW = 64;
    entry.srcH = entry.drawH = entry.frameH = 64;
    game.pageEntries.push_back(entry);
    game.embeddedImages.push_back({"my_pt_shape_disk", 0});
    CConsoleCapture console;
    ASSERT_TRUE(Load(kztools::DataWin_BuildOrThrow(game))) << console.Get();
    // Only shape 1 matches the name; its neighbours stay null, which shows the match does not
    // spill over to other shapes.
    EXPECT_NE(Particle_ShapeImage(1), nullptr);
    EXPECT_EQ(Particle_ShapeImage(0), nullptr);
    EXPECT_EQ(Particle_ShapeImage(2), nullptr);
    ASSERT_TRUE(Load(Build()));
    EXPECT_EQ(Particle_ShapeImage(1), nullptr);
}
