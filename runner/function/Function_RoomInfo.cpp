// room_get_info: a room definition as a plain struct of nested structs and arrays, read from the
// stored room (its template), never from the live state of the room being run.
#include "runner/function/Function_Room.h"

#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/CodeRecord.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ScriptArray.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/layer/Layer.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Passed with every member added in this file, so all the info structs are built with the same
// setting.
constexpr uint32_t kRoomInfoMember = 7;
// These tags form the upper 32 bits of a reference and the index the lower 32; Ref joins them.
constexpr int64_t kRefTagInstanceId = 0x4000001;
constexpr int64_t kRoomInfoRefTagSpriteAsset = 0x1000001;
constexpr int64_t kRefTagFontAsset = 0x1000006;
constexpr int64_t kRefTagShaderAsset = 0x1000008;
constexpr int64_t kRefTagSequenceAsset = 0x1000009;
constexpr int64_t kRefTagTileSetAsset = 0x100000D;
constexpr int64_t kRefTagParticleSystem = 0x4000004;
// Cells of one tilemap that the struct will hold at most (a corrupt size must not exhaust memory).
constexpr int64_t kMaxInfoCells = int64_t(1) << 26;

// The index passes through uint32_t so that a negative one cannot spread its sign bits over the
// tag. Tag 0x1000001 with index 5 gives 0x0100000100000005; with index -1 the low half is
// 0xFFFFFFFF and the tag is still intact.
int64_t Ref(int64_t tag, int32_t index) { return int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index))); }

void AddObject(KZObjectBase* into, const char* name, KZObjectBase* member)
{
    RValue v;
    RValue_InitObject(&v, member);
    into->AddValue(name, &v, kRoomInfoMember);
}

// An array value of the structs in order, stored under name.
void AddStructArray(KZObjectBase* into, const char* name, const std::vector<KZObjectBase*>& items)
{
    RValue array;
    Array_MakeValue(&array, nullptr);
    // Stores from the last index down, so the first store already reaches the final length and the
    // rest fall inside it. The test comes before the decrement, which keeps the unsigned counter
    // from being used after it wraps on an empty list; three items are stored at 2, 1, 0.
    for (size_t i = items.size(); i-- > 0;) {
        RValue v;
        RValue_InitObject(&v, items[i]);
        Array_StoreElement(&array, &v, nullptr, int32_t(i));
    }
    into->AddValue(name, &array, kRoomInfoMember);
    RValue_Free(&array);
}

// The integer is stored as a real. A double holds each 32-bit integer exactly, so nothing is lost.
void AddInt(KZObjectBase* s, const char* name, int32_t v) { s->AddReal(name, double(v), kRoomInfoMember); }
void AddReal(KZObjectBase* s, const char* name, double v) { s->AddReal(name, v, kRoomInfoMember); }
void AddBool(KZObjectBase* s, const char* name, bool v) { s->AddBool(name, v ? 1 : 0, kRoomInfoMember); }

// The function number a layer's script or effect slot names: a method's own index, a number or a
// script reference as it is stored (a script reference already holds the function number, 100000
// and up for scripts); -1 when the slot holds nothing callable.
int32_t CallableIndex(const RValue& v)
{
    if (v.Kind() == VALUE_OBJECT) return Method_GetIndex(&v);
    if (v.Kind() == VALUE_REF) {
        // The low half is the index and the high half the tag. A reference with the script tag and
        // 100003 in its low half gives 100003, while a reference to some other kind of asset gives
        // -1 whatever its index.
        const int32_t i = int32_t(uint32_t(uint64_t(v.v64)));
        return (v.v64 >> 32) == kRefTagScript && i >= 0 ? i : -1;
    }
    if (v.Kind() == VALUE_REAL || v.Kind() == VALUE_INT32 || v.Kind() == VALUE_INT64) {
        // Negative numbers all become -1, so -5 reads as "nothing callable", while 0 is kept as
        // function number 0.
        const int32_t i = KZGI32(&v, 0);
        return i >= 0 ? i : -1;
    }
    return -1;
}

