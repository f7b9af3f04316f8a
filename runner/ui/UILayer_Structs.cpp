// UI layer elements as script structs: the "layerElements" array of a flex panel node struct becomes
// the elements of a panel (strict keys: every key must be read by the element's kind), and elements
// write themselves back as structs that read again cleanly.
#include <cstring>
#include <memory>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/font/Font_Main.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/object/Object.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/ui/UILayer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

using namespace vx::uilayer;

namespace {

constexpr uint32_t kMember = 7;
// A ref value carries its asset kind as a tag in the high 32 bits and the index in the low 32.
// These tags serve both directions: Asset checks them on reading and SetRefMember packs them on
// writing.
constexpr int64_t kRefObject = 0x1000000, kRefSprite = 0x1000001, kRefFont = 0x1000006, kRefSequence = 0x1000009;
// A name's position is the number kept in flexAnchor: "TopLeft" is 0, "MiddleCentre" 4 and
// "Custom" 9. Reading and writing share this table, so reordering it changes the meaning of anchor
// numbers that come from elsewhere.
const char* const kOrigins[10] = {"TopLeft",    "TopCentre",  "TopRight",     "MiddleLeft",  "MiddleCentre",
                                  "MiddleRight", "BottomLeft", "BottomCentre", "BottomRight", "Custom"};

// One element struct being read, with the keys read so far for the strict check at the end.
class ElementStruct {
public:
    // Borrows the struct without taking ownership or rooting it, so it must outlive this reader.
    explicit ElementStruct(KZObjectBase* o) : m_o(o) {}

    // Only a key that is present gets recorded. A missing one needs no record, since Unused walks
    // the variables the struct really has.
    RValue* Find(const char* key)
    {
        RValue* v = KZObjectBase_FindVarByName(m_o, key);
        if (v) m_used.insert(key);
        return v;
    }
    // Marks a key as allowed without reading it or asking whether it exists. It serves keys that
    // ToStruct writes but reading ignores; without it a written struct would be refused as having
    // an unknown property.
    void Accept(const char* key) { m_used.insert(key); }
    bool Fail() const { return m_failed; }

