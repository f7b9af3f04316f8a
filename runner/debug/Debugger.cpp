// The remote debugger's link: the server, the dispatch of requests, the control commands, the
// status reply, the per-frame work, the pause loop and the debugger thread (see Debugger.h).
#include "runner/debug/Debugger.h"

#include <atomic>
#include <cstring>
#include <string>

#include "host/net/NetSocket.h"
#include "host/window/Window.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Exceptions.h"
#include "runner/debug/DebugCode.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/debug/Profiler.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/platform/MemoryTotals.h"
#include "runner/platform/Mutex.h"
#include "runner/platform/Thread.h"
#include "runner/platform/Timing.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/ErrorReport.h"
#include "runner/run/FramePacing.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"
#include "runner/vm/VM_Exec.h"

namespace {

// Limits the samples kept when no status request comes to empty them.
constexpr size_t kFpsSampleLimit = 128;
constexpr int32_t kMaxLinks = 4;

// Created by Debug_StartThread and deleted by Debug_StopThread after the join. stop is written and
// read under termMutex.
struct DebuggerThread {
    CThread thread;
    Mutex termMutex{"TermMutex"};
    bool stop = false;
};

// The state of the one debugger session, shared by the request handlers, the per-frame update and
// the pause loop. A server can exist without a connected debugger, so the two are tracked apart.
struct DebuggerState {
    kzServer* server = nullptr;
    bool connected = false;
    bool paused = false;
    // Only noted by command 20; Debug_NetworkUpdate acts on it once the debugger has disconnected.
    bool quitRequested = false;
    bool pacingOff = false;
    // The id of the last instance picked with the mouse, or -1 for none.
    int32_t instanceUnderMouse = -1;
    bool lastButton = false;
    std::vector<float> fpsSamples;
    std::vector<uint8_t> reply;
    std::string errorText;
    // Kept apart from the text, so an error with an empty text still counts as one.
    bool hasErrorText = false;
    DebuggerThread* thread = nullptr;
};
DebuggerState s_dbg;

// Completes a reply begun by Dbg_BeginReply: the length at offset 4 was left 0 and now gets the
// full size, the 12-byte header included. Without a link the finished reply just stays in the
// vector.
void FinishReply(kzSocket* link, std::vector<uint8_t>& reply)
{
    DbgWriter{reply}.Patch(4, uint32_t(reply.size()));
    if (link) link->Write(reply.data(), int32_t(reply.size()));
}

// Status (command 1): request u32 sequence, s32 flags.
void WriteStatus(DbgReader& r, DbgWriter& w)
{
    // The request is read in full before anything is written. One cut off before its flags reads
    // them as 0, which turns both options below off.
    const uint32_t sequence = r.U32();
    const int32_t flags = r.S32();
    w.U32(s_dbg.paused ? 1 : 0);
    w.U32(sequence);
    w.U32(uint32_t(s_dbg.fpsSamples.size()));
    for (float f : s_dbg.fpsSamples) w.F32(f);
    // Emptied once written, so each sample is sent once and collecting can start again.
    s_dbg.fpsSamples.clear();
    w.S32(g_FramePacer.GetFPS());
    int64_t pools = 0;
    // This call also fills pools, so it has to come before the line that writes it.
    w.U32(Debug_HeapInUse(&pools));
    w.U64(uint64_t(pools));
    std::vector<DebugEvent> events = Debug_TakeEvents();
    w.U16(uint16_t(events.size()));
    for (const DebugEvent& e : events) {
        w.U16(uint16_t(e.kind));
        w.String(e.text.c_str());
    }
    Debug_WriteConsoleText(w);
    // Bit 0 switches the profiler and bit 1 switches frame pacing off. Each status request sets
    // both anew: flags of 3 turn on profiling and lift pacing, 0 undoes both.
    if (Profiler::Initialised()) Profiler::SetEnabled((flags & 1) != 0);
    s_dbg.pacingOff = (flags & 2) != 0;
    IBuffer profile(64, eBuffer_Grow, 1);
    Profiler::WriteFrameData(&profile);
    // Only the used part of the growing buffer is sent, not its full capacity.
    w.Bytes(profile.Data(), size_t(profile.UsedSize()));
}

// The body of one query command; false (nothing written) for a command that has none.
bool ReadCommand(uint32_t command, DbgReader& r, DbgWriter& w)
{
    // Serves single requests and the sub-commands of a batch alike, so a handler must read exactly
    // its own body: in a batch the next sub-command starts where it stopped.
    switch (command) {
    case 1: WriteStatus(r, w); return true;
    case 7: Debug_ReadInstances(r, w); return true;
    case 8: Debug_ReadObjects(r, w); return true;
    case 10: Debug_EvaluateWatches(r, w); return true;
    case 11: Debug_ReadVMState(r, w); return true;
    case 12: Debug_ReadArrays(r, w); return true;
    case 13: Debug_WriteDSContents(r, w); return true;
    // Reached only from a batch; ProcessDebugPacket answers a single command 15 itself.
    case 15: w.S32(s_dbg.instanceUnderMouse); return true;
    case 16: Debug_WriteBufferContents(r, w); return true;
    case 17: Debug_SetDSElement(r, w); return true;
    case 18: Debug_WritePixels(r, w); return true;
    case 22: Debug_ReadFlexNodes(r, w); return true;
    default:
        KZ_DEBUG_PRINTF("Debug_ReadCommand: unknown command %d\n", int(command));
        return false;
    }
}

void Pause(bool paused)
{
    if (Profiler::Initialised()) Profiler::SetPaused(paused);
    s_dbg.paused = paused;
    // Forgets where an earlier step started, both on pausing and on resuming. stepMode is left as
    // it is.
    g_VMDebug.stepLine = -1;
    g_VMDebug.stepText = nullptr;
    g_VMDebug.stepSelf = nullptr;
}

// Step (command 6): where the step starts, then the game runs until the interpreter stops again
// as the mode says (0 in, 1 over, 2 out).
void Step(int32_t mode)
{
    // The line, source text, self and stack depth of the running script are recorded as the point
    // the step starts from.
    if (VMExec* run = g_pCurrentExec) {
        g_VMDebug.stepLine = VM_StepLine(run, run->start);
        g_VMDebug.stepText = VM_RunSourceText(run);
        g_VMDebug.stepSelf = run->self;
        g_VMDebug.stepDepth = VM_StackDepth();
    } else {
        // With no script running there is no starting point, so the fields get neutral values
        // instead of those of an earlier step.
        g_VMDebug.stepLine = -1;
        g_VMDebug.stepText = nullptr;
        g_VMDebug.stepSelf = nullptr;
        g_VMDebug.stepDepth = 0;
    }
    // Cleared directly rather than through Pause, which would wipe the starting point just
    // recorded.
    s_dbg.paused = false;
    g_VMDebug.stepMode = mode;
}

void PauseLoopHook(VMExec*) { Debug_PauseLoop(); }

// A script error while a debugger is connected: the debugger is shown the error instead of the
// dialog, and the game holds until it lets it go on.
void PauseWithError(const char* text)
{
    // Set before the wait, so the text is there for requests served during it.
    Debug_SetErrorText(text);
    // A mode left from an earlier step would make Debug_PauseLoop return after its first round.
    g_VMDebug.stepMode = -1;
    Debug_PauseLoop();
    // Drops a text nobody took, so it cannot turn up later as a new error.
    s_dbg.hasErrorText = false;
    s_dbg.errorText.clear();
}

int64_t ThreadMain(void* arg)
{
    auto* t = static_cast<DebuggerThread*>(arg);
    for (;;) {
        if (s_dbg.server) s_dbg.server->Process();
        // The flag is looked at after the server has been served, so one more round may run after
        // a stop is asked for.
        t->termMutex.Lock();
        const bool stop = t->stop;
        t->termMutex.Unlock();
        if (stop) return 0;
        t->thread.Wait(16000);
    }
}

// Waits a little for a link to have something to read, so the pause loop does not spin.
void WaitForLinks(int32_t milliseconds)
{
    // Tested again because the requests served just before may have ended the server.
    if (s_dbg.server && s_dbg.server->m_set) s_dbg.server->m_set->Select(milliseconds);
}

} // namespace

