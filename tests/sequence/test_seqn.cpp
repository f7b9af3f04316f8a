// The SEQN chunk on writer-built data files: sequences land in their slots with their header,
// event keyframes, track tree, tags, owned and embedded curves and keys of every kind; the object
// walk follows nested sequences once; a track of an unknown model is skipped; every kind of damage
// fails the load naming SEQN and the offset, with nothing made.
#include "SequenceFixture.h"
#include "tests/datafile/LoadFixture.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"
#include <cstring>

namespace {
using namespace kztools;

// Describes small games in memory, has the writer turn them into data-file bytes, loads those
// bytes and then inspects the sequence table. The short builder functions put together keys,
// keyframes, tracks and curves, and FixtureGame combines them into the one game that most tests
// share. The last two tests build their own: one with a track model the loader does not know, one
// that damages a good file in a single place per case. Track lists come out in the reverse of file
// order, so tests look tracks up by name. Everything is unloaded after each test.
SSeqKey Key(int32_t channel, int32_t value)
{
    SSeqKey k;
    k.channel = channel;
    k.value = value;
    return k;
}
SSeqKeyframe Frame(float position, float length, std::vector<SSeqKey> keys)
{
    SSeqKeyframe f;
    f.position = position;
    f.length = length;
    f.keys = std::move(keys);
    return f;
}
// The model decides which track class is made. It is given without the VX that the loader sees in
// front of it: "Bogus" is reported as "VXBogus". Leaving out the keyframes suits groups.
SSeqTrack Track(const char* model, const char* name, std::vector<SSeqKeyframe> keyframes = {})
{
    SSeqTrack t;
    t.model = model;
    t.name = name;
    t.keyframes = std::move(keyframes);
    return t;
}
// One channel with a peak of 2 at the middle, so evaluating at 0.5 shows that the points were
// read. The iterations can be set so that a test can ask for an absurd number.
SAnimCurve Curve(const char* channelName, int32_t iterations = 4)
{
    SAnimCurve c;
    c.channels.push_back({channelName, 1, iterations, {{0, 0}, {0.5f, 2}, {1, 1}}});
    return c;
}
// The smallest game these tests load: a single room and everything else as the description makes
// it.
CGame BaseGame()
{
    CGame g;
    g.rooms.resize(1);
    g.rooms[0].name = "rm";
    return g;
}

// Sequence 0 holds the message keys, tracks A, B (a group with two sub-tracks) and C, the event
// entries and the moment keys; its instance track names objects 4, 7, 4 and its sequence track
// nests sequence 1, which names object 9 and nests sequence 0 again. Slot 2 is absent.
CGame FixtureGame()
{
    // Values are chosen so that each special case leaves a trace: duplicates, empty names, numbers
    // that name nothing, and two sequences that nest each other.
    CGame g = BaseGame();
    SSequence s;
    s.name = "seq_main";
    s.loopMode = 2;
    s.speed = 30;
    s.speedType = 1;
    s.length = 60;
    // A negative origin shows that the sign survives writing and reading.
    s.xOrigin = -3;
    s.yOrigin = 7;
    s.volume = 0.5f;
    s.width = 640;
    s.height = 360;
    SSeqKey msg;
    // The empty text in the middle must keep its place, or "bye" would move up.
    msg.messages = {"hello", "", "bye"};
    SSeqKey msg2;
    msg2.messages = {"second"};
    // The sequence is 60 long, so the first record lies 0.0001 before the end and the second 0.01
    // before it; only the first is near enough to be moved there. The lengths 5 and 3 are there to
    // be dropped.
    s.messageKeyframes = {Frame(59.9999f, 5, {msg}), Frame(59.99f, 3, {msg}), Frame(60, 0, {msg}),
                          Frame(59.99f, 0, {msg2})};
    SSeqTrack a = Track("GraphicTrack", "A", {Frame(0, 30, {Key(0, 2)})});
    SSeqTrack group = Track("GroupTrack", "B");
    // Object 4 appears twice, so the object walk has to drop the repeat.
    SSeqTrack b1 = Track("InstanceTrack", "b1", {Frame(0, 10, {Key(0, 4)}), Frame(10, 5, {Key(0, 7)}), Frame(20, 5, {Key(0, 4)})});
    SSeqTrack b2 = Track("SequenceTrack", "b2", {Frame(0, 60, {Key(0, 1)})});
    group.subTracks = {b2, b1}; // listed b1, b2
    SSeqTrack c = Track("RealTrack", "C");
    c.subType = 8;
    c.traits = 1;
    c.inherit = true;
    c.interpolation = 0;
    // Tags have different sizes in the file: reading the middle one with the wrong size would lose
    // the tag after it.
    c.tags = {{0, 999999}, {5, 0}, {1, 0}}; // a link to no track: the own store takes the keys
    c.ownedCurves = {Curve("owned")};
    SSeqKey first;
    first.channel = 0;
    first.real = 1.5f;
    SSeqKey second;
    // The same channel as the first key, so the two records compete for one place.
    second.channel = 0;
    second.real = 2.5f;
    second.embeddedCurve = true;
    // The key carries both a curve number and a curve of its own, to show which one is used.
    second.curveIndex = 7;
    second.curve = Curve("embedded");
    c.keyframes = {Frame(0, 20, {first, second})};
    s.tracks = {a, group, c};
    // One entry has no name, the others have names that nothing here defines, so counting entries
    // and finding functions can be told apart.
    s.events = {{0, ""}, {-1, "anything"}, {3, "no_such_function"}};
    SSeqKey moment;
    moment.eventName = "on_moment";
    // A moment key without an event name, on a second channel so that it stands beside the named
    // one.
    SSeqKey nameless;
    nameless.channel = 1;
    s.momentKeyframes = {Frame(12, 4, {moment, nameless})};

    SSequence nested;
    nested.name = "seq_nested";
    // The -1 names no object and must not show up in the object walk.
    SSeqTrack objects = Track("InstanceTrack", "i", {Frame(0, 5, {Key(0, 9), Key(1, -1)})});
    // Points back to sequence 0, which closes the cycle that the walk has to survive.
    SSeqTrack back = Track("SequenceTrack", "back", {Frame(0, 5, {Key(0, 0)})});
    // Key fields of the other kinds ride in this sequence.
    SSeqKey text;
    text.text = "words";
    // Neither 0 nor 1, to tell a test for exactly 1 from a test for non-zero.
    text.wrap = 2;
    text.alignment = 0x0201;
    text.value = 3;
    // Copied after the other fields are filled, so only channel and wrap differ between the two
    // text keys.
    SSeqKey wrapped = text;
    wrapped.channel = 1;
    wrapped.wrap = 1;
    SSeqKey str;
    str.text = "label";
    SSeqKey audio = Key(0, 5);
    audio.emitter = 2;
    audio.mode = 1;
    SSeqKey colour;
    // Four different bytes, so any change in their order would show.
    colour.colour = 0x80402010u;
    // The order matters at the end: the clip-mask track has no keyframe block, and the track after
    // it would be misread if one were expected. The two bool values differ only in their lowest
    // byte, 0 and 1.
    nested.tracks = {objects,
                     back,
                     Track("TextTrack", "t", {Frame(0, 5, {text, wrapped})}),
                     Track("BoolTrack", "bo", {Frame(0, 5, {Key(0, 0x100), Key(1, 0x101)})}),
                     Track("StringTrack", "st", {Frame(0, 5, {str})}),
                     Track("AudioTrack", "au", {Frame(0, 5, {audio})}),
                     Track("ColourTrack", "co", {Frame(0, 5, {colour})}),
                     Track("ClipMaskTrack", "cm"),
                     Track("SpriteFramesTrack", "sf", {Frame(0, 5, {Key(0, 6)})})};
    SSequence absent;
    // An absent record still takes a place in the list, so the table ends up with three sequences.
    absent.absent = true;
    g.sequences = {s, nested, absent};
    return g;
}

// Each test starts with nothing loaded and ends with everything unloaded, as the sequence and
// curve tables are global.
class SeqnTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        // A hook that does nothing stays in place during the test; TearDown sets it back to null.
        DataFile_SetInitFunctionsHook([] {});
    }
    void TearDown() override
    {
        // Unloading comes first, while the hook and the base fixture's set-up are still in place.
        loadtest::UnloadAll();
        DataFile_SetInitFunctionsHook(nullptr);
        SequenceTest::TearDown();
    }
    // A load counts only if both passes succeed, so a file refused in the second pass is a failure
    // too.
    static bool Load(const std::vector<uint8_t>& bytes)
    {
        loadtest::SLoadResult r = loadtest::LoadBytes(bytes);
        return r.firstPass && r.secondPass;
    }
    // Follows one list of siblings without going down into sub-tracks. A track without a name
    // gives an empty string.
    static std::vector<std::string> Names(CSequenceBaseTrack* first)
    {
        std::vector<std::string> out;
        for (CSequenceBaseTrack* t = first; t; t = t->next) out.push_back(t->name ? t->name : "");
        return out;
    }
    // Looks among siblings only, so a sub-track is found by starting from its group's first
    // sub-track. The answer is null when no name matches.
    static CSequenceBaseTrack* Named(CSequenceBaseTrack* first, const char* name)
    {
        for (CSequenceBaseTrack* t = first; t; t = t->next)
            if (t->name && strcmp(t->name, name) == 0) return t;
        return nullptr;
    }
};

