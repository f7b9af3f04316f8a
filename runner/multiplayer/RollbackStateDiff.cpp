/*
 * Decodes two saved states into temporary instances and walks both in parallel, printing where
 * they differ. Compare handles the raw bytes and the header, then pairs instances by list position
 * for CompareInstances, which checks the built-in fields and passes the variable maps on.
 * CompareValues picks a comparison by kind and recurses through arrays, objects and their maps,
 * lengthening the path text on the way, until the small helpers at the end print a line. The walk
 * shares m_visited, which ends it on cycles; the set is not cleared between reports, so a fresh
 * object gives a fresh set.
 */
#include "runner/multiplayer/RollbackStateDiff.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/object/Object.h"
#include "runner/run/Console.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {
// Keeps the low 32 bits of an address, only to print it: 0x7F0012345678 gives 0x12345678 and null
// gives 0. Two addresses can share a result, so it must not decide equality.
uint32_t Identity(const void* p) { return uint32_t(uintptr_t(p)); }

// A copy of a state in a fixed buffer, its header read.
struct StateCopy {
    IBuffer buffer;
    uint64_t frame = 0;
    int32_t room = 0;
    StateCopy(const uint8_t* bytes, int32_t length) : buffer(length, eBuffer_Fixed, 1)
    {
        // A state of length 0 skips the copy, so its pointer is not touched.
        if (length > 0) std::memcpy(buffer.Data(), bytes, size_t(length));
        // The bytes went in through Data() and not through the buffer's write calls, so the used
        // size is set by hand before the first read.
        buffer.SetUsedSize(length);
        // The header is 8 bytes of frame and 4 of room. Both are taken here so that the instance
        // list reader starts at byte 12.
        buffer.ReadBytes(&frame, 8, 1);
        buffer.ReadBytes(&room, 4, 1);
    }
};

// The used entries of a variable map in table order.
std::vector<const SlotMap::Entry*> UsedEntries(const SlotMap* map)
{
    // The result points into the map's own table, so it is good only while the map is neither
    // changed nor deleted. A null map gives an empty list.
    std::vector<const SlotMap::Entry*> out;
    if (!map) return out;
    // Hash 0 marks a free slot, so the whole capacity is scanned and the free slots are left out.
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0) out.push_back(&map->entries[i]);
    return out;
}
}  // namespace

