// Rollback input: definitions and their block layout, the per-player blocks, sampling the local
// keyboard, mouse and (virtual) pad into the local block, the script-facing struct built from the
// blocks, and mock input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "host/gamepad/HostPad.h"
#include "multiplayer/RollbackGame.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/multiplayer/RollbackInput.h"

namespace rollback_input_test {

using namespace rollback_game;
using builtin_call::Errors;
using builtin_call::HasError;

// Makes the definition empty (a struct with a variable map and no member), so that tests start
// alike: the definition is process-wide and survives resets.
void ClearDefinition()
{
    KZObjectBase* s = Struct({});
    s->ReserveMembers(1);
    RollbackInput_Define(s);
    RollbackInput_Reset();
}

void Define(std::initializer_list<std::pair<const char*, RValue>> members) { RollbackInput_Define(Struct(members)); }

std::vector<uint8_t> BlockBytes(const InputBlock& b) { return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()); }

std::string Labels()
{
    std::string s;
    for (const InputDefinitionEntry& e : RollbackInput_GetDefinition())
        s += (s.empty() ? "" : " ") + e.label + ":" + std::to_string(e.constant);
    return s;
}

// One frame of the session for a single player: the given bytes become the player's current block
// (and the previous frame's bytes its previous block).
void RunFrame(std::initializer_list<uint8_t> bytes)
{
    InputBlock& synced = RollbackInput_GetSyncedBlock();
    ASSERT_EQ(size_t(synced.GetSize()), bytes.size());
    std::copy(bytes.begin(), bytes.end(), synced.GetData());
    RollbackInput_Distribute();
}

double Member(const RValue& s, const char* name)
{
    const RValue* v = Get(s.obj, name);
    EXPECT_NE(v, nullptr) << name;
    return v ? v->val : -999;
}

int32_t MemberCount(const RValue& s) { return s.obj->varMap ? s.obj->varMap->count : 0; }

// The struct of player `id`, held by a value so the collector keeps it.
RValue Input(int32_t id, bool mock = false) { return Object(RollbackInput_GetStruct(id, mock)); }

class RollbackInputTest : public RollbackGame {
protected:
    void SetUp() override
    {
        RollbackGame::SetUp();
        ClearDefinition();
    }
    void TearDown() override
    {
        ClearDefinition();
        RollbackGame::TearDown();
    }
    // Keys and the mouse as the window reports them, then the frame's input poll.
    void Poll() { IO_Update(); }
};

