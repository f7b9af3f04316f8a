// The remote debugger's writers of the script machine's state: values, the variables of the
// global object, instances, structs and frames, the instance record, the call stack and the
// VM-state reply; and the queries for instances, objects, arrays and flex-panel nodes.
//
// Objects and arrays go out as their addresses and come back as ids in later requests. An id is
// only followed when it is one this file handed out and the collector's table still holds that
// object at the slot it had then (an array: its holder, still holding that record), so an id
// from the wire is never read as memory on its own.
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "runner/debug/DebuggerInternal.h"
#include "runner/flex/FlexPanel.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/value/SharedString.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "runner/value/ValueConvert.h"

// State goes out as a flat stream whose reader must know the layout, so the order and width of the
// writes are the protocol. Values pass through Debug_WriteValue, which also records the objects
// and arrays it sends; Debug_ReadObjects and Debug_ReadArrays later look ids up in that same
// record. Blocks of unknown length reserve a count, write their entries and then patch the count.
// Variable slots from g_DebugFirstUnsentVariable on are sent with their names, lower ones as bare
// numbers. Debug_ReadVMState gives the full state while the game is paused and a short form
// otherwise.
int32_t g_DebugFirstUnsentVariable = 0;

namespace {

constexpr int32_t kMaxNestedRecords = 100;
// 1,048,576 ids. At that size Remember empties the whole map, so ids sent earlier stop resolving
// until their values are written again.
constexpr size_t kMaxRememberedIds = size_t(1) << 20;

// ---- ids handed out ----

struct HandedOut {
    KZObjectBase* gcObject; // the object itself, or an array's holder
    int32_t slot;           // its place in the collector's table then
};
std::unordered_map<uint64_t, HandedOut> s_ids;

// The remembered pointer is compared but not followed, so this works even when the object has been
// collected. Callers must get true from here before they read through gcObject.
bool StillInTable(const HandedOut& h)
{
    const GCObjectTable& t = g_GC.table;
    return h.slot >= 0 && h.slot < t.capacity && t.objects && t.objects[h.slot] == h.gcObject;
}

// Objects outside the collector's table (a negative slot) are not recorded: their ids still go out
// but will not resolve. Sending a value again overwrites its entry and so refreshes the slot.
void Remember(uint64_t id, KZObjectBase* gcObject)
{
    if (!gcObject || gcObject->gcSlot < 0) return;
    if (s_ids.size() >= kMaxRememberedIds) s_ids.clear();
    s_ids[id] = HandedOut{gcObject, gcObject->gcSlot};
}

KZObjectBase* FindObject(uint64_t id)
{
    auto it = s_ids.find(id);
    if (it == s_ids.end() || !StillInTable(it->second)) return nullptr;
    KZObjectBase* o = it->second.gcObject;
    // An array's id is recorded with its holder, whose address is not the id, so asking for an
    // array as an object gives null here.
    return uint64_t(reinterpret_cast<uintptr_t>(o)) == id ? o : nullptr;
}

ScriptArray* FindArray(uint64_t id)
{
    auto it = s_ids.find(id);
    if (it == s_ids.end() || !StillInTable(it->second)) return nullptr;
    KZObjectBase* holder = it->second.gcObject;
    // The kind is checked before the cast, since plain objects share this map and have no array
    // field to read.
    if (holder->objectKind != OBJECT_KIND_ARRAY_HOLDER) return nullptr;
    ScriptArray* a = static_cast<GCArrayThing*>(holder)->array;
    // The holder may have been given a different array since the id was sent; the old id then no
    // longer matches and gives null.
    return a && uint64_t(reinterpret_cast<uintptr_t>(a)) == id ? a : nullptr;
}

uint64_t IdOf(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

bool IsInstance(const KZObjectBase* o) { return o && o->objectKind == OBJECT_KIND_INSTANCE; }

// ---- the instance record ----

// Built-in variables of the record, resolved by name once.
enum FieldType : uint8_t { kU32, kS32, kF32, kBool, kValue };
// The type fixes what goes on the wire, whatever kind the variable itself has: one 32-bit word for
// the number types, a tagged value of varying length for kValue.
struct Field {
    const char* name;
    FieldType type;
};

int32_t BuiltinIndex(const char* name)
{
    static std::unordered_map<std::string, int32_t> cache;
    static int32_t builtinCount = -1;
    // The cache is dropped when the number of built-ins changes. Failed lookups are cached too, so
    // without this a name registered later would stay unknown; the starting -1 makes the first
    // call fill in the count.
    if (builtinCount != Variable_BuiltIn_Count()) {
        cache.clear();
        builtinCount = Variable_BuiltIn_Count();
    }
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const int32_t index = Variable_BuiltIn_Find(name);
    cache.emplace(name, index);
    return index;
}

// What the instance variable reads (undefined when the runner has no such variable).
RValue ReadBuiltin(CInstance* self, const char* name, int32_t arrayIndex = kArrayWholeValue)
{
    RValue v;
    const int32_t index = BuiltinIndex(name);
    // A failed read may have left something in v, so it is released before v is made undefined.
    if (index < 0 || !Variable_BuiltIn_Get(self, index, arrayIndex, &v)) {
        RValue_Free(&v);
        v.kind = VALUE_UNDEFINED;
        v.v64 = 0;
    }
    return v;
}

void WriteField(DbgWriter& w, CInstance* self, const Field& f, int32_t arrayIndex = kArrayWholeValue)
{
    RValue v = ReadBuiltin(self, f.name, arrayIndex);
    switch (f.type) {
    case kU32:
    // Signed and unsigned fields share one write because the bits are the same: an object_index of
    // -1 goes out as 0xFFFFFFFF.
    case kS32: w.S32(RValue_ToInt32(&v)); break;
    case kF32: w.F32(float(RValue_ToReal(&v))); break;
    case kBool: w.U32(RValue_ToReal(&v) > 0.5 ? 1 : 0); break;
    case kValue: Debug_WriteValue(w, &v); break;
    }
    // ReadBuiltin hands over a value that this function owns, so it is released once written.
    RValue_Free(&v);
}

void WriteFields(DbgWriter& w, CInstance* self, const Field* fields, size_t count)
{
    for (size_t k = 0; k < count; ++k) WriteField(w, self, fields[k]);
}

// Entries go out in table order without their names, so moving, adding or removing one shifts
// everything the reader takes after it. The same holds for the tables below.
const Field kHead[] = {{"id", kU32},
                       {"object_index", kU32},
                       {"x", kF32},
                       {"y", kF32},
                       {"direction", kF32},
                       {"friction", kF32},
                       {"gravity", kF32},
                       {"gravity_direction", kF32},
                       {"hspeed", kF32},
                       {"vspeed", kF32},
                       {"speed", kF32},
                       {"xprevious", kF32},
                       {"yprevious", kF32},
                       {"sprite_index", kU32},
                       {"image_alpha", kF32},
                       {"image_angle", kF32},
                       {"image_blend", kU32},
                       {"image_index", kF32},
                       {"image_number", kU32},
                       {"image_speed", kF32},
                       {"image_xscale", kF32},
                       {"image_yscale", kF32}};
// Seven words. Debug_WriteInstance has a hand-written substitute for an instance without path
// state, which must keep the same number and order of fields.
const Field kPath[] = {{"path_index", kU32},     {"path_position", kF32}, {"path_positionprevious", kF32},
                       {"path_endaction", kU32}, {"path_scale", kF32},    {"path_speed", kF32},
                       {"path_orientation", kF32}};
const Field kMiddle[] = {{"xstart", kF32},       {"ystart", kF32},        {"persistent", kBool},  {"depth", kF32},
                         {"visible", kBool},     {"mask_index", kS32},    {"solid", kBool},       {"bbox_top", kF32},
                         {"bbox_bottom", kF32},  {"bbox_left", kF32},     {"bbox_right", kF32},   {"sprite_width", kF32},
                         {"sprite_height", kF32}, {"sprite_xoffset", kF32}, {"sprite_yoffset", kF32}};
// All entries are kF32 or kBool, which lets Debug_WriteInstance stand in for the block with one
// zero word per entry. A kValue entry here would break that.
const Field kPhysics[] = {{"phy_active", kBool},        {"phy_fixed_rotation", kBool},   {"phy_angular_velocity", kF32},
                          {"phy_linear_velocity_x", kF32}, {"phy_linear_velocity_y", kF32}, {"phy_speed_x", kF32},
                          {"phy_speed_y", kF32},        {"phy_position_x", kF32},        {"phy_position_y", kF32},
                          {"phy_rotation", kF32},       {"phy_bullet", kBool},           {"phy_com_x", kF32},
                          {"phy_com_y", kF32},          {"phy_dynamic", kBool},          {"phy_kinematic", kBool},
                          {"phy_inertia", kF32},        {"phy_mass", kF32},              {"phy_sleeping", kBool}};
// Five words, also matched by a hand-written substitute in Debug_WriteInstance.
const Field kTimeline[] = {{"timeline_index", kU32},
                           {"timeline_running", kBool},
                           {"timeline_speed", kF32},
                           {"timeline_position", kF32},
                           {"timeline_loop", kBool}};
const Field kTail[] = {{"layer", kValue}, {"sequence_instance", kValue}};

// Self or other of a frame record: an instance's id, else the marker and the value.
void WriteSelf(DbgWriter& w, KZObjectBase* o)
{
    if (IsInstance(o)) {
        w.U32(uint32_t(static_cast<CInstance*>(o)->id));
        return;
    }
    w.U32(0xFFFFFFFFu);
    RValue v;
    if (o) {
        v.kind = VALUE_OBJECT;
        v.obj = o;
    } else {
        // An absent self is sent as an unset value, which Debug_WriteValue writes as its kind
        // alone, so the record keeps its shape.
        v.kind = VALUE_UNSET;
    }
    Debug_WriteValue(w, &v);
    v.kind = VALUE_UNDEFINED; // borrowed: nothing to release
}

void WriteArguments(DbgWriter& w, const RValue* args, int32_t count)
{
    // A null array or a negative count becomes zero, so the count sent matches the values that
    // follow it.
    if (!args || count < 0) count = 0;
    w.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(w, &args[i]);
}

// A frame record: code id, offset, self, other, arguments, locals.
void WriteFrameRecord(DbgWriter& w, const VMBuffer* buffer, int32_t offset, KZObjectBase* self, KZObjectBase* other,
                      const RValue* args, int32_t argc)
{
    // The code's address serves purely as a name for the reader. It is not passed to Remember, so
    // it cannot be used in an object query; no buffer gives 0.
    w.U64(IdOf(buffer ? buffer->code : nullptr));
    w.U32(uint32_t(offset));
    WriteSelf(w, self);
    WriteSelf(w, other);
    WriteArguments(w, args, argc);
}

// The call records of a run below its current one (the callers inside the run), innermost first:
// at most kMaxNestedRecords, and only records that lie inside the run's stack.
int32_t WriteNestedRecords(DbgWriter& w, VMExec* run)
{
    if (!run->stack || !run->frame) return 0;
    uint8_t* const bottom = run->stack;
    uint8_t* const top = run->stack + run->stackSize;
    uint8_t* rec = run->frame;
    int32_t written = 0;
    // Each caller's self and other: kept by the record when the call changed them, else those of
    // the frame inside it (the run's for the innermost).
    KZObjectBase* self = run->self;
    KZObjectBase* other = run->other;
    // The bounds are tested before VM_ReadFrame touches the record. Callers lie at higher
    // addresses, so the walk climbs from the run's current frame towards the top of its stack.
    while (written < kMaxNestedRecords && rec >= bottom && rec + kVMFrameSize <= top) {
        const VMCallFrame f = VM_ReadFrame(rec);
        // A record without the magic or without code is not a call record, and the walk ends there
        // with what was written so far.
        if (f.magic != kVMFrameMagic || !f.code) break;
        VM_FrameCallerSelf(f, &self, &other);
        // The caller's arguments lie right above its own frame record, which keeps their count.
        const uint8_t* callerRec = f.callerFrameDistance > 0 ? rec + f.callerFrameDistance : nullptr;
        const bool callerInside = callerRec && callerRec >= bottom && callerRec + kVMFrameSize <= top;
        const VMCallFrame caller = callerInside ? VM_ReadFrame(callerRec) : VMCallFrame{};
        const uint8_t* args = callerInside ? VM_FrameCallerArgs(rec, f) : nullptr;
        const int32_t argc = callerInside ? caller.argc : 0;
        // Values take 16 bytes, so with 48 bytes left below the top at most 3 arguments are
        // accepted. A larger count is sent as no arguments, not as a shortened list.
        const bool argsInside = args && argc >= 0 && argc <= (top - args) / 16;
        WriteFrameRecord(w, f.code->buffer, f.pc, self, other, argsInside ? reinterpret_cast<const RValue*>(args) : nullptr,
                         argsInside ? argc : 0);
        // The caller's locals are its own record's: the object and the dense slots (laid out by
        // the caller's code).
        Debug_WriteLocals(w, caller.locals, caller.localSlots, f.code->buffer, true);
        ++written;
        // A distance of zero would give the same record again until the cap of 100, and a negative
        // one would walk back down, so both end the walk.
        if (f.callerFrameDistance <= 0) break;
        rec += f.callerFrameDistance;
    }
    return written;
}

// Does nothing for a null object or one without a variable map, and skips entries without a value.
// Callers therefore count inside the callback, where they also apply their own filters.
template <class F> void ForEachMember(KZObjectBase* o, F&& f)
{
    if (!o || !o->varMap) return;
    o->varMap->ForEach([&](SlotMap::Entry& e) {
        if (e.value) f(e.key, e.value);
    });
}

} // namespace

// ---- values ----

void Debug_WriteValue(DbgWriter& w, const RValue* value)
{
    // The kind goes first because it tells the reader how much follows: 64 bits, 32 bits, a
    // string, an id with an object kind, or nothing for the kinds that fall to the default.
    w.U32(value->kind);
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: w.F64(value->val); break;
    // A string value with no shared string is written as null, while a shared string without text
    // is written as empty; the two stay distinct.
    case VALUE_STRING: w.String(value->str ? (value->str->text ? value->str->text : "") : nullptr); break;
    case VALUE_ARRAY:
        // An array record is not itself in the collector's table, so its holder is what gets
        // remembered, under the array's address.
        if (value->arr) Remember(IdOf(value->arr), static_cast<KZObjectBase*>(value->arr->holder));
        w.U64(uint64_t(value->v64));
        break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: w.U64(uint64_t(value->v64)); break;
    case VALUE_OBJECT:
        // Remember ignores null, so a null object goes out as id 0 and kind 0 and leaves no entry
        // in the map.
        Remember(IdOf(value->obj), value->obj);
        w.U64(IdOf(value->obj));
        w.S32(value->obj ? value->obj->objectKind : 0);
        break;
    case VALUE_INT32: w.S32(value->v32); break;
    default: break;
    }
}

