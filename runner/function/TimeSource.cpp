#include "runner/function/TimeSource.h"

#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

struct TimeSourceManager {
    CTimeSource* global = nullptr;
    CStatefulTimeSource* game = nullptr;
    CTimeSource* callLater = nullptr;
    std::unordered_map<int32_t, CTimeSource*> ids;
    int32_t nextId = 0;
    TimeSourceScriptHooks hooks;
};

TimeSourceManager& M()
{
    static TimeSourceManager m;
    return m;
}

void PrintBadIndex(int32_t id) { KZ_DEBUG_PRINTF("Error: Index %d does not correspond to an existing time source\n", id); }

CTimeSource* Find(int32_t id)
{
    auto it = M().ids.find(id);
    return it == M().ids.end() ? nullptr : it->second;
}

// The source of an id, or null with the console line.
CTimeSource* FindOrReport(int32_t id)
{
    CTimeSource* s = Find(id);
    if (!s) PrintBadIndex(id);
    return s;
}

bool IsConfigurable(const CTimeSource* s)
{
    return s->kind == kTimeSourceConfigurable || s->kind == kTimeSourceSelfDestructing;
}
bool IsStateful(const CTimeSource* s) { return s->kind == kTimeSourceStateful || s->kind == kTimeSourceConfigurable; }

CConfigurableTimeSource* AsConfigurable(CTimeSource* s) { return static_cast<CConfigurableTimeSource*>(s); }

// Every child of any node is a configurable (or self-destructing) source: only those are ever
// created below a node.
template <typename Fn> void ForEachDescendant(CTimeSource* node, Fn&& fn)
{
    for (CTimeSource* c : node->children) {
        fn(AsConfigurable(c));
        ForEachDescendant(c, fn);
    }
}

// Removes the ids of the source's subtree (children first), then its own unless it is a built-in.
void ForgetIds(CTimeSource* s)
{
    for (CTimeSource* c : s->children) ForgetIds(c);
    if (s->id != kTimeSourceGlobalId && s->id != kTimeSourceGameId) {
        auto it = M().ids.find(s->id);
        if (it != M().ids.end() && it->second == s) M().ids.erase(it);
    }
}

// The microsecond or step count of a period in the source's unit; the caller has range-checked
// nothing: NaN takes the minimum and a value beyond the 64-bit range the largest double below it.
int64_t PeriodToCount(double period, int32_t units)
{
    const double minimum = units == kTimeSourceSeconds ? 1e-6 : 1.0;
    double p = std::isnan(period) || period < minimum ? minimum : period;
    if (units == kTimeSourceSeconds) p *= 1000000.0;
    if (p > 9.223372036854775e18) return 0x7FFFFFFFFFFFFC00LL;
    return int64_t(p);
}

// A copy of the callback for the duration of a call: an object value (a method kept alive by the
// proxy) is copied field by field, because a value copy of an object would run the write barrier
// with whatever container happens to be current.
void CopyForCall(RValue* dst, const RValue* src)
{
    if (src->Kind() == VALUE_OBJECT) {
        dst->obj = src->obj;
        dst->flags = src->flags;
        dst->kind = src->kind;
    } else {
        *dst = *src;
    }
}

} // namespace

// ---- CTimeSource -------------------------------------------------------------------------------

CTimeSource::~CTimeSource()
{
    for (CTimeSource* c : children) delete c;
    children.clear();
    // A deleted source never stays reachable by id, whichever path deleted it.
    auto it = M().ids.find(id);
    if (it != M().ids.end() && it->second == this) M().ids.erase(it);
}

void CTimeSource::DestroyChild(CTimeSource* source)
{
    if (source == this) {
        std::vector<CTimeSource*> doomed;
        doomed.swap(children);
        for (CTimeSource* c : doomed) delete c;
    } else {
        RemoveChild(source);
    }
}