TEST_F(RollbackInputTest, DefinitionsLayOutSortedFieldsAndRefuseBadOnes)
{
    RollbackInput_EnsureDefault();
    EXPECT_EQ(Labels(), "space:32 left:37 up:38 right:39 down:40 a:65 c:67 d:68 s:83 w:87 x:88 z:90");
    EXPECT_EQ(RollbackInput_GetBytesPerPlayer(), 2);
    RollbackInput_EnsureDefault();  // a definition in force stays
    EXPECT_EQ(RollbackInput_GetDefinition().size(), 12u);

    struct Case {
        const char* what;
        std::vector<std::pair<const char*, RValue>> members;
        const char* labels;
        int32_t bytes;
    };
    const Case cases[] = {
        {"array binds each element", {{"a", Array({Real(38), Real(87)})}}, "a:38 a:87", 1},
        {"truncated toward zero", {{"k", Real(65.9)}, {"j", Real(-0.5)}}, "j:0 k:65", 1},
        {"one axis is 9 bits", {{"m", Real(32785)}}, "m:32785", 2},
        {"two axes and two triggers", {{"lx", Real(32785)}, {"ly", Real(32786)}, {"lt", Real(32775)}, {"rt", Real(32776)}},
         "lt:32775 rt:32776 lx:32785 ly:32786", 5},
        {"room coordinates are 32 bits", {{"mx", Real(40960)}, {"my", Real(40961)}}, "mx:40960 my:40961", 8},
        {"window coordinates are 14 bits", {{"wx", Real(40962)}}, "wx:40962", 2},
    };
    for (const Case& c : cases) {
        KZObjectBase* s = Struct({});
        for (const auto& [name, value] : c.members) Set(s, name, value);
        RollbackInput_Define(s);
        EXPECT_EQ(Labels(), c.labels) << c.what;
        EXPECT_EQ(RollbackInput_GetBytesPerPlayer(), c.bytes) << c.what;
    }

    // A refused definition leaves the one in force.
    Define({{"jump", Real(32)}});
    struct Bad {
        std::vector<std::pair<const char*, RValue>> members;
        const char* error;
    };
    const Bad bad[] = {
        {{{"a", Real(65)}, {"b", Real(65)}}, "Input definition contains constant 65 twice which is not allowed."},
        {{{"a", Text("A")}}, "Input definition with label a is not a real value or array of reals."},
        {{{"a", Array({Real(1), Text("x")})}}, "Input definition with label a is not a real value or array of reals."},
    };
    for (const Bad& b : bad) {
        Errors().clear();
        KZObjectBase* s = Struct({});
        for (const auto& [name, value] : b.members) Set(s, name, value);
        RollbackInput_Define(s);
        EXPECT_TRUE(HasError(b.error)) << b.error;
        EXPECT_EQ(Labels(), "jump:32") << b.error;
    }
    Errors().clear();
    RollbackInput_Define(nullptr);
    EXPECT_TRUE(HasError("Empty input definition."));
}

// The backends carry 30 bytes per player: 240 one-bit keys fit, 241 do not.
TEST_F(RollbackInputTest, DefinitionsWiderThan240BitsAreRefused)
{
    auto keys = [](int32_t n) {
        KZObjectBase* s = Struct({});
        for (int32_t k = 0; k < n; ++k) Set(s, ("key" + std::to_string(k)).c_str(), Real(1000 + k));
        return s;
    };
    RollbackInput_Define(keys(240));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(RollbackInput_GetBytesPerPlayer(), 30);
    RollbackInput_Define(keys(241));
    EXPECT_TRUE(HasError("Input definition takes 241 bits"));
    EXPECT_EQ(RollbackInput_GetDefinition().size(), 240u);
    EXPECT_EQ(RollbackInput_GetBytesPerPlayer(), 30);
}

TEST_F(RollbackInputTest, DefiningPrintsRunningTotalsInVisitOrder)
{
    CConsoleCapture console;
    Define({{"jump", Real(32)}, {"move", Real(32785)}});
    // Visited in the struct's map order: jump then move gives 1 and 10, move then jump 9 and 10.
    const bool jumpFirst = console.Has("Pushing 'jump' with keycode '32' to input definition, size 1 bits.");
    EXPECT_TRUE(jumpFirst || console.Has("Pushing 'move' with keycode '32785' to input definition, size 9 bits."));
    EXPECT_TRUE(console.Has(jumpFirst ? "Pushing 'move' with keycode '32785' to input definition, size 10 bits."
                                      : "Pushing 'jump' with keycode '32' to input definition, size 10 bits."));
    EXPECT_EQ(Labels(), "jump:32 move:32785");
}

