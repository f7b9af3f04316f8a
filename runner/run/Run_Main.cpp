// Start-up, the frame and its update order, room switching, game end and restart, and shutdown.
#include "runner/object/Timeline.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Global.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/variable/Variable_Runtime.h"
#include "runner/datafile/Options.h"
#include "runner/file/ZipSave.h"
#include "runner/run/Run.h"
#include "runner/room/Room_Activation.h"

#include <bit>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/crash/CrashHandler.h"
#include "host/window/Window.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptObject.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/VariableNames.h"
#include "runner/code/VM_Entry.h"
#include "runner/run/ErrorReport.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "runner/extension/DLL.h"
#include "runner/platform/MemoryManager.h"
#include "runner/extension/Extension.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/Debugger.h"
#include "runner/debug/Profiler.h"
#include "runner/function/Function_Matrix3D.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/networking/Function_Network.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/SocketTable.h"
#include "runner/function/Function_Particle.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleModule.h"
#include "runner/physics/Physics.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Time.h"
#include "runner/function/Function_Shader.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/function/Function_Window.h"
#include "runner/buffer/BufferTable.h"
#include "runner/flex/FlexPanel.h"
#include "runner/file/FileModule.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_Buffer.h"
#include "runner/function/Function_DS.h"
#include "runner/ds/DS.h"
#include "runner/function/Function_Ini.h"
#include "runner/function/Function_Zip.h"
#include "runner/function/TimeSource.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/BuiltinImages.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/shader/Shader.h"
#include "runner/graphics/Texture.h"
#include "runner/effect/Effects.h"
#include "runner/background/Background.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/value/RealCast.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/motion/Motion_Potential.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/path/Path.h"
#include "runner/function/Function_Game.h"
#include "runner/platform/GameFolders.h"
#include "runner/platform/JobManager.h"
#include "runner/platform/Mutex.h"
#include "runner/platform/Timing.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/buffer/BufferAsync.h"
#include "runner/function/Function_Dialog.h"
#include "runner/function/Function_OS.h"
#include "runner/function/Function_Platform.h"
#include "runner/run/GameSave.h"
#include "runner/function/Function_Stubs.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/HttpBridge.h"
#include "runner/run/SystemQueries.h"
#include "runner/run/CommandLine.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventNames.h"
#include "runner/run/FramePacing.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/EventPasses.h"
#include "runner/run/RunDraw.h"
#include "runner/run/Run_Scope.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/run/RunModules.h"
#include "runner/platform/JobManager.h"
#include "runner/gc/Nursery.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/run/RunnerWindow.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Gesture.h"
#include "runner/io/IO_State.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/room/Room_View.h"
#include "runner/function/Function_Input.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/run/SharedBlock.h"
#include "runner/run/Splash.h"
#include "runner/script/Script.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/function/Function_Video.h"
#include "runner/sound/AudioInterface.h"
#include "runner/video/Video.h"
#include "runner/wallpaper/Wallpaper.h"
#include "runner/graphics/Surface.h"
#include "runner/function/Function_Sound.h"
#include "runner/ui/UILayer.h"

#ifndef KZ_VERSION_MAJOR
#define KZ_VERSION_MAJOR 1
#define KZ_VERSION_MINOR 0
#define KZ_VERSION_BUILD 0
#define KZ_VERSION_REVISION 0
#endif

namespace {

constexpr uint32_t kVideoFrameFormat = 6;  // surface_rgba8unorm

// Window pixels to GUI pixels: the inverse of the GUI pass's view matrix, built once per query.
void GuiMatrixForInput(IOGuiMatrix* out)
{
    Matrix4x4 view, inverse;
    float sx, sy, ox, oy;
    GUI_BuildMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
    out->m00 = inverse.m[0];
    out->m01 = inverse.m[1];
    out->m10 = inverse.m[4];
    out->m11 = inverse.m[5];
    out->m30 = inverse.m[12];
    out->m31 = inverse.m[13];
}

// A video frame's surface: rgba8, without a depth texture whatever surface_depth_disable says.
int32_t VideoFrameSurface(int32_t width, int32_t height)
{
    const bool depth = Surface_GetDepthEnabled();
    Surface_SetDepthEnabled(false);
    const int32_t id = Surface_Create(width, height, -1, kVideoFrameFormat);
    Surface_SetDepthEnabled(depth);
    return id;
}

// A GUI size set by the game; otherwise the keys keep the application area's size.
void GuiSizeForVirtualKeys(float* width, float* height)
{
    const GuiSettings& gui = GUI_Settings();
    if (gui.width > 0 && gui.height > 0) {
        *width = gui.width;
        *height = gui.height;
    }
}

std::vector<const char*> s_vmStrings;

// Run state. Plain globals: everything here runs on the main thread.
bool s_running = false;
bool s_waitingForDebugger = false;
bool s_restartRequested = false;
bool s_roomStarted = false;
bool s_gameStarted = false;
bool s_gameRan = false;
int32_t s_exitCode = 0;
int64_t s_frameCount = 0;
RunRoomStartHook s_roomStartHook = nullptr;
int64_t s_startTime = 0;
int64_t s_previousStepTime = 0;
int64_t s_stepDelta = 0;
int64_t s_lastIterationTime = -1;  // -1 until the game starts (a stepped clock reads 0 there)
bool s_pacing = true;
bool s_fixedStep = false;  // the stepped clock moves one frame per main-loop iteration
RunStartOptions s_startOptions;
int32_t s_startRoom = -1;  // -startroom resolved; -1: the first room of the room order
RunEventHook s_eventHook = nullptr;
std::vector<std::string> s_restartArguments;

// The live rooms by room index (a persistent room keeps its entry while it is left).
std::vector<CRoom*> s_liveRooms;
int32_t s_roomIndex = -1;

KZObjectBase* s_globalObject = nullptr;

// Caption texts of the legacy score/lives/health caption.
const char* s_captionScore = nullptr;
const char* s_captionLives = nullptr;
const char* s_captionHealth = nullptr;
int32_t s_score = 0, s_lives = -1, s_health = 100;

thread_local uint32_t t_mainThreadMarker = 0;

// Every active instance of the current room in list order, reading the next one first so that an
// event may destroy the instance it runs on.
void PerformAll(int32_t type, int32_t subtype)
{
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->active.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstInactive)) Run_PerformEvent(i, type, subtype);
        i = next;
    }
}

void Flush()
{
    if (g_RunRoom) CRoom::FlushDestroyed(g_RunRoom, false);
}

// Settles a pass; true when the update must end (a room change is pending).
bool Settle()
{
    UpdateActiveLists();
    return g_NewRoom != kRoomChangeNone;
}

int32_t GameSpeed()
{
    double fps = g_FrameTimer.GetFPS();
    return fps > 0 ? int32_t(fps) : 30;
}

void CreateGlobalObject()
{
    int32_t globals = Link_GetVariGlobalCount();
    if (globals < 1) globals = 1;
    s_globalObject = KZObjectBase_Alloc(globals, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // With the collector enabled its freeing thread starts here. It is stopped and joined by
    // Runner_Shutdown (GC_Shutdown), and on any other way out of the process by the exit handler
    // GC_StartThread registers, which runs before the destructors of the statics it uses.
    GC_InitGameRoots(s_globalObject, g_GC.gc_enable && g_GC.threadRequested);
    Variable_Global_Init();
    Variable_Global_SetCount(globals);
}

}  // namespace

RunModuleHooks& Run_ModuleHooks()
{
    static RunModuleHooks hooks = [] {
        RunModuleHooks h;
        h.tileNotificationInit = TileNotification_Init;
        h.primitivesInit = GR_Draw_Init_Circle_Tables;
        h.dataStructuresFree = DS_FreeAll;
        h.roomEndInput = IO_Clear;
        h.gesturesFree = Gesture_FreeAll;
        h.inputEnd = [] {
            Input_ReleasePendingKeys();
            IO_Shutdown();
        };
        return h;
    }();
    return hooks;
}

// ---- run state ----

bool Run_IsRunning() { return s_running; }
void Run_SetRunning(bool running) { s_running = running; }
bool Run_RestartRequested() { return s_restartRequested; }
// A game ended by a signal reports it the way a shell does, whatever exit code the game set.
int32_t Run_GetExitCode() { return Run_QuitSignal() ? 128 + Run_QuitSignal() : s_exitCode; }
void Run_SetExitCode(int32_t code) { s_exitCode = code; }
int64_t Run_GetFrameCount() { return s_frameCount; }
int64_t Run_GetStepDelta() { return s_stepDelta; }
bool Run_GameStarted() { return s_gameStarted; }
bool Run_GameRan() { return s_gameRan; }
int32_t Run_GetCurrentRoomIndex() { return s_roomIndex; }
void Run_SetCurrentRoomIndex(int32_t index) { s_roomIndex = index; }
std::vector<CRoom*>& Run_LiveRooms() { return s_liveRooms; }
CRoom* Run_GetKeptRoom(int32_t index)
{
    return index >= 0 && size_t(index) < s_liveRooms.size() ? s_liveRooms[size_t(index)] : nullptr;
}
void Run_SetEventHook(RunEventHook hook) { s_eventHook = hook; }
void Run_SetStartOptions(const RunStartOptions& options) { s_startOptions = options; }
bool Run_HasEventHook() { return s_eventHook != nullptr; }

void Run_PerformEvent(CInstance* inst, int32_t type, int32_t subtype)
{
    if (s_eventHook) s_eventHook(inst, type, subtype);
    Event_Perform(inst, inst, type, subtype);
}

void Run_PerformAsyncEvent(CInstance* inst, int32_t subtype)
{
    if (s_eventHook) s_eventHook(inst, 7, subtype);
    Event_PerformAsync(inst, 7, subtype);
}

// Without pacing nothing waits: neither the loop's sleep nor the present's vsync timing.
// The main thread's steps of an archive's save then get this much time per frame.
constexpr int64_t kUnpacedJobBudgetMicroseconds = 4000;
void Run_SetPacing(bool on)
{
    s_pacing = on;
    Graphics_SetTimingMethod(on ? g_FramePacer.timingMethod : kTimingMethodNone);
}

void Run_RequestRoom(int32_t index) { g_NewRoom = index; }
void Run_RequestEnd(int32_t exitCode)
{
    s_exitCode = exitCode;
    g_NewRoom = kRoomChangeEnd;
}
// The debugger's log records the request itself, so that one replaced later in the frame (by a
// room change or the game's end) is still seen.
void Command_GameRestart()
{
    g_NewRoom = kRoomChangeRestart;
    if (Debug_EventsEnabled()) Debug_AddEvent(2, "Game restarted");
}

