/*
 * Times nested regions of the running game and gathers them in a call tree, which is read as a
 * text report or as binary blocks for a debugger. BeginFrame decides whether the coming frame is
 * measured; Push and Pop then move a current position down and up the tree, adding calls and time
 * to its nodes, and EndFrame closes the totals. All of this works on one shared state object, and
 * time spent inside Push is subtracted from the clock. Init has to run before anything else, and
 * reading out a debugger block starts the tree afresh.
 */
#include "runner/debug/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/Timing.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/RunModules.h"
#include "runner/run/SystemQueries.h"
#include "runner/value/RValue.h"

bool g_ProfilerActive = false;
int64_t Profiler_LastFrameOverhead = 0;

namespace {

// Indexed by ProfilerRegion, so the order must match that enum. A region added there without a
// name here leaves a null pointer at the end of the table.
constexpr const char* kRegionNames[kProfRegionCount] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

constexpr const char* kOsNames[] = {
    "Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux", "WindowsPhone", "Tizen", "Windows8Native",
    "WiiU", "3DS", "PSVita", "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP",
};

// The kind fills the top four bits: kind 6 with index 21 gives 0x60000015.
constexpr uint32_t MakeId(uint32_t kind, uint32_t index) { return kind << 28 | (index & 0x0FFFFFFFu); }

// One object holds the state of a run, so Init can reset it with a single assignment.
struct ProfilerState {
    // Microseconds spent inside PushEntry since the current frame began.
    int64_t overhead = 0;
    std::vector<ProfilerStackEntry> stack;
    std::vector<ProfilerNode> nodes;
    bool initialised = false, enabled = false, paused = false, frameOpen = false, dumping = false;
    std::string dumpFileName;
    int64_t lastDumpTime = 0;
    std::vector<std::string> codeNames;
    bool codeNamesBuilt = false;
    int32_t dumpInterval = 0;
    int32_t frameCount = 0;
    // Clock reading at the start of the last measured frame; 0 means there is none to measure a
    // gap from.
    int64_t lastFrameStart = 0;
    // The first sums time inside frames without profiler cost; the second sums raw time from one
    // frame start to the next, waiting included.
    uint64_t frameTimeTotal = 0, frameGapTotal = 0;
    int64_t stepStart = 0;
    uint64_t stepTimeTotal = 0;
    int64_t lastStepTime = 0;
    // Index into nodes of the innermost open region, 0 (the root) when none is open. New regions
    // are looked up among its children.
    int32_t currentNode = 0;
};

ProfilerState s;
FILE* s_dumpFile = nullptr;

// The profiler clock: the runner's time less what the profiler itself has cost this frame.
inline int64_t Clock() { return Timing_GetMicroseconds() - s.overhead; }

// Leaves just the root at index 0. Its id 0 equals that of built-in 0, but the root is no one's
// child, so a lookup can't return it by mistake.
void ResetTree()
{
    s.stack.clear();
    s.nodes.clear();
    s.nodes.push_back(ProfilerNode{0, 0, 0, -1, -1, 0});
    s.currentNode = 0;
}

// The lookup and the stack growth are charged to overhead, and the region starts at the profiler
// time on entry. With overhead 50, t0 = 1000 and t1 = 1003, overhead becomes 53 and start is 1003
// - 53 = 950, the same as 1000 - 50.
void PushEntry(uint32_t kind, uint32_t index)
{
    const int64_t t0 = Timing_GetMicroseconds();
    const int32_t node = Profiler::FindOrAddChild(kind, index);
    s.currentNode = node;
    if (s.stack.size() == s.stack.capacity()) s.stack.reserve(s.stack.capacity() + 10);
    s.stack.push_back(ProfilerStackEntry{kind, index, node, 0});
    const int64_t t1 = Timing_GetMicroseconds();
    s.overhead += t1 - t0;
    s.stack.back().start = t1 - s.overhead;
}

// Closes the innermost region at profiler time `now`; returns nothing when none is open (callers
// pair Pop with Push, but a debugger pause in between empties nothing it should not).
void PopEntry(int64_t now)
{
    if (s.stack.empty()) return;
    const ProfilerStackEntry e = s.stack.back();
    s.stack.pop_back();
    // Elapsed time includes the regions nested inside this one, so a parent's total covers its
    // children's.
    const int64_t elapsed = now - e.start;
    ProfilerNode& n = s.nodes[size_t(e.node)];
    n.calls += 1;
    n.totalTime += uint64_t(elapsed);
    n.frameTime += int32_t(elapsed);
    s.currentNode = s.stack.empty() ? 0 : s.stack.back().node;
}

// Copies the names into a table indexed by code index. It is built at the first dump and kept
// until Free or Init, so code entries added later show as "<?>".
void BuildCodeNames()
{
    s.codeNames.assign(size_t(std::max(Code_GetCount(), 0)), std::string());
    for (int32_t i = 0; i < Code_GetCount(); ++i)
        if (const CCode* c = Code_Get(i); c && c->name) s.codeNames[size_t(i)] = c->name;
    s.codeNamesBuilt = true;
}

// Engine regions get brackets to set them apart from script names: 0x60000015 reads "[DoAStep]".
// An index without a known name gives "<?>".
std::string RowName(uint32_t id)
{
    const uint32_t kind = id >> 28, index = id & 0x0FFFFFFFu;
    if (kind == kProfilerKindEngine) {
        char text[256];
        std::snprintf(text, sizeof text, "[%s]", index < kProfRegionCount ? kRegionNames[index] : "<?>");
        return text;
    }
    if (kind == kProfilerKindCode) {
        if (index < s.codeNames.size() && !s.codeNames[index].empty()) return s.codeNames[index];
        return "<?>";
    }
    if (kind == kProfilerKindBuiltin && int32_t(index) < g_BuiltinFunctionCount) {
        const char* name = nullptr;
        Code_Function_GetInfo(int32_t(index), &name, nullptr, nullptr);
        if (name) return name;
    }
    return "<?>";
}

// Buffer writes take an RValue, which carries a double here; a double holds every 32-bit integer
// exactly. Wider values keep their low 32 bits.
void WriteS32(IBuffer* b, int64_t v)
{
    RValue r;
    RValue_SetReal(&r, double(int32_t(v)));
    b->Write(eBuffer_S32, &r);
}
void WriteU32(IBuffer* b, uint64_t v)
{
    RValue r;
    RValue_SetReal(&r, double(uint32_t(v)));
    b->Write(eBuffer_U32, &r);
}
void WriteF32(IBuffer* b, double v)
{
    RValue r;
    RValue_SetReal(&r, double(float(v)));
    b->Write(eBuffer_F32, &r);
}

}  // namespace

