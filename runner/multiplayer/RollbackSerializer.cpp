// Writing instance records and values in the saved-state format (see RollbackState.h).
#include <algorithm>
#include <bit>
#include <cstring>

#include "runner/buffer/IBuffer.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Hooks.h"

// Turns live instances into bytes, each as a fixed block followed by a counted list of variable
// names and values. Values recurse: an array or object inside a variable leads through nested
// writing back to the variable list, so one instance can pull in a whole graph. The numbers given
// to arrays and objects last as long as the serializer, which lets a later record point back into
// an earlier one, so records must be read back in the order written. A false result travels up
// through the callers and leaves a partial record in the buffer.
static_assert(std::endian::native == std::endian::little, "the saved state is the host's little-endian layout");

namespace {

// Every field is copied as it lies in memory (alignment 1, little-endian host); a grow buffer grows.
void PutBytes(IBuffer* b, const void* bytes, int32_t n) { b->WriteRaw(eBuffer_U8, bytes, n); }
// The type named by the caller sets the width in the format, so changing a Put type changes the
// layout.
template <class T> void Put(IBuffer* b, T v) { PutBytes(b, &v, int32_t(sizeof v)); }
// A text and its zero byte; a text that does not exist is the one-character text 0x04.
void PutText(IBuffer* b, const char* text)
{
    if (!text) text = "\x04";
    PutBytes(b, text, int32_t(std::strlen(text) + 1));
}

// Builds a record's fixed part in place.
struct RecordBytes {
    // Add does no bounds check: a field added to the record needs these constants to cover it.
    // Only the first at bytes are ever written out.
    uint8_t bytes[kRollbackRecordBytes + kRollbackPathBlockBytes];
    int32_t at = 0;
    template <class T> void Add(T v)
    {
        std::memcpy(bytes + at, &v, sizeof v);
        at += int32_t(sizeof v);
    }
};

// Writes a count placeholder and returns where it is, to be patched once the count is known.
int32_t PutCountPlaceholder(IBuffer* b)
{
    // An offset rather than a pointer, so it still holds if the buffer's storage moves while the
    // list is written.
    const int32_t at = b->Tell();
    Put<int32_t>(b, 0);
    return at;
}
void PatchCount(IBuffer* b, int32_t at, int32_t count)
{
    // Patches the data directly, leaving the write position at the end. The sum is made in 64 bits
    // so it cannot overflow, and an offset outside the buffer is ignored.
    if (at >= 0 && int64_t(at) + 4 <= b->Size()) std::memcpy(b->Data() + at, &count, 4);
}

}  // namespace

RollbackSerializer::RollbackSerializer(CInstance* const* instances, int32_t count)
{
    // Null entries are skipped but still use up an index, so positions match the caller's array:
    // in {A, null, B}, B gets 2.
    for (int32_t i = 0; i < count; ++i)
        if (instances[i]) m_positions.Insert(instances[i]->id, i);
}