CTimeSource* CTimeSource::FindRunning()
{
    for (CTimeSource* c : children)
        if (CTimeSource* r = c->FindRunning()) return r;
    return nullptr;
}

void CTimeSource::MarkDestroy(bool recursive)
{
    if (recursive)
        for (CTimeSource* c : children) c->MarkDestroy(true);
}

void CTimeSource::UpdateChildren()
{
    for (CTimeSource* c : children) c->Update(pending);
    pending = 0;
}

bool CTimeSource::HasChild(const CTimeSource* source) const
{
    return std::find(children.begin(), children.end(), source) != children.end();
}

bool CTimeSource::RemoveChild(CTimeSource* source)
{
    auto it = std::find(children.begin(), children.end(), source);
    if (it == children.end()) return false;
    children.erase(it); // unlinked before the delete, so the subtree's destructors see a clean tree
    delete source;
    return true;
}

CTimeSource* CTimeSource::FindById(int32_t wanted)
{
    if (id == wanted) return this;
    for (CTimeSource* c : children)
        if (CTimeSource* r = c->FindById(wanted)) return r;
    return nullptr;
}

// The fire pass. Each source fires at most once per step; of the time beyond a period only the
// remainder carries over. Sources created by callbacks are not in the copy and first run next step.
// A source is used only while it is still a child with the same id, so one that a callback deleted
// (even when a new source now lives at its address) is skipped.
void CTimeSource::RunDue()
{
    struct Entry {
        CTimeSource* source;
        int32_t id;
    };
    std::vector<Entry> copy;
    copy.reserve(children.size());
    for (CTimeSource* c : children) copy.push_back({c, c->id});
    // Children keep their order (callbacks only append or remove), so each entry is looked for from
    // where the previous one was found: one step per child in a pass without changes. A removal
    // before that place (a callback destroying an earlier sibling) is caught by the search from
    // the start.
    size_t cursor = 0;
    auto locate = [this, &cursor](const CTimeSource* source) {
        size_t n = children.size();
        for (size_t k = 0; k < n; ++k) {
            size_t j = (cursor + k) % n;  // from the cursor to the end, then from the start
            if (children[j] == source) {
                cursor = j;
                return true;
            }
        }
        return false;
    };
    for (const Entry& e : copy) {
        if (!locate(e.source) || e.source->id != e.id) continue;
        CConfigurableTimeSource* s = AsConfigurable(e.source);
        if (s->destroyRequested) {
            RemoveChild(s);
            continue;
        }
        if (s->state == kTimeSourceActive) {
            const int64_t r = s->period - s->elapsed;
            bool fire = r <= 0;
            if (!fire && s->expiryType == kTimeSourceNearest && s->units == kTimeSourceSeconds) {
                const int64_t d = s->pending;
                fire = r <= d && r < d - r; // the expiry lies nearer to this step than to the next
            }
            if (fire) s->Fire();
        }
        s->RunDue();
        if (s->destroyRequested) RemoveChild(s);
    }
}

// ---- CStatefulTimeSource ------------------------------------------------------------------------

void CStatefulTimeSource::Start()
{
    state = kTimeSourceActive;
    ForEachDescendant(this, [](CConfigurableTimeSource* c) { c->state = kTimeSourceActive; });
}

void CStatefulTimeSource::Pause()
{
    if (state == kTimeSourceActive) state = kTimeSourcePaused;
    ForEachDescendant(this, [](CConfigurableTimeSource* c) {
        if (c->state == kTimeSourceActive) c->state = kTimeSourcePaused;
    });
}

void CStatefulTimeSource::Resume()
{
    if (state == kTimeSourcePaused) state = kTimeSourceActive;
    ForEachDescendant(this, [](CConfigurableTimeSource* c) {
        if (c->state == kTimeSourcePaused) c->state = kTimeSourceActive;
    });
}