// ---- variable blocks ----

void Debug_WriteGlobals(DbgWriter& w, bool enabled)
{
    // When disabled, the object is null, so the loop has nothing to visit and the count is patched
    // to 0.
    KZObjectBase* global = enabled ? GC_GetGlobalObject() : nullptr;
    const size_t countAt = w.Placeholder();
    uint32_t count = 0;
    ForEachMember(global, [&](int32_t slot, RValue* v) {
        if (v->Kind() == VALUE_UNSET || slot < kVariableFirstUserId) return;
        // Methods and containers held by the global object are left out of the block and of its
        // count.
        if (v->Kind() == VALUE_OBJECT && v->obj &&
            (v->obj->objectKind == OBJECT_KIND_METHOD || v->obj->objectKind == OBJECT_KIND_CONTAINER))
            return;
        const int32_t index = slot - kVariableFirstUserId;
        // A global is sent as its index counted from kVariableFirstUserId, so slot
        // kVariableFirstUserId + 5 goes out as 5. The threshold is compared with the slot but the
        // name table with the index; an index past the names is sent as a number even above the
        // threshold.
        if (slot >= g_DebugFirstUnsentVariable && index < Variable_NameCount()) {
            w.S32(-1);
            w.String(Variable_GetName(slot));
        } else {
            w.S32(index);
        }
        Debug_WriteValue(w, v);
        ++count;
    });
    w.Patch(countAt, count);
}

