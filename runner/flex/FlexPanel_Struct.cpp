// Flex panel nodes to and from script structs: the key table, the word tables of the enumerations,
// the value reading rules and the reading back of a node's style.
#include <yoga/Yoga.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/flex/FlexPanel.h"
#include "runner/flex/FlexPanel_Internal.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/ui/UILayer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

// Turns script structs into flex node styles and node styles back into structs. On the way in,
// each member's variable id is looked up in s_keyIds, which gives a row of kKeys; the row's Act
// picks the Yoga setter, and word tables or ReadLength interpret the value. Layer elements and
// child nodes wait until the other members are done, and children recurse through
// FlexPanel_StructToNode. On the way out, FlexPanel_NodeToStruct asks Yoga for each property and
// leaves out those that are undefined or at their default. The key ids must be known before either
// direction runs, so both ensure them first.
constexpr uint32_t kPanelMember = 7; // member flags of the structs written here

// Pairs a script word with the number of the matching Yoga enumerator. The numbers are cast
// straight to Yoga's enums by the setters below, so they must stay equal to them.
struct Word {
    const char* text;
    int32_t value;
};
struct WordTable {
    const Word* words;
    int32_t count;
};
// Order matters where two words share a number, because ValueWord returns the first match: both
// "stretch" and "initial" set 4, and 4 reads back as "stretch".
constexpr Word kAlignWords[] = {{"auto", 0},          {"stretch", 4},        {"center", 2},
                                {"flex-start", 1},    {"flex-end", 3},       {"space-between", 6},
                                {"space-around", 7},  {"space-evenly", 8},   {"initial", 4}};