const char* Profiler_RegionName(uint32_t index) { return index < kProfRegionCount ? kRegionNames[index] : nullptr; }

// Without a dump file the profiler is ready but stays disabled until SetEnabled. Even with one,
// measuring starts at the next BeginFrame, since the active flag is cleared here.
void Profiler::Init(const char* dumpFileName, int32_t dumpIntervalSeconds)
{
    Free();
    s = ProfilerState();
    s.initialised = true;
    s.dumping = dumpFileName != nullptr && dumpFileName[0] != '\0';
    s.dumpInterval = dumpIntervalSeconds;
    s.stack.reserve(10);
    s.nodes.reserve(128);
    ResetTree();
    g_ProfilerActive = false;
    if (s.dumping) {
        s.enabled = true;
        // A name containing a slash is taken as a path and used unchanged.
        if (std::strchr(dumpFileName, '/')) {
            s.dumpFileName = dumpFileName;
        } else {
            char path[1024];
            File_ResolveSavePath(path, sizeof path, dumpFileName);
            s.dumpFileName = path;
        }
    }
}

// Frame totals and the frame count are left alone here; Init resets them.
void Profiler::Free()
{
    if (!s.initialised) return;
    s.initialised = false;
    s.enabled = false;
    g_ProfilerActive = false;
    s.stack = {};
    s.nodes = {};
    s.codeNames = {};
    s.codeNamesBuilt = false;
    s.dumpFileName.clear();
}

void Profiler::BeginFrame()
{
    if (!s.enabled || s.paused) {
        g_ProfilerActive = false;
        // Forgetting the last start keeps the time spent paused or disabled out of the frame gap
        // total.
        s.lastFrameStart = 0;
        return;
    }
    g_ProfilerActive = true;
    s.frameOpen = true;
    // The finished frame's cost must be saved before it is zeroed for the new frame.
    Profiler_LastFrameOverhead = s.overhead;
    s.overhead = 0;
    // Regions still open from an earlier frame, for example after a pause in mid-frame, are
    // dropped without being counted. Their start times belong to the old overhead count and would
    // give wrong durations.
    s.stack.clear();
    s.currentNode = 0;
    for (ProfilerNode& n : s.nodes) n.frameTime = 0;
    const int64_t now = Timing_GetMicroseconds();
    if (s.lastFrameStart != 0) s.frameGapTotal += uint64_t(now - s.lastFrameStart);
    s.lastFrameStart = now;
}

