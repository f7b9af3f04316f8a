// Rollback sessions: the checksum, the core's log switches and saved-frame ring, the single-player
// and sync-test backends (over a small counter game standing in for the runner), and the runner's
// listener saving and loading a state around the instance section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "multiplayer/RollbackGame.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/multiplayer/RollbackBackend.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackListener.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"

namespace rollback_session_test {

// Both sums start at 0xFFFF, which is why no bytes give 0xFFFFFFFF. An odd last byte counts as the
// low half of a word: "abc" is 0x6261 and 0x0063, so the first sum is 0x62C4, the second 0x6261 +
// 0x62C4 = 0xC525, and the result is 0xC52562C4.
TEST(RollbackChecksum, KnownValues)
{
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t sum;
    } cases[] = {{{0x01, 0x00}, 0x00010001u}, {{'a', 'b', 'c'}, 0xC52562C4u}, {{}, 0xFFFFFFFFu},
                 // 360 words of 0x7FFF take the second sum past the signed range: it wraps.
                 {[] {
                      std::vector<uint8_t> v;
                      // Each pair is the little-endian word 0x7FFF. The second sum reaches
                      // 2152857795, above the signed limit 2147483647. Wrapped, it stands 2^32
                      // lower, which is one less after folding modulo 65535: 0x8114 in the upper
                      // half where unsigned arithmetic gives 0x8115.
                      for (int i = 0; i < 360; ++i) v.insert(v.end(), {0xFF, 0x7F});
                      return v;
                  }(),
                  0x8114FF4Bu}};
    for (const auto& c : cases) EXPECT_EQ(Fletcher32Checksum(c.bytes.data(), int32_t(c.bytes.size())), c.sum);
    // Past one 360-word block the folding must keep the sums apart: a change anywhere shows.
    std::vector<uint8_t> big(4000, 0xFF);
    const uint32_t before = Fletcher32Checksum(big.data(), int32_t(big.size()));
    // Byte 3001 is the high half of word 1500, which turns from 0xFFFF into 0x7FFF. With blocks of
    // 360 words that lies in the fifth block, so the change has to survive several foldings.
    big[3001] = 0x7F;
    EXPECT_NE(Fletcher32Checksum(big.data(), int32_t(big.size())), before);
}

TEST(RollbackLog, EnvFlagValues)
{
    // The cases fix the parsing: a leading number other than zero is on, even after a space or
    // with text behind it, and so is "TRUE" in capitals. Zero, other words and the empty string
    // are off.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"TRUE", true}, {" -3x", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        setenv("vxl_test_flag", c.value, 1);
        EXPECT_EQ(Rollback_EnvFlag("vxl_test_flag"), c.on) << c.value;
    }
    // An unset variable has to read as off, like an empty one. Removing it also keeps the flag out
    // of the environment of later tests in this process.
    unsetenv("vxl_test_flag");
    EXPECT_FALSE(Rollback_EnvFlag("vxl_test_flag"));
}

// A game of one counter: its state is the counter's 4 bytes; a frame adds the synced input byte of
// every player, plus (when unstable) a value that changes between runs of the same frame.
struct CounterGame : SessionListener {
    // The one field that SaveState and LoadState copy. Everything else here survives a load
    // unchanged.
    int32_t counter = 0;
    // Left out of the saved state on purpose: a load does not turn it back, so running a frame
    // again adds a different amount.
    int32_t extra = 0;
    bool unstable = false;
    // Counts of real calls. Since a load does not restore them, frames includes the re-simulated
    // ones, and the tests compare these totals with the number of frames they asked for.
    int32_t saves = 0, loads = 0, logs = 0, compares = 0, frames = 0;
    std::vector<RollbackEvent> events;
    // Not owned. It must point to the backend under test before the first Step, which uses it
    // without a check.
    Backend* backend = nullptr;
    // Must match the player count given to the backend: Step asks for one input byte per player
    // and adds up that many.
    int32_t players = 1;

