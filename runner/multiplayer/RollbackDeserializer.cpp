// Reading instance records and values of the saved-state format back (see RollbackState.h).
//
// Input is held to the bytes the buffer has: every field read checks them first, and every count
// (array length, variable count, channel and point count) is checked against the bytes left, at the
// least size each of its items takes, before anything is made for it. Errors go through VM_Error;
// in a running game its script exception ends the load, elsewhere the read answers false.
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/object/Object.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/Error.h"

namespace {

// Member flags of the variables a read sets: those of a member a script makes.
constexpr uint32_t kReadMemberFlags = kMemberEnumerable | kMemberConfigurable | kMemberWritable;
// The least bytes an item of each counted list takes: a variable (an empty name, a kind word), an
// array element (a kind word), a curve channel (an empty name, three s32), a curve point.
constexpr int64_t kMinVariableBytes = 5;
constexpr int64_t kMinElementBytes = 4;
constexpr int64_t kMinChannelBytes = 13;
constexpr int64_t kPointBytes = 24;

int64_t Left(const IBuffer* b) { return int64_t(b->Size()) - b->Tell(); }

bool Need(IBuffer* b, int64_t n)
{
    if (b->Tell() >= 0 && n <= Left(b)) return true;
    VM_Error("Rollback data ends early at byte %d (malformed input?).", b->Tell());
    return false;
}

template <class T> bool Get(IBuffer* b, T* out)
{
    if (!Need(b, int64_t(sizeof(T)))) return false;
    std::memcpy(out, b->Data() + b->Tell(), sizeof(T));
    b->m_Seek += int32_t(sizeof(T));
    return true;
}

// A text field: its bytes up to the zero byte, which must lie inside the buffer. The text stays
// valid while the buffer is not written.
bool GetText(IBuffer* b, const char** text)
{
    if (!Need(b, 1)) return false;
    const char* at = reinterpret_cast<const char*>(b->Data() + b->Tell());
    const void* zero = std::memchr(at, 0, size_t(Left(b)));
    if (!zero) {
        VM_Error("Rollback text at byte %d has no end (malformed input?).", b->Tell());
        return false;
    }
    *text = at;
    b->m_Seek += int32_t(static_cast<const char*>(zero) - at + 1);
    return true;
}

// A count of items of at least `itemBytes` each, which must fit the bytes left.
bool GetCount(IBuffer* b, const char* what, int64_t itemBytes, int64_t most, int32_t* out)
{
    const int32_t at = b->Tell();
    if (!Get(b, out)) return false;
    if (*out >= 0 && *out <= most && int64_t(*out) * itemBytes <= Left(b)) return true;
    VM_Error("%s %d at byte %d does not fit the rollback data (malformed input?).", what, *out, at);
    return false;
}

// Flags an instance keeps through a read: where it stands (layer, room list, collision tree) and its
// places on the pending lists belong to this process, not to the saved state; taking them from a
// record would leave the bookkeeping pointing the wrong way.
constexpr uint32_t kOwnFlags = kInstOnLayer | kInstNonRoomLayer | kInstGuiLayer | kInstDeactivated |
                               kInstInDeactivatedList | kInstInCollisionTree | kInstQueuedDepthChange |
                               kInstQueuedObjectChange;
// The record up to and with its path-block flag, and what follows the path block.
constexpr int32_t kFixedBytes = kRollbackRecordBytes - 10;
constexpr int32_t kTailBytes = 6;

// Fields taken in order from bytes already checked to be there.
struct Fields {
    const uint8_t* p;
    template <class T> T Take()
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }
};

// Takes n checked bytes at the read position.
bool TakeFields(IBuffer* b, int32_t n, Fields* f)
{
    if (!Need(b, n)) return false;
    f->p = b->Data() + b->Tell();
    b->m_Seek += n;
    return true;
}


// Makes *out an object value holding o, the container told of it.
void SetObject(RValue* out, KZObjectBase* o, KZObjectBase* container)
{
    RValue_Free(out);
    out->obj = o;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    if (o) GC_WriteBarrier(container ? container : GC_GetGlobalObject(), o);
}

// Makes *out one more value holding the array of an existing holder (counted as a copy is).
void SetArray(RValue* out, GCArrayThing* holder, KZObjectBase* container)
{
    RValue held;
    held.arr = holder->array;
    held.kind = VALUE_ARRAY;
    {
        GCWriteScope scope(container ? container : GC_GetGlobalObject());
        RValue_Assign(out, &held);
    }
    held.kind = VALUE_UNDEFINED;  // the copy took its own reference; this one was never counted
}

}  // namespace

