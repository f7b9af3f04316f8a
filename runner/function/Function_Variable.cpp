#include "runner/function/Function_Variable.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Array.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/VariableAccess.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/variable/BuiltinVariables.h"

namespace {

constexpr int32_t kNoIndex = kArrayWholeValue;
// A prototype chain longer than this is taken to be a cycle.
constexpr int32_t kChainLimit = 4096;

// ---- names and targets ------------------------------------------------------------------------------

// The id of a name for a lookup: its built-in index, else the id it already has; -1 when unknown.
int32_t LookupId(const char* name)
{
    const int32_t b = Variable_BuiltIn_Find(name);
    return b >= 0 ? b : Variable_FindSlotOrBuiltIn(nullptr, name);
}

// The id of a name for an assignment (a new name is registered).
int32_t AssignId(const char* name)
{
    const int32_t b = Variable_BuiltIn_Find(name);
    return b >= 0 ? b : Variable_GetOrAddSlot(name);
}

bool IsInstance(const KZObjectBase* o) { return o && o->objectKind == OBJECT_KIND_INSTANCE; }

bool IsLiveInstance(const KZObjectBase* o)
{
    return IsInstance(o) && !(static_cast<const CInstance*>(o)->instFlags & kInstInactive);
}

inline KZObjectBase* VariableAsObject(CInstance* i) { return reinterpret_cast<KZObjectBase*>(i); }

// The one object a getter or setter works on, or null.
KZObjectBase* FirstTarget(const RValue* args, int index, CInstance* self, CInstance* other)
{
    const RValue* v = &args[index];
    if (v->Kind() == VALUE_OBJECT) return v->obj;
    CWithIterator it;
    it.Init(KZGI32(args, index), VariableAsObject(self), VariableAsObject(other), false);
    return it.Current();
}

// A stored member: not a removed (unset) box.
RValue* OwnMember(KZObjectBase* o, int32_t id)
{
    RValue* v = nullptr;
    if (o->slots && id < o->numSlots) v = &o->slots[id];
    else v = o->FindMapVar(id);
    return v && v->Kind() != VALUE_UNSET ? v : nullptr;
}

bool ExistsOn(KZObjectBase* o, int32_t id)
{
    if (id < 0 || !o) return false;
    if (IsInstance(o)) {
        RValue tmp;
        const bool ok = Variable_GetValueDirect(o, id, kNoIndex, &tmp, false, false);
        return ok && tmp.Kind() != VALUE_UNSET;
    }
    int32_t guard = kChainLimit;
    for (KZObjectBase* p = o; p && guard-- > 0; p = p->prototype)
        if (OwnMember(p, id)) return true;
    return false;
}

// The target number of an existence test, read before the name as the getters read theirs, so a
// target that is no number is reported whether or not the name is known (0 for an object target).
int32_t TargetNumber(const RValue* args, int index)
{
    return args[index].Kind() == VALUE_OBJECT ? 0 : KZGI32(args, index);
}

// The existence test over a target: the object itself, or every live instance the target number
// yields.
bool TargetHas(const RValue& v, int32_t number, int32_t id, CInstance* self, CInstance* other)
{
    if (id < 0) return false;
    if (v.Kind() == VALUE_OBJECT) return ExistsOn(v.obj, id);
    CWithIterator it;
    it.Init(number, VariableAsObject(self), VariableAsObject(other), false);
    for (KZObjectBase* o = it.Current(); o; it.Next(), o = it.Current()) {
        if (IsInstance(o) && !IsLiveInstance(o)) continue;
        if (ExistsOn(o, id)) return true;
    }
    return false;
}

// Reads a whole variable into result; an unset or failed read gives undefined.
void ReadInto(RValue& result, KZObjectBase* target, int32_t id)
{
    RValue_SetUndefined(&result);
    if (!target || id < 0) return;
    if (!Variable_GetValueDirect(target, id, kNoIndex, &result, false, false) || result.Kind() == VALUE_UNSET)
        RValue_SetUndefined(&result);
}

// The name checks of the assignments by name; false after the error.
bool CheckAssignName(const char* name, const char* emptyMessage)
{
    if (name[0] == '@' && name[1] == '@') {
        VM_Error("illegal to use internal names (names that start with @@)");
        return false;
    }
    if (!name[0]) {
        VM_Error("%s", emptyMessage);
        return false;
    }
    return true;
}

void Assign(KZObjectBase* target, int32_t id, RValue* value)
{
    if (!target || id < 0) return;
    Variable_SetValueDirect(target, id, kNoIndex, value);
}

// The used entries of an object's map in slot order (ids only: the values are read when needed).
std::vector<int32_t> MemberIds(KZObjectBase* o)
{
    std::vector<int32_t> ids;
    if (!o || !o->varMap) return ids;
    ids.reserve(size_t(o->varMap->count));
    o->varMap->ForEach([&ids](SlotMap::Entry& e) {
        if (e.value && e.value->Kind() != VALUE_UNSET) ids.push_back(e.key);
    });
    return ids;
}

// Listed names: ids without a name of their own ("<u...") are left out.
bool Listed(int32_t id)
{
    const char* n = Variable_GetName(id);
    return n && !(n[0] == '<' && n[1] == 'u');
}

void RemoveMember(KZObjectBase* o, int32_t id)
{
    if (!o || !o->varMap || id < 0) return;
    RValue** box = o->varMap->Find(id);
    if (!box) return;
    RValue* b = *box;
    RValue_Free(b);
    b->v64 = 0;
    b->flags = 0;
    b->kind = VALUE_UNDEFINED;
    o->ReleaseMapBox(b);
    o->varMap->Remove(id);
}

inline void SetObjectValue(RValue& out, KZObjectBase* o)
{
    RValue_Free(&out);
    out.obj = o;
    out.flags = 0;
    out.kind = VALUE_OBJECT;
}

// ---- variable_clone ---------------------------------------------------------------------------------

// Where a copy goes: an element of a new array, a member of a new struct, or the result.
struct CloneSlot {
    RValue* result = nullptr;  // the top-level result
    RValue array;              // the new array value (for elements)
    int32_t index = 0;
    KZObjectBase* object = nullptr; // the new struct (for members)
    int32_t id = 0;
};

struct CloneWork {
    RValue source;
    int32_t depth;
    CloneSlot slot;
};

// One variable_clone call. The copy is made by walking an explicit stack in the order a recursive
// walk would take (array elements from the last down, members in slot order), so nesting of any
// depth costs heap, not machine stack; shared sub-values and cycles stay shared and cyclic through
// the clone map.
class Cloner {
public:
    explicit Cloner(int32_t depth) : m_depth(depth)
    {
        // The map is only reserved ahead for a plausible depth: the depth comes from the script.
        m_clones.reserve(size_t(std::min(depth, 1024)));
    }