    // The first own variable no reader used, or null.
    const char* Unused() const
    {
        const char* found = nullptr;
        // A struct without a variable map has no own variables, so nothing can be left over.
        if (!m_o->varMap) return nullptr;
        m_o->varMap->ForEach([&](auto& e) {
            const char* name = Variable_GetName(e.key);
            // The walk goes over the whole map, so the test on found keeps the first hit. Which
            // key is first depends on map order. Keys without a name are skipped.
            if (!found && name && !m_used.count(name)) found = name;
        });
        return found;
    }
    void Failed() { m_failed = true; }

private:
    KZObjectBase* m_o;
    // Holds copies of the key texts, so the lookup in Unused compares by content and not by
    // pointer.
    std::set<std::string> m_used;
    bool m_failed = false;
};

// The key readers: each records the key as used. An optional key missing gives the default; a
// required one missing reports a script error once per struct and gives null.
int32_t ElementStruct_OptionalInt(ElementStruct& r, const char* key, int32_t def)
{
    RValue* v = r.Find(key);
    // The default covers only a missing key. A present value of the wrong kind goes to the getter,
    // which reports it and yields 0. Index 0 makes the single value act as a one-entry argument
    // list, so the getter's message speaks of argument 1 and not of the key.
    return v ? KZGI32(v, 0) : def;
}
float ElementStruct_OptionalReal(ElementStruct& r, const char* key, float def)
{
    RValue* v = r.Find(key);
    // Numeric text is accepted when it starts with a digit: "12" converts, while "-3" is reported
    // as a wrong type. The double result is narrowed to float.
    return v ? float(KZGR(v, 0)) : def;
}
bool ElementStruct_OptionalBool(ElementStruct& r, const char* key, bool def)
{
    RValue* v = r.Find(key);
    // A real counts as true only above 0.5. A key present with undefined gives false without an
    // error, even where the default is true, as for flexVisible.
    return v ? KZGB(v, 0) : def;
}
RValue* ElementStruct_Required(ElementStruct& r, const char* key)
{
    RValue* v = r.Find(key);
    // Fail is tested before reporting, so a second missing key in the same struct stays silent;
    // the caller still gets null and must stop.
    if (!v && !r.Fail()) {
        VM_Error("Required key '%s' missing in flexpanel struct", key);
        r.Failed();
    }
    return v;
}

// The anchor named by a value's text (a number becomes its decimal text), or -1 after a script error.
int32_t Origin_FromValue(RValue* value)
{
    // The match is exact and case-sensitive, and anchor numbers are not accepted: "MiddleCentre"
    // gives 4, but the number 4 turns into text that is none of the names and ends in the error.
    const char* text = KZGS(value, 0);
    for (int32_t i = 0; i < 10; ++i)
        if (std::strcmp(text, kOrigins[i]) == 0) return i;
    VM_Error("Invalid enum constant '%s' in flexpanel struct", text);
    return -1;
}

// Reads the keys shared by all element kinds. It returns false only for a bad anchor, and then the
// later keys and *order are left unread. The order goes out separately because it belongs to the
// element and not to its flex properties.
bool ElementStruct_ReadFlexProperties(ElementStruct& r, ElementFlexProperties& f, int32_t* order)
{
    f.flexVisible = ElementStruct_OptionalBool(r, "flexVisible", true);
    // Without this key the anchor keeps the value that ElementFlexProperties starts with.
    if (RValue* a = r.Find("flexAnchor")) {
        f.flexAnchor = Origin_FromValue(a);
        if (f.flexAnchor < 0) return false;
    }
    f.stretchWidth = ElementStruct_OptionalBool(r, "flexStretchWidth", false);
    f.stretchHeight = ElementStruct_OptionalBool(r, "flexStretchHeight", false);
    f.tileH = ElementStruct_OptionalBool(r, "flexTileHorizontal", false);
    f.tileV = ElementStruct_OptionalBool(r, "flexTileVertical", false);
    f.keepAspect = ElementStruct_OptionalBool(r, "flexStretchKeepAspect", false);
    *order = ElementStruct_OptionalInt(r, "elementOrder", 0);
    return true;
}

// A required asset reference (or number). Sprites and sequences must lie within their tables,
// objects and fonts must exist; the argument getter reports any other value.
bool Asset(ElementStruct& r, const char* key, int64_t tag, int32_t* out)
{
    // A missing key leaves *out untouched; a refused value may still have been stored there, so
    // callers must go by the returned bool.
    RValue* v = ElementStruct_Required(r, key);
    if (!v) return false;
    if (tag == kRefSprite || tag == kRefSequence) {
        const int32_t count = tag == kRefSprite ? Sprite_Count() : SequenceManager::Capacity();
        *out = KZGRef(v, 0, tag, count);
        // The getter hands back the index even after reporting it, so the range is tested again
        // here. With a count of 10, index 10 comes back as 10 and becomes false; a ref with
        // another tag comes back as -1 and fails too.
        return *out >= 0 && *out < count;
    }
    // Any tag other than the font tag ends up with the object test, so a new asset kind needs its
    // own choice here.
    bool (*exists)(int32_t) = tag == kRefFont ? Font_Exists : Object_Exists;
    *out = KZGRefCheck(v, 0, tag, exists);
    // The predicate is also asked about -1, which is what the getter returns for undefined, an
    // object or a ref of the wrong kind.
    return exists(*out);
}

// An instance element's keys after the flex keys; *vars is the struct of "instanceVariables",
// borrowed (null when absent).
bool ElementStruct_ReadInstance(ElementStruct& r, UILayerInstance& e, KZObjectBase** vars)
{
    if (!Asset(r, "instanceObjectIndex", kRefObject, &e.objectIndex)) return false;
    // ToStruct writes this id, but it is not taken over on reading.
    r.Accept("instanceId");
    if (RValue* v = r.Find("instanceVariables")) {
        // The kind alone is not enough: an object value with a null pointer is refused as well, so
        // the caller may treat a non-null *vars as a usable struct.
        if (v->Kind() != VALUE_OBJECT || !v->obj) {
            VM_Error("'instanceVariables' in flexpanel element data must be a struct");
            return false;
        }
        *vars = v->obj;
    }
    e.x = ElementStruct_OptionalReal(r, "instanceOffsetX", 0);
    e.y = ElementStruct_OptionalReal(r, "instanceOffsetY", 0);
    e.xscale = ElementStruct_OptionalReal(r, "instanceScaleX", 1);
    e.yscale = ElementStruct_OptionalReal(r, "instanceScaleY", 1);
    e.imageSpeed = ElementStruct_OptionalReal(r, "instanceImageSpeed", 1);
    e.imageIndex = ElementStruct_OptionalReal(r, "instanceImageIndex", 1);
    // The colour travels as a signed number: 0xFFFFFFFF is written as -1, and KZGI32 turns -1 back
    // into the same 32 bits.
    e.colour = uint32_t(ElementStruct_OptionalInt(r, "instanceColour", 0));
    e.angle = ElementStruct_OptionalReal(r, "instanceAngle", 0);
    return true;
}

// A sequence's or sprite's keys after the flex keys.
bool ReadGraphic(ElementStruct& r, GraphicElementFields& e, bool spr)
{
    // The flag selects a whole family of key names, and the same flag drives GraphicToStruct. A
    // key added here must be added there too, and the other way round: a key that is only written
    // would make the struct unreadable.
    if (!Asset(r, spr ? "spriteIndex" : "sequenceIndex", spr ? kRefSprite : kRefSequence, &e.asset)) return false;
    e.x = ElementStruct_OptionalReal(r, spr ? "spriteOffsetX" : "sequenceOffsetX", 0);
    e.y = ElementStruct_OptionalReal(r, spr ? "spriteOffsetY" : "sequenceOffsetY", 0);
    e.xscale = ElementStruct_OptionalReal(r, spr ? "spriteScaleX" : "sequenceScaleX", 1);
    e.yscale = ElementStruct_OptionalReal(r, spr ? "spriteScaleY" : "sequenceScaleY", 1);
    e.colour = uint32_t(ElementStruct_OptionalInt(r, spr ? "spriteColour" : "sequenceColour", 0));
    e.imageSpeed = ElementStruct_OptionalReal(r, spr ? "spriteImageSpeed" : "sequenceImageSpeed", 1);
    e.speedType = ElementStruct_OptionalInt(r, spr ? "spriteSpeedType" : "sequenceSpeedType", 0);
    // For a sequence the head position shares the field that holds a sprite's image index.
    e.imageIndex = ElementStruct_OptionalReal(r, spr ? "spriteImageIndex" : "sequenceHeadPosition", 0);
    e.angle = ElementStruct_OptionalReal(r, spr ? "spriteAngle" : "sequenceAngle", 0);
    return true;
}

// A text's keys after the flex keys.
bool ElementStruct_ReadText(ElementStruct& r, UILayerTextItem& e)
{
    if (!Asset(r, "textFontIndex", kRefFont, &e.fontIndex)) return false;
    e.x = ElementStruct_OptionalReal(r, "textOffsetX", 0);
    e.y = ElementStruct_OptionalReal(r, "textOffsetY", 0);
    e.xscale = ElementStruct_OptionalReal(r, "textScaleX", 1);
    e.yscale = ElementStruct_OptionalReal(r, "textScaleY", 1);
    e.angle = ElementStruct_OptionalReal(r, "textAngle", 0);
    e.colour = uint32_t(ElementStruct_OptionalInt(r, "textColour", 0));
    e.originX = ElementStruct_OptionalReal(r, "textOriginX", 0);
    e.originY = ElementStruct_OptionalReal(r, "textOriginY", 0);
    // Only the key's presence is required, so an empty text is valid. A number is accepted and
    // becomes its printed form.
    RValue* text = ElementStruct_Required(r, "textText");
    if (!text) return false;
    e.text = KZGS(text, 0);
    e.alignment = ElementStruct_OptionalInt(r, "textAlignment", 0);
    e.charSpacing = ElementStruct_OptionalReal(r, "textCharacterSpacing", 0);
    e.lineSpacing = ElementStruct_OptionalReal(r, "textLineSpacing", 0);
    e.frameWidth = ElementStruct_OptionalReal(r, "textFrameWidth", 0);
    e.frameHeight = ElementStruct_OptionalReal(r, "textFrameHeight", 0);
    e.wrap = ElementStruct_OptionalBool(r, "textWrap", false);
    return true;
}

// One element from one struct (null after a script error); *vars as for ElementStruct_ReadInstance.
std::unique_ptr<UILayerElement> ReadElement(RValue* entry, KZObjectBase** vars)
{
    if (entry->Kind() != VALUE_OBJECT || !entry->obj) {
        VM_Error("flexpanel element data must be a struct");
        return nullptr;
    }
    // One reader serves the whole element, because the strict check at the end needs the keys
    // gathered by the shared and the kind-specific readers together.
    ElementStruct r(entry->obj);
    RValue* type = ElementStruct_Required(r, "type");
    if (!type) return nullptr;
    // Kept as an own string because KZGS may return text in nursery memory, which lasts only until
    // the end of the frame.
    const std::string kind = KZGS(type, 0);
    // Unknown kinds are turned away before anything is allocated, which lets the last else branch
    // below stand for "Sequence" alone.
    if (kind != "Instance" && kind != "Sequence" && kind != "Sprite" && kind != "Text") {
        VM_Error("Unknown layer element type '%s' in flexpanel element data", kind.c_str());
        return nullptr;
    }
    std::unique_ptr<UILayerElement> made;
    int32_t order = 0;
    bool ok = false;
    if (kind == "Instance") {
        auto* e = new UILayerInstance();
        // The unique_ptr takes ownership at once, so the early returns below free the element,
        // while the typed pointer still reaches the fields of its kind.
        made.reset(e);
        // The chain stops at the first failure. The comma expression allows elementId, which the
        // writers emit, and then yields the result of the kind's own reader.
        ok = ElementStruct_ReadFlexProperties(r, e->flex, &order) && (r.Accept("elementId"), ElementStruct_ReadInstance(r, *e, vars));
    } else if (kind == "Text") {
        auto* e = new UILayerTextItem();
        made.reset(e);
        ok = ElementStruct_ReadFlexProperties(r, e->flex, &order) && (r.Accept("elementId"), ElementStruct_ReadText(r, *e));
    } else if (kind == "Sprite") {
        auto* e = new UILayerSpriteGraphic();
        made.reset(e);
        ok = ElementStruct_ReadFlexProperties(r, e->flex, &order) && (r.Accept("elementId"), ReadGraphic(r, *e, true));
    } else {
        auto* e = new UILayerSequenceGraphic();
        made.reset(e);
        ok = ElementStruct_ReadFlexProperties(r, e->flex, &order) && (r.Accept("elementId"), ReadGraphic(r, *e, false));
    }
    if (!ok) return nullptr;
    // This must follow all readers, since any key not yet read would look unknown. It catches
    // misspellings and also keys of another kind, such as "spriteAngle" in a "Text" element.
    if (const char* extra = r.Unused()) {
        VM_Error("Unknown property '%s' in flexpanel element data", extra);
        return nullptr;
    }
    // Both start equal, but the writers emit authoredOrder, so a later change of order alone does
    // not show in the written struct.
    made->order = made->authoredOrder = order;
    return made;
}

// A plain struct holding a copy of source's variables, held as a permanent root.
KZObjectBase* CopyVariables(KZObjectBase* source)
{
    KZObjectBase* copy = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(copy);
    KZObjectBase_CopyMapVariables(copy, source, false);
    // No script value refers to the copy at this point, so the root is what keeps the collector
    // from taking it.
    GC_AddPermanentRoot(copy);
    return copy;
}

void SetRefMember(KZObjectBase* o, const char* key, int64_t tag, int32_t index)
{
    // Tag 0x1000001 with index 5 gives 0x0100000100000005. The cast to uint32_t matters for an
    // index of -1: sign extension would otherwise overwrite the tag with ones.
    o->AddRef(key, int64_t((uint64_t(tag) << 32) | uint32_t(index)), kMember);
}

// A new plain struct in out.
KZObjectBase* NewStruct(RValue* out)
{
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(o);
    // Releases whatever out held before it is overwritten, so out must be an initialised value on
    // entry. The returned pointer is borrowed from out.
    RValue_Free(out);
    RValue_InitObject(out, o);
    return o;
}

// Counterpart of ReadGraphic. Each key written here has to be read or accepted there, otherwise
// the strict check refuses the struct when it is read again.
void GraphicToStruct(const GraphicElementFields& e, int32_t authoredOrder, int32_t roomElementId, bool spr, RValue* out)
{
    KZObjectBase* o = NewStruct(out);
    o->AddString("type", spr ? "Sprite" : "Sequence", kMember);
    e.flex.ToStruct(o);
    o->AddReal("elementOrder", authoredOrder, kMember);
    SetRefMember(o, spr ? "spriteIndex" : "sequenceIndex", spr ? kRefSprite : kRefSequence, e.asset);
    o->AddReal(spr ? "spriteOffsetX" : "sequenceOffsetX", e.x, kMember);
    o->AddReal(spr ? "spriteOffsetY" : "sequenceOffsetY", e.y, kMember);
    o->AddReal(spr ? "spriteScaleX" : "sequenceScaleX", e.xscale, kMember);
    o->AddReal(spr ? "spriteScaleY" : "sequenceScaleY", e.yscale, kMember);
    o->AddReal(spr ? "spriteColour" : "sequenceColour", double(int32_t(e.colour)), kMember);
    o->AddReal(spr ? "spriteImageSpeed" : "sequenceImageSpeed", e.imageSpeed, kMember);
    o->AddReal(spr ? "spriteSpeedType" : "sequenceSpeedType", e.speedType, kMember);
    o->AddReal(spr ? "spriteImageIndex" : "sequenceHeadPosition", e.imageIndex, kMember);
    o->AddReal(spr ? "spriteAngle" : "sequenceAngle", e.angle, kMember);
    o->AddReal("elementId", roomElementId, kMember);
}

} // namespace