// Moves a code-table index into the script range of function numbers: index 12 becomes
// kFunctionIndexScript + 12. A negative index gives -1 instead of a number just below that range.
int32_t CodeNumber(int32_t codeIndex) { return codeIndex >= 0 ? kFunctionIndexScript + codeIndex : -1; }
// A stored instance record holds a code-table handle for each of its codes; a record loaded without
// a code still holds a handle, to an empty slot, and reports none.
int32_t RecordCodeNumber(int32_t handle) { return Code_Get(handle) ? CodeNumber(handle) : -1; }

// Describes one view slot, empty or not. The "object" member packs a tag even when nothing is
// followed: a follow of -1 is below 100000, so it carries the object tag over a low half of
// 0xFFFFFFFF and the whole value is not -1.
KZObjectBase* ViewInfo(const RoomView* view)
{
    // A default-constructed view stands in for an empty slot, so its struct has the same members
    // as a real view's.
    static const RoomView kNone;
    const RoomView& v = view ? *view : kNone;
    KZObjectBase* s = Struct_NewPlain();
    AddBool(s, "visible", v.visible);
    AddReal(s, "xview", v.viewX);
    AddReal(s, "yview", v.viewY);
    AddReal(s, "wview", v.viewW);
    AddReal(s, "hview", v.viewH);
    AddInt(s, "xport", v.portX);
    AddInt(s, "yport", v.portY);
    AddInt(s, "wport", v.portW);
    AddInt(s, "hport", v.portH);
    AddInt(s, "hborder", v.borderH);
    AddInt(s, "vborder", v.borderV);
    AddInt(s, "hspeed", v.speedH);
    AddInt(s, "vspeed", v.speedV);
    // A plain 64-bit integer, not a reference: an object index below 100000, else an instance id.
    s->AddInt64("object", Ref(v.follow < 100000 ? kRefTagObject : kRefTagInstanceId, v.follow), kRoomInfoMember);
    AddInt(s, "cameraID", v.cameraId);
    return s;
}

// Expects a non-null info, which LayerInfo checks first. Each parameter becomes a struct with its
// name and an array of its values, even when it has just one value.
void AddEffectInfo(KZObjectBase* into, const LayerEffectInfo* info)
{
    KZObjectBase* s = Struct_NewPlain();
    s->AddString("name", info->type ? info->type : "", kRoomInfoMember);
    AddBool(s, "singleLayerOnly", info->singleLayerOnly);
    std::vector<KZObjectBase*> params;
    for (int32_t p = 0; p < info->paramCount; ++p) {
        const LayerEffectParam& param = info->params[p];
        KZObjectBase* ps = Struct_NewPlain();
        ps->AddString("name", param.name ? param.name : "", kRoomInfoMember);
        RValue values;
        Array_MakeValue(&values, nullptr);
        // Runs downwards like AddStructArray; a count of zero or less leaves the array empty.
        for (int32_t k = param.count; k-- > 0;) {
            RValue v;
            // The values pointer is untyped and kind alone says how to step through it: 1 floats,
            // 2 32-bit integers, 3 single bytes read as booleans, 4 pointers to text. A new kind
            // needs its own case here with the matching element type, or the index k would land on
            // the wrong bytes.
            switch (param.kind) {
            case 1: RValue_SetReal(&v, double(static_cast<const float*>(param.values)[k])); break;
            case 2: RValue_InitInt32(&v, static_cast<const int32_t*>(param.values)[k]); v.kind = VALUE_INT32; break;
            case 3: RValue_SetBool(&v, static_cast<const uint8_t*>(param.values)[k] != 0); break;
            case 4: {
                const char* text = static_cast<char* const*>(param.values)[k];
                RValue_SetString(&v, text ? text : "");
                break;
            }
            // An unknown kind yields zeros without touching the values, so the array still has
            // count elements.
            default: RValue_SetReal(&v, 0.0); break;
            }
            Array_StoreElement(&values, &v, nullptr, k);
            RValue_Free(&v);
        }
        ps->AddValue("values", &values, kRoomInfoMember);
        RValue_Free(&values);
        params.push_back(ps);
    }
    AddStructArray(s, "effectParams", params);
    AddObject(into, "effectInfo", s);
}

