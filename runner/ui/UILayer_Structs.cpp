// UI layer elements as script structs: the "layerElements" array of a flex panel node struct becomes
// the elements of a panel (strict keys: every key must be read by the element's kind), and elements
// write themselves back as structs that read again cleanly.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/font/Font_Main.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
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
constexpr int64_t kRefObject = 0x1000000, kRefSprite = 0x1000001, kRefFont = 0x1000006, kRefSequence = 0x1000009;
const char* const kOrigins[10] = {"TopLeft",    "TopCentre",  "TopRight",     "MiddleLeft",  "MiddleCentre",
                                  "MiddleRight", "BottomLeft", "BottomCentre", "BottomRight", "Custom"};

// One element struct being read: the keys read so far, for the strict check at the end.
class Reader {
public:
    explicit Reader(KZObjectBase* o) : m_o(o) {}

    RValue* Find(const char* key)
    {
        RValue* v = KZObjectBase_FindVarByName(m_o, key);
        if (v) m_used.insert(key);
        return v;
    }
    void Accept(const char* key) { m_used.insert(key); }
    bool Fail() const { return m_failed; }

    int32_t Int(const char* key, int32_t def)
    {
        RValue* v = Find(key);
        return v ? KZGI32(v, 0) : def;
    }
    float Real(const char* key, float def)
    {
        RValue* v = Find(key);
        return v ? float(KZGR(v, 0)) : def;
    }
    bool Bool(const char* key, bool def)
    {
        RValue* v = Find(key);
        return v ? KZGB(v, 0) : def;
    }
    RValue* Required(const char* key)
    {
        RValue* v = Find(key);
        if (!v && !m_failed) {
            VM_Error("Required key '%s' missing in flexpanel struct", key);
            m_failed = true;
        }
        return v;
    }
    // The first own variable no reader used, or null.
    const char* Unused() const
    {
        const char* found = nullptr;
        if (!m_o->varMap) return nullptr;
        m_o->varMap->ForEach([&](auto& e) {
            const char* name = Variable_GetName(e.key);
            if (!found && name && !m_used.count(name)) found = name;
        });
        return found;
    }
    void Failed() { m_failed = true; }

private:
    KZObjectBase* m_o;
    std::set<std::string> m_used;
    bool m_failed = false;
};

bool ReadFlex(Reader& r, ElementRecord& e)
{
    e.flexVisible = r.Bool("flexVisible", true);
    if (RValue* a = r.Find("flexAnchor")) {
        const char* text = KZGS(a, 0);
        e.flexAnchor = -1;
        for (int32_t i = 0; i < 10; ++i)
            if (std::strcmp(text, kOrigins[i]) == 0) e.flexAnchor = i;
        if (e.flexAnchor < 0) {
            VM_Error("Invalid enum constant '%s' in flexpanel struct", text);
            return false;
        }
    }
    e.stretchWidth = r.Bool("flexStretchWidth", false);
    e.stretchHeight = r.Bool("flexStretchHeight", false);
    e.tileH = r.Bool("flexTileHorizontal", false);
    e.tileV = r.Bool("flexTileVertical", false);
    e.keepAspect = r.Bool("flexStretchKeepAspect", false);
    e.order = r.Int("elementOrder", 0);
    return true;
}

bool ValidAsset(int64_t tag, int32_t index)
{
    if (tag == kRefSprite) return Sprite_Exists(index);
    if (tag == kRefFont) return Font_Exists(index);
    if (tag == kRefSequence) return SequenceManager::GetSequenceFromID(index) != nullptr;
    return index >= 0;
}

// A required asset reference (or number) that must name an existing asset.
bool Asset(Reader& r, const char* key, int64_t tag, int32_t* out)
{
    RValue* v = r.Required(key);
    if (!v) return false;
    *out = KZGRefCheck(v, 0, tag, nullptr, true);
    if (*out < 0 || !ValidAsset(tag, *out)) {
        VM_Error("%s in flexpanel element data does not name an existing asset", key);
        return false;
    }
    return true;
}