TEST_F(SeqnTest, SequencesLandInTheirSlots)
{
    // Read before loading, because ids continue from a running counter and earlier tests may have
    // moved it.
    const int32_t firstId = Sequence_NextTrackId();
    CConsoleCapture console;
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(FixtureGame()))) << console.Get();
    ASSERT_EQ(SequenceManager::Count(), 3);
    EXPECT_EQ(SequenceManager::Capacity(), 4);
    // The absent record is included: its slot holds a real sequence with a valid index.
    for (int32_t i = 0; i < 3; ++i) {
        CSequence* s = SequenceManager::GetSequenceFromID(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->index, i);
        EXPECT_TRUE(s->fromDataFile);
    }
    CSequence* s = SequenceManager::GetSequenceFromID(0);
    EXPECT_STREQ(s->name, "seq_main");
    EXPECT_EQ(s->loopmode, 2);
    EXPECT_EQ(s->playbackSpeedType, 1);
    EXPECT_EQ(s->length, 60.0f);
    EXPECT_EQ(s->xorigin, -3.0f);
    EXPECT_EQ(s->yorigin, 7.0f);
    EXPECT_EQ(s->volume, 0.5f);
    EXPECT_EQ(s->height, 360.0f);
    // The absent record keeps the constructor's values.
    CSequence* absent = SequenceManager::GetSequenceFromID(2);
    EXPECT_EQ(absent->name, nullptr);
    EXPECT_EQ(absent->firstTrack, nullptr);
    EXPECT_EQ(absent->playbackSpeed, 30.0f);

    EXPECT_EQ(Sequence_FindIndexByName("seq_nested"), 1);
    EXPECT_EQ(Sequence_FindIndexByName("nope"), -1);
    EXPECT_STREQ(Sequence_GetName(0), "seq_main");
    EXPECT_EQ(Sequence_GetName(3), nullptr);
    // Slot 2 exists although its record is absent; slot 3 is past the end, so it has neither a
    // name nor a sequence.
    EXPECT_TRUE(Sequence_Exists(2));
    EXPECT_FALSE(Sequence_Exists(3));

    // Tracks A, B, C read as C, B, A; B's sub-tracks b2, b1 as b1, b2; ids follow the file.
    EXPECT_EQ(Names(s->firstTrack), (std::vector<std::string>{"C", "B", "A"}));
    CSequenceBaseTrack* b = Named(s->firstTrack, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Names(b->firstSubTrack), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(b->firstSubTrack->parent, b);
    // A group has no keyframe store at all, so code that walks tracks has to expect null here.
    EXPECT_EQ(b->keyframes, nullptr);
    CSequenceBaseTrack* a = Named(s->firstTrack, "A");
    CSequenceBaseTrack* c = Named(s->firstTrack, "C");
    EXPECT_EQ(a->id, firstId);
    EXPECT_EQ(b->id, firstId + 1);
    // Ids are given depth first in reading order: A, B, b2, b1, C get 0 to 4 above the first. C
    // comes last because B's sub-tracks are read before it.
    EXPECT_EQ(Named(b->firstSubTrack, "b2")->id, firstId + 2);
    EXPECT_EQ(Named(b->firstSubTrack, "b1")->id, firstId + 3);
    EXPECT_EQ(c->id, firstId + 4);
    EXPECT_EQ(a->type, TRACK_TYPE_GRAPHIC);
    // The key's general value from the file becomes the sprite index on a graphic track.
    EXPECT_EQ(static_cast<CSequenceGraphicTrack*>(a)->Keyframes()->KeyframeAt(0)->Key(0)->spriteIndex, 2);
}