RollbackDeserializer::RollbackDeserializer(const int32_t* ids, int32_t count)
{
    if (ids && count > 0) m_ids.assign(ids, ids + count);
}


bool RollbackDeserializer::ReadRecordCount(IBuffer* b, int32_t* count)
{
    return GetCount(b, "Instance count", kRollbackRecordBytes, INT32_MAX, count);
}

bool RollbackDeserializer::ReadInstance(IBuffer* b, CInstance* inst, bool bindObject)
{
    const int32_t at = b->Tell();
    Fields f{};
    if (!TakeFields(b, kFixedBytes, &f)) return false;
    const uint32_t saved = f.Take<uint32_t>();
    const int32_t objectIndex = f.Take<int32_t>();
    if (bindObject) {
        if (!Object_Find(objectIndex)) {
            VM_Error("Instance record at byte %d names object %d, which does not exist (malformed input?).", at,
                     objectIndex);
            return false;
        }
        inst->SetObjectIndex(objectIndex, !(inst->instFlags & kInstDeactivated));
    }
    // After the binding, which sets flags of its own from the object.
    inst->instFlags = (saved & ~kOwnFlags) | (inst->instFlags & kOwnFlags);
    inst->sprite_index = f.Take<int32_t>();
    for (float* v : {&inst->sequencePosition, &inst->previousSequencePosition, &inst->sequenceSpeedScale,
                     &inst->image_index, &inst->image_speed, &inst->image_xscale, &inst->image_yscale,
                     &inst->image_angle, &inst->image_alpha})
        *v = f.Take<float>();
    inst->image_blend = f.Take<uint32_t>();
    inst->mask_index = f.Take<int32_t>();
    for (float* v : {&inst->depth, &inst->x, &inst->y, &inst->xstart, &inst->ystart, &inst->xprevious,
                     &inst->yprevious, &inst->direction, &inst->speed, &inst->friction, &inst->gravity_direction,
                     &inst->gravity, &inst->hspeed, &inst->vspeed, &inst->bbox_left, &inst->bbox_right,
                     &inst->bbox_top, &inst->bbox_bottom})
        *v = f.Take<float>();
    if (f.Take<int32_t>() > 0) inst->instFlags |= kInstPersistent;
    else inst->instFlags &= ~kInstPersistent;
    for (int32_t& a : inst->alarm) a = f.Take<int32_t>();
    if (f.Take<int32_t>() > 0) {
        Fields g{};
        if (!TakeFields(b, kRollbackPathBlockBytes, &g)) return false;
        InstancePathTimeline* p = inst->PathTimeline();
        p->path_index = g.Take<int32_t>();
        inst->SetPathPosition(g.Take<float>());
        inst->SetPathPositionPrevious(g.Take<float>());
        p->path_speed = g.Take<float>();
        p->path_scale = g.Take<float>();
        p->path_orientation = g.Take<float>();
        p->path_endaction = g.Take<int32_t>();
        p->path_xstart = g.Take<float>();
        p->path_ystart = g.Take<float>();
        p->timeline_index = g.Take<int32_t>();
        p->timeline_stepPosition = g.Take<float>();
        p->timeline_position = g.Take<float>();
        p->timeline_speed = g.Take<float>();
    }
    if (!TakeFields(b, kTailBytes, &f)) return false;
    inst->reservedC = f.Take<int16_t>();  // the mouse-over state
    inst->lastFrameCount = f.Take<float>();
    inst->UpdateDrawCount();  // the flags were set directly
    Instance_NoteMotion();    // and the motion fields
    return ReadVariables(b, inst, inst);
}

bool RollbackDeserializer::ReadValue(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out)
{
    Place place;
    place.kind = Place::kDirect;
    place.direct = out;
    return Read(b, root, container, out, place);
}