    bool SaveState(uint8_t** state, int32_t* size, int32_t** ids, int32_t* idsSize) override
    {
        // The block comes from malloc because it is handed to the caller and goes back through
        // FreeBuffer, which calls free. A null id list of size 0 says that there are no instances
        // to name.
        ++saves;
        *state = static_cast<uint8_t*>(malloc(4));
        std::memcpy(*state, &counter, 4);
        *size = 4;
        *ids = nullptr;
        *idsSize = 0;
        return true;
    }
    bool LoadState(const uint8_t* state, int32_t, const int32_t*, int32_t) override
    {
        // Reads 4 bytes whatever size is passed, which fits because SaveState writes exactly 4.
        ++loads;
        std::memcpy(&counter, state, 4);
        return true;
    }
    bool CompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool DecompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool LogState(const char*, const uint8_t*, int32_t) override { return ++logs, false; }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return ++compares, true; }
    void* AllocBuffer(int32_t size) override { return malloc(size_t(size)); }
    void FreeBuffer(void* block) override { free(block); }
    // Re-simulation goes through the same Step as a normal frame, so both read their input from
    // the backend and both count in frames.
    bool AdvanceFrame() override { return Step(); }
    bool OnEvent(const RollbackEvent& e) override { return events.push_back(e), true; }
    bool AvatarSpritesReady() override { return true; }

    bool Step()
    {
        uint8_t in[4 * kRollbackMaxPlayers] = {};
        int32_t flags = -1;
        // When the backend refuses the input, the frame does not happen: counter and frames stay
        // as they were and the backend is not advanced.
        if (backend->SyncInput(in, players, &flags) != 0) return false;
        for (int32_t p = 0; p < players; ++p) counter += in[p];
        // extra grows on each run, 1, 2, 3 and so on, so two runs of one frame from the same saved
        // counter cannot agree.
        if (unstable) counter += ++extra;
        ++frames;
        // Called last, so whatever the backend saves or compares from here on already contains
        // this frame's result.
        backend->AdvanceFrame();
        return true;
    }
};

TEST(RollbackBackends, SinglePlayerPassesInputAndCountsFrames)
{
    CounterGame game;
    SinglePlayerBackend b(&game, false, false);
    game.backend = &b;
    int32_t handle = -1;
    // Player numbers start at 1 and handles at 0: with one player, number 2 is out of range and
    // number 1 becomes handle 0.
    EXPECT_EQ(b.AddPlayer({0, 2}, &handle), kRollbackPlayerOutOfRange);
    EXPECT_EQ(b.AddPlayer({0, 1}, &handle), kRollbackOk);
    EXPECT_EQ(handle, 0);
    const uint8_t one = 1, two = 2;
    // Input is refused until a Poll has brought the session to running, and the confirmed frame
    // stays at -1 until then.
    EXPECT_EQ(b.AddLocalInput(0, &one, 1), kRollbackNotRunning);
    EXPECT_EQ(b.GetConfirmedFrame(), -1);
    b.Poll();
    // The second Poll must not announce the start again.
    b.Poll();
    ASSERT_EQ(game.events.size(), 1u) << "one Running event";
    EXPECT_EQ(game.events[0].code, kEventRunning);
    EXPECT_EQ(b.AddLocalInput(0, &one, 1), kRollbackOk);
    EXPECT_EQ(b.AddLocalInput(0, &two, 1), kRollbackOk);
    game.Step();
    EXPECT_EQ(game.counter, 3) << "inputs of one frame are ORed";
    game.Step();
    EXPECT_EQ(game.counter, 3) << "the field is cleared after each frame";
    // Two frames have run, numbered 0 and 1, so the last confirmed one is 1. No state was saved or
    // loaded for them, as this backend does not roll back.
    EXPECT_EQ(b.GetConfirmedFrame(), 1);
    EXPECT_EQ(game.saves + game.loads, 0);
    EXPECT_EQ(b.SetRandomInput(true), kRollbackUnsupported);
}

TEST(RollbackBackends, StartAndPreferenceRules)
{
    CounterGame game;
    // With both switches on, unlike in the test before, Poll does not start the game by itself and
    // StartGame waits for the preferences.
    SinglePlayerBackend b(&game, true, true);
    std::vector<uint8_t> prefs(801, 7);
    EXPECT_EQ(b.StartGame(), kRollbackInvalidRequest) << "preferences not yet set";
    // 800 bytes is the largest size accepted. The refused call leaves no event behind, as the
    // count of one after the next call shows.
    EXPECT_EQ(b.SetLocalPlayerPrefs(prefs.data(), 801), kRollbackPayloadTooLarge);
    EXPECT_EQ(b.SetLocalPlayerPrefs(prefs.data(), 800), kRollbackOk);
    // The event arrives during SetLocalPlayerPrefs itself, with no Poll in between, and its second
    // value is the length of the data.
    ASSERT_EQ(game.events.size(), 1u);
    EXPECT_EQ(game.events[0].code, kEventPlayerPrefs);
    EXPECT_EQ(game.events[0].Int(1), 800);
    b.Poll();
    EXPECT_EQ(game.events.size(), 1u) << "manual start: not running before StartGame";
    EXPECT_EQ(b.StartGame(), kRollbackOk);
    b.Poll();
    EXPECT_EQ(game.events.back().code, kEventRunning);
    EXPECT_EQ(b.SetLocalPlayerPrefs(prefs.data(), 4), kRollbackInvalidRequest) << "only before running";

    // A long chat text arrives cut to 128 characters, still terminated by the payload's zeros.
    std::string text(300, 'x');
    b.Chat(text.c_str(), -1);
    // The text starts at byte 8 of the payload, behind two 4-byte values, the sender and the
    // receiver; a receiver of -1 means everyone.
    const char* got = reinterpret_cast<const char*>(game.events.back().payload + 8);
    EXPECT_EQ(std::string(got), std::string(size_t(kRollbackChatChars), 'x'));
}