namespace {
bool s_gameEndCodeRunning = false;
bool GameEnding() { return g_NewRoom == kRoomChangeEnd || g_NewRoom == kRoomChangeError; }

// A step past the room order or to a room that does not exist ends the game: the end state is set
// before the report, so a script that catches the error still leaves the game ending, and a report
// that unwinds never leaves a room index behind that names no room.
void RoomError(const char* text)
{
    g_NewRoom = kRoomChangeError;
    VM_ErrorText(text);
}
}  // namespace

void Command_RoomGoto(int32_t index)
{
    if (GameEnding()) {
        KZ_ERROR_PRINTF("Unable to change room when exiting the game\n");
        return;
    }
    g_BuiltinGame.transitionKind = 0;
    g_NewRoom = index;
    if (!Room_Exists(index)) {
        char text[64];
        std::snprintf(text, sizeof text, "Unexisting room number: %d", index);
        RoomError(text);
    }
}

void Command_RoomGotoNext()
{
    int32_t next = Room_GetNext(s_roomIndex);
    if (next < 0) RoomError("Moving to next room after the last room.");
    else Command_RoomGoto(next);
}

void Command_RoomGotoPrevious()
{
    int32_t previous = Room_GetPrevious(s_roomIndex);
    if (previous < 0) RoomError("Moving to previous room before the first room.");
    else Command_RoomGoto(previous);
}

bool Command_GameEndRunning() { return s_gameEndCodeRunning; }

// The game-end code of the data file runs once per run, with the global object as self and other;
// a room request it makes is overridden by the end state set afterwards. Nothing happens while a
// restart the debugger asked for is under way.
void Command_GameEnd()
{
    if (Debugger_RestartPending()) return;
    s_gameEndCodeRunning = true;
    struct Clear {
        ~Clear() { s_gameEndCodeRunning = false; }
    } clear;
    std::vector<int32_t> ids;
    for (uint32_t k = 0; k < GameEnd_GetCount(); ++k) ids.push_back(GameEnd_Get(k));
    GameEnd_Clear();
    CInstance* global = reinterpret_cast<CInstance*>(GC_GetGlobalObject());
    for (int32_t id : ids) {
        CCode* code = Code_Get(Code_Add(id, 0));
        RValue result;
        if (code) Code_Execute(global, global, code, &result, 0);
    }
    g_NewRoom = kRoomChangeEnd;
}

// ---- start-up ----

namespace {
// The head of a script error report: where the error happened (the running event and its object,
// a timeline's moment, the room's creation code, or a shader being compiled).
std::string ErrorContext(const char* message)
{
    CExecContext c = Run_ExecContext();
    c.roomIndex = s_roomIndex;
    // The innermost byte code that runs names the action (an object event's unit its number).
    const int32_t action = Error_ActionNumber(g_pCurrentExec ? VM_RunName(g_pCurrentExec) : nullptr);
    if (c.eventType == kExecEventShaderCompile) return Error_FormatHead(c, action, message);
    if (g_EventType < 0 && g_EventType != kExecEventRoomCreation) {
        // No event runs.
        const char* object = g_EventObject >= 0 ? Object_GetName(g_EventObject) : nullptr;
        return "ERROR in action number " + std::to_string(action) + "\nof Unknown Event for object " +
               (object ? object : "<undefined>") + ":\n" + message;
    }
    c.eventType = g_EventType;
    c.eventSubtype = g_EventNumber;
    c.objectIndex = g_EventObject;
    return Error_FormatHead(c, action, message);
}
}  // namespace

namespace {
void Run_InitGlobals()
{
    s_captionScore = "Score: '";
    s_captionLives = "Lives: ";
    s_captionHealth = "Health: ";
    s_running = false;
    s_waitingForDebugger = false;
    g_NewRoom = kRoomChangeNone;
    s_score = 0;
    s_lives = -1;
    s_health = 100;
    s_frameCount = 0;
    s_roomStarted = false;
    s_gameStarted = false;
    s_gameRan = false;
    s_restartRequested = false;
}
}  // namespace

bool Runner_PreInit()
{
    // The runner's own images (particle shapes) are known before anything could make a texture.
    Graphics_RegisterBuiltinImages(g_BuiltinImageBlock);
    Graphics_SetBuiltinImageBlock(g_BuiltinImageBlock, g_BuiltinImageBlockSize);
    // Small blocks come from the memory manager's pools from here on (start-up sets it again).
    MemoryManager_EnablePools();
    File_InstallModuleHooks();
    HttpBridge_Install();
    Audio_InstallModuleHooks();
    Particle_InstallModule();
    // Cameras answer the surface stack, filters, layers and the window, and join the start-up.
    Camera_InstallServices();
    Background_InstallModule();
    Wallpaper_InstallModule();
    // Input sees the mouse and the virtual keys in GUI space through the GUI pass's own mapping.
    IO_SetGuiMatrixSource(GuiMatrixForInput);
    VirtualKey_SetGuiSizeSource(GuiSizeForVirtualKeys);
    // video_draw's frames land in rgba8 surfaces of the frame's size.
    VideoSurfaceServices videoSurfaces;
    videoSurfaces.create = VideoFrameSurface;
    videoSurfaces.free = [](int32_t surface) { Surface_Free(surface, true); };
    videoSurfaces.exists = Surface_Exists;
    Video_SetSurfaceServices(&videoSurfaces);
    RunModuleHooks& modules = Run_ModuleHooks();
    Run_ModuleStep(modules.tileNotificationInit);
    // -fixedstep: the stepped clock, and nothing waits. A later run of the process without it goes
    // back to the system clock. Texture pages are then loaded in the frame that asks for them
    // rather than by the workers over the following frames, whose pace no clock of ours sets: so a
    // run shows the same pictures in the same frames every time.
    s_fixedStep = Runner_Settings().fixedStep;
    if (s_fixedStep) {
        Timing_SetClock(&Timing_SteppedClock());
        Run_SetPacing(false);
    } else if (&Timing_GetClock() == &Timing_SteppedClock()) {
        Timing_SetClock(nullptr);
    }
    TextureLoadManager_Get().asyncLoading = s_fixedStep ? 0 : 1;
    Timing_Init();
    Run_ModuleStep(modules.tempFolderInit);
    Run_ModuleStep(modules.primitivesInit);
    Run_ModuleStep(modules.wallpaperInit);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MONETARY, "");
    Run_ModuleStep(modules.viewportTableInit);
    Run_ModuleStep(modules.particlesInit);
    Run_InitGlobals();
    Path_Init();
    Run_ModuleStep(modules.highscoreInit);
    ActiveLists_Init();
    Run_ModuleStep(modules.cameraBuiltinsInit);
    GC_Init();
    Sequence_Init();  // after the collector: its tables and prototypes start empty
    // A headless run that skips the main loop collects nothing: it only starts the game and its
    // first room. One that runs frames (-frames N) collects as a windowed run does, or its memory
    // would grow without bound.
    const bool noMainLoop = Runner_Settings().headless && Runner_Settings().frameLimit < 0;
    g_GC.headless = noMainLoop;
    g_GC.gc_enable = !noMainLoop;
    // Runtime errors raise through the exceptions module: it throws only on the main thread and only
    // once a game is loaded (an error from a worker thread, or before anything could catch it, is
    // shown instead of unwinding into std::terminate), and its report carries the event context.
    // The interpreter's bare raise (VM_InstallErrorRaise) throws from any thread at any time and is
    // left to the interpreter's own tests.
    Exceptions_Init();
    Exceptions_SetGameLoaded(false);
    Exceptions_SetErrorContext(ErrorContext);
    JS_InstallValueHooks();
    // Dispose methods run only while the game runs: from entering its first room to its end, and
    // not when code execution is switched off.
    g_GCServices.gameRunning = [] { return s_running && Code_IsGameRunning(); };
    // An instance let go as a root leaves the physics world at once, not when it is freed.
    g_GCServices.destroyPhysics = [](KZObjectBase* object) {
        auto* i = static_cast<CInstance*>(object);
        CPhysicsObject* body = i->physics;
        if (!body) return;
        i->physics = nullptr;
        if (g_InstanceServices.physicsDestroyBody) g_InstanceServices.physicsDestroyBody(i, body);
    };
    Variable_BuiltIn_InstallRuntime();  // built-in variables for byte code; script time-source callbacks
    Run_InstallGameScope();             // byte code reaches instances, objects, with-targets and scripts
    // The built-in variables are named before the data file's variable references are resolved.
    Variable_BuiltIn_InstallGroups();
    Variable_BuiltIn_Init();
    TimeLine_InstallEventSource();
    Instance_ResetPrototype();
    // `fps` and `fps_real` read what the main loop measures.
    BuiltinFrameStats stats;
    stats.framesLastSecond = [] { return g_FramePacer.GetFPS(); };
    stats.frameRate = DebugOverlay_GetFrameRate;
    Variable_BuiltIn_SetFrameStats(stats);
    // `view_current` reads the view the draw pass is drawing.
    if (!Variable_BuiltIn_Hooks().currentView) Variable_BuiltIn_Hooks().currentView = Run_GetViewCurrent;
    // Sprites answer the instance core, the variables, the draw pass and the texture table.
    Sprite_InstallModule();
    Font_InstallModule();
    // Dynamic texture groups and layer effects join the game's start, end and shutdown.
    TextureGroup_InstallModule();
    Effects_InstallModule();
    Layer_InstallEffectLayers();
    Collision_InstallInstanceServices();
    // Instances of physics objects get bodies; the phy_ variables read and write them.
    Physics_InstallModule();
    Profiler_InstallModule();
    DebugOverlay_InstallModule();
    // Local mouse events hit-test instances with their collision masks.
    IO_SetPointTest([](CInstance* i, float x, float y) { return i->Collision_Point(x, y, true); });
    // Window state a runner started by game_change takes over; one block per process.
    if (!SharedBlock_IsMapped()) SharedBlock_Open();
    return true;
}

