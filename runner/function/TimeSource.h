// Time sources: the runner's script timers.
//
// Sources form a tree under three roots that live for the whole run:
//   id 0  the global source (plain), fed real (wall-clock) time;
//   id 1  the game source (stateful, active), fed the game's step time; scripts may start, pause
//         and resume it;
//   id 2  the call-later root (plain), fed real time; it holds the `call_later` sources and is
//         invisible to every other operation (never in the id table).
// Scripts add configurable sources below the global source, the game source or their own sources,
// and self-destructing ones (`call_later`) below the call-later root. A source counts either
// microseconds or steps and calls its callback each time its period runs out, a given number of
// times or forever, at most once per step.
//
// Ownership: a parent owns its children; deleting a source deletes its subtree. Ids only count up
// (the roots take 0, 1, 2; the first script source is 3).
//
// Re-entrancy: callbacks run inside the fire pass and may create, destroy, reconfigure, start or
// stop any source. The pass walks a copy of each child list and checks that each source is still a
// child (by address and id); a source whose own call (or a call in its subtree) is running is only
// marked for destruction and removed by the pass once the call has returned; a callback or argument
// array replaced during the source's own call stays alive until the call returns.
//
// Main thread only; no lock.
#pragma once
#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"

#include <cstdint>
#include <vector>

enum TimeSourceKind : int32_t {
    kTimeSourcePlain = 0,
    kTimeSourceStateful = 1,
    kTimeSourceConfigurable = 2,
    kTimeSourceSelfDestructing = 3,
};
enum TimeSourceState : int32_t {
    kTimeSourceInitial = 0,
    kTimeSourceActive = 1,
    kTimeSourcePaused = 2,
    kTimeSourceStopped = 3,
};
enum TimeSourceUnits : int32_t { kTimeSourceSeconds = 0, kTimeSourceFrames = 1 };
enum TimeSourceExpiry : int32_t { kTimeSourceNearest = 0, kTimeSourceAfter = 1 };

constexpr int32_t kTimeSourceGlobalId = 0;
constexpr int32_t kTimeSourceGameId = 1;
constexpr int32_t kTimeSourceCallLaterId = 2;
// The reference type of time sources in script values.
constexpr int64_t kRefTagTimeSource = 0x8000005;

class CTimeSource {
public:
    // On a root: microseconds received and not yet handed to the children. On a configurable
    // source: the time it received in the current step.
    int64_t pending = 0;
    std::vector<CTimeSource*> children; // owned, in creation order
    int32_t kind;
    int32_t id;

    CTimeSource(int32_t kind, int32_t id) : kind(kind), id(id) {}
    virtual ~CTimeSource(); // deletes the subtree
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // Base: for the node itself, deletes every child; otherwise RemoveChild.
    virtual void DestroyChild(CTimeSource* source);
    // Base: the node itself.
    virtual CTimeSource* GetParent() { return this; }
    // Base: accumulates.
    virtual void Update(int64_t delta) { pending += delta; }
    // The first source of the subtree whose callback is running, or null.
    virtual CTimeSource* FindRunning();
    // Sets destroy requested (configurable) and, when recursive, on every descendant.
    virtual void MarkDestroy(bool recursive);

    // Roots: every child gets Update (pending), then pending := 0.
    void UpdateChildren();
    // The fire pass over the children (see the .cpp).
    void RunDue();
    // Deletes source (and its subtree) when it is a child, keeping the others' order.
    bool RemoveChild(CTimeSource* source);
    bool HasChild(const CTimeSource* source) const;
    // The node or the first match in its subtree, depth first.
    CTimeSource* FindById(int32_t id);
};

class CStatefulTimeSource : public CTimeSource {
public:
    int32_t state = kTimeSourceInitial;

    CStatefulTimeSource(int32_t kind, int32_t id, int32_t state) : CTimeSource(kind, id), state(state) {}
    // state := active in the node and every descendant.
    virtual void Start();
    void Pause();
    void Resume();
    void SetStateTree(int32_t s);
};

class TSCallback_GCProxy;

class CConfigurableTimeSource : public CStatefulTimeSource {
public:
    int64_t elapsed = 0;  // microseconds or steps in the current period; negative after an early firing
    int64_t period = 1;   // same unit, at least 1
    bool destroyRequested = false;
    CTimeSource* parent = nullptr;
    TSCallback_GCProxy* callbackProxy = nullptr; // only while the callback is a method object
    RValue callback;
    ScriptArray* arguments = nullptr;            // private copy, a permanent root
    std::vector<RValue*> argumentPointers;
    int32_t argumentCount = 0;
    int32_t units = kTimeSourceSeconds;
    int64_t repetitions = 1;          // -1 forever
    int64_t repetitionsRemaining = 1; // -1 on an endless source
    int64_t repetitionsCompleted = 0;
    int32_t expiryType = kTimeSourceAfter;
    bool inCallback = false;

    CConfigurableTimeSource(int32_t kind, int32_t id, CTimeSource* parent);
    ~CConfigurableTimeSource() override;

    void DestroyChild(CTimeSource* source) override { RemoveChild(source); }
    CTimeSource* GetParent() override { return parent; }
    void Update(int64_t delta) override;
    CTimeSource* FindRunning() override;
    void MarkDestroy(bool recursive) override;
    void Start() override;
    virtual void Fire();