TEST_F(SeqnTest, TagsCurvesAndRealKeys)
{
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(FixtureGame())));
    CSequence* s = SequenceManager::GetSequenceFromID(0);
    auto* c = static_cast<CSequenceRealTrack*>(Named(s->firstTrack, "C"));
    ASSERT_EQ(c->type, TRACK_TYPE_REAL);
    EXPECT_EQ(c->subType, 8);
    EXPECT_EQ(c->traits, 1);
    EXPECT_TRUE(c->inheritFlag);
    EXPECT_EQ(c->interpolation, 0);
    // A link takes two words and kind 5 one word, so the invisible tag after them is read.
    auto* link = static_cast<TagLink*>(c->FindTag(TAG_LINK));
    ASSERT_NE(link, nullptr);
    // No track has this id; the number is kept as read.
    EXPECT_EQ(link->linkedTrackId, 999999);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(c->IsEnabled());
    // Three tags were written and two remain: the link and the invisible tag. Kind 5 is read past
    // but makes no tag.
    EXPECT_EQ(c->tags->count, 2);
    // The owned curve joins the curve table; the embedded one stays out of it.
    ASSERT_EQ(c->ownedCurveCount, 1);
    // An index of 0 or more means the curve has a place in the table; the embedded curve below has
    // -1.
    EXPECT_GE(c->ownedCurves[0]->index, 0);
    EXPECT_EQ(AnimCurveManager::Count(), 1);
    EXPECT_STREQ(c->ownedCurves[0]->channels[0]->name, "owned");
    // Two channel-0 records: the second is kept.
    CKeyFrameStore<CRealTrackKey>* store = c->Keyframes();
    ASSERT_EQ(store->count, 1);
    EXPECT_EQ(store->KeyframeAt(0)->channels->count, 1);
    CRealTrackKey* key = store->KeyframeAt(0)->Key(0);
    // 1.5 came first in the file and was replaced.
    EXPECT_EQ(key->value, 2.5f);
    EXPECT_EQ(key->curveIndex, 7);
    ASSERT_NE(key->embeddedCurve, nullptr);
    // The key's own curve wins over its curve number, although the number 7 is kept in the key.
    EXPECT_EQ(key->GetCurve(), key->embeddedCurve);
    EXPECT_EQ(key->embeddedCurve->index, -1);
    EXPECT_STREQ(key->embeddedCurve->channels[0]->name, "embedded");
    // 0.5 is the curve's middle point, whose value is 2.
    EXPECT_NEAR(key->embeddedCurve->channels[0]->Evaluate(0.5f), 2.0f, 1e-4);
}