TEST_F(RollbackInputTest, BlocksAreSizedAndDistributedPerPlayer)
{
    RollbackInput_EnsureDefault();
    RollbackInput_SetPlayerCount(4);
    EXPECT_EQ(BlockBytes(RollbackInput_GetSyncedBlock()), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(BlockBytes(RollbackInput_GetPreviousBlock()), std::vector<uint8_t>(8, 0));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(i, false)), std::vector<uint8_t>(2, 0));
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(i, true)), std::vector<uint8_t>(2, 0));
    }
    EXPECT_EQ(RollbackInput_GetPlayerBlock(4, false), nullptr);

    RollbackInput_SetPlayerCount(2);
    const std::vector<uint8_t> frames[] = {{1, 0, 2, 0}, {3, 0, 4, 0}};
    std::vector<uint8_t> before = {0, 0, 0, 0};
    for (const std::vector<uint8_t>& f : frames) {
        std::copy(f.begin(), f.end(), RollbackInput_GetSyncedBlock().GetData());
        RollbackInput_Distribute();
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(0, false)), std::vector<uint8_t>(f.begin(), f.begin() + 2));
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(1, false)), std::vector<uint8_t>(f.begin() + 2, f.end()));
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(0, true)), std::vector<uint8_t>(before.begin(), before.begin() + 2));
        EXPECT_EQ(BlockBytes(*RollbackInput_GetPlayerBlock(1, true)), std::vector<uint8_t>(before.begin() + 2, before.end()));
        EXPECT_EQ(BlockBytes(RollbackInput_GetPreviousBlock()), f);
        before = f;
    }
    // Setting the same count again keeps the bytes; a reset keeps the definition.
    RollbackInput_SetPlayerCount(2);
    EXPECT_EQ(BlockBytes(RollbackInput_GetPreviousBlock()), frames[1]);
    RollbackInput_Reset();
    EXPECT_EQ(RollbackInput_GetPlayerCount(), 0);
    EXPECT_EQ(RollbackInput_GetPlayerBlock(0, false), nullptr);
    RollbackInput_EnsureDefault();
    EXPECT_EQ(RollbackInput_GetDefinition().size(), 12u);
    EXPECT_EQ(RollbackInput_GetBytesPerPlayer(), 2);
}

TEST_F(RollbackInputTest, SamplingReadsKeysMouseAndWheel)
{
    RollbackInput_EnsureDefault();
    RollbackInput_SetPlayerCount(1);
    IO_OnKeyDown('A');
    IO_OnKeyDown(39);  // right arrow
    IO_OnKeyDown('Q');  // not in the definition
    Poll();
    EXPECT_EQ(BlockBytes(RollbackInput_SampleLocal()), (std::vector<uint8_t>{0x28, 0x00}));
    IO_OnKeyUp('A');
    IO_OnKeyUp(39);
    Poll();
    EXPECT_EQ(BlockBytes(RollbackInput_SampleLocal()), (std::vector<uint8_t>{0x00, 0x00}));

    // Window coordinates keep their lowest 14 bits; room coordinates map each window coordinate
    // alone through the view (room point (1000, 500) at the window's top left).
    Define({{"wx", Real(40962)}, {"wy", Real(40963)}, {"rx", Real(40960)}, {"ry", Real(40961)}, {"far", Real(300)},
            {"click", Real(1)}, {"up", Real(40964)}});
    RollbackInput_SetPlayerCount(1);
    struct Case {
        int32_t x, y;
        uint32_t wx, wy;
    };
    for (const Case& c : {Case{100, 20, 100, 20}, Case{1000, 20, 1000, 20}, Case{-1, 5, 16383, 5}, Case{16391, 0, 7, 0}}) {
        IO_OnMouseMove(c.x, c.y);
        Poll();
        const InputBlock& b = RollbackInput_SampleLocal();
        int32_t at = 0;
        EXPECT_EQ(RollbackInput_ReadField(b, 1, &at), 0u);    // click: no button down
        EXPECT_EQ(RollbackInput_ReadField(b, 300, &at), 0u);  // a code above 255 is never down
        const int32_t rx = int32_t(RollbackInput_ReadField(b, 40960, &at));
        const int32_t ry = int32_t(RollbackInput_ReadField(b, 40961, &at));
        if (c.x == 100) {
            EXPECT_EQ(rx, 1100);
            EXPECT_EQ(ry, 520);
        }
        EXPECT_EQ(RollbackInput_ReadField(b, 40962, &at), c.wx) << c.x;
        EXPECT_EQ(RollbackInput_ReadField(b, 40963, &at), c.wy) << c.y;
        EXPECT_EQ(RollbackInput_ReadField(b, 40964, &at), 0u);
        EXPECT_EQ(at, 1 + 1 + 32 + 32 + 14 + 14 + 1);
    }
    IO_OnMouseDown(1);
    IO_OnWheelUp();
    Poll();
    const InputBlock& b = RollbackInput_SampleLocal();
    int32_t at = 0;
    EXPECT_EQ(RollbackInput_ReadField(b, 1, &at), 1u);
    at = 1 + 1 + 32 + 32 + 14 + 14;
    EXPECT_EQ(RollbackInput_ReadField(b, 40964, &at), 1u);
}