bool RollbackDeserializer::Read(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out, const Place& place)
{
    RValue_Free(out);
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNDEFINED;
    uint32_t kind = 0;
    if (!Get(b, &kind)) return false;
    bool ok = true;
    switch (kind & kKindMask) {
    case VALUE_REAL:
    case VALUE_BOOL: ok = Get(b, &out->val); break;
    case VALUE_STRING: {
        const char* text = nullptr;
        ok = GetText(b, &text);
        if (ok) RValue_SetString(out, text);
        break;
    }
    case VALUE_ARRAY:
    case VALUE_OBJECT: {
        if (m_depth >= kRollbackMaxDepth) {
            VM_Error("Rollback value nested more than %d levels deep at byte %d (malformed input?).", kRollbackMaxDepth,
                     b->Tell());
            return false;
        }
        ++m_depth;
        ok = (kind & kKindMask) == VALUE_ARRAY ? ReadArray(b, root, container, out)
                                               : ReadObject(b, root, container, out, place);
        --m_depth;
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64: ok = Get(b, &out->v64); break;
    case VALUE_INT32: ok = Get(b, &out->v32); break;
    case VALUE_UNDEFINED:
    case VALUE_NULL: break;
    case VALUE_REF: {
        int32_t index = 0;
        if (!Get(b, &index)) return false;
        if (!m_ids.empty()) {
            const int32_t n = int32_t(m_ids.size());
            if (index < 0 || index >= n) {
                VM_Error("Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in "
                         "[0, %d].",
                         index, n);
                return false;
            }
            index = m_ids[size_t(index)];
        }
        out->v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint32_t(index));
        break;
    }
    default: VM_Error("Invalid RValue in deserialisation."); return false;
    }
    if (!ok) return false;
    // The kind word is kept whole, its high byte included. A string, array or object value keeps
    // the kind its payload gave (an array header may name the record's own instance, a method that
    // cannot be made leaves undefined).
    const uint32_t k = kind & kKindMask;
    if (k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_OBJECT) out->kind = (out->kind & kKindMask) | (kind & ~kKindMask);
    else out->kind = kind;
    return true;
}

bool RollbackDeserializer::ReadArray(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out)
{
    bool done = false;
    if (!ReadObjectRef(b, root, container, out, OBJECT_KIND_ARRAY_HOLDER, &done)) return false;
    if (done) return true;
    int32_t length = 0;
    if (!GetCount(b, "Array length", kMinElementBytes, kArrayMaxLength, &length)) return false;
    if (out->Kind() != VALUE_ARRAY || !out->arr) return false;
    if (length > 0) {
        // Sized once (the new array is held by this value alone, so no copy is made), then each
        // element read in place.
        RValue none;
        Array_SetElement(out, &none, nullptr, length - 1);
    }
    ScriptArray* a = out->arr;
    if (!a || a->length < length) return false;
    for (int32_t i = 0; i < length; ++i) {
        Place place;
        place.kind = Place::kElement;
        place.owner = a->holder;
        place.index = i;
        if (!Read(b, root, a->holder, &a->items[i], place)) return false;
    }
    return true;
}

bool RollbackDeserializer::ReadObjectRef(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out,
                                         int32_t kind, bool* done)
{
    *done = true;
    uint8_t ref = 0;
    if (!Get(b, &ref)) return false;
    switch (ref) {
    case kRefNew: {
        int32_t refId = 0;
        if (!Get(b, &refId)) return false;
        *done = false;
        if (kind == OBJECT_KIND_METHOD) return ReadMethod(b, root, container, out, refId);
        KZObjectBase* o = CreateObject(out, kind, container);
        if (!o) return false;
        m_objects.Insert(refId, o);
        return true;
    }
    case kRefEarlier: {
        int32_t refId = 0;
        if (!Get(b, &refId)) return false;
        KZObjectBase** found = m_objects.Find(refId);
        if (!found) {
            VM_Error("RefID %d has no object (malformed input?).", refId);
            return false;
        }
        KZObjectBase* o = *found;
        // An array value names an array, an object value anything but an array's holder.
        const bool isArray = o && o->objectKind == OBJECT_KIND_ARRAY_HOLDER;
        if ((kind == OBJECT_KIND_ARRAY_HOLDER) != isArray) {
            VM_Error("RefID %d names an object of another kind (malformed input?).", refId);
            return false;
        }
        if (isArray) SetArray(out, static_cast<GCArrayThing*>(o), container);
        else SetObject(out, o, container);
        return true;
    }
    case kRefRoot: SetObject(out, root, container); return true;
    case kRefAnonymous: *done = false; return CreateObject(out, kind, container) != nullptr;
    default: VM_Error("Invalid ReferenceKind %d (malformed input?).", int32_t(ref)); return false;
    }
}