// The cells of a stored tilemap: its own cells, or the run-length packed cells of the data file
// unpacked without reading past the file or writing past width x height.
void AddTiles(KZObjectBase* into, const CLayerTilemapElement* t)
{
    // Multiplied in 64 bits because the product of two 32-bit sizes can overflow: 65536 x 65536 is
    // 2^32, which 32 bits would cut to 0. A negative width or height counts as 0 and so gives no
    // cells.
    const int64_t cells = int64_t(t->width > 0 ? t->width : 0) * int64_t(t->height > 0 ? t->height : 0);
    std::vector<uint32_t> unpacked;
    const uint32_t* source = t->tiles;
    // Cells the element does not own are still packed and must be expanded first; owned ones are
    // already one value per cell and are read directly. The limit is tested before the allocation:
    // 2^26 cells, such as 8192 x 8192, take 256 MiB at four bytes each.
    if (cells > 0 && cells <= kMaxInfoCells && t->tiles && !t->ownsTiles) {
        // Filled with zeros first, so a cell the unpacking leaves unwritten reads as 0.
        unpacked.assign(size_t(cells), 0);
        Tilemap_UnpackCells(t->tiles, unpacked.data(), int32_t(cells));
        // Points into the vector, which is declared at function level so that it outlives the copy
        // loop below.
        source = unpacked.data();
    }
    RValue array;
    Array_MakeValue(&array, nullptr);
    // Without cells to read, or above the limit, "tiles" is still added but as an empty array,
    // though "width" and "height" show the stored size. The limit also keeps the index within
    // int32_t.
    if (cells <= kMaxInfoCells && source) {
        for (int64_t i = cells; i-- > 0;) {
            RValue v;
            // Widened from unsigned, so a cell with its top bit set stays positive: 0x80000000
            // reads as 2147483648.
            RValue_InitInt64(&v, int64_t(source[i]));
            Array_StoreElement(&array, &v, nullptr, int32_t(i));
        }
    }
    into->AddValue("tiles", &array, kRoomInfoMember);
    RValue_Free(&array);
}