void InitVXLFunctions()
{
    // The registrars of the modules present in this runner, under the group texts of the full set.
    // Groups whose module is not built yet print their text and register nothing. The six
    // script-library modules register their whole tables (BuiltinTables.h), built-ins not written yet
    // included, so every index stays where it is as the rest lands.
    static const char* const kGroups[] = {"Game..", "Math..", "Graphic..", "File..", "Resource..", "Interaction..",
                                          "3D..", "Particle..", "Misc..", "Time..", "DS..", "Sound..", "Physics..",
                                          "Gamepad..", "Buffers..", "Networking..", "Shaders..", "Tavro..",
                                          "Multiplayer.."};
    // The interpreter's language-construct built-ins (literals, new, typeof, try hooks) come first,
    // ahead of every module: the modules start 28 rows in.
    InternalBuiltins_Register();
    for (const char* g : kGroups) {
        KZ_DEBUG_PRINTF("%s", g);
        const std::string group(g);
        if (group == "Game..") Game_RegisterBuiltins();
        else if (group == "Math..") Math_RegisterBuiltins();
        else if (group == "Graphic..") Graphics_RegisterBuiltins();
        else if (group == "File..") File_RegisterBuiltins();
        else if (group == "Resource..") {
            Resource_RegisterBuiltins();
            Asset_InstallLookups();
        }
        else if (group == "Interaction..") {
            Function_Window_RegisterMessages(); // show_message opens the group
            Dialog_RegisterBuiltins();          // the dialogs and high scores that follow it
            Input_RegisterBuiltins();           // keyboard, mouse, virtual keyboard, then the gestures
        }
        else if (group == "Buffers..") {
            Buffer_RegisterBuiltins();
            VertexBuffer_RegisterBuiltins();
        }
        else if (group == "3D..") Matrix3D_RegisterBuiltins();
        else if (group == "Particle..") Particle_RegisterBuiltins();
        else if (group == "Misc..") Misc_RegisterBuiltins();
        else if (group == "Time..") Time_RegisterBuiltins();
        else if (group == "DS..") DS_RegisterFunctions();
        else if (group == "Sound..") Sound_RegisterBuiltins();
        else if (group == "Physics..") Physics_RegisterBuiltins();
        else if (group == "Gamepad..") Gamepad_RegisterBuiltins();
        else if (group == "Networking..") Network_RegisterBuiltins();
        else if (group == "Multiplayer..") {
            Rollback_RegisterBuiltins();
            Wallpaper_RegisterBuiltins();
        }
        else if (group == "Shaders..") {
            Shader_RegisterBuiltins();
            VertexFormat_RegisterBuiltins();
        }
        else if (group == "Tavro..") {
            Platform_RegisterBuiltins();         // from virtual_key_add, the platform stubs among them
            OS_RegisterBuiltins();               // the operating-system queries
            Video_RegisterBuiltins();            // the video player's rows
            TileNotification_RegisterBuiltins(); // the store-app tile stubs
            LayerManager::RegisterFunctions();   // after the platform rows
        }
    }
    // The camera and view built-ins follow every group, so no other row moves.
    Camera_RegisterBuiltins();
    KZ_DEBUG_PRINTF("Fini\n");
}

namespace {
void InitFunctionsHook() { InitVXLFunctions(); }

// The game's start values: the game speed from the header (the frame timer paces the loop with it),
// score, lives and the frame counter; the cursor as the options say.
void Game_Prepare()
{
    KZ_INFO_PRINTF("Game_Prepare()\n");
    g_FrameTimer.SetFPS(double(Game_GetHeader().gameSpeed));
    s_lives = -1;
    s_score = 0;
    s_frameCount = 0;
    if (IWindow* window = Run_GetWindow())
        window->SetCursor(Options_Get().showCursor ? kCursorArrow : kCursorNone);
    // The options' "@@DrawColour" becomes the default draw colour, which every game starts with.
    if (Options_Get().drawColourSet) GR_Draw_SetOptionsColour(Options_Get().drawColour);
    GR_Draw_ResetToDefaults();
}

// Where code records get their code: the compiled units of an executable that links them (none in
// the plain runner), else the code list the first pass read. Both must be known before the second
// pass, whose loaders (rooms and their instances' creation code) make code records as they read;
// a record made earlier finds no code and stays empty for good.
void LinkCodeRecords()
{
    CompiledCodeLink_Create();
    CodeEntrySource src;
    src.count = CodeList_GetCount();
    src.entryOffset = [](uint32_t i) { return CodeList_GetOffset(i); };
    src.newLayout = Game_IsNewFormat();
    src.debugOffset = [](uint32_t i) { return LineTables_GetOffset(i); };
    src.sourceText = [](uint32_t i) { return Game_GetSourceText(int32_t(i)); };
    Code_SetEntrySource(src);
}

// The game preparation that the loaded data needs before the first room: global variables, the
// interpreter's string table, scripts, time lines, objects and rooms.
bool PrepareGame()
{
    // Game option: a method bound to a struct runs with `other` set to the caller's `self`.
    g_VMMethodCallsSetOther = Options_Get().methodCallsSetOther;
    Options_Apply();
    Variable_Global_ResetGameState();
    KZ_INFO_PRINTF("Audio_Init()\n");
    Audio_Init();
    // Pads after the sound, as the slots' start-up expects; standard pads need the data file's
    // feature bit 4 (older files have every bit set).
    Gamepad_SetStandardEnabled((Game_GetHeader().featureMask & 4) != 0);
    Gamepad_Init(Runner_Settings().noDirectInput);
    Game_Prepare();
    s_vmStrings.clear();
    for (uint32_t i = 0; i < Strings_GetCount(); ++i) s_vmStrings.push_back(Strings_Get(i));
    // (the interpreter's shared constants of an earlier table are released)
    VM_SetStringTable(s_vmStrings.data(), int32_t(s_vmStrings.size()));
    Code_SetGameRunning(Runner_Settings().codeExecution);
    // From here a script error is a script exception; the outer catchers hand it to the
    // unhandled-exception path.
    Exceptions_SetGameLoaded(true);
    // The scripts are linked and the global-initialisation code runs, in its order, with the global
    // object as self and other; a game end requested there stops the rest.
    KZ_INFO_PRINTF("Script_Prepare() \n");
    bool scripts = false;
    Exceptions_RunGuarded([](void* ok) { *static_cast<bool*>(ok) = Script_Prepare(); }, &scripts);
    if (!scripts) {
        KZ_ERROR_PRINTF("Failed to compile the scripts.\n");
        return false;
    }
    KZ_INFO_PRINTF("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare()) {
        KZ_ERROR_PRINTF("Failed to compile the actions in the time lines.\n");
        return false;
    }
    if (!DataFile_PrepareObjects()) return false;
    KZ_INFO_PRINTF("Room_Prepare() \n");
    if (!Room_Prepare()) return false;
    // The sequences' event maps and moment names become methods now that the code is linked.
    Sequence_LinkEventFunctions();
    // The render states as the game starts them; every game start takes them back from here.
    g_RenderStateManager.PushState();
    KZ_INFO_PRINTF("Finished PrepareGame() \n");
    return true;
}
}  // namespace

// -startroom NAME or INDEX (decimal digits: a room index) against the loaded rooms, before any of
// the game's code runs. A room that is not there is refused with a message naming it.
static bool ResolveStartRoom(const CRunSettings& settings)
{
    s_startRoom = -1;
    if (!settings.startRoomGiven) return true;
    const std::string& name = settings.startRoom;
    if (name.empty()) {
        KZ_ERROR_PRINTF("-startroom needs a room name or index\n");
        return false;
    }
    int32_t index = -1;
    if (name.find_first_not_of("0123456789") == std::string::npos) {
        if (name.size() <= 9) index = int32_t(std::stol(name));
        if (index < 0 || !Room_Exists(index)) {
            KZ_ERROR_PRINTF("-startroom: there is no room %s (the game has %d room slots)\n", name.c_str(),
                            Room_GetCount());
            return false;
        }
    } else {
        index = Room_FindByName(name.c_str());
        if (index < 0 || !Room_Exists(index)) {
            KZ_ERROR_PRINTF("-startroom: there is no room named \"%s\"\n", name.c_str());
            return false;
        }
    }
    s_startRoom = index;
    return true;
}

// Start-up's entry into the data file: the game's folder becomes the working directory, then the
// game file is read; without one the process exits with code 1.
static void RunnerLoadGame(const char* path)
{
    KZ_DEBUG_PRINTF("RunnerLoadGame: %s\n", path ? path : "(null)");
    Variable_BuiltIn_SetWorkingDirectory(path);
    if (path && *path) {
        // The bundle is the game file's own folder, so a file that is not there is not in the
        // bundle. The save area that could hold it instead is named by the file's own header, so
        // there is no second place to look before it has been read: the read below then fails.
        if (!File_Exists(path)) KZ_DEBUG_PRINTF("not in bundle\n");
        KZ_DEBUG_PRINTF("RunnerLoadGame() - %s\n", path);
    }
    if (!path || !*path || !DataFile_ReadGameFile(path)) {
        KZ_ERROR_PRINTF("Unable to find game!!: %s\n", path ? path : "(null)");
        exit(1);
    }
}