    void Run(const RValue* value, RValue& result)
    {
        CloneWork top;
        RValue_Assign(&top.source, value);
        top.depth = m_depth;
        top.slot.result = &result;
        m_work.push_back(std::move(top));
        while (!m_work.empty()) {
            CloneWork w = std::move(m_work.back());
            m_work.pop_back();
            RValue copy;
            CopyOne(w.source, w.depth, &copy);
            Store(w.slot, &copy);
        }
        m_clones.clear();
        FixUp(result);
    }

private:
    void Store(CloneSlot& slot, RValue* copy)
    {
        if (slot.result) {
            RValue_Assign(slot.result, copy);
        } else if (slot.object) {
            Variable_SetValueDirect(slot.object, slot.id, kNoIndex, copy);
        } else {
            Array_StoreElement(&slot.array, copy, nullptr, slot.index);
        }
    }

    // Copies one value; containers are made empty here and their contents pushed as work.
    void CopyOne(const RValue& v, int32_t depth, RValue* out)
    {
        const uint32_t k = v.Kind();
        if (k == VALUE_ARRAY || k == VALUE_OBJECT) {
            auto found = m_clones.find(k == VALUE_ARRAY ? static_cast<const void*>(v.arr) : v.obj);
            if (found != m_clones.end() && (k == VALUE_ARRAY ? v.arr != nullptr : v.obj != nullptr)) {
                RValue_Assign(out, &found->second);
                return;
            }
        }
        if (depth < 0) {
            RValue_Assign(out, &v);
            return;
        }
        switch (k) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            RValue_Assign(out, &v);
            return;
        case VALUE_UNSET:
            VM_Error("variable_clone :: argument is unset");
            return;
        case VALUE_ARRAY:
            CopyArray(v, depth, out);
            return;
        case VALUE_OBJECT:
            CopyObject(v, depth, out);
            return;
        default: // vectors, accessor, null, iterator: left untouched
            return;
        }
    }

