// Sources, buffers and the context: the state machine, parameter ranges, buffer data, loop points,
// linked starts, offsets, and the context's finishing step.
#include <cmath>

#include "AudioTestUtil.h"

using namespace audiotest;

namespace {

// A context of its own, without buses or device (the calls need only the context).
struct Ctx {
    // Created by the constructor and destroyed by the destructor, so a Ctx must outlive each
    // source or buffer pointer a test takes from it.
    AudioContext* c;
    Ctx()
    {
        c = AudioContext_Create(nullptr);
        AudioContext_SetCurrent(c);
        // Reading the error also clears it, so an error left by an earlier test can't show up in
        // this one's first check.
        kzalGetError();
    }
    ~Ctx()
    {
        // The context stops being current before it is destroyed; otherwise the kzal calls, which
        // take no context argument, would be left with a dangling pointer.
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(c);
    }
    ALSource* S(int32_t id) { return ALContext_FindSource(c, id); }
    // A source outside the active set has a negative activeIndex. The id must exist, as the result
    // of the lookup is used unchecked.
    bool Active(int32_t id) { return S(id)->activeIndex >= 0; }
};

// 1000 mono samples are 1000 frames, the length LoopPointsAndOffsets counts with. kzalBufferData
// refers to the caller's memory instead of copying it, so sample data has to outlive the buffers
// made from it; static storage gives that.
const std::vector<int16_t> kData(1000, 100);

// The unnamed Ctx parameter is not used: the kzal calls act on the current context, and asking for
// a Ctx makes sure the caller has one alive.
int32_t NewSource(Ctx&, bool withBuffer)
{
    int32_t id;
    kzalGenSources(1, &id);
    if (withBuffer) kzalSourcei(id, KZAL_BUFFER, MakeBuffer(kData, KZAL_FORMAT_MONO16));
    return id;
}

// Puts a source in a state through the calls themselves.
void Reach(Ctx& x, int32_t id, int32_t state)
{
    switch (state) {
        case KZAL_INITIAL: break;
        case KZAL_PENDING_START: kzalSourcePlay(id); break;
        case KZAL_PLAYING:
            kzalSourcePlay(id);
            // kzalSourcePlay only gets as far as pending start. BufferNewData moves the source on
            // to playing, and only if it has data, so this case and those built on it need a
            // source with a buffer.
            BufferNewData(x.c, x.S(id));
            break;
        case KZAL_PAUSED:
            Reach(x, id, KZAL_PLAYING);
            kzalSourcePause(id);
            break;
        case KZAL_STOPPED:
            Reach(x, id, KZAL_PLAYING);
            kzalSourceStop(id);
            // Stopped is one of the two states in which KZAL_BUFFER may be set, so the source gets
            // its new buffer after the stop, not before it.
            kzalSourcei(id, KZAL_BUFFER, MakeBuffer(kData, KZAL_FORMAT_MONO16));
            break;
        case KZAL_STOPPING:
            Reach(x, id, KZAL_PLAYING);
            // This ends in stopping only while the current gain is above 0; at gain 0 a fade stop
            // goes straight to stopped. The result pointer may be null.
            kzalSourceFadeStop(id, nullptr);
            break;
    }
    // A failed ASSERT leaves only this call of Reach, not the test. The recursive cases check
    // their intermediate state here too, so a failure shows at the first step that went wrong.
    ASSERT_EQ(State(id), state);
}

}  // namespace

