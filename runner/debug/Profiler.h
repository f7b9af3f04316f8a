// The frame profiler: a call tree of timed regions, accumulated frame by frame, that a text report
// (the "-profiledump" switch) and a remote debugger's status reply read.
//
// A region id is kind << 28 | (index & 0x0FFFFFFF): kind 0 a built-in called by interpreted code
// (index: its place in the built-in table), kind 1 a code entry run by the interpreter (its code
// index), kind 6 an engine region (ProfilerRegion below). The same id opened under two parents is
// two nodes of the tree; the report merges them by id.
//
// Call sites test Profiler_Active() (one byte read inline) and call nothing while it is false:
//     if (Profiler_Active()) Profiler::Push(kProfilerKindEngine, kProfRegionHandleCollision);
//     ...
//     if (Profiler_Active()) Profiler::Pop();
// Every Pop pairs with a Push made while profiling was active in the same frame.
//
// Times are microseconds of the runner's clock (Timing_GetMicroseconds) minus the profiler's own
// cost since the frame began, so no region (and no frame) counts the Push calls made inside it.
//
// Main thread only.
#pragma once
#include <cstdint>

class IBuffer;

constexpr uint32_t kProfilerKindBuiltin = 0;
constexpr uint32_t kProfilerKindCode = 1;
constexpr uint32_t kProfilerKindEngine = 6;

// Engine regions (kind 6): the index names the routine that opens the region around its body.
enum ProfilerRegion : uint32_t {
    kProfRegionHandleCollision = 0,
    kProfRegionCollisionInstance = 1,
    kProfRegionComputeBoundingBox = 2,
    kProfRegionPreciseCollision = 3,
    kProfRegionHandleStep = 4,
    kProfRegionHandleInstanceMovement = 5,
    kProfRegionPhysicsWorldUpdate = 6,
    kProfRegionUpdateActiveLists = 7,
    kProfRegionHandleAlarm = 8,
    kProfRegionHandleMouse = 9,
    kProfRegionHandleOther = 10,
    kProfRegionParticleUpdateAll = 11,
    kProfRegionDrawRoom = 12,
    kProfRegionDrawTheRoom = 13,
    kProfRegionGraphicsFlush = 14,
    kProfRegionSpriteDraw = 15,
    kProfRegionSpriteDrawSimple = 16,
    kProfRegionSoundTick = 17,
    kProfRegionProcessMessages = 18,
    kProfRegionMainloopProcess = 19,
    kProfRegionRoomSpeedSync = 20,
    kProfRegionDoAStep = 21,
    kProfRegionRoundTrip = 22,
    kProfRegionProfileCode = 23,
    kProfRegionTickDebugger = 24,
    kProfRegionStartFrame = 25,
    kProfRegionEndFrame = 26,
    kProfRegionCount = 27
};
// The report's name of an engine region ("HandleCollision" ...), null past the table.
const char* Profiler_RegionName(uint32_t index);

struct ProfilerNode {
    uint32_t id;
    uint64_t calls;
    uint64_t totalTime;   // microseconds, overhead excluded, since the tree was last cleared
    int32_t firstChild;   // -1 none
    int32_t nextSibling;  // -1 none
    int32_t frameTime;    // microseconds in the current frame
};

struct ProfilerStackEntry {
    uint32_t kind;
    uint32_t index;
    int32_t node;
    int64_t start;  // profiler clock
};

// Set while profiling runs in the current frame.
extern bool g_ProfilerActive;
// The previous frame's profiler cost in microseconds: frame pacing subtracts it from the measured
// frame time while profiling is active, so the profiler does not shorten the wait.
extern int64_t Profiler_LastFrameOverhead;

inline bool Profiler_Active() { return g_ProfilerActive; }

class Profiler {
public:
    // Switches the profiler on for the run: called once at game start, when the game data leaves
    // debugging enabled, with the "-profiledump" file and interval (or null and 0). A file name
    // without a folder goes into the save area. With a file the profiler is enabled at once.
    static void Init(const char* dumpFileName, int32_t dumpIntervalSeconds);
    static void Free();

    static void BeginFrame();
    static void EndFrame();
    static void Push(uint32_t kind, uint32_t index);
    static void Pop();
    // Push / Pop of the game step (engine region 21) with the step's own bookkeeping.
    static void BeginStep();
    static void EndStep();
    // The child of the innermost open region with that id, appended when missing.
    static int32_t FindOrAddChild(uint32_t kind, uint32_t index);

    // Writes the text report (rewrites the dump file with the totals since the last clear).
    static void Dump();
    // Runner shutdown: the last report, when dumping.
    static void DumpAtExit();

    static void SetEnabled(bool enabled);
    static void SetPaused(bool paused);
    // Appends the profile block of a debugger status reply and clears the tree. An open frame, or
    // no profiled frame since the last clear, writes only s32 0 and clears nothing.
    static void WriteFrameData(IBuffer* buffer);

    // Inspection (tests, the debugger).
    static bool Initialised();
    static bool Enabled();
    static int32_t NodeCount();
    static const ProfilerNode* Node(int32_t index);
    static int32_t FrameCount();
    static uint64_t FrameTimeTotal();
    static uint64_t StepTimeTotal();
    static int64_t LastStepTime();
    static const char* DumpFileName();
};

// A region around a scope: opened when profiling is active at its start, closed at its end (a throw
// included) while profiling is still active.
struct ProfilerScope {
    bool open;
    ProfilerScope(uint32_t kind, uint32_t index) : open(g_ProfilerActive)
    {
        if (__builtin_expect(open, 0)) Profiler::Push(kind, index);
    }
    // Opened only when `when` holds as well (a region whose index may be missing).
    ProfilerScope(uint32_t kind, uint32_t index, bool when) : open(when && g_ProfilerActive)
    {
        if (__builtin_expect(open, 0)) Profiler::Push(kind, index);
    }
    ~ProfilerScope()
    {
        if (__builtin_expect(open, 0) && g_ProfilerActive) Profiler::Pop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;
};

// One line of the dump file: printf-style, at most 1022 characters, a newline appended. Only while
// a dump is being written.
void Profiler_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs the profiler's steps into the runner's after-main-loop and shutdown hooks.
void Profiler_InstallModule();