    void CopyArray(const RValue& v, int32_t depth, RValue* out)
    {
        ScriptArray* source = v.arr;
        ScriptArray* copy = Array_MakeValue(out, nullptr);
        if (!source) return;
        m_clones.emplace(source, *out);
        m_rebind.emplace(source, copy);
        const int32_t n = Array_GetLength(source);
        if (n > 0) Array_SetLength(copy, n);
        // Pushed from index 0 up, so the last element is copied first.
        for (int32_t i = 0; i < n; ++i) {
            CloneWork w;
            RValue_Assign(&w.source, Array_GetItemAddress(source, i));
            w.depth = depth - 1;
            RValue_Assign(&w.slot.array, out);
            w.slot.index = i;
            m_work.push_back(std::move(w));
        }
    }

    void CopyObject(const RValue& v, int32_t depth, RValue* out)
    {
        KZObjectBase* source = v.obj;
        if (!source) {
            VM_Error("variable_clone(): Trying to clone variable of object type but object pointer is null");
            return;
        }
        KZObjectBase* copy = nullptr;
        switch (source->objectKind) {
        case OBJECT_KIND_STRUCT:
            copy = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            Struct_MakePlain(copy);
            break;
        case OBJECT_KIND_METHOD: {
            auto* from = static_cast<CScriptRef*>(source);
            auto* ref = new CScriptRef(0, VALUE_UNSET);
            ref->script = from->script;
            ref->builtin = from->builtin;
            ref->function = from->function;
            RValue_Assign(&ref->heldValue, &from->heldValue);
            RValue_Assign(&ref->boundSelf, &from->boundSelf);
            ref->boundSelf.flags = from->boundSelf.flags;
            ref->staticStruct = from->staticStruct;
            ref->callHook = from->callHook;
            ref->constructHook = from->constructHook;
            if (ref->heldValue.Kind() == VALUE_OBJECT && ref->heldValue.obj) GC_WriteBarrier(ref, ref->heldValue.obj);
            if (ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.obj) GC_WriteBarrier(ref, ref->boundSelf.obj);
            if (ref->staticStruct) GC_WriteBarrier(ref, ref->staticStruct);
            copy = ref;
            break;
        }
        case OBJECT_KIND_PROTOTYPE:
            VM_Error("variable_clone(): Unable to clone a static structure");
            return;
        default:
            KZ_DEBUG_PRINTF("variable_clone(): Trying to clone unsupported object type - object will only be "
                            "shallow copied\n");
            RValue_Assign(out, &v);
            return;
        }
        copy->className = source->className;
        copy->prototype = source->prototype;
        if (copy->prototype) GC_WriteBarrier(copy, copy->prototype);
        SetObjectValue(*out, copy);
        m_clones.emplace(source, *out);
        m_rebind.emplace(source, copy);
        // Pushed in reverse slot order, so the first member is copied first.
        std::vector<int32_t> ids = MemberIds(source);
        for (size_t k = ids.size(); k-- > 0;) {
            RValue* member = source->FindMapVar(ids[k]);
            if (!member || member->Kind() == VALUE_UNSET) continue;
            CloneWork w;
            RValue_Assign(&w.source, member);
            w.depth = depth - 1;
            w.slot.object = copy;
            w.slot.id = ids[k];
            m_work.push_back(std::move(w));
        }
    }

