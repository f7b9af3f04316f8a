// Script properties of keyframes and keyframe data (keys).
//
// A keyframe's channel map and a store's keyframe list only ever hold objects of their own key
// class: playback reads a key through the class its track expects, so a key of another class in a
// channel map (a graphic key read as a real key, a real key read as a message) would be read
// through the wrong layout. The `channels` write refuses such keys before anything changes.
#include "runner/gc/WriteBarrier.h"
#include "runner/value/RealCast.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequencePropertyRoutines.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include <algorithm>
#include <vector>

using namespace seqprop;

namespace {
// Property routines receive self as a CInstance*, whatever the object really is, so the pointer is
// reinterpreted as the key type the property belongs to. Nothing is checked here: a routine is
// only correct on objects of the row it is registered for, and a wrong T would read and write
// fields at the wrong offsets.
template <class T> T* KeysSelf(CInstance* self) { return reinterpret_cast<T*>(self); }

// Setters get the new value in args[0] and the element index in args[1], while getters have their
// index in args[0], hence the different slot. The null test must come first because IndexArg is
// given the same pointer. On false a setter has to leave before it touches its object.
bool SetArgs(const RValue* args) { return args && WholeOnly(IndexArg(args, 1)); }

// The keys of a keyframe's channel map ordered by channel, lowest first; equal channels keep their
// map order.
std::vector<KZObjectBase*> SortedChannels(const KeyframeBase* k)
{
    std::vector<CTrackKeyBase*> keys;
    if (k->channels) {
        // Walks the map's slots up to its capacity, so empty ones are met as well. A slot counts
        // only with a nonzero hash and a key, which keeps null pointers away from the comparator
        // below.
        for (int32_t i = 0; i < k->channels->capacity; ++i)
            if (k->channels->entries[i].hash && k->channels->entries[i].value)
                keys.push_back(k->channels->entries[i].value);
    }
    // Slot order follows the map's layout, so the sort is what gives scripts a predictable list.
    // Element i is the i-th key in channel order, not the key of channel i: with keys on channels
    // 0 and 5 only, element 1 is the key of channel 5.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CTrackKeyBase* a, const CTrackKeyBase* b) { return a->channel < b->channel; });
    // Converted pointer by pointer, because a vector of derived pointers is not a vector of base
    // pointers, and ReadList is handed the base type.
    return std::vector<KZObjectBase*>(keys.begin(), keys.end());
}

// Drops both ways a key can name a curve, the table index and the embedded object, so that a
// constant just written does not stand beside a curve. The real value and colour setters call it
// after storing. Only the references go; no curve is freed here.
void ClearCurve(CCurveTrackKey* key)
{
    key->curveIndex = -1;
    key->hasEmbeddedCurve = 0;
    key->embeddedCurve = nullptr;
}

// Truncates and then keeps the low 8 bits, so components outside 0 .. 1 wrap instead of being
// clamped: 1.0 gives 255, 0.5 gives 127 (from 127.5), and 2.0 gives 510 & 0xFF = 254.
uint32_t Byte(double component) { return uint32_t(Real_TruncToInt64(component * 255.0)) & 0xFFu; }
} // namespace

// ---- keyframes ---------------------------------------------------------------------------------

#define KZ_KEY_GET(cls, prop, type, expr)                                                                    \
    void cls##_Get##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                 \
    {                                                                                                        \
        if (!WholeOnly(IndexArg(args, 0))) return;                                                           \
        auto* o = KeysSelf<type>(self);                                                                          \
        SetReal(result, double(expr));                                                                       \
    }
// The statement passed in relies on two names made here: o, the key as the given type, and v, the
// new value. It runs only once SetArgs has accepted the arguments, so it needs no null test of its
// own.
#define KZ_KEY_SET(cls, prop, type, stmt)                                                                    \
    void cls##_Set##prop(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)                        \
    {                                                                                                        \
        if (!SetArgs(args)) return;                                                                          \
        auto* o = KeysSelf<type>(self);                                                                          \
        const RValue* v = &args[0];                                                                          \
        stmt;                                                                                                \
    }
// A getter and setter pair for a plain integer field. The getter hands scripts a real, which holds
// any int32 exactly. The setter stores what RValue_ToInt32 yields without a range or existence
// test, so an index that names no asset is kept as given.
#define KZ_KEY_INT(prop, type, field)                                                                        \
    KZ_KEY_GET(KeyProp, prop, type, o->field)                                                                \
    KZ_KEY_SET(KeyProp, prop, type, o->field = RValue_ToInt32(v))

