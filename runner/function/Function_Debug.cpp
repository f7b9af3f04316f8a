/*
 * Carries out script calls that show the debug overlay, run named debug commands, steer the
 * garbage collector and set the game speed. The overlay's window bits live in the runner's
 * settings and its scale and alpha in statics here; the script calls and the DebugOverlay
 * functions change the same state. debug_event looks its text up in a table whose row number
 * selects the case, and returns a struct that the command may fill. The resource counts come from
 * a table of functions, which Debug_SetResourceCounter can change while the program runs. The
 * collector calls read or set the state of g_GC and do not collect anything themselves.
 */
#include "runner/function/Function_Debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/crash/CrashHandler.h"
#include "host/system/Process.h"
#include "runner/buffer/BufferTable.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/debug/DebugEvents.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/path/Path.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/ErrorReport.h"
#include "runner/run/FrameTimer.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/vm/VM_Exec.h"

// The interpreter's option of giving undefined for a variable it cannot resolve.
extern bool g_VMBadReferencesOk;

namespace {

float s_overlayScale = 1.0f;
float s_overlayAlpha = 0.8f;
// Indexed by ResourceFamily. A null entry means that nothing counts the family yet, and Count then
// gives an empty result.
ResourceCounter s_counters[kResourceFamilyCount] = {};

// Returned by reference so that |= and &= change the runner's settings directly; no second copy of
// the bits is kept here.
uint32_t& Windows() { return Runner_Settings().debugOverlay[0]; }
uint32_t& Collapsed() { return Runner_Settings().debugOverlay[1]; }

// An argument passed as undefined counts as left out, which lets a script skip one and still give
// a later one. The test against argc comes first, so args is not read past its end.
inline bool DebugGiven(int32_t argc, const RValue* args, int32_t i)
{
    return i < argc && RValue_Kind(&args[i]) != VALUE_UNDEFINED;
}

// A new plain struct as the result.
KZObjectBase* NewStruct(RValue& result)
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    // What result held before is released before its fields are overwritten; after that the old
    // value could no longer be reached.
    RValue_Free(&result);
    result.obj = s;
    result.flags = 0;
    result.kind = VALUE_OBJECT;
    return s;
}

// ---- the counts of debug_event("ResourceCounts") ----------------------------------------------

ResourceCounts CountBuffers()
{
    ResourceCounts c;
    // Both are filled in by the call below; the starting values stand for no buffers at all.
    int32_t highest = -1, length = 0;
    c.count = Buffer_CountLive(&highest, &length);
    c.maxIndex = highest;
    c.allocated = length;
    return c;
}
// The families from here on have only a count to report, so their highest index and allocated size
// are 0.
ResourceCounts CountTimeSources() { return ResourceCounts{TimeSource_Count(), 0, 0}; }
ResourceCounts CountPaths() { return ResourceCounts{Path_GetLiveCount(), 0, 0}; }
ResourceCounts CountRooms() { return ResourceCounts{Room_CountUsed(), 0, 0}; }
ResourceCounts CountTimelines() { return ResourceCounts{TimeLine_CountUsed(), 0, 0}; }

// The families of the modules that exist now; the others install theirs when they land.
struct DefaultCounters {
    // Runs during static initialisation. The table itself is zeroed before any constructor runs,
    // so the entries not set here are null and not garbage.
    DefaultCounters()
    {
        s_counters[kResourceBuffer] = CountBuffers;
        s_counters[kResourceTimeSource] = CountTimeSources;
        s_counters[kResourcePath] = CountPaths;
        s_counters[kResourceRoom] = CountRooms;
        s_counters[kResourceTimeline] = CountTimelines;
    }
} s_defaultCounters;

ResourceCounts Count(ResourceFamily f) { return s_counters[f] ? s_counters[f]() : ResourceCounts{}; }

// line is used as a printf format and must take three %d, in the order count, highest index,
// allocated size.
struct TripleFamily {
    ResourceFamily family;
    const char* prefix; // the members are prefix + "Count", "MaxIndex", "ArrayAllocatedSize"
    const char* line;
};
// A family with a count alone; its line must take exactly one %d.
struct SingleFamily {
    ResourceFamily family;
    const char* member;
    const char* line;
};