// Writes the keys that ElementStruct_ReadFlexProperties reads, except elementOrder, which the
// element adds itself. An anchor of 12 goes out as "Custom" and so reads back as 9.
void ElementFlexProperties::ToStruct(KZObjectBase* o) const
{
    o->AddBool("flexVisible", flexVisible ? 1 : 0, kMember);
    // An anchor the chunk gave outside the ten names is written as "Custom", which it acts as.
    o->AddString("flexAnchor", kOrigins[flexAnchor >= 0 && flexAnchor <= 9 ? flexAnchor : 9], kMember);
    o->AddBool("flexStretchWidth", stretchWidth, kMember);
    o->AddBool("flexStretchHeight", stretchHeight, kMember);
    o->AddBool("flexTileHorizontal", tileH, kMember);
    o->AddBool("flexTileVertical", tileV, kMember);
    o->AddBool("flexStretchKeepAspect", keepAspect, kMember);
}

// Null means that an entry was refused. A null, non-array or empty elements value is no error and
// gives a panel without elements. The panel is returned as a raw pointer for the caller to own.
IUILayerContainer* UILayer_MakePanelFromStruct(FlexNode node, RValue* elements, bool clipContent)
{
    std::vector<std::unique_ptr<UILayerElement>> read;
    // Copying waits until all entries are accepted because each copy becomes a permanent root; a
    // refusal halfway would otherwise leave rooted copies that no element uses.
    std::vector<std::pair<UILayerInstance*, KZObjectBase*>> borrowed;
    if (elements && elements->Kind() == VALUE_ARRAY && elements->arr) {
        const int32_t n = Array_GetLength(elements->arr);
        for (int32_t i = 0; i < n; ++i) {
            // Reset for each entry, since only an instance with "instanceVariables" sets it.
            KZObjectBase* vars = nullptr;
            std::unique_ptr<UILayerElement> e = ReadElement(Array_GetItemAddress(elements->arr, i), &vars);
            // Leaving here frees the elements read so far through their unique_ptrs.
            if (!e) return nullptr;
            // The cast holds because only the "Instance" branch of ReadElement passes vars on. The
            // raw pointer stays valid after the move below, which transfers ownership without
            // moving the element itself.
            if (vars) borrowed.push_back({static_cast<UILayerInstance*>(e.get()), vars});
            read.push_back(std::move(e));
        }
    }
    // Borrowed until every entry has been read; the panel then holds its own copies.
    for (auto& [inst, vars] : borrowed) inst->variables = CopyVariables(vars);
    auto* panel = new UILayerFlexPanel();
    panel->node = node;
    panel->clipContent = clipContent;
    panel->elements = std::move(read);
    return panel;
}