void Profiler::EndFrame()
{
    // Cleared before the active test, so a frame that was paused or disabled midway still counts
    // as closed and WriteFrameData can run.
    s.frameOpen = false;
    if (!g_ProfilerActive) return;
    const int64_t raw = Timing_GetMicroseconds();
    s.frameCount += 1;
    // The start was read with overhead at 0, so subtracting the overhead once is enough: start
    // 1000, end 17000 and overhead 400 add 15600.
    s.frameTimeTotal += uint64_t(raw - s.overhead - s.lastFrameStart);
    if (s.dumping && s.dumpInterval > 0) {
        // The first measured frame only starts the interval. With an interval of 5, a dump follows
        // once more than 5,000,000 microseconds have passed; an interval of 0 leaves just the dump
        // at exit.
        if (s.lastDumpTime == 0) s.lastDumpTime = raw;
        if (raw - s.lastDumpTime > int64_t(s.dumpInterval) * 1000000) {
            Dump();
            s.lastDumpTime = raw;
        }
    }
}

void Profiler::Push(uint32_t kind, uint32_t index) { PushEntry(kind, index); }

void Profiler::Pop() { PopEntry(Clock()); }

// Pairs with EndStep. The last step time reads 0 while a step is under way.
void Profiler::BeginStep()
{
    s.stepStart = Clock();
    s.lastStepTime = 0;
    PushEntry(kProfilerKindEngine, kProfRegionDoAStep);
}

void Profiler::EndStep()
{
    // Read once, so the region and the step total end at the same instant.
    const int64_t now = Clock();
    PopEntry(now);
    const int64_t step = now - s.stepStart;
    s.stepTimeTotal += uint64_t(step);
    s.lastStepTime = step;
}

// Children form a linked list in order of first opening. The walk remembers the last one so that a
// new node can be appended there.
int32_t Profiler::FindOrAddChild(uint32_t kind, uint32_t index)
{
    const uint32_t id = MakeId(kind, index);
    int32_t last = -1;
    for (int32_t k = s.nodes[size_t(s.currentNode)].firstChild; k >= 0; k = s.nodes[size_t(k)].nextSibling) {
        if (s.nodes[size_t(k)].id == id) return k;
        last = k;
    }
    // Growing can move the nodes, which is why links and stack entries hold indices and not
    // pointers.
    if (s.nodes.size() + 1 >= s.nodes.capacity()) s.nodes.reserve(s.nodes.capacity() * 2);
    const int32_t added = int32_t(s.nodes.size());
    s.nodes.push_back(ProfilerNode{id, 0, 0, -1, -1, 0});
    if (last < 0) s.nodes[size_t(s.currentNode)].firstChild = added;
    else s.nodes[size_t(last)].nextSibling = added;
    return added;
}

void Profiler_Print(const char* format, ...)
{
    if (!s_dumpFile) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, 1023, format, args);
    va_end(args);
    if (n < 0) line[0] = '\0';
    std::fprintf(s_dumpFile, "%s\n", line);
}

// Totals are not cleared, so each report covers everything since the tree was last reset and
// replaces the previous file.
void Profiler::Dump()
{
    KZ_INFO_PRINTF("Dumping profile data to %s\n", s.dumpFileName.c_str());
    s_dumpFile = File_OpenUtf8(s.dumpFileName.c_str(), "w");
    if (!s_dumpFile) {
        KZ_INFO_PRINTF("...FAILED to open file\n");
        return;
    }
    if (!s.codeNamesBuilt) BuildCodeNames();
    // Merged by id in order of first appearance, then largest total first.
    struct Row {
        uint32_t id;
        uint64_t calls, time;
    };
    std::vector<Row> rows;
    // Starts at 1 to skip the root, which is not a region.
    for (size_t k = 1; k < s.nodes.size(); ++k) {
        const ProfilerNode& n = s.nodes[k];
        auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == n.id; });
        if (it == rows.end()) rows.push_back(Row{n.id, n.calls, n.totalTime});
        else it->calls += n.calls, it->time += n.totalTime;
    }
    // A stable sort keeps rows with equal times in order of first appearance.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
    const int os = int(OS_GetType());
    Profiler_Print("%s (%s)", Runner_Settings().game.c_str(), os >= 0 && os <= 18 ? kOsNames[os] : "?");
    // No profiled frame (or no closed call) gives averages of 0 rather than a division by zero.
    const double frames = s.frameCount > 0 ? double(s.frameCount) : 0.0;
    auto per = [](double total, double count) { return count > 0 ? total / count : 0.0; };
    Profiler_Print("%-30s %d", "Frame Count:", s.frameCount);
    Profiler_Print("%-30s %d", "Frame total ms:", int(s.frameTimeTotal / 1000));
    Profiler_Print("%-30s %.2f", "Average frame time(ms):", per(double(s.frameTimeTotal) / 1000.0, frames));
    Profiler_Print("%-30s %.2f", "Average step time(ms):", per(double(s.stepTimeTotal) / 1000.0, frames));
    Profiler_Print("%s", "");
    Profiler_Print("%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // Microseconds become milliseconds here. A row with 30000 microseconds and 120 calls over 60
    // frames prints 0.500 per frame, 0.250 per call and 2.000 calls per frame.
    for (const Row& r : rows) {
        const float perFrame = float(per(double(r.time), frames) * 0.001);
        const float perCall = float(per(double(r.time), double(r.calls)) * 0.001);
        const float callsPerFrame = float(per(double(r.calls), frames));
        Profiler_Print("%-50s %-12.3f %-12.3f %.3f", RowName(r.id).c_str(), double(perFrame), double(perCall),
                       double(callsPerFrame));
    }
    std::fclose(s_dumpFile);
    s_dumpFile = nullptr;
}