void CStatefulTimeSource::SetStateTree(int32_t s)
{
    state = s;
    ForEachDescendant(this, [s](CConfigurableTimeSource* c) { c->state = s; });
}

// ---- CConfigurableTimeSource --------------------------------------------------------------------

CConfigurableTimeSource::CConfigurableTimeSource(int32_t k, int32_t i, CTimeSource* p)
    : CStatefulTimeSource(k, i, kTimeSourceInitial), parent(p)
{
}

CConfigurableTimeSource::~CConfigurableTimeSource()
{
    ReleaseProxy(callbackProxy);
    callbackProxy = nullptr;
    ReleaseArguments(arguments);
    arguments = nullptr;
    for (TSCallback_GCProxy* p : m_retiredProxies) ReleaseProxy(p);
    for (ScriptArray* a : m_retiredArguments) ReleaseArguments(a);
}

void CConfigurableTimeSource::ReleaseProxy(TSCallback_GCProxy* proxy)
{
    if (proxy) GC_RemovePermanentRoot(proxy); // the collector frees it
}

void CConfigurableTimeSource::ReleaseArguments(ScriptArray* array)
{
    if (array && array->holder) GC_RemovePermanentRoot(array->holder);
}

// A paused or stopped source still hands the time down; each child counts it by its own state.
void CConfigurableTimeSource::Update(int64_t delta)
{
    pending = delta;
    if (state == kTimeSourceActive) elapsed += units == kTimeSourceSeconds ? delta : 1;
    for (CTimeSource* c : children) c->Update(delta);
}

CTimeSource* CConfigurableTimeSource::FindRunning()
{
    if (inCallback) return this;
    return CTimeSource::FindRunning();
}

void CConfigurableTimeSource::MarkDestroy(bool recursive)
{
    destroyRequested = true;
    CTimeSource::MarkDestroy(recursive);
}

void CConfigurableTimeSource::Start()
{
    if (repetitionsRemaining == 0) {
        repetitionsRemaining = repetitions;
        elapsed = 0;
    }
    CStatefulTimeSource::Start();
}

void CConfigurableTimeSource::Stop()
{
    auto stop = [](CConfigurableTimeSource* c) {
        if (c->state != kTimeSourceInitial && c->repetitionsRemaining != 0) {
            c->state = kTimeSourceStopped;
            c->elapsed = 0;
        }
    };
    stop(this);
    ForEachDescendant(this, stop);
}

void CConfigurableTimeSource::Reset()
{
    SetStateTree(kTimeSourceInitial);
    repetitionsRemaining = repetitions;
    elapsed = 0;
    repetitionsCompleted = 0;
}

// An early firing (nearest expiry) leaves elapsed negative: the next firing comes one full period
// after the expiry it anticipated.
void CConfigurableTimeSource::Fire()
{
    ++repetitionsCompleted;
    if (repetitionsRemaining > 0) --repetitionsRemaining;
    if (repetitionsRemaining == 0) {
        OnLastRepetition();
        elapsed = period;
    } else if (elapsed < period) {
        elapsed -= period;
    } else {
        elapsed %= period;
    }
    Call();
}

void CConfigurableTimeSource::OnLastRepetition() { state = kTimeSourceStopped; }

void CSelfDestructingTimeSource::OnLastRepetition() { destroyRequested = true; }