// Builds the members common to all elements, then those of the element's type. Each case casts to
// the class its type value stands for without a further check, so type and class must agree; a new
// element type needs both its constant and a case here.
KZObjectBase* ElementInfo(const CLayerElementBase* e, bool tilemapData)
{
    KZObjectBase* s = Struct_NewPlain();
    // A nameless element has no "name" member at all, unlike a layer, which gets an empty string,
    // so scripts must test for it.
    if (e->name) s->AddString("name", e->name, kRoomInfoMember);
    AddInt(s, "id", e->id);
    AddInt(s, "type", e->type);
    switch (e->type) {
    case kLayerElementBackground: {
        // Used when the element has no background, so that the members below exist with their
        // default values.
        static const LayerBackground kNone;
        const auto* el = static_cast<const CLayerBackgroundElement*>(e);
        const LayerBackground& b = el->background ? *el->background : kNone;
        AddBool(s, "visible", b.visible);
        s->AddRef("sprite_index", Ref(kRoomInfoRefTagSpriteAsset, b.sprite_index), kRoomInfoMember);
        AddBool(s, "htiled", b.htiled);
        AddBool(s, "vtiled", b.vtiled);
        AddReal(s, "xscale", b.xscale);
        AddReal(s, "yscale", b.yscale);
        AddBool(s, "stretch", b.stretch);
        AddInt(s, "blendColour", b.blendColour);
        AddReal(s, "blendAlpha", b.blendAlpha);
        AddReal(s, "image_index", b.image_index);
        AddReal(s, "image_speed", b.image_speed);
        AddInt(s, "speed_type", b.speed_type);
        break;
    }
    case kLayerElementInstance:
        // Only the reference is given. It is built with the same tag as "id" in InstanceInfo, so a
        // script can compare the two to find the instance's entry in "instances".
        s->AddRef("inst_id", Ref(kRefTagInstanceId, static_cast<const CLayerInstanceElement*>(e)->inst_id), kRoomInfoMember);
        break;
    case kLayerElementSprite: {
        const auto* el = static_cast<const CLayerSpriteElement*>(e);
        s->AddRef("sprite_index", Ref(kRoomInfoRefTagSpriteAsset, el->sprite_index), kRoomInfoMember);
        AddReal(s, "image_index", el->image_index);
        AddReal(s, "image_speed", el->image_speed);
        AddInt(s, "speed_type", el->speed_type);
        AddReal(s, "image_xscale", el->image_xscale);
        AddReal(s, "image_yscale", el->image_yscale);
        AddReal(s, "image_angle", el->image_angle);
        AddInt(s, "image_blend", el->image_blend);
        AddReal(s, "image_alpha", el->image_alpha);
        AddReal(s, "x", el->x);
        AddReal(s, "y", el->y);
        break;
    }
    case kLayerElementTilemap: {
        const auto* el = static_cast<const CLayerTilemapElement*>(e);
        AddReal(s, "x", el->x);
        AddReal(s, "y", el->y);
        AddInt(s, "width", el->width);
        AddInt(s, "height", el->height);
        AddInt(s, "data_mask", int32_t(el->data_mask));
        s->AddRef("tileset_index", Ref(kRefTagTileSetAsset, el->tileset_index), kRoomInfoMember);
        // The size and tile set are given either way; only the cell array, which can be large,
        // depends on the flag.
        if (tilemapData) AddTiles(s, el);
        break;
    }
    case kLayerElementParticle: {
        const auto* el = static_cast<const CLayerParticleElement*>(e);
        AddReal(s, "x", el->x);
        AddReal(s, "y", el->y);
        s->AddRef("ps", Ref(kRefTagParticleSystem, el->ps), kRoomInfoMember);
        AddReal(s, "xscale", el->xscale);
        AddReal(s, "yscale", el->yscale);
        AddReal(s, "angle", el->angle);
        AddInt(s, "blend", el->blend);
        AddReal(s, "alpha", el->alpha);
        break;
    }
    case kLayerElementTile: {
        const auto* el = static_cast<const CLayerTileElement*>(e);
        AddBool(s, "visible", el->visible);
        s->AddRef("sprite_index", Ref(kRoomInfoRefTagSpriteAsset, el->sprite_index), kRoomInfoMember);
        AddReal(s, "x", el->x);
        AddReal(s, "y", el->y);
        AddInt(s, "width", el->width);
        AddInt(s, "height", el->height);
        AddReal(s, "image_xscale", el->image_xscale);
        AddReal(s, "image_yscale", el->image_yscale);
        AddReal(s, "image_angle", el->image_angle);
        AddInt(s, "image_blend", el->image_blend);
        AddInt(s, "image_alpha", int32_t(el->image_alpha));
        AddInt(s, "xo", el->xo);
        AddInt(s, "yo", el->yo);
        break;
    }
    case kLayerElementSequence: {
        const auto* el = static_cast<const CLayerSequenceElement*>(e);
        s->AddRef("seq_id", Ref(kRefTagSequenceAsset, el->seq_id), kRoomInfoMember);
        AddReal(s, "image_speed", el->image_speed);
        AddInt(s, "speedType", el->speedType);
        AddReal(s, "image_xscale", el->image_xscale);
        AddReal(s, "image_yscale", el->image_yscale);
        AddReal(s, "image_angle", el->image_angle);
        AddInt(s, "image_blend", el->image_blend);
        AddInt(s, "image_alpha", int32_t(el->image_alpha));
        AddInt(s, "x", int32_t(el->x));
        AddInt(s, "y", int32_t(el->y));
        AddInt(s, "head_position", int32_t(el->head_position));
        break;
    }
    case kLayerElementText: {
        const auto* el = static_cast<const CLayerTextElement*>(e);
        AddReal(s, "x", el->x);
        AddReal(s, "y", el->y);
        s->AddRef("font_index", Ref(kRefTagFontAsset, el->font_index), kRoomInfoMember);
        AddReal(s, "xscale", el->xscale);
        AddReal(s, "yscale", el->yscale);
        AddReal(s, "angle", el->angle);
        AddInt(s, "blend", el->blend);
        AddReal(s, "alpha", el->alpha);
        AddReal(s, "xorigin", el->xorigin);
        AddReal(s, "yorigin", el->yorigin);
        s->AddString("text", el->text ? el->text : "", kRoomInfoMember);
        // One integer packs both alignments, horizontal in the lowest byte and vertical in the
        // next: 0x0201 gives h_align 1 and v_align 2. Higher bits are dropped.
        AddInt(s, "h_align", int32_t(el->alignment & 0xFF));
        AddInt(s, "v_align", int32_t((el->alignment >> 8) & 0xFF));
        AddReal(s, "char_spacing", el->char_spacing);
        AddReal(s, "line_spacing", el->line_spacing);
        AddReal(s, "frame_width", el->frame_width);
        AddReal(s, "frame_height", el->frame_height);
        AddBool(s, "wrap", el->wrap);
        break;
    }
    default: break;  // a legacy tile list has nothing further
    }
    return s;
}