void Runner_Init()
{
    CRunSettings& settings = Runner_Settings();
    MemoryManager_EnablePools();
    t_mainThreadMarker = 0x1337C0DE;
    KZ_DEBUG_PRINTF("Create Error Form\n");
    // The job manager's workers (threads start on demand); the frame wait hands it its budget first.
    JobManager_Global().Init();
    g_FramePacer.hooks.spendOnJobs = [](int64_t budget) -> int64_t {
        JobManager& jobs = JobManager_Global();
        return jobs.MainThreadWorker() ? jobs.TimingWait(budget) : budget;
    };
    KZ_DEBUG_PRINTF("\n***************************************\n*     Tavro Games Runner v%d.%d(%d)[r%d]    *\n"
                    "***************************************\t \n",
                    KZ_VERSION_MAJOR, KZ_VERSION_MINOR, KZ_VERSION_BUILD, KZ_VERSION_REVISION);
    // The script table's loader and the lookup of script names by the built-in registry; global
    // scripts see the room-change state to stop after a game end.
    Script_Register();
    Script_SetRoomStateQuery([] { return g_NewRoom; });
    // The texture loader exists before the data file is read (its chunks make textures).
    TextureLoadManager_Get().Init();
    Run_InstallQuitHandling();
    // The mouse pass finds the pointer through the window's view ports.
    IO_SetWindowPointer([](float* x, float* y) {
        *x = float(Window_GetMouseRoomX(0));
        *y = float(Window_GetMouseRoomY(0));
    });
    RunnerLoadGame(settings.game.c_str());
    s_startTime = int64_t(std::time(nullptr));
    // options.ini beside the game file.
    {
        std::string dir = settings.game;
        size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        Runner_ReadOptionsIni((dir + "options.ini").c_str());
    }
    KZ_DEBUG_PRINTF("Get Resolution\n");
    {
        // Native libraries load only from the game's own folder.
        std::string folder = settings.game;
        size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
        DLL_SetGameFolder(folder.c_str());
    }
    DataFile_SetInitFunctionsHook(&InitFunctionsHook);
    CodeLink_RegisterChunkLoaders();
    DataFile_SetFirstPassLoader(ChunkTag("VARI"), Variables_LoadChunk);
    if (!Code_Load(DataImage_Start(), DataImage_Size())) {
        KZ_ERROR_PRINTF("Failed to load the game\n");
        s_exitCode = 1;  // a game that could not be loaded ends the process with a failure
        return;
    }
    LinkCodeRecords();
    KZ_DEBUG_PRINTF("Create Window\n");
    if (!Run_CreateWindow()) return;
    // The spin of a precise frame wait keeps the window answering.
    Timing_SetMessagePump([] {
        if (t_mainThreadMarker == 0x1337C0DE) Run_ProcessMessages();
    });
    KZ_DEBUG_PRINTF("Init Graphics\n");
    KZ_DEBUG_PRINTF("GR_D3D_Init()\n");
    {
        const CGameHeader& header = Game_GetHeader();
        // The game's display flags: vsync, linear filtering, keep aspect and the single first show
        // as the header gives them; fullscreen unless asked to run in a window.
        uint32_t flags = header.windowFlags & (GRAPHICS_INIT_VSYNC | GRAPHICS_INIT_LINEAR_FILTER |
                                               GRAPHICS_INIT_KEEP_ASPECT | GRAPHICS_INIT_SHOW_ONCE);
        if ((header.windowFlags & kHeaderFlagFullscreen) && !settings.inAWindow) flags |= GRAPHICS_INIT_FULLSCREEN;
        int32_t w = 0, h = 0;
        Run_GetWindow()->GetClientSize(w, h);
        if (!Run_InitGraphics(Run_GetWindow(), w, h, flags)) {
            // Without a device nothing can be drawn: start-up ends here and the runner shuts down.
            KZ_ERROR_PRINTF("Failed to create the graphics device\n");
            return;
        }
    }
    KZ_DEBUG_PRINTF("Tileset_InitTextures()\n");
    Run_ModuleStep(Run_ModuleHooks().tilesetInitTextures);
    KZ_DEBUG_PRINTF("Sprite_InitTextures()\n");
    Run_ModuleStep(Run_ModuleHooks().spriteInitTextures);
    KZ_DEBUG_PRINTF("IO Init\n");
    {
        // -playback wins over -record: a replayed run is not recorded again.
        const CRunSettings& cl = Runner_Settings();
        if (cl.playback) IO_SetCommandLineFile(cl.playbackFile.c_str(), true);
        else if (cl.recording) IO_SetCommandLineFile(cl.recordFile.c_str(), false);
        else IO_SetCommandLineFile(nullptr, false);
    }
    IO_Init();
    Input_ResetLegacyJoystick();
    {
        // A run asked to replay or record input that cannot do so ends here: played live, or not
        // recorded, it would report a success it did not have.
        const CRunSettings& cl = Runner_Settings();
        const bool wanted = cl.playback || cl.recording;
        const std::string& file = cl.playback ? cl.playbackFile : cl.recordFile;
        if (wanted && file.empty()) KZ_ERROR_PRINTF("%s needs a file\n", cl.playback ? "-playback" : "-record");
        if (wanted && !(cl.playback ? IO_CommandLinePlaying() : IO_CommandLineRecording())) {
            s_exitCode = 1;
            return;
        }
    }
    KZ_DEBUG_PRINTF("Process Messages\n");
    Run_ProcessMessages();
    KZ_DEBUG_PRINTF("Splash!\n");
    Splash_RunAtStartup(settings.game.c_str(), settings.headless);
    // The overlay keeps its window layout in the save area; a headless run (tests, tools) keeps none.
    {
        const std::string saveFolder = settings.headless ? std::string() : File_GetSaveFolder();
        DebugOverlay_SetSettingsFile(saveFolder.empty() ? nullptr : (saveFolder + "imgui.ini").c_str());
    }
    KZ_DEBUG_PRINTF("Start Frame\n");
    Start_Frame();
    KZ_DEBUG_PRINTF("Part Create Textures\n");
    Run_ModuleStep(Run_ModuleHooks().particleCreateTextures);
    KZ_DEBUG_PRINTF("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    if (settings.debugServerPort >= 0) Debug_StartServer(settings.debugServerPort, settings.debugServerAnyAddress);
    KZ_DEBUG_PRINTF("VM Init\n");
    VM_ClearBreakpoints();
    if (settings.wallpaper) {
        KZ_DEBUG_PRINTF("Wallpaper Network\n");
        NetworkManager::Create();
    }
    KZ_DEBUG_PRINTF("Create Load Form\n");
    KZ_DEBUG_PRINTF("Do The Work\n");
    std::srand(unsigned(std::time(nullptr)));
    if (!LoadGameData()) {
        KZ_ERROR_PRINTF("Failed to load the game\n");
        s_exitCode = 1;  // a game that could not be loaded ends the process with a failure
        return;
    }
    if (!ResolveStartRoom(settings)) {
        s_exitCode = 1;
        return;
    }
    KZ_DEBUG_PRINTF("Variable_Global_Init()\n");
    CreateGlobalObject();
    KZ_DEBUG_PRINTF("PrepareGame()\n");
    // The time-source tree is built fresh for each loaded game (ids restart).
    TimeSource_Init();
    bool prepared = false;
    try {
        Run_QuitCatchScope quit;
        prepared = PrepareGame();
    } catch (RunQuitUnwind&) {
        return;  // asked to quit while the global-initialisation code ran: no game to end
    }
    if (!prepared) {
        s_exitCode = 1;
        return;
    }
    if (Run_QuitRequested()) return;
    GameFolders_ResetSavePrefix();
    GameFolders_GetSavePrefix(Game_GetHeader().projectName);
    KZ_DEBUG_PRINTF("Run_Start\n");
    Run_Start();
    // A runner started by game_change tells the one waiting for it that it has taken over; without
    // a display no present will, so a headless one does it once its game has started.
    if (!SharedBlock_OwnsWindow() && settings.headless) ++SharedBlock_Get()->shownCounter;
    Run_ModuleStep(Run_ModuleHooks().audioPostStatusEvent);
    Run_ModuleStep(Run_ModuleHooks().skeletonErrorsReport);
}

// ---- game start and rooms ----

namespace {
// The names of the layers the carried instances stood on (none noted for a dynamic layer, no
// layer, or an instance that keeps a view-space or GUI layer): the next room puts each on its
// layer of the same name.
std::unordered_map<const CInstance*, std::string> s_carriedLayerNames;

void NoteCarriedLayerNames(CRoom* room, const InstanceList& carried)
{
    s_carriedLayerNames.clear();
    for (int32_t k = 0; k < carried.count; ++k) {
        CInstance* inst = carried.items[k];
        if (!(inst->instFlags & kInstOnLayer)) continue;
        CLayer* l = LayerManager::GetLayerFromID(room, inst->layer);
        if (l && !l->dynamic && l->name) s_carriedLayerNames[inst] = l->name;
    }
}

// The layer a carried instance takes in the room it enters: the first of the name it stood on, or
// a new one of that name at its depth; -1 (a layer at its depth) when it stood on none.
int32_t CarriedLayerId(CRoom* room, CInstance* inst)
{
    const auto noted = s_carriedLayerNames.find(inst);
    if (noted == s_carriedLayerNames.end()) return -1;
    const char* name = noted->second.c_str();
    CLayer* l = LayerManager::GetLayerFromName(room, name);
    if (!l) l = LayerManager::AddLayer(room, Real_TruncToInt32(inst->depth), name, kLayerKindRoom);
    return l->id;
}

// An instance's body is part of the world of the room it stands in.
void DropBody(CInstance* i)
{
    CPhysicsObject* body = i->physics;
    if (!body) return;
    i->physics = nullptr;
    if (g_InstanceServices.physicsDestroyBody) g_InstanceServices.physicsDestroyBody(i, body);
}
}  // namespace

void Run_Start()
{
    if (!s_running) {
        s_running = true;
        s_gameRan = true;
        Run_StartGame(false);
    }
    s_waitingForDebugger = false;
    // The profiler exists only for games that leave debugging enabled; "-profiledump" switches it on.
    if (Debug_EventsEnabled()) {
        const CRunSettings& settings = Runner_Settings();
        Profiler::Init(settings.profileDumpFile.empty() ? nullptr : settings.profileDumpFile.c_str(),
                       settings.profileDumpFile.empty() ? 0 : settings.profileInterval);
    }
    g_FramePacer.Reset();
    KZ_INFO_PRINTF("**********************************.\n");
    KZ_INFO_PRINTF("Entering main loop.\n");
    KZ_INFO_PRINTF("**********************************.\n");
    s_previousStepTime = Timing_GetMicroseconds();
    s_lastIterationTime = s_previousStepTime;
    // The stepped clock's first step lies before the first frame, which thus reads 1/60 s; each
    // frame steps it once more before it ends.
    if (s_fixedStep) Timing_SteppedClock().Step();
}

void Run_StartGame(bool restart)
{
    Run_ModuleStep(Run_ModuleHooks().effectsInit);
    KZ_DEBUG_PRINTF("Done g_EffectsManager.Init()\n");
    g_RenderStateManager.PopState(false);
    g_RenderStateManager.PushState();
    KZ_DEBUG_PRINTF("Done RenderStateManager\n");
    Input_ResetLegacyJoystick();
    if (restart) Gamepad_PostAllDiscovered();
    if (restart) UILayer_RestartRoomLayers();
    ObjectLists_Free();
    ObjectLists_Build();
    KZ_DEBUG_PRINTF("Done ObjectLists\n");
    // A failed initialiser (its error reported) stops the start before any room.
    if (!Extension_Initialize()) return;
    KZ_DEBUG_PRINTF("Done Extension_Initialize\n");
    if (s_liveRooms.size() < size_t(Room_GetCount())) s_liveRooms.resize(size_t(Room_GetCount()), nullptr);
    InstanceList& carried = Room_CarriedInstances();
    if (carried.count > 0) {
        KZ_DEBUG_PRINTF("Doing Persistent Instances\n");
        // On a restart the instances carried only for being persistent are dropped; those carried
        // for standing on a layer outside the room's space stay.
        int32_t kept = 0;
        for (int32_t k = 0; k < carried.count; ++k) {
            CInstance* inst = carried.items[k];
            bool drop = !restart || (inst->instFlags & kInstPersistent);
            if (drop) {
                s_carriedLayerNames.erase(inst);
                inst->RemoveFromLists();
                inst->RemoveFromIdMap();
                GC_RemovePermanentRoot(inst);
            } else {
                carried.items[kept++] = inst;
            }
        }
        carried.count = kept;
        KZ_DEBUG_PRINTF("Done Persistent Instances\n");
    }
    if (g_NewRoom == kRoomChangeEnd || g_NewRoom == kRoomChangeError) {
        KZ_ERROR_PRINTF("Game ended before loading first room\n");
        s_running = false;
        return;
    }
    if (g_NewRoom == kRoomChangeNone || g_NewRoom == kRoomChangeRestart) g_NewRoom = Game_GetRoomOrder(0);
    // The first start goes to the room -startroom named: straight there, or through the room the
    // game would have started in.
    const int32_t startRoom = restart ? -1 : s_startRoom;
    const bool throughFirst = startRoom >= 0 && s_startOptions.startRoomThroughFirst && g_NewRoom != startRoom;
    if (startRoom >= 0 && !throughFirst) g_NewRoom = startRoom;
    KZ_DEBUG_PRINTF("About to startroom\n");
    if (g_NewRoom < 0 || !Room_GetByIndex(g_NewRoom)) {
        KZ_ERROR_PRINTF("The game has no room to start in\n");
        s_running = false;
        return;
    }
    try {
        Run_QuitCatchScope quit;
        Room_Start(g_NewRoom, true);
        // The start room overrides a room change the first room asked for, not a game end.
        if (throughFirst && !GameEnding()) Room_Switch(startRoom);
        if (!restart && s_startOptions.keepStartRoom && g_NewRoom >= 0) g_NewRoom = kRoomChangeNone;
        if (!restart && s_startOptions.afterStartRoom && !GameEnding()) {
            Exceptions_RunGuarded([](void*) { s_startOptions.afterStartRoom(); }, nullptr);
        }
        if (g_NewRoom >= 0) Room_Switch(g_NewRoom);
    } catch (RunQuitUnwind&) {
        // A quit request left the first room's start-up code: the room exists, so the game ends
        // through its end events.
        s_running = false;
    }
    s_gameStarted = true;
}

bool Run_ApplyRoomChange()
{
    // A restart the debugger asked for that a later request replaced is over: it will not run.
    if (g_NewRoom != kRoomChangeRestart && g_NewRoom != kRoomChangeNone) Debugger_SetRestartPending(false);
    switch (g_NewRoom) {
        case kRoomChangeEnd:
        case kRoomChangeError:
            s_running = false;
            return true;
        case kRoomChangeRestart:
            Run_EndGame();
            g_NewRoom = kRoomChangeRestart;
            Run_StartGame(true);
            Debug_ReapplyAfterRestart();
            return !s_running;
        case kRoomChangeNone:
            return false;
        default:
            if (g_NewRoom < 0) {
                s_running = false;
                return true;
            }
            Room_Switch(g_NewRoom);
            return false;
    }
}

void Room_Switch(int32_t index)
{
    if (Game_IsDebugMode() || Debug_EventsEnabled()) {
        const char* from = Room_GetName(s_roomIndex);
        const char* to = Room_GetName(index);
        if (Game_IsDebugMode()) KZ_DEBUG_PRINTF("Room switch from %s to %s\n", from ? from : "", to ? to : "");
        if (Debug_EventsEnabled()) Debug_AddEvent(2, "Room switch from %s to %s", from ? from : "", to ? to : "");
    }
    Room_End(false);
    Room_Start(index, false);
}

void Room_GotoImmediately(int32_t index)
{
    const char* from = Room_GetName(s_roomIndex);
    const char* to = Room_GetName(index);
    KZ_DEBUG_PRINTF("Room switch from %s to %s\n", from ? from : "", to ? to : "");
    Room_End(false);
    Room_Start(index, false);
}

void Room_End(bool gameEnd)
{
    CRoom* room = g_RunRoom;
    if (room) {
        // The cameras made for the room's views on entry stay with a persistent room. Every other
        // camera made for a room is freed first, before the room's end events (also one a script
        // took off its view with view_set_camera, which no room names any more).
        for (RoomView* v : room->views)
            if (v)
                if (CCamera* c = CameraManager::GetCamera(v->cameraId)) c->kept = room->persistent;
        CameraManager::CleanUpRoomCameras();
        UpdateActiveLists();
        Flush();
        int32_t saved = g_NewRoom;
        g_NewRoom = kRoomChangeNone;
        g_EffectsManager.CallRoomHook("room_end", nullptr, false);
        PerformAll(7, 5);  // room end
        UpdateActiveLists();
        Flush();
        if (gameEnd) {
            PerformAll(7, 3);  // game end
            // The room's end spares persistent instances their clean-up; the game's end is theirs.
            CRoom::CleanUpPersistent(room);
            UpdateActiveLists();
            Flush();
        }
        g_NewRoom = saved;
    }
    Run_ModuleStep(Run_ModuleHooks().roomEndParticles);
    Run_ModuleStep(Run_ModuleHooks().roomEndInput);
    InstanceList& carried = Room_CarriedInstances();
    carried.Clear();
    s_carriedLayerNames.clear();
    if (!room) return;
    // Bodies belong to the room's world: every instance loses its body here, and the ones that
    // come back (carried, or in a persistent room entered again) get a new one in the room they
    // enter.
    for (CInstance* i = room->active.head; i; i = i->next) {
        DropBody(i);
        bool carry = (i->instFlags & kInstNonRoomLayer) ||
                     ((i->instFlags & kInstPersistent) && !(i->instFlags & (kInstDestroyed | kInstDeactivated | kInstDestroyPending)));
        if (carry) carried.AddOnce(i);
    }
    for (CInstance* i = room->deactivated.head; i; i = i->next) {
        DropBody(i);
        if (i->instFlags & kInstNonRoomLayer) carried.AddOnce(i);
    }
    NoteCarriedLayerNames(room, carried);  // before the layers let their instances go
    LayerManager::RoomEndLayers(room);
    // Carried instances leave the room they stood in; the room must not free them. One standing on
    // a view-space or GUI layer of a room that is torn down keeps its element: the layer is parked
    // with it for the next room.
    for (int32_t k = 0; k < carried.count; ++k) {
        CInstance* inst = carried.items[k];
        bool parked = !room->persistent && (inst->instFlags & kInstNonRoomLayer);
        CRoom::RemoveInstanceKeepObject(room, inst, !parked);
    }
    UpdateActiveLists();
    Flush();
    if (room->persistent) {
        // The room keeps its instances; they leave their objects' lists and the id map until the
        // room is entered again.
        for (CInstance* i = room->active.head; i; i = i->next) {
            if (i->instFlags & (kInstGone | kInstDeactivated)) continue;
            CObject::RemoveInstance(i->object, i);
            i->RemoveFromIdMap();
        }
        // Its instances stay in memory but not in the trees; the next room builds them anew.
        Collision_ResetTrees();
    } else {
        if (s_roomIndex >= 0 && size_t(s_roomIndex) < s_liveRooms.size()) s_liveRooms[size_t(s_roomIndex)] = nullptr;
        LayerManager::DestroyAllLayers(room);
        // The cameras made for its views on entry went with the room above; a camera a script made
        // and put on a view (view_set_camera) is the script's until camera_destroy.
        for (RoomView* v : room->views)
            if (v) v->cameraId = -1;
        delete room;
    }
    g_RunRoom = nullptr;
    ActiveLists_Activation().Clear();
}

void Room_Start(int32_t index, bool gameStart)
{
    g_NewRoom = kRoomChangeNone;
    // The instances that come in (new, persistent, or back with a room entered again) are looked at
    // by the next update's first walk as a whole.
    Instance_NoteMotion();
    if (gameStart) IO_Clear();
    if (index < 0) return;
    if (s_liveRooms.size() <= size_t(index)) s_liveRooms.resize(size_t(index) + 1, nullptr);
    s_roomIndex = index;
    CRoom* room = s_liveRooms[size_t(index)];
    bool fresh = room == nullptr;
    if (!fresh) {
        // A persistent room entered again: its instances come back to their objects and the id map.
        // A deactivated instance it kept stays in the id map, so it can be activated by id while
        // another room runs; that room's end-of-pass settling never sees this room's lists, so the
        // instance comes back here in the deactivated list without its flag. It is settled into
        // the active list now, as the end of that pass would have done, instead of being left where
        // no event, query or activation reaches it (its object takes it back below, with the others).
        CRoom::ReturnReactivated(room, false);
        for (CInstance* i = room->active.head; i; i = i->next) {
            if (i->instFlags & (kInstGone | kInstDeactivated)) continue;
            CObject::AddInstance(i->object, i);
            i->RecreatePhysicsBody(room);
            i->AddToIdMap();
            i->CollisionRefresh();
        }
        for (CInstance* i = room->deactivated.head; i; i = i->next) i->RecreatePhysicsBody(room);
        g_RunRoom = room;
    } else {
        room = new CRoom();
        s_liveRooms[size_t(index)] = room;
        g_RunRoom = room;
        CRoom::Assign(room, Room_GetByIndex(index), false, true);
    }
    LayerManager::AttachParkedLayers(room);
    UILayer_CreateRoomLayers();
    Collision_RebuildTrees(false);
    Run_ModuleStep(Run_ModuleHooks().roomStartParticles);
    // Carried instances: into the room, or onto the instance of the same id a persistent room kept.
    InstanceList& carried = Room_CarriedInstances();
    for (int32_t k = 0; k < carried.count; ++k) {
        CInstance* inst = carried.items[k];
        CInstance* same = nullptr;
        for (CInstance* i = room->active.head; i && !same; i = i->next)
            if (i->id == inst->id && i != inst) same = i;
        if (same) {
            same->CopyFrom(inst, false);
            same->RecreatePhysicsBody(room);
            same->instFlags &= ~(kInstNonRoomLayer | 0x4000000u | kInstOnLayer);
            same->instFlags |= 0x100u;
            inst->RemoveFromLists();
            inst->RemoveFromIdMap();
            GC_RemovePermanentRoot(inst);
        } else {
            if (!(inst->instFlags & kInstNonRoomLayer)) inst->layer = CarriedLayerId(room, inst);
            CRoom::AddInstance(room, inst);
            CObject::AddInstance(inst->object, inst);
            inst->RecreatePhysicsBody(room);
            inst->instFlags |= kInstBBoxStale | 0x100u;
            inst->AddToIdMap();
            inst->CollisionRefresh();
        }
    }
    carried.Clear();
    s_carriedLayerNames.clear();
    LayerManager::RoomStartLayers(room);
    CameraManager::InitForRoom();
    Room_UpdateRenderSize();
    if (fresh) {
        for (int32_t k = 0; k < room->creationOrderCount; ++k) {
            CInstance* inst = Instance_FindById(room->creationOrder[k]);
            if (!inst) continue;
            if (inst->instFlags & 0x100u) {
                inst->instFlags &= ~0x100u;
                continue;
            }
            if (inst->instFlags & kInstGone) continue;
            Run_PerformEvent(inst, 14, 0);
            Exceptions_RunGuarded(
                [](void* p) {
                    CInstance* inst = static_cast<CInstance*>(p);
                    RValue result;
                    if (inst->preCreateCode) Code_Execute(inst, inst, inst->preCreateCode, &result, 0);
                    inst->instFlags |= kInstCreated;
                    Run_PerformEvent(inst, 0, 0);
                    // Also after a create event that destroyed the instance: it is flushed only
                    // once every placed instance has been created.
                    if (inst->creationCode) Code_Execute(inst, inst, inst->creationCode, &result, 0);
                },
                inst);
        }
        std::free(room->creationOrder);
        room->creationOrder = nullptr;
        room->creationOrderCount = room->creationOrderCapacity = 0;
    } else {
        for (CInstance* i = room->active.head; i; i = i->next) i->instFlags &= ~0x100u;
    }
    UpdateActiveLists();
    Flush();
    if (gameStart) {
        PerformAll(7, 2);  // game start
        UpdateActiveLists();
        Flush();
    }
    if (fresh && room->creationCode) {
        int32_t t = g_EventType, n = g_EventNumber, o = g_EventObject;
        g_EventObject = -1;
        g_EventType = -2;
        g_EventNumber = -1;
        // The room's code runs with a script object of its own as self and other: what it stores
        // on self lives only as long as that object.
        Exceptions_RunGuarded(
            [](void* p) {
                RValue holder;
                KZObjectBase* self = VM_NewStruct(&holder);
                GC_AddPermanentRoot(self);
                struct Unroot {
                    KZObjectBase* o;
                    ~Unroot() { GC_RemovePermanentRoot(o); }
                } unroot{self};
                RValue result;
                CInstance* as = reinterpret_cast<CInstance*>(self);
                Code_Execute(as, as, static_cast<CCode*>(p), &result, 0);
            },
            room->creationCode);
        g_EventType = t;
        g_EventNumber = n;
        g_EventObject = o;
    }
    PerformAll(7, 4);  // room start
    g_EffectsManager.CallRoomHook("room_start", nullptr, false);
    UpdateActiveLists();
    Flush();
    s_roomStarted = true;
    if (s_roomStartHook) s_roomStartHook(index);
}

void Run_SetRoomStartHook(RunRoomStartHook hook) { s_roomStartHook = hook; }

void Run_EndGame()
{
    Room_End(true);
    for (CRoom*& r : s_liveRooms) {
        if (r && r != g_RunRoom) delete r;
        r = nullptr;
    }
    s_liveRooms.clear();
    g_RunRoom = nullptr;
    s_roomIndex = -1;
    const bool finalised = Extension_Finalize();
    // Buffers, data structures and the text state go whether or not the finalisers ran, but only
    // after them: a finaliser may still read a buffer or a map the game handed to its extension.
    // Every container goes (a restarted game's new ones start again at slot 0, and async_load reads
    // -1 again), and the text state (font, alignments, draw colour and alpha) starts over with the
    // next game. Queued events whose maps and buffers are about to go are dropped first: they would
    // otherwise fire in the next game with whatever it has made in those slots since.
    Async_DropMapEvents();
    Buffer_FreeAll();
    Run_ModuleStep(Run_ModuleHooks().dataStructuresFree);
    GR_Text_Reset();
    // Gestures in flight and their queued events belong to the game that ends: a restarted game's
    // instances have the same ids, and a drag held across the restart would go on in them.
    Run_ModuleStep(Run_ModuleHooks().gesturesFree);
    // A failed finaliser (its error reported) stops the rest of the clean-up, the final full
    // collection with it.
    if (finalised) {
        RunModuleHooks& modules = Run_ModuleHooks();
        Run_ModuleStep(modules.cursorReset);
        Run_ModuleStep(modules.soundsStopAll);
        Run_ModuleStep(modules.textureGroupsRelease);
        g_RenderStateManager.SetDefaults();
        Collision_ResetTrees();
        Run_ModuleStep(modules.effectsReset);
        // Pending call-later sources belong to the run that ends (or restarts); the finalisers may
        // still have looked at them or added some.
        TimeSource_CancelAllCalls();
        GC_Collect(4);
    }
}

// ---- the frame ----

void UpdateActiveLists()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionUpdateActiveLists);
    InstanceList& activation = ActiveLists_Activation();
    // The room moves every instance whose deactivated flag changed between its lists, files it in
    // or out of its object's instance list and moves its layer element.
    if (activation.count > 0 && g_RunRoom) CRoom::ApplyActivation(g_RunRoom);
    activation.Clear();
    InstanceList& change = ActiveLists_ObjectChange();
    for (int32_t k = 0; k < change.count; ++k) {
        if (change.items[k]) {
            change.items[k]->ApplyObjectChange();
            change.items[k]->instFlags &= ~kInstQueuedObjectChange;
        }
    }
    change.Clear();
    // Instances whose depth a script changed move to the layer of their new depth.
    InstanceList& depth = ActiveLists_DepthChange();
    for (int32_t k = 0; k < depth.count; ++k) {
        CInstance* inst = depth.items[k];
        if (!inst) continue;
        inst->instFlags &= ~kInstQueuedDepthChange;
        if (g_RunRoom && !(inst->instFlags & kInstGone)) LayerManager::InstanceDepthChanged(g_RunRoom, inst);
    }
    depth.Reset();  // keeps its storage: depth changes come every frame
    // Particle systems whose depth was set during the pass move to a layer of that depth.
    ParticleSystem_ApplyPendingDepths();
    Audio_SubTick();
}

