// Script properties of the sequence classes, for what a script cannot see: console lines of refused
// enumerations and sequence numbers, the parameter bits and change flags a node write sets, the
// previous play-head position, channel maps not re-keyed, the links a tracks write leaves, and
// script-made sequence cycles that every walk must survive. The script-visible behaviour is in the
// seqprops_* golden cases.
#include "SequenceFixture.h"
#include "runner/gc/GC.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequencePropertyRoutines.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Calls the property setter routines straight on C++ objects and then reads the objects' fields,
// so effects that a script has no way to read can be checked. The fixture puts a recording console
// in place of the global one, which lets a test compare printed lines exactly, while raised errors
// arrive separately through Errors(). Node setters are found by name in the native property table;
// the other routines are called directly. Later tests use the setters to build links and cycles,
// then run queries, evaluation and the collector over the result.
class RecordingConsole : public tagIConsole {
public:
    // Output appends and nothing here resets it, so a test clears it before each write whose exact
    // output it compares.
    std::string text;
    bool Test() override { return true; }
    // Formats into a fixed buffer, so one call adds at most 511 characters; anything longer is cut
    // by vsnprintf.
    char* Output(const char* format, ...) override
    {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        text += buf;
        return nullptr;
    }
};

// Holds the recording console as a member, so the global console pointer may refer to it only
// between SetUp and TearDown.
class PropertyTest : public SequenceTest {
protected:
    // The base set-up runs first, with the former console still in place, so nothing it prints
    // lands in the recorded text.
    void SetUp() override
    {
        SequenceTest::SetUp();
        saved_ = g_pDebugConsole;
        g_pDebugConsole = &console_;
    }
    void TearDown() override
    {
        // The global pointer goes back before anything is freed, because console_ dies with this
        // fixture and the pointer would otherwise dangle.
        g_pDebugConsole = saved_;
        SequenceManager::FreeAll();
        SequenceTest::TearDown();
    }
    // A node property's routine by name.
    static BuiltinRoutine NodeRoutine(const char* name, bool setter)
    {
        // Linear search by exact name. The table keeps getter and setter under another function
        // type, hence the cast to the type that Set takes.
        KZObjectBase::NativeAccessor* table = SequenceNodeProperties_Table();
        for (int32_t i = 0; i < SequenceNodeProperties_Count(); ++i)
            if (std::strcmp(table[i].name, name) == 0)
                return reinterpret_cast<BuiltinRoutine>(setter ? table[i].setter : table[i].getter);
        // ADD_FAILURE marks the test failed but does not leave it, so the null below is what the
        // caller goes on with.
        ADD_FAILURE() << name;
        return nullptr;
    }
    RecordingConsole console_;
    tagIConsole* saved_ = nullptr;
};