// Frame and length are stored as floats although scripts work with doubles, so a value can read
// back rounded: 0.1 returns as about 0.100000001, and whole numbers are exact only up to 16777216.
// The two flags read as 1 or 0.
KZ_KEY_GET(KeyframeProp, Frame, KeyframeBase, o->frame)
KZ_KEY_SET(KeyframeProp, Frame, KeyframeBase, o->frame = float(RValue_AsReal(v)))
KZ_KEY_GET(KeyframeProp, Length, KeyframeBase, o->length)
KZ_KEY_SET(KeyframeProp, Length, KeyframeBase, o->length = float(RValue_AsReal(v)))
KZ_KEY_GET(KeyframeProp, Stretch, KeyframeBase, o->stretch ? 1 : 0)
KZ_KEY_SET(KeyframeProp, Stretch, KeyframeBase, o->stretch = RValue_ToBool(v))
KZ_KEY_GET(KeyframeProp, Disabled, KeyframeBase, o->disabled ? 1 : 0)
KZ_KEY_SET(KeyframeProp, Disabled, KeyframeBase, o->disabled = RValue_ToBool(v))

void KeyframeProp_GetChannels(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The sorted list is a temporary built for this read, and ReadList serves the whole array or
    // one element from it. Changing the returned array therefore leaves the keyframe's map alone;
    // a script has to assign the array back.
    std::vector<KZObjectBase*> keys = SortedChannels(KeysSelf<KeyframeBase>(self));
    ReadList(result, keys.data(), int32_t(keys.size()), IndexArg(args, 0));
}

// Replaces the whole channel map in two passes: each entry is checked and gathered first, and only
// then is a new map built and swapped in. If entry 3 is bad, the old map stays complete even
// though entries 0 to 2 were fine. A value that is not an array is ignored without an error.
void KeyframeProp_SetChannels(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    if (IndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the channels property");
        return;
    }
    auto* k = KeysSelf<KeyframeBase>(self);
    const RValue& value = args[0];
    if (value.Kind() != VALUE_ARRAY || !value.arr) return;
    const ScriptArray* a = value.arr;
    // An empty array may come without item storage, so null items are an error only when the
    // length promises entries.
    if (a->length > 0 && !a->items) {
        VM_Error("Invalid array passed to channels property");
        return;
    }
    std::vector<CTrackKeyBase*> keys;
    for (int32_t i = 0; i < a->length; ++i) {
        const RValue& e = a->items[i];
        // Anything but an object becomes null here, so the one test below refuses numbers, strings
        // and objects of another kind alike. The kind must be known before the cast to
        // CTrackKeyBase, since keyClass is read through that type.
        KZObjectBase* o = e.Kind() == VALUE_OBJECT ? e.obj : nullptr;
        if (!o || o->objectKind != OBJECT_KIND_TRACK_KEY) {
            VM_Error("Entry %d in array passed to channels property is not an keyframe channel", i);
            return;
        }
        auto* key = static_cast<CTrackKeyBase*>(o);
        if (key->keyClass != k->keyClass) {
            VM_Error("Entry %d in array passed to channels property is a keyframe channel of another kind", i);
            return;
        }
        keys.push_back(key);
    }
    // Keys are filed under their own channel field, not under their position in the array: keys of
    // channels 3 and 1 passed in that order read back as 1, 3. An empty array still installs a
    // map, one without keys.
    auto* map = new KeyChannelMap(k->channels ? k->channels->capacity : 1);
    for (CTrackKeyBase* key : keys) map->Insert(key->channel, key);
    k->SetChannels(map); // frees the old map (not its keys) and runs the write barriers
}

// ---- keyframe data -----------------------------------------------------------------------------