bool RollbackSerializer::WriteInstance(IBuffer* b, CInstance* inst)
{
    // The saved box is the current one, as the bbox variables would read it.
    if ((inst->instFlags & kInstBBoxStale) && Variable_BuiltIn_Hooks().computeBoundingBox)
        Variable_BuiltIn_Hooks().computeBoundingBox(inst);
    RecordBytes r;
    // The two bits are cleared in the saved copy only; the instance keeps them. The flags are read
    // after the box hook has run, so they and the box are from the same moment.
    r.Add<uint32_t>(inst->instFlags & ~(kInstOnLayer | kInstInCollisionTree));
    r.Add<int32_t>(inst->object_index);
    r.Add<int32_t>(inst->sprite_index);
    for (float f : {inst->sequencePosition, inst->previousSequencePosition, inst->sequenceSpeedScale, inst->image_index,
                    inst->image_speed, inst->image_xscale, inst->image_yscale, inst->image_angle, inst->image_alpha})
        r.Add<float>(f);
    r.Add<uint32_t>(inst->image_blend);
    r.Add<int32_t>(inst->mask_index);
    for (float f : {inst->depth, inst->x, inst->y, inst->xstart, inst->ystart, inst->xprevious, inst->yprevious,
                    inst->direction, inst->speed, inst->friction, inst->gravity_direction, inst->gravity, inst->hspeed,
                    inst->vspeed, inst->bbox_left, inst->bbox_right, inst->bbox_top, inst->bbox_bottom})
        r.Add<float>(f);
    r.Add<int32_t>((inst->instFlags & kInstPersistent) ? 1 : 0);
    for (int32_t a : inst->alarm) r.Add<int32_t>(a);
    const InstancePathTimeline* p = inst->pathTimeline;
    // With 0 here the block below is left out entirely, not zero filled. With 1 it adds 52 bytes:
    // two indices, the end action and ten floats, four bytes each.
    r.Add<int32_t>(p ? 1 : 0);
    if (p) {
        r.Add<int32_t>(p->path_index);
        for (float f : {p->path_position, p->path_positionprevious, p->path_speed, p->path_scale, p->path_orientation})
            r.Add<float>(f);
        r.Add<int32_t>(p->path_endaction);
        r.Add<float>(p->path_xstart);
        r.Add<float>(p->path_ystart);
        r.Add<int32_t>(p->timeline_index);
        for (float f : {p->timeline_stepPosition, p->timeline_position, p->timeline_speed}) r.Add<float>(f);
    }
    // Two bytes with no padding, so the float after it is unaligned; Add copies bytes for that
    // reason.
    r.Add<int16_t>(inst->reservedC);  // the mouse-over state
    r.Add<float>(inst->lastFrameCount);
    PutBytes(b, r.bytes, r.at);
    const int32_t countAt = PutCountPlaceholder(b);
    int32_t count = 0;
    if (inst->varMap && !WriteVariables(b, inst, inst->varMap, &count)) return false;
    PatchCount(b, countAt, count);
    return true;
}