TEST_F(RollbackInputTest, SamplingReadsTheSlotZeroPad)
{
    const int32_t id = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Rollback pad");
    ASSERT_GE(id, 0);
    Poll();
    ASSERT_TRUE(Gamepad_Get(0) && Gamepad_Get(0)->IsConnected());
    Define({{"jump", Real(32)}, {"move", Real(32785)}});
    RollbackInput_SetPlayerCount(1);
    // Key up, stick at rest (encoded 250): 7C 01; the key down: 7D 01.
    EXPECT_EQ(BlockBytes(RollbackInput_SampleLocal()), (std::vector<uint8_t>{0x7C, 0x01}));
    IO_OnKeyDown(32);
    Poll();
    EXPECT_EQ(BlockBytes(RollbackInput_SampleLocal()), (std::vector<uint8_t>{0x7D, 0x01}));

    Define({{"lx", Real(32785)}, {"ly", Real(32786)}, {"lt", Real(32775)}, {"a", Real(32769)}});
    RollbackInput_SetPlayerCount(1);
    struct Case {
        int16_t x, y, trigger;
        bool a;
        uint32_t lx, ly, lt;
    };
    // SDL's vertical axis is down positive; the pad reads it up positive and 32786 inverts it again.
    // The trigger's raw -13104 reads a little above 0.3 (SDL maps the trigger's full range to 0 to
    // 32767), which encodes to 75.
    const Case cases[] = {{32767, 0, -32768, false, 500, 250, 0},
                          {-32768, 32767, 32767, true, 0, 500, 250},
                          {0, -32768, -13104, false, 250, 0, 75}};
    for (const Case& c : cases) {
        HostPad_SetVirtualAxis(id, 0, c.x);
        HostPad_SetVirtualAxis(id, 1, c.y);
        HostPad_SetVirtualAxis(id, 4, c.trigger);
        HostPad_SetVirtualButton(id, 0, c.a);
        Poll();
        if (c.lt == 75) {
            const float t = Gamepad_Get(0)->ButtonValue(Gamepad_MapButton(0, 32775));
            EXPECT_TRUE(t >= 0.3f && t < 0.3004f) << t;
        }
        const InputBlock& b = RollbackInput_SampleLocal();
        int32_t at = 0;
        EXPECT_EQ(RollbackInput_ReadField(b, 32769, &at), c.a ? 1u : 0u) << c.x;
        EXPECT_EQ(RollbackInput_ReadField(b, 32775, &at), c.lt) << c.trigger;
        EXPECT_EQ(RollbackInput_ReadField(b, 32785, &at), c.lx) << c.x;
        EXPECT_EQ(RollbackInput_ReadField(b, 32786, &at), c.ly) << c.y;
    }
    HostPad_DetachVirtual(id);

    // No pad slot at all: every pad field stays 0, and the sticks read back -1.
    Gamepad_Shutdown();
    ASSERT_EQ(Gamepad_Count(), 0);
    Poll();
    EXPECT_EQ(BlockBytes(RollbackInput_SampleLocal()), (std::vector<uint8_t>{0, 0, 0, 0}));
    std::copy_n(RollbackInput_SampleLocal().GetData(), 4, RollbackInput_GetSyncedBlock().GetData());
    RollbackInput_Distribute();
    RValue s = Input(0);
    EXPECT_EQ(Member(s, "lx"), -1.0);
    EXPECT_EQ(Member(s, "lt"), 0.0);
}