void UILayerInstance::ToStruct(RValue* out)
{
    KZObjectBase* o = NewStruct(out);
    o->AddString("type", "Instance", kMember);
    flex.ToStruct(o);
    o->AddReal("elementOrder", authoredOrder, kMember);
    SetRefMember(o, "instanceObjectIndex", kRefObject, objectIndex);
    KZObjectBase* vars = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(vars);
    // Attached before it is filled, so the struct is already reachable through out while the
    // pre-create code runs.
    o->AddObject("instanceVariables", vars, kMember);
    // Stored variables take precedence, and the pre-create code runs only without them. With
    // neither, "instanceVariables" stays an empty struct, which the reader accepts.
    if (variables) {
        KZObjectBase_CopyMapVariables(vars, variables, false);
    } else if (CCode* pre = Code_Get(preCreateCode)) {
        // The variables the pre-create code assigns, run on the struct as self and other.
        CInstance* self = reinterpret_cast<CInstance*>(vars);
        // Only the assignments made on the struct count; the value the code returns is dropped.
        RValue result;
        Code_Execute(self, self, pre, &result, 0);
        RValue_Free(&result);
    }
    o->AddReal("instanceOffsetX", x, kMember);
    o->AddReal("instanceOffsetY", y, kMember);
    o->AddReal("instanceScaleX", xscale, kMember);
    o->AddReal("instanceScaleY", yscale, kMember);
    o->AddReal("instanceImageSpeed", imageSpeed, kMember);
    o->AddReal("instanceImageIndex", imageIndex, kMember);
    o->AddReal("instanceColour", double(int32_t(colour)), kMember);
    o->AddReal("instanceAngle", angle, kMember);
    // Written as a ref with the instance tag. Reading accepts the key but ignores its value.
    SetRefMember(o, "instanceId", kRefTagInstance, instanceId);
    o->AddReal("elementId", roomElementId, kMember);
}