TEST_F(SeqnTest, EventKeyframesAndEntries)
{
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(FixtureGame())));
    CSequence* s = SequenceManager::GetSequenceFromID(0);
    // 59.9999 moves to the end, 59.99 stays, 60 stays (and then refuses the moved key's place:
    // the first at 60 wins), a second record at 59.99 adds nothing; lengths are 0.
    IKeyframeStore* messages = s->messageEventKeyframes;
    // Four records went in and two keyframes remain.
    ASSERT_EQ(messages->count, 2);
    EXPECT_EQ(messages->At(0)->frame, 59.99f);
    EXPECT_EQ(messages->At(1)->frame, 60.0f);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(messages->At(i)->length, 0.0f);
    auto* m = static_cast<CMessageEventKey*>(messages->At(0)->FindKey(0));
    ASSERT_EQ(m->eventCount, 3);
    EXPECT_STREQ(m->events[0], "hello");
    // An empty message is held as a null pointer, so readers of events must check each entry,
    // while eventCount still counts it.
    EXPECT_EQ(m->events[1], nullptr);
    EXPECT_STREQ(m->events[2], "bye");
    // Two named entries count, whatever their kind and lookup; the unnamed one does not.
    EXPECT_EQ(s->eventFunctionCount, 2);
    // No function was found under either name, so the map is empty although the count above is 2.
    // The two are not interchangeable.
    EXPECT_EQ(s->eventFunctions.count, 0);
    IKeyframeStore* moments = s->momentKeyframes;
    ASSERT_EQ(moments->count, 1);
    EXPECT_EQ(moments->At(0)->frame, 12.0f);
    // The file gave this keyframe a length of 4; moment keyframes lose it just as message
    // keyframes do.
    EXPECT_EQ(moments->At(0)->length, 0.0f);
    EXPECT_STREQ(static_cast<CMomentEventKey*>(moments->At(0)->FindKey(0))->eventName, "on_moment");
    EXPECT_EQ(static_cast<CMomentEventKey*>(moments->At(0)->FindKey(1))->eventName, nullptr);
}