void Debug_WriteInstanceVariables(DbgWriter& w, KZObjectBase* instance, bool enabled)
{
    const size_t countAt = w.Placeholder();
    if (!enabled) return;
    uint32_t count = 0;
    ForEachMember(instance, [&](int32_t slot, RValue* v) {
        if (v->Kind() == VALUE_UNSET) return;
        // Unlike globals, instance variables are sent as the slot itself, with nothing subtracted.
        // The -1 announces that a name follows in its place.
        if (slot < g_DebugFirstUnsentVariable) {
            w.S32(slot);
        } else {
            w.S32(-1);
            w.String(Variable_GetName(slot));
        }
        Debug_WriteValue(w, v);
        ++count;
    });
    w.Patch(countAt, count);
}

// Locals live in two places, dense slots and an object's members, and both go into one list under
// one count. layout must belong to the code that owns slots, since its localIds turn a position
// into a variable id.
void Debug_WriteLocals(DbgWriter& w, KZObjectBase* locals, const RValue* slots, const VMBuffer* layout, bool enabled)
{
    const size_t countAt = w.Placeholder();
    if (!enabled) return;
    uint32_t count = 0;
    for (int32_t i = 0; slots && layout && i < layout->localSlotCount; ++i) {
        if (slots[i].Kind() == VALUE_UNSET) continue;
        w.S32(layout->localIds[i]);
        Debug_WriteValue(w, &slots[i]);
        ++count;
    }
    ForEachMember(locals, [&](int32_t slot, RValue* v) {
        w.S32(slot);
        Debug_WriteValue(w, v);
        ++count;
    });
    w.Patch(countAt, count);
}