// Each row gets a context and source of its own, so rows don't affect each other and can be
// reordered. A source waiting to start has two states: the visible one stays pending start, while
// the pending one says what it will become. Pausing it therefore changes only the pending state to
// paused.
TEST(AudioSources, StateTable)
{
    enum Event { Play, Pause, Stop, Fade, Restart };
    struct Row {
        int32_t from;
        Event event;
        int32_t to;
        int32_t pending;  // expected pending state (-1: not checked)
        bool active;      // in the active set afterwards
    };
    const Row rows[] = {
        {KZAL_INITIAL, Play, KZAL_PENDING_START, KZAL_PLAYING, false},
        {KZAL_STOPPED, Play, KZAL_PENDING_START, KZAL_PLAYING, false},
        {KZAL_PAUSED, Play, KZAL_PLAYING, -1, true},
        {KZAL_PENDING_START, Play, KZAL_PENDING_START, KZAL_PLAYING, false},
        {KZAL_PENDING_START, Pause, KZAL_PENDING_START, KZAL_PAUSED, false},
        {KZAL_PLAYING, Play, KZAL_PLAYING, -1, true},
        {KZAL_PLAYING, Pause, KZAL_PAUSED, -1, false},
        {KZAL_PLAYING, Fade, KZAL_STOPPING, -1, true},
        {KZAL_PLAYING, Stop, KZAL_STOPPED, 0, false},
        {KZAL_PAUSED, Stop, KZAL_STOPPED, 0, false},
        {KZAL_PENDING_START, Stop, KZAL_STOPPED, 0, false},
        {KZAL_STOPPING, Stop, KZAL_STOPPED, 0, false},
        {KZAL_PAUSED, Fade, KZAL_STOPPED, 0, false},
        {KZAL_PENDING_START, Fade, KZAL_STOPPED, 0, false},
        {KZAL_INITIAL, Fade, KZAL_INITIAL, 0, false},
        {KZAL_STOPPING, Play, KZAL_STOPPING, -1, true},
        {KZAL_STOPPING, Pause, KZAL_STOPPING, -1, false},  // stays stopping, no longer mixed
        {KZAL_PLAYING, Restart, KZAL_PENDING_START, KZAL_PLAYING, false},
        {KZAL_PAUSED, Restart, KZAL_PENDING_START, KZAL_PAUSED, false},
        {KZAL_INITIAL, Stop, KZAL_INITIAL, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.from << " event " << int(r.event));
        Ctx x;
        const int32_t id = NewSource(x, true);
        Reach(x, id, r.from);
        // 7 is a value the call is not expected to write, so finding it afterwards shows the
        // result was left untouched.
        uint8_t fade = 7;
        switch (r.event) {
            case Play: kzalSourcePlay(id); break;
            case Pause: kzalSourcePause(id); break;
            case Stop: kzalSourceStop(id); break;
            case Fade: kzalSourceFadeStop(id, &fade); break;
            case Restart: kzalSourceRestart(id); break;
        }
        EXPECT_EQ(State(id), r.to);
        if (r.pending >= 0) {
            int32_t p = -1;
            kzalGetSourcei(id, KZAL_PENDING_STATE, &p);
            EXPECT_EQ(p, r.pending);
        }
        EXPECT_EQ(x.Active(id), r.active);
        if (r.event == Fade) {
            // From playing the result is 0, as the fade has only begun. From paused or pending
            // start it is 1, as the source stopped at once. From initial nothing happens and the 7
            // stays.
            EXPECT_EQ(fade, r.from == KZAL_PLAYING ? 0 : r.from == KZAL_INITIAL ? 7 : 1);
        }
    }
}

TEST(AudioSources, PendingStartWaitsForABuffer)
{
    Ctx x;
    const int32_t id = NewSource(x, false);
    kzalSourcePlay(id);
    // With no buffer and an empty queue there is nothing to play, so the refill leaves the source
    // waiting instead of starting or stopping it.
    BufferNewData(x.c, x.S(id));
    EXPECT_EQ(State(id), KZAL_PENDING_START);
    kzalSourcei(id, KZAL_BUFFER, MakeBuffer(kData, KZAL_FORMAT_MONO16));
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_VALUE);  // the buffer can only be set while initial or stopped
    const int32_t q = MakeBuffer(kData, KZAL_FORMAT_MONO16);
    // Queueing is allowed while a start is pending, unlike setting KZAL_BUFFER, so this is how a
    // waiting source gets its data.
    kzalSourceQueueBuffers(id, 1, &q);
    BufferNewData(x.c, x.S(id));
    EXPECT_EQ(State(id), KZAL_PLAYING);
    EXPECT_TRUE(x.Active(id));
    int32_t queued = 0;
    kzalGetSourcei(id, KZAL_BUFFERS_QUEUED, &queued);
    // The buffer being played still counts as queued, and the one refused above was not added.
    EXPECT_EQ(queued, 1);
}