// Stores the number as a 64-bit integer, not as a real.
void AddInt(KZObjectBase* s, const char* name, int64_t value)
{
    RValue v;
    v.v64 = value;
    v.flags = 0;
    v.kind = VALUE_INT64;
    s->AddValue(name, &v, 7);
}

void AddTriple(KZObjectBase* s, const TripleFamily& f, bool quiet)
{
    // Asked once, so the members and the console line show the same numbers.
    const ResourceCounts c = Count(f.family);
    std::string prefix = f.prefix;
    // For the prefix "list" the three members are listCount, listMaxIndex and
    // listArrayAllocatedSize.
    AddInt(s, (prefix + "Count").c_str(), c.count);
    AddInt(s, (prefix + "MaxIndex").c_str(), c.maxIndex);
    AddInt(s, (prefix + "ArrayAllocatedSize").c_str(), c.allocated);
    if (!quiet) KZ_DEBUG_PRINTF(f.line, c.count, c.maxIndex, c.allocated);
}

// The members in the order the command lists them; each family's console line right after its
// members, the single counts' lines together after the last of them, the instances last.
void ResourceCountsCommand(KZObjectBase* s, bool quiet)
{
    if (!quiet) KZ_DEBUG_PRINTF("Resource Counts\n");
    static const TripleFamily kFirst[] = {
        {kResourceDsList, "list", "DS Lists: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceDsMap, "map", "DS Maps: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceDsQueue, "queue", "DS Queues: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceDsGrid, "grid", "DS Grids: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceDsPriority, "priority", "DS Priority: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceDsStack, "stack", "DS Stacks: %d (Max Index %d Allocated Size %d)\n"},
        {kResourceMpGrid, "mpGrid", "MPGrids : %d (Max Index %d Allocated Size %d)\n"},
        {kResourceBuffer, "buffer", "Buffers : %d (Max Index %d Allocated Size %d)\n"},
        {kResourceVertexBuffer, "vertexBuffer", "VertexBuffers : %d (Max Index %d Allocated Size %d)\n"},
    };
    for (const TripleFamily& f : kFirst) AddTriple(s, f, quiet);
    // The order matters twice: the console lines follow it, and the calls of single below pick
    // rows by number. A row inserted in the middle would shift the members, and a row added at the
    // end needs a higher loop bound.
    static const SingleFamily kSingles[] = {
        {kResourceSurface, "surfaceCount", "Surfaces: %d\n"},
        {kResourcePartEmitter, "partEmitterCount", "Particle Emitters: %d\n"},
        {kResourceTimeSource, "timeSourceCount", "Time Sources: %d\n"},
        {kResourceSprite, "spriteCount", "Sprites: %d\n"},
        {kResourcePath, "pathCount", "Paths: %d\n"},
        {kResourceFont, "fontCount", "Fonts: %d\n"},
        {kResourceRoom, "roomCount", "Rooms: %d\n"},
        {kResourceTimeline, "timelineCount", "Timelines: %d\n"},
    };
    // Adds only the member. The console line is left to the loop over the whole table further
    // down.
    auto single = [&](int k) { AddInt(s, kSingles[k].member, Count(kSingles[k].family).count); };
    single(0); // surfaceCount
    // This family and the two other triples below are not in kFirst because their members stand
    // between single counts: surfaces, audio emitters, particle systems, particle emitters,
    // particle types.
    AddTriple(s, {kResourceAudioEmitter, "audioEmitter", "Audio Emitters : %d (Max Index %d Allocated Size %d)\n"}, quiet);
    AddTriple(s, {kResourcePartSystem, "partSystem", "Particle Systems : %d (Max Index %d Allocated Size %d)\n"}, quiet);
    single(1); // partEmitterCount
    AddTriple(s, {kResourcePartType, "partType", "Particle Types : %d (Max Index %d Allocated Size %d)\n"}, quiet);
    // Rows 2 to 7, from timeSourceCount to timelineCount.
    for (int k = 2; k < 8; ++k) single(k);
    if (!quiet)
        for (const SingleFamily& f : kSingles) KZ_DEBUG_PRINTF(f.line, Count(f.family).count);
    // Without a running room the instanceCount member is missing, not 0, so a script has to allow
    // for its absence.
    if (g_RunRoom) {
        AddInt(s, "instanceCount", g_RunRoom->active.count);
        if (!quiet) KZ_DEBUG_PRINTF("Instances: %d\n", g_RunRoom->active.count);
    }
}

void DumpInstances()
{
    if (!g_RunRoom) return;
    int32_t n = 0;
    // n is the position in the room's active list, counted from 0, and not an instance id.
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next, ++n) {
        // An instance without an object has no name to look up and is listed as of unknown type.
        const char* name = i->object ? Object_GetName(i->object_index) : nullptr;
        if (name) KZ_DEBUG_PRINTF("Instance %d of type %s\n", n, name);
        else KZ_DEBUG_PRINTF("Instance %d of unknown type \n", n);
    }
}