void Debug_WriteObjectMembers(DbgWriter& w, KZObjectBase* object, bool enabled)
{
    const size_t countAt = w.Placeholder();
    if (!enabled) return;
    uint32_t count = 0;
    // The prototype chain is walked a bounded number of steps: a cycle made on purpose ends.
    int32_t steps = 0;
    // Nearer objects come first and names are not checked for repeats, so a member that hides one
    // on the prototype is followed by the hidden one.
    for (KZObjectBase* o = object; o && steps < 1024; o = o->prototype, ++steps) {
        if (!o->varMap) continue;
        const char* cls = o->className ? o->className : "";
        // Members of these two classes are left out, but the walk goes on to their prototypes; the
        // loop step still runs after continue, so they count towards the 1024 steps.
        if (std::strcmp(cls, "[[Instance]]") == 0 || std::strcmp(cls, "[[Method]]") == 0) continue;
        ForEachMember(o, [&](int32_t slot, RValue* v) {
            if (v->Kind() == VALUE_UNSET) return;
            w.String(Variable_GetName(slot));
            if (v->Kind() == VALUE_UNDEFINED) {
                Debug_WriteValue(w, v);
            } else {
                // Through the element read, so a property accessor gives what it reads now.
                RValue whole;
                RValue_InitCopy(&whole, v);
                RValue out;
                // The read is given the object that was asked about, not the prototype o where the
                // member was found. A failed read is sent as undefined, so the name already
                // written still gets its value.
                if (!Array_GetElement(&out, &whole, object, kArrayWholeValue, false, false)) out.kind = VALUE_UNDEFINED;
                Debug_WriteValue(w, &out);
                RValue_Free(&out);
                RValue_Free(&whole);
            }
            ++count;
        });
    }
    w.Patch(countAt, count);
}