// Runs the callback with the stored arguments. The callee gets its own copies of the callback value
// and of the argument pointer list, and whatever the call replaces (a reconfiguration from inside
// the callback) is kept until it returns, so nothing the callee holds is freed under it. The flag is
// cleared even when the call unwinds with a script exception.
void CConfigurableTimeSource::Call()
{
    struct InCallback {
        CConfigurableTimeSource* s;
        explicit InCallback(CConfigurableTimeSource* src) : s(src) { s->inCallback = true; }
        ~InCallback()
        {
            s->inCallback = false;
            for (TSCallback_GCProxy* p : s->m_retiredProxies) s->ReleaseProxy(p);
            for (ScriptArray* a : s->m_retiredArguments) s->ReleaseArguments(a);
            s->m_retiredProxies.clear();
            s->m_retiredArguments.clear();
        }
    };
    RValue cb;
    CopyForCall(&cb, &callback);
    std::vector<RValue*> args(argumentPointers);
    RValue result;
    InCallback guard(this);
    auto call = M().hooks.callMethod ? M().hooks.callMethod : TimeSource_DefaultCallMethod;
    call(&result, &cb, int32_t(args.size()), args.empty() ? nullptr : args.data());
    if (cb.Kind() == VALUE_OBJECT) cb.kind = VALUE_UNDEFINED; // the field copy held no reference
}

bool CConfigurableTimeSource::Configure(double newPeriod, int32_t newUnits, const RValue* newCallback,
                                        const RValue* args, int64_t newRepetitions, int32_t newExpiry)
{
    if (newUnits != kTimeSourceSeconds && newUnits != kTimeSourceFrames) {
        VM_Error("Illegal time source unit type: %d", newUnits);
        // Reached only when the report returns (the unhandled-exception handler is running).
        KZ_DEBUG_PRINTF("Error: Time source units were invalid and so the period could not be validated.\n");
        VM_Error("Illegal time source unit type: %d", newUnits);
        return false;
    }
    if (newUnits == kTimeSourceSeconds && newPeriod < 1e-6)
        KZ_DEBUG_PRINTF("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    if (newUnits == kTimeSourceFrames) {
        if (newPeriod < 1.0)
            KZ_DEBUG_PRINTF("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        if (std::isfinite(newPeriod) && std::floor(newPeriod) != newPeriod)
            KZ_DEBUG_PRINTF("Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    }
    auto isCallable = M().hooks.isCallable ? M().hooks.isCallable : TimeSource_DefaultIsCallable;
    if (!newCallback || !isCallable(newCallback)) {
        VM_Error("Time source callback must be a method or function");
        return false;
    }
    if (args && (args->Kind() != VALUE_ARRAY || !args->arr ||
                 (args->arr->items == nullptr && args->arr->length > 0))) {
        VM_Error("Time source callback arguments must be an array");
        return false;
    }
    if (newRepetitions == 0 || newRepetitions < -1) {
        VM_Error("Illegal time source repetition value: %lld", static_cast<long long>(newRepetitions));
        return false;
    }
    if (newExpiry != kTimeSourceNearest && newExpiry != kTimeSourceAfter) {
        VM_Error("Illegal time source expiry type: %d", newExpiry);
        return false;
    }

    period = PeriodToCount(newPeriod, newUnits);
    units = newUnits;
    repetitions = newRepetitions;
    expiryType = newExpiry;
    SetCallback(newCallback);

    // The previous argument copy stops being a root (or waits for the running call to return).
    argumentPointers.clear();
    argumentCount = 0;
    if (arguments) {
        if (inCallback)
            m_retiredArguments.push_back(arguments);
        else
            ReleaseArguments(arguments);
        arguments = nullptr;
    }
    if (args) {
        ScriptArray* source = args->arr;
        ScriptArray* copy = Array_CreateCopy(source, Array_CurrentOwner, 0, 0x7FFFFFFF);
        // The copy routine gives up one count of the source on behalf of a value that switches to
        // the copy; here the caller's value keeps the source, so the count is taken back.
        if (g_ArrayCopyOnWrite) source->count++;
        GC_AddPermanentRoot(copy->holder);
        arguments = copy;
        argumentCount = copy->length;
        argumentPointers.reserve(size_t(copy->length));
        for (int32_t i = 0; i < copy->length; ++i) argumentPointers.push_back(&copy->items[i]);
    }

    SetStateTree(kTimeSourceInitial);
    elapsed = 0;
    repetitionsCompleted = 0;
    repetitionsRemaining = repetitions;
    return true;
}

void CConfigurableTimeSource::SetCallback(const RValue* value)
{
    if (callbackProxy) {
        if (inCallback)
            m_retiredProxies.push_back(callbackProxy);
        else
            ReleaseProxy(callbackProxy);
        callbackProxy = nullptr;
    }
    if (callback.Kind() == VALUE_OBJECT)
        callback.kind = VALUE_UNSET; // an object value holds no count
    else
        RValue_Free(&callback);
    callback.flags = 0;
    callback.kind = VALUE_UNSET;
    callback.v64 = 0;
    if (value->Kind() == VALUE_OBJECT && value->obj && value->obj->objectKind == OBJECT_KIND_METHOD) {
        callbackProxy = new TSCallback_GCProxy(value->obj);
        callback.obj = value->obj;
        callback.flags = 0;
        callback.kind = VALUE_OBJECT;
    } else {
        RValue_InitCopy(&callback, value);
    }
}

// ---- TSCallback_GCProxy -------------------------------------------------------------------------

TSCallback_GCProxy::TSCallback_GCProxy(KZObjectBase* m) : KZObjectBase(0, VALUE_UNSET), method(m)
{
    objectKind = OBJECT_KIND_CONTAINER;
    GC_RegisterObject(this);
    GC_WriteBarrier(this, method);
    GC_AddPermanentRoot(this);
}

TSCallback_GCProxy::~TSCallback_GCProxy() { method = nullptr; }

bool TSCallback_GCProxy::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    GC_QueueForMark(method, false);
    return true;
}

void TSCallback_GCProxy::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void TSCallback_GCProxy::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

void TSCallback_GCProxy::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    if (method) fn(method, ctx);
}

// ---- script hooks --------------------------------------------------------------------------------

namespace {
// The built-in a callable value names directly, or -1.
int32_t BuiltinIndexOf(const RValue* v)
{
    double n;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: n = v->val; break;
    case VALUE_INT32: n = v->v32; break;
    case VALUE_INT64: n = double(v->v64); break;
    default: return -1;
    }
    if (!(n >= 0.0) || n >= double(g_BuiltinFunctionCount) || n != std::floor(n)) return -1;
    return int32_t(n);
}
} // namespace