// Describes one layer. The tilemapData flag is only passed on to the elements, so it has no effect
// when elements is false.
KZObjectBase* LayerInfo(const CLayer* l, bool elements, bool tilemapData)
{
    KZObjectBase* s = Struct_NewPlain();
    AddInt(s, "id", l->id);
    s->AddString("name", l->name ? l->name : "", kRoomInfoMember);
    AddInt(s, "depth", l->depth);
    AddReal(s, "xoffset", l->xoffset);
    AddReal(s, "yoffset", l->yoffset);
    AddReal(s, "hspeed", l->hspeed);
    AddReal(s, "vspeed", l->vspeed);
    AddBool(s, "visible", l->visible);
    // These three slots hold script values of varying kinds, so they go through CallableIndex and
    // read -1 when nothing callable is set.
    AddInt(s, "beginScript", CallableIndex(l->beginScript));
    AddInt(s, "endScript", CallableIndex(l->endScript));
    AddInt(s, "effect", CallableIndex(l->effect));
    AddBool(s, "effectEnabled", l->effectEnabled);
    AddBool(s, "effectToBeEnabled", l->effectToBeEnabled);
    s->AddRef("shaderID", Ref(kRefTagShaderAsset, l->shaderID), kRoomInfoMember);
    // The member is left out for a layer without an effect description, so scripts must test that
    // it exists.
    if (l->effectInfo) AddEffectInfo(s, l->effectInfo);
    if (elements) {
        std::vector<KZObjectBase*> items;
        // Follows the linked list from its head, so the array keeps the layer's own element order.
        for (const CLayerElementBase* e = l->elements.first; e; e = e->next) items.push_back(ElementInfo(e, tilemapData));
        AddStructArray(s, "elements", items);
    }
    return s;
}

