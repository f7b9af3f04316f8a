// runner/run: the runner's life: start-up, main loop, passes, event dispatch, consoles, errors, window.
//
// The runner's life: start-up, the frame (update order), room switching, game end and restart, and
// shutdown. The host (app/runner/main.cpp) calls these in this order per run:
//   Runner_ParseCommandLine, Runner_PreInit, Runner_Init, then Run_MainLoopIteration while
//   Run_IsRunning(), then Run_EndGame, Runner_FinishMainLoop, Runner_Shutdown,
//   Runner_PrepareRestart, Run_ResetGlobals; and again when Run_RestartRequested().
//
// Room changes are never carried out where they are asked for: a request sets the room-change
// state (g_NewRoom: -1 none, >= 0 a room, -100 end, -200 restart, -400 end after an error); the
// update stops at the next pass boundary and the change happens after the frame.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class IWindow;
class CRoom;
class Mutex;

constexpr int32_t kRoomChangeNone = -1;
constexpr int32_t kRoomChangeEnd = -100;
constexpr int32_t kRoomChangeRestart = -200;
constexpr int32_t kRoomChangeError = -400;

// Start-up.
bool Runner_PreInit();
void Runner_Init();
void InitVXLFunctions();

// What an executable adds to its game's first start (not to a restart). The start room itself comes
// from the -startroom setting, resolved by Runner_Init once the rooms are loaded.
struct RunStartOptions {
    // Runs once, after the start room has been entered (its instances' create events, its creation
    // code, the room start events) and before the first frame's step; a room change the room asked
    // for is made after it. Null: nothing.
    void (*afterStartRoom)() = nullptr;
    // With a start room: enter the first room of the room order first (its persistent instances come
    // along), then the start room, before the first frame.
    bool startRoomThroughFirst = false;
    // Drop a room change the start room (or the first room, on the way) asks for while it starts, so
    // the run stays in the start room; a game end still ends it. A change afterStartRoom asks for is
    // made.
    bool keepStartRoom = false;
};
void Run_SetStartOptions(const RunStartOptions& options);

// The main loop: one iteration (pacing, the frame, the room change); returns the frame's target.
int32_t Run_MainLoopIteration();
void DoAStep();
// The steps of DoAStep, for a frame callback that runs them itself: the step delta; the queued load,
// input poll and pause events; one update pass; the draw, video and frame counter (when no room
// change is pending); the collector's step (when no room change is pending). Run_ApplyRoomChange
// then carries out a pending room change (true when the game ends).
void Run_StepGarbageTiming();
void Run_StepInput();
void Run_UpdateOnce();
void Run_Draw();
void Run_CollectGarbage();
// A callback that replaces DoAStep's whole frame (null: the ordinary frame).
using RunFrameCallback = void (*)();
void Run_SetFrameCallback(RunFrameCallback callback);
RunFrameCallback Run_GetFrameCallback();
// While on, destroying a managed instance only marks it pending with the current rollback frame;
// the room's flush destroys it once the confirmed frame has passed.
void Run_SetDeferredManagedDestroy(bool on);
bool Run_GetDeferredManagedDestroy();
void Run_Update();
// Whether an update may leave its first walk to the step pass when that cannot be told apart (on at
// start), and the number of updates that did since the game started: a check of the fold against
// the unfolded order, and a measure of how often a game meets its conditions.
void Run_SetFirstWalkFold(bool allowed);
int64_t Run_FirstWalkFoldCount();
void UpdateActiveLists();
// Event passes over the per-event object lists.
void HandleStep(int32_t subtype);
void HandleAlarm();

// Game start, rooms and end.
void Run_Start();
void Run_StartGame(bool restart);
bool Run_ApplyRoomChange();
void Room_Switch(int32_t index);
// Ends the current room and starts the given one at once, outside the frame's room-change step
// (a rollback load of a state saved in another room); always prints the switch.
void Room_GotoImmediately(int32_t index);
void Room_End(bool gameEnd);
void Room_Start(int32_t index, bool gameStart);
void Run_EndGame();
int32_t Run_GetCurrentRoomIndex();
// The live room kept for a room index (a persistent room keeps it while it is left), or null.
CRoom* Run_GetKeptRoom(int32_t index);
// Game load replaces the live rooms wholesale and names the current one.
std::vector<CRoom*>& Run_LiveRooms();
void Run_SetCurrentRoomIndex(int32_t index);