KZ_KEY_INT(Channel, CTrackKeyBase, channel)
KZ_KEY_INT(SpriteIndex, CGraphicTrackKey, spriteIndex)
KZ_KEY_INT(ObjectIndex, CInstanceTrackKey, objectIndex)
KZ_KEY_INT(ParticleSystemIndex, CParticleTrackKey, particleSystemIndex)
KZ_KEY_INT(ImageIndex, CSpriteFramesTrackKey, imageIndex)
KZ_KEY_INT(SoundIndex, CAudioTrackKey, soundIndex)
KZ_KEY_INT(EmitterIndex, CAudioTrackKey, emitterIndex)
KZ_KEY_INT(PlaybackMode, CAudioTrackKey, playbackMode)
KZ_KEY_INT(FontIndex, CTextTrackKey, fontIndex)
KZ_KEY_GET(KeyProp, BoolValue, CBoolTrackKey, o->value ? 1 : 0)
KZ_KEY_SET(KeyProp, BoolValue, CBoolTrackKey, o->value = RValue_ToBool(v))
KZ_KEY_GET(KeyProp, Wrap, CTextTrackKey, o->wrap ? 1 : 0)
KZ_KEY_SET(KeyProp, Wrap, CTextTrackKey, o->wrap = RValue_ToBool(v))
// The alignment word: horizontal in bits 0-7, vertical from bit 8.
KZ_KEY_SET(KeyProp, AlignmentV, CTextTrackKey,
           o->alignment = int32_t((uint32_t(RValue_ToInt32(v)) & 0xFFu) << 8 | (uint32_t(o->alignment) & 0xFFu)))
KZ_KEY_SET(KeyProp, AlignmentH, CTextTrackKey,
           o->alignment = int32_t((uint32_t(o->alignment) & ~0xFFu) | (uint32_t(RValue_ToInt32(v)) & 0xFFu)))
KZ_KEY_GET(KeyProp, RealValue, CCurveTrackKey, o->keyClass == KEY_CLASS_REAL ? static_cast<CRealTrackKey*>(o)->value
                                                                              : static_cast<CAudioEffectTrackKey*>(o)->value)
#undef KZ_KEY_INT

void KeyProp_SetRealValue(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!SetArgs(args)) return;
    // Cast only as far as the shared curve base, because the key class has to be read before it is
    // known which derived class holds the value.
    auto* key = KeysSelf<CCurveTrackKey>(self);
    float v = float(RValue_AsReal(&args[0]));
    // The value member belongs to the derived classes, so the class test picks the cast. A key of
    // any other class leaves here unchanged and keeps its curve.
    if (key->keyClass == KEY_CLASS_REAL) static_cast<CRealTrackKey*>(key)->value = v;
    else if (key->keyClass == KEY_CLASS_AUDIO_EFFECT) static_cast<CAudioEffectTrackKey*>(key)->value = v;
    else return;
    ClearCurve(key);
}

// Takes everything above the low byte: an alignment word of 0x0201 reads as 2 here and as 1
// through AlignmentH. The setter masks its input to 8 bits, so writing 258 (0x102) also reads back
// as 2.
void KeyProp_GetAlignmentV(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetInt32(result, KeysSelf<CTextTrackKey>(self)->alignment >> 8);
}

// The mask removes the vertical part, so the two halves can be read and written independently. The
// horizontal setter preserves all bits above the low byte, while the vertical one rebuilds the
// word from the new value and the old low byte.
void KeyProp_GetAlignmentH(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetInt32(result, KeysSelf<CTextTrackKey>(self)->alignment & 0xFF);
}

namespace {
// Shared by the string and text setters. The field is a reference to the key's own pointer, so the
// key ends up owning the new copy. The copy is made before the old text is freed, so the old
// buffer stays valid until its replacement exists.
void ReplaceText(char*& field, const RValue* args)
{
    char* text = String_Dup(KZGS(args, 0));
    KZ_FREE(field);
    field = text;
}
} // namespace

void KeyProp_GetStringValue(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetText(result, KeysSelf<CStringTrackKey>(self)->value);
}
// When SetArgs refuses, the old string is neither freed nor replaced. The stored text is a private
// copy, so later changes to the script's value do not reach the key.
void KeyProp_SetStringValue(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (SetArgs(args)) ReplaceText(KeysSelf<CStringTrackKey>(self)->value, args);
}
void KeyProp_GetText(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetText(result, KeysSelf<CTextTrackKey>(self)->text);
}
void KeyProp_SetText(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (SetArgs(args)) ReplaceText(KeysSelf<CTextTrackKey>(self)->text, args);
}

// The key stores a sequence number, not a pointer, so the lookup is repeated on each read and
// returns whatever sequence holds that number at that moment.
void KeyProp_GetSequence(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetObjectOr(result, SequenceManager::GetSequenceFromID(KeysSelf<CSequenceTrackKey>(self)->sequence));
}