TEST(AudioSources, FadeStopKeepsTheSourceAndIgnoresGain)
{
    Ctx x;
    const int32_t id = NewSource(x, true);
    Reach(x, id, KZAL_PLAYING);
    uint8_t r = 9;
    kzalSourceFadeStop(id, &r);
    EXPECT_EQ(r, 0);
    // The source has to stay in the active set, since a fade can only be heard while it is still
    // mixed.
    EXPECT_TRUE(x.Active(id));
    kzalSourcef(id, KZAL_GAIN, 0.7f);
    // The fade works by a target gain of 0. If the setter got through, the target would be 0.7 and
    // the source would not fade out.
    EXPECT_EQ(x.S(id)->targetGain, 0.0f);
    // A playing source at current gain 0 stops at once.
    const int32_t quiet = NewSource(x, true);
    Reach(x, quiet, KZAL_PLAYING);
    // Written directly because kzalSourcef sets the target, not the gain reached so far. With the
    // current gain at 0 there is nothing to fade, hence the result 1.
    x.S(quiet)->currentGain = 0.0f;
    kzalSourceFadeStop(quiet, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(State(quiet), KZAL_STOPPED);
}

// Out-of-range values give an invalid value error and leave the parameter as it was; a parameter
// sent through a setter of the wrong type gives an invalid enum error.
TEST(AudioSources, ParameterRanges)
{
    struct Row {
        int32_t param;
        float value;
        int32_t error;
    };
    // Limits are inclusive: 360 degrees passes and 361 does not. NAN needs its own row because
    // each ordered comparison with it is false, so a check written as "value < 0" would let it in.
    const Row rows[] = {
        {KZAL_CONE_INNER_ANGLE, 361.0f, KZAL_INVALID_VALUE}, {KZAL_CONE_INNER_ANGLE, 360.0f, 0},
        {KZAL_CONE_OUTER_ANGLE, -1.0f, KZAL_INVALID_VALUE},  {KZAL_MIN_GAIN, 1.5f, KZAL_INVALID_VALUE},
        {KZAL_MAX_GAIN, 1.0f, 0},                            {KZAL_PITCH, -0.1f, KZAL_INVALID_VALUE},
        {KZAL_PITCH, 0.0f, 0},                               {KZAL_PITCH, NAN, KZAL_INVALID_VALUE},
        {KZAL_GAIN, -1.0f, KZAL_INVALID_VALUE},              {KZAL_CONE_OUTER_GAIN, 1.01f, KZAL_INVALID_VALUE},
        {KZAL_DOPPLER_FACTOR, 0.5f, 0},                      {KZAL_DOPPLER_FACTOR, 2.0f, KZAL_INVALID_VALUE},
        {KZAL_REFERENCE_DISTANCE, -2.0f, KZAL_INVALID_VALUE}, {KZAL_BYTE_OFFSET, 5.0f, 0},
        {KZAL_LOOPING, 1.0f, KZAL_INVALID_ENUM},
    };
    Ctx x;
    const int32_t id = NewSource(x, true);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.param << " " << r.value);
        float before = 0.0f;
        kzalGetSourcef(id, r.param, &before);
        // The read above can raise an error of its own, for example for KZAL_LOOPING, which has no
        // float form. Clearing it here leaves only the setter's error to check.
        kzalGetError();
        kzalSourcef(id, r.param, r.value);
        EXPECT_EQ(kzalGetError(), r.error);
        // Only a refused value has an old value to compare with; for an invalid enum the float
        // getter has nothing meaningful to return.
        if (r.error == KZAL_INVALID_VALUE) {
            float after = 0.0f;
            kzalGetSourcef(id, r.param, &after);
            EXPECT_EQ(after, before);
        }
    }
    struct IRow {
        int32_t param;
        int32_t value;
        int32_t error;
    };
    // 999 is refused because no source has that id. The distance model takes 12345 without
    // complaint: on a source it has no range check, while kzalDistanceModel does check its
    // argument.
    const IRow irows[] = {
        {KZAL_LOOPING, 2, KZAL_INVALID_VALUE},       {KZAL_SOURCE_RELATIVE, 1, 0},
        {KZAL_SOURCE_TYPE, 0x1031, KZAL_INVALID_VALUE}, {KZAL_LINKED_START, 999, KZAL_INVALID_VALUE},
        {KZAL_REPORT_PROCESSED, 1, 0},               {KZAL_DISTANCE_MODEL, 12345, 0},
        {KZAL_PITCH, 1, KZAL_INVALID_ENUM},
    };
    for (const IRow& r : irows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.param);
        kzalSourcei(id, r.param, r.value);
        EXPECT_EQ(kzalGetError(), r.error);
    }
    // Gain is a single number, so the three-value setter refuses the parameter itself, whatever
    // the values are.
    kzalSource3f(id, KZAL_GAIN, 1, 2, 3);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_ENUM);
    // The name is checked before the pointer: an unknown id with a null pointer reports the name,
    // and a valid id with a null pointer reports the value.
    kzalGetSourcef(999, KZAL_PITCH, nullptr);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_NAME);
    kzalGetSourcef(id, KZAL_PITCH, nullptr);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_VALUE);
    int32_t maxDistance = 0;
    kzalGetSourcei(id, KZAL_MAX_DISTANCE, &maxDistance);  // 3.4e38 truncated saturates
    // Converting a float beyond the int range is undefined in C++, so the getter has to clamp
    // before the cast.
    EXPECT_EQ(maxDistance, 2147483647);
    EXPECT_STREQ(kzalGetErrorString(KZAL_INVALID_ENUM), "Invalid enum");
    EXPECT_STREQ(kzalGetErrorString(0x1234), "Unknown error");
}

