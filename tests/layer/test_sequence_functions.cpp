// The sequence element built-ins: placement on the element (with its change bits), playback through
// the realised element's instance, the not-found results, the head rules, destroy's event order, and
// an element of another room that has no instance yet.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runner/room/RoomTable.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

// Exercises the layer_sequence_* script built-ins against sequence elements placed on a layer. The
// fixture loads two rooms, enters the first and replaces the layer services with lambdas that make
// or free instances and append a word to one shared event list. A test calls a built-in by name,
// then checks the result against the element, found by id in its room, and against the instance
// that the element points to by index. Placement and change bits live on the element, while head,
// direction and pause state live on the instance. The event list outlives each test, so it has to
// be cleared before events are compared.
std::vector<std::string>& Events()
{
    static std::vector<std::string> e;
    return e;
}

class SequenceFunctionTest : public LayerTest {
protected:
    CRoom* room = nullptr;
    CLayer* layer = nullptr;
    CSequence* seq = nullptr;

    void SetUp() override
    {
        LayerTest::SetUp();
        kztools::CGame g;
        kztools::SRoom a, b;
        a.name = "rm_a";
        b.name = "rm_b";
        g.rooms = {a, b};
        // Both rooms are in the order, but only the first is entered; the second stays a mere
        // record for the test of another room's element.
        g.header.roomOrder = {0, 1};
        Load(g);
        SequenceManager::Reset();
        room = EnterRoom();
        layer = Layer(room, 0, "Seqs");
        seq = SequenceManager::CreateSequence();
        seq->SetName("seq_walk");
        seq->length = 60;
        // The list is a function static, so events left by an earlier test would otherwise show up
        // in this one.
        Events().clear();
        // The sequence module's realising, with the events recorded.
        g_LayerServices.sequenceCreate = [](CLayerSequenceElement* e) {
            // The instance copies its sequence and starting head from the element. The returned
            // index is what the tests later read as the element's instanceIndex.
            CSequenceInstance* inst = SequenceManager::CreateInstance();
            inst->sequenceIndex = e->seq_id;
            inst->headPosition = e->head_position;
            Events().push_back("create");
            return inst->index;
        };
        g_LayerServices.sequenceFree = [](int32_t index) {
            Events().push_back("clean_up");
            SequenceManager::DestroyInstance(SequenceManager::GetInstanceFromID(index));
        };
        // Type 1 is recorded as "destroy" and the rest as "other", so an unexpected event breaks
        // the comparison instead of passing unnoticed.
        g_LayerServices.sequenceEvent = [](int32_t, int32_t type, int32_t) {
            Events().push_back(type == 1 ? "destroy" : "other");
        };
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        LayerTest::TearDown();
    }

    // Reads the number without checking the value's kind, so it suits numeric results only;
    // results that are objects go through CallBuiltin and are checked for their kind first.
    double Num(const char* name, std::vector<RValue> args) { return CallBuiltin(name, std::move(args)).val; }
    // Names the layer "seqs" although it was made as "Seqs", so each test that uses this helper
    // also relies on the case-insensitive layer lookup.
    int32_t Create(double x = 100, double y = 50)
    {
        return (int32_t)Num("layer_sequence_create", {Str("seqs"), Real(x), Real(y), Str("seq_walk")});
    }
    // Gives null when the id finds no element. The cast does not check the element's kind, so pass
    // only ids of sequence elements.
    CSequenceInstance* InstanceOf(int32_t id)
    {
        auto* e = static_cast<CLayerSequenceElement*>(LayerManager::GetElementFromID(room, id));
        return e ? SequenceManager::GetInstanceFromID(e->instanceIndex) : nullptr;
    }
    CLayerSequenceElement* ElementOf(int32_t id)
    {
        return static_cast<CLayerSequenceElement*>(LayerManager::GetElementFromID(room, id));
    }
};