    void Stop();
    void Reset();
    // Validates and applies a configuration; false (nothing changed) after a script error whose
    // report returned. args is null when no argument array was given.
    bool Configure(double period, int32_t units, const RValue* callback, const RValue* args, int64_t repetitions,
                   int32_t expiryType);
    void SetCallback(const RValue* value);

protected:
    // Callback holders replaced while the source's own call runs; released when it returns.
    std::vector<TSCallback_GCProxy*> m_retiredProxies;
    std::vector<ScriptArray*> m_retiredArguments;
    void ReleaseProxy(TSCallback_GCProxy* proxy);
    void ReleaseArguments(ScriptArray* arguments);
    void Call();
    // What the last repetition does to the source: a configurable source stops.
    virtual void OnLastRepetition();
};

// Destroys itself after its last repetition instead of stopping.
class CSelfDestructingTimeSource : public CConfigurableTimeSource {
public:
    using CConfigurableTimeSource::CConfigurableTimeSource;

protected:
    void OnLastRepetition() override;
};

// Keeps a method object used as a callback alive while a time source refers to it: a collected
// object (kind 7) holding one reference, registered as a permanent root.
class TSCallback_GCProxy : public KZObjectBase {
public:
    KZObjectBase* method;

    explicit TSCallback_GCProxy(KZObjectBase* method);
    ~TSCallback_GCProxy() override;
    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;
};

// ---- the script runtime's side ------------------------------------------------------------------

// How a callback is recognised and called. The script runtime's general method call does not exist
// yet; until it installs these, the defaults accept and call built-ins only (a number naming a
// registered built-in, or a method object made over a built-in routine), with no self or other.
struct TimeSourceScriptHooks {
    // RValue_IsCallable: a method object, or a number or script reference naming a built-in or script.
    bool (*isCallable)(const RValue* value) = nullptr;
    // VM_CallMethod with the global object as self and other.
    void (*callMethod)(RValue* result, RValue* callback, int32_t argc, RValue** args) = nullptr;
};
// Installs the hooks (null members: the defaults).
void TimeSource_SetScriptHooks(const TimeSourceScriptHooks& hooks);
// Installs the script runtime's hooks: a callback may be a method value (bound to a struct or an
// instance, or unbound), a script or built-in named by its function number, or a script reference;
// it runs through the runtime's method call with the global object as self and other (a bound
// method runs on its own self). Start-up calls this once.
void TimeSource_InstallScriptCalls();
bool TimeSource_ScriptIsCallable(const RValue* value);
void TimeSource_ScriptCallMethod(RValue* result, RValue* callback, int32_t argc, RValue** args);
bool TimeSource_DefaultIsCallable(const RValue* value);
void TimeSource_DefaultCallMethod(RValue* result, RValue* callback, int32_t argc, RValue** args);

// ---- the manager ----------------------------------------------------------------------------------

// Builds the three roots and the id table (ids restart at 0). Deletes any earlier tree first.
void TimeSource_Init();
// Deletes every source and the roots (final shutdown after TimeSource_DestroyAll).
void TimeSource_Shutdown();

// Real time of one main-loop iteration, to the global and call-later roots.
void TimeSource_FeedRealTime(int64_t elapsedMicroseconds);
// The per-step advance and fire pass; stepDelta is the step's delta time in microseconds.
void TimeSource_UpdateAll(int64_t stepDeltaMicroseconds);
// Whether any source was made below the built-in ones (call-later calls included): without one, an
// update of them all runs nothing.
bool TimeSource_AnyMade();

// Script-facing operations. An id the table does not hold prints
// "Error: Index %d does not correspond to an existing time source\n" and does nothing (-1 for getters).
int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType);
int32_t TimeSource_CallLater(double period, int32_t units, const RValue* callback, bool loop);
void TimeSource_CancelCall(int32_t id);
void TimeSource_Destroy(int32_t id);
void TimeSource_DestroyTree(int32_t id);
void TimeSource_Start(int32_t id);
void TimeSource_Pause(int32_t id);
void TimeSource_Resume(int32_t id);
void TimeSource_Stop(int32_t id);
void TimeSource_Reset(int32_t id);
void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiryType);
double TimeSource_GetPeriod(int32_t id);
double TimeSource_GetTimeRemaining(int32_t id);
int64_t TimeSource_GetRepsCompleted(int32_t id);
int64_t TimeSource_GetRepsRemaining(int32_t id);
int32_t TimeSource_GetUnits(int32_t id);
int32_t TimeSource_GetState(int32_t id);
int32_t TimeSource_GetParent(int32_t id);
// The children of a source, or null (with the console line) for an unknown id.
const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t id);
bool TimeSource_Exists(int32_t id);
// Live script sources: id-table entries other than the two built-ins plus the call-later root's
// children.
int32_t TimeSource_Count();
// Game end or restart: every pending call-later source is deleted.
void TimeSource_CancelAllCalls();
// Final shutdown: the subtrees of the global, game and call-later roots, in that order.
void TimeSource_DestroyAll();

// 60 / x for x > 0, else positive infinity (NaN included). The two are the same formula.
double Time_BpmToSeconds(double x);
double Time_SecondsToBpm(double x);

// Tests and the debugger: the root with that id (0, 1, 2) and the source with an id in the table.
CTimeSource* TimeSource_GetRoot(int32_t id);
CTimeSource* TimeSource_Lookup(int32_t id);