TEST_F(SeqnTest, KeysOfEveryKind)
{
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(FixtureGame())));
    CSequence* s = SequenceManager::GetSequenceFromID(1);
    // Gives the first keyframe of a named track. Each of these tracks has exactly one, and the
    // keys are told apart by channel.
    auto first = [&](const char* name) { return Named(s->firstTrack, name)->GetKeyframeStore()->At(0); };
    auto* text = static_cast<CTextTrackKey*>(first("t")->FindKey(0));
    EXPECT_STREQ(text->text, "words");
    EXPECT_FALSE(text->wrap); // only exactly 1 is on
    EXPECT_TRUE(static_cast<CTextTrackKey*>(first("t")->FindKey(1))->wrap);
    // The alignment stays one packed word, not split into its bytes.
    EXPECT_EQ(text->alignment, 0x0201);
    EXPECT_EQ(text->fontIndex, 3);
    // 0x100 is not zero, but its lowest byte is, so it reads as false.
    EXPECT_FALSE(static_cast<CBoolTrackKey*>(first("bo")->FindKey(0))->value); // lowest byte only
    EXPECT_TRUE(static_cast<CBoolTrackKey*>(first("bo")->FindKey(1))->value);
    EXPECT_STREQ(static_cast<CStringTrackKey*>(first("st")->FindKey(0))->value, "label");
    auto* audio = static_cast<CAudioTrackKey*>(first("au")->FindKey(0));
    EXPECT_EQ(audio->soundIndex, 5);
    EXPECT_EQ(audio->emitterIndex, 2);
    EXPECT_EQ(audio->playbackMode, 1);
    EXPECT_EQ(static_cast<CColorTrackKey*>(first("co")->FindKey(0))->colour, 0x80402010u);
    // This value is right only if the reader stood at the proper offset after the clip-mask track.
    EXPECT_EQ(static_cast<CSpriteFramesTrackKey*>(first("sf")->FindKey(0))->imageIndex, 6);
    // The clip-mask track read no block, so the sprite-frames track after it lines up.
    EXPECT_EQ(Named(s->firstTrack, "cm")->type, TRACK_TYPE_CLIP_MASK);
}

