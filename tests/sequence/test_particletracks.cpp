// Particle tracks: a key's particle system is made when the key becomes active (drawn and advanced
// by the sequence, not automatically), kept while it stays active, and replaced when another key
// becomes active; destroying the sequence instance destroys it. A system that went without the track
// (a room end) is made again, and the system that took its slot meanwhile is left alone.
#include "runner/particle/ParticleAsset.h"
#include "runner/layer/Layer.h"
#include "runner/particle/Particle.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include "tests/instance/InstFixture.h"

namespace {
using namespace insttest;
using namespace kztools;

class ParticleTrackTest : public InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        Sequence_Init();
        Sequence_RunServices().gameSpeed = [] { return 60.0; };
        CGame g;
        SParticleEmitter em;
        em.name = "em";
        g.particleEmitters = {em};
        for (const char* name : {"ps_a", "ps_b"}) {
            SParticleSystem ps;
            ps.name = name;
            ps.emitters = {0};
            g.particleSystems.push_back(ps);
        }
        SSequence s;
        s.name = "seq";
        s.length = 60;
        SSeqTrack particles;
        particles.model = "ParticleTrack";
        for (int k = 0; k < 2; ++k) {
            SSeqKeyframe f;
            f.position = float(10 * k);
            f.length = 10;
            SSeqKey key;
            key.channel = 0;
            key.value = k;
            f.keys = {key};
            particles.keyframes.push_back(f);
        }
        s.tracks = {particles};
        g.sequences = {s};
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        Load(g);
        EnterRoom();
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        ParticleSystem_DestroyAll();
        // The particle assets the game's load made (their emitters' types).
        ParticleAsset_FreeAll();
        Particle_FreeAll();
        InstTest::TearDown();
    }
};

TEST_F(ParticleTrackTest, AKeysSystemLivesWhileTheKeyIsActive)
{
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = 0;
    CLayerSequenceElement e;
    e.seq_id = 0;
    e.instanceIndex = inst->index;
    SequenceManager::UpdateInstance(&e, false); // head 0.5: ps_a's key
    ASSERT_NE(inst->rootNode, nullptr);
    const int32_t first = inst->rootNode->particleSystemID;
    ASSERT_GE(first, 0);
    ASSERT_TRUE(ParticleSystem_Exists(first));
    EXPECT_EQ(ParticleSystem_Get(first)->asset, 0);
    EXPECT_FALSE(ParticleSystem_Get(first)->automaticDraw);
    EXPECT_FALSE(ParticleSystem_Get(first)->automaticUpdate);
    SequenceManager::UpdateInstance(&e, false); // still the same key: kept
    EXPECT_EQ(inst->rootNode->particleSystemID, first);

    inst->headPosition = 12; // ps_b's key
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    const int32_t second = inst->rootNode->particleSystemID;
    ASSERT_GE(second, 0);
    EXPECT_FALSE(ParticleSystem_Exists(first) && ParticleSystem_Get(first)->asset == 0);
    EXPECT_EQ(ParticleSystem_Get(second)->asset, 1);

    inst->headPosition = 30; // no key: no system
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_EQ(inst->rootNode->particleSystemID, -1);
    EXPECT_FALSE(ParticleSystem_Exists(second));

    inst->headPosition = 5; // back to ps_a: a new system, which destruction takes
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    const int32_t third = inst->rootNode->particleSystemID;
    ASSERT_GE(third, 0);
    SequenceManager::DestroyInstance(inst);
    EXPECT_FALSE(ParticleSystem_Exists(third));
}

TEST_F(ParticleTrackTest, ASystemGoneWithoutTheTrackIsMadeAgainAndItsSlotsNewHolderLeftAlone)
{
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = 0;
    CLayerSequenceElement e;
    e.seq_id = 0;
    e.instanceIndex = inst->index;
    SequenceManager::UpdateInstance(&e, false); // ps_a's key
    const int32_t first = inst->rootNode->particleSystemID;
    ASSERT_GE(first, 0);

    // The room's systems go (the track's among them), and a script's system takes the slot.
    ParticleSystem_Destroy(first);
    const int32_t other = ParticleSystem_Create(-1, false);
    ASSERT_EQ(other, first);

    SequenceManager::UpdateInstance(&e, false); // the same key: the track makes its system again
    const int32_t again = inst->rootNode->particleSystemID;
    ASSERT_GE(again, 0);
    EXPECT_NE(again, other);
    EXPECT_EQ(ParticleSystem_Get(again)->asset, 0);
    ASSERT_TRUE(ParticleSystem_Exists(other));
    EXPECT_TRUE(ParticleSystem_Get(other)->automaticDraw);   // not taken over by the track
    EXPECT_TRUE(ParticleSystem_Get(other)->automaticUpdate);

    inst->headPosition = 12; // ps_b's key: the track's own system is replaced, the other stays
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_TRUE(ParticleSystem_Exists(other));
    EXPECT_FALSE(ParticleSystem_Exists(again) && ParticleSystem_Get(again)->asset == 0);
    SequenceManager::DestroyInstance(inst);
    EXPECT_TRUE(ParticleSystem_Exists(other));
    ParticleSystem_Destroy(other);
}

} // namespace