void Debug_InitRemoteInterface()
{
    // Cleared first, so a later call without vmTrace also turns the listing off.
    g_VMDebug.listCode = nullptr;
    if (Runner_Settings().vmTrace)
        g_VMDebug.listCode = [](const VMCodeDesc* code) { VM_ListCode(code->name, code->buffer, g_pInfoConsole); };
    g_VMDebug.lineOf = [](VMExec* run, int32_t offset) {
        return Debug_LineOfCodeOffset(VM_RunSourcePositions(run), VM_RunSourceText(run), offset);
    };
    Exceptions_SetSourceLineProvider([](VMExec* run, int32_t offset) -> const char* {
        DebugCodePosition position;
        const char* source = VM_RunSourceText(run);
        // Code without source text, or an offset with no known position, gives null instead of a
        // line.
        if (!source || !Debug_FindCodePosition(VM_RunSourcePositions(run), offset, &position)) return nullptr;
        return Debug_GetSourceLineText(&position, source);
    });
}

// The 12-byte header: magic, length, command. The length stays 0 until FinishReply fills it in, so
// a reply has to pass through there before it is sent.
void Dbg_BeginReply(DbgWriter& w, uint32_t command)
{
    w.U32(kDebuggerMagic);
    w.U32(0);
    w.U32(command);
}