// ---- the instance record ----

void Debug_WriteInstance(DbgWriter& w, CInstance* inst)
{
    WriteFields(w, inst, kHead, std::size(kHead));
    // The twelve alarms are elements of one built-in array, so each is read by index, not as a
    // whole value.
    for (int32_t i = 0; i < 12; ++i) WriteField(w, inst, Field{"alarm", kS32}, i);
    if (inst->pathTimeline) {
        WriteFields(w, inst, kPath, std::size(kPath));
    } else {
        // Stands in for kPath field by field: index -1, a scale of 1 and zeros elsewhere, in the
        // same widths.
        w.S32(-1);
        w.F32(0);
        w.F32(0);
        w.U32(0);
        w.F32(1);
        w.F32(0);
        w.F32(0);
    }
    WriteFields(w, inst, kMiddle, std::size(kMiddle));
    if (inst->physics) {
        WriteFields(w, inst, kPhysics, std::size(kPhysics));
    } else {
        // A zero word reads as 0.0 for a float and as false for a flag, so one write suits both
        // types in the table.
        for (size_t k = 0; k < std::size(kPhysics); ++k) w.U32(0);
    }
    if (inst->pathTimeline) {
        WriteFields(w, inst, kTimeline, std::size(kTimeline));
    } else {
        // Stands in for kTimeline: index -1, not running, speed and position -1, not looping.
        w.S32(-1);
        w.U32(0);
        w.F32(-1);
        w.F32(-1);
        w.U32(0);
    }
    WriteFields(w, inst, kTail, std::size(kTail));
    Debug_WriteInstanceVariables(w, inst, true);
}