namespace {
// Instances made one after another lie one after another in memory, in chunks of the instance's
// size rounded up to 128 bytes (InstanceSlab.cpp), and the room's list keeps them in that order.
// The walks below ask for the fields they read some instances ahead: a walk's step is a few
// nanoseconds against a memory access of about a hundred, so the hint must run far ahead (32 measured
// best at 50,000 instances). A prefetch never faults, so an instance elsewhere in memory only makes
// the hint useless.
constexpr uintptr_t kPrefetchAhead = 32;
inline void PrefetchAhead(const CInstance* i)
{
    // The one line these walks read: link, flags, position, image and motion (Instance.h).
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&i->next) + kPrefetchAhead * kInstanceChunkBytes), 1);
}

// a != 0 || b != 0 for floats (NaN counts as not 0, -0 as 0), read as their bits: one test instead of
// two compares that each check for NaN, in a walk that asks it of every instance. The bits of any
// number of floats ORed, the sign masked off, answer the same for all of them at once.
inline bool EitherNonZero(float a, float b)
{
    return ((std::bit_cast<uint32_t>(a) | std::bit_cast<uint32_t>(b)) & 0x7FFFFFFFu) != 0;
}

// The room whose last first walk found no instance in motion (null when it found one, or before
// any walk).
const CRoom* s_stillRoom = nullptr;