bool TimeSource_DefaultIsCallable(const RValue* value)
{
    if (value->Kind() == VALUE_OBJECT) return value->obj && value->obj->objectKind == OBJECT_KIND_METHOD;
    return BuiltinIndexOf(value) >= 0;
}

// Calls a built-in the callback names, with no self or other and the arguments as one block of
// copies (built-in routines take their arguments as an array of values).
void TimeSource_DefaultCallMethod(RValue* result, RValue* callback, int32_t argc, RValue** args)
{
    BuiltinRoutine routine = nullptr;
    const BuiltinFunction* record = nullptr;
    if (callback->Kind() == VALUE_OBJECT) {
        if (callback->obj && callback->obj->objectKind == OBJECT_KIND_METHOD)
            routine = static_cast<CScriptRef*>(callback->obj)->builtin;
    } else {
        int32_t index = BuiltinIndexOf(callback);
        if (index >= 0) {
            record = &g_BuiltinFunctions[index];
            routine = record->routine;
        }
    }
    if (!routine) return;
    std::vector<RValue> block(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) block[size_t(i)] = *args[i];
    struct CurrentScope {
        const BuiltinFunction* previous;
        explicit CurrentScope(const BuiltinFunction* f) : previous(Code_SetCurrentBuiltin(f)) {}
        ~CurrentScope() { Code_SetCurrentBuiltin(previous); }
    } scope(record);
    routine(*result, nullptr, nullptr, argc, block.empty() ? nullptr : block.data());
}

void TimeSource_SetScriptHooks(const TimeSourceScriptHooks& hooks) { M().hooks = hooks; }