// ---- call stack and VM state ----

void Debug_WriteCallStack(DbgWriter& w, VMExec* current, bool enabled)
{
    if (!enabled) {
        // This marker takes the place of the argument count and is the whole block, so the reader
        // can tell a stack that was not asked for from one with no arguments and no callers.
        w.U32(0xFFFFFFFFu);
        return;
    }
    const bool framed = current && current->frame;
    WriteArguments(w, framed ? VM_RunArgs(current) : nullptr, framed ? VM_RunArgc(current) : 0);
    const size_t countAt = w.Placeholder();
    uint32_t count = 0;
    for (VMExec* run = current; run; run = run->prev) {
        // The current run's own record is not repeated, as Debug_WriteVMState has just written it;
        // only its nested callers are added. With two callers inside the current run, and one
        // outer run that has one caller inside it, the count is 2 + 1 + 1 = 4.
        if (run != current) {
            const bool hasFrame = run->frame != nullptr;
            WriteFrameRecord(w, run->buffer, run->start, run->self, run->other, hasFrame ? VM_RunArgs(run) : nullptr,
                             hasFrame ? VM_RunArgc(run) : 0);
            Debug_WriteLocals(w, hasFrame ? VM_RunLocals(run) : nullptr, hasFrame ? VM_RunLocalSlots(run) : nullptr, run->buffer, true);
            ++count;
        }
        count += uint32_t(WriteNestedRecords(w, run));
    }
    w.Patch(countAt, count);
}

void Debug_WriteInstanceList(DbgWriter& w, bool enabled)
{
    const size_t countAt = w.Placeholder();
    if (!enabled || !g_RunRoom) return;
    uint32_t count = 0;
    // Only the running room's active list is walked, and it goes out as pairs of instance id and
    // object index.
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
        w.U32(uint32_t(i->id));
        w.U32(uint32_t(i->object_index));
        ++count;
    }
    w.Patch(countAt, count);
}

void Debug_WriteVMState(DbgWriter& w, int32_t flags)
{
    // The flag stays raised while the whole reply is written and is then put back to its earlier
    // value, not to false, so a caller that had already raised it keeps it. A new early return
    // would have to restore it as well.
    const bool savedWatch = g_VMWatchEvaluation;
    g_VMWatchEvaluation = true;
    if (VMExec* run = g_pCurrentExec) {
        w.U64(IdOf(run->buffer ? run->buffer->code : nullptr));
        w.U32(uint32_t(run->start));
        WriteSelf(w, run->self);
        WriteSelf(w, run->other);
        Debug_WriteLocals(w, run->frame ? VM_RunLocals(run) : nullptr, run->frame ? VM_RunLocalSlots(run) : nullptr, run->buffer,
                          (flags & 0x10) != 0);
        // Instance details need both the flag and a self that is an instance; a struct or an
        // absent self gives 0 and no record.
        if ((flags & 0x20) && IsInstance(run->self)) {
            w.U32(1);
            Debug_WriteInstance(w, static_cast<CInstance*>(run->self));
        } else {
            w.U32(0);
        }
        Debug_WriteCallStack(w, run, (flags & 0x40) != 0);
    } else {
        // With no run, this one id replaces the whole frame part and the reply goes straight on to
        // the globals. It differs from the 0 written for a run without code.
        w.U64(~uint64_t(0));
    }
    Debug_WriteGlobals(w, (flags & 0x8) != 0);
    Debug_WriteConsoleText(w);
    Debug_WriteDSCounts(w);
    Debug_WriteInstanceList(w, (flags & 0x1) != 0);
    if (flags & 0x2) {
        // The number of words that follow: 37 render states and the three written after them.
        w.U32(40);
        uint8_t states[37 * 4];
        g_RenderStateManager.WriteStates(states);
        w.Bytes(states, sizeof states);
        const uint32_t alpha = GR_Draw_Get_Alpha_Byte();
        // The alpha byte goes above the 24 colour bits: colour 0x123456 with alpha 0x80 gives
        // 0x80123456.
        w.U32((GR_Draw_Get_Color() & 0xFFFFFFu) | alpha << 24);
        w.U32(alpha);
        w.U32(0);
    } else {
        w.U32(0);
    }
    if (flags & 0x4) {
        std::vector<int32_t> textures;
        // Unused texture records are skipped, so the list is built first to learn its length: both
        // counts go out ahead of the ids.
        for (int32_t i = 0; i < Texture_GetUsedCount(); ++i)
            if (Texture_GetRecord(i)) textures.push_back(i);
        const std::vector<int32_t> surfaces = Surface_Ids();
        w.U32(uint32_t(textures.size()));
        w.U32(uint32_t(surfaces.size()));
        for (int32_t t : textures) w.S32(t);
        for (int32_t s : surfaces) {
            w.S32(s);
            w.S32(Surface_GetTexture(s));
        }
    } else {
        w.U32(0);
        w.U32(0);
    }
    w.String(Debug_TakeErrorText().c_str());
    g_VMWatchEvaluation = savedWatch;
}

