#include "runner/instance/VariableAccess.h"

#include <cstdlib>
#include <cstring>

#include "runner/buffer/ByteCursor.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Code_Function.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/value/ValueSave.h"
#include "runner/variable/BuiltinVariables.h"

KZObjectBase* g_CurrentVariableHolder = nullptr;
bool g_VariableNoInstance = false;
VariableServices g_VariableServices = {};

namespace {
constexpr int32_t kGlobalFlagsCount = 10000;
uint8_t* s_globalFlags = nullptr;
int32_t s_globalFlagsLength = 0;
int32_t s_globalCount = 0;

// The 16 bytes of a value, copied without the value's own copy rules (only for plain kinds).
struct RValueBits {
    uint64_t a, b;
};
static_assert(sizeof(RValueBits) == sizeof(RValue), "a value is 16 bytes");

bool IsBuiltinId(int32_t id) { return id >= 0 && id <= 9999 && id < Variable_BuiltIn_Count(); }
bool IsInstance(const KZObjectBase* o) { return o && o->objectKind == OBJECT_KIND_INSTANCE; }
bool Active(const CInstance* i) { return !(i->instFlags & kInstInactive); }

// An object's own storage for an id: the slot array entry when it has one, else the map entry.
RValue* OwnStorage(KZObjectBase* o, int32_t id, bool create)
{
    if (o->slots && id >= 0 && id < o->numSlots) return &o->slots[id];
    return create ? o->GetOwnVarRef(id) : o->FindMapVar(id);
}

bool Matches(const CInstance* i, int32_t objectIndex)
{
    const CObject* o = i->object;
    return o && (o->index == objectIndex || Object_IsDescendantOf(o, objectIndex));
}

CInstance* FirstActiveOf(CObject* object)
{
    if (!object) return nullptr;
    for (auto* n = object->allInstances.head; n; n = n->next)
        if (Active(n->value)) return n->value;
    return nullptr;
}

CInstance* FirstActiveMatching(InstanceList& list, int32_t objectIndex)
{
    for (int32_t k = 0; k < list.count; ++k)
        if (Active(list.items[k]) && Matches(list.items[k], objectIndex)) return list.items[k];
    return nullptr;
}

CInstance* FirstActiveOfRoom()
{
    if (!g_RunRoom) return nullptr;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (Active(i)) return i;
    return nullptr;
}

// The instance a read by object index uses: the object's first active instance, else one waiting in
// the object-change list, else one waiting for activation.
CInstance* ReadTargetOfObject(int32_t objectIndex)
{
    CInstance* i = FirstActiveOf(Object_Find(objectIndex));
    if (!i) i = FirstActiveMatching(ActiveLists_ObjectChange(), objectIndex);
    if (!i) i = FirstActiveMatching(ActiveLists_Activation(), objectIndex);
    return i;
}

CInstance* LiveById(int32_t id)
{
    CInstance* i = Instance_FindById(id);
    return (i && !(i->instFlags & kInstGone)) ? i : nullptr;
}

// The object's name for the reports that name a missing object "(null)".
const char* ObjectNameOrNull(int32_t index)
{
    if (!Object_Find(index)) return "(null)";
    const char* n = Object_GetName(index);
    return n ? n : "(null)";
}
// The object's name as the object table gives it (also for indices without an object).
const char* ObjectName(int32_t index)
{
    const char* n = Object_GetName(index);
    return n ? n : "(null)";
}

// The reads that report name the cause of their own failure: the array index error state and the
// no-instance flag an earlier access left set (reported already, or by a refused write that reports
// nothing) are dropped before the read, and a reported index error after it.
inline void ForgetEarlierFailure()
{
    if (ArrayIndexError.raised) Array_ClearIndexError();
    g_VariableNoInstance = false;
}

// Reports the raised index error of a read of target `number` and clears it.
void ReportIndexError(int32_t number, int32_t id, int32_t arrayIndex)
{
    const ArrayIndexErrorState e = ArrayIndexError;
    Array_ClearIndexError();
    VM_Error("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", e.index, e.length, number, id, id, arrayIndex);
}

// The failure report of the reads by number, in order of precedence.
void ReportReadFailure(int32_t number, int32_t id, int32_t arrayIndex)
{
    if (ArrayIndexError.raised) {
        ReportIndexError(number, id, arrayIndex);
    } else if (g_VariableNoInstance) {
        VM_Error("Unable to find any instance for object index '%d' name '%s'", number, ObjectName(number));
    } else {
        int32_t shown = number;
        int32_t selfId;
        if (number == -1 && g_VariableServices.runningSelfId && g_VariableServices.runningSelfId(&selfId)) shown = selfId;
        VM_Error("Variable Get %d (%d, %d)", shown, id, arrayIndex);
    }
}

// The target number of a value that is not an object: the payload of an id or reference, the
// truncated real, and the general integer conversion (a numeric text, a report for undefined) for
// the other kinds.
int32_t NumberOf(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_INT32:
    case VALUE_REF: return v->v32;
    case VALUE_REAL: return Real_TruncToInt32(v->val);
    default: return RValue_ToInt32(v);
    }
}