// What the update's first walk gathers: every instance's flags ORed, the bits of every instance's
// speed components, friction and gravity ORed (tested once after the walk, as EitherNonZero tests),
// and whether any has a path record.
struct FirstWalkResult {
    uint32_t anyFlags = 0;
    uint32_t motionBits = 0;
    bool anyPath = false;
};

// The update's first walk from instance i on: each active instance's previous position (and path
// position) saved and its image stepped. Motion false: the caller knows that no instance is in
// motion or has a path record, so neither is looked at, until an event run by an image step notes
// a change (it may have set an instance ahead moving or made it a path record): the rest of the
// walk then looks at both.
template <bool Motion>
void FirstWalk(CInstance* i, FirstWalkResult& out)
{
    // Gathered in a local (the image step's call would make the compiler keep out's fields in memory).
    FirstWalkResult r = out;
    CInstance* link = nullptr;
    if (i) do {
        PrefetchAhead(i);
        // Read before the image step, which may run an event; followed at the loop's end, where the
        // neighbour Instance_FollowLink hands on is made from i with nothing of the body between.
        link = i->next;
        i->xprevious = i->x;
        i->yprevious = i->y;
        if constexpr (Motion) {
            if (InstancePathTimeline* p = i->pathTimeline) {
                p->path_positionprevious = p->path_position;
                r.anyPath = true;
            }
            r.motionBits |= std::bit_cast<uint32_t>(i->friction) | std::bit_cast<uint32_t>(i->gravity) |
                            std::bit_cast<uint32_t>(i->hspeed) | std::bit_cast<uint32_t>(i->vspeed);
        }
        r.anyFlags |= i->instFlags;
        // Without a sprite the image index just moves by the image speed.
        if (i->sprite_index < 0) {
            i->image_index += i->image_speed;
        } else {
            i->StepAnimation();
            if constexpr (!Motion) {
                if (g_InstanceMotionNoted) {
                    out = r;
                    FirstWalk<true>(link, out);
                    return;
                }
            }
        }
    } while (Instance_FollowLink(i, link));
    out = r;
}

// The fold of the first walk into the step pass (Instance.h, g_FirstWalkFolded): the step list the
// pass goes over and the place in it of the object whose instances it is at.
const CObjectList* s_foldList = nullptr;
int32_t s_foldObject = 0;
bool s_foldAllowed = true;
int64_t s_foldCount = 0;

// Gives every instance the folded step pass has not reached its first-walk work: the rest of the
// current object's list after `reached` (from its head when null) and the lists of the objects
// after it. While the flag was set nothing but tested steps of instances already reached has run,
// and those touch their self alone, so each instance gets its work as the first walk would have
// given it; the image steps run no event (FoldFirstWalk).
void FoldCatchUp(const CInstance* reached)
{
    g_FirstWalkFolded = false;
    const CObjectList* const list = s_foldList;
    if (!list) return;
    CInstance* i = reached ? reached->ownNext : nullptr;
    for (int32_t k = s_foldObject; k < list->count; ++k) {
        if (k != s_foldObject || !reached) {
            const CObject* obj = Object_Find(list->objects[k]);
            i = obj ? obj->ownInstances.head : nullptr;
        }
        for (; i; i = i->ownNext) Instance_FirstWalkStep(i);
    }
}