TEST_F(SequenceFunctionTest, MissingElementsGiveMinusOneExceptTheDirection)
{
    const char* getters[] = {"layer_sequence_get_x",         "layer_sequence_get_y",        "layer_sequence_get_xscale",
                             "layer_sequence_get_yscale",    "layer_sequence_get_angle",    "layer_sequence_get_headpos",
                             "layer_sequence_get_speedscale", "layer_sequence_get_length",  "layer_sequence_is_paused",
                             "layer_sequence_is_finished",   "layer_sequence_get_instance", "layer_sequence_get_sequence"};
    for (const char* g : getters) EXPECT_EQ(Num(g, {Real(4242)}), -1) << g;
    EXPECT_EQ(Num("layer_sequence_get_headdir", {Real(4242)}), 1);
    // Placement setters on another kind print their line and change nothing; no error.
    int32_t sprite = AddSprite(room, layer);
    // A successful setter returns -1 as well, so the result alone proves nothing; the console line
    // and the sprite's unchanged x show the refusal.
    EXPECT_EQ(Num("layer_sequence_x", {Real(sprite), Real(5)}), -1);
    EXPECT_TRUE(console.Has("layer_sequence_x() - invalid sequence element specified"));
    EXPECT_EQ(static_cast<CLayerSpriteElement*>(LayerManager::GetElementFromID(room, sprite))->x, 0);
    EXPECT_TRUE(insttest::Log::Errors().empty());
    EXPECT_EQ(Num("layer_sequence_exists", {Str("Seqs"), RValue()}), 0);
    EXPECT_TRUE(insttest::Log::Errors().empty());
}

TEST_F(SequenceFunctionTest, CreationFindsTheLayerIgnoringCaseAndTheSequenceExactly)
{
    int32_t id = Create(10.25, 20.5);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Num("layer_sequence_exists", {Str("SEQS"), Real(id)}), 1);
    EXPECT_EQ(Num("layer_sequence_get_x", {Real(id)}), 10.25);
    EXPECT_EQ(Num("layer_sequence_get_y", {Real(id)}), 20.5);
    // The layer is in the current room, so the instance is made during the create call, and just
    // once.
    EXPECT_EQ(Events(), (std::vector<std::string>{"create"}));
    RValue s = CallBuiltin("layer_sequence_get_sequence", {Real(id)});
    ASSERT_EQ(RValue_Kind(&s), (uint32_t)VALUE_OBJECT);
    EXPECT_EQ(s.obj, seq);
    RValue inst = CallBuiltin("layer_sequence_get_instance", {Real(id)});
    ASSERT_EQ(RValue_Kind(&inst), (uint32_t)VALUE_OBJECT);
    EXPECT_EQ(inst.obj, InstanceOf(id));
    EXPECT_EQ(Num("layer_sequence_get_length", {Real(id)}), 60);
    // By index and as a struct value too.
    EXPECT_GE(Num("layer_sequence_create", {Str("Seqs"), Real(0), Real(0), Real(seq->index)}), 0);
    EXPECT_GE(Num("layer_sequence_create", {Str("Seqs"), Real(0), Real(0), s}), 0);

    // Taken after the successful creations, so the three refused calls below must leave no
    // half-made element on the layer.
    int32_t count = layer->elements.count;
    // Upper case found the layer above but must not find the sequence, whose name is compared
    // exactly.
    Num("layer_sequence_create", {Str("Seqs"), Real(0), Real(0), Str("SEQ_WALK")});
    EXPECT_TRUE(insttest::Log::Has("layer_sequence_create() - couldn't find specified sequence\n"));
    Num("layer_sequence_create", {Str("nowhere"), Real(0), Real(0), Str("seq_walk")});
    EXPECT_TRUE(insttest::Log::Has("layer_sequence_create() - could not find specified layer in current room"));
    Num("layer_sequence_create", {Str("Seqs"), Real(0), Real(0), Real(SequenceManager::Capacity())});
    EXPECT_TRUE(insttest::Log::Has("invalid reference to"));
    EXPECT_EQ(layer->elements.count, count);
}