TEST(RollbackBackends, SessionWithoutBackend)
{
    RollbackSession s;
    int32_t h = 0;
    uint8_t in[4] = {};
    // Without a backend each call answers with its own error code, and the confirmed frame reads
    // -1, the same value as before a first frame.
    EXPECT_EQ(s.Poll(), kRollbackNoBackend);
    EXPECT_EQ(s.AddPlayer({0, 1}, &h), kRollbackNoBackend);
    EXPECT_EQ(s.SyncInput(in, 4, &h), kRollbackNoBackend);
    EXPECT_EQ(s.GetConfirmedFrame(), -1);
    CounterGame game;
    EXPECT_EQ(s.StartSyncTest(&game, "g", 2, 1, false, false), 0);
    EXPECT_EQ(s.StartSinglePlayer(&game, false, false), 0) << "replaces (and deletes) the sync test";
    // Unsupported is the single-player backend's answer, so the call has reached the new backend;
    // an empty session would have answered kRollbackNoBackend.
    EXPECT_EQ(s.SetRandomInput(true), kRollbackUnsupported);
}

// Runs a sync test of the counter game for `frames` frames with local input 1 each frame.
void RunSyncTest(CounterGame& game, SyncTestBackend& b, int32_t frames)
{
    // The pointer is set before Poll, because the backend may call back into the game as soon as
    // it is polled. Calling this helper again with the same backend goes on with the running
    // session.
    game.backend = &b;
    b.Poll();
    for (int32_t f = 0; f < frames; ++f) {
        const uint8_t one = 1;
        // A failed ASSERT here leaves this helper, not the test that called it; the test goes on
        // with fewer frames and its own checks then fail too.
        ASSERT_EQ(b.AddLocalInput(0, &one, 1), kRollbackOk);
        game.Step();
    }
}

TEST(RollbackBackends, SyncTestResimulatesEveryFrame)
{
    CounterGame game;
    // The same count as the backend's 4 players, each with 1 byte of input.
    game.players = 4;
    SyncTestBackend b(&game, "g", 4, 1, false, false);
    int32_t h = -1;
    EXPECT_EQ(b.AddPlayer({0, 5}, &h), kRollbackPlayerOutOfRange);
    EXPECT_EQ(b.AddPlayer({0, 4}, &h), kRollbackOk);
    EXPECT_EQ(h, 3);
    // A fixed seed, so that whatever draws from rand repeats from run to run.
    srand(7);
    testing::internal::CaptureStderr();
    RunSyncTest(game, b, 300);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "") << "a deterministic game never mismatches, random input included";
    // The loop steps 300 times; the other 299 steps come from the backend through AdvanceFrame,
    // one after each load.
    EXPECT_EQ(game.frames, 300 + 299) << "every frame after the first runs twice";
    EXPECT_EQ(game.loads, 299);
    EXPECT_EQ(b.GetConfirmedFrame(), 299);
    // The local player alone adds exactly 300. The second runs add nothing on top, because each
    // starts from a loaded counter.
    EXPECT_GT(game.counter, 300) << "players 1 to 3 got random input";
}