// Whether this frame's first walk can be left to the step pass, each instance's work done just
// before its own step: true only when nothing can run between the walk's place and the step pass
// (no begin step, timeline, time source, alarm, key, mouse or gesture event, sequence, layer
// effect, socket, queued activation or object change, pending room change, event hook), no image
// step can run an event (no animation end listener, no sprite with a sequence of its own), and the
// step pass goes over every instance of the room: each object with a step event has a pass form,
// and their own lists hold as many instances as the room (an instance is in its object's own list
// only while it is in the room's). Read from facts kept by their modules, at the frame's start.
// What the steps do is not known here: the pass hands the rest of the walk out (FoldCatchUp) before
// anything but a tested step runs.
bool FoldFirstWalk(const CRoom* room)
{
    if (!s_foldAllowed || room->physicsWorld || g_NewRoom != kRoomChangeNone || Run_HasEventHook()) return false;
    if (ActiveLists_Activation().count > 0 || ActiveLists_ObjectChange().count > 0) return false;
    if (Run_HasListeners(3, 1) || Run_HasListeners(7, 7) || room->sequenceCount > 0 || Socket_InUseCount() > 0 ||
        TimeLine_GetCount() > 0 || TimeSource_AnyMade())
        return false;
    for (int32_t a = 0; a < 12; ++a)
        if (Run_HasListeners(2, a)) return false;
    for (int32_t type : {5, 6, 9, 10, int32_t(kGestureEventType)})
        if (ObjectLists_AnyOfType(type)) return false;
    const CObjectList* steps = ObjectLists_Get(3, 0);
    if (!steps || steps->count == 0) return false;
    int64_t covered = 0;
    for (int32_t k = 0; k < steps->count; ++k) {
        CObject* obj = Object_Find(steps->objects[k]);
        if (!obj) continue;
        EventPassTarget target;
        Event_ResolveForPass(obj->index, 3, 0, &target);
        if (!target.pass) return false;
        covered += obj->ownInstances.count;
    }
    if (covered != room->active.count || EffectsManager_RoomHasEffects()) return false;
    // Last, as it walks every sprite: the folded image steps' table, refused by a sprite with a
    // sequence of its own.
    return Run_PrepareFirstWalkImages();
}

// Finishes a folded first walk the update leaves before the step pass ends it (a room change).
struct FoldGuard {
    ~FoldGuard() { Instance_FirstWalkCatchUp(nullptr); }
};
}  // namespace

void Run_FirstWalkFoldAt(int32_t objectPosition) { s_foldObject = objectPosition; }
void Run_SetFirstWalkFold(bool allowed) { s_foldAllowed = allowed; }
int64_t Run_FirstWalkFoldCount() { return s_foldCount; }

// The update pass. Each pass is followed by settling (UpdateActiveLists); a room change requested
// during a pass ends the update there.
void Run_Update()
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    // A resized window: the resize draw event, with destroyed instances flushed around it.
    if (Window_GetResizeFlag()) {
        Window_ClearResizeFlag();
        Flush();
        Run_PerformResizeEvent();
        UpdateActiveLists();
        Flush();
    }
    // Sprite messages left by a frame that ended early (a room change) are not delivered late.
    Sequence_ClearSpriteMessageEvents();
    // Whether any instance has what the motion pass acts on (the same tests, on the line read here
    // anyway); changes from here on are noted by the instances (Instance_NoteMotion). When the last
    // walk over this room found nothing in motion and nothing was noted since, nothing is in motion
    // now: no instance has a speed, friction, gravity or path record (making one notes), so the walk
    // leaves those fields unread.
    const bool still = s_stillRoom == room && !g_InstanceMotionNoted && !room->physicsWorld;
    g_InstanceMotionNoted = false;
    FirstWalkResult walk;
    FoldGuard foldGuard;
    if (still && FoldFirstWalk(room)) {
        // No timeline runs (there is none) and nothing is in motion: the walk's results are its
        // defaults.
        s_foldList = ObjectLists_Get(3, 0);
        s_foldObject = 0;
        g_FirstWalkCatchUp = &FoldCatchUp;
        g_FirstWalkFolded = true;
        ++s_foldCount;
    } else if (still) {
        FirstWalk<false>(room->active.head, walk);
    } else {
        FirstWalk<true>(room->active.head, walk);
    }
    const uint32_t anyFlags = walk.anyFlags;  // whether any timeline runs
    const bool anyPath = walk.anyPath;
    const bool anyMotion = anyPath || (walk.motionBits & 0x7FFFFFFFu) != 0;
    s_stillRoom = anyMotion ? nullptr : room;
    CRoom::AnimateLayers(room, float(g_FrameTimer.GetFPS()));
    SequenceManager::PerformEvent(g_RunRoom, 3, 1);
    HandleStep(1);
    if (Settle()) return;
    // Sockets: connections advance, arrivals become networking events.
    Network_Process();
    if (anyFlags & kInstTimelineRunning) {
        TimeLine_StepAll();
        if (Settle()) return;
    }
    TimeSource_UpdateAll(s_stepDelta);
    if (Settle()) return;
    HandleAlarm();
    if (Settle()) return;
    HandleKeyboard();
    if (Settle()) return;
    Input_HandleLegacyJoystick();
    if (Settle()) return;
    HandleMouse();
    if (Settle()) return;
    // The room's layer effects take their step (and the effects' spare surfaces are cleaned up).
    EffectsManager_StepRoom();
    SequenceManager::Step(g_RunRoom);
    if (Settle()) return;
    SequenceManager::PerformEvent(g_RunRoom, 3, 0);
    HandleStep(0);
    // The messages of sprites' own sequences collected since the last delivery, then the moments
    // the layer sprite elements crossed.
    Sequence_DeliverSpriteMessageEvents();
    Sequence_RunSpriteMomentEvents();
    Sequence_ClearSpriteMessageEvents();
    if (Settle()) return;
    // Motion: friction, gravity, paths and speed, or in a room with a physics world its step in
    // their place. Without an instance in motion at the frame's start and without a change since,
    // no instance has anything to do here. The pass takes its stamp from the counter that stamps
    // new instances: every instance made before it hears of its path's end in this pass, one made
    // during it (by an end-of-path event) from the next pass on.
    {
        ProfilerScope region(kProfilerKindEngine, kProfRegionHandleInstanceMovement);
        const int64_t s = room->physicsWorld ? 0 : Run_TakePassStamp();
        if (room->physicsWorld) PhysicsWorldUpdate(int32_t(g_FrameTimer.GetFPS()), anyPath);
        CInstance* i = !room->physicsWorld && (anyMotion || g_InstanceMotionNoted) ? g_RunRoom->active.head : nullptr;
        CInstance* link = nullptr;
        if (i) do {
            PrefetchAhead(i);
            link = i->next;
            // A motionless instance (no friction, gravity, path or speed) costs only these tests.
            if (!(i->instFlags & kInstInactive)) {
                if (EitherNonZero(i->friction, i->gravity)) i->ApplyFrictionGravity();
                if (i->pathTimeline && i->AdvancePath() && i->createdStamp <= s) Run_PerformEvent(i, 7, 8);
                if (EitherNonZero(i->hspeed, i->vspeed)) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
            }
        } while (Instance_FollowLink(i, link));
    }
    if (Settle()) return;
    HandleOther();
    if (Settle()) return;
    Async_ProcessResults();
    if (Settle()) return;
    if (!room->physicsWorld) {
        Collision_HandleCollision();
        if (Settle()) return;
    }
    SequenceManager::PerformEvent(g_RunRoom, 3, 2);
    HandleStep(2);
    if (Settle()) return;
    ParticleSystem_UpdateAll();
    // The live-wallpaper link: the companion's messages, the ping.
    if (NetworkManager* link = NetworkManager::Get()) link->Process();
}

// The frame's timed bars (colours packed A-B-G-R).
constexpr uint32_t kBarUpdate = 0xFF0000FFu, kBarDraw = 0xFF00FFFFu, kBarInput = 0xFF00FF00u,
                   kBarCollector = 0xFFFF0000u, kBarWait = 0xFF804040u;

namespace {
RunFrameCallback s_frameCallback = nullptr;
bool s_deferManagedDestroy = false;
}  // namespace

void Run_SetFrameCallback(RunFrameCallback callback) { s_frameCallback = callback; }
RunFrameCallback Run_GetFrameCallback() { return s_frameCallback; }
void Run_SetDeferredManagedDestroy(bool on) { s_deferManagedDestroy = on; }
bool Run_GetDeferredManagedDestroy() { return s_deferManagedDestroy; }

void Run_StepGarbageTiming()
{
    int64_t now = Timing_GetMicroseconds();
    s_stepDelta = now - s_previousStepTime;
    s_previousStepTime = now;
}

void Run_StepInput()
{
    // A queued game load lands before input and before any event, so no script sees a half-restored
    // world.
    GameSave_ApplyQueuedLoad();
    IO_CopyContactsForFrame();
    DebugOverlay_BeginTiming(kBarInput, "IO&Tavro");
    IO_Poll();
    OS_CheckPause();  // the input phase: a pause registered since the last frame holds for this one
    DebugOverlay_EndTiming();
}

void Run_UpdateOnce()
{
    DebugOverlay_BeginTiming(kBarUpdate, "Update");
    Run_Update();
    DebugOverlay_EndTiming();
}

void Run_Draw()
{
    if (g_NewRoom != kRoomChangeNone) return;
    // Queued texture loads advance once a frame, before anything is drawn.
    TextureLoadManager_Get().Update();
    Flush();
    if (Run_GetDrawEnabled()) {
        DebugOverlay_BeginTiming(kBarDraw, "Draw");
        Run_DrawRoom();
        UpdateActiveLists();
        VirtualKey_Draw();
        DebugOverlay_EndTiming();
    }
    Video_Tick();
    UpdateActiveLists();
    ++s_frameCount;
}

void Run_CollectGarbage()
{
    if (g_NewRoom != kRoomChangeNone) return;
    DebugOverlay_BeginTiming(kBarCollector, "Garbage Collector");
    GC_Collect(-1);
    DebugOverlay_EndTiming();
}

void DoAStep()
{
    // A rollback session drives the frame itself.
    if (s_frameCallback) {
        s_frameCallback();
        return;
    }
    Run_StepGarbageTiming();
    Run_StepInput();
    // A game that pauses while another window has the focus still paces, ticks audio, polls input
    // and presents its last picture, but updates and draws nothing until the focus comes back.
    if (Options_Get().pauseWhenInactive && !SharedBlock_Get()->active) return;
    Run_UpdateOnce();
    Run_Draw();
    Run_CollectGarbage();
}