TEST(AudioSources, BufferData)
{
    Ctx x;
    int32_t b;
    kzalGenBuffers(1, &b);
    const std::vector<uint8_t> bytes(64, 1);
    struct Row {
        uint32_t format;
        int32_t size;
        int32_t rate;
        int32_t error;
        uint32_t length;
    };
    // Length is in frames, the size divided by channels times bytes per sample: 64 / (2 * 2) = 16,
    // 63 / (1 * 1) = 63 and 32 / (2 * 8) = 2. The quad row's 8 bytes are one whole frame, so only
    // its format can be the reason for the refusal.
    const Row rows[] = {
        {KZAL_FORMAT_STEREO16, 6, 48000, KZAL_INVALID_VALUE, 0},  // not a multiple of 4
        {KZAL_FORMAT_QUAD16, 8, 48000, KZAL_INVALID_ENUM, 0},     // known format, not for buffer data
        {KZAL_FORMAT_STEREO16, 0, 48000, KZAL_INVALID_VALUE, 0},
        {KZAL_FORMAT_MONO16, 8, 0, KZAL_INVALID_VALUE, 0},        // a rate of 0 would stall the resampler
        {KZAL_FORMAT_STEREO16, 64, 48000, 0, 16},
        {KZAL_FORMAT_MONO8, 63, 22050, 0, 63},
        {KZAL_FORMAT_STEREO_DOUBLE, 32, 48000, 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.format << " size " << std::dec << r.size);
        kzalBufferData(b, r.format, bytes.data(), r.size, r.rate);
        EXPECT_EQ(kzalGetError(), r.error);
        if (!r.error) {
            const ALBuffer* buf = ALContext_FindBuffer(x.c, uint32_t(b));
            EXPECT_EQ(buf->length, r.length);
            // New data sets the loop region to the whole buffer, so loop points from earlier data
            // don't survive.
            EXPECT_EQ(buf->loopEnd, r.length);
            EXPECT_EQ(buf->loopStart, 0u);
            EXPECT_EQ(buf->data, bytes.data());  // referred to, not copied
        }
    }
    // 0 is never a buffer's name; here it counts as an invalid value, not an invalid name.
    kzalBufferData(0, KZAL_FORMAT_MONO16, bytes.data(), 8, 48000);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_VALUE);
    EXPECT_TRUE(kzalIsBuffer(b));
    EXPECT_FALSE(kzalIsBuffer(0));
    // Deleting a buffer a source still holds detaches it (the render side never reads freed data).
    const int32_t s = NewSource(x, false);
    kzalSourcei(s, KZAL_BUFFER, b);
    kzalDeleteBuffers(1, &b);
    EXPECT_FALSE(kzalIsBuffer(b));
    EXPECT_EQ(x.S(s)->currentBuffer, nullptr);
    // Owned data is freed with the buffer.
    int32_t owned;
    kzalGenBuffers(1, &owned);
    // The block comes from KZAL_Alloc because the buffer will free it. After kzalBufferOwnData the
    // test must not free it itself.
    void* block = KZAL_Alloc(16);
    kzalBufferData(owned, KZAL_FORMAT_MONO16, block, 16, 48000);
    kzalBufferOwnData(owned);
    kzalBufferName(owned, "owned");
    EXPECT_EQ(ALContext_FindBuffer(x.c, uint32_t(owned))->name, "owned");
    kzalDeleteBuffers(1, &owned);  // ASan reports a leak if the block is not freed
}