// What the runtime's method call can run: a method object, or a function number (a number, or a
// reference of the script type) that names a registered built-in or an existing script.
bool TimeSource_ScriptIsCallable(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_OBJECT: return value->obj && value->obj->objectKind == OBJECT_KIND_METHOD;
    case VALUE_REF:
        if ((value->v64 >> 32) != kRefTagScript) return false;
        return VM_IsValidFunctionIndex(int32_t(uint32_t(value->v64)));
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        double n = value->Kind() == VALUE_INT32   ? double(value->v32)
                   : value->Kind() == VALUE_INT64 ? double(value->v64)
                                                  : value->val;
        if (!(n >= 0.0 && n < 2147483648.0)) return false;
        return VM_IsValidFunctionIndex(int32_t(n));
    }
    default: return false;
    }
}

// The global object is self and other; it is a struct, never an instance, so it is passed through
// the runtime's object-pointer convention and never down-cast. A bound method's call switches self
// to its bound struct or instance inside the method call. The callee gets value copies of the
// stored arguments, so a callee that writes its arguments does not change the next call's.
void TimeSource_ScriptCallMethod(RValue* result, RValue* callback, int32_t argc, RValue** args)
{
    CInstance* global = reinterpret_cast<CInstance*>(GC_GetGlobalObject());
    std::vector<RValue> copies(size_t(argc > 0 ? argc : 0));
    std::vector<RValue*> pointers(copies.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        RValue_InitCopy(&copies[i], args[i]);
        pointers[i] = &copies[i];
    }
    VM_CallMethod(global, global, result, argc, callback, pointers.empty() ? nullptr : pointers.data());
}

void TimeSource_InstallScriptCalls()
{
    TimeSourceScriptHooks hooks;
    hooks.isCallable = TimeSource_ScriptIsCallable;
    hooks.callMethod = TimeSource_ScriptCallMethod;
    TimeSource_SetScriptHooks(hooks);
}

// ---- manager -------------------------------------------------------------------------------------

void TimeSource_Shutdown()
{
    TimeSourceManager& m = M();
    delete m.global;
    delete m.game;
    delete m.callLater;
    m.global = nullptr;
    m.game = nullptr;
    m.callLater = nullptr;
    m.ids.clear();
}

void TimeSource_Init()
{
    TimeSource_Shutdown();
    TimeSourceManager& m = M();
    m.nextId = 0;
    m.global = new CTimeSource(kTimeSourcePlain, m.nextId++);
    m.game = new CStatefulTimeSource(kTimeSourceStateful, m.nextId++, kTimeSourceActive);
    m.callLater = new CTimeSource(kTimeSourcePlain, m.nextId++);
    m.ids[m.global->id] = m.global;
    m.ids[m.game->id] = m.game;
}

CTimeSource* TimeSource_GetRoot(int32_t id)
{
    switch (id) {
    case kTimeSourceGlobalId: return M().global;
    case kTimeSourceGameId: return M().game;
    case kTimeSourceCallLaterId: return M().callLater;
    default: return nullptr;
    }
}

CTimeSource* TimeSource_Lookup(int32_t id) { return Find(id); }

void TimeSource_FeedRealTime(int64_t elapsed)
{
    if (M().global) M().global->Update(elapsed);
    if (M().callLater) M().callLater->Update(elapsed);
}

bool TimeSource_AnyMade()
{
    const TimeSourceManager& m = M();
    return m.global && (!m.global->children.empty() || !m.game->children.empty() || !m.callLater->children.empty());
}

void TimeSource_UpdateAll(int64_t stepDelta)
{
    TimeSourceManager& m = M();
    if (!m.global) return;
    m.global->UpdateChildren();
    m.callLater->UpdateChildren();
    m.game->Update(stepDelta);
    m.game->UpdateChildren();
    m.global->RunDue();
    m.callLater->RunDue();
    m.game->RunDue();
}