TEST_F(RollbackInputTest, StructHasStatePressedAndReleasedOverFrames)
{
    RollbackInput_EnsureDefault();
    RollbackInput_SetPlayerCount(1);
    // "a" is bit 5.
    RunFrame({0x00, 0x00});
    RunFrame({0x20, 0x00});
    RValue s = Input(0);
    EXPECT_EQ(MemberCount(s), 36);
    EXPECT_EQ(Member(s, "a"), 1.0);
    EXPECT_EQ(Member(s, "a_pressed"), 1.0);
    EXPECT_EQ(Member(s, "a_released"), 0.0);
    for (const char* other : {"space", "left_pressed", "z", "w_released"}) EXPECT_EQ(Member(s, other), 0.0) << other;
    EXPECT_EQ(Get(s.obj, "a")->Kind(), uint32_t(VALUE_REAL));

    RunFrame({0x20, 0x00});
    s = Input(0);
    EXPECT_EQ(Member(s, "a"), 1.0);
    EXPECT_EQ(Member(s, "a_pressed"), 0.0);
    RunFrame({0x00, 0x00});
    s = Input(0);
    EXPECT_EQ(Member(s, "a"), 0.0);
    EXPECT_EQ(Member(s, "a_released"), 1.0);

    Errors().clear();
    s = Input(1);
    EXPECT_TRUE(HasError("Input player_id 1 is out of range."));
    EXPECT_EQ(MemberCount(s), 0);
    Input(-1);
    EXPECT_TRUE(HasError("Input player_id -1 is out of range."));
}