void RollbackStateDiff::Compare(const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                                int32_t rollbackLength)
{
    KZ_DEBUG_PRINTF("============= Diff =============\n");
    const int32_t shorter = baseLength < rollbackLength ? baseLength : rollbackLength;
    int32_t at = 0;
    while (at < shorter && base[at] == rollback[at]) ++at;
    // When one state is a prefix of the other, or both are equal, this is the shorter length: 100
    // equal bytes against a state of 120 print 100.
    KZ_DEBUG_PRINTF("Diff at byte position %d\n", at);
    StateCopy a(base, baseLength), b(rollback, rollbackLength);
    if (a.frame != b.frame)
        KZ_DEBUG_PRINTF("Diff in current frame: base: %llu rollback: %llu\n", (unsigned long long)a.frame,
                        (unsigned long long)b.frame);
    if (baseLength != rollbackLength)
        KZ_DEBUG_PRINTF("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
    // The vectors hold raw pointers that this method owns and deletes at the end.
    std::vector<CInstance*> first, second;
    // The second list is not read when the first one fails. Instances are compared only if both
    // reads succeed.
    const bool read = RollbackState_ReadInstanceList(&a.buffer, &first) &&
                      RollbackState_ReadInstanceList(&b.buffer, &second);
    // Instances are paired by position, so with different counts the pairs would mean nothing and
    // only the counts are printed.
    if (read && first.size() != second.size())
        KZ_DEBUG_PRINTF("Diff in number of instances: %d != %d\n", int32_t(first.size()), int32_t(second.size()));
    else if (read)
        for (size_t k = 0; k < first.size(); ++k) CompareInstances(int32_t(k), first[k], second[k]);
    // The deletes run outside the read check, so instances gathered before a failed read are freed
    // too.
    for (CInstance* i : first) delete i;
    for (CInstance* i : second) delete i;
    KZ_DEBUG_PRINTF("=========== End Diff ===========\n");
}

// Compares the fields of one pair. The position k and the object name of the first instance open
// the lines, even when the second instance belongs to another object.
void RollbackStateDiff::CompareInstances(int32_t k, CInstance* a, CInstance* b)
{
    const char* objectName = Object_GetName(a->object_index);
    const char* n = objectName ? objectName : "";
    if (a->instFlags != b->instFlags)
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in m_Instflags: %u %u\n", k, n, a->instFlags, b->instFlags);
    CompareInts(k, n, "i_objectindex", a->object_index, b->object_index);
    CompareInts(k, n, "i_spriteindex", a->sprite_index, b->sprite_index);
    // Labels and the two value arrays are matched by index, so a new field has to go into the same
    // place in all three, and the loop bound of 9 has to grow with them.
    const char* imageLabels[] = {"i_sequencePos", "i_lastSequencePos", "i_sequenceDir", "i_imageindex", "i_imagespeed",
                                 "i_imagescalex", "i_imagescaley",     "i_imageangle",  "i_imagealpha"};
    const float imageA[] = {a->sequencePosition, a->previousSequencePosition, a->sequenceSpeedScale,
                            a->image_index,      a->image_speed,              a->image_xscale,
                            a->image_yscale,     a->image_angle,              a->image_alpha};
    const float imageB[] = {b->sequencePosition, b->previousSequencePosition, b->sequenceSpeedScale,
                            b->image_index,      b->image_speed,              b->image_xscale,
                            b->image_yscale,     b->image_angle,              b->image_alpha};
    for (int i = 0; i < 9; ++i) CompareFloats(k, n, imageLabels[i], imageA[i], imageB[i]);
    // Printed here rather than through CompareInts because the colour is unsigned: 0xFFFFFFFF
    // would come out as -1 there.
    if (a->image_blend != b->image_blend)
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in i_imageblend: %u %u\n", k, n, a->image_blend, b->image_blend);
    CompareInts(k, n, "i_maskindex", a->mask_index, b->mask_index);
    CompareFloats(k, n, "i_depth", a->depth, b->depth);
    // The same index matching with 17 entries. The box edges run left, right, top, bottom in all
    // three arrays.
    const char* motionLabels[] = {"i_x",        "i_y",         "i_xstart",     "i_ystart",   "i_xprevious",
                                  "i_yprevious", "i_direction", "i_speed",      "i_friction", "i_gravitydir",
                                  "i_gravity",   "i_hspeed",    "i_vspeed",     "i_bbox.left", "i_bbox.right",
                                  "i_bbox.top",  "i_bbox.bottom"};
    const float motionA[] = {a->x,         a->y,         a->xstart,   a->ystart,          a->xprevious, a->yprevious,
                             a->direction, a->speed,     a->friction, a->gravity_direction, a->gravity, a->hspeed,
                             a->vspeed,    a->bbox_left, a->bbox_right, a->bbox_top,      a->bbox_bottom};
    const float motionB[] = {b->x,         b->y,         b->xstart,   b->ystart,          b->xprevious, b->yprevious,
                             b->direction, b->speed,     b->friction, b->gravity_direction, b->gravity, b->hspeed,
                             b->vspeed,    b->bbox_left, b->bbox_right, b->bbox_top,      b->bbox_bottom};
    for (int i = 0; i < 17; ++i) CompareFloats(k, n, motionLabels[i], motionA[i], motionB[i]);
    // The flag word was already compared as a whole, so a differing persistent bit gives two
    // lines: the raw flags above and the named bit here.
    CompareInts(k, n, "persistent", (a->instFlags & kInstPersistent) ? 1 : 0, (b->instFlags & kInstPersistent) ? 1 : 0);
    // The twelve alarms share one label without an index, so several differing alarms give several
    // lines of the same label, in alarm order.
    for (int i = 0; i < 12; ++i) CompareInts(k, n, "timer[]", a->alarm[i], b->alarm[i]);
    // The path and timeline block is optional. Its fields are compared when both instances have
    // one; if only one has it, just its presence is printed, and if neither has, nothing.
    const InstancePathTimeline *p = a->pathTimeline, *q = b->pathTimeline;
    if (p && q) {
        CompareInts(k, n, "pPath->i_pathindex", p->path_index, q->path_index);
        CompareFloats(k, n, "pPath->i_pathposition", p->path_position, q->path_position);
        CompareFloats(k, n, "pPath->i_pathpositionprevious", p->path_positionprevious, q->path_positionprevious);
        CompareFloats(k, n, "pPath->i_pathspeed", p->path_speed, q->path_speed);
        CompareFloats(k, n, "pPath->i_pathscale", p->path_scale, q->path_scale);
        CompareFloats(k, n, "pPath->i_pathorientation", p->path_orientation, q->path_orientation);
        CompareInts(k, n, "pPath->i_pathend", p->path_endaction, q->path_endaction);
        CompareFloats(k, n, "pPath->i_pathxstart", p->path_xstart, q->path_xstart);
        CompareFloats(k, n, "pPath->i_pathystart", p->path_ystart, q->path_ystart);
        CompareInts(k, n, "pPath->i_timelineindex", p->timeline_index, q->timeline_index);
        CompareFloats(k, n, "pPath->i_timelineprevposition", p->timeline_stepPosition, q->timeline_stepPosition);
        CompareFloats(k, n, "pPath->i_timelineposition", p->timeline_position, q->timeline_position);
        CompareFloats(k, n, "pPath->i_timelinespeed", p->timeline_speed, q->timeline_speed);
    } else if (p || q) {
        KZ_DEBUG_PRINTF("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", k, p ? 1 : 0, q ? 1 : 0);
    }
    // The printed labels are not the field names: reservedC appears as m_nMouseOver and
    // lastFrameCount as i_lastImageNumber.
    CompareInts(k, n, "m_nMouseOver", a->reservedC, b->reservedC);
    CompareFloats(k, n, "i_lastImageNumber", a->lastFrameCount, b->lastFrameCount);
    if (a->varMap && b->varMap)
        CompareVarMaps(k, n, "varMap", a, b);
    else if (a->varMap || b->varMap)
        KZ_DEBUG_PRINTF("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", k,
                        a->varMap ? 1u : 0u, b->varMap ? 1u : 0u);
}

// Both maps walked in step over their used entries in table order: the same variables stored in
// another order report their ids.
void RollbackStateDiff::CompareVarMaps(int32_t k, const char* n, const std::string& path, KZObjectBase* a,
                                       KZObjectBase* b)
{
    const std::vector<const SlotMap::Entry*> x = UsedEntries(a->varMap), y = UsedEntries(b->varMap);
    // Declared outside the loop because the check after it needs to know where the walk stopped.
    size_t i = 0;
    for (; i < x.size() && i < y.size(); ++i) {
        // The name comes from the first map's key. When the ids differ the values are not
        // compared: keys 7, 9 against 9, 7 print two id lines and no value lines.
        const char* varName = Variable_GetName(x[i]->key);
        const std::string sub = path + "." + (varName ? varName : "");
        if (x[i]->key == y[i]->key)
            CompareValues(k, n, sub, x[i]->value, y[i]->value);
        else
            KZ_DEBUG_PRINTF("Instance %d (%s) diff in variable ids %s: %d %d\n", k, n, sub.c_str(), x[i]->key,
                            y[i]->key);
    }
    // One map has entries left over. With 5 used entries against 7 the walk stops at 5 and prints
    // 0 for the first map and the shortened address of entry 5 for the second.
    if (i < x.size() || i < y.size())
        KZ_DEBUG_PRINTF("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", k,
                        i < x.size() ? Identity(x[i]) : 0u, i < y.size() ? Identity(y[i]) : 0u);
}

void RollbackStateDiff::CompareValues(int32_t k, const char* n, const std::string& path, const RValue* a,
                                      const RValue* b)
{
    if (!a || !b) return;
    // Values of different kinds are reported and left before the visited set is touched, as the
    // switch below reads both sides by one kind.
    if (a->kind != b->kind) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", k, n, path.c_str(), int32_t(a->kind),
                        int32_t(b->kind));
        return;
    }
    // insert gives false in second when the address was already there. Both inserts run before
    // either result is tested, so the two sides stay recorded in step.
    const bool seenA = !m_visited.insert(a).second;
    const bool seenB = !m_visited.insert(b).second;
    // This ends cycles: a struct whose variable refers back to the struct leads to that same
    // variable record again, on both sides, and the walk turns back here.
    if (seenA && seenB) return;
    // One side came back to a known value while the other reached a new one, so the two graphs are
    // linked differently. Going further would pair unrelated values.
    if (seenA || seenB) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
                        k, n, seenA ? 1u : 0u, seenB ? 1u : 0u);
        return;
    }
    const char* label = path.c_str();
    switch (a->Kind()) {
    case VALUE_REAL:
        // Both doubles are narrowed to float first, so only a difference that survives this is
        // printed: 16777216 and 16777217 become the same float.
        CompareFloats(k, n, label, float(a->val), float(b->val));
        break;
    case VALUE_BOOL:
        CompareInts(k, n, label, int32_t(a->val), int32_t(b->val));
        break;
    case VALUE_INT32:
        CompareInts(k, n, label, a->v32, b->v32);
        break;
    case VALUE_STRING:
        CompareStrings(k, n, label, RValue_StringOrEmpty(a), RValue_StringOrEmpty(b));
        break;
    case VALUE_ARRAY:
        CompareArrays(k, n, path, a, b);
        break;
    // These kinds are compared as plain 64-bit words. A pointer's target is not followed.
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        CompareWords(k, n, label, uint64_t(a->v64), uint64_t(b->v64));
        break;
    // Equal kinds are enough here, since there is no content to compare.
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        break;
    case VALUE_OBJECT:
        CompareObjects(k, n, path, a, b);
        break;
    default:
        VM_Error("Type unknown\n");
        break;
    }
}

