/*
 * Runs rollback sessions on one machine, reporting to the game through a listener. The session
 * object owns one backend at a time and passes its calls on to it, answering with an error code
 * while there is none. Both backends share the rules for starting, chat and player preferences,
 * and refuse input until a poll has announced that the game runs. In each frame the game adds
 * local input, fetches the combined input with SyncInput, steps itself and then calls
 * AdvanceFrame. The single-player backend merely collects input, while the sync test plays frames
 * a second time from saved state and compares checksums.
 */
#include "runner/multiplayer/RollbackBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/system/Process.h"

// The index counts 4-byte words from the start of the payload and is not range-checked. Copying
// the bytes avoids any demand on their alignment.
int32_t RollbackEvent::Int(int32_t index) const
{
    int32_t v;
    std::memcpy(&v, payload + 4 * index, 4);
    return v;
}

void RollbackEvent::SetInt(int32_t index, int32_t value) { std::memcpy(payload + 4 * index, &value, 4); }

namespace {
// Stops in a debugger when one traces the process; otherwise the report stands and the run goes on.
void BreakIfTraced()
{
    if (Process_DebuggerAttached()) Process_BreakIntoDebugger();
}
}  // namespace

// ---- shared local rules ----

LocalBackend::LocalBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs)
    : m_listener(listener), m_manualStart(manualStart), m_usePlayerPrefs(usePlayerPrefs)
{
}

// Announces the running game once. Without manual start or player preferences the first poll does
// it; otherwise it waits for a successful StartGame. The flag is set after the event, so input
// added from inside that event is still refused.
int32_t LocalBackend::Poll()
{
    if (!m_running && ((!m_manualStart && !m_usePlayerPrefs) || m_started)) {
        RollbackEvent event;
        event.code = kEventRunning;
        m_listener->OnEvent(event);
        m_running = true;
    }
    return kRollbackOk;
}

int32_t LocalBackend::StartGame()
{
    // With player preferences in use, AnnouncePrefs must have succeeded first.
    if (m_usePlayerPrefs && !m_prefsSet) return kRollbackInvalidRequest;
    m_started = true;
    return kRollbackOk;
}

// The message goes straight back to this game's own listener. The payload holds a fixed 0, the
// recipient, and the text from byte 8; a null text is sent as an empty one.
int32_t LocalBackend::Chat(const char* text, int32_t recipient)
{
    RollbackEvent event;
    event.code = kEventChatMessage;
    event.SetInt(0, 0);
    event.SetInt(1, recipient);
    // At most 128 characters; the zero-filled payload behind them still ends the text.
    static_assert(8 + kRollbackChatChars < sizeof(RollbackEvent::payload), "room for the terminator");
    char* dest = reinterpret_cast<char*>(event.payload + 8);
    std::strncpy(dest, text ? text : "", kRollbackChatChars);
    m_listener->OnEvent(event);
    return kRollbackOk;
}

// Preferences are accepted only when the session uses them and only before it runs. They may be
// announced several times until then, each time raising an event.
int32_t LocalBackend::AnnouncePrefs(const uint8_t* bytes, int32_t count, int32_t player)
{
    if (!m_usePlayerPrefs || m_running) return kRollbackInvalidRequest;
    if (count > kRollbackPrefsBytes) return kRollbackPayloadTooLarge;
    RollbackEvent event;
    event.code = kEventPlayerPrefs;
    event.SetInt(0, player);
    event.SetInt(1, count);
    // With nothing to copy, bytes may be null.
    if (count > 0) std::memcpy(event.payload + 8, bytes, size_t(count));
    m_listener->OnEvent(event);
    // This is what unlocks StartGame.
    m_prefsSet = true;
    return kRollbackOk;
}

int32_t LocalBackend::SetLocalPlayerPrefs(const uint8_t* bytes, int32_t count) { return AnnouncePrefs(bytes, count, 0); }

// ---- single player ----