// A sequence track key may name any sequence, its own included: every walk into nested sequences
// visits a sequence at most once per walk, so a key naming its own sequence shows nothing twice.
void KeyProp_SetSequence(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!SetArgs(args)) return;
    const RValue& v = args[0];
    CSequence* s = nullptr;
    if (v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == OBJECT_KIND_SEQUENCE) {
        // A destroyed sequence keeps the number of a slot that another sequence may hold by now.
        if (SequenceManager::ContainsSequence(v.obj)) s = static_cast<CSequence*>(v.obj);
    } else {
        // Any value that is not a sequence object is taken as a sequence number and looked up.
        s = SequenceManager::GetSequenceFromID(RValue_ToInt32(&v));
    }
    // A number without a sequence and a destroyed sequence object both arrive here as null. The
    // key has not been touched yet, so it keeps its previous sequence.
    if (!s) {
        VM_Error("Invalid sequence passed to sequence property of keyframe channel");
        return;
    }
    auto* key = KeysSelf<CSequenceTrackKey>(self);
    // Only the number goes into the key; the barrier is still given the object itself as the thing
    // the key now refers to.
    key->sequence = s->index;
    GC_WriteBarrier(key, s);
}

void KeyProp_GetEvents(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    auto* key = KeysSelf<CMessageEventKey>(self);
    int64_t index = IndexArg(args, 0);
    if (index == kArrayWholeValue) {
        RValue_Free(&result);
        Array_MakeValue(&result, GC_GetWriteContainer());
        // Filled from the last index down, so the first store already names the highest index: 2,
        // 1, 0 for three events. An event without text reads as an empty string, and the temporary
        // string is released after each store.
        for (int32_t i = key->eventCount - 1; i >= 0; --i) {
            RValue e;
            RValue_InitString(&e, key->events[i] ? key->events[i] : "");
            Array_StoreElement(&result, &e, nullptr, i);
            RValue_Free(&e);
        }
        return;
    }
    // The range test uses the full 64-bit index, so 4294967296 is refused rather than wrapping to
    // 0. The narrowing happens only for the message.
    if (index < 0 || index >= key->eventCount) {
        VM_Error("Trying to access entry %d in an array with %d elements", int32_t(index), key->eventCount);
        return;
    }
    SetText(result, key->events[index]);
}

// Replaces the whole event list with copies of the strings in an array. As with the channels,
// checking is finished before anything is freed, and a value that is not an array is ignored
// without an error.
void KeyProp_SetEvents(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    if (IndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the events property");
        return;
    }
    const RValue& value = args[0];
    if (value.Kind() != VALUE_ARRAY || !value.arr) return;
    const ScriptArray* a = value.arr;
    if (a->length > 0 && !a->items) {
        VM_Error("Invalid array passed to events property");
        return;
    }
    // A separate pass, because the old events are gone once the freeing below starts: for an array
    // of "a" and 5, entry 1 is reported and the key keeps its former list.
    for (int32_t i = 0; i < a->length; ++i) {
        if (!RValue_StringOrNull(&a->items[i])) {
            VM_Error("Entry %d in array passed to events property is not a string", i);
            return;
        }
    }
    auto* key = KeysSelf<CMessageEventKey>(self);
    // The key owns both the pointer array and each string in it. The strings go first, since their
    // pointers can no longer be read once the array is freed.
    if (key->events) {
        for (int32_t i = 0; i < key->eventCount; ++i) KZ_FREE(key->events[i]);
        KZ_FREE(key->events);
    }
    // An empty array allocates nothing, so the pointer has to be cleared here to leave the key
    // with null and a count of 0 instead of the freed block.
    key->events = nullptr;
    key->eventCount = a->length;
    if (a->length > 0) {
        key->events = static_cast<char**>(KZ_ALLOC(sizeof(char*) * size_t(a->length)));
        for (int32_t i = 0; i < a->length; ++i) key->events[i] = String_Dup(RValue_StringOrNull(&a->items[i]));
    }
}

// An embedded curve takes precedence over the table curve, and it counts only when both its flag
// and its pointer are set. That is why the setter clears both when it selects a table curve.
void KeyProp_GetCurve(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    auto* key = KeysSelf<CCurveTrackKey>(self);
    if (key->hasEmbeddedCurve && key->embeddedCurve) {
        SetObjectOr(result, key->embeddedCurve);
        return;
    }
    SetObjectOr(result, key->GetTableCurve());
}