// A method is made as the built-in `method` makes one, bound to the object that will hold it, and
// then given its saved bound self (or none).
bool RollbackDeserializer::ReadMethod(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out, int32_t refId)
{
    int32_t function = 0;
    if (!Get(b, &function)) return false;
    // Without a holder the method is bound to a struct of its own for a moment: `method` with no
    // context hands out its one shared method per function, which a bound self must never reach.
    KZObjectBase* context = container;
    RValue spare;
    if (!context) {
        context = CreateObject(&spare, OBJECT_KIND_STRUCT, nullptr);
        if (!context) return false;
    }
    RValue args[2];
    SetObject(&args[0], context, nullptr);
    RValue_SetReal(&args[1], double(function));
    RValue made;
    F_method(made, root, root, 2, args);
    CScriptRef* method = made.Kind() == VALUE_OBJECT && made.obj && made.obj->objectKind == OBJECT_KIND_METHOD
                             ? static_cast<CScriptRef*>(made.obj)
                             : nullptr;
    {
        GCWriteScope scope(container ? container : GC_GetGlobalObject());
        RValue_Assign(out, &made);
    }
    m_objects.Insert(refId, method);
    int32_t bound = 0;
    if (!Get(b, &bound)) return false;
    if (bound > 0) {
        if (!method) {
            RValue dropped;
            return Read(b, root, nullptr, &dropped, Place{});
        }
        Place place;
        place.kind = Place::kBoundSelf;
        place.owner = method;
        return Read(b, root, method, &method->boundSelf, place);
    }
    if (method) {
        RValue_Free(&method->boundSelf);
        method->boundSelf.kind = VALUE_UNSET;
    }
    return true;
}

bool RollbackDeserializer::ReadObject(IBuffer* b, CInstance* root, KZObjectBase* container, RValue* out,
                                      const Place& place)
{
    int32_t isNull = 0, kind = 0;
    if (!Get(b, &isNull)) return false;
    if (isNull > 0) {
        SetObject(out, nullptr, container);
        return true;
    }
    if (!Get(b, &kind)) return false;
    if (kind == OBJECT_KIND_INSTANCE) {
        int32_t id = 0, objectIndex = 0;
        if (!Get(b, &id) || !Get(b, &objectIndex)) return false;
        if (id == -1) {
            SetObject(out, root, container);
            return true;
        }
        CInstance* found = Instance_FindById(id);
        SetObject(out, found, container);
        if (!found) m_pending.push_back({place, id, objectIndex});
        return true;
    }
    bool done = false;
    if (!ReadObjectRef(b, root, container, out, kind, &done)) return false;
    if (done) return true;
    // The new object; none for a method that could not be made, whose variables are read and
    // dropped, as are those of an array made from an object payload (its holder keeps none).
    KZObjectBase* o = out->Kind() == VALUE_OBJECT ? out->obj : nullptr;
    bool ok = true;
    if (o && o->objectKind == kind) {
        if (kind == OBJECT_KIND_ANIMCURVE) ok = ReadCurve(b, static_cast<CAnimCurve*>(o));
        else if (kind == OBJECT_KIND_ANIMCURVE_CHANNEL) ok = ReadCurveChannel(b, static_cast<CAnimCurveChannel*>(o));
        else if (kind == OBJECT_KIND_ANIMCURVE_POINT) ok = ReadCurvePoint(b, static_cast<CCurvePoint*>(o));
    }
    return ok && ReadVariables(b, root, o);
}

bool RollbackDeserializer::ReadVariables(IBuffer* b, CInstance* root, KZObjectBase* object)
{
    int32_t count = 0;
    if (!GetCount(b, "Variable count", kMinVariableBytes, INT32_MAX, &count)) return false;
    for (int32_t k = 0; k < count; ++k)
        if (!ReadVariable(b, root, object)) return false;
    return true;
}

// A name and a value record; the object's variable of that name becomes the value. Without an
// object (a method that could not be made) the value is read and dropped.
bool RollbackDeserializer::ReadVariable(IBuffer* b, CInstance* root, KZObjectBase* object)
{
    const char* name = nullptr;
    const int32_t at = b->Tell();
    if (!GetText(b, &name)) return false;
    Place place;
    if (object) {
        place.kind = Place::kVariable;
        place.owner = object;
        place.index = Variable_GetOrAddSlot(name);
        if (place.index < 0 || (object->slots && place.index >= object->numSlots)) {
            VM_Error("Variable name at byte %d has no slot of its object (malformed input?).", at);
            return false;
        }
    }
    RValue value;
    if (!Read(b, root, object, &value, place)) return false;
    if (object) object->AddSlotValue(place.index, &value, kReadMemberFlags);
    return true;
}