// Two missing arrays count as equal, and one missing array or a different length ends the
// comparison after one line. Otherwise elements are paired by index and the index joins the path,
// as in varMap.list[3].
void RollbackStateDiff::CompareArrays(int32_t k, const char* n, const std::string& path, const RValue* a,
                                      const RValue* b)
{
    ScriptArray *x = a->arr, *y = b->arr;
    if (!x && !y) return;
    if (!x || !y) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s arrays: %d %d\n", k, n, path.c_str(), int32_t(Identity(x)),
                        int32_t(Identity(y)));
        return;
    }
    if (x->length != y->length) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s array lengths: %d %d\n", k, n, path.c_str(), x->length, y->length);
        return;
    }
    for (int32_t i = 0; i < x->length; ++i)
        CompareValues(k, n, path + "[" + std::to_string(i) + "]", &x->items[i], &y->items[i]);
}

void RollbackStateDiff::CompareObjects(int32_t k, const char* n, const std::string& path, const RValue* a,
                                       const RValue* b)
{
    KZObjectBase *x = a->obj, *y = b->obj;
    if (!x && !y) return;
    if (!x || !y) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s ojbs: %d %d\n", k, n, path.c_str(), int32_t(Identity(x)),
                        int32_t(Identity(y)));
        return;
    }
    // Checked before the switch because the curve comparisons cast both sides to the type that the
    // first object's kind names.
    if (x->objectKind != y->objectKind) {
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s kind: %u %u\n", k, n, path.c_str(), uint32_t(x->objectKind),
                        uint32_t(y->objectKind));
        return;
    }
    switch (x->objectKind) {
    case OBJECT_KIND_METHOD: {
        // The bound selves are temporaries: they stay out of the visited set by being compared as
        // members of a fresh pair of records each time.
        RValue selfA, selfB;
        // The built-in is called directly with the method value as its single argument. The
        // const_cast is there because it takes its arguments as non-const.
        F_method_get_self(selfA, nullptr, nullptr, 1, const_cast<RValue*>(a));
        F_method_get_self(selfB, nullptr, nullptr, 1, const_cast<RValue*>(b));
        CompareValues(k, n, path, &selfA, &selfB);
        // Both records end with this block and a later method can get the same stack addresses. An
        // entry left behind would make that method's self look already visited.
        m_visited.erase(&selfA);
        m_visited.erase(&selfB);
        break;
    }
    case OBJECT_KIND_ANIMCURVE:
        CompareCurves(k, n, path, x, y);
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        CompareCurveChannels(k, n, path, x, y);
        break;
    case OBJECT_KIND_ANIMCURVE_POINT:
        CompareCurvePoints(k, n, path, x, y);
        break;
    default:
        break;
    }
    // Runs after the switch for each kind, so methods and curves have their own variables compared
    // as well, and a plain struct has only this step.
    if (x->varMap && y->varMap)
        CompareVarMaps(k, n, path + ".varMap", x, y);
    else if (x->varMap || y->varMap)
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", k, n, path.c_str(), Identity(x->varMap),
                        Identity(y->varMap));
}