// A curve object: a curve outside the table becomes the key's embedded curve, a table curve is
// named by index. A number or a curve reference selects the table curve of that index. Any other
// value keeps the key's table curve when it has one and is refused otherwise.
void KeyProp_SetCurve(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!SetArgs(args)) return;
    auto* key = KeysSelf<CCurveTrackKey>(self);
    const RValue& v = args[0];
    CAnimCurve* curve = nullptr;
    if (v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == OBJECT_KIND_ANIMCURVE) {
        curve = static_cast<CAnimCurve*>(v.obj);
        // Index -1 marks a curve that is not in the table. It has no number to store, so the key
        // must hold the object itself, and this path ends before the table checks below, which
        // would refuse a negative index.
        if (curve->index == -1) {
            key->curveIndex = -1;
            key->hasEmbeddedCurve = 1;
            key->SetEmbeddedCurve(curve);
            return;
        }
    } else if (v.Kind() == VALUE_REAL || v.Kind() == VALUE_INT32 || v.Kind() == VALUE_INT64 ||
               (v.Kind() == VALUE_REF && (v.v64 >> 32) == RValue_RefTypeFromName("animcurve"))) {
        // A reference carries its type in the upper 32 bits and the asset number in the lower 32,
        // so only the low half is looked up. A reference to another asset type does not get here;
        // it falls to the last branch.
        curve = AnimCurveManager::GetCurveFromID(v.Kind() == VALUE_REF ? int32_t(uint32_t(v.v64)) : RValue_ToInt32(&v));
    } else {
        curve = AnimCurveManager::GetCurveFromID(key->curveIndex);
    }
    if (!curve || curve->index < 0) {
        VM_Error("Invalid curve passed to curve property of keyframe channel");
        return;
    }
    // The embedded fields are cleared along with setting the index, since KeyProp_GetCurve would
    // otherwise go on returning the old embedded curve.
    key->curveIndex = curve->index;
    key->hasEmbeddedCurve = 0;
    key->embeddedCurve = nullptr;
    GC_WriteBarrier(key, curve);
}

// Colours read as alpha, red, green, blue in 0 .. 1; the stored word has red in the lowest byte and
// alpha in the top one.
void KeyProp_GetColour(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    uint32_t c = KeysSelf<CColorTrackKey>(self)->colour;
    // Reordered from the stored word to script order: 0xFF0000FF gives alpha 1, red 1, green 0,
    // blue 0. The same four values serve the whole read and the single element read.
    const double parts[4] = {double(c >> 24) / 255.0, double(c & 0xFF) / 255.0, double((c >> 8) & 0xFF) / 255.0,
                             double((c >> 16) & 0xFF) / 255.0};
    int64_t index = IndexArg(args, 0);
    if (index == kArrayWholeValue) {
        RValue_Free(&result);
        Array_MakeValue(&result, GC_GetWriteContainer());
        for (int32_t i = 3; i >= 0; --i) {
            RValue e;
            RValue_InitReal(&e, parts[i]);
            Array_StoreElement(&result, &e, nullptr, i);
        }
        return;
    }
    if (index < 0 || index > 3) {
        VM_Error("trying to access index %d from an array with 4 elements", int32_t(index));
        return;
    }
    SetReal(result, parts[index]);
}

void KeyProp_SetColour(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!SetArgs(args)) return;
    auto* key = KeysSelf<CColorTrackKey>(self);
    const RValue& v = args[0];
    uint32_t c;
    if (v.Kind() == VALUE_ARRAY) {
        const ScriptArray* a = ArrayOf(v, 4);
        if (!a) {
            VM_Error("Invalid array passed to color property");
            return;
        }
        // The inverse of the getter's split: the array 1, 0.5, 0, 0 becomes 0xFF00007F, with alpha
        // on top and red 127 in the lowest byte. Red therefore reads back as 127/255, about 0.498.
        c = Byte(RValue_ToReal(&a->items[0])) << 24 | Byte(RValue_ToReal(&a->items[1])) |
            Byte(RValue_ToReal(&a->items[2])) << 8 | Byte(RValue_ToReal(&a->items[3])) << 16;
    } else {
        // A number is stored unchanged and so is read in the layout of the stored word: 255 is
        // full red with alpha 0.
        c = uint32_t(RValue_ToInt32(&v));
    }
    key->colour = c;
    // Reached only after a valid colour was stored, so a refused array leaves the key's curve in
    // place.
    ClearCurve(key);
}
#undef KZ_KEY_GET
#undef KZ_KEY_SET