KZObjectBase* InstanceInfo(const RoomInstanceRecord& r)
{
    KZObjectBase* s = Struct_NewPlain();
    AddInt(s, "x", r.x);
    AddInt(s, "y", r.y);
    // Despite the member's name this is the object's name as text, not its number or a reference.
    s->AddString("object_index", Object_GetName(r.objectIndex), kRoomInfoMember);
    // Both codes are handles whose slot may be empty, hence RecordCodeNumber and not CodeNumber,
    // which looks only at the sign.
    AddInt(s, "creation_code", RecordCodeNumber(r.creationCode));
    AddInt(s, "pre_creation_code", RecordCodeNumber(r.preCreateCode));
    AddReal(s, "xscale", r.xscale);
    AddReal(s, "yscale", r.yscale);
    AddReal(s, "image_speed", r.imageSpeed);
    AddInt(s, "image_index", r.imageIndex);
    AddInt(s, "colour", int32_t(r.colour));
    AddReal(s, "angle", r.angle);
    s->AddRef("id", Ref(kRefTagInstanceId, r.id), kRoomInfoMember);
    return s;
}

} // namespace

void F_room_get_info(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CRoom* room = Room_GetByIndex(KZGRef(args, 0, kRefTagRoom, Room_GetCount()));
    if (!room) {
        // Without a room the answer is an unset value and not an empty struct; the optional
        // arguments are not read.
        RValue_Free(&result);
        RValue_InitUnset(&result);
        return;
    }
    // Each optional part is included unless its argument is present and false. The argc test comes
    // first and stops the evaluation, so arguments that were not passed are never read. With only
    // a room and false, views are left out and all other parts are included.
    const bool views = argc < 2 || KZGB(args, 1);
    const bool instances = argc < 3 || KZGB(args, 2);
    const bool layers = argc < 4 || KZGB(args, 3);
    const bool elements = argc < 5 || KZGB(args, 4);
    const bool tilemapData = argc < 6 || KZGB(args, 5);

    KZObjectBase* s = Struct_NewPlain();
    // The old result is released before it is overwritten. It then refers to the new struct, and
    // the members added through s from here on appear in it.
    RValue_Free(&result);
    RValue_InitObject(&result, s);
    AddInt(s, "width", room->width);
    AddInt(s, "height", room->height);
    AddBool(s, "persistent", room->persistent);
    // The room holds a pointer to its code, so null means none; the table index is taken from the
    // record itself.
    AddInt(s, "creationCode", room->creationCode ? CodeNumber(room->creationCode->index) : -1);
    AddBool(s, "physicsWorld", room->physicsEnabled);
    AddInt(s, "physicsGravityX", room->gravityX);
    AddInt(s, "physicsGravityY", room->gravityY);
    AddReal(s, "physicsPixToMeters", room->pixelsToMetres);
    AddBool(s, "enableViews", room->enableViews);
    AddBool(s, "clearViewportBackground", room->clearDisplayBuffer);
    if (views) {
        std::vector<KZObjectBase*> items;
        // Empty slots are passed on as null and not skipped, so an entry's position in the array
        // is its view number.
        for (const RoomView* v : room->views) items.push_back(ViewInfo(v));
        AddStructArray(s, "views", items);
    }
    // With layers off, the elements and tilemapData flags have nothing to act on.
    if (layers) {
        std::vector<KZObjectBase*> items;
        for (const CLayer* l = room->layers.first; l; l = l->next) items.push_back(LayerInfo(l, elements, tilemapData));
        AddStructArray(s, "layers", items);
    }
    if (instances) {
        std::vector<KZObjectBase*> items;
        // A room without a table gives an empty array. Empty record slots are skipped, so
        // positions can shift: records at 0 and 2 with a gap at 1 become entries 0 and 1. Identify
        // an instance by its "id", not by its position.
        if (const RoomInstanceTable* t = room->instanceTable)
            for (int64_t i = 0; i < t->count; ++i)
                if (t->records[i]) items.push_back(InstanceInfo(*t->records[i]));
        AddStructArray(s, "instances", items);
    }
}