// One element from one struct; false after a script error.
bool ReadElement(RValue* entry, ElementRecord* out)
{
    if (entry->Kind() != VALUE_OBJECT || !entry->obj) {
        VM_Error("flexpanel element data must be a struct");
        return false;
    }
    Reader r(entry->obj);
    RValue* type = r.Required("type");
    if (!type) return false;
    const std::string kind = KZGS(type, 0);
    ElementRecord e;
    e.kind = 0;
    if (kind == "Instance") e.kind = kNodeInstance;
    else if (kind == "Sequence") e.kind = kNodeSequence;
    else if (kind == "Sprite") e.kind = kNodeSprite;
    else if (kind == "Text") e.kind = kNodeText;
    if (e.kind == 0) {
        VM_Error("Unknown layer element type '%s' in flexpanel element data", kind.c_str());
        return false;
    }
    if (!ReadFlex(r, e)) return false;
    r.Accept("elementId");
    switch (e.kind) {
    case kNodeInstance: {
        if (!Asset(r, "instanceObjectIndex", kRefObject, &e.asset)) return false;
        r.Accept("instanceId");
        if (RValue* vars = r.Find("instanceVariables")) {
            if (vars->Kind() != VALUE_OBJECT || !vars->obj) {
                VM_Error("'instanceVariables' in flexpanel element data must be a struct");
                return false;
            }
            // Borrowed until every entry has been read; the panel then holds its own copy.
            e.variables = vars->obj;
        }
        e.x = int32_t(r.Real("instanceOffsetX", 0));
        e.y = int32_t(r.Real("instanceOffsetY", 0));
        e.xscale = r.Real("instanceScaleX", 1);
        e.yscale = r.Real("instanceScaleY", 1);
        e.imageSpeed = r.Real("instanceImageSpeed", 1);
        e.imageIndex = r.Real("instanceImageIndex", 1);
        e.colour = uint32_t(r.Int("instanceColour", 0));
        e.angle = r.Real("instanceAngle", 0);
        break;
    }
    case kNodeSequence:
    case kNodeSprite: {
        const bool spr = e.kind == kNodeSprite;
        if (!Asset(r, spr ? "spriteIndex" : "sequenceIndex", spr ? kRefSprite : kRefSequence, &e.asset)) return false;
        e.x = int32_t(r.Real(spr ? "spriteOffsetX" : "sequenceOffsetX", 0));
        e.y = int32_t(r.Real(spr ? "spriteOffsetY" : "sequenceOffsetY", 0));
        e.xscale = r.Real(spr ? "spriteScaleX" : "sequenceScaleX", 1);
        e.yscale = r.Real(spr ? "spriteScaleY" : "sequenceScaleY", 1);
        e.colour = uint32_t(r.Int(spr ? "spriteColour" : "sequenceColour", 0));
        e.imageSpeed = r.Real(spr ? "spriteImageSpeed" : "sequenceImageSpeed", 1);
        e.speedType = r.Int(spr ? "spriteSpeedType" : "sequenceSpeedType", 0);
        e.imageIndex = r.Real(spr ? "spriteImageIndex" : "sequenceHeadPosition", 0);
        e.angle = r.Real(spr ? "spriteAngle" : "sequenceAngle", 0);
        break;
    }
    default: {
        if (!Asset(r, "textFontIndex", kRefFont, &e.asset)) return false;
        e.x = int32_t(r.Real("textOffsetX", 0));
        e.y = int32_t(r.Real("textOffsetY", 0));
        e.xscale = r.Real("textScaleX", 1);
        e.yscale = r.Real("textScaleY", 1);
        e.angle = r.Real("textAngle", 0);
        e.colour = uint32_t(r.Int("textColour", 0));
        e.originX = r.Real("textOriginX", 0);
        e.originY = r.Real("textOriginY", 0);
        RValue* text = r.Required("textText");
        if (!text) return false;
        e.text = KZGS(text, 0);
        e.alignment = r.Int("textAlignment", 0);
        e.charSpacing = r.Real("textCharacterSpacing", 0);
        e.lineSpacing = r.Real("textLineSpacing", 0);
        e.frameWidth = r.Real("textFrameWidth", 0);
        e.frameHeight = r.Real("textFrameHeight", 0);
        e.wrap = r.Bool("textWrap", false);
        break;
    }
    }
    if (const char* extra = r.Unused()) {
        VM_Error("Unknown property '%s' in flexpanel element data", extra);
        return false;
    }
    *out = e;
    return true;
}

// A plain struct holding a copy of source's variables, held as a permanent root.
KZObjectBase* CopyVariables(KZObjectBase* source)
{
    KZObjectBase* copy = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(copy);
    KZObjectBase_CopyMapVariables(copy, source, false);
    GC_AddPermanentRoot(copy);
    return copy;
}

void SetRefMember(KZObjectBase* o, const char* key, int64_t tag, int32_t index)
{
    o->AddRef(key, int64_t((uint64_t(tag) << 32) | uint32_t(index)), kMember);
}