// The callback that MemoryManager_ReportUsage is given in F_debug_event; user is the result
// struct, and each call adds one member to it.
int AddMemoryMember(void* user, const char* key, uint64_t bytes)
{
    AddInt(static_cast<KZObjectBase*>(user), key, int64_t(bytes));
    return 0;
}

// Comparing only n characters lets a command be shortened or followed by more text.
struct Command {
    const char* name;
    size_t n; // how many leading characters must match
};
// The values are row numbers of kCommands, so both lists must keep the same order: FindCommand
// returns a row and F_debug_event switches on these names.
enum CommandId {
    kDumpMemory,
    kCrashNow,
    kGgCallback,
    kGlDebug,
    kVMTraceOn,
    kVMTraceOff,
    kVMBadRefsIgnore,
    kVMBadRefsCrash,
    kMultithreadGCOn,
    kMultithreadGCOff,
    kOutputDebugOn,
    kOutputDebugOff,
    kBreakOnError,
    kResourceCounts,
    kDumpInstances,
    kGetUsedMem,
    kCommandCount
};
// "DumpMemory" needs only "DumpMe". For "MultithreadGCOff" 15 characters are enough, since the
// fifteenth is already f where "MultithreadGCOn" has n. No row's compared text begins another's,
// so at most one row matches.
constexpr Command kCommands[kCommandCount] = {
    {"DumpMemory", 6},       {"CrashNow", 8},        {"gg_callback", 11},     {"glDebug", 7},
    {"VMTraceOn", 9},        {"VMTraceOff", 10},     {"VMBadRefsIgnore", 15}, {"VMBadRefsCrash", 14},
    {"MultithreadGCOn", 15}, {"MultithreadGCOff", 15}, {"OutputDebugOn", 13}, {"OutputDebugOff", 14},
    {"BreakOnError", 12},    {"ResourceCounts", 14}, {"DumpInstances", 10},   {"GetUsedMem", 10},
};

// Case counts, and text that ends before the n characters does not match: "Dump" finds nothing. -1
// reaches the default case of F_debug_event.
int FindCommand(const char* text)
{
    for (int k = 0; k < kCommandCount; ++k)
        if (std::strncmp(text, kCommands[k].name, kCommands[k].n) == 0) return k;
    return -1;
}

} // namespace

uint32_t DebugOverlay_GetWindows() { return Windows(); }
uint32_t DebugOverlay_GetCollapsed() { return Collapsed(); }
// set is applied before clear, so a bit given in both ends up cleared.
void DebugOverlay_ChangeWindows(uint32_t set, uint32_t clear) { Windows() = (Windows() | set) & ~clear; }
void DebugOverlay_ChangeCollapsed(uint32_t set, uint32_t clear) { Collapsed() = (Collapsed() | set) & ~clear; }
float DebugOverlay_GetScale() { return s_overlayScale; }
float DebugOverlay_GetAlpha() { return s_overlayAlpha; }
// Kept within 0.5 and 4: a scale of 10 is stored as 4 and one of 0.1 as 0.5.
void DebugOverlay_SetScale(float scale) { s_overlayScale = std::min(std::max(scale, 0.5f), 4.0f); }
void DebugOverlay_SetAlpha(float alpha) { s_overlayAlpha = std::min(std::max(alpha, 0.0f), 1.0f); }