TEST_F(SeqnTest, GetObjectsFollowsNestedSequencesOnce)
{
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(FixtureGame())));
    // Sequence 1 nests sequence 0 again: the walk skips a sequence already on it. Sequence 1 lists
    // its sequence track before its instance track.
    EXPECT_EQ(SequenceManager::GetObjects(SequenceManager::GetSequenceFromID(0)), (std::vector<int32_t>{4, 7, 9}));
    // Traced: the sequence track comes first and enters sequence 0, whose instance track gives 4
    // and 7. Its nested sequence 1 is already on the walk and is skipped. Back in sequence 1, the
    // instance track adds 9 and passes over -1.
    EXPECT_EQ(SequenceManager::GetObjects(SequenceManager::GetSequenceFromID(1)), (std::vector<int32_t>{4, 7, 9}));
    // Every sequence entered has been left again, so the next walk starts from an empty path.
    EXPECT_EQ(SequencePathStack::Top(), 0);
}

// An unknown model is not damage: the load succeeds with a console line, and reading carries on at
// the next track.
TEST_F(SeqnTest, ATrackOfAnUnknownModelIsSkippedWithEverythingBelowIt)
{
    CGame g = BaseGame();
    SSequence s;
    SSeqTrack bogus = Track("Bogus", "x");
    // The skipped track is given tags, a curve and a sub-track, since each of these has to be read
    // past for the next track to line up.
    bogus.tags = {{0, 5}, {1, 0}};
    bogus.ownedCurves = {Curve("owned")};
    bogus.subTracks = {Track("GraphicTrack", "below", {Frame(0, 3, {Key(0, 1)})})};
    s.tracks = {Track("GraphicTrack", "g", {Frame(0, 5, {Key(0, 2)})}), bogus,
                Track("GraphicTrack", "after", {Frame(4, 2, {Key(0, 6)})})};
    g.sequences = {s};
    const int32_t firstId = Sequence_NextTrackId();
    CConsoleCapture console;
    ASSERT_TRUE(Load(DataWin_BuildOrThrow(g))) << console.Get();
    EXPECT_TRUE(console.Has("has the unknown model \"VXBogus\" and is skipped")) << console.Get();
    CSequence* seq = SequenceManager::GetSequenceFromID(0);
    ASSERT_NE(seq, nullptr);
    // The record after the skipped one is read whole; nothing of the skipped one is made.
    EXPECT_EQ(Names(seq->firstTrack), (std::vector<std::string>{"after", "g"}));
    auto* after = static_cast<CSequenceGraphicTrack*>(Named(seq->firstTrack, "after"));
    // Only one id lies between the two tracks that were made, so neither the skipped track nor the
    // one below it used up an id.
    EXPECT_EQ(after->id, firstId + 1);
    ASSERT_EQ(after->Keyframes()->count, 1);
    EXPECT_EQ(after->Keyframes()->KeyframeAt(0)->frame, 4.0f);
    EXPECT_EQ(after->Keyframes()->KeyframeAt(0)->Key(0)->spriteIndex, 6);
    // The skipped track's owned curve must not be left behind in the curve table.
    EXPECT_EQ(AnimCurveManager::Count(), 0);
}