TEST_F(SequenceFunctionTest, PlacementSettersMarkWhatChanged)
{
    int32_t id = Create();
    CLayerSequenceElement* e = ElementOf(id);
    const struct {
        const char* set;
        const char* get;
        uint64_t bit;
    } cases[] = {{"layer_sequence_x", "layer_sequence_get_x", 0x4000},
                 {"layer_sequence_y", "layer_sequence_get_y", 0x4000},
                 {"layer_sequence_xscale", "layer_sequence_get_xscale", 0x8000},
                 {"layer_sequence_yscale", "layer_sequence_get_yscale", 0x8000},
                 {"layer_sequence_angle", "layer_sequence_get_angle", 0x100}};
    for (const auto& c : cases) {
        // Without this the bits of earlier rows would pile up, and the equality check could not
        // show that a setter marks its own bit and no other.
        e->changedMask = 0;
        EXPECT_EQ(Num(c.set, {Real(id), Real(3.5)}), -1);
        EXPECT_EQ(Num(c.get, {Real(id)}), 3.5) << c.set;
        EXPECT_EQ(e->changedMask, c.bit) << c.set;
    }
}

TEST_F(SequenceFunctionTest, TheHeadStaysInsideTheSequenceAndTurnsOnlyForASign)
{
    int32_t id = Create();
    CLayerSequenceElement* e = ElementOf(id);
    CSequenceInstance* inst = InstanceOf(id);
    ASSERT_NE(inst, nullptr);
    // With a length of 60, -5 and NaN go to 0 and 75 goes to 60. The end itself is allowed, so 60
    // stays 60.
    const struct {
        double in;
        float out;
    } heads[] = {{-5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {75, 60}, {60, 60}, {12.5, 12.5}};
    for (const auto& c : heads) {
        // None of the rows ends at 1, so each call really moves the head and has a change to mark.
        inst->headPosition = inst->previousHeadPosition = 1;
        e->changedMask = 0;
        EXPECT_EQ(Num("layer_sequence_headpos", {Real(id), Real(c.in)}), -1);
        EXPECT_EQ(inst->headPosition, c.out) << c.in;
        EXPECT_EQ(inst->previousHeadPosition, c.out) << c.in;
        EXPECT_EQ(e->changedMask, kSeqElementHeadChanged) << c.in;
    }
    // The value the head already has (and had at the last step) changes nothing.
    e->changedMask = 0;
    Num("layer_sequence_headpos", {Real(id), Real(12.5)});
    EXPECT_EQ(e->changedMask, 0u);
    EXPECT_EQ(Num("layer_sequence_get_headpos", {Real(id)}), 12.5);

    // Only the sign counts: 0.25 gives 1 and -3 gives -1. Zero and NaN have no sign to follow, so
    // the starting direction stays.
    const struct {
        double in;
        float start, out;
    } dirs[] = {{0, -1, -1}, {0.25, -1, 1}, {-3, 1, -1}, {std::numeric_limits<double>::quiet_NaN(), 1, 1}};
    for (const auto& c : dirs) {
        inst->headDirection = c.start;
        Num("layer_sequence_headdir", {Real(id), Real(c.in)});
        EXPECT_EQ(inst->headDirection, c.out) << c.in;
    }
    Num("layer_sequence_speedscale", {Real(id), Real(2)});
    EXPECT_EQ(Num("layer_sequence_get_speedscale", {Real(id)}), 2);
}

TEST_F(SequenceFunctionTest, PlayResumesAndRewindsAFinishedInstanceByItsDirection)
{
    int32_t id = Create();
    CSequenceInstance* inst = InstanceOf(id);
    Num("layer_sequence_pause", {Real(id)});
    EXPECT_EQ(Num("layer_sequence_is_paused", {Real(id)}), 1);
    // A finished instance running forwards restarts at 0, and one running backwards at 59, the
    // length of 60 less one. An unfinished one stays at 30 whichever way it runs.
    const struct {
        bool finished;
        float direction, head, after;
    } cases[] = {{true, -1, 60, 59}, {true, 1, 60, 0}, {false, 1, 30, 30}, {false, -1, 30, 30}};
    for (const auto& c : cases) {
        inst->paused = true;
        inst->finished = c.finished;
        inst->headDirection = c.direction;
        // Both heads start equal and must end equal, so a rewind that moved only the current head
        // would fail.
        inst->headPosition = inst->previousHeadPosition = c.head;
        EXPECT_EQ(Num("layer_sequence_play", {Real(id)}), -1);
        EXPECT_FALSE(inst->paused);
        EXPECT_FALSE(inst->finished);
        EXPECT_EQ(inst->headPosition, c.after) << c.finished << c.direction;
        EXPECT_EQ(inst->previousHeadPosition, c.after);
    }
    inst->finished = true;
    EXPECT_EQ(Num("layer_sequence_is_finished", {Real(id)}), 1);
}

TEST_F(SequenceFunctionTest, DestroyRunsTheDestroyThenTheCleanUpEventAndRemovesAnyKind)
{
    CLayer* dyn = LayerManager::AddDynamicLayer(room, 77);
    // The id is copied now because destroying the element also removes this layer, after which the
    // pointer must not be used.
    int32_t dynId = dyn->id;
    int32_t id = (int32_t)Num("layer_sequence_create", {Real(dynId), Real(0), Real(0), Str("seq_walk")});
    Events().clear();
    EXPECT_EQ(Num("layer_sequence_destroy", {Real(id)}), -1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"destroy", "clean_up"}));
    EXPECT_EQ(LayerManager::GetElementFromID(room, id), nullptr);
    // Its only element is gone, so the dynamic layer went with it.
    EXPECT_EQ(LayerManager::GetLayerFromID(room, dynId), nullptr);
    int32_t sprite = AddSprite(room, layer);
    Events().clear();
    Num("layer_sequence_destroy", {Real(sprite)});
    EXPECT_EQ(LayerManager::GetElementFromID(room, sprite), nullptr);
    // A sprite element is removed by the same call, but it has no sequence instance, so neither
    // event runs.
    EXPECT_TRUE(Events().empty());
}

