/*
 * Provides the collector side and the change stamps of the sequence objects, and the conversion of
 * any object to a plain struct. Marking and reference reporting both run through the virtual
 * VisitChildren, while stamps come from one shared counter that IsChangedSince compares against.
 * The plain-struct part shares one prototype, which Struct_GetPlainPrototype makes on demand and
 * Struct_ResetPlainPrototype forgets between collector runs.
 */
#include "runner/sequence/SequenceBase.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/WriteBarrier.h"

namespace {
int32_t g_changeCounter = 1;
KZObjectBase* g_plainPrototype = nullptr;
uint32_t g_plainPrototypeRun = 0; // the collector run that made it

void QueueChild(KZObjectBase* child, void*) { GC_QueueForMark(child, false); }
} // namespace

int32_t Sequence_ChangeCounter() { return g_changeCounter; }
// The stamp handed out is always one below the new counter, so a freshly built object still
// refreshes from its children at its first IsChangedSince.
int32_t Sequence_TakeStamp() { return g_changeCounter++; }

// ---- CSequenceBaseClass --------------------------------------------------------------------------

CSequenceBaseClass::CSequenceBaseClass(int32_t kind) : KZObjectBase(0, VALUE_UNSET)
{
    // The kind is set before registration: the collector decides from it whether freeing the
    // object needs its PreFree.
    objectKind = kind;
    GC_RegisterObject(this);
    changeStamp = refreshStamp = Sequence_TakeStamp();
}

CSequenceBaseClass::~CSequenceBaseClass() = default;

bool CSequenceBaseClass::Mark(uint32_t* markBits, int32_t bitCount)
{
    // Stopping at an object that is already marked also ends the walk on cycles, such as a node
    // and its parent that refer to each other.
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    VisitChildren(QueueChild, nullptr);
    return true;
}

void CSequenceBaseClass::ForEachReference(SequenceVisitFn fn, void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    VisitChildren(fn, ctx);
}

void CSequenceBaseClass::VisitChildren(SequenceVisitFn, void*) {}

void CSequenceBaseClass::Free(bool recycleMap)
{
    // PreFree needs the members intact, so it comes before FreeMembers. FreeDeferred leaves it out
    // and relies on it having run earlier.
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void CSequenceBaseClass::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

bool CSequenceBaseClass::IsChangedSince(int32_t stamp)
{
    // Example: with refreshStamp 4 and the counter at 9 the children are asked once and
    // refreshStamp becomes 9; further calls skip them until another stamp is taken.
    if (refreshStamp < g_changeCounter) {
        UpdateStampFromChildren();
        refreshStamp = g_changeCounter;
    }
    return stamp < changeStamp;
}

void CSequenceBaseClass::MarkChanged() { changeStamp = Sequence_TakeStamp(); }

// ---- plain structs -------------------------------------------------------------------------------

namespace {
void PlainDefineHook(KZObjectBase* o, const char* name, RValue* value, int32_t throwOnReject)
{
    JS_DefineOwnProperty(o, name, value, throwOnReject != 0);
}
} // namespace

KZObjectBase* Struct_GetPlainPrototype()
{
    // A prototype made under an earlier initCount belongs to a collector run that is over, so it
    // is not reused.
    if (g_plainPrototype && g_plainPrototypeRun == g_GC.initCount) return g_plainPrototype;
    RValue holder;
    KZObjectBase* p = VM_NewStruct(&holder);
    p->prototype = nullptr;
    p->flags |= kObjFlagExtensible;
    p->className = "___struct___";
    p->objectKind = OBJECT_KIND_PROTOTYPE;
    p->getHook = JS_StandardGetHook;
    GC_NoteAttention(p);
    // Rooted and stored before the function object is created, so that the allocation below cannot
    // cost the prototype its life.
    GC_AddPermanentRoot(p);
    g_plainPrototype = p;
    g_plainPrototypeRun = g_GC.initCount;
    CScriptRef* toString = JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false);
    RValue fn;
    RValue_InitObject(&fn, toString);
    p->AddValue("toString", &fn, kMemberConfigurable | kMemberWritable);
    GC_WriteBarrier(p, toString);
    return p;
}

void Struct_ResetPlainPrototype()
{
    // Released as SequenceProperties_Reset releases the class prototypes (a root of this run).
    if (g_plainPrototype && g_plainPrototypeRun == g_GC.initCount) GC_RemovePermanentRoot(g_plainPrototype);
    g_plainPrototype = nullptr;
}

void Struct_MakePlain(KZObjectBase* object)
{
    if (!object) return;
    KZObjectBase* proto = Struct_GetPlainPrototype();
    object->flags |= kObjFlagExtensible;
    object->className = "Object";
    object->getHook = JS_StandardGetHook;
    object->hasHook = JS_DeleteHook;
    object->putHook = PlainDefineHook;
    object->prototype = proto;
    // The object may be older than the prototype or already marked, so the collector has to be
    // told of the new reference.
    GC_WriteBarrier(object, proto);
}

void Struct_MakePlain(RValue* value)
{
    if (value && value->Kind() == VALUE_OBJECT) Struct_MakePlain(value->obj);
}