// A refused write must do three things: print one exact line, raise no error, and leave the field
// as it was.
TEST_F(PropertyTest, RefusedEnumerationsAndSequenceNumbersPrintAndChangeNothing)
{
    CSequence* s = SequenceManager::CreateSequence();
    auto* real = new CSequenceRealTrack();
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = s->index;
    RValue track;
    // An object that is not a sequence takes a different refusal from a number without a sequence,
    // so the track is wrapped for the last case.
    RValue_InitObject(&track, real);
    // Each write is a lambda so the loop can clear the console just before it runs. They capture
    // by reference, so the objects above have to outlive the table.
    const struct {
        std::function<void()> write;
        const char* line;
    } cases[] = {
        {[&] { Set(SequenceProp_SetLoopMode, s, Real(3)); }, "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"},
        {[&] { Set(SequenceProp_SetLoopMode, s, Real(-1)); }, "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n"},
        {[&] { Set(SequenceProp_SetPlaybackSpeedType, s, Real(2)); },
         "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n"},
        {[&] { Set(TrackProp_SetInterpolation, real, Real(5)); },
         "Trying to set interpolation property of track to out-of-bounds value 5.000000\n"},
        {[&] { Set(InstanceProp_SetSequence, inst, Real(40)); }, "sequence property - specified sequence does not exist\n"},
        {[&] { Set(InstanceProp_SetSequence, inst, Real(-1)); }, "sequence property - specified sequence does not exist\n"},
        {[&] { Set(InstanceProp_SetSequence, inst, track); }, "sequence property - specified object is not a sequence\n"},
    };
    for (const auto& c : cases) {
        console_.text.clear();
        c.write();
        // Equality, not a search: a second line or a partial one fails as well. The values in the
        // lines have six decimals, the default of %f.
        EXPECT_EQ(console_.text, c.line);
    }
    EXPECT_TRUE(Errors().empty());
    // Checked after all seven writes. The three zeros are the values the objects were made with,
    // since nothing here sets them first.
    EXPECT_EQ(s->loopmode, 0);
    EXPECT_EQ(s->playbackSpeedType, 0);
    EXPECT_EQ(real->interpolation, 0);
    EXPECT_EQ(inst->sequenceIndex, s->index);

    // A good number is stored and reported.
    CSequence* other = SequenceManager::CreateSequence();
    console_.text.clear();
    // Success prints too, so silence is not the sign of a good write; the changed index is.
    Set(InstanceProp_SetSequence, inst, Real(other->index));
    EXPECT_EQ(inst->sequenceIndex, other->index);
    EXPECT_EQ(console_.text, "setting sequence ID " + std::to_string(other->index) + "!!!\n");
}

// The setter clamps to the range from 0 to the sequence's length and stores the result in both
// positions.
TEST_F(PropertyTest, HeadPositionWritesMoveThePreviousPositionToo)
{
    CSequence* s = SequenceManager::CreateSequence();
    s->length = 30;
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = s->index;
    // Starting both at 3, a value no case expects, shows that each of them is really written.
    inst->headPosition = inst->previousHeadPosition = 3;
    // With length 30, -5 becomes 0 and 99 becomes 30, while 12.5 passes unchanged. The end itself
    // is kept at 30 and does not wrap to 0.
    const struct {
        double value;
        float stored;
    } cases[] = {{-5, 0}, {12.5, 12.5f}, {30, 30}, {99, 30}};
    for (const auto& c : cases) {
        Set(InstanceProp_SetHeadPosition, inst, Real(c.value));
        EXPECT_EQ(inst->headPosition, c.stored) << c.value;
        // If the previous position stayed behind, the next update would see a stretch from the old
        // place to the new one and could collect the event keyframes in between.
        EXPECT_EQ(inst->previousHeadPosition, c.stored) << c.value;
    }
}