// The blocks keep the order they have in the full reply, but nothing about the current run, the
// console, the render state or textures is sent.
void Debug_WriteVMStateShort(DbgWriter& w, int32_t flags)
{
    Debug_WriteGlobals(w, (flags & 0x8) != 0);
    Debug_WriteDSCounts(w);
    Debug_WriteInstanceList(w, (flags & 0x1) != 0);
}

// ---- queries ----

void Debug_ReadInstances(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const int32_t id = r.S32();
        // The check comes after the read and before the first write, so a request cut off in the
        // middle of an entry leaves no half-written answer.
        if (r.isShort) return false;
        w.S32(id);
        CInstance* inst = id >= 0 ? Instance_FindById(id) : nullptr;
        w.U32(inst ? 1 : 0);
        if (inst) Debug_WriteInstance(w, inst);
        return true;
    });
}

void Debug_ReadObjects(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const uint64_t id = r.U64();
        if (r.isShort) return false;
        w.U64(id);
        KZObjectBase* o = id ? FindObject(id) : nullptr;
        // An id that resolves to an object of a kind outside this range is answered with 0, just
        // like an unknown id.
        if (o && o->objectKind >= 0 && o->objectKind <= OBJECT_KIND_PROTOTYPE) {
            w.U32(1);
            Debug_WriteObjectMembers(w, o, true);
        } else {
            w.U32(0);
        }
        return true;
    });
}

void Debug_ReadVMState(DbgReader& r, DbgWriter& w)
{
    const int32_t flags = r.S32();
    const bool paused = Debug_GamePaused();
    w.U32(paused ? 1 : 0);
    if (paused) {
        int64_t pools = 0;
        w.U32(Debug_HeapInUse(&pools));
        w.U64(uint64_t(pools));
        Debug_WriteVMState(w, flags);
    } else {
        Debug_WriteVMStateShort(w, flags);
    }
}

void Debug_ReadArrays(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const uint64_t id = r.U64();
        // The entry's second word is not used but has to be read, or the next entry would start in
        // the wrong place.
        r.S32();
        if (r.isShort) return false;
        w.U64(id);
        ScriptArray* a = FindArray(id);
        // An unknown id, or an array without items, gets length 0. The reply keeps its shape, and
        // the loop below does not touch a null array.
        const int32_t length = a && a->items ? a->length : 0;
        w.U32(uint32_t(length));
        w.U32(0);
        w.U32(uint32_t(length));
        for (int32_t i = 0; i < length; ++i) Debug_WriteValue(w, &a->items[i]);
        return true;
    });
}

void Debug_ReadFlexNodes(DbgReader& r, DbgWriter& w)
{
    Dbg_ForEachEntry(r, w, [&] {
        const uint64_t index = r.U64();
        if (r.isShort) return false;
        w.U64(index);
        // The 64-bit index is compared before it is narrowed. Cast first, 4294967296 would become
        // 0 and answer for the wrong node.
        FlexNode node = index < uint64_t(FlexPanel_GetTableCapacity()) ? FlexPanel_GetNode(int32_t(index)) : nullptr;
        if (node) {
            w.U32(1);
            RValue description;
            FlexPanel_NodeToStruct(node, &description);
            // If the description is not an object, null is passed on and the member block is
            // written with a count of 0. The description is made for this answer and released
            // after it is written.
            Debug_WriteObjectMembers(w, description.Kind() == VALUE_OBJECT ? description.obj : nullptr, true);
            RValue_Free(&description);
        } else {
            w.U32(0);
        }
        return true;
    });
}