    // The method fix-up pass: a method copied together with the struct it was bound to ends bound
    // to that struct's copy. Walked with an explicit stack in the recursive walk's order.
    void FixUp(const RValue& root)
    {
        struct Item {
            RValue value;
            int32_t depth;
        };
        std::vector<Item> stack;
        stack.push_back(Item{root, m_depth});
        while (!stack.empty()) {
            Item item = std::move(stack.back());
            stack.pop_back();
            if (item.depth <= 0) continue;
            const uint32_t k = item.value.Kind();
            std::vector<RValue*> elements;
            if (k == VALUE_ARRAY) {
                ScriptArray* a = item.value.arr;
                if (!a) {
                    VM_Error("Fixup_Scriptrefs: NULL array pointer");
                    return;
                }
                if (!m_visited.insert(a).second) continue;
                for (int32_t i = Array_GetLength(a); i-- > 0;) elements.push_back(Array_GetItemAddress(a, i));
            } else if (k == VALUE_OBJECT) {
                KZObjectBase* o = item.value.obj;
                if (!o) {
                    VM_Error("Fixup_Scriptrefs: NULL object pointer");
                    return;
                }
                if (!m_visited.insert(o).second) continue;
                for (int32_t id : MemberIds(o))
                    if (RValue* m = o->FindMapVar(id)) elements.push_back(m);
            } else {
                continue;
            }
            std::vector<Item> walk;
            for (RValue* e : elements) {
                if (e->Kind() == VALUE_OBJECT && e->obj && e->obj->objectKind == OBJECT_KIND_METHOD) {
                    auto* method = static_cast<CScriptRef*>(e->obj);
                    m_visited.insert(method);
                    RValue& bound = method->boundSelf;
                    if (bound.Kind() == VALUE_OBJECT && bound.obj) {
                        auto to = m_rebind.find(bound.obj);
                        if (to != m_rebind.end()) bound.obj = static_cast<KZObjectBase*>(to->second);
                        GC_WriteBarrier(method, bound.obj);
                    }
                } else if (e->Kind() == VALUE_ARRAY || e->Kind() == VALUE_OBJECT) {
                    walk.push_back(Item{*e, item.depth - 1});
                }
            }
            for (size_t i = walk.size(); i-- > 0;) stack.push_back(std::move(walk[i]));
        }
    }

    int32_t m_depth;
    std::vector<CloneWork> m_work;
    std::unordered_map<const void*, RValue> m_clones;
    std::unordered_map<const void*, void*> m_rebind;
    std::unordered_set<const void*> m_visited;
};

} // namespace

// ---- globals ------------------------------------------------------------------------------------------

// A global built-in variable reads through its getter, as variable_global_set writes through its
// setter.
static bool ReadGlobalBuiltin(CInstance* self, int32_t id, RValue* out)
{
    if (id < Variable_BuiltIn_FirstGlobalIndex() || id >= Variable_BuiltIn_Count()) return false;
    return Variable_BuiltIn_Get(self, id, kNoIndex, out);
}

void F_variable_global_exists(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const int32_t id = LookupId(KZGS(in.args, 0));
    KZObjectBase* g = GC_GetGlobalObject();
    bool exists = false;
    RValue builtin;
    if (id >= 0 && id == Variable_BuiltIn_Find(KZGS(in.args, 0)) && ReadGlobalBuiltin(self, id, &builtin)) {
        exists = builtin.Kind() != VALUE_UNSET;
        RValue_Free(&builtin);
    } else if (g && id >= 0) {
        RValue tmp;
        exists = Variable_GetValueDirect(g, id, kNoIndex, &tmp, false, false) && tmp.Kind() != VALUE_UNSET;
        if (!exists && g->slots && id < g->numSlots) exists = g->slots[id].Kind() != VALUE_UNSET;
    }
    RValue_SetBool(&result, exists);
}