// A later call replaces the earlier function, and null removes it, after which the family reports
// an empty result. A family outside the table is ignored.
void Debug_SetResourceCounter(ResourceFamily family, ResourceCounter counter)
{
    if (family >= 0 && family < kResourceFamilyCount) s_counters[family] = counter;
}

// ---- overlay ----------------------------------------------------------------------------------------

void F_show_debug_overlay(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    if (KZGB(in.args, 0)) {
        Windows() |= kOverlayOpen | kOverlayFPS;
        Collapsed() |= kOverlayOpen | kOverlayFPS;
    } else {
        // Only the open bit is cleared; the bits of the single windows stay as they were.
        Windows() &= ~kOverlayOpen;
    }
    // Must follow the block above: opening sets the collapsed bit of the FPS window, and this
    // argument can take it away again. When it is left out, the bit stays as that block left it.
    if (DebugGiven(argc, args, 1)) {
        if (KZGB(args, 1)) Collapsed() |= kOverlayFPS;
        else Collapsed() &= ~kOverlayFPS;
    }
    // fmax/fmin take a NaN to the lower limit: the overlay's layout divides by the scale.
    if (DebugGiven(argc, args, 2)) s_overlayScale = std::fmin(std::fmax(KZGF(args, 2), 0.5f), 4.0f);
    if (DebugGiven(argc, args, 3)) s_overlayAlpha = std::fmin(std::fmax(KZGF(args, 3), 0.0f), 1.0f);
}

void F_show_debug_log(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    // Showing the log opens the overlay as well, and hiding the log closes the overlay with it.
    if (KZGB(in.args, 0)) Windows() |= kOverlayOpen | kOverlayLog;
    else Windows() &= ~(kOverlayOpen | kOverlayLog);
}

void F_is_debug_overlay_open(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetBool(&result, (Windows() & kOverlayOpen) != 0);
}

// ---- debug_event ------------------------------------------------------------------------------------

void F_debug_event(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const char* text = KZGS(in.args, 0);
    // Only a call with exactly two arguments can be quiet; with any other number the console lines
    // are printed.
    const bool quiet = argc == 2 && KZGB(args, 1);
    // Made before the command is looked up, so an unknown command also returns a struct, an empty
    // one.
    KZObjectBase* s = NewStruct(result);
    switch (FindCommand(text)) {
    case kDumpMemory:
        MemoryManager_ReportUsage(AddMemoryMember, s, quiet);
        break;
    case kCrashNow:
        Crash_Now();
    // These names are recognised but have no effect beyond the event at the end.
    case kGgCallback:
    case kGlDebug:
        break;
    case kVMTraceOn:
    case kVMTraceOff:
        // Both names share this case, so the text is looked up again to tell on from off.
        VM_SetTrace(FindCommand(text) == kVMTraceOn);
        // Taken from g_VMTrace and not from the request, so it has to come after the call.
        Runner_Settings().vmTrace = g_VMTrace;
        break;
    case kVMBadRefsIgnore:
        g_VMBadReferencesOk = true;
        break;
    case kVMBadRefsCrash:
        g_VMBadReferencesOk = false;
        break;
    case kMultithreadGCOn:
        // Only the request is recorded here; no thread is started or stopped in this function.
        g_GC.threadRequested = true;
        break;
    case kMultithreadGCOff:
        g_GC.threadRequested = false;
        break;
    case kOutputDebugOn:
        Console_SetOutputDebugString(true);
        break;
    case kOutputDebugOff:
        Console_SetOutputDebugString(false);
        break;
    case kBreakOnError:
        Error_SetBreakOnError(true);
        break;
    case kResourceCounts:
        ResourceCountsCommand(s, quiet);
        break;
    case kDumpInstances:
        DumpInstances();
        break;
    case kGetUsedMem:
        AddInt(s, "usedMem", Process_PrivateBytes());
        break;
    default:
        break;
    }
    // Reached for unknown commands too. The text goes through "%s", so a percent sign in it is not
    // read as a format.
    if (Debug_EventsEnabled()) Debug_AddEvent(1, "%s", text);
}