SinglePlayerBackend::SinglePlayerBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs)
    : LocalBackend(listener, manualStart, usePlayerPrefs)
{
}

int32_t SinglePlayerBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    // Player numbers count from 1 and handles from 0, so the only player gets handle 0.
    if (player.playerNumber != 1) return kRollbackPlayerOutOfRange;
    *handle = 0;
    return kRollbackOk;
}

int32_t SinglePlayerBackend::AddLocalInput(int32_t, const uint8_t* bytes, int32_t count)
{
    if (!m_running) return kRollbackNotRunning;
    // Input is merged with OR, so several calls in one frame add up: 0x01 and then 0x04 give 0x05.
    // Bytes beyond the field are dropped.
    for (int32_t i = 0; i < count && i < kRollbackInputField; ++i) m_input[i] |= bytes[i];
    return kRollbackOk;
}

int32_t SinglePlayerBackend::SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags)
{
    // When the caller asks for more than the field holds, the rest of its buffer is left as it
    // was.
    std::memcpy(out, m_input, size_t(count < kRollbackInputField ? count : kRollbackInputField));
    *disconnectFlags = 0;
    return kRollbackOk;
}

int32_t SinglePlayerBackend::AdvanceFrame()
{
    ++m_frame;
    // Because input is merged with OR, a button pressed once would stay pressed if the field were
    // not cleared each frame.
    std::memset(m_input, 0, sizeof m_input);
    return kRollbackOk;
}

// ---- sync test ----

SyncTestBackend::SyncTestBackend(SessionListener* listener, const char*, int32_t playerCount, int32_t bytesPerPlayer,
                                 bool manualStart, bool usePlayerPrefs)
    : LocalBackend(listener, manualStart, usePlayerPrefs),
      m_playerCount(playerCount < 1 ? 1 : (playerCount > kRollbackMaxPlayers ? kRollbackMaxPlayers : playerCount)),
      m_bytesPerPlayer(bytesPerPlayer < 0 ? 0
                                          : (bytesPerPlayer > kRollbackInputField ? kRollbackInputField : bytesPerPlayer))
{
    m_sync.Init(listener, 8, 0, 0);
}

// The saved state is this object's own malloc copy; freeing null is harmless.
SyncTestBackend::~SyncTestBackend() { free(m_savedState); }

int32_t SyncTestBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    // The resulting handle, 0 to m_playerCount - 1, is the row of the input tables that belongs to
    // the player.
    if (player.playerNumber < 1 || player.playerNumber > m_playerCount) return kRollbackPlayerOutOfRange;
    *handle = player.playerNumber - 1;
    return kRollbackOk;
}

int32_t SyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count)
{
    if (!m_running) return kRollbackNotRunning;
    if (handle < 0 || handle >= m_playerCount) return kRollbackPlayerOutOfRange;
    for (int32_t i = 0; i < count && i < kRollbackInputField; ++i) m_current[handle][i] |= bytes[i];
    return kRollbackOk;
}

// On the first pass of a frame this hands out the newly collected input; on the second it hands
// out the recorded input, so that both passes start from equal input.
int32_t SyncTestBackend::SyncInput(uint8_t* out, int32_t, int32_t* disconnectFlags)
{
    const Field* source = m_savedInputs;
    if (!m_rollingBack) {
        if (m_sync.GetFrameCount() == 0) m_sync.SaveCurrentFrame();
        // Replaces the input of every player but the first. It happens on the first pass only, and
        // the second pass replays the recorded bytes instead of drawing new ones.
        if (m_randomInput && m_playerCount >= 2)
            for (int32_t p = 1; p < m_playerCount; ++p)
                for (int32_t i = 0; i < m_bytesPerPlayer; ++i) m_current[p][i] = uint8_t(rand());
        source = m_current;
    }
    // Keeps what the game was really given, random bytes included, for AdvanceFrame to record.
    std::memcpy(m_last, source, sizeof m_last);
    // Players are packed without gaps: with 2 players of 4 bytes, the second starts at byte 4 and
    // the buffer must hold 8.
    for (int32_t p = 0; p < m_playerCount; ++p) std::memcpy(out + p * m_bytesPerPlayer, m_last[p], size_t(m_bytesPerPlayer));
    *disconnectFlags = 0;
    return kRollbackOk;
}