bool IsNumberKind(const RValue* v)
{
    uint32_t k = RValue_Kind(v);
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF;
}

// Kinds whose value is its 16 bytes: no reference, no accessor, no array. A whole-value read or write of
// such a box is a plain copy, which is what the general element paths end in for them.
constexpr uint32_t kPlainKinds = (1u << VALUE_REAL) | (1u << VALUE_UNDEFINED) | (1u << VALUE_INT32) |
                                 (1u << VALUE_INT64) | (1u << VALUE_NULL) | (1u << VALUE_BOOL) | (1u << VALUE_REF);
inline bool IsPlain(const RValue* v)
{
    uint32_t k = v->kind & kKindMask;
    return k < 32 && ((1u << k) & kPlainKinds) != 0;
}

// The object's own map box for id, looked up inline (the hot path of every instance variable access).
inline RValue* OwnMapBox(KZObjectBase* o, int32_t id)
{
    if (o->objectKind == OBJECT_KIND_INSTANCE)
        if (RValue* b = static_cast<CInstance*>(o)->InlineBox(id)) return b;
    if (!o->varMap) return nullptr;
    RValue** b = o->varMap->Find(id);
    return b ? *b : nullptr;
}

// The unchecked write into one object's own storage.
void WriteOwn(KZObjectBase* o, int32_t id, int32_t arrayIndex, RValue* value)
{
    // A built-in (x, speed, ...) lives in the instance's own fields, where the reads look for it.
    if (IsBuiltinId(id) && IsInstance(o)) {
        if (Variable_BuiltIn_IsSettable(id)) Variable_BuiltIn_Set(static_cast<CInstance*>(o), id, arrayIndex, value);
        return;
    }
    GCWriteScope scope(o);
    RValue* v = OwnStorage(o, id, true);
    Array_SetElement(v, value, o, arrayIndex);
}
}  // namespace

// ---- reads ----

bool Variable_GetValueDirect(KZObjectBase* holder, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    if (!holder) return false;
    if (IsBuiltinId(id) && IsInstance(holder))
        return Variable_BuiltIn_Get(static_cast<CInstance*>(holder), id, arrayIndex, out);
    RValue* v = OwnMapBox(holder, id);
    if (v && arrayIndex == kArrayWholeValue && IsPlain(v)) {
        // Found in the holder itself: the holder the general path would set and restore is unused.
        RValue_Free(out);
        *reinterpret_cast<RValueBits*>(out) = *reinterpret_cast<const RValueBits*>(v);
        return true;
    }
    KZObjectBase* previous = g_CurrentVariableHolder;
    g_CurrentVariableHolder = holder;
    if (!v) {
        KZObjectBase* p = holder->prototype;
        if (!p && g_VariableServices.runningStaticStruct) p = g_VariableServices.runningStaticStruct();
        int32_t guard = 4096;  // a prototype cycle must not hang the read
        for (; p && !v && guard-- > 0; p = p->prototype) {
            v = p->FindMapVar(id);
            if (v) g_CurrentVariableHolder = p;
        }
    }
    if (!v) {
        if (!forWrite) {
            out->kind = VALUE_UNSET;
            g_CurrentVariableHolder = previous;
            return false;
        }
        v = OwnStorage(holder, id, true);
        g_CurrentVariableHolder = holder;
        Array_MakeValue(v, holder);
    }
    bool ok = Array_GetElement(out, v, holder, arrayIndex, forWrite, grow);
    g_CurrentVariableHolder = previous;
    return ok;
}