TEST(AudioSources, LoopPointsAndOffsets)
{
    Ctx x;
    const int32_t id = NewSource(x, true);  // 1000 frames at 48 kHz
    // Loop points are set through the source but stored in its current buffer, so the checks look
    // there.
    ALBuffer* b = x.S(id)->currentBuffer;
    struct Row {
        int32_t param;
        double seconds;
        uint32_t start, end;
    };
    // Times in multiples of 1/1024 s are exact: 1/1024 s = 46.875 frames.
    const Row rows[] = {
        {KZAL_LOOP_END, 8.0 / 1024, 0, 375},     // 375 frames
        {KZAL_LOOP_START, 4.0 / 1024, 187, 375},
        {KZAL_LOOP_START, 1.0, 374, 375},        // past the end: end - 1
        {KZAL_LOOP_END, 0.0, 374, 1000},         // 0 means the length
        {KZAL_LOOP_END, 2.0 / 1024, 374, 375},   // at or before the start: start + 1
        {KZAL_LOOP_END, 100.0, 374, 1000},       // past the length
        {KZAL_LOOP_START, -1.0, 0, 1000},
    };
    // The rows build on each other and their order matters: each starts from the points the last
    // one left. Fractions are cut off, so 4/1024 s, 187.5 frames, becomes 187. In the fifth row
    // 2/1024 s is frame 93, before the start at 374, so the end becomes 375.
    for (const Row& r : rows) {
        kzalSourced(id, r.param, r.seconds);
        EXPECT_EQ(b->loopStart, r.start) << r.seconds;
        EXPECT_EQ(b->loopEnd, r.end) << r.seconds;
    }
    // Offsets: seconds and frames, compared with the length before any conversion.
    kzalSourcef(id, KZAL_SEC_OFFSET, 0.0078125f);
    // 0.0078125 s is 1/128 s, and 48000 / 128 = 375 frames.
    EXPECT_EQ(x.S(id)->samplePosition, 375u);
    kzalSourcef(id, KZAL_SEC_OFFSET, 1e30f);
    // 1e30 seconds fits no integer frame count; comparing it with the length first turns it into
    // the buffer's end, 1000.
    EXPECT_EQ(x.S(id)->samplePosition, 1000u);
    kzalSourcef(id, KZAL_SAMPLE_OFFSET, 3e9f);
    EXPECT_EQ(x.S(id)->samplePosition, 1000u);
    kzalSourcef(id, KZAL_SAMPLE_OFFSET, 240.0f);
    EXPECT_EQ(x.S(id)->samplePosition, 240u);
    float sec = -1.0f;
    kzalGetSourcef(id, KZAL_SEC_OFFSET, &sec);
    EXPECT_EQ(sec, 0.0f);  // initial: no offset
    Reach(x, id, KZAL_PLAYING);
    // Nothing is mixed in this test, so the position is set by hand: 240 / 48000 = 0.005 s.
    x.S(id)->samplePosition = 240;
    kzalGetSourcef(id, KZAL_SEC_OFFSET, &sec);
    EXPECT_FLOAT_EQ(sec, 0.005f);
    // A streamed buffer's position map turns the buffer frame into a stream frame.
    const KzalPositionMapEntry map[] = {{0, 96000}, {200, 480000}};
    b->positionMap = map;
    // The map belongs to the test and the buffer only points to it. Its entries pair a buffer
    // frame with the stream frame found there, in rising order.
    b->positionMapCount = 2;
    x.S(id)->sourceType = KZAL_STREAMING;
    kzalGetSourcef(id, KZAL_SEC_OFFSET, &sec);
    // Frame 240 lies past the second entry, so it is 40 frames after stream frame 480000. Frame
    // 100, below, is still under the first entry and counts from 96000.
    EXPECT_FLOAT_EQ(sec, float((480000.0 + 240 - 200) / 48000));
    x.S(id)->samplePosition = 100;
    kzalGetSourcef(id, KZAL_SEC_OFFSET, &sec);
    EXPECT_FLOAT_EQ(sec, float((96000.0 + 100) / 48000));
    // The map is a local declared after the context, so it goes away first; the buffer must not
    // keep pointing to it during teardown.
    b->positionMap = nullptr;
    b->positionMapCount = 0;
}