// A label bound to several constants takes the first value (by constant) that is not 0.
TEST_F(RollbackInputTest, SharedLabelsMergeTheirInputs)
{
    Define({{"go", Array({Real(37), Real(65)})}});
    RollbackInput_SetPlayerCount(1);
    struct Case {
        uint8_t before, now;
        double go, pressed, released;
    };
    // Bit 0 is 37, bit 1 is 65.
    const Case cases[] = {{0, 2, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}, {1, 2, 1, 1, 1}, {3, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        RunFrame({c.before});
        RunFrame({c.now});
        RValue s = Input(0);
        EXPECT_EQ(Member(s, "go"), c.go) << int(c.before) << " " << int(c.now);
        EXPECT_EQ(Member(s, "go_pressed"), c.pressed) << int(c.before) << " " << int(c.now);
        EXPECT_EQ(Member(s, "go_released"), c.released) << int(c.before) << " " << int(c.now);
        EXPECT_EQ(MemberCount(s), 3);
    }
}

TEST_F(RollbackInputTest, FieldsDecodeInSinglePrecision)
{
    Define({{"lt", Real(32775)}, {"lx", Real(32785)}, {"rx", Real(40960)}, {"wx", Real(40962)}});
    RollbackInput_SetPlayerCount(1);
    struct Case {
        uint32_t trigger, axis, room, window;
        float lt, lx, rx, wx;
    };
    // Fields the sampler never writes (whole random bytes) still decode: 255 and 511.
    const Case cases[] = {{75, 250, 4294967286u, 16383, 0.3f, 0.0f, -10.0f, 16383.0f},
                          {250, 500, 7, 0, 1.0f, 1.0f, 7.0f, 0.0f},
                          {0, 0, 0, 1, 0.0f, -1.0f, 0.0f, 1.0f},
                          {255, 511, 0x80000000u, 2, 1.02f, 1.044f, -2147483648.0f, 2.0f}};
    for (const Case& c : cases) {
        InputBlock& b = RollbackInput_GetSyncedBlock();
        int32_t at = 0;
        for (const auto& [value, constant] :
             {std::pair{c.trigger, 32775}, {c.axis, 32785}, {c.room, 40960}, {c.window, 40962}}) {
            RollbackInput_WriteField(b, at, value, RollbackInput_FieldWidth(constant));
            at += RollbackInput_FieldWidth(constant);
        }
        RollbackInput_Distribute();
        RValue s = Input(0);
        for (const auto& [name, expected] : {std::pair{"lt", c.lt}, {"lx", c.lx}, {"rx", c.rx}, {"wx", c.wx}}) {
            const double got = Member(s, name);
            EXPECT_FLOAT_EQ(float(got), expected) << name << " " << c.axis;
            EXPECT_EQ(got, double(float(got))) << name << ": a single-precision value";
        }
        EXPECT_EQ(MemberCount(s), 4);
    }
}

TEST_F(RollbackInputTest, MockInputReadsTheLocalDevicesInSyncTests)
{
    Define({{"space", Real(32)}, {"a", Real(65)}, {"stick", Real(32785)}});
    RollbackInput_SetPlayerCount(2);
    CConsoleCapture console;
    RollbackInput_DefineMock(1, Struct({{"jump", Real(32)}, {"stick", Real(32785)}, {"wheel", Real(40964)}}));
    EXPECT_TRUE(console.Has("Pushing 'jump' with keycode '32' to mock input definition for player_id 1."));
    // Player 1's block: space and "a" down, the stick fully right. Locally the space bar goes down
    // and the wheel turns up, with no pad slot.
    RunFrame({0, 0, 0, 0});
    InputBlock& synced = RollbackInput_GetSyncedBlock();
    RollbackInput_WriteField(synced, 16, 1, 1);
    RollbackInput_WriteField(synced, 17, 1, 1);
    RollbackInput_WriteField(synced, 18, 500, 9);
    RollbackInput_Distribute();
    Gamepad_Shutdown();
    IO_OnKeyDown(32);
    IO_OnWheelUp();
    Poll();
    RValue s = Input(1, true);
    const RValue* jump = Get(s.obj, "jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(jump->val, 1.0);
    EXPECT_EQ(Member(s, "jump_pressed"), 1.0);
    EXPECT_EQ(Member(s, "jump_released"), 0.0);
    EXPECT_EQ(Get(s.obj, "space")->Kind(), uint32_t(VALUE_REAL));  // from the block
    EXPECT_EQ(Member(s, "space"), 1.0);
    EXPECT_EQ(Member(s, "a"), 1.0);
    EXPECT_EQ(Member(s, "stick"), 1.0) << "a pad entry with no pad slot leaves the block's value";
    EXPECT_EQ(Get(s.obj, "wheel")->Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Member(s, "wheel"), 1.0);
    EXPECT_EQ(Member(s, "wheel_pressed"), 0.0);
    EXPECT_EQ(Member(s, "wheel_released"), 0.0);
    EXPECT_EQ(MemberCount(s), 3 + 3 + 1 + 3 + 3);
    // With pad slots the stick is the device's own reading (no pad connected: 0).
    Gamepad_Init(false);
    Poll();
    EXPECT_EQ(Member(Input(1, true), "stick"), 0.0);
    // Outside sync tests, and for other players, the mock list is not read.
    EXPECT_EQ(Get(Input(1, false).obj, "jump"), nullptr);
    EXPECT_EQ(Get(Input(0, true).obj, "jump"), nullptr);

    // A refused mock definition keeps the player's list; a reset empties the table.
    Errors().clear();
    RollbackInput_DefineMock(1, Struct({{"jump", Text("space")}}));
    EXPECT_TRUE(HasError("Mock definition contains non-real value."));
    EXPECT_NE(Get(Input(1, true).obj, "jump"), nullptr);
    RollbackInput_DefineMock(2, nullptr);
    EXPECT_TRUE(HasError("Empty mock input definition for player_id 2."));
    RollbackInput_Reset();
    RollbackInput_SetPlayerCount(2);
    EXPECT_EQ(Get(Input(1, true).obj, "jump"), nullptr);
}

}  // namespace rollback_input_test