void Profiler::DumpAtExit()
{
    if (s.initialised && s.dumping && !s.dumpFileName.empty()) Dump();
}

// Enabling takes effect at the next BeginFrame, while disabling stops measurement at once and
// leaves the current frame uncounted.
void Profiler::SetEnabled(bool enabled)
{
    s.enabled = enabled;
    if (!enabled) g_ProfilerActive = false;
}

void Profiler::SetPaused(bool paused)
{
    s.paused = paused;
    if (paused) g_ProfilerActive = false;
}

void Profiler::WriteFrameData(IBuffer* buffer)
{
    // Clearing the tree during an open frame would leave open regions pointing at nodes that no
    // longer exist.
    if (s.frameOpen || s.frameCount == 0 || !s.initialised) {
        WriteS32(buffer, 0);
        return;
    }
    WriteS32(buffer, s.frameCount);
    WriteF32(buffer, double(s.frameTimeTotal) / 1000.0);
    WriteF32(buffer, double(s.stepTimeTotal) / 1000.0);
    WriteF32(buffer, double(s.frameGapTotal) / 1000.0);
    const int32_t count = int32_t(s.nodes.size());
    WriteS32(buffer, count);
    // A tree holding only the root sends its count of 1 and no node entries.
    if (count > 1) {
        for (const ProfilerNode& n : s.nodes) {
            // The id is sent in decimal form, kind times 100000 plus index: engine region 21
            // becomes 600021.
            WriteU32(buffer, uint64_t(n.id >> 28) * 100000u + (n.id & 0x0FFFFFFFu));
            WriteU32(buffer, n.calls);
            WriteU32(buffer, n.totalTime);
            WriteS32(buffer, n.firstChild);
            WriteS32(buffer, n.nextSibling);
        }
    }
    WriteU32(buffer, 0);
    s.frameCount = 0;
    s.frameTimeTotal = s.stepTimeTotal = s.frameGapTotal = 0;
    // The next block and any later text report start from zero, because both read this same tree.
    ResetTree();
}

bool Profiler::Initialised() { return s.initialised; }
bool Profiler::Enabled() { return s.enabled; }
int32_t Profiler::NodeCount() { return int32_t(s.nodes.size()); }
// The pointer goes stale when a node is added or the tree is reset, so don't keep it across a
// Push. Index 0 is the root.
const ProfilerNode* Profiler::Node(int32_t index)
{
    return index >= 0 && size_t(index) < s.nodes.size() ? &s.nodes[size_t(index)] : nullptr;
}
int32_t Profiler::FrameCount() { return s.frameCount; }
uint64_t Profiler::FrameTimeTotal() { return s.frameTimeTotal; }
uint64_t Profiler::StepTimeTotal() { return s.stepTimeTotal; }
int64_t Profiler::LastStepTime() { return s.lastStepTime; }
const char* Profiler::DumpFileName() { return s.dumpFileName.c_str(); }

// The dump hook has to run before the free hook: after Free, DumpAtExit finds the profiler
// uninitialised and writes nothing.
void Profiler_InstallModule()
{
    RunModuleHooks& hooks = Run_ModuleHooks();
    hooks.profilerDumpAtExit = [] { Profiler::DumpAtExit(); };
    hooks.profilerFree = [] { Profiler::Free(); };
}