// Name, channel count and data flag are printed under the same path label. Channels are handed
// straight to CompareCurveChannels, so this route neither uses the visited set nor compares the
// channels' variable maps.
void RollbackStateDiff::CompareCurves(int32_t k, const char* n, const std::string& path, KZObjectBase* a,
                                      KZObjectBase* b)
{
    auto* x = static_cast<CAnimCurve*>(a);
    auto* y = static_cast<CAnimCurve*>(b);
    const char* label = path.c_str();
    CompareStrings(k, n, label, x->name ? x->name : "", y->name ? y->name : "");
    CompareInts(k, n, label, x->channelCount, y->channelCount);
    CompareInts(k, n, label, x->fromData ? 1 : 0, y->fromData ? 1 : 0);
    // The differing count was printed just above; without this return the loop could index past
    // the shorter channel array.
    if (x->channelCount != y->channelCount) return;
    for (int32_t i = 0; i < x->channelCount; ++i)
        if (x->channels[i] && y->channels[i])
            CompareCurveChannels(k, n, path + ".channels[" + std::to_string(i) + "]", x->channels[i], y->channels[i]);
}

// Works like the curve comparison one level down, reached from a curve or directly from a channel
// object. A point that is null on either side is skipped without a line.
void RollbackStateDiff::CompareCurveChannels(int32_t k, const char* n, const std::string& path, KZObjectBase* a,
                                             KZObjectBase* b)
{
    auto* x = static_cast<CAnimCurveChannel*>(a);
    auto* y = static_cast<CAnimCurveChannel*>(b);
    const char* label = path.c_str();
    CompareStrings(k, n, label, x->name ? x->name : "", y->name ? y->name : "");
    CompareInts(k, n, label, x->type, y->type);
    CompareInts(k, n, label, x->iterations, y->iterations);
    CompareInts(k, n, label, x->pointCount, y->pointCount);
    if (x->pointCount != y->pointCount) return;
    for (int32_t i = 0; i < x->pointCount; ++i)
        if (x->points[i] && y->points[i])
            CompareCurvePoints(k, n, path + ".points[" + std::to_string(i) + "]", x->points[i], y->points[i]);
}