void FlexToStruct(KZObjectBase* o, const ElementRecord& e)
{
    o->AddBool("flexVisible", e.flexVisible ? 1 : 0, kMember);
    // An anchor the chunk gave outside the ten names is written as "Custom", which it acts as.
    o->AddString("flexAnchor", kOrigins[e.flexAnchor >= 0 && e.flexAnchor <= 9 ? e.flexAnchor : 9], kMember);
    o->AddBool("flexStretchWidth", e.stretchWidth, kMember);
    o->AddBool("flexStretchHeight", e.stretchHeight, kMember);
    o->AddBool("flexTileHorizontal", e.tileH, kMember);
    o->AddBool("flexTileVertical", e.tileV, kMember);
    o->AddBool("flexStretchKeepAspect", e.keepAspect, kMember);
}

} // namespace

IUILayerContainer* UILayer_MakePanelFromStruct(FlexNode node, RValue* elements, bool clipContent)
{
    std::vector<ElementRecord> read;
    if (elements && elements->Kind() == VALUE_ARRAY && elements->arr) {
        const int32_t n = Array_GetLength(elements->arr);
        for (int32_t i = 0; i < n; ++i) {
            ElementRecord e;
            if (!ReadElement(Array_GetItemAddress(elements->arr, i), &e)) return nullptr;
            read.push_back(e);
        }
    }
    for (ElementRecord& e : read)
        if (e.variables) e.variables = CopyVariables(e.variables);
    auto* panel = new UILayerFlexPanel();
    panel->node = node;
    panel->clipContent = clipContent;
    panel->elements = std::move(read);
    return panel;
}

void vx::uilayer::UIElement_ToStruct(const ElementRecord& e, RValue* out)
{
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(o);
    RValue_Free(out);
    RValue_InitObject(out, o);
    switch (e.kind) {
    case kNodeInstance:
        o->AddString("type", "Instance", kMember);
        FlexToStruct(o, e);
        o->AddReal("elementOrder", e.order, kMember);
        SetRefMember(o, "instanceObjectIndex", kRefObject, e.asset);
        {
            KZObjectBase* vars = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            Struct_MakePlain(vars);
            o->AddObject("instanceVariables", vars, kMember);
            if (e.variables) {
                KZObjectBase_CopyMapVariables(vars, e.variables, false);
            } else if (CCode* pre = Code_Get(e.preCreateCode)) {
                // The variables the pre-create code assigns, run on the struct as self and other.
                CInstance* self = reinterpret_cast<CInstance*>(vars);
                RValue result;
                Code_Execute(self, self, pre, &result, 0);
                RValue_Free(&result);
            }
        }
        o->AddReal("instanceOffsetX", e.x, kMember);
        o->AddReal("instanceOffsetY", e.y, kMember);
        o->AddReal("instanceScaleX", e.xscale, kMember);
        o->AddReal("instanceScaleY", e.yscale, kMember);
        o->AddReal("instanceImageSpeed", e.imageSpeed, kMember);
        o->AddReal("instanceImageIndex", e.imageIndex, kMember);
        o->AddReal("instanceColour", double(int32_t(e.colour)), kMember);
        o->AddReal("instanceAngle", e.angle, kMember);
        SetRefMember(o, "instanceId", kRefTagInstance, e.instanceId);
        o->AddReal("elementId", e.roomElementId, kMember);
        break;
    case kNodeSequence:
    case kNodeSprite: {
        const bool spr = e.kind == kNodeSprite;
        o->AddString("type", spr ? "Sprite" : "Sequence", kMember);
        FlexToStruct(o, e);
        o->AddReal("elementOrder", e.order, kMember);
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
        o->AddReal("elementId", e.roomElementId, kMember);
        break;
    }
    default:
        o->AddString("type", "Text", kMember);
        o->AddReal("elementId", e.roomElementId, kMember);
        o->AddReal("elementOrder", e.order, kMember);
        FlexToStruct(o, e);
        SetRefMember(o, "textFontIndex", kRefFont, e.asset);
        o->AddReal("textOffsetX", e.x, kMember);
        o->AddReal("textOffsetY", e.y, kMember);
        o->AddReal("textScaleX", e.xscale, kMember);
        o->AddReal("textScaleY", e.yscale, kMember);
        o->AddReal("textAngle", e.angle, kMember);
        o->AddReal("textColour", double(int32_t(e.colour)), kMember);
        o->AddReal("textOriginX", e.originX, kMember);
        o->AddReal("textOriginY", e.originY, kMember);
        o->AddString("textText", e.text.c_str(), kMember);
        o->AddReal("textAlignment", e.alignment, kMember);
        o->AddReal("textCharacterSpacing", e.charSpacing, kMember);
        o->AddReal("textLineSpacing", e.lineSpacing, kMember);
        o->AddReal("textFrameWidth", e.frameWidth, kMember);
        o->AddReal("textFrameHeight", e.frameHeight, kMember);
        o->AddBool("textWrap", e.wrap, kMember);
        break;
    }
}