// An instance built-in variable gives undefined.
void F_variable_global_get(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const char* name = KZGS(in.args, 0);
    RValue_SetUndefined(&result);
    const int32_t b = Variable_BuiltIn_Find(name);
    if (b >= 0 && b < Variable_BuiltIn_FirstGlobalIndex()) return;
    if (b >= 0) {
        if (!ReadGlobalBuiltin(self, b, &result) || result.Kind() == VALUE_UNSET) RValue_SetUndefined(&result);
        return;
    }
    KZObjectBase* g = GC_GetGlobalObject();
    const int32_t id = LookupId(name);
    if (!g || id < 0) return;
    if (g->slots && id < g->numSlots) {
        if (g->slots[id].Kind() != VALUE_UNSET) RValue_Assign(&result, &g->slots[id]);
        return;
    }
    ReadInto(result, g, id);
}

// An instance built-in variable name is ignored; a global built-in goes through its setter, as an
// assignment in a script does (a read-only one is an error). The global object's own storage
// takes only the other names: a member under a built-in's id there would only shadow it.
void F_variable_global_set(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    const char* name = KZGS(in.args, 0);
    const int32_t b = Variable_BuiltIn_Find(name);
    if (b >= 0) {
        if (b < Variable_BuiltIn_FirstGlobalIndex()) return;
        if (!Variable_BuiltIn_IsSettable(b)) {
            VM_Error("unable to set built in variable %s\n", Variable_BuiltIn_GetName(b));
            return;
        }
        Variable_BuiltIn_Set(self, b, kNoIndex, &in.args[1]);
        return;
    }
    Variable_Global_SetValue(Variable_GetOrAddSlot(name), kNoIndex, &in.args[1]);
}

// ---- members by name or id ------------------------------------------------------------------------

void F_struct_exists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const int32_t number = TargetNumber(in.args, 0);
    const int32_t id = LookupId(KZGS(in.args, 1));
    RValue_SetBool(&result, TargetHas(in.args[0], number, id, self, other));
}

void F_struct_exists_from_hash(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const int32_t number = TargetNumber(in.args, 0);
    RValue_SetBool(&result, TargetHas(in.args[0], number, KZGI32(in.args, 1), self, other));
}

void F_struct_get(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    const int32_t id = LookupId(KZGS(in.args, 1));
    ReadInto(result, target, id);
}

void F_struct_get_from_hash(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    ReadInto(result, target, KZGI32(in.args, 1));
}

void F_struct_set(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    const char* name = KZGS(in.args, 1);
    if (!CheckAssignName(name, "variable_struct_set: illegal to use empty names")) return;
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    if (target) Assign(target, AssignId(name), &in.args[2]);
}

void F_struct_set_from_hash(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    Assign(target, KZGI32(in.args, 1), &in.args[2]);
}

// The result is the value assigned.
void F_variable_struct_set_pre(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* name = KZGS(in.args, 1);
    if (!CheckAssignName(name, "illegal to use empty names")) return;
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    if (!target) return;
    RValue value = in.args[2];
    Assign(target, AssignId(name), &value);
    RValue_Assign(&result, &value);
}

// The result is the value the variable held before the assignment.
void F_variable_struct_set_post(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* name = KZGS(in.args, 1);
    if (!CheckAssignName(name, "variable_struct_set: illegal to use empty names")) return;
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    if (!target) return;
    const int32_t id = AssignId(name);
    // An ordinary variable of a struct is assigned into its own box, so the value it held is that
    // box's: a member of the same name further up the prototype chain is not it.
    if (id >= kVariableFirstUserId && !IsInstance(target) && target != GC_GetGlobalObject()) {
        RValue_SetUndefined(&result);
        if (const RValue* own = OwnMember(target, id)) RValue_Assign(&result, own);
    } else {
        ReadInto(result, target, id);
    }
    RValue value = in.args[2];
    Assign(target, id, &value);
}