void RollbackStateDiff::CompareCurvePoints(int32_t k, const char* n, const std::string& path, KZObjectBase* a,
                                           KZObjectBase* b)
{
    auto* x = static_cast<CCurvePoint*>(a);
    auto* y = static_cast<CCurvePoint*>(b);
    // The six numbers are printed under the point's path alone, so the order here is the order of
    // the lines.
    const float fx[] = {x->posx, x->value, x->inHandleX, x->inHandleY, x->outHandleX, x->outHandleY};
    const float fy[] = {y->posx, y->value, y->inHandleX, y->inHandleY, y->outHandleX, y->outHandleY};
    for (int i = 0; i < 6; ++i) CompareFloats(k, n, path.c_str(), fx[i], fy[i]);
}

// Both strings must be non-null. The callers pass an empty string for a missing one, so a missing
// name and an empty name count as equal.
void RollbackStateDiff::CompareStrings(int32_t k, const char* n, const char* label, const char* a, const char* b)
{
    if (std::strcmp(a, b) != 0) KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s: %s %s\n", k, n, label, a, b);
}

void RollbackStateDiff::CompareInts(int32_t k, const char* n, const char* label, int32_t a, int32_t b)
{
    if (a != b) KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s: %d %d\n", k, n, label, a, b);
}

void RollbackStateDiff::CompareFloats(int32_t k, const char* n, const char* label, float a, float b)
{
    if (a != b || std::isnan(a) || std::isnan(b))
        KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s: %f %f\n", k, n, label, double(a), double(b));
}

// Words print as unsigned, so a signed -1 appears as 18446744073709551615.
void RollbackStateDiff::CompareWords(int32_t k, const char* n, const char* label, uint64_t a, uint64_t b)
{
    if (a != b) KZ_DEBUG_PRINTF("Instance %d (%s) diff in %s: %" PRIu64 " %" PRIu64 "\n", k, n, label, a, b);
}