// Each write has to mark exactly the parameters it touched: the mask and flags are compared whole,
// so an extra bit fails like a missing one.
TEST_F(PropertyTest, NodeWritesSetTheirParameterBitsAndFlags)
{
    // The same text properties are written through both nodes. Only the track a node points to
    // differs, and that decides whether the write counts.
    auto* group = new CSequenceGroupTrack();
    auto* text = new CSequenceTextTrack();
    auto* g = new TrackEvalNode();
    auto* t = new TrackEvalNode();
    g->track = group;
    t->track = text;
    RValue four;
    // Colour arrays run alpha, red, green, blue: this one is opaque, with red 0.5, green 0.25 and
    // no blue.
    const double parts[4] = {1, 0.5, 0.25, 0};
    Array_MakeValue(&four, nullptr);
    for (int32_t i = 3; i >= 0; --i) {
        RValue e = Real(parts[i]);
        Array_StoreElement(&four, &e, nullptr, i);
    }
    // An index of kArrayWholeValue writes the whole property, any other index one element. The two
    // differ for coloradd: a single element sets no bit, the whole array does. One matrix element
    // marks rotation, position and scale together.
    const struct {
        TrackEvalNode* node;
        const char* property;
        RValue value;
        int64_t index;
        uint64_t mask;
        uint8_t flags;
    } cases[] = {
        {g, "gain", Real(0.5), kArrayWholeValue, SequenceParamBit(PARAM_GAIN), 0},
        {g, "falloffMax", Real(10), kArrayWholeValue, SequenceParamBit(PARAM_FALLOFF), 0},
        {g, "posy", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_POSITION), 0},
        {g, "rotation", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_ROTATION), 0},
        {g, "scaley", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_SCALE), 0},
        {g, "xorigin", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_ORIGIN), kNodeXOriginSet},
        {g, "yorigin", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_ORIGIN), kNodeYOriginSet},
        {g, "imageindex", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_IMAGE_INDEX), kNodeImageIndexSet},
        {g, "imagespeed", Real(2), kArrayWholeValue, SequenceParamBit(PARAM_IMAGE_SPEED), kNodeImageSpeedSet},
        {g, "matrix", Real(2), 3,
         SequenceParamBit(PARAM_ROTATION) | SequenceParamBit(PARAM_POSITION) | SequenceParamBit(PARAM_SCALE), 0},
        {g, "coloradd", Real(0.5), 1, 0, 0},
        {g, "coloradd", four, kArrayWholeValue, SequenceParamBit(PARAM_BLEND_ADD), 0},
        {g, "colourmultiply", Real(255), kArrayWholeValue, SequenceParamBit(PARAM_BLEND_MULTIPLY), 0},
        // Text values only on a text track's node.
        {g, "characterSpacing", Real(4), kArrayWholeValue, 0, 0},
        {g, "glowColour", Real(1), 1, 0, 0},
        {t, "characterSpacing", Real(4), kArrayWholeValue, SequenceParamBit(PARAM_CHARACTER_SPACING), 0},
        {t, "frameSizeY", Real(4), kArrayWholeValue, SequenceParamBit(PARAM_FRAME_SIZE), 0},
        {t, "effectsEnabled", Real(1), kArrayWholeValue, 0, 0},
        {t, "shadowOffsetX", Real(1), kArrayWholeValue, SequenceParamBit(PARAM_TEXT_SHADOW_OFFSET), 0},
        {t, "glowColour", Real(1), 1, SequenceParamBit(PARAM_TEXT_GLOW_COLOUR), 0},
        {t, "coreColor", four, kArrayWholeValue, SequenceParamBit(PARAM_TEXT_CORE_COLOUR), 0},
        {t, "outlineColour", Real(-1), kArrayWholeValue, SequenceParamBit(PARAM_TEXT_OUTLINE_COLOUR), 0},
    };
    for (const auto& c : cases) {
        // Cleared before every write, since the cases share two nodes and bits would pile up. The
        // property values do stay from case to case.
        c.node->setMask = 0;
        c.node->changedFlags = 0;
        Set(NodeRoutine(c.property, true), c.node, c.value, c.index);
        EXPECT_EQ(c.node->setMask, c.mask) << c.property;
        EXPECT_EQ(c.node->changedFlags, c.flags) << c.property;
    }
    EXPECT_TRUE(Errors().empty());
    // The ignored text writes must not even create the effect block on the group's node.
    EXPECT_EQ(g->textEffects, nullptr);
    EXPECT_FLOAT_EQ(g->coloradd[0], 0.5f); // element 1 is red
    // -1 as 0xAARRGGBB is opaque white; the effect word keeps red lowest and no alpha byte.
    ASSERT_NE(t->textEffects, nullptr);
    EXPECT_EQ(t->textEffects->outlineColour, 0x00FFFFFFu);
    // The top byte of the written colour is split off and kept as a fraction: 0xFF gives 255 / 255
    // = 1.
    EXPECT_FLOAT_EQ(t->textEffects->outlineColourAlpha, 1.0f);
    // 0.5 x 255 is 127.5 and becomes 0x7F; 0.25 x 255 is 63.75 and becomes 0x3F, one byte higher.
    // Rounding to nearest would give 0x80 and 0x40 instead.
    EXPECT_EQ(t->textEffects->coreColour, 0x00003F7Fu); // red 0.5, green 0.25 (x 255, truncated), blue 0
}