bool Debug_StartServer(int32_t port, bool anyAddress)
{
    // A second call succeeds without doing anything; the running server keeps its port and
    // address.
    if (s_dbg.server) return true;
    auto* server = new kzServer(false);
    // Without anyAddress the server listens on loopback, so only programs on the same machine can
    // connect.
    const NetAddress bind = anyAddress ? Net_AnyAddress(port) : Net_IPv4MappedAddress(0x7F000001u, port);
    if (server->Start(kSocketTCP, port, kMaxLinks, true, &bind) < 0) {
        // Nothing has been stored or hooked yet at this point, so a failed start leaves the
        // session state as it was.
        delete server;
        KZ_ERROR_PRINTF("Debug server: cannot listen on port %d\n", int(port));
        return false;
    }
    s_dbg.server = server;
    // From here on the interpreter and the error report can reach the debugger. The hooks are set
    // only once the server is listening.
    g_VMDebug.pauseLoop = PauseLoopHook;
    g_VMDebug.networkUpdate = Debug_NetworkUpdate;
    g_VMDebug.clockMicros = Timing_GetMicroseconds;
    Error_SetDebuggerHooks(Debug_IsConnected, PauseWithError);
    KZ_INFO_PRINTF("Debug server listening on port %d\n", int(Debug_ServerPort()));
    return true;
}

void Debug_StopServer()
{
    if (kzServer* server = s_dbg.server) {
        // Cleared before the teardown, so code that checks s_dbg.server meanwhile finds none and
        // leaves the server alone.
        s_dbg.server = nullptr;
        // Script sockets that belong to this server are freed first, since their owner pointers
        // would outlive it.
        for (int32_t id = Socket_NextInUse(-1); id >= 0; id = Socket_NextInUse(id))
            if (Socket_Entry(id)->owner == server) Socket_Free(id);
        delete server;
    }
    if (s_dbg.connected) Debug_SetConnected(false);
    VM_ClearBreakpoints();
    // Breakpoints lifted for a restart come back only through the server; without one the next
    // session would find them lifted for good.
    g_VMDebug.keepBreakpointsOut = false;
    s_dbg.paused = false;
    s_dbg.quitRequested = false;
    s_dbg.fpsSamples.clear();
    s_dbg.instanceUnderMouse = -1;
    s_dbg.hasErrorText = false;
    // Script errors no longer go to PauseWithError.
    Error_SetDebuggerHooks(nullptr, nullptr);
}

int32_t Debug_ServerPort() { return s_dbg.server && s_dbg.server->m_listen ? s_dbg.server->m_listen->m_port : -1; }
kzServer* Debug_Server() { return s_dbg.server; }