// The game's step ends here on both passes. The first pass records the result, goes back to the
// last verified frame and has the listener play it again, which is expected to re-enter this
// method with m_rollingBack set.
int32_t SyncTestBackend::AdvanceFrame()
{
    const int32_t previous = m_sync.GetFrameCount();
    m_sync.IncrementFrame();
    std::memset(m_current, 0, sizeof m_current);
    // The nested call stops here, so it neither overwrites the recording nor starts another
    // rollback. The outer call then goes on to compare.
    if (m_rollingBack) return kRollbackOk;

    const int32_t current = m_sync.GetFrameCount();
    const SavedFrame& saved = m_sync.GetLastSavedFrame();
    m_savedFrame = current;
    std::memcpy(m_savedInputs, m_last, sizeof m_savedInputs);
    // Only one recording is held at a time. The state is copied so that it can still be compared
    // after the second pass has saved the frame anew.
    free(m_savedState);
    m_savedState = nullptr;
    m_savedStateSize = saved.state_size;
    if (saved.state && saved.state_size > 0) {
        m_savedState = static_cast<uint8_t*>(malloc(size_t(saved.state_size)));
        std::memcpy(m_savedState, saved.state, size_t(saved.state_size));
    }
    m_savedChecksum = saved.checksum;

    // SyncOnFrame exempts two frames from the second pass. Called at frame 10, it makes the
    // advances from 10 to 11 and from 11 to 12 count as verified at once.
    if (previous == m_syncFrame || previous == m_syncFrame + 1) {
        m_lastVerified = current;
        return kRollbackOk;
    }
    if (current <= m_lastVerified) return kRollbackOk;

    m_sync.LoadFrame(m_lastVerified);
    // Must be set before the listener runs. Otherwise SyncInput would hand out the input just
    // cleared, and the nested AdvanceFrame would roll back again.
    m_rollingBack = true;
    m_listener->AdvanceFrame();

    // With frame 5 verified and 6 just reached, loading 5 and advancing once must lead back to 6.
    if (m_sync.GetFrameCount() != m_savedFrame) {
        fprintf(stderr, "Frame number %u does not match saved frame number %u\n", unsigned(m_sync.GetFrameCount()),
                unsigned(m_savedFrame));
        fflush(stderr);
        BreakIfTraced();
    }
    const SavedFrame& again = m_sync.GetLastSavedFrame();
    // Equal state and input gave different results, so the step depends on something that is not
    // saved. Both states are logged and compared for the report, but the session carries on and
    // still returns success.
    if (again.checksum != m_savedChecksum) {
        m_listener->LogState("state-original.log", m_savedState, m_savedStateSize);
        m_listener->LogState("state-rollback.log", again.state, again.state_size);
        m_listener->CompareStates(m_savedState, m_savedStateSize, again.state, again.state_size);
        fprintf(stderr, "Checksum for frame %u does not match saved (%u != %u)\n", unsigned(current),
                unsigned(again.checksum), unsigned(m_savedChecksum));
        fflush(stderr);
        BreakIfTraced();
    }
    // Moves on even after a mismatch, so each difference is reported for its own frame and the
    // next check starts from this one.
    m_lastVerified = current;
    m_rollingBack = false;
    return kRollbackOk;
}

int32_t SyncTestBackend::SetRandomInput(bool flag)
{
    m_randomInput = flag;
    return kRollbackOk;
}

int32_t SyncTestBackend::SyncOnFrame(bool)
{
    m_syncFrame = m_sync.GetFrameCount();
    return kRollbackOk;
}