// The node keeps a composed matrix beside its separate values, so every transform setter has to
// refresh it. All writes go to one node and add up.
TEST_F(PropertyTest, TransformWritesRebuildTheMatrixAsComposeMatrixDoes)
{
    auto* n = new TrackEvalNode();
    const struct {
        const char* property;
        double value;
    } writes[] = {{"posx", 4}, {"scalex", 2}, {"xorigin", 1.5}, {"yorigin", -3}, {"scaley", -0.5}, {"posy", 7},
                  {"rotation", 30}, {"posx", -2}, {"rotation", -0.0}, {"rotation", 0}};
    for (const auto& w : writes) {
        Set(NodeRoutine(w.property, true), n, Real(w.value));
        Matrix4x4 expect;
        Matrix_Identity(&expect);
        // The expected matrix is built from the node's present fields, so values not yet written
        // take part with whatever the node was made with.
        TrackEvalNode::ComposeMatrix(&expect, n->posx, n->posy, n->scalex, n->scaley, n->rotation, n->xorigin, n->yorigin);
        // A byte comparison is stricter than comparing floats: 0.0 and -0.0 differ here, which
        // matters for the two zero rotations at the end of the list. The setters therefore need
        // the same arithmetic as ComposeMatrix.
        EXPECT_EQ(std::memcmp(expect.m, n->matrix.m, sizeof expect.m), 0) << w.property << " " << w.value;
    }
}

// A script may hand over keyframes in any order and the store keeps that order, so searches that
// expect ascending frames must still never return an index outside the store.
TEST_F(PropertyTest, StoresTakeScriptOrderAndAnswerInBoundsWhenUnsorted)
{
    auto* track = new CSequenceRealTrack();
    std::vector<KZObjectBase*> frames;
    // Out of order on purpose, with frame 3 twice.
    for (float f : {5.0f, 1.0f, 9.0f, 3.0f, 3.0f}) {
        auto* k = new Keyframe<CRealTrackKey>();
        k->frame = f;
        k->length = 1;
        frames.push_back(k);
    }
    RValue list;
    Sequence_MakeObjectArray(&list, frames.data(), int32_t(frames.size()));
    Set(TrackProp_SetKeyframes, track, list);
    IKeyframeStore* store = track->keyframes;
    ASSERT_EQ(store->count, 5);
    EXPECT_EQ(store->capacity, 8); // the next power of two
    // Pointer equality shows that the store holds the very keyframes it was given, not copies.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(store->items[i], frames[size_t(i)]);
    // A frame write does not re-order the store either.
    Set(KeyframeProp_SetFrame, frames[0], Real(20));
    // The frames now read 20, 1, 9, 3, 3, so the first entry is also the latest in time.
    EXPECT_EQ(store->items[0], frames[0]);
    // Every query of the unsorted store answers with indices inside it.
    const float times[] = {-1, 0, 1, 2.5f, 3, 4, 5, 8.5f, 9, 10, 20, 21, 30};
    // The times lie before the start, on keyframes, between them and past the last one. Every pair
    // is tried in both directions under three loop modes: 13 x 13 x 3 = 507 ranges.
    for (int32_t loop = 0; loop <= 2; ++loop) {
        for (float from : times) {
            for (float to : times) {
                int32_t first[2], last[2];
                // Equal times count as forwards.
                const float direction = to >= from ? 1.0f : -1.0f;
                store->GetKeyframeRange(loop, 1.0f, 30, from, to, direction, first, last, true, false);
                for (int32_t r = 0; r < 2; ++r) {
                    // A query fills two ranges, and -1 is allowed as an end. Only the bounds are
                    // checked, not which keyframe was picked.
                    EXPECT_TRUE(first[r] >= -1 && first[r] < 5 && last[r] >= -1 && last[r] < 5) << from << " " << to;
                }
            }
            const int32_t at = store->FindKeyframeAt(from, 30);
            EXPECT_TRUE(at >= -1 && at < 5) << from;
        }
    }
}