// Handles one request and leaves its answer in reply. The vector is emptied first, so after a
// command without an answer, or a packet that is too short, it is empty.
void ProcessDebugPacket(kzSocket* link, std::vector<uint8_t>* reply, const uint8_t* data, int32_t size)
{
    reply->clear();
    if (!data || size < 16) {
        KZ_DEBUG_PRINTF("ProcessDebugPacket: packet of %d bytes is shorter than its 16-byte header\n", data ? int(size) : 0);
        return;
    }
    DbgReader r(data, size_t(size));
    // Steps over the first three header words; the command is the fourth, at offset 12.
    r.U32();
    r.U32();
    r.U32();
    const uint32_t command = r.U32();
    DbgWriter w{*reply};
    // A request whose body ends before the command has read all it needs: the readers gave zeros
    // past the end and the reply holds what could be read; the console says so.
    auto reportShort = [&] {
        if (r.isShort) KZ_DEBUG_PRINTF("ProcessDebugPacket: request %d ends inside its body (%d bytes)\n", int(command), int(size));
    };
    switch (command) {
    // These share one pattern: header, body from ReadCommand, length, send. A cut request is
    // reported on the console and still answered.
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18:
        Dbg_BeginReply(w, command);
        if (!ReadCommand(command, r, w)) {
            // Each command listed above is also in ReadCommand, so this happens only if the two
            // lists drift apart. It drops the header already written.
            reply->clear();
            return;
        }
        reportShort();
        FinishReply(link, *reply);
        return;
    case 19: {
        Dbg_BeginReply(w, command);
        const int32_t count = r.S32();
        // The count goes ahead of the answers but is known only after them, so its place is kept
        // and filled in later.
        const size_t countAt = w.Placeholder();
        // Each sub-command reads its body after the one before; a request that ends early stops,
        // and the count sent is that of the sub-commands answered.
        uint32_t answered = 0;
        // With a count of 3 and a request that ends after the second body, reading the third
        // number fails and 2 is sent. A count of zero or less sends 0.
        for (int32_t i = 0; i < count && !r.isShort; ++i) {
            const uint32_t sub = r.U32();
            if (r.isShort) break;
            w.U32(sub);
            // The result is ignored: an unknown sub-command is answered by its number alone and is
            // still counted.
            ReadCommand(sub, r, w);
            ++answered;
        }
        w.Patch(countAt, answered);
        reportShort();
        FinishReply(link, *reply);
        return;
    }
    case 2:
        Debug_WriteGameData(w);
        FinishReply(link, *reply);
        return;
    case 21:
        Debug_WriteKZDebug(w);
        FinishReply(link, *reply);
        return;
    case 3: Pause(true); return;
    // Resuming goes through Debug_SetPaused because that also brings the game window to the front.
    case 4: Debug_SetPaused(false); return;
    case 6: {
        // Without its mode a step would run as a step in: a cut request changes nothing.
        const int32_t mode = r.S32();
        if (r.isShort) {
            reportShort();
            return;
        }
        Step(mode);
        return;
    }
    case 9:
        Debug_SetBreakpoints(r);
        reportShort();
        return;
    case 14:
        // Set before the break words are lifted, because Debug_NetworkUpdate calls
        // VM_PatchBreakpointWords right after serving this request.
        g_VMDebug.keepBreakpointsOut = true;
        VM_RestoreBreakpointWords();
        Debugger_SetRestartPending(true);
        Command_GameRestart();
        // A paused game would stay in the pause loop and not get on to the restart.
        if (s_dbg.paused) Debug_SetPaused(false);
        return;
    case 15:
        Dbg_BeginReply(w, 15);
        w.S32(s_dbg.instanceUnderMouse);
        FinishReply(link, *reply);
        return;
    case 20:
        // Only noted here: the request is handled while the server is serving its links, so it
        // cannot be deleted yet.
        s_dbg.quitRequested = true;
        KZ_DEBUG_PRINTF("Got Debugger quit command\n");
        return;
    default:
        KZ_DEBUG_PRINTF("ProcessDebugPacket called with unknown command %d\n", int(command));
        return;
    }
}

void Debug_ServeLinkPacket(kzSocket* link, const uint8_t* data, int32_t size)
{
    // One buffer is reused for all links and keeps its capacity between requests, which is why
    // Debug_HeapInUse subtracts it.
    ProcessDebugPacket(link, &s_dbg.reply, data, size);
}

// The regular update while the game runs: lifts the break words, serves the links, puts the words
// back, then does the picking, the sampling and a pending quit.
void Debug_NetworkUpdate()
{
    if (!s_dbg.server) return;
    g_VMDebug.lastUpdate = Timing_GetMicroseconds();
    // Requests see the code as compiled: the break words are lifted while the links are served.
    VM_RestoreBreakpointWords();
    s_dbg.server->Process();
    // Checked again, since serving the links may have stopped the server.
    if (s_dbg.server) VM_PatchBreakpointWords();
    if (s_dbg.paused) Debug_PickInstanceUnderMouse();
    // One sample per update while the game runs. At the limit new samples are dropped, not old
    // ones, until a status request empties the list.
    if (!s_dbg.paused && s_dbg.fpsSamples.size() < kFpsSampleLimit)
        s_dbg.fpsSamples.push_back(DebugOverlay_GetFrameRate());
    // Waits for the debugger to disconnect, and comes after Process so that the server is not
    // deleted while in use.
    if (!s_dbg.connected && s_dbg.quitRequested) {
        KZ_DEBUG_PRINTF("Killing debug server\n");
        Debug_StopServer();
    }
}

// Holds the game until it is resumed, stepped or stopped. Returns true only when a step ended the
// wait.
bool Debug_PauseLoop()
{
    s_dbg.paused = true;
    // Bounded by the link: a closed link resumes (Debug_LinkClosed); a quit of the game ends the
    // wait too, as does the server going away.
    while (s_dbg.paused && s_dbg.server && !Run_QuitRequested()) {
        Debug_PickInstanceUnderMouse();
        g_VMDebug.lastUpdate = Timing_GetMicroseconds();
        // Keeps the window handling its messages while the game stands still.
        Run_ProcessMessages();
        s_dbg.server->Process();
        // Must come before the test of paused: Step clears that as well, so the other order would
        // report a step as a plain resume.
        if (g_VMDebug.stepMode >= 0) return true;
        if (!s_dbg.paused) break;
        WaitForLinks(5);
    }
    return false;
}