namespace {
// Takes the next id; the counter never wraps into ids already handed out.
bool NextId(int32_t* out)
{
    if (M().nextId == std::numeric_limits<int32_t>::max()) return false;
    *out = M().nextId++;
    return true;
}

// Builds a source below parent. A failed configuration frees the half-built source (its id stays
// used up); a script exception thrown by the report does the same on its way out.
template <typename T>
T* BuildSource(int32_t kind, CTimeSource* parent, double period, int32_t units, const RValue* callback,
               const RValue* args, int64_t repetitions, int32_t expiryType)
{
    int32_t id;
    if (!NextId(&id)) return nullptr;
    std::unique_ptr<T> s(new T(kind, id, parent));
    if (!s->Configure(period, units, callback, args, repetitions, expiryType)) return nullptr;
    return s.release();
}
} // namespace

int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType)
{
    CTimeSource* parent = FindOrReport(parentId);
    if (!parent) return -1;
    auto* s = BuildSource<CConfigurableTimeSource>(kTimeSourceConfigurable, parent, period, units, callback, args,
                                                   repetitions, expiryType);
    if (!s) {
        KZ_DEBUG_PRINTF("Error: Failed to create the time source\n");
        return -1;
    }
    parent->children.push_back(s);
    M().ids[s->id] = s;
    return s->id;
}

int32_t TimeSource_CallLater(double period, int32_t units, const RValue* callback, bool loop)
{
    CTimeSource* root = M().callLater;
    if (!root) return -1;
    auto* s = BuildSource<CSelfDestructingTimeSource>(kTimeSourceConfigurable, root, period, units, callback, nullptr,
                                                      loop ? -1 : 1, kTimeSourceAfter);
    if (!s) {
        KZ_DEBUG_PRINTF("Error: Failed to create the time source\n");
        return -1;
    }
    s->kind = kTimeSourceSelfDestructing;
    s->state = kTimeSourceActive;
    root->children.push_back(s);
    return s->id;
}

void TimeSource_CancelCall(int32_t id)
{
    CTimeSource* root = M().callLater;
    CTimeSource* s = root ? root->FindById(id) : nullptr;
    if (!s) {
        PrintBadIndex(id);
        return;
    }
    if (!IsConfigurable(s)) {
        KZ_DEBUG_PRINTF("Error: Cannot destroy a built-in time source\n");
        return;
    }
    CConfigurableTimeSource* c = AsConfigurable(s);
    if (c->inCallback)
        c->MarkDestroy(false);
    else
        c->parent->DestroyChild(c);
}

void TimeSource_Destroy(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    if (!s) return;
    if (!IsConfigurable(s)) {
        KZ_DEBUG_PRINTF("Error: Cannot destroy a built-in time source\n");
        return;
    }
    if (!s->children.empty()) {
        KZ_DEBUG_PRINTF("Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", id);
        return;
    }
    ForgetIds(s);
    CConfigurableTimeSource* c = AsConfigurable(s);
    if (c->inCallback)
        c->MarkDestroy(false);
    else
        c->parent->DestroyChild(c);
}

void TimeSource_DestroyTree(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    if (!s) return;
    ForgetIds(s);
    if (s->FindRunning()) {
        s->MarkDestroy(true);
        return;
    }
    s->GetParent()->DestroyChild(s);
}

namespace {
// The stateful source of an id for start, pause and resume, or null with the console line.
CStatefulTimeSource* StatefulOrReport(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    if (!s) return nullptr;
    if (!IsStateful(s)) {
        KZ_DEBUG_PRINTF("Error: Cannot change the state of a stateless built-in time source\n");
        return nullptr;
    }
    return static_cast<CStatefulTimeSource*>(s);
}
CConfigurableTimeSource* ConfigurableOrReport(int32_t id, const char* line)
{
    CTimeSource* s = FindOrReport(id);
    if (!s) return nullptr;
    if (!IsConfigurable(s)) {
        KZ_DEBUG_PRINTF("%s", line);
        return nullptr;
    }
    return AsConfigurable(s);
}
// Getters: no console line for a kind they do not serve.
CConfigurableTimeSource* ConfigurableForGetter(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    return (s && IsConfigurable(s)) ? AsConfigurable(s) : nullptr;
}
double CountToUnit(const CConfigurableTimeSource* s, int64_t count)
{
    return s->units == kTimeSourceSeconds ? double(count) / 1e6 : double(count);
}
} // namespace