TEST(AudioSources, LinkedStartWaitsForTheWholeGroup)
{
    Ctx x;
    // Only the master lacks data, and that alone must hold back the two members that are ready.
    const int32_t master = NewSource(x, false);
    const int32_t a = NewSource(x, true);
    const int32_t b = NewSource(x, true);
    kzalSourcei(a, KZAL_LINKED_START, master);
    kzalSourcei(b, KZAL_LINKED_START, master);
    int32_t m = 0;
    kzalGetSourcei(a, KZAL_LINKED_START, &m);
    EXPECT_EQ(m, master);
    for (int32_t id : {master, a, b}) kzalSourcePlay(id);
    for (int32_t id : {master, a, b}) BufferNewData(x.c, x.S(id));
    for (int32_t id : {master, a, b}) EXPECT_EQ(State(id), KZAL_PENDING_START);
    // The master's data arrives last: the group starts at the next refill of a member.
    kzalSourceQueueBuffers(master, 1, std::vector<int32_t>{MakeBuffer(kData, KZAL_FORMAT_MONO16)}.data());
    BufferNewData(x.c, x.S(master));
    // The master's own refill does not start the group, even with all the data there; the refill
    // of a member does.
    EXPECT_EQ(State(master), KZAL_PENDING_START);
    BufferNewData(x.c, x.S(b));
    for (int32_t id : {master, a, b}) EXPECT_EQ(State(id), KZAL_PLAYING);
    // Stopping the master leaves its members without a master.
    kzalSourceStop(master);
    // -1 is the answer for a source without a master.
    kzalGetSourcei(a, KZAL_LINKED_START, &m);
    EXPECT_EQ(m, -1);
    // Linking a source to itself clears its master.
    kzalSourcei(a, KZAL_LINKED_START, b);
    kzalSourcei(a, KZAL_LINKED_START, a);
    kzalGetSourcei(a, KZAL_LINKED_START, &m);
    EXPECT_EQ(m, -1);
    // A link is stored on both sides, so clearing it must also take the member out of the old
    // master's list.
    EXPECT_TRUE(x.S(b)->linked.empty());
}

TEST(AudioSources, GenerationReusesDeletedRecordsWithTheirIds)
{
    Ctx x;
    int32_t ids[3];
    kzalGenSources(3, ids);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[2], 3);
    kzalSourcef(ids[1], KZAL_PITCH, 2.0f);
    kzalDeleteSources(1, &ids[1]);
    float p = 0;
    kzalGetSourcef(ids[1], KZAL_PITCH, &p);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_NAME);
    int32_t again;
    kzalGenSources(1, &again);
    // The deleted id is handed out again, so an old copy of it would now name the new source.
    EXPECT_EQ(again, ids[1]);
    kzalGetSourcef(again, KZAL_PITCH, &p);
    // A caller that gets a reused source can't count on default settings and has to set each
    // parameter it depends on.
    EXPECT_EQ(p, 2.0f);  // keeps its settings
    int32_t buffers[2];
    kzalGenBuffers(2, buffers);
    // Buffers are numbered apart from sources, so both series start at 1 and an id alone does not
    // tell which kind it names.
    EXPECT_EQ(buffers[0], 1);
    EXPECT_EQ(buffers[1], 2);
}