// ---- collector ----------------------------------------------------------------------------------------

// The collector's next step collects up to generation 3, even while it is disabled.
void F_gc_collect(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    // Only marks the request, so the script goes on before anything has been collected.
    g_GC.collectRequested = true;
    g_GC.nextGeneration = 3;
}

void F_gc_enable(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    g_GC.gc_enable = KZGB(in.args, 0);
}

void F_gc_is_enabled(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetBool(&result, g_GC.gc_enable);
}

void F_gc_get_stats(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The figures are copied before the result struct and its array are allocated.
    const GCStats st = GC_GetStats();
    KZObjectBase* s = NewStruct(result);
    s->AddReal("objects_touched", double(st.objects_touched), 7);
    s->AddReal("objects_collected", double(st.objects_collected), 7);
    s->AddReal("traversal_time", double(st.traversal_time), 7);
    // The unsigned cast means that a script never sees a negative time here.
    s->AddReal("collection_time", double(uint32_t(st.collection_time)), 7);
    s->AddReal("gc_frame", double(st.gc_frame), 7);
    s->AddReal("generation_collected", double(st.generation_collected), 7);
    s->AddReal("num_generations", double(st.num_generations), 7);
    RValue counts;
    Array_MakeValue(&counts, s);
    // g is lowered in the test, so the body sees kGCGenerations - 1 down to 0. The highest index
    // is stored first and the others fall below it.
    for (int32_t g = kGCGenerations; g-- > 0;) {
        RValue n;
        RValue_SetReal(&n, double(st.objectsPerGeneration[g]));
        Array_StoreElement(&counts, &n, s, g);
    }
    s->AddValue("num_objects_in_generation", &counts, 7);
}

void F_gc_target_frame_time(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    // A negative time is stored as 0.
    g_GC.gc_target_frame_time = std::max(KZGI64(in.args, 0), int64_t(0));
}

void F_gc_get_target_frame_time(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetInt64(&result, g_GC.gc_target_frame_time);
}

// ---- game speed ---------------------------------------------------------------------------------------

// Unit 0: frames per second; unit 1: microseconds per frame; another unit changes nothing. A speed
// of 0 means no fixed speed whatever the unit.
void F_game_set_speed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    const double speed = KZGR(in.args, 0);
    const int32_t unit = KZGI32(in.args, 1);
    // A negative speed is reported and the timer keeps its rate.
    if (speed < 0) {
        VM_Error("game_set_speed() - game time can't run backwards");
        return;
    }
    // Zero is handled before the unit is looked at, which also keeps the division below from
    // meeting it. With unit 1 a speed of 20000 microseconds sets 1000000 / 20000 = 50 frames per
    // second.
    if (speed == 0) g_FrameTimer.SetFPS(0.0);
    else if (unit == 0) g_FrameTimer.SetFPS(speed);
    else if (unit == 1) g_FrameTimer.SetFPS(1000000.0 / speed);
}

void F_game_get_speed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const int32_t unit = KZGI32(in.args, 0);
    const double rate = g_FrameTimer.GetRate();
    // Written as a negated test so that a NaN rate gives 0 as well. Any unit other than 0 gives
    // microseconds per frame, unlike in F_game_set_speed, where only unit 1 does: at 60 frames per
    // second that is about 16666.67.
    if (!(rate > 0)) RValue_SetReal(&result, 0.0);
    else RValue_SetReal(&result, unit == 0 ? g_FrameTimer.GetFPS() : 1000000.0 / g_FrameTimer.GetFPS());
}

// Posting a message to the window is not something this runner's windows take: it does nothing.
void F_window_post_message(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
}