constexpr Word kDisplayWords[] = {{"flex", 0}, {"none", 1}};
constexpr Word kFlexDirectionWords[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
// Both "initial" and "no-wrap" mean 0. Neither is written on the way out, since 0 is the default
// that FlexPanel_NodeToStruct skips.
constexpr Word kWrapWords[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
constexpr Word kJustifyWords[] = {{"flex-start", 0},    {"flex-end", 2},     {"center", 1},
                                  {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
constexpr Word kDirectionWords[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
constexpr Word kPositionTypeWords[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// The array length is deduced, so a word added to an array is counted without further changes.
template <size_t N> constexpr WordTable Table(const Word (&w)[N]) { return {w, int32_t(N)}; }
constexpr WordTable kAlign = Table(kAlignWords);
constexpr WordTable kDisplay = Table(kDisplayWords);
constexpr WordTable kFlexDirection = Table(kFlexDirectionWords);
constexpr WordTable kWrap = Table(kWrapWords);
constexpr WordTable kJustify = Table(kJustifyWords);
constexpr WordTable kDirection = Table(kDirectionWords);
constexpr WordTable kPositionType = Table(kPositionTypeWords);

// Compares the whole text and is case sensitive. When no word matches, out is left untouched.
bool WordValue(const WordTable& t, const char* text, int32_t* out)
{
    for (int32_t i = 0; i < t.count; ++i)
        if (std::strcmp(t.words[i].text, text) == 0) {
            *out = t.words[i].value;
            return true;
        }
    return false;
}

// Returns an empty string for a number without a word, such as Yoga's baseline alignment, 5, which
// kAlignWords does not list.
const char* ValueWord(const WordTable& t, int32_t value)
{
    for (int32_t i = 0; i < t.count; ++i)
        if (t.words[i].value == value) return t.words[i].text;
    return "";
}

// What a key does.
enum class Act : uint8_t {
    AlignContent, AlignItems, AlignSelf, AspectRatio, Display, Flex, FlexGrow, FlexShrink, FlexBasis,
    FlexDirection, FlexWrap, Gap, Justify, Direction, Margin, MarginInline, Padding, Border, Position,
    PositionType, MinWidth, MaxWidth, MinHeight, MaxHeight, Width, Height, Name, Data, Nodes,
    LayerElements, ClipContent,
};
// For margins, padding, borders and positions arg is a YGEdge: 0 left, 1 top, 2 right, 3 bottom, 4
// start, 5 end, 6 horizontal, 7 vertical, 8 all. For gaps it is a YGGutter: 0 column, 1 row, 2
// all. The other acts ignore it.
struct Key {
    const char* name;
    Act act;
    int32_t arg; // edge or gutter
};
// Several names may lead to one action, as "gapRow" and "rowGap" or "border" and "borderWidth" do.
// A new key needs a row here and a new total in the assertion below; a new Act also needs a case
// in FlexPanel_StructToNode.
constexpr Key kKeys[] = {
    {"alignContent", Act::AlignContent, 0},   {"alignItems", Act::AlignItems, 0},
    {"alignSelf", Act::AlignSelf, 0},         {"aspectRatio", Act::AspectRatio, 0},
    {"display", Act::Display, 0},             {"flex", Act::Flex, 0},
    {"flexGrow", Act::FlexGrow, 0},           {"flexShrink", Act::FlexShrink, 0},
    {"flexBasis", Act::FlexBasis, 0},         {"flexDirection", Act::FlexDirection, 0},
    {"flexWrap", Act::FlexWrap, 0},           {"gapColumn", Act::Gap, 0},
    {"gapRow", Act::Gap, 1},                  {"rowGap", Act::Gap, 1},
    {"gap", Act::Gap, 2},                     {"justifyContent", Act::Justify, 0},
    {"direction", Act::Direction, 0},         {"marginLeft", Act::Margin, 0},
    {"marginTop", Act::Margin, 1},            {"marginRight", Act::Margin, 2},
    {"marginBottom", Act::Margin, 3},         {"marginStart", Act::Margin, 4},
    {"marginEnd", Act::Margin, 5},            {"marginHorizontal", Act::Margin, 6},
    {"marginVertical", Act::Margin, 7},       {"margin", Act::Margin, 8},
    {"marginInline", Act::MarginInline, 0},   {"paddingLeft", Act::Padding, 0},
    {"paddingTop", Act::Padding, 1},          {"paddingRight", Act::Padding, 2},
    {"paddingBottom", Act::Padding, 3},       {"paddingStart", Act::Padding, 4},
    {"paddingEnd", Act::Padding, 5},          {"paddingHorizontal", Act::Padding, 6},
    {"paddingVertical", Act::Padding, 7},     {"padding", Act::Padding, 8},
    {"borderLeft", Act::Border, 0},           {"borderTop", Act::Border, 1},
    {"borderRight", Act::Border, 2},          {"borderBottom", Act::Border, 3},
    {"borderStart", Act::Border, 4},          {"borderEnd", Act::Border, 5},
    {"borderHorizontal", Act::Border, 6},     {"borderVertical", Act::Border, 7},
    {"border", Act::Border, 8},               {"borderWidth", Act::Border, 8},
    {"left", Act::Position, 0},               {"top", Act::Position, 1},
    {"right", Act::Position, 2},              {"bottom", Act::Position, 3},
    {"start", Act::Position, 4},              {"end", Act::Position, 5},
    {"horizontal", Act::Position, 6},         {"vertical", Act::Position, 7},
    {"position", Act::PositionType, 0},       {"positionType", Act::PositionType, 0},
    {"minWidth", Act::MinWidth, 0},           {"maxWidth", Act::MaxWidth, 0},
    {"minHeight", Act::MinHeight, 0},         {"maxHeight", Act::MaxHeight, 0},
    {"width", Act::Width, 0},                 {"height", Act::Height, 0},
    {"name", Act::Name, 0},                   {"data", Act::Data, 0},
    {"nodes", Act::Nodes, 0},                 {"layerElements", Act::LayerElements, 0},
    {"clipContent", Act::ClipContent, 0},
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 67);

// Variable id -> index in kKeys; empty until the first node is made.
std::unordered_map<int32_t, int32_t> s_keyIds;
bool s_keysKnown = false;
// Holds the message of the latest unknown key. A later successful conversion does not clear it;
// only another unknown key or a reset changes it.
std::string s_lastError;

// ---- value reading ----------------------------------------------------------------------------------

const char* Text(RValue* v) { return KZGS(v, 0); }

float Number(RValue* v) { return float(v->Kind() == VALUE_REAL ? v->val : RValue_ToReal(v)); }

// At most one of percent and isAuto is set. With both false the value is in points, and with
// isAuto the value is 0 and has no meaning.
struct Length {
    float value;
    bool percent;
    bool isAuto;
};

// A string: the number that starts it, a percentage when "%" follows it; anything else points.
Length ReadLength(RValue* v, bool allowAuto)
{
    // Values that are not strings are points. For strings, "50%" gives 50 percent, "12px" gives 12
    // points, and "50 %" gives 50 points because the sign must follow the number directly.
    if (v->Kind() != VALUE_STRING) return {Number(v), false, false};
    const char* s = RValue_StringOrEmpty(v);
    // Only the first four characters are compared, so longer text that starts with "auto" counts
    // too. Where auto is not allowed, the word falls through to the number parsing and ends as 0
    // points.
    if (allowAuto && std::strncmp(s, "auto", 4) == 0) return {0.0f, false, true};
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    // No number was found at the start, as with "abc" or an empty string: the length is 0 points,
    // not an error.
    if (end == s) return {0.0f, false, false};
    return {float(d), *end == '%', false};
}

// A word missing from the table leaves the style as it was and reports nothing, unlike an unknown
// key, which goes through Fail.
void ApplyWord(YGNodeRef n, const WordTable& t, RValue* v, void (*set)(YGNodeRef, int32_t))
{
    int32_t value = 0;
    if (WordValue(t, Text(v), &value)) set(n, value);
}

// These wrappers exist because each Yoga setter takes its own enum type, while ApplyWord needs one
// function pointer type for all of them. They do no range check; the values come from the word
// tables.
void SetAlignContent(YGNodeRef n, int32_t v) { YGNodeStyleSetAlignContent(n, YGAlign(v)); }
void SetAlignItems(YGNodeRef n, int32_t v) { YGNodeStyleSetAlignItems(n, YGAlign(v)); }
void SetAlignSelf(YGNodeRef n, int32_t v) { YGNodeStyleSetAlignSelf(n, YGAlign(v)); }
void SetDisplay(YGNodeRef n, int32_t v) { YGNodeStyleSetDisplay(n, YGDisplay(v)); }
void SetFlexDirection(YGNodeRef n, int32_t v) { YGNodeStyleSetFlexDirection(n, YGFlexDirection(v)); }
void SetWrap(YGNodeRef n, int32_t v) { YGNodeStyleSetFlexWrap(n, YGWrap(v)); }
void SetJustify(YGNodeRef n, int32_t v) { YGNodeStyleSetJustifyContent(n, YGJustify(v)); }
void SetDirection(YGNodeRef n, int32_t v) { YGNodeStyleSetDirection(n, YGDirection(v)); }
void SetPositionType(YGNodeRef n, int32_t v) { YGNodeStyleSetPositionType(n, YGPositionType(v)); }

// Margins are read without auto, so only points and percent reach this point.
void ApplyMargin(YGNodeRef n, int32_t edge, const Length& l)
{
    if (l.percent) YGNodeStyleSetMarginPercent(n, YGEdge(edge), l.value);
    else YGNodeStyleSetMargin(n, YGEdge(edge), l.value);
}

// The size setters: points, percent and (where the property has it) auto.
using SetFloat = void (*)(YGNodeRef, float);
using SetAuto = void (*)(YGNodeRef);
// A null autoSet says that the property has no auto. It also makes ReadLength refuse the word, so
// isAuto can't be true when there is nothing to call.
void ApplySize(YGNodeRef n, RValue* v, SetFloat points, SetFloat percent, SetAuto autoSet)
{
    const Length l = ReadLength(v, autoSet != nullptr);
    if (l.isAuto) autoSet(n);
    else if (l.percent) percent(n, l.value);
    else points(n, l.value);
}

// Records and prints the message but raises no script error, so the caller can go on with the
// remaining keys.
void Fail(int32_t id)
{
    const char* name = Variable_GetName(id);
    s_lastError = std::string("unknown flexpanel style key ") + (name ? name : "");
    KZ_DEBUG_PRINTF("%s\n", s_lastError.c_str());
}

} // namespace

void FlexPanel_EnsureKeyIds()
{
    if (s_keysKnown) return;
    s_keyIds.clear();
    // Maps each name's variable id to its row in kKeys, so a member is found by one integer lookup
    // instead of comparing texts. Should a name stand in the table twice, emplace keeps the first
    // row.
    for (int32_t i = 0; i < int32_t(sizeof(kKeys) / sizeof(kKeys[0])); ++i)
        s_keyIds.emplace(Variable_GetOrAddSlot(kKeys[i].name), i);
    // The output-only keys get their ids too (the reading back writes them).
    Variable_GetOrAddSlot("hadOverflow");
    Variable_GetOrAddSlot("value");
    Variable_GetOrAddSlot("unit");
    s_keysKnown = true;
}

// Clearing the flag is what makes the next FlexPanel_EnsureKeyIds look the ids up again. The last
// error is dropped as well.
void FlexPanel_ResetKeyIds()
{
    s_keyIds.clear();
    s_keysKnown = false;
    s_lastError.clear();
}

// The pointer is valid until the next unknown key or reset changes the string. The text is empty
// when nothing has been recorded.
const char* FlexPanel_GetLastError() { return s_lastError.c_str(); }

namespace {

// The structs whose conversion is under way, outermost first: a struct met again inside its own
// "nodes" would build children for ever, and their count is the depth of the tree being made.
std::vector<const KZObjectBase*> s_converting;

// Ties the push and the pop to a block, so each early return in FlexPanel_StructToNode also takes
// its struct off the list. Copying is forbidden because a copy would pop a second time.
struct ConvertingScope {
    explicit ConvertingScope(const KZObjectBase* o) { s_converting.push_back(o); }
    ~ConvertingScope() { s_converting.pop_back(); }
    ConvertingScope(const ConvertingScope&) = delete;
    ConvertingScope& operator=(const ConvertingScope&) = delete;
};

} // namespace

// Applies a struct's members to an existing node; properties the struct does not mention keep
// their values. An unknown key makes the result false but the rest is still applied, while a wrong
// type for "data", "layerElements" or "nodes" ends the conversion at once. Nothing is rolled back
// in either case.
bool FlexPanel_StructToNode(FlexNode node, RValue* value)
{
    // A value that is no struct, or a struct without members, changes nothing and counts as
    // success.
    if (!node || value->Kind() != VALUE_OBJECT || !value->obj || !value->obj->varMap) return true;
    FlexPanel_EnsureKeyIds();
    KZObjectBase* object = value->obj;
    for (const KZObjectBase* outer : s_converting)
        if (outer == object) {
            // If A's "nodes" holds A, the child's conversion finds A still on the list and stops
            // here. The same struct used for two siblings is accepted, since the first one has
            // left the list before the second begins.
            VM_Error("'nodes' property in flexpanel data holds a struct that contains it");
            return false;
        }
    // Each struct being converted is one level of the tree made from the outermost.
    if (int32_t(s_converting.size()) >= kFlexPanelMaxDepth) {
        // The outermost struct sees an empty list and the 1000th nested one sees 999 entries. One
        // level deeper sees 1000 and is refused, before it is added to the list.
        VM_Error("flexpanel data nested more than %d levels deep", kFlexPanelMaxDepth);
        return false;
    }
    const ConvertingScope scope(object);
    bool ok = true;
    // The clip flag, the child nodes and the layer elements are only gathered during the loop and
    // used after it, so the result does not depend on where these members stand in the map.
    bool clip = false;
    RValue nodes;
    RValue elements;
    bool hasNodes = false;
    bool hasElements = false;

    // Boxes are collected first: applying a key may allocate, which must not meet a map mid-walk.
    struct Entry {
        int32_t id;
        RValue* box;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(object->varMap->count));
    object->varMap->ForEach([&](auto& e) { entries.push_back({e.key, e.value}); });

    // Members are applied in the map's order. "margin" and "marginLeft" may come either way round,
    // as Yoga stores each edge separately and prefers the more specific one in layout. Two names
    // for one property, such as "gapRow" and "rowGap", overwrite each other, and the later one
    // stays.
    for (const Entry& e : entries) {
        const auto found = s_keyIds.find(e.id);
        if (found == s_keyIds.end()) {
            Fail(e.id);
            ok = false;
            continue;
        }
        const Key& key = kKeys[found->second];
        RValue* v = e.box;
        switch (key.act) {
        case Act::AlignContent: ApplyWord(node, kAlign, v, SetAlignContent); break;
        case Act::AlignItems: ApplyWord(node, kAlign, v, SetAlignItems); break;
        case Act::AlignSelf: ApplyWord(node, kAlign, v, SetAlignSelf); break;
        case Act::AspectRatio: YGNodeStyleSetAspectRatio(node, Number(v)); break;
        case Act::Display: ApplyWord(node, kDisplay, v, SetDisplay); break;
        case Act::Flex: YGNodeStyleSetFlex(node, Number(v)); break;
        case Act::FlexGrow: YGNodeStyleSetFlexGrow(node, Number(v)); break;
        case Act::FlexShrink: YGNodeStyleSetFlexShrink(node, Number(v)); break;
        case Act::FlexBasis:
            // Flex basis, width and height are the properties that pass an auto setter. The
            // minimum and maximum sizes below pass null, so "auto" there reads as 0 points.
            ApplySize(node, v, YGNodeStyleSetFlexBasis, YGNodeStyleSetFlexBasisPercent, YGNodeStyleSetFlexBasisAuto);
            break;
        case Act::FlexDirection: ApplyWord(node, kFlexDirection, v, SetFlexDirection); break;
        case Act::FlexWrap: ApplyWord(node, kWrap, v, SetWrap); break;
        // Gaps, like borders below, are read as plain numbers in points; they don't go through
        // ReadLength and so have no percent form.
        case Act::Gap: YGNodeStyleSetGap(node, YGGutter(key.arg), Number(v)); break;
        case Act::Justify: ApplyWord(node, kJustify, v, SetJustify); break;
        case Act::Direction: ApplyWord(node, kDirection, v, SetDirection); break;
        case Act::Margin: ApplyMargin(node, key.arg, ReadLength(v, false)); break;
        case Act::MarginInline: {
            // Sets the left and right edges one by one instead of Yoga's horizontal edge, so it
            // reads back as "marginLeft" and "marginRight", while "marginHorizontal" reads back
            // under its own name.
            const Length l = ReadLength(v, false);
            ApplyMargin(node, 0, l);
            ApplyMargin(node, 2, l);
            break;
        }
        case Act::Padding: {
            const Length l = ReadLength(v, false);
            if (l.percent) YGNodeStyleSetPaddingPercent(node, YGEdge(key.arg), l.value);
            else YGNodeStyleSetPadding(node, YGEdge(key.arg), l.value);
            break;
        }
        case Act::Border: YGNodeStyleSetBorder(node, YGEdge(key.arg), Number(v)); break;
        case Act::Position: {
            const Length l = ReadLength(v, false);
            if (l.percent) YGNodeStyleSetPositionPercent(node, YGEdge(key.arg), l.value);
            else YGNodeStyleSetPosition(node, YGEdge(key.arg), l.value);
            break;
        }
        case Act::PositionType: ApplyWord(node, kPositionType, v, SetPositionType); break;
        case Act::MinWidth: ApplySize(node, v, YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, nullptr); break;
        case Act::MaxWidth: ApplySize(node, v, YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, nullptr); break;
        case Act::MinHeight:
            ApplySize(node, v, YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent, nullptr);
            break;
        case Act::MaxHeight:
            ApplySize(node, v, YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent, nullptr);
            break;
        case Act::Width:
            ApplySize(node, v, YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto);
            break;
        case Act::Height:
            ApplySize(node, v, YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent, YGNodeStyleSetHeightAuto);
            break;
        case Act::Name: FlexPanel_SetNodeName(node, Text(v)); break;
        case Act::Data:
            // An object value with a null pointer is refused too. Members applied before this one
            // stay on the node.
            if (v->Kind() != VALUE_OBJECT || !v->obj) {
                VM_Error("flexpanel data must be a struct");
                return false;
            }
            FlexPanel_SetNodeData(node, v->obj);
            break;
        case Act::Nodes:
            // Keeps a copy of the value for use after the loop, when the other members have been
            // applied.
            RValue_CopyFrom(&nodes, v);
            hasNodes = true;
            break;
        case Act::LayerElements:
            RValue_CopyFrom(&elements, v);
            hasElements = true;
            break;
        case Act::ClipContent: clip = KZGB(v, 0); break;
        }
    }

    if (hasElements) {
        if (elements.Kind() != VALUE_ARRAY) {
            VM_Error("'layerElements' property in flexpanel data must be an array");
            return false;
        }
        // Made only now because clip is final once the loop has ended. If no panel results, the
        // conversion stops before the child nodes are touched.
        IUILayerContainer* panel = UILayer_MakePanelFromStruct(node, &elements, clip);
        if (!panel) return false;
        // The node takes ownership of the panel, and a UI object it had before is deleted.
        FlexPanel_SetUIObject(node, panel);
    }
    if (hasNodes) {
        if (nodes.Kind() != VALUE_ARRAY) {
            VM_Error("'nodes' property in flexpanel data must be an array");
            return false;
        }
        // The new list replaces the old children. They are detached, not freed, so they keep their
        // table slots and ids and become roots. A struct without "nodes" leaves the children
        // alone.
        YGNodeRemoveAllChildren(node);
        // Children are inserted into a node that lays out its children, not one that measures itself.
        YGNodeSetMeasureFunc(node, nullptr);
        // An array value without storage counts as empty, which leaves the node without children.
        const int32_t n = nodes.arr ? Array_GetLength(nodes.arr) : 0;
        for (int32_t i = 0; i < n; ++i) {
            FlexNode child = FlexPanel_CreateNode(nullptr);
            if (!child) break;
            // The child joins the tree before its struct is read, so it remains there, possibly
            // half styled, even if its conversion fails.
            YGNodeInsertChild(node, child, size_t(i));
            // The array may be read again after a nested conversion; index it afresh each time.
            RValue element;
            // If the array has become shorter meanwhile, the element stays unset and the child
            // keeps Yoga's default style.
            if (nodes.arr && i < Array_GetLength(nodes.arr)) RValue_CopyFrom(&element, Array_GetItemAddress(nodes.arr, i));
            // One failing child does not stop its siblings; the failure is only remembered for the
            // return value.
            if (!FlexPanel_StructToNode(child, &element)) ok = false;
        }
    }
    return ok;
}

// ---- node to struct ---------------------------------------------------------------------------------

void FlexPanel_AddLengthValue(KZObjectBase* object, const char* key, float value, int32_t unit)
{
    // Percentages become text ending in "%", which ReadLength turns back into a percentage. Other
    // units are written as a bare number, which reads back as points.
    if (unit != YGUnitPercent) {
        object->AddReal(key, double(value), kPanelMember);
        return;
    }
    // The longest finite float takes 39 digits; with a sign, two decimals, the percent sign and
    // the final null that is 45 characters.
    char text[64];
    // Whole numbers lose their decimals: 50 becomes "50%" and 33.333 becomes "33.33%". The limit
    // of 2e9 keeps the cast within int32_t, whose maximum is 2147483647; larger values take the
    // decimal form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 2e9f)
        std::snprintf(text, sizeof text, "%d%%", int32_t(value));
    else
        std::snprintf(text, sizeof text, "%.2f%%", double(value));
    object->AddString(key, text, kPanelMember);
}

namespace {

// The order in which edges are written: left, right, bottom, top, start, end, horizontal,
// vertical, all. The name arrays in FlexPanel_NodeToStruct must follow this order, not Yoga's
// numbering.
constexpr int32_t kEdgeOrder[9] = {0, 2, 3, 1, 4, 5, 6, 7, 8};

void AddLength(KZObjectBase* o, const char* key, YGValue v)
{
    // Yoga marks an undefined length with NaN and gives auto a NaN value as well, so both are left
    // out of the struct.
    if (!std::isnan(v.value)) FlexPanel_AddLengthValue(o, key, v.value, int32_t(v.unit));
}
void AddNumber(KZObjectBase* o, const char* key, float v)
{
    if (!std::isnan(v)) o->AddReal(key, double(v), kPanelMember);
}
void AddWord(KZObjectBase* o, const char* key, const WordTable& t, int32_t value, int32_t fallback)
{
    // A missing key thus stands for the fallback. For "alignItems" the fallback is stretch, so
    // stretch writes nothing and center writes "center".
    if (value != fallback) o->AddString(key, ValueWord(t, value), kPanelMember);
}

} // namespace

// Replaces out with a new struct describing the node and, by recursion, its whole subtree. For a
// null node or one without a record the struct stays empty, so callers still get a struct. The old
// value of out is freed, so it must have been initialised.
void FlexPanel_NodeToStruct(FlexNode node, RValue* out)
{
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(o);
    RValue_Free(out);
    RValue_InitObject(out, o);
    const FlexPanelNodeInfo* info = FlexPanel_GetInfo(node);
    if (!node || !info) return;
    FlexPanel_EnsureKeyIds();

    if (info->name) o->AddString("name", info->name, kPanelMember);
    if (info->data) o->AddObject("data", info->data, kPanelMember);
    // The last argument of each AddWord call is Yoga's default for that property, which keeps an
    // untouched node's struct small.
    AddWord(o, "alignContent", kAlign, YGNodeStyleGetAlignContent(node), YGAlignFlexStart);
    AddWord(o, "alignItems", kAlign, YGNodeStyleGetAlignItems(node), YGAlignStretch);
    AddWord(o, "alignSelf", kAlign, YGNodeStyleGetAlignSelf(node), YGAlignAuto);
    AddNumber(o, "aspectRatio", YGNodeStyleGetAspectRatio(node));
    AddWord(o, "display", kDisplay, YGNodeStyleGetDisplay(node), YGDisplayFlex);
    AddNumber(o, "flex", YGNodeStyleGetFlex(node));
    // Yoga returns 0 both for an unset grow factor and for one set to 0, so the two can't be told
    // apart and neither is written. Shrink is treated the same way.
    if (YGNodeStyleGetFlexGrow(node) != 0.0f) AddNumber(o, "flexGrow", YGNodeStyleGetFlexGrow(node));
    if (YGNodeStyleGetFlexShrink(node) != 0.0f) AddNumber(o, "flexShrink", YGNodeStyleGetFlexShrink(node));
    AddLength(o, "flexBasis", YGNodeStyleGetFlexBasis(node));
    AddWord(o, "flexDirection", kFlexDirection, YGNodeStyleGetFlexDirection(node), YGFlexDirectionColumn);
    AddWord(o, "flexWrap", kWrap, YGNodeStyleGetFlexWrap(node), YGWrapNoWrap);
    AddNumber(o, "gapColumn", YGNodeStyleGetGap(node, YGGutterColumn));
    AddNumber(o, "gapRow", YGNodeStyleGetGap(node, YGGutterRow));
    AddNumber(o, "gap", YGNodeStyleGetGap(node, YGGutterAll));
    AddWord(o, "justifyContent", kJustify, YGNodeStyleGetJustifyContent(node), YGJustifyFlexStart);
    AddWord(o, "direction", kDirection, YGNodeStyleGetDirection(node), YGDirectionInherit);

    static const char* const kMargins[9] = {"marginLeft",  "marginRight", "marginBottom",     "marginTop",     "marginStart",
                                            "marginEnd",   "marginHorizontal", "marginVertical", "margin"};
    static const char* const kPaddings[9] = {"paddingLeft", "paddingRight", "paddingBottom", "paddingTop", "paddingStart",
                                             "paddingEnd", "paddingHorizontal", "paddingVertical", "padding"};
    static const char* const kPositions[9] = {"left", "right", "bottom", "top", "start", "end", "horizontal", "vertical",
                                              "position"};
    static const char* const kBorders[9] = {"borderLeft", "borderRight", "borderBottom", "borderTop", "borderStart",
                                            "borderEnd", "borderHorizontal", "borderVertical", "border"};
    // Name and edge share the index: i = 1 takes edge 2 from kEdgeOrder, the right one, and writes
    // "marginRight".
    for (int32_t i = 0; i < 9; ++i) AddLength(o, kMargins[i], YGNodeStyleGetMargin(node, YGEdge(kEdgeOrder[i])));
    for (int32_t i = 0; i < 9; ++i) AddLength(o, kPaddings[i], YGNodeStyleGetPadding(node, YGEdge(kEdgeOrder[i])));
    for (int32_t i = 0; i < 9; ++i) AddLength(o, kPositions[i], YGNodeStyleGetPosition(node, YGEdge(kEdgeOrder[i])));
    // Yoga returns borders as a plain float without a unit, hence AddNumber instead of AddLength.
    for (int32_t i = 0; i < 9; ++i) AddNumber(o, kBorders[i], YGNodeStyleGetBorder(node, YGEdge(kEdgeOrder[i])));
    AddWord(o, "positionType", kPositionType, YGNodeStyleGetPositionType(node), YGPositionTypeRelative);
    AddLength(o, "minWidth", YGNodeStyleGetMinWidth(node));
    AddLength(o, "maxWidth", YGNodeStyleGetMaxWidth(node));
    AddLength(o, "minHeight", YGNodeStyleGetMinHeight(node));
    AddLength(o, "maxHeight", YGNodeStyleGetMaxHeight(node));
    AddLength(o, "width", YGNodeStyleGetWidth(node));
    AddLength(o, "height", YGNodeStyleGetHeight(node));

    const size_t n = YGNodeGetChildCount(node);
    // A node without children gets no "nodes" key at all, not an empty array.
    if (n > 0) {
        RValue children;
        Array_MakeValue(&children, nullptr);
        RValue child;
        // Counts down without letting the unsigned index wrap: for 3 children i is 2, 1, 0. Each
        // struct is stored at its own index, so the array still has the children's order.
        for (size_t i = n; i-- > 0;) {
            // The same child value serves each step, since the call frees what it held before and
            // puts a new struct in it.
            FlexPanel_NodeToStruct(YGNodeGetChild(node, i), &child);
            Array_SetElement(&children, &child, nullptr, int32_t(i));
        }
        o->AddValue("nodes", &children, kPanelMember);
    }
    // Both keys come from the UI object, so a plain script node has neither of them.
    if (info->uiObject) {
        RValue elements;
        info->uiObject->ElementsToArray(&elements);
        o->AddValue("layerElements", &elements, kPanelMember);
        o->AddBool("clipContent", info->uiObject->GetClipContent() ? 1 : 0, kPanelMember);
    }
}

void FlexPanel_ReadNodeById(int32_t id, RValue* out)
{
    // Clearing comes before the lookup, so an id without a node leaves out unset instead of
    // holding its earlier value. As it is freed first, out must be initialised by the caller.
    RValue_Free(out);
    RValue_InitUnset(out);
    // A deleted node's id reads as unset, like an id never handed out.
    if (FlexNode node = FlexPanel_GetNode(id)) FlexPanel_NodeToStruct(node, out);
}