void TimeSource_Start(int32_t id)
{
    if (CStatefulTimeSource* s = StatefulOrReport(id)) s->Start();
}

void TimeSource_Pause(int32_t id)
{
    if (CStatefulTimeSource* s = StatefulOrReport(id)) s->Pause();
}

void TimeSource_Resume(int32_t id)
{
    if (CStatefulTimeSource* s = StatefulOrReport(id)) s->Resume();
}

void TimeSource_Stop(int32_t id)
{
    if (CConfigurableTimeSource* s = ConfigurableOrReport(id, "Error: Cannot stop a built-in time source\n")) s->Stop();
}

void TimeSource_Reset(int32_t id)
{
    if (CConfigurableTimeSource* s = ConfigurableOrReport(id, "Error: Cannot reset a built-in time source\n")) s->Reset();
}

void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiryType)
{
    if (CConfigurableTimeSource* s = ConfigurableOrReport(id, "Error: Cannot reset a built-in time source\n"))
        s->Configure(period, units, callback, args, repetitions, expiryType);
}

double TimeSource_GetPeriod(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return s ? CountToUnit(s, s->period) : -1.0;
}

double TimeSource_GetTimeRemaining(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return s ? CountToUnit(s, std::max<int64_t>(s->period - s->elapsed, 0)) : -1.0;
}

int64_t TimeSource_GetRepsCompleted(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return s ? s->repetitionsCompleted : -1;
}

int64_t TimeSource_GetRepsRemaining(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return s ? s->repetitionsRemaining : -1;
}

int32_t TimeSource_GetUnits(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return s ? s->units : -1;
}

int32_t TimeSource_GetState(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    return (s && IsStateful(s)) ? static_cast<CStatefulTimeSource*>(s)->state : -1;
}

int32_t TimeSource_GetParent(int32_t id)
{
    CConfigurableTimeSource* s = ConfigurableForGetter(id);
    return (s && s->parent) ? s->parent->id : -1;
}

const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t id)
{
    CTimeSource* s = FindOrReport(id);
    return s ? &s->children : nullptr;
}

bool TimeSource_Exists(int32_t id) { return Find(id) != nullptr; }

int32_t TimeSource_Count()
{
    TimeSourceManager& m = M();
    int32_t n = 0;
    for (const auto& e : m.ids)
        if (e.first != kTimeSourceGlobalId && e.first != kTimeSourceGameId) ++n;
    if (m.callLater) n += int32_t(m.callLater->children.size());
    return n;
}

// A call from inside a running callback cannot delete the caller's own source: the sources are
// then only marked, and the fire pass removes them after the call returns.
static void DestroyRootSubtree(CTimeSource* root)
{
    if (!root) return;
    ForgetIds(root);
    if (root->FindRunning())
        root->MarkDestroy(true);
    else
        root->DestroyChild(root);
}

void TimeSource_CancelAllCalls() { DestroyRootSubtree(M().callLater); }

void TimeSource_DestroyAll()
{
    DestroyRootSubtree(M().global);
    DestroyRootSubtree(M().game);
    DestroyRootSubtree(M().callLater);
}

double Time_BpmToSeconds(double x) { return x > 0.0 ? 60.0 / x : std::numeric_limits<double>::infinity(); }

double Time_SecondsToBpm(double x) { return x > 0.0 ? 60.0 / x : std::numeric_limits<double>::infinity(); }