namespace {
// One frame and its room change inside the outer catcher; *ctx (bool) is set when the game ended.
void RunFrameGuarded(void* ctx)
{
    // A display reset waits out the resize countdown: the pending window size is applied each
    // frame, and the display is reset once at the end.
    int32_t countdown = Window_GetResizeCountdown();
    if (countdown > 1) {
        Graphics_RestoreWindowedSize();
        Window_SetResizeCountdown(countdown - 1);
    } else if (countdown == 1) {
        Graphics_ResetDisplay();
        Window_SetResizeCountdown(0);
    }
    // display_reset asked for a device reset with its anti-aliasing level and vsync flag.
    if (Graphics_GetDeviceResetRequest() == 1) {
        Graphics_SetDeviceResetRequest(0);
        Graphics_ResetDisplay();
    }
    Start_Frame();
    if (Profiler_Active()) Profiler::BeginStep();
    DoAStep();
    if (Profiler_Active()) Profiler::EndStep();
    // The stepped clock moves on inside the frame, before the overlay's "Total" bar closes, so each
    // frame measures exactly one step; the next frame's step reads the moved clock.
    if (s_fixedStep) Timing_SteppedClock().Step();
    // The frame is presented only when it was drawn (no room change pending).
    End_Frame(g_NewRoom < 0 && Run_GetDrawEnabled());
    for (const auto& [frame, path] : Runner_Settings().snapshots)
        if (frame == s_frameCount) Graphics_WriteScreenPng(path.c_str());
    // Our frame limit ends the game through the normal game-end request.
    int64_t limit = Runner_Settings().frameLimit;
    if (limit >= 0 && s_frameCount >= limit && g_NewRoom == kRoomChangeNone) g_NewRoom = kRoomChangeEnd;
    *static_cast<bool*>(ctx) = Run_ApplyRoomChange();
}
}  // namespace

Mutex& Run_FrameLock()
{
    // Made on first use and never destroyed: a display thread may still hold it at process exit.
    static Mutex* lock = new Mutex("g_pBufferMutex");
    return *lock;
}

int32_t Run_MainLoopIteration()
{
    // Scratch blocks handed out during the last iteration are all taken back at once.
    Nursery_Reset();
    Profiler::BeginFrame();
    // The frame ends once on every way out; a normal iteration ends it before the debugger is
    // served, so a status request answered then gets the frames profiled so far.
    struct EndProfiledFrame {
        bool ended = false;
        void End()
        {
            if (ended) return;
            ended = true;
            Profiler::EndFrame();
        }
        ~EndProfiledFrame() { End(); }
    } endProfiledFrame;
    // Real time since the last iteration goes to the wall-clock time-source roots.
    int64_t now = Timing_GetMicroseconds();
    if (s_lastIterationTime >= 0 && now > s_lastIterationTime) TimeSource_FeedRealTime(now - s_lastIterationTime);
    s_lastIterationTime = now;
    // The debugger may switch the frame wait off (status flags bit 1) while it is connected: the
    // frames then follow one another without waiting, but are still timed and counted (`fps`).
    const bool pacing = s_pacing;
    if (pacing) {
        // The present's vsync state is the display's; the pacer's plan goes back to it.
        CFramePacer& pacer = g_FramePacer;
        pacer.vsync.refreshRate = Graphics_GetRefreshRate();
        pacer.vsync.vsyncRequested = Graphics_GetVsync();
        pacer.vsync.vsyncFailed = Graphics_VsyncTimingFailed();
        if (Profiler_Active()) Profiler::Push(kProfilerKindEngine, kProfRegionRoomSpeedSync);
        DebugOverlay_BeginTiming(kBarWait, "TimingWait");
        pacer.BeginIteration(!Debug_PacingOff());  // ticks the frame timer
        DebugOverlay_EndTiming();
        if (Profiler_Active()) Profiler::Pop();
        Graphics_SetTimingMethod(pacer.timingMethod);
        Graphics_SetVsyncsPerFrame(pacer.vsync.syncsPerFrame);
        Graphics_SetGameSpeed(g_FrameTimer.GetFPS());
    } else {
        g_FrameTimer.Tick();
    }
    // Nothing waits, but an archive's save has steps on the main thread: while one is under way
    // they still run each frame, or the save would never end.
    if ((!pacing || Debug_PacingOff()) && Zip_SavesInProgress() > 0 && g_FramePacer.hooks.spendOnJobs)
        g_FramePacer.hooks.spendOnJobs(kUnpacedJobBudgetMicroseconds);
    if (!s_running) return 60;
    // Every frame is counted for `fps`, waited for or not (the stepped clock never waits).
    g_FramePacer.EndWait();
    bool ended = false;
    // Held for the frame and its room change, released on every way out (a native exception too).
    struct Hold {
        Mutex& m;
        explicit Hold(Mutex& mutex) : m(mutex) { m.Lock(); }
        ~Hold() { m.Unlock(); }
    } hold(Run_FrameLock());
    Audio_Tick();
    // While the debugger holds the game paused no frame runs, but the debugger is still served.
    if (!s_waitingForDebugger && !Debug_IsPaused()) {
        try {
            Run_QuitCatchScope quit;
            Exceptions_RunGuarded(RunFrameGuarded, &ended);
        } catch (RunQuitUnwind&) {
            ended = true;  // the quit request already ended the main loop
        }
    }
    endProfiledFrame.End();
    Debug_NetworkUpdate();
    return ended ? 60 : GameSpeed();
}

void Run_WriteCrashScriptStack(int fd)
{
    // Byte-code frames get their names only when the trace is refreshed (the name refresh reads the
    // runs' code records and nothing else: safe here, where a line lookup would not be).
    ScriptTrace_RefreshNames();
    ScriptTraceFrame* frame = g_ppScriptTraceHead ? *g_ppScriptTraceHead : nullptr;
    for (int k = 0; frame && k < 256; ++k, frame = frame->next) {
        Crash_WriteText(fd, frame->name ? frame->name : "<unknown>");
        if (frame->line >= 0) {
            Crash_WriteText(fd, " (line ");
            Crash_WriteDecimal(fd, frame->line);
            Crash_WriteText(fd, ")");
        }
        Crash_WriteText(fd, "\n");
    }
}

// ---- after the main loop ----

void Runner_FinishMainLoop()
{
    Run_ModuleStep(Run_ModuleHooks().inputEnd);
    IO_Clear();
    Run_ModuleStep(Run_ModuleHooks().profilerDumpAtExit);
}

void Runner_Shutdown()
{
    Run_RemoveQuitHandling();
    RunModuleHooks& modules = Run_ModuleHooks();
    Run_ModuleStep(modules.gesturesFree);
    Debug_StopServer();
    Run_ModuleStep(modules.socketsCloseAll);
    Run_ModuleStep(modules.animCurvesFree);
    Run_ModuleStep(modules.highscoreSave);
    // Background jobs stop before anything they could touch is freed; their results are dropped.
    JobManager_Global().Shutdown();
    // Request threads are stopped and every queued record goes without its event; an open buffer
    // group is dropped with its queued files.
    AsyncCompletion_Clear();
    Buffer_AsyncReset();
    OS_ResetPause();
    // Live rooms go first, while the built-in registry, the objects and the code records their
    // clean-up events call are still there.
    for (CRoom*& r : s_liveRooms) {
        if (r && r != g_RunRoom) delete r;
        r = nullptr;
    }
    s_liveRooms.clear();
    delete g_RunRoom;
    g_RunRoom = nullptr;
    Room_CarriedInstances().Clear();
    DeleteAllInstances();
    // The UI layers and every flex node go with the game: the next game in this process reads its
    // own layers, and the style keys' variable ids are looked up again in its name table.
    UILayer_Clear();
    FlexPanel_ResetAll();
    Collision_Shutdown();
    Code_Function_Free();
    Run_ModuleStep(modules.motionGridsFree);
    Run_ModuleStep(modules.camerasFree);
    Run_ModuleStep(modules.particlesFree);
    Run_ModuleStep(modules.spritesFree);
    Run_ModuleStep(modules.tempFolderDelete);
    Run_ModuleStep(modules.vertexBuffersFree);
    Run_ModuleStep(modules.backgroundsFree);
    Script_Free();
    Run_ModuleStep(modules.fontsFree);
    Run_ModuleStep(modules.textureGroupsFree);
    Run_ModuleStep(modules.fileSlotsCloseAll);
    TimeSource_DestroyAll();
    TimeSource_Shutdown();
    Room_Free();
    LayerManager::Shutdown();
    ObjectLists_Free();
    Event_FreeCodes();
    Object_FreeAll();
    Code_FreeTable();
    CompiledCodeLink_Free();
    Link_ForgetReferencedNames();
    // The next run (a restart loop pass, or another game in the same process) starts without the
    // previous game's compiled units, as a fresh process would.
    DataFile_SetCompiledCodePresent(false);
    Path_FreeAll();
    // Motion-planning grids and settings, and a scheduler resolution still in force, end with the run.
    MPGrid_DestroyAll();
    MP_ResetPotentialSettings();
    Scheduler_SetResolution(0);
    // The sounds of the data file play from its image, which Game_Unload frees: the audio layer
    // (whose output thread may still be mixing) shuts down first.
    Video_Shutdown();  // its play queue and voice go before the audio layer
    Run_ModuleStep(modules.audioQuit);
    // The extension packages belong to this game (their names point into its data file): a later
    // game of the process that has no packages must find none.
    Extension_Free();
    Game_Unload();
    Variable_Global_Free();
    ActiveLists_Free();
    VM_SetStringTable(nullptr, 0);
    s_vmStrings.clear();
    VM_Release(); // the interpreter's shared string constants
    Run_ModuleStep(modules.profilerFree);
    Shader_FreeAll();  // its records point into the data file; its programs hold device shaders
    // The surfaces before the textures (the device's own release comes later): a game that ended
    // with a surface still set as the target keeps its texture on the target stack, and freeing a
    // texture there is refused with a script error, raised here where no script runs. Freeing the
    // surfaces pops the stack first.
    Surface_FreeAll();
    Texture_FreeAll();
    EmbeddedImage_Clear();
    TPE_ForgetAllScriptValues();
    Run_ShutdownGraphics();
    Timing_SetMessagePump(nullptr);
    Run_DestroyWindow();
    Run_ModuleStep(modules.buffersFree);
    Run_ModuleStep(modules.dataStructuresFree);
    Exceptions_SetGameLoaded(false);
    TimeLine_Shutdown();
    Variable_BuiltIn_FreeWorkingDirectory();
    Variable_BuiltIn_Free();
    GC_Shutdown();
    Run_ResetGameScope();
    // Worker threads end with the run, never after main returns.
    JobManager_Global().Shutdown();
    JS_ResetRuntimeObjects();
    VM_ResetStaticStructCache();
    s_globalObject = nullptr;
}

void Runner_PrepareRestart()
{
    // The next run's command line is an argument vector: a path with blanks or quotes needs no
    // quoting and cannot overflow a buffer.
    s_restartArguments = Runner_BuildRestartArguments();
    s_restartRequested = !s_restartArguments.empty();
}

const std::vector<std::string>& Run_RestartArguments() { return s_restartArguments; }

void Run_ResetGlobals()
{
    s_stillRoom = nullptr;
    s_foldCount = 0;
    s_captionScore = s_captionLives = s_captionHealth = nullptr;
    s_frameCount = 0;
    s_roomIndex = -1;
    g_NewRoom = kRoomChangeNone;
    GameFolders_ResetSavePrefix();
}