KZObjectBase* RollbackDeserializer::CreateObject(RValue* out, int32_t kind, KZObjectBase* container)
{
    KZObjectBase* o = nullptr;
    switch (kind) {
    case OBJECT_KIND_STRUCT:
        o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_MakePlain(o);
        o->className = "___struct___";
        break;
    case OBJECT_KIND_ARRAY_HOLDER: return Array_MakeValue(out, container)->holder;
    case OBJECT_KIND_ANIMCURVE:
        o = AnimCurveManager::AddNewCurve();
        if (!o) {
            VM_Error("Unable to add an animation curve for rollback data.");
            return nullptr;
        }
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL: o = new CAnimCurveChannel(); break;
    case OBJECT_KIND_ANIMCURVE_POINT: o = new CCurvePoint(); break;
    default: VM_Error("No idea how to create OBJECT_KIND=%d.", kind); return nullptr;
    }
    SetObject(out, o, container);
    return o;
}

bool RollbackDeserializer::ReadCurve(IBuffer* b, CAnimCurve* curve)
{
    const char* name = nullptr;
    int32_t count = 0, fromData = 0;
    if (!GetText(b, &name)) return false;
    if (!GetCount(b, "Channel count", kMinChannelBytes, INT32_MAX, &count) || !Get(b, &fromData)) return false;
    curve->SetName(name);
    curve->fromData = fromData > 0;
    std::vector<CAnimCurveChannel*> channels;
    channels.reserve(size_t(count));
    bool ok = true;
    for (int32_t k = 0; k < count && ok; ++k) {
        channels.push_back(new CAnimCurveChannel());
        ok = ReadCurveChannel(b, channels.back());
    }
    curve->SetChannels(channels.data(), int32_t(channels.size()));
    return ok;
}

bool RollbackDeserializer::ReadCurveChannel(IBuffer* b, CAnimCurveChannel* channel)
{
    const char* name = nullptr;
    int32_t type = 0, iterations = 0, count = 0;
    if (!GetText(b, &name) || !Get(b, &type) || !Get(b, &iterations)) return false;
    if (!GetCount(b, "Point count", kPointBytes, INT32_MAX, &count)) return false;
    channel->SetName(name);
    channel->type = type;
    channel->iterations = iterations;
    std::vector<CCurvePoint*> points;
    points.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        points.push_back(new CCurvePoint());
        ReadCurvePoint(b, points.back());  // fits: the count was checked against the bytes left
    }
    channel->SetPoints(points.data(), int32_t(points.size()));
    return true;
}

bool RollbackDeserializer::ReadCurvePoint(IBuffer* b, CCurvePoint* point)
{
    Fields f{};
    if (!TakeFields(b, int32_t(kPointBytes), &f)) return false;
    for (float* v : {&point->posx, &point->value, &point->inHandleX, &point->inHandleY, &point->outHandleX,
                     &point->outHandleY})
        *v = f.Take<float>();
    point->MarkChanged();
    return true;
}

bool RollbackDeserializer::StoreInstance(const Place& place, CInstance* instance)
{
    RValue value;
    SetObject(&value, instance, nullptr);
    switch (place.kind) {
    case Place::kVariable: place.owner->AddSlotValue(place.index, &value, kReadMemberFlags); return true;
    case Place::kElement: {
        ScriptArray* a = static_cast<GCArrayThing*>(place.owner)->array;
        if (!a || place.index >= a->length) return true;
        GCWriteScope scope(place.owner);
        RValue_Assign(&a->items[place.index], &value);
        return true;
    }
    case Place::kBoundSelf: {
        GCWriteScope scope(place.owner);
        RValue_Assign(&static_cast<CScriptRef*>(place.owner)->boundSelf, &value);
        return true;
    }
    case Place::kDirect:
        if (place.direct) RValue_Assign(place.direct, &value);
        return true;
    }
    return true;
}

bool RollbackDeserializer::ResolvePendingInstances()
{
    for (const Pending& p : m_pending) {
        CInstance* found = Instance_FindById(p.id);
        if (!found) {
            VM_Error("Couldn't find instance %d of object %d (%s) referenced in rollback data.", p.id, p.objectIndex,
                     Object_GetName(p.objectIndex));
            return false;
        }
        StoreInstance(p.place, found);
    }
    m_pending.clear();
    return true;
}