TEST_F(PropertyTest, ChannelWritesFileKeysUnderTheirChannelAndKeepThemThere)
{
    auto* k = new Keyframe<CRealTrackKey>();
    CRealTrackKey* a = RealKey(2, 1);
    CRealTrackKey* b = RealKey(2, 7);
    CRealTrackKey* c = RealKey(0, 3);
    // a and b both have channel 2, so the later one, b, is the key the map keeps.
    Set(KeyframeProp_SetChannels, k, Objects({a, b, c}));
    EXPECT_EQ(k->FindKey(2), b);
    EXPECT_EQ(k->FindKey(0), c);
    // A key's own channel may change; the map still files it under the old one.
    Set(KeyProp_SetChannel, b, Real(5));
    EXPECT_EQ(b->channel, 5);
    EXPECT_EQ(k->FindKey(2), b);
    EXPECT_EQ(k->FindKey(5), nullptr);
    // A key of another class is refused: playback would read it through the real key's layout.
    auto* graphic = new CGraphicTrackKey();
    graphic->channel = 1;
    Set(KeyframeProp_SetChannels, k, Objects({graphic}));
    EXPECT_TRUE(ErrorSeen("Entry 0 in array passed to channels property is a keyframe channel of another kind"));
    EXPECT_EQ(k->FindKey(1), nullptr);
    // A refused write leaves the former map whole: nothing is filed under the graphic key's
    // channel 1 and b is still found.
    EXPECT_EQ(k->FindKey(2), b);
}