bool Variable_GetValue(RValue* target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    if (RValue_Kind(target) == VALUE_OBJECT) {
        KZObjectBase* h = target->obj;
        int32_t n = IsInstance(h) ? static_cast<CInstance*>(h)->object_index : -1;
        ForgetEarlierFailure();
        if (Variable_GetValueDirect(h, id, arrayIndex, out, forWrite, grow)) return true;
        if (ArrayIndexError.raised)
            ReportIndexError(n, id, arrayIndex);
        else if (g_VariableNoInstance)
            VM_Error("Unable to find any instance for object index '%d' name '%s'", n, ObjectName(n));
        else
            VM_Error("Unable to get variable %s from object %p\n", Variable_GetName(id), (void*)h);
        return false;
    }
    return Variable_GetValueById(NumberOf(target), id, arrayIndex, out, forWrite, grow);
}

bool Variable_GetValueById(int32_t number, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    ForgetEarlierFailure();
    bool ok = false;
    if (number >= kFirstInstanceId) {
        CInstance* i = LiveById(number);
        if (!i) return true;
        ok = Variable_GetValueDirect(i, id, arrayIndex, out, forWrite, grow);
    } else if (number >= 0) {
        ok = Variable_GetValueByObject(number, id, arrayIndex, out, forWrite, grow);
    } else if (number == kTargetGlobal) {
        ok = Variable_GetValueDirect(GC_GetGlobalObject(), id, arrayIndex, out, forWrite, grow);
    } else if (number == kTargetNoone) {
        RValue_Free(out);
        out->kind = VALUE_UNDEFINED;
        return true;
    } else if (number == kTargetAll) {
        if (!g_RunRoom) return false;
        CInstance* i = FirstActiveOfRoom();
        ok = i && Variable_GetValueDirect(i, id, arrayIndex, out, forWrite, grow);
    }
    if (ok) return true;
    ReportReadFailure(number, id, arrayIndex);
    return false;
}

bool Variable_GetValueByObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    CInstance* i = ReadTargetOfObject(objectIndex);
    if (!i) return true;
    return Variable_GetValueDirect(i, id, arrayIndex, out, forWrite, grow);
}

bool Variable_ResolveAndGet(int32_t number, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    g_VariableNoInstance = false;
    CInstance* i = nullptr;
    if (number == kTargetAll) i = FirstActiveOfRoom();
    else if (number >= kFirstInstanceId) i = LiveById(number);
    else if (number >= 0) i = ReadTargetOfObject(number);
    if (!i) {
        g_VariableNoInstance = true;
        return false;
    }
    return Variable_GetValueDirect(i, id, arrayIndex, out, forWrite, grow);
}

bool Variable_GetValueByIdChecked(int32_t number, int32_t id, int32_t arrayIndex, RValue* out)
{
    ForgetEarlierFailure();
    if (Variable_ResolveAndGet(number, id, arrayIndex, out, false, false)) return true;
    ReportReadFailure(number, id, arrayIndex);
    return false;
}

bool Variable_GetValueSelfOther(RValue* target, int32_t id, int32_t arrayIndex, RValue* out, CInstance* self, CInstance* other)
{
    if (IsNumberKind(target)) {
        int32_t n = NumberOf(target);
        if (n == kTargetOther) n = other ? other->id : n;
        else if (n == kTargetSelf) n = self ? self->id : n;
        return Variable_GetValueByIdChecked(n, id, arrayIndex, out);
    }
    if (RValue_Kind(target) == VALUE_OBJECT) return Variable_GetValueDirect(target->obj, id, arrayIndex, out, false, false);
    return false;
}

// ---- writes ----