int32_t SyncTestBackend::SetPlayerPrefs(const uint8_t* bytes, int32_t count, int32_t player)
{
    // Unlike SetLocalPlayerPrefs, which always speaks for player 0, this can announce any player,
    // under the same conditions.
    return AnnouncePrefs(bytes, count, player);
}

int32_t SyncTestBackend::GetConfirmedFrame()
{
    // On the first pass the current frame is not confirmed yet, on the second it is: at frame 6
    // the answers are 5 and 6. At frame 0 the result is held at 0.
    const int32_t frame = m_sync.GetFrameCount() - (m_rollingBack ? 0 : 1);
    return frame < 0 ? 0 : frame;
}

// ---- session ----

int32_t RollbackSession::Poll()
{
    if (!m_backend) return kRollbackNoBackend;
    const int32_t result = m_backend->Poll();
    // Statistics are refreshed on each poll, whatever its result, and keep their last values once
    // there is no backend.
    m_backend->GetStats(&m_stats);
    return result;
}

// Expands to the whole body of a forwarding method; the call's arguments are used only when a
// backend exists.
#define KZ_FORWARD(call) return m_backend ? m_backend->call : kRollbackNoBackend
int32_t RollbackSession::AddPlayer(const RollbackPlayer& p, int32_t* h) { KZ_FORWARD(AddPlayer(p, h)); }
int32_t RollbackSession::AddLocalInput(int32_t h, const uint8_t* b, int32_t n) { KZ_FORWARD(AddLocalInput(h, b, n)); }
int32_t RollbackSession::SyncInput(uint8_t* o, int32_t n, int32_t* f) { KZ_FORWARD(SyncInput(o, n, f)); }
int32_t RollbackSession::AdvanceFrame() { KZ_FORWARD(AdvanceFrame()); }
int32_t RollbackSession::SetFrameDelay(int32_t f) { KZ_FORWARD(SetFrameDelay(f)); }
int32_t RollbackSession::SetExtraLatency(int32_t a) { KZ_FORWARD(SetExtraLatency(a)); }
int32_t RollbackSession::SetRandomInput(bool f) { KZ_FORWARD(SetRandomInput(f)); }
int32_t RollbackSession::SyncOnFrame(bool f) { KZ_FORWARD(SyncOnFrame(f)); }
int32_t RollbackSession::StartGame() { KZ_FORWARD(StartGame()); }
int32_t RollbackSession::Chat(const char* t, int32_t r) { KZ_FORWARD(Chat(t, r)); }
int32_t RollbackSession::SetLocalPlayerPrefs(const uint8_t* b, int32_t n) { KZ_FORWARD(SetLocalPlayerPrefs(b, n)); }
int32_t RollbackSession::SetPlayerPrefs(const uint8_t* b, int32_t n, int32_t p) { KZ_FORWARD(SetPlayerPrefs(b, n, p)); }
#undef KZ_FORWARD

// Uses -1 rather than the error code, which could be taken for a frame number.
int32_t RollbackSession::GetConfirmedFrame() { return m_backend ? m_backend->GetConfirmedFrame() : -1; }

// Takes ownership and deletes the previous backend. It must not be reached from a listener
// callback, where a method of the old backend is still running.
void RollbackSession::Install(Backend* backend)
{
    delete m_backend;
    m_backend = backend;
}

int32_t RollbackSession::StartSinglePlayer(SessionListener* listener, bool manualStart, bool usePlayerPrefs)
{
    // Replaces whatever session was active. The backend keeps the listener pointer without owning
    // it, so the listener must outlive the session.
    Install(new SinglePlayerBackend(listener, manualStart, usePlayerPrefs));
    return kRollbackOk;
}

int32_t RollbackSession::StartSyncTest(SessionListener* listener, const char* gameName, int32_t playerCount,
                                       int32_t bytesPerPlayer, bool manualStart, bool usePlayerPrefs)
{
    Install(new SyncTestBackend(listener, gameName, playerCount, bytesPerPlayer, manualStart, usePlayerPrefs));
    return kRollbackOk;
}