TEST_F(PropertyTest, TracksWritesUnlinkTheOldListAndNeverMakeACycle)
{
    auto* g = new CSequenceGroupTrack();
    auto* a = new CSequenceGroupTrack();
    auto* b = new CSequenceGroupTrack();
    auto* c = new CSequenceGroupTrack();
    // One write has to set all the links: the owner's first and last, the neighbours' next and
    // prev, and each parent.
    Set(TrackProp_SetTracks, g, Objects({a, b}));
    EXPECT_EQ(g->firstSubTrack, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(g->lastSubTrack, b);
    EXPECT_EQ(a->parent, g);
    // From here a holds c, so placing a under c later would close a loop.
    Set(TrackProp_SetTracks, a, Objects({c}));
    // The tracks left out are unlinked; a kept one is linked again.
    Set(TrackProp_SetTracks, g, Objects({b}));
    EXPECT_EQ(g->firstSubTrack, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->next, nullptr);
    // A track that holds the owner two levels down is refused, as is one still in a list.
    Set(TrackProp_SetTracks, c, Objects({a}));
    EXPECT_TRUE(ErrorSeen("Entry 0 in array passed to tracks property is the track itself or holds it"));
    // The refusal comes before any link is changed, so c is still empty.
    EXPECT_EQ(c->firstSubTrack, nullptr);
    Errors().clear();
    // b is already in g's own list and is accepted again; c sits under a, so entry 1 is the one
    // refused.
    Set(TrackProp_SetTracks, g, Objects({b, c}));
    EXPECT_TRUE(ErrorSeen("Entry 1 in array passed to tracks property is in another track list"));
    // One bad entry refuses the whole write: g still lists b alone.
    EXPECT_EQ(g->firstSubTrack, b);
    EXPECT_EQ(b->next, nullptr);
    // The only top-level track of a sequence of the table is in a list too.
    CSequence* s = SequenceManager::CreateSequence();
    CSequence* t = SequenceManager::CreateSequence();
    Set(SequenceProp_SetTracks, s, Objects({a}));
    Errors().clear();
    // a is alone in its list in s, so it has no neighbours whose links would show that it is
    // taken.
    Set(SequenceProp_SetTracks, t, Objects({a}));
    EXPECT_TRUE(ErrorSeen("Entry 0 in array passed to tracks property is in another track list"));
    EXPECT_EQ(t->firstTrack, nullptr);
    // Mask and subject go through the same guard: a mask track that holds its clip-mask track.
    auto* clip = new CSequenceClipMaskTrack();
    auto* mask = new CSequenceClipMask_MaskTrack();
    auto* m2 = new CSequenceClipMask_MaskTrack();
    // AppendSubTrack links clip under mask directly; making mask the mask of clip would then turn
    // this into a loop.
    mask->AppendSubTrack(clip);
    RValue v;
    RValue_InitObject(&v, mask);
    Errors().clear();
    Set(TrackProp_SetMask, clip, v);
    EXPECT_TRUE(ErrorSeen("Attempting to set mask track to an invalid value"));
    EXPECT_EQ(clip->firstSubTrack, nullptr);
    // Writing the mask it already has leaves the list whole.
    RValue_InitObject(&v, m2);
    Set(TrackProp_SetMask, clip, v);
    Set(TrackProp_SetMask, clip, v);
    // The second write has to accept a track that already has clip as its parent, and leave it
    // linked once.
    EXPECT_EQ(clip->firstSubTrack, m2);
    EXPECT_EQ(m2->parent, clip);
}

// The cycle here runs through a key that names a sequence by number, not through track links, so
// the guard on track lists does not see it.
TEST_F(PropertyTest, ASequenceKeyNamingItsOwnSequenceIsWalkedOnce)
{
    CSequence* s = SequenceManager::CreateSequence();
    s->length = 10;
    auto* track = new CSequenceSequenceTrack();
    auto* inner = new CSequenceInstanceTrack();
    auto* kf = new Keyframe<CSequenceTrackKey>();
    auto* key = new CSequenceTrackKey();
    // The channel has to be set before the key is filed, because the keyframe's map uses the value
    // it has at that moment.
    key->channel = 0;
    Set(KeyframeProp_SetChannels, kf, Objects({key}));
    Set(KeyframeProp_SetLength, kf, Real(10));
    Set(TrackProp_SetKeyframes, track, Objects({kf}));
    RValue self;
    RValue_InitObject(&self, s);
    Set(KeyProp_SetSequence, key, self);
    Set(SequenceProp_SetTracks, s, Objects({inner, track}));
    // The key stores the table index of the sequence object it was given.
    ASSERT_EQ(key->sequence, s->index);
    ASSERT_TRUE(Errors().empty());

    // Evaluation enters the sequence once: it is on the walk already, so its own sequence track
    // shows nothing.
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    Matrix4x4 world;
    Matrix_Identity(&world);
    {
        // Puts s on the path before its tracks are walked, which is what lets the nested key
        // recognise it. The braces end the scope, so the path is empty again when Top() is checked
        // below.
        SequencePathScope scope(s);
        SequenceManager::EvaluateTracks(nullptr, s, inst, &inst->rootNode, inst, world, nullptr, s->firstTrack, 2, 2, 1, false);
    }
    TrackEvalNode* n = inst->rootNode;
    ASSERT_NE(n, nullptr);
    // The tracks were given as inner, track, and the nodes come out the other way round.
    EXPECT_EQ(n->track, track);
    EXPECT_EQ(n->sequence, nullptr);
    // The sequence track still gets its node, but without sequence, number or children: the walk
    // stopped there.
    EXPECT_EQ(n->sequenceID, -1);
    EXPECT_EQ(n->firstChild, nullptr);
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->track, inner);
    EXPECT_EQ(SequencePathStack::Top(), 0);
    // The other walks end too, and the collector marks the cycle.
    EXPECT_TRUE(SequenceManager::GetObjects(s).empty());
    // Collecting each generation in turn has to end in spite of the cycle, and the sequence in the
    // table must survive.
    for (int32_t gen = 0; gen <= 4; ++gen) GC_Collect(gen);
    EXPECT_EQ(SequenceManager::GetSequenceFromID(s->index), s);
}

} // namespace