TEST(AudioContextCore, FinishingStepsAndProcessedBuffers)
{
    Ctx x;
    const int32_t id = NewSource(x, false);
    kzalSourcei(id, KZAL_SOURCE_TYPE, KZAL_STREAMING);
    kzalSourcei(id, KZAL_REPORT_PROCESSED, 1);
    std::vector<int32_t> q = {MakeBuffer(kData, KZAL_FORMAT_MONO16), MakeBuffer(kData, KZAL_FORMAT_MONO16)};
    kzalSourceQueueBuffers(id, 2, q.data());
    kzalSourcePlay(id);
    BufferNewData(x.c, x.S(id));
    {
        // AudioContext_SourceFinished runs with the context's lock held by the caller. The block
        // ends before the Take calls, which are made without it.
        HostLock lock(x.c->lock);
        AudioContext_SourceFinished(x.c, x.S(id));
        AudioContext_SourceFinished(x.c, x.S(id));  // twice: the id is there twice
    }
    std::vector<int32_t> finished;
    AudioContext_TakeFinished(x.c, &finished);
    // Finished ids are not merged, so whoever takes the list must cope with the same source
    // appearing twice.
    EXPECT_EQ(finished, (std::vector<int32_t>{id, id}));
    EXPECT_EQ(State(id), KZAL_STOPPED);
    int32_t type = 0;
    kzalGetSourcei(id, KZAL_SOURCE_TYPE, &type);
    EXPECT_EQ(type, KZAL_UNDETERMINED);
    int32_t got = 0;
    // Buffers come back one per call in the order they were queued. The second finish adds none,
    // which is why the third call below returns false.
    ASSERT_TRUE(AudioContext_TakeProcessedBuffer(x.c, id, &got));
    EXPECT_EQ(got, q[0]);
    ASSERT_TRUE(AudioContext_TakeProcessedBuffer(x.c, id, &got));
    EXPECT_EQ(got, q[1]);
    EXPECT_FALSE(AudioContext_TakeProcessedBuffer(x.c, id, &got));
}

TEST(AudioContextCore, StartListenerMaskAndStamp)
{
    Ctx x;
    // 6 is binary 110, so two listener bits are set. The mask and the start time are copied to the
    // source by kzalSourcePlay and so must be set before it.
    AudioContext_SetStartListenerMask(6);
    KZAL_SetNextStartTime(12345);
    const int32_t id = NewSource(x, true);
    kzalSourcePlay(id);
    EXPECT_EQ(x.S(id)->listenerMask, 6u);
    EXPECT_EQ(x.S(id)->startTime, 12345);
    EXPECT_TRUE(x.S(id)->firstMix);
    // The start time is set without naming a context, so it goes back to 0 to keep later starts
    // from taking this stamp.
    KZAL_SetNextStartTime(0);
    int owner = 0;
    // The owner is an opaque pointer that the context only hands back, so the address of any local
    // will do.
    AudioContext_SetOwner(x.c, &owner);
    EXPECT_EQ(AudioContext_GetOwner(x.c), &owner);
    // Destroying a null context is allowed and does nothing.
    AudioContext_Destroy(nullptr);
}

TEST(AudioListener, Setters)
{
    Ctx x;
    kzalListenerf(KZAL_GAIN, -0.5f);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_VALUE);
    EXPECT_EQ(x.c->listenerGain, 1.0f);
    // The context's own record still holds the error after kzalGetError has returned it, so it
    // can't tell whether an error is still unread.
    EXPECT_EQ(x.c->lastError, KZAL_INVALID_VALUE);
    kzalListenerf(KZAL_GAIN, 0.0f);
    EXPECT_EQ(x.c->listenerGain, 0.0f);
    // An orientation is two vectors, six floats, so the three-value setter can't hold it and
    // refuses it.
    kzalListener3f(KZAL_ORIENTATION, 1, 2, 3);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_ENUM);
    kzalListener3f(KZAL_POSITION, 1, 2, 3);
    kzalListener3f(KZAL_VELOCITY, 4, 5, 6);
    EXPECT_EQ(x.c->listenerPosition[2], 3.0f);
    EXPECT_EQ(x.c->listenerVelocity[0], 4.0f);
    const float o[6] = {0, 0, 1, 0, -1, 0};
    kzalListenerfv(KZAL_ORIENTATION, o);
    // The first three floats are the direction the listener faces and the last three its up
    // vector.
    EXPECT_EQ(x.c->listenerAt[2], 1.0f);
    EXPECT_EQ(x.c->listenerUp[1], -1.0f);
    const float g[1] = {0.25f};
    kzalListenerfv(KZAL_GAIN, g);
    EXPECT_EQ(x.c->listenerGain, 0.25f);
    kzalListenerfv(KZAL_PITCH, g);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_ENUM);
    kzalDistanceModel(0xD009);
    EXPECT_EQ(kzalGetError(), KZAL_INVALID_VALUE);
    kzalDistanceModel(KZAL_LINEAR_DISTANCE);
    EXPECT_EQ(x.c->distanceModel, KZAL_LINEAR_DISTANCE);
}