// The main window: made at start-up ("Create Window"; the offscreen backend when headless or without
// a display), pumped by the host after every iteration, destroyed at shutdown. A close request ends
// the main loop. Run_ProcessMessages returns how many events were handled.
bool Run_CreateWindow();
int32_t Run_ProcessMessages();
IWindow* Run_GetWindow();
void Run_DestroyWindow();

// Quit requests from outside the game: the window's close request, SIGINT and SIGTERM. Every pump
// that notices one ends the main loop, after which the game ends through its normal path (room end
// and game end events). Script code stuck in a loop is left too: the interpreter pumps every few
// thousand branches, and when a quit is pending it abandons the running code once by throwing
// RunQuitUnwind, which only the frame and start-up catchers take (Run_QuitCatchScope marks where one
// is active; elsewhere, as in the game's end events, nothing is thrown). A quit by signal makes the
// process exit with 128 + the signal number.
struct RunQuitUnwind {};
struct Run_QuitCatchScope {
    Run_QuitCatchScope();
    ~Run_QuitCatchScope();
    Run_QuitCatchScope(const Run_QuitCatchScope&) = delete;
    Run_QuitCatchScope& operator=(const Run_QuitCatchScope&) = delete;
};
// Installs the signal handlers and the interpreter's message pump (start-up), and takes them away
// again (shutdown).
void Run_InstallQuitHandling();
void Run_RemoveQuitHandling();
bool Run_QuitRequested();
// The signal that asked to quit, or 0.
int Run_QuitSignal();

// The frame lock (recursive, "g_pBufferMutex"): held by the main loop from the frame's start to the
// end of its room change; display work on other threads takes it too.
Mutex& Run_FrameLock();

// The crash report's script part: writes the script call stack, innermost first, one
// "name (line N)" per line, to fd. Async-signal-safe (reads the trace list, writes with write(2));
// at most 256 frames, so a damaged list cannot loop forever.
void Run_WriteCrashScriptStack(int fd);

// After the main loop and shutdown.
void Runner_FinishMainLoop();
void Runner_Shutdown();
void Runner_PrepareRestart();
// The argument vector of the next run (after Runner_PrepareRestart asked for one).
const std::vector<std::string>& Run_RestartArguments();
void Run_ResetGlobals();

// Run state.
bool Run_IsRunning();
void Run_SetRunning(bool running);
bool Run_RestartRequested();
int32_t Run_GetExitCode();
void Run_SetExitCode(int32_t code);
int64_t Run_GetFrameCount();
// Microseconds between the starts of the last two steps (`delta_time`; the game time source's step).
int64_t Run_GetStepDelta();
// Whether start-up got as far as the first room.
bool Run_GameStarted();
// Whether start-up set the game running in this pass (a game that could not be loaded or prepared
// never runs): once running is cleared again such a game ends through Run_EndGame, even when it
// ended before its first room or its extensions failed to initialise.
bool Run_GameRan();

// Requests (what the room and game built-ins do).
void Run_RequestRoom(int32_t index);
void Run_RequestEnd(int32_t exitCode);
void Command_GameRestart();

// The room and game-end commands of room_goto (and the `room` variable), room_goto_next,
// room_goto_previous and game_end. While the game is ending a room request only prints "Unable to
// change room when exiting the game" on the error console. A room that does not exist, or a step
// past either end of the room order, sets the end-after-error state and then reports a script
// error (catchable; the game still ends).
void Command_RoomGoto(int32_t index);
void Command_RoomGotoNext();
void Command_RoomGotoPrevious();
// Runs the data file's game-end code once (global object as self and other) and sets the end state.
void Command_GameEnd();
// Set while that game-end code runs.
bool Command_GameEndRunning();

// A test hook called before each event the runner's own passes and room sequences perform
// (instance, type, subtype); null: none.
using RunEventHook = void (*)(CInstance* instance, int32_t type, int32_t subtype);
void Run_SetEventHook(RunEventHook hook);
// Called at the end of every room start (its create, creation code and room start events done)
// with the room's index; null: none. The game's room log uses it.
using RunRoomStartHook = void (*)(int32_t room);
void Run_SetRoomStartHook(RunRoomStartHook hook);

// The pacing of the main loop can be turned off (tests and benchmarks on a fake clock).
void Run_SetPacing(bool on);