void UILayerSequenceGraphic::ToStruct(RValue* out) { GraphicToStruct(*this, authoredOrder, roomElementId, false, out); }

void UILayerSpriteGraphic::ToStruct(RValue* out) { GraphicToStruct(*this, authoredOrder, roomElementId, true, out); }

// Counterpart of ElementStruct_ReadText. elementId stands earlier here than in the other kinds,
// which makes no difference on reading because keys are looked up by name.
void UILayerTextItem::ToStruct(RValue* out)
{
    KZObjectBase* o = NewStruct(out);
    o->AddString("type", "Text", kMember);
    o->AddReal("elementId", roomElementId, kMember);
    o->AddReal("elementOrder", authoredOrder, kMember);
    flex.ToStruct(o);
    SetRefMember(o, "textFontIndex", kRefFont, fontIndex);
    o->AddReal("textOffsetX", x, kMember);
    o->AddReal("textOffsetY", y, kMember);
    o->AddReal("textScaleX", xscale, kMember);
    o->AddReal("textScaleY", yscale, kMember);
    o->AddReal("textAngle", angle, kMember);
    // Goes through int32_t so that a colour with its top bit set is written as a negative number,
    // the same form the other kinds use.
    o->AddReal("textColour", double(int32_t(colour)), kMember);
    o->AddReal("textOriginX", originX, kMember);
    o->AddReal("textOriginY", originY, kMember);
    o->AddString("textText", text.c_str(), kMember);
    o->AddReal("textAlignment", alignment, kMember);
    o->AddReal("textCharacterSpacing", charSpacing, kMember);
    o->AddReal("textLineSpacing", lineSpacing, kMember);
    o->AddReal("textFrameWidth", frameWidth, kMember);
    o->AddReal("textFrameHeight", frameHeight, kMember);
    o->AddBool("textWrap", wrap, kMember);
}