TEST(RollbackBackends, SyncTestReportsMismatchAndGoesOn)
{
    CounterGame game;
    game.unstable = true;
    SyncTestBackend b(&game, "g", 1, 1, false, false);
    testing::internal::CaptureStderr();
    // Frame 0 takes the counter to 2 (input 1, extra 1). The next frame adds 1 + 2 and gives 5;
    // its second run starts from 2 again, adds 1 + 3 and gives 6, so the checksum of the state
    // numbered 2 differs.
    RunSyncTest(game, b, 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Checksum for frame 2 does not match saved ("), std::string::npos) << err;
    // Three frames make two re-simulations, since the first frame runs once. Both mismatch, and
    // each logs the saved and the new state and compares them once: 4 dumps, 2 comparisons, 3 + 2
    // frames.
    EXPECT_EQ(game.logs, 4) << "both dumps per mismatching frame";
    EXPECT_EQ(game.compares, 2);
    EXPECT_EQ(game.frames, 5) << "the run goes on after a mismatch";
}

TEST(RollbackBackends, SyncOnFrameSkipsTwoFrames)
{
    CounterGame game;
    SyncTestBackend b(&game, "g", 1, 1, false, false);
    RunSyncTest(game, b, 3);
    // Taken after frames 0 to 2, so that the checks below measure only what happens after
    // SyncOnFrame.
    const int32_t loads = game.loads;
    b.SyncOnFrame(true);
    RunSyncTest(game, b, 2);
    EXPECT_EQ(game.loads, loads) << "the frame of a room change and the next are not re-simulated";
    // Frames 3 and 4 ran once each; with frame 5 the re-simulation is back and brings one more
    // load.
    RunSyncTest(game, b, 1);
    EXPECT_EQ(game.loads, loads + 1);
}

// Saved frames live in a ring, so 22 further frames reuse the slot of frame 0. LoadFrame checks
// that the slot still holds the frame asked for and otherwise ends the process with code 1, so
// this needs a child process.
TEST(RollbackSyncDeathTest, LoadOfOverwrittenFrameAsserts)
{
    // The _exit(0) is reached only if the load goes through, and that code fails the test.
    EXPECT_EXIT(
        {
            CounterGame game;
            Sync sync;
            sync.Init(&game, 8, 0, 0);
            sync.SaveCurrentFrame();
            for (int f = 1; f <= 22; ++f) sync.IncrementFrame();
            sync.LoadFrame(0);
            _exit(0);
        },
        testing::ExitedWithCode(1), "state->frame == frame");
}

// The log goes to standard output, while a death test matches standard error, hence the dup2. The
// flush is needed because _exit does not write out buffered output. Code 3 shows that the child
// got to its end. The size of 4 is the counter's.
TEST(RollbackLogDeathTest, SavePrintsElapsedPrefixLine)
{
    // The switches are read once per process: a child process sees them fresh.
    EXPECT_EXIT(
        {
            setenv("ggpo_log", "1", 1);
            unsetenv("ggpo_log_file");
            CounterGame game;
            game.counter = 0x01020304;
            Sync sync;
            sync.Init(&game, 8, 0, 0);
            dup2(2, 1);  // the log's standard output, where the death test reads
            sync.SaveCurrentFrame();
            fflush(stdout);
            _exit(3);
        },
        testing::ExitedWithCode(3), "^[0-9]+\\.[0-9][0-9][0-9] : === Saved frame info 0 \\(size: 4  checksum: [0-9a-f]{8}\\)\\.\n$");
}

// ---- the runner's listener ----

using rollback_game::RollbackGame;

TEST_F(RollbackGame, ListenerStateRoundTripsHeaderInstancesAndTrailer)
{
    RollbackInput_SetPlayerCount(1);
    Rollback::VXSessionListener* l = Rollback_GetSessionListener();
    // A value other than the default, so that finding 5 in the first 8 bytes proves the frame was
    // written there.
    Rollback_GetState().currentFrame = 5;
    Random_SetSeed(42);
    uint8_t* state = nullptr;
    int32_t size = 0, idsSize = 0;
    int32_t* ids = nullptr;
    ASSERT_TRUE(l->SaveState(&state, &size, &ids, &idsSize));
    const int32_t p = RollbackInput_GetPreviousBlock().GetSize();
    uint64_t frame = 0;
    std::memcpy(&frame, state, 8);
    EXPECT_EQ(frame, 5u);
    // Read after the save, so the comparison also shows that saving does not advance the random
    // generator.
    RandomState saved{};
    Random_GetState(&saved);
    EXPECT_EQ(std::memcmp(state + size - 72, &saved, 72), 0) << "ends with the random state";

    // Change the game, then load: frame, instance and random state come back.
    CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    first->x = 999;
    Random_SetSeed(7);
    Rollback_GetState().currentFrame = 9;
    // With the id list the instances are loaded in place: the pointer first stays valid and its x
    // returns from 999 to 10. A load without the list makes them anew.
    ASSERT_TRUE(l->LoadState(state, size, ids, idsSize));
    EXPECT_EQ(Rollback_GetState().currentFrame, 5);
    EXPECT_EQ(first->x, 10);
    RandomState loaded{};
    Random_GetState(&loaded);
    EXPECT_EQ(std::memcmp(&loaded, &saved, 72), 0);
    // A truncated state is refused, never overread.
    EXPECT_FALSE(l->LoadState(state, 10, ids, idsSize));
    EXPECT_FALSE(l->LoadState(state, size - 1 - p, ids, idsSize));
    l->FreeBuffer(state);
    l->FreeBuffer(ids);
    // The session state is global, so the frame goes back to 0 for the tests that follow.
    Rollback_GetState().currentFrame = 0;
}

// ---- session events on the fixture game ----

// The rollback_event_param struct's member as text ("<none>" when absent).
std::string ParamMember(const char* name)
{
    RValue out;
    // Read through the built-in variable, the way a script gets at it, rather than from the
    // listener's own data.
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("rollback_event_param"), 0, &out);
    KZObjectBase* o = RValue_ToObject(&out);
    RValue* m = o ? rollback_game::Get(o, name) : nullptr;
    if (!m) return "<none>";
    // Numbers lose their fraction and print as integers, so a real 3.0 becomes "3" and compares
    // directly with the expected text.
    return RValue_Kind(m) == VALUE_STRING ? RValue_StringOrEmpty(m) : std::to_string(int64_t(RValue_AsReal(m)));
}

// The values fill the payload in 4-byte slots from the front, and the text is copied to byte at
// with its terminator. The offset must lie behind the values, or the text overwrites them: two
// values need at = 8.
RollbackEvent Event(int32_t code, std::initializer_list<int32_t> ints, const char* text = nullptr, size_t at = 0)
{
    RollbackEvent e;
    e.code = code;
    int32_t k = 0;
    for (int32_t v : ints) e.SetInt(k++, v);
    if (text) std::memcpy(e.payload + at, text, std::strlen(text) + 1);
    return e;
}

class RollbackListenerEvents : public RollbackGame {
protected:
    // Session state, event parameter and inputs are global and would carry over into the next
    // test. The base fixture cleans up last.
    void TearDown() override
    {
        Rollback_GetState() = RollbackSessionState();
        Rollback_SetEventParam(nullptr);
        RollbackInput_Reset();
        RollbackGame::TearDown();
    }
};

TEST_F(RollbackListenerEvents, EventLines)
{
    CConsoleCapture console;
    Rollback::VXSessionListener* l = Rollback_GetSessionListener();
    RollbackEvent e;
    e.code = kEventSynchronizingWithPlayer;
    // Player 2, step 1 of 4, which prints as 25%.
    e.SetInt(0, 2), e.SetInt(1, 1), e.SetInt(2, 4);
    l->OnEvent(e);
    // Step 2 prints nothing: the expected text holds the line of the first step alone.
    e.SetInt(1, 2);
    l->OnEvent(e);
    e.code = kEventChatMessage;
    e.SetInt(0, 1), e.SetInt(1, -1);
    std::strcpy(reinterpret_cast<char*>(e.payload + 8), "hi");
    l->OnEvent(e);
    EXPECT_EQ(console.Get(),
              "Synchronizing with player 2, progress: 25%\n"
              "Received chat message from player 1 to everyone: \"hi\".\n");

    // A dump of 33 bytes: one line of 32, a second of one.
    std::vector<uint8_t> bytes(33, 0xAB);
    CConsoleCapture dump;
    l->LogState("x", bytes.data(), 33);
    std::string line32;
    // Each byte prints as two lower-case hex digits and a space, so a full line keeps its trailing
    // space.
    for (int i = 0; i < 32; ++i) line32 += "ab ";
    EXPECT_NE(dump.Get().find(line32 + "\nab \n--------------------------\n"), std::string::npos) << dump.Get();
}

// Each event but Running and TimeSync runs the rollback event on every instance with its code and
// a struct of its values; the console line comes first.
TEST_F(RollbackListenerEvents, EventsReachScriptsWithTheirMembers)
{
    struct Case {
        RollbackEvent event;
        const char* line;
        std::vector<std::pair<const char*, const char*>> members;
    };
    const Case cases[] = {
        {Event(kEventConnectedToPlayer, {3}), "Connected to player 3.\n", {{"player_id", "3"}}},
        {Event(kEventSynchronizingWithPlayer, {1, 2, 4}), "", {{"player_id", "1"}, {"count", "2"}, {"total", "4"}}},
        {Event(kEventSynchronizedWithPlayer, {2}), "Synchronized with player 2.\n", {{"player_id", "2"}}},
        {Event(kEventConnectionInterrupted, {1, 500}), "Connection to player 1 interrupted, timeout: 500\n",
         {{"player_id", "1"}, {"timeout", "500"}}},
        {Event(kEventConnectionResumed, {1}), "Connection to player 1 resumed.\n", {{"player_id", "1"}}},
        {Event(kEventChatMessage, {0, 2}, "gg", 8), "Received chat message from player 0 to 2: \"gg\".\n",
         {{"message", "gg"}, {"from", "0"}, {"to", "2"}}},
        {Event(kEventGameInfo, {1, 4, -1}), "Server says you are player 1 of total 4 players.\n",
         {{"player_id", "1"}, {"num_players", "4"}}},
        {Event(kEventGameFull, {}), "Game is full!\n", {{"player_id", "<none>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.code);
        // The event list keeps growing, so it is emptied for each case; otherwise the earlier
        // cases' entries would fail the comparison.
        rollback_game::Events().clear();
        CConsoleCapture console;
        EXPECT_TRUE(Rollback_GetSessionListener()->OnEvent(c.event));
        EXPECT_EQ(console.Get(), c.line);
        EXPECT_EQ(Rollback_GetState().eventId, c.event.code);
        EXPECT_EQ(rollback_game::Events(), (std::vector<std::string>{"rollback 100001", "rollback 100002"}));
        for (const auto& [name, value] : c.members) EXPECT_EQ(ParamMember(name), value) << name;
    }
    // Running and time sync stay inside the runner.
    rollback_game::Events().clear();
    // Cleared first, so that a code written by either of the next two events would show.
    Rollback_GetState().eventId = 0;
    Rollback_GetSessionListener()->OnEvent(Event(kEventRunning, {}));
    Rollback_GetSessionListener()->OnEvent(Event(kEventTimeSync, {3}));
    EXPECT_TRUE(rollback_game::Events().empty());
    EXPECT_EQ(Rollback_GetState().eventId, 0);
}

TEST_F(RollbackListenerEvents, GameInfoJoinsLateAndEndingEventsStopTheSession)
{
    RollbackSessionState& s = Rollback_GetState();
    // The seed has to be in place before the event, because game info seeds the random generator
    // from it.
    s.randomSeed = 1234;
    // Player 2 of 3, joining at frame 40: the third value becomes the current frame and marks the
    // late join.
    Rollback_GetSessionListener()->OnEvent(Event(kEventGameInfo, {2, 3, 40}));
    EXPECT_TRUE(s.connected);
    EXPECT_TRUE(s.lateJoin);
    EXPECT_EQ(s.currentFrame, 40);
    EXPECT_EQ(s.localPlayerId, 2);
    EXPECT_EQ(s.playerCount, 3);
    EXPECT_EQ(RollbackInput_GetPlayerCount(), 3);
    EXPECT_EQ(Random_GetSeed(), 1234u);

    // The protocol text starts after one byte; a text filling the payload stays bounded.
    CConsoleCapture console;
    // Set by hand, so that the event has something to switch off.
    s.running = true;
    Rollback_GetSessionListener()->OnEvent(Event(kEventProtocolVersionUnsupported, {}, "v9 needed", 1));
    EXPECT_EQ(console.Get(), "Unsupported protocol version. Error: v9 needed\n");
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.running);
    RollbackEvent full;
    full.code = kEventGameEnded;
    // No terminator anywhere in the payload, so the reader has to stop at the payload's end.
    std::memset(full.payload, 'x', sizeof full.payload);
    Rollback_SetActive(true);
    CConsoleCapture ended;
    Rollback_GetSessionListener()->OnEvent(full);
    EXPECT_EQ(ended.Get(), "The game has ended. Error: " + std::string(sizeof full.payload, 'x') + "\n");
    EXPECT_FALSE(s.active);
    EXPECT_EQ(Collision_World().TreeExcluded(), 0u);  // managed instances back in the trees
}

// A disconnected player's object is destroyed (its destroy event runs); an entry of -1 destroys
// nothing; both entries go.
TEST_F(RollbackListenerEvents, DisconnectDestroysThePlayersObject)
{
    RollbackSessionState& s = Rollback_GetState();
    // Maps each player to the id of its instance; -1 stands for a player without one.
    s.players = {{0, 100002}, {1, -1}};
    Rollback_GetSessionListener()->OnEvent(Event(kEventDisconnectedFromPlayer, {1}));
    // Player 1 had no instance, so its leaving must not touch the one of player 0.
    EXPECT_EQ(Instance_FindById(100002)->instFlags & kInstDestroyed, 0u);
    Rollback_GetSessionListener()->OnEvent(Event(kEventDisconnectedFromPlayer, {0}));
    EXPECT_TRUE(s.players.empty());
    const std::vector<std::string>& events = rollback_game::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "destroy 100002"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "destroy 100001"), events.end());
}

TEST_F(RollbackListenerEvents, PlayerJoinedMakesItsObjectOnThePlayerLayer)
{
    RollbackSessionState& s = Rollback_GetState();
    s.playerObject = rollback_game::kOther;
    s.playerCount = 1;
    Rollback_GetSessionListener()->OnEvent(Event(kEventPlayerJoined, {0}));
    // The first join finds no layer named "instances": it reports an error and leaves no entry for
    // the player, so the same event can succeed once the layer exists.
    EXPECT_TRUE(builtin_call::HasError("Could not get the layer to create players."));
    EXPECT_EQ(s.players.count(0), 0u);
    builtin_call::Call("layer_create", {0, "instances"});
    CConsoleCapture console;
    Rollback_GetSessionListener()->OnEvent(Event(kEventPlayerJoined, {0}));
    // Compares the beginning only; further console output may follow the line.
    EXPECT_EQ(console.Get().rfind("Player 0 joined the game.\n", 0), 0u) << console.Get();
    ASSERT_EQ(s.players.count(0), 1u);
    CInstance* player = Instance_FindById(s.players[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object_index, rollback_game::kOther);
}

// A full load (no id list) goes back to the state's room and rebuilds its managed instances anew.
TEST_F(RollbackListenerEvents, FullLoadSwitchesRoomAndRebuildsManagedInstances)
{
    RollbackInput_SetPlayerCount(1);
    Rollback::VXSessionListener* l = Rollback_GetSessionListener();
    uint8_t* state = nullptr;
    int32_t size = 0, idsSize = 0;
    int32_t* ids = nullptr;
    ASSERT_TRUE(l->SaveState(&state, &size, &ids, &idsSize));
    // Leaves the saved room, so that the load has to switch back by itself.
    Room_GotoImmediately(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    CConsoleCapture console;
    ASSERT_TRUE(l->LoadState(state, size, nullptr, 0));
    EXPECT_NE(console.Get().find("Room switch from rm_other to rm_play\n"), std::string::npos);
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 0);
    std::vector<std::pair<int32_t, float>> managed;
    int32_t plain = 0;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
        // Destroyed instances can still be linked in the list, so they are passed over before
        // counting.
        if (i->instFlags & kInstDestroyed) continue;
        if (i->instFlags & kInstManaged) managed.push_back({i->object_index, i->x});
        else ++plain;
    }
    EXPECT_EQ(managed, (std::vector<std::pair<int32_t, float>>{{0, 10}, {0, 30}, {1, 50}}));
    EXPECT_EQ(plain, 1) << "the room's own unmanaged instance";
    EXPECT_EQ(Instance_FindById(100001), nullptr) << "the room's start made it; the load made the managed ones anew";
    // A state naming a room that does not exist is refused.
    int32_t bad = 99;
    // The room number sits in bytes 8 to 11, right behind the frame.
    std::memcpy(state + 8, &bad, 4);
    EXPECT_FALSE(l->LoadState(state, size, nullptr, 0));
    l->FreeBuffer(state);
    l->FreeBuffer(ids);
}

TEST_F(RollbackListenerEvents, AvatarSpritesReadyNeedsEveryPlayersSprite)
{
    RollbackSessionState& s = Rollback_GetState();
    s.players = {{0, -1}};
    EXPECT_FALSE(Rollback_GetSessionListener()->AvatarSpritesReady()) << "no info record";
    s.playerInfo[0].avatarSprite = -1;
    EXPECT_FALSE(Rollback_GetSessionListener()->AvatarSpritesReady()) << "no sprite";
    // The sprite is still missing, but once the game runs the answer is yes regardless.
    s.running = true;
    EXPECT_TRUE(Rollback_GetSessionListener()->AvatarSpritesReady());
}

// ---- the state diff ----

std::vector<uint8_t> SaveNow()
{
    uint8_t* state = nullptr;
    int32_t size = 0, idsSize = 0;
    int32_t* ids = nullptr;
    EXPECT_TRUE(Rollback_GetSessionListener()->SaveState(&state, &size, &ids, &idsSize));
    // Copies the bytes, so that callers can change and compare them after the buffers are
    // released. A failed save gives an empty vector.
    std::vector<uint8_t> out(state, state + size);
    KZ_FREE(state);
    KZ_FREE(ids);
    return out;
}

std::string DiffOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    CConsoleCapture console;
    Rollback_GetSessionListener()->CompareStates(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
    return console.Get();
}

TEST_F(RollbackListenerEvents, DiffReportsWhereTwoStatesPart)
{
    RollbackInput_SetPlayerCount(1);
    CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    RValue tenth = rollback_game::Real(0.1), text = rollback_game::Text("seven");
    first->AddValue("hp", &tenth, 0);
    const std::vector<uint8_t> base = SaveNow();
    const std::string size = std::to_string(base.size());
    // For equal states the position printed is the size, one past the last byte.
    EXPECT_EQ(DiffOf(base, base), "============= Diff =============\nDiff at byte position " + size +
                                      "\n=========== End Diff ===========\n");

    // Only the trailer differs (the random state): the byte position says where, nothing else.
    std::vector<uint8_t> trailer = base;
    trailer.back() ^= 1;
    EXPECT_EQ(DiffOf(base, trailer), "============= Diff =============\nDiff at byte position " +
                                         std::to_string(base.size() - 1) + "\n=========== End Diff ===========\n");

    // Reals equal in single precision are equal; an alarm names no number; a kind change prints the
    // kind line only.
    RValue close = rollback_game::Real(0.1 + 1e-12);
    first->AddValue("hp", &close, 0);
    EXPECT_EQ(DiffOf(base, SaveNow()).find("Instance"), std::string::npos);
    first->x = 11;
    first->alarm[3] = 5;
    // The real becomes a string, so the line shows the kinds 0 and 1 and no values.
    first->AddValue("hp", &text, 0);
    const std::string out = DiffOf(base, SaveNow());
    EXPECT_NE(out.find("Instance 0 (obj_managed) diff in i_x: 10.000000 11.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Instance 0 (obj_managed) diff in timer[]: -1 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Instance 0 (obj_managed) diff in kind of rvalues of varMap.hp: 0 1\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Instance 1"), std::string::npos) << out;

    // A different number of instances: the count line and no instance line.
    builtin_call::Call("instance_create_depth", {0, 0, 0, rollback_game::kOther});
    // The first instance still differs from base in x, alarm and hp, yet with 3 against 4
    // instances none of them is compared.
    const std::string counts = DiffOf(base, SaveNow());
    EXPECT_NE(counts.find("Diff in number of instances: 3 != 4\n"), std::string::npos) << counts;
    EXPECT_EQ(counts.find("Instance "), std::string::npos) << counts;
}

// The lines of a text, sorted.
std::multiset<std::string> Lines(const std::string& text)
{
    // A multiset ignores the order but keeps repeats, so a line printed twice by mistake still
    // fails the comparison.
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// The diff's lines for the header, a kind change from int32 to real, a struct held by two variables
// and holding itself, and an instance held as a value, each line exactly as printed.
TEST_F(RollbackListenerEvents, DiffFollowsSharedStructsAndInstancesHeldAsValues)
{
    using rollback_game::Object;
    using rollback_game::Real;
    RollbackInput_SetPlayerCount(1);
    CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    const std::string head = "============= Diff =============\n";
    const std::string tail = "=========== End Diff ===========\n";
    const std::string i0 = "Instance 0 (obj_managed) diff in ";

    // A shared struct that holds itself: its member is compared once, under the first of the two
    // paths the walk meets (the variable maps' order); the self reference ends there.
    KZObjectBase* shared = rollback_game::Struct({{"n", Real(1)}});
    RValue held = Object(shared);
    shared->AddValue("self", &held, 0);
    first->AddValue("held_once", &held, 0);
    first->AddValue("held_twice", &held, 0);
    // Built by hand, because Real makes a value of the real kind. Value 7 stays the same in both
    // states; in the expected "7 0" the 7 is the number of the int32 kind.
    RValue whole{};
    whole.v32 = 7;
    whole.kind = VALUE_INT32;
    first->AddValue("hp", &whole, 0);
    const std::vector<uint8_t> base = SaveNow();
    RValue two = Real(2), real = Real(7);
    // One change to the shared struct, visible through both variables, must still give a single
    // line.
    shared->AddValue("n", &two, 0);
    first->AddValue("hp", &real, 0);
    // Changes the lowest byte of the frame, the first byte of the state, hence the difference at
    // position 0.
    Rollback_GetState().currentFrame = 5;
    const std::vector<uint8_t> again = SaveNow();
    Rollback_GetState().currentFrame = 0;
    const std::string out = DiffOf(base, again);
    // Which variable the walk meets first depends on the map's order, so the expected path is
    // taken from the output.
    const char* path = out.find("varMap.held_once.") != std::string::npos ? "varMap.held_once" : "varMap.held_twice";
    // The first byte that differs is the frame's; the instance lines follow the variables' order.
    EXPECT_EQ(Lines(out), Lines(head + "Diff at byte position 0\n" + "Diff in current frame: base: 0 rollback: 5\n" +
                                "Diff in state len: base: " + std::to_string(base.size()) +
                                " rollback: " + std::to_string(again.size()) + "\n" + i0 + path +
                                ".varMap.n: 1.000000 2.000000\n" + i0 + "kind of rvalues of varMap.hp: 7 0\n" + tail));
    // The comparison of sorted lines says nothing about order, so the header's place at the top is
    // checked here.
    EXPECT_EQ(out.rfind(head + "Diff at byte position 0\nDiff in current frame: base: 0 rollback: 5\n", 0), 0u) << out;

    // An instance held as a value is found live by id in both states: its variables are one
    // record met twice, each printing the graph-structure line with 0 and 1.
    CInstance* plain = Instance_FindById(100004);
    ASSERT_NE(plain, nullptr);
    RValue one = Real(1);
    plain->AddValue("u", &one, 0);
    plain->AddValue("v", &one, 0);
    RValue target = Object(plain);
    Instance_FindById(100002)->AddValue("target", &target, 0);
    const std::vector<uint8_t> same = SaveNow();
    const std::string graph = "Instance 1 (obj_managed) diff in graph structure: orig instance seen: 0 rollback instance seens: 1\n";
    // The state is compared with itself, so the byte position is its size; the two graph lines,
    // one each for u and v, come all the same.
    EXPECT_EQ(DiffOf(same, same),
              head + "Diff at byte position " + std::to_string(same.size()) + "\n" + graph + graph + tail);
}

}  // namespace rollback_session_test