// Each case starts from a well-formed file and spoils one thing, so the message checked belongs to
// that damage alone.
TEST_F(SeqnTest, DamageFailsTheLoadNamingTheChunkAndOffset)
{
    CGame small = BaseGame();
    SSequence one;
    one.name = "s";
    one.tracks = {Track("GraphicTrack", "g", {Frame(0, 1, {Key(0, 1)})})};
    small.sequences = {one};
    const std::vector<uint8_t> good = DataWin_BuildOrThrow(small);
    auto chunk = DataWin_FindChunk(good, "SEQN");
    ASSERT_TRUE(chunk.has_value());
    const size_t body = chunk->data;
    // Puts a word together byte by byte, lowest first, so neither the alignment of the offset nor
    // the host's byte order matters.
    auto word = [&](size_t at) {
        return uint32_t(good[at]) | uint32_t(good[at + 1]) << 8 | uint32_t(good[at + 2]) << 16 | uint32_t(good[at + 3]) << 24;
    };
    // The chunk's second word is the count, and the offsets of the records follow it; this is the
    // offset of the only one.
    const uint32_t record = word(body + 8);
    const uint32_t track = record + 48; // header, no message keys, the track count
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // Works on a fresh copy of the good bytes, so damage from one case never reaches the next.
    auto patched = [&](const char* what, size_t at, uint32_t value, std::string message) {
        auto b = good;
        EXPECT_TRUE(Corrupt_PatchU32(b, at, value));
        cases.push_back({what, b, message});
    };
    // When a record's offset itself is bad, the message names the place it points to. The other
    // field messages below name the place where the bad word stands.
    const std::string past = std::to_string(good.size() + 64);
    patched("count past the chunk", body + 4, 0x10000000u, "SEQN chunk at offset " + std::to_string(body));
    patched("record past the end", body + 8, uint32_t(good.size()) + 64, "a sequence record at offset " + past);
    patched("name outside", record, 0xFFFFFFF0u, "a sequence's name at offset " + std::to_string(record));
    patched("track count", record + 44, 0x7FFFFFFFu, "a track count at offset " + std::to_string(record + 44));
    patched("track name outside", track + 4, 0xFFFFFFF0u, "a track's name at offset " + std::to_string(track + 4));
    patched("sub-track count", track + 28, 1000, "a track's sub-track count at offset " + std::to_string(track + 28));
    patched("keyframe count", track + 32, 0x20000000u, "a keyframe count at offset " + std::to_string(track + 32));
    {
        CGame g = BaseGame();
        SSequence s;
        SSeqTrack t = Track("GroupTrack", "deep");
        // Wraps the group from the inside out: 70 rounds around the first one give 71 levels. The
        // file is well formed and is refused for its depth alone.
        for (int i = 0; i < 70; ++i) {
            SSeqTrack outer = Track("GroupTrack", "deep");
            outer.subTracks = {t};
            t = outer;
        }
        s.tracks = {t};
        g.sequences = {s};
        cases.push_back({"nested too deep", DataWin_BuildOrThrow(g), "a track nested too deep"});
    }
    {
        CGame g = BaseGame();
        SSequence s;
        SSeqTrack t = Track("RealTrack", "r");
        SSeqKey k;
        k.embeddedCurve = true;
        // Here too the bytes are consistent; only the number of iterations is out of reason.
        k.curve = Curve("huge", 1000000000);
        t.keyframes = {Frame(0, 1, {k})};
        s.tracks = {t};
        g.sequences = {s};
        cases.push_back({"curve iterations", DataWin_BuildOrThrow(g), "a curve channel's iterations"});
    }
    {
        auto b = good;
        EXPECT_TRUE(Corrupt_TruncateChunk(b, "SEQN", 12));
        // Only the chunk's name is asked for in this message, not an exact offset.
        cases.push_back({"truncated", b, "SEQN"});
    }
    for (const Case& c : cases) {
        // Initialised again for every case, so the count of 0 below speaks for this load and not
        // for an earlier one.
        Sequence_Init();
        CConsoleCapture console;
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        // The captured output is added to the failure text, which shows what the loader printed
        // instead.
        EXPECT_TRUE(console.Has(c.message)) << c.what << "\n" << console.Get();
        EXPECT_EQ(SequenceManager::Count(), 0) << c.what; // nothing made
        // Unloads inside the loop, as TearDown would clear up only after the last case.
        loadtest::UnloadAll();
    }
}

} // namespace