bool Debug_IsConnected() { return s_dbg.connected; }

void Debug_SetConnected(bool on)
{
    s_dbg.connected = on;
    // The interpreter's own copy of the flag; both are set here so that they agree.
    g_VMDebuggerConnected = on;
    if (on) {
        KZ_DEBUG_PRINTF("Debugger connected\n");
        return;
    }
    KZ_DEBUG_PRINTF("Debugger disconnected\n");
    // Pacing and profiling were the debugger's settings, so they end with it and the game runs at
    // its normal pace again.
    s_dbg.pacingOff = false;
    if (Profiler::Initialised()) Profiler::SetEnabled(false);
}

bool Debug_IsPaused() { return s_dbg.paused; }
bool Debug_GamePaused() { return s_dbg.paused; }

void Debug_SetPaused(bool paused)
{
    Pause(paused);
    // Only a resume raises the window, and in fullscreen it is left alone.
    if (paused || Window_GetFullscreen()) return;
    if (IWindow* window = RunnerWindow_GetWindow()) window->BringToFront();
}

void Debug_LinkClosed()
{
    // Breakpoints go before the game resumes, or it could stop at one with no debugger left to let
    // it go on.
    VM_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

bool Debug_PacingOff() { return s_dbg.pacingOff; }

void Debug_StartThread()
{
    // Done on each call, even when the thread already runs; only the thread itself is limited to
    // one.
    if (Profiler::Initialised()) Profiler::SetPaused(true);
    if (s_dbg.thread) return;
    auto* t = new DebuggerThread;
    s_dbg.thread = t;
    t->thread.Start(ThreadMain, t, CThread::kNormal, "Debugger Thread");
}

void Debug_StopThread()
{
    if (Profiler::Initialised()) Profiler::SetPaused(false);
    DebuggerThread* t = s_dbg.thread;
    if (!t) return;
    t->termMutex.Lock();
    t->stop = true;
    // The flag is set before the wake, so the woken thread finds it and ends.
    t->termMutex.Unlock();
    t->thread.Wake();
    // ThreadMain uses t up to its return, so it may be deleted only after the join.
    t->thread.Join();
    delete t;
    s_dbg.thread = nullptr;
}

void Debug_PickInstanceUnderMouse()
{
    const bool down = IO_ButtonDown(1, 0);
    // Acts only on a change of the button, so holding it down picks once.
    if (down == s_dbg.lastButton) return;
    s_dbg.lastButton = down;
    if (!down) return;
    // Cleared on each press, so a click that hits nothing gives -1 instead of the previous pick.
    s_dbg.instanceUnderMouse = -1;
    CRoom* room = g_RunRoom;
    if (!room) return;
    int32_t x = 0, y = 0;
    Window_MapToRoom(IO_GetMouseX(), IO_GetMouseY(), &x, &y);
    for (CInstance* i = room->active.head; i; i = i->next) {
        if (i->instFlags & kInstInactive) continue;
        // The first active instance in list order that contains the point wins, even where several
        // overlap.
        if (i->Collision_Point(float(x), float(y), true)) {
            s_dbg.instanceUnderMouse = i->id;
            return;
        }
    }
}

int32_t Debug_InstanceUnderMouse() { return s_dbg.instanceUnderMouse; }

void Debug_SetErrorText(const char* text)
{
    // Null is stored as an empty text and still counts as an error.
    s_dbg.errorText = text ? text : "";
    s_dbg.hasErrorText = true;
}

std::string Debug_TakeErrorText()
{
    std::string text;
    // The text is moved out, so a second call returns an empty string until another error is set.
    if (s_dbg.hasErrorText) text.swap(s_dbg.errorText);
    s_dbg.hasErrorText = false;
    return text;
}

uint32_t Debug_HeapInUse(int64_t* pools)
{
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetTotals(&used, &freeBytes, &peak);
    if (pools) *pools = freeBytes;
    // What the debugger itself holds for its links is left out.
    int64_t own = int64_t(s_dbg.reply.capacity());
    // With 10,000,000 bytes used, a reply capacity of 4,096 and a receive buffer of 65,536, the
    // result is 9,930,368.
    if (s_dbg.server) own += int64_t(s_dbg.server->m_receive.size());
    return uint32_t(used - own);
}

void Debug_WriteConsoleText(DbgWriter& w) { w.String(""); }