bool Variable_SetValueDirect(KZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (!object) return false;
    // Only managed objects are checked, so the object's flag is tested before asking rollback.
    CObject* managedDef = IsInstance(object) ? static_cast<CInstance*>(object)->object : nullptr;
    if (managedDef && !(managedDef->flags & kObjectManaged)) managedDef = nullptr;
    if (managedDef && g_VariableServices.rollbackActive && g_VariableServices.rollbackActive()) {
        const char* objName = managedDef->name ? managedDef->name : "";
        int32_t ro = g_VariableServices.rollbackReadOnlyCount ? g_VariableServices.rollbackReadOnlyCount() : 0;
        if (ro > 0) {
            const char* why = g_VariableServices.rollbackReadOnlyReason ? g_VariableServices.rollbackReadOnlyReason() : "No error";
            VM_Error("Writing to variable '%s' in managed object '%s' which is read-only. %s", Variable_GetName(id),
                     objName, why ? why : "No error");
            return true;
        }
        if (RValue_Kind(value) == VALUE_REF) {
            CInstance* ref = Instance_FindById((int32_t)(uint32_t)value->v64);
            if (ref && !(ref->instFlags & kInstManaged)) {
                VM_Error("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                         ref->object && ref->object->name ? ref->object->name : "", Variable_GetName(id), objName);
                return true;
            }
        }
    }
    if (IsBuiltinId(id) && IsInstance(object)) {
        if (!Variable_BuiltIn_IsSettable(id)) {
            VM_Error("unable to set built in variable %s\n", Variable_BuiltIn_GetName(id));
            return false;
        }
        return Variable_BuiltIn_Set(static_cast<CInstance*>(object), id, arrayIndex, value);
    }
    if (arrayIndex == kArrayWholeValue && IsPlain(value) && !(object->slots && id >= 0 && id < object->numSlots)) {
        // A plain value over a plain value of the object's own map: no reference changes hands, so
        // neither the write barrier nor the element path has anything to do.
        RValue* own = OwnMapBox(object, id);
        if (own && IsPlain(own)) {
            *reinterpret_cast<RValueBits*>(own) = *reinterpret_cast<const RValueBits*>(value);
            return true;
        }
    }
    GCWriteScope scope(object);
    RValue* v = OwnStorage(object, id, false);
    if (!v && object->prototype) {
        RValue* p = OwnStorage(object->prototype, id, false);
        if (p && RValue_Kind(p) == VALUE_OBJECT && p->obj && p->obj->objectKind == OBJECT_KIND_PROPERTY) v = p;
    }
    if (!v) v = OwnStorage(object, id, true);
    Array_SetElement(v, value, object, arrayIndex);
    return true;
}

void Variable_SetValue(RValue* target, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (RValue_Kind(target) == VALUE_OBJECT) Variable_SetValueDirect(target->obj, id, arrayIndex, value);
    else Variable_SetValueById(NumberOf(target), id, arrayIndex, value);
}

bool Variable_SetValueById(int32_t number, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (number == kTargetAll) {
        if (!g_RunRoom) return true;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (Active(i)) WriteOwn(i, id, arrayIndex, value);
        return true;
    }
    if (number < 0) return false;
    if (number >= kFirstInstanceId) {
        if (CInstance* i = LiveById(number)) WriteOwn(i, id, arrayIndex, value);
        return true;
    }
    if (CObject* o = Object_Find(number))
        for (auto* n = o->allInstances.head; n; n = n->next)
            if (Active(n->value)) WriteOwn(n->value, id, arrayIndex, value);
    InstanceList& changing = ActiveLists_ObjectChange();
    for (int32_t k = 0; k < changing.count; ++k)
        if (Active(changing.items[k]) && Matches(changing.items[k], number)) WriteOwn(changing.items[k], id, arrayIndex, value);
    return true;
}

bool Variable_SetValueByIdChecked(int32_t number, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (number == kTargetAll) {
        if (!g_RunRoom) return false;
        bool result = false, any = false;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (Active(i)) {
                any = true;
                result = Variable_SetValueDirect(i, id, arrayIndex, value);
            }
        if (!any) VM_Error("Unable to find any instance for object index '%d'", number);
        return result;
    }
    if (number >= kFirstInstanceId) {
        CInstance* i = Instance_FindById(number);
        if (!i) {
            VM_Error("Unable to find any instance for object index '%d'", number);
            return false;
        }
        if (i->instFlags & kInstGone) return false;
        return Variable_SetValueDirect(i, id, arrayIndex, value);
    }
    if (number < 0) return false;
    bool found = false, result = false;
    if (CObject* o = Object_Find(number))
        for (auto* n = o->allInstances.head; n; n = n->next)
            if (Active(n->value)) {
                found = true;
                result = Variable_SetValueDirect(n->value, id, arrayIndex, value);
            }
    for (InstanceList* list : {&ActiveLists_ObjectChange(), &ActiveLists_Activation()})
        for (int32_t k = 0; k < list->count; ++k) {
            CInstance* i = list->items[k];
            if (!Matches(i, number)) continue;
            found = true;  // a matching entry counts even when it is not active
            if (Active(i)) result = Variable_SetValueDirect(i, id, arrayIndex, value);
        }
    if (!found) VM_Error("Unable to find any instance for object index '%d' name '%s'", number, ObjectNameOrNull(number));
    return result;
}

bool Variable_SetValueChecked(RValue* target, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (IsNumberKind(target)) return Variable_SetValueByIdChecked(NumberOf(target), id, arrayIndex, value);
    if (RValue_Kind(target) == VALUE_OBJECT) return Variable_SetValueDirect(target->obj, id, arrayIndex, value);
    return false;
}

// ---- globals ----

namespace {
bool GlobalHasSlots(KZObjectBase* g) { return g && (g->slots || g->numSlots > 0); }

const char* GlobalName(int32_t index)
{
    if (g_VariableServices.globalName) return g_VariableServices.globalName(index);
    return Variable_GetName(index);
}

// An unset global whose name is a built-in function or script reads as a method of that routine.
bool FunctionFallback(int32_t index, RValue* out)
{
    if (RValue_Kind(out) != VALUE_UNSET) return false;
    const char* name = GlobalName(index);
    int32_t fn;
    if (!name || !Code_Function_Find(name, &fn)) return false;
    // A script has no built-in routine: its method is the one method(undefined, script) makes,
    // which calls the script (a method of no routine would call nothing).
    if (fn >= kFunctionIndexScript && fn < kFunctionIndexExtension) {
        if (!g_ValueObjectHooks.makeMethod) return false;
        g_ValueObjectHooks.makeMethod(out, double(fn));
        if (RValue_Kind(out) == VALUE_OBJECT && out->obj) return true;
        RValue_Free(out);
        out->kind = VALUE_UNSET;
        return false;
    }
    const char* fnName = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argc = 0;
    Code_Function_GetInfo(fn, &fnName, &routine, &argc);
    auto* ref = static_cast<CScriptRef*>(VM_NewScriptRef(out));
    ref->builtin = routine;
    return true;
}
}  // namespace

bool Variable_Global_GetValue(int32_t index, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    KZObjectBase* g = GC_GetGlobalObject();
    if (!GlobalHasSlots(g)) return false;
    RValue* v = OwnStorage(g, index, true);
    if (forWrite && RValue_Kind(v) != VALUE_ARRAY) Array_MakeValue(v, g);
    g_CurrentVariableHolder = g;
    bool ok = Array_GetElement(out, v, g, arrayIndex, forWrite, grow);
    g_CurrentVariableHolder = nullptr;
    if (FunctionFallback(index, out)) return true;
    return ok;
}

bool Variable_Global_FunctionValue(int32_t index, RValue* out) { return FunctionFallback(index, out); }

void Variable_Global_SetValue(int32_t index, int32_t arrayIndex, RValue* value)
{
    KZObjectBase* g = GC_GetGlobalObject();
    if (!g) return;
    GCWriteScope scope(g);
    if (!GlobalHasSlots(g)) return;
    RValue* v = OwnStorage(g, index, true);
    uint32_t flags = v->flags;
    bool wasUnset = RValue_Kind(v) == VALUE_UNSET;
    Array_SetElement(v, value, g, arrayIndex);
    v->flags = wasUnset ? 7u : flags;
}

bool Variable_IsGlobalId(int32_t id)
{
    int32_t k = id - kVariableFirstUserId;
    return s_globalFlags && k >= 0 && k < s_globalFlagsLength && s_globalFlags[k] != 0;
}

void Variable_SetGlobalId(int32_t id, bool on)
{
    int32_t k = id - kVariableFirstUserId;
    if (s_globalFlags && k >= 0 && k < s_globalFlagsLength) s_globalFlags[k] = on ? 1 : 0;
}

void Variable_Global_Init()
{
    free(s_globalFlags);
    s_globalFlags = static_cast<uint8_t*>(calloc(kGlobalFlagsCount, 1));
    s_globalFlagsLength = s_globalFlags ? kGlobalFlagsCount : 0;
}

void Variable_Global_Free()
{
    free(s_globalFlags);
    s_globalFlags = nullptr;
    s_globalFlagsLength = 0;
}

void Variable_Global_SetCount(int32_t count) { s_globalCount = count < 0 ? 0 : count; }
int32_t Variable_Global_GetCount() { return s_globalCount; }

namespace {
void PutInt(IBuffer* b, int32_t v)
{
    RValue r;
    RValue_InitReal(&r, (double)v);
    b->Write(eBuffer_S32, &r);
}
bool GetInt(IBuffer* b, int32_t* out)
{
    RValue r;
    if (b->Read(eBuffer_S32, &r) != 0) return false;
    uint32_t k = RValue_Kind(&r);
    if (k == VALUE_INT32) *out = r.v32;
    else if (k == VALUE_REAL && r.val == r.val && r.val >= -2147483648.0 && r.val <= 2147483647.0) *out = (int32_t)r.val;
    else return false;
    return true;
}
}  // namespace

// Entries of the global object's map that are not declared globals (those are saved by index in
// the first section, since the global object keeps them in the same map).
// The global object's member that anchors the collector's permanent roots (every instance of
// every room) is the runtime's own, not game state: a save leaves it out and a load never replaces
// it (a loaded copy in its place would let the next full collection free every instance).
static bool IsRootContainer(const RValue* v)
{
    return v && RValue_Kind(v) == VALUE_OBJECT && g_pObjectContainer && v->obj == g_pObjectContainer;
}

// The map entries a save holds: the global object's members past the numbered globals.
static bool SavedMapEntry(const SlotMap::Entry& e)
{
    return e.hash && !(e.key >= 0 && e.key < s_globalCount) && !IsRootContainer(e.value);
}

static int32_t GlobalMapCount(KZObjectBase* g)
{
    int32_t n = 0;
    if (g && g->varMap)
        for (int32_t i = 0; i < g->varMap->capacity; ++i)
            if (SavedMapEntry(g->varMap->entries[i])) ++n;
    return n;
}

int32_t Variable_Global_GetMapCount() { return GlobalMapCount(GC_GetGlobalObject()); }

void Variable_Global_Save(IBuffer* b)
{
    KZObjectBase* g = GC_GetGlobalObject();
    PutInt(b, s_globalCount);
    for (int32_t i = 0; i < s_globalCount; ++i) {
        RValue* v = g && g->slots && i < g->numSlots ? &g->slots[i] : (g ? g->FindMapVar(i) : nullptr);
        RValue none;
        none.kind = VALUE_UNSET;
        RValue_Serialise(v ? v : &none, b);
    }
    PutInt(b, s_globalFlagsLength);
    for (int32_t i = 0; i < s_globalFlagsLength; ++i) PutInt(b, s_globalFlags[i]);
    int32_t count = GlobalMapCount(g);
    PutInt(b, count);
    if (!count) return;
    for (int32_t i = 0; i < g->varMap->capacity; ++i) {
        SlotMap::Entry& e = g->varMap->entries[i];
        if (!SavedMapEntry(e)) continue;
        // An unset global named like a function is written (and left) as a method value.
        if (RValue_Kind(e.value) == VALUE_UNSET) {
            RValue m;
            m.kind = VALUE_UNSET;
            if (FunctionFallback(e.key, &m)) {
                GCWriteScope scope(g);
                RValue_Assign(e.value, &m);
            }
            RValue_Free(&m);
        }
        PutInt(b, e.key);
        RValue_Serialise(e.value, b);
    }
}

// In a buffer read in place (IBuffer::ReadsInPlace) the numbered globals are read straight into
// their slots and the flag words in one pass over the bytes, with a cursor (ByteCursor.h) handed
// back to the buffer before the map entries, which go through the typed reads as before. The game
// load's check has walked the whole snapshot first, so a refusal here means a caller that did not.
bool Variable_Global_Load(IBuffer* b)
{
    KZObjectBase* g = GC_GetGlobalObject();
    ByteCursor c;
    const bool inPlace = c.Open(b);
    auto readInt = [&](int32_t* out) { return inPlace ? c.S32(out) : GetInt(b, out); };
    // The cursor's position goes back to the buffer whichever way this ends.
    struct Handback {
        ByteCursor& c;
        IBuffer* b;
        bool& open;
        ~Handback()
        {
            if (open) c.Close(b);
        }
    };
    bool open = inPlace;
    Handback handback{c, b, open};

    int32_t count = 0;
    if (!readInt(&count)) return false;
    if (count != s_globalCount) {
        VM_Error("Save game format has changed");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A number or a text goes straight into its slot; any other kind is read whole first and
        // assigned after, as before (an array's reader must not meet the slot's old value).
        if (inPlace && g && c.Has(4)) {
            uint32_t kind;
            std::memcpy(&kind, c.Here(), 4);
            kind &= kKindMask;
            if (kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_STRING) {
                GCWriteScope scope(g);
                if (!Instance_ReadSavedValue(c, b, OwnStorage(g, i, true))) return false;
                continue;
            }
        }
        RValue v;
        if (inPlace) {
            if (!Instance_ReadSavedValue(c, b, &v)) return false;
        } else if (!RValue_DeSerialise(&v, b)) {
            return false;
        }
        if (g) {
            GCWriteScope scope(g);
            RValue* slot = OwnStorage(g, i, true);
            RValue_Assign(slot, &v);
        }
    }
    int32_t length = 0;
    if (!readInt(&length) || length < 0 || length > (1 << 24)) return false;
    if (inPlace && !c.Has(4 * int64_t(length))) return false;
    free(s_globalFlags);
    s_globalFlags = length ? static_cast<uint8_t*>(calloc((size_t)length, 1)) : nullptr;
    s_globalFlagsLength = s_globalFlags ? length : 0;
    if (inPlace) {
        const uint8_t* words = c.Take(4 * int64_t(length));
        if (s_globalFlags)
            for (int32_t i = 0; i < length; ++i) {
                uint32_t f;
                std::memcpy(&f, words + 4 * i, 4);
                s_globalFlags[i] = int32_t(f) > 0;
            }
        // The map entries go through the typed reads.
        c.Close(b);
        open = false;
    } else {
        for (int32_t i = 0; i < length; ++i) {
            int32_t f = 0;
            if (!GetInt(b, &f)) return false;
            if (s_globalFlags) s_globalFlags[i] = f > 0;
        }
    }
    int32_t entries = 0;
    if (!GetInt(b, &entries) || entries < 0) return false;
    int32_t current = GlobalMapCount(g);
    if (entries != current) {
        VM_Error("Save game format has changed");
        return false;
    }
    for (int32_t k = 0; k < entries; ++k) {
        int32_t key = 0;
        RValue v;
        if (!GetInt(b, &key) || !RValue_DeSerialise(&v, b)) return false;
        if (IsRootContainer(g ? g->FindMapVar(key) : nullptr)) continue;
        Variable_Global_SetValue(key, kArrayWholeValue, &v);
    }
    return true;
}

// ---- names and finding ----

const char* Variable_GetTargetTypeName(CInstance* self, CInstance* other, int32_t number)
{
    KZObjectBase* o = nullptr;
    if (number == kTargetSelf) o = self;
    else if (number == kTargetOther) o = other;
    else if (number == kTargetAll) o = FirstActiveOfRoom();
    else if (number == kTargetGlobal) o = GC_GetGlobalObject();
    else if (number >= kFirstInstanceId) o = LiveById(number);
    else if (number >= 0) o = ReadTargetOfObject(number);
    if (!o) {
        g_VariableNoInstance = true;
        return "<unknown_object>";
    }
    if (IsInstance(o)) {
        CObject* def = static_cast<CInstance*>(o)->object;
        if (!def || !def->name) {
            g_VariableNoInstance = true;
            return "<unknown_object>";
        }
        return def->name;
    }
    if (o->objectKind == OBJECT_KIND_ACCESSOR) return "accessor";
    if (o->objectKind == OBJECT_KIND_METHOD) return "function";
    const char* c = o->className;
    if (!c) {
        g_VariableNoInstance = true;
        return "<unknown_object>";
    }
    if (strncmp(c, "vxl_Script_", 11) == 0) c += 11;
    if (strncmp(c, "___struct___", 12) == 0) return "struct";
    return c;
}

CInstance* Instance_FindByObjectOrId(int32_t number)
{
    if (number >= 0 && number < kFirstInstanceId) {
        CInstance* first = FirstActiveOf(Object_Find(number));
        if (first) {
            CInstance* i = FirstActiveMatching(ActiveLists_Activation(), number);
            if (!i) i = FirstActiveMatching(ActiveLists_ObjectChange(), number);
            return i ? i : first;
        }
    }
    if (number >= 0)
        if (CInstance* i = Instance_FindById(number)) return i;
    VM_Error("Unable to find any instance for object index '%d' name '%s'", number, ObjectNameOrNull(number));
    return nullptr;
}