bool RollbackSerializer::WriteVariables(IBuffer* b, CInstance* root, const SlotMap* map, int32_t* counter)
{
    // The set variables by ascending id. Nested lists stack their pairs above this one's, which is
    // walked by position (the space may move while a nested list grows it).
    const size_t start = m_sortSpace.size();
    for (int32_t i = 0; i < map->capacity; ++i) {
        const SlotMap::Entry& e = map->entries[i];
        // Empty slots and unset values are left out, so the count written can be lower than the
        // number of entries in the map.
        if (e.hash != 0 && e.value && e.value->Kind() != VALUE_UNSET) m_sortSpace.emplace_back(e.key, e.value);
    }
    // Slot order can differ between maps holding the same variables; sorting gives them the same
    // bytes.
    std::sort(m_sortSpace.begin() + long(start), m_sortSpace.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    const size_t end = m_sortSpace.size();
    bool ok = true;
    for (size_t k = start; k < end && ok; ++k) {
        // Copied, not referenced: WriteValue may come back here and reallocate the space. With
        // three pairs at 0 to 2, a nested list of two uses 3 and 4 and is cut off again before the
        // next pair is read.
        const auto [id, value] = m_sortSpace[k];
        PutText(b, Variable_GetName(id));
        ok = WriteValue(b, root, value);
        if (ok) ++*counter;
    }
    // Done on failure as well, so an enclosing list finds its own range unchanged.
    m_sortSpace.resize(start);
    return ok;
}

bool RollbackSerializer::WriteValue(IBuffer* b, CInstance* root, const RValue* v)
{
    // The whole kind is saved, including bits outside the mask; the mask serves only to choose the
    // payload.
    const uint32_t kind = v->kind;
    switch (kind & kKindMask) {
    case VALUE_REF: {
        const int32_t index = int32_t(uint32_t(uint64_t(v->v64)));
        // With no saved set the index itself is written. Otherwise it becomes a position: with ids
        // 100005 and 100009 saved, a reference to 100009 is written as 1. The bytes do not say
        // which form was used, so the reader must know.
        if (m_positions.count == 0) {
            Put<uint32_t>(b, kind);
            Put<int32_t>(b, index);
        } else if (const int32_t* position = m_positions.Find(index)) {
            Put<uint32_t>(b, kind);
            Put<int32_t>(b, *position);
        } else {
            // An instance outside the saved set: the reference is dropped (a lone undefined).
            Put<uint32_t>(b, VALUE_UNDEFINED);
        }
        return true;
    }
    case VALUE_REAL:
    case VALUE_BOOL:
        Put<uint32_t>(b, kind);
        // Booleans take eight bytes too, as a double.
        Put<double>(b, v->val);
        return true;
    case VALUE_STRING:
        Put<uint32_t>(b, kind);
        PutText(b, v->str ? v->str->text : nullptr);
        return true;
    case VALUE_PTR:
    case VALUE_INT64:
        Put<uint32_t>(b, kind);
        Put<uint64_t>(b, uint64_t(v->v64));
        return true;
    case VALUE_INT32:
        Put<uint32_t>(b, kind);
        Put<int32_t>(b, v->v32);
        return true;
    case VALUE_UNDEFINED:
    case VALUE_NULL: Put<uint32_t>(b, kind); return true;
    case VALUE_ARRAY:
    case VALUE_OBJECT: Put<uint32_t>(b, kind); return WriteNested(b, root, v);
    default:
        Put<uint32_t>(b, kind);
        VM_Error("Can't serialize RValue with kind=%d (%s).", int32_t(kind), RValue_KindName(v));
        return false;
    }
}

// Arrays and objects, one nesting level deeper.
bool RollbackSerializer::WriteNested(IBuffer* b, CInstance* root, const RValue* v)
{
    // References already end cycles, so this limits long chains of distinct arrays and objects,
    // which would otherwise recurse without bound.
    if (m_depth >= kRollbackMaxDepth) {
        VM_Error("Can't serialize a value nested more than %d levels deep.", kRollbackMaxDepth);
        return false;
    }
    ++m_depth;
    bool ok = true;
    if (v->Kind() == VALUE_OBJECT) {
        ok = WriteObject(b, root, v);
    } else if (!v->arr) {
        // A null array is written as an empty one and takes no reference number.
        Put<uint8_t>(b, kRefAnonymous);
        Put<int32_t>(b, 0);
    } else if (!WriteObjectRef(b, root, v->arr->holder ? static_cast<const void*>(v->arr->holder) : v->arr)) {
        // Reached only on the first meeting. The identity entered is the holder where there is
        // one, so arrays sharing a holder are written once.
        const ScriptArray* a = v->arr;
        Put<int32_t>(b, a->length);
        for (int32_t i = 0; i < a->length && ok; ++i) ok = WriteValue(b, root, &a->items[i]);
    }
    --m_depth;
    return ok;
}

bool RollbackSerializer::WriteObject(IBuffer* b, CInstance* root, const RValue* v)
{
    const KZObjectBase* o = v->obj;
    // The flag marks absence: 1 means a null object, with nothing after it.
    Put<int32_t>(b, o ? 0 : 1);
    if (!o) return true;
    Put<int32_t>(b, o->objectKind);
    if (o->objectKind == OBJECT_KIND_INSTANCE) {
        // Instances inside values are saved by reference, never by content.
        const CInstance* i = static_cast<const CInstance*>(o);
        // The root is -1, so its record does not depend on its id here. Other instances are
        // written by id, not by position as in WriteValue, and take no reference number.
        Put<int32_t>(b, i == root ? -1 : i->id);
        Put<int32_t>(b, i->object_index);
        return true;
    }
    if (WriteObjectRef(b, root, o)) return true;
    switch (o->objectKind) {
    case OBJECT_KIND_METHOD: {
        const CScriptRef* m = static_cast<const CScriptRef*>(o);
        Put<int32_t>(b, Method_GetIndex(v));
        const bool bound = m->boundSelf.Kind() != VALUE_UNSET;
        Put<int32_t>(b, bound ? 1 : 0);
        // A struct may hold a method bound to that same struct. Both are numbered before their
        // bodies, so the bound self comes out as an earlier reference and the recursion stops.
        if (bound && !WriteValue(b, root, &m->boundSelf)) return false;
        break;
    }
    case OBJECT_KIND_ANIMCURVE: {
        const CAnimCurve* c = static_cast<const CAnimCurve*>(o);
        PutText(b, c->name);
        Put<int32_t>(b, c->channelCount);
        Put<int32_t>(b, c->fromData ? 1 : 0);
        // Channels are written inline, without reference numbers or variables of their own. A
        // missing channel array still yields channelCount default channels, keeping the count
        // true.
        for (int32_t k = 0; k < c->channelCount; ++k)
            if (!WriteCurveChannel(b, root, c->channels ? c->channels[k] : nullptr)) return false;
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        if (!WriteCurveChannel(b, root, static_cast<const CAnimCurveChannel*>(o))) return false;
        break;
    case OBJECT_KIND_ANIMCURVE_POINT:
        if (!WriteCurvePoint(b, root, static_cast<const CCurvePoint*>(o))) return false;
        break;
    default: break;  // structs and every other kind: their variables only
    }
    return WriteObjectVariables(b, root, o);
}

bool RollbackSerializer::WriteObjectVariables(IBuffer* b, CInstance* root, const KZObjectBase* o)
{
    const int32_t countAt = PutCountPlaceholder(b);
    int32_t count = 0;
    if (o->varMap && !WriteVariables(b, root, o->varMap, &count)) return false;
    PatchCount(b, countAt, count);
    return true;
}

bool RollbackSerializer::WriteObjectRef(IBuffer* b, CInstance* root, const void* identity)
{
    // Compared as the base type, since WriteObject passes its identities as base pointers.
    if (root && identity == static_cast<const KZObjectBase*>(root)) {
        Put<uint8_t>(b, kRefRoot);
        return true;
    }
    if (const int32_t* id = m_refIds.Find(identity)) {
        Put<uint8_t>(b, kRefEarlier);
        Put<int32_t>(b, *id);
        return true;
    }
    // Entered before its body, so a cycle back to it finds it.
    Put<uint8_t>(b, kRefNew);
    // True tells the caller to write no body; false means a new number was written and the body
    // must follow at once.
    Put<int32_t>(b, m_nextRefId);
    m_refIds.Insert(identity, m_nextRefId++);
    return false;
}

bool RollbackSerializer::WriteCurveChannel(IBuffer* b, CInstance* root, const CAnimCurveChannel* ch)
{
    // A null channel keeps the full shape: the 0x04 name, type 0, 16 iterations and no points.
    PutText(b, ch ? ch->name : nullptr);
    Put<int32_t>(b, ch ? ch->type : 0);
    Put<int32_t>(b, ch ? ch->iterations : 16);
    const int32_t n = ch ? ch->pointCount : 0;
    Put<int32_t>(b, n);
    for (int32_t k = 0; k < n; ++k)
        if (!WriteCurvePoint(b, root, ch->points ? ch->points[k] : nullptr)) return false;
    return true;
}

bool RollbackSerializer::WriteCurvePoint(IBuffer* b, CInstance*, const CCurvePoint* p)
{
    // A null point becomes six zeros, so each point takes 24 bytes and the reader can rely on the
    // count.
    const float f[6] = {p ? p->posx : 0.0f,      p ? p->value : 0.0f,      p ? p->inHandleX : 0.0f,
                        p ? p->inHandleY : 0.0f, p ? p->outHandleX : 0.0f, p ? p->outHandleY : 0.0f};
    PutBytes(b, f, int32_t(sizeof f));
    return true;
}