void F_struct_get_names(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    std::vector<int32_t> ids = MemberIds(target);
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](int32_t id) { return !Listed(id); }), ids.end());
    Array_MakeValue(&result, nullptr);
    for (size_t k = ids.size(); k-- > 0;) {
        RValue name;
        RValue_SetString(&name, Variable_GetName(ids[k]));
        Array_StoreElement(&result, &name, nullptr, int32_t(k));
    }
}

void F_struct_names_count(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    if (!target) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    // Every entry of the map counts, also one whose id has no name (which the name list leaves out).
    RValue_SetReal(&result, double(MemberIds(target).size()));
}

void F_struct_remove(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    KZObjectBase* target = FirstTarget(in.args, 0, self, other);
    if (!target || !target->varMap) return;
    const char* name = KZGS(in.args, 1);
    int32_t id = LookupId(name);
    if (id < 0 || !target->varMap->Find(id)) id = Variable_FindSlotOrBuiltIn(nullptr, name);
    RemoveMember(target, id);
}

void F_struct_remove_from_hash(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    RemoveMember(FirstTarget(in.args, 0, self, other), KZGI32(in.args, 1));
}

// The members are those of the struct's map when the walk starts, in slot order; one the callback
// removes before its turn is passed over.
void F_struct_foreach(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    if (in.args[0].Kind() != VALUE_OBJECT) {
        VM_Error("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    KZObjectBase* object = in.args[0].obj;
    RValue* found = KZGMethod(in.args, 1, self, other);
    if (!found || !object) return;
    RValue method = *found;
    RValue keep = in.args[0]; // holds the struct for the walk
    for (int32_t id : MemberIds(object)) {
        RValue* member = object->FindMapVar(id);
        if (!member || member->Kind() == VALUE_UNSET) continue;
        RValue call[2];
        RValue_SetString(&call[0], Variable_GetName(id));
        RValue_Assign(&call[1], member);
        RValue ignored;
        JS_CallMethod(self, other, &ignored, &method, 2, call);
    }
}

void F_variable_get_hash(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const char* name = KZGS(in.args, 0);
    RValue_SetReal(&result, std::strcmp(name, "@@Dispose@@") == 0 ? -1.0 : double(Variable_GetOrAddSlot(name)));
}

// ---- static structs -------------------------------------------------------------------------------

void F_static_get(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    const RValue* v = &in.args[0];
    KZObjectBase* found = nullptr;
    if (v->Kind() == VALUE_OBJECT && v->obj && !IsInstance(v->obj)) {
        if (v->obj->objectKind == OBJECT_KIND_METHOD) found = static_cast<CScriptRef*>(v->obj)->staticStruct;
        else found = v->obj->prototype;
    } else {
        found = VM_GetStaticStruct(KZGI32(in.args, 0));
    }
    if (found) SetObjectValue(result, found);
}

// A struct already in the chain that starts at the new static struct would make the chain a loop.
void F_static_set(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    KZObjectBase* target = KZGStruct(in.args, 0);
    if (!target) return;
    KZObjectBase* staticStruct = KZGStruct(in.args, 1);
    if (!staticStruct) return;
    int32_t guard = kChainLimit;
    for (KZObjectBase* p = staticStruct; p; p = p->prototype) {
        if (p == target || guard-- <= 0) {
            VM_Error("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    target->prototype = staticStruct;
    GC_WriteBarrier(target, staticStruct);
}

// ---- deep copies ------------------------------------------------------------------------------------

void F_variable_clone(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    int32_t depth = 128;
    if (argc > 1) {
        depth = KZGI32(args, 1);
        if (depth < 1) depth = 0;
    }
    Cloner cloner(depth);
    cloner.Run(&in.args[0], result);
}