TEST_F(SequenceFunctionTest, AnElementOfAnotherRoomHasNoInstanceButKeepsItsPlacement)
{
    CRoom* record = Room_GetByIndex(1);
    ASSERT_NE(record, nullptr);
    Layer(record, 0, "Later");
    // From here the built-ins look up layers and elements in room 1, although room 0 is still the
    // one entered.
    Num("layer_set_target_room", {Real(1)});
    int32_t id = (int32_t)Num("layer_sequence_create", {Str("later"), Real(5), Real(6), Str("seq_walk")});
    ASSERT_GE(id, 0);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Num("layer_sequence_get_instance", {Real(id)}), -1);
    EXPECT_EQ(Num("layer_sequence_headpos", {Real(id), Real(10)}), -1);
    // The head position of 10 had no instance to go to, so it is not kept and the getter gives its
    // not-found result.
    EXPECT_EQ(Num("layer_sequence_get_headpos", {Real(id)}), -1);
    EXPECT_EQ(Num("layer_sequence_x", {Real(id), Real(40)}), -1);
    EXPECT_EQ(Num("layer_sequence_get_x", {Real(id)}), 40);
    auto* e = static_cast<CLayerSequenceElement*>(LayerManager::GetElementFromID(record, id));
    EXPECT_EQ(e->instanceIndex, -1);
    // Exactly the position bit: the x setter marked the element, while the head call before it
    // left no mark.
    EXPECT_EQ(e->changedMask, kSeqElementPositionChanged);
    // Ends the redirection, so that later calls work on the current room again.
    Num("layer_reset_target_room", {});
}

}  // namespace
