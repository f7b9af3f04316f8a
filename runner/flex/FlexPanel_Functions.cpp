// The flex panel built-ins: nodes made from nothing, a struct or JSON text; building and taking
// apart trees; names and script data; every style property; layout and its results.
//
// Numbers that name an edge, a gutter or an enumeration value are range-checked before the layout
// library sees them (it indexes arrays with them and aborts on unknown values), and any fatal check
// of the library that still fires becomes a script error here instead of ending the program.
#include "runner/flex/FlexPanel_Functions.h"

#include <json-c/json.h>
#include <yoga/Yoga.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "runner/code/Builtin.h"
#include "runner/flex/FlexPanel.h"
#include "runner/flex/FlexPanel_Internal.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptObject.h"
#include "runner/json/Json.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/ui/UILayer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// The last argument for the members of the structs these built-ins fill in, used by
// SetLengthResult and by the layout position getter. A change here alters the members of both
// kinds of result struct together.
constexpr uint32_t kMember = 7;

// Runs a built-in's body; a fatal check of the layout library becomes a script error.
template <class F> void Guard(F&& body)
{
    // Stays null unless the library throws, and it is the pointer, not the text, that decides
    // whether an error is raised. An exception with an empty message is therefore still reported.
    const char* failure = nullptr;
    std::string text;
    try {
        // Only std::logic_error is turned into a script error here. Another kind of exception
        // passes through Guard unchanged.
        body();
    } catch (const std::logic_error& e) {
        // The message is copied because the exception object, and the text what() points to, are
        // gone once the catch block ends, while VM_Error is called after it. The string is
        // declared outside the try block so that failure stays valid until then.
        text = e.what();
        failure = text.c_str();
    }
    if (failure) VM_Error("flexpanel layout error - %s", failure);
}

// Declares the body function, defines the registered entry that runs it inside Guard, and ends
// with the head of the body's definition, so that the braces written after a use of the macro
// become the body. A return there leaves only the body and goes back through Guard. The entry's
// self and other are not passed on, so a body can use only result, argc and args.
#define FLEX_BUILTIN(name)                                                                          \
    static void name##_Body(RValue& result, int32_t argc, RValue* args);                           \
    KZ_BUILTIN(name)                                                                                \
    {                                                                                               \
        (void)self;                                                                                 \
        (void)other;                                                                                \
        Guard([&] { name##_Body(result, argc, args); });                                           \
    }                                                                                               \
    static void name##_Body([[maybe_unused]] RValue& result, [[maybe_unused]] int32_t argc,        \
                            [[maybe_unused]] RValue* args)

// Turns a node into a script reference. Null becomes undefined, so callers can pass on the outcome
// of a lookup (no such child, no parent) without a test of their own.
void SetHandle(RValue& out, FlexNode node)
{
    // Whatever the value held is released before its fields are overwritten by hand, since the
    // assignments below would simply drop it.
    RValue_Free(&out);
    if (!node) {
        RValue_SetUndefined(&out);
        return;
    }
    out.flags = 0;
    out.kind = VALUE_REF;
    // The type tag goes in the upper 32 bits and the node id in the lower 32: tag 0x8000007 with
    // id 5 gives 0x0800000700000005. The id goes through uint32_t first, because widening a
    // negative id directly would fill the upper half with ones and spoil the tag.
    out.v64 = int64_t((uint64_t(kRefTagFlexPanel) << 32) | uint64_t(uint32_t(FlexPanel_GetNodeId(node))));
}

// The node argument at position i: the getter reports a bad handle itself; a handle that still names
// no live node is reported with its position counted from 0.
FlexNode ArgNode(RValue* args, int i)
{
    // The count and the table are asked for anew at each call, as nodes may have been created or
    // deleted since the last one. The code below does not rely on this getter alone: the id is
    // looked up again, and null is returned after an error, so each caller tests the node before
    // using it.
    const int32_t id = KZGRef(args, i, kRefTagFlexPanel, FlexPanel_GetNodeCount(), FlexPanel_GetTable());
    FlexNode node = FlexPanel_GetNode(id);
    if (!node) VM_Error("invalid flexpanel node at argument %d", i);
    return node;
}

// An enumeration, edge or gutter number in [0, last]; reported otherwise.
bool ArgRange(RValue* args, int i, const char* what, int32_t last, int32_t* out)
{
    *out = KZGI32(args, i);
    // The number has been stored in *out even when it is out of range, so callers may use it only
    // after a true result. Both ends are allowed: with last = 8, the values 0 and 8 pass, while -1
    // and 9 are reported.
    if (*out >= 0 && *out <= last) return true;
    VM_Error("invalid flexpanel %s %d at argument %d (expecting 0 to %d)", what, *out, i, last);
    return false;
}

// The highest accepted value of each library enumeration, all of which count from 0; edge 8, for
// instance, is "all edges" and gutter 2 is "all gutters". They must not exceed what the linked
// layout library knows, or ArgRange would let through numbers that the library then indexes with
// or aborts on. A value the library gains later stays out of reach of scripts until its limit is
// raised here.
constexpr int32_t kLastEdge = 8, kLastGutter = 2, kLastAlign = 8, kLastJustify = 5, kLastFlexDirection = 3,
                  kLastWrap = 2, kLastDirection = 2, kLastPositionType = 2, kLastDisplay = 1;

// Returns a library length as a new struct with the members value and unit. The unit is the
// library's own number (0 undefined, 1 point, 2 percent, 3 auto), so a width of 50 percent reads
// as value 50, unit 2. Undefined and auto lengths carry no number, and their value is NaN; scripts
// should look at the unit first.
void SetLengthResult(RValue& result, YGValue v)
{
    // The struct is handed to result before it has members. The AddReal calls below fill the same
    // object through o.
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(o);
    RValue_Free(&result);
    RValue_InitObject(&result, o);
    o->AddReal("value", double(v.value), kMember);
    o->AddReal("unit", double(int32_t(v.unit)), kMember);
}

// For built-ins with optional arguments, which read args directly and test argc themselves instead
// of going through BuiltinArgs. More arguments than the minimum are accepted. Callers return at
// once on false, since args[0] may not exist then.
bool HasArgs(const char* name, int32_t argc, int32_t least)
{
    if (argc >= least) return true;
    VM_Error("%s() - wrong number of arguments", name);
    return false;
}

} // namespace

// ---- tree, names, data ------------------------------------------------------------------------------

FLEX_BUILTIN(F_FlexpanelCreateNode)
{
    // Starts from a node with default style and applies the argument to it, if there is one. A
    // struct is used as it is; any other defined value is read as JSON text and converted to a
    // script value first, so both forms end in the same FlexPanel_StructToNode call.
    FlexNode node = FlexPanel_CreateNode(nullptr);
    // The handle is stored before the argument is looked at, so that the early return for a
    // missing or undefined argument already has its result. It also means that result refers to
    // the new node when an error is raised further down.
    SetHandle(result, node);
    if (!node || argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    RValue data;
    if (args[0].Kind() == VALUE_OBJECT) {
        RValue_CopyFrom(&data, &args[0]);
    } else {
        const char* text = KZGS(args, 0);
        // Failure is judged by the error code and not by a null tree, because json-c represents
        // the valid JSON text "null" as a null pointer.
        json_tokener_error error = json_tokener_success;
        json_object* tree = json_tokener_parse_verbose(text, &error);
        if (error != json_tokener_success) {
            if (tree) json_object_put(tree);
            VM_Error("json parsing error - %s", json_tokener_error_desc(error));
            return;
        }
        Json_ToRValue(&data, "", tree);
        // Gives up the reference the parser returned. The value in data is used after this, so it
        // must not depend on the JSON tree any longer.
        json_object_put(tree);
    }
    // The error text goes through "%s" because it can contain key names from the script, and a
    // percent sign in one would otherwise be taken as a format directive.
    if (!FlexPanel_StructToNode(node, &data)) VM_Error("%s", FlexPanel_GetLastError());
}

FLEX_BUILTIN(F_FlexpanelDeleteNode)
{
    if (!HasArgs("flexpanel_delete_node", argc, 1)) return;
    // Without a second argument only the node itself goes, and its children live on as separate
    // roots whose handles still work.
    const bool recursive = argc >= 2 && KZGB(args, 1);
    // Unlike ArgNode, this passes no node table and looks the id up itself, so that a second
    // deletion of the same node gets its own message below. As ids are never reused, an old handle
    // cannot name a newer node by accident.
    const int32_t id = KZGRef(args, 0, kRefTagFlexPanel, FlexPanel_GetNodeCount(), nullptr, true);
    FlexNode node = FlexPanel_GetNode(id);
    if (!node) {
        VM_Error("Flexpanel node has already been deleted");
        return;
    }
    // Nodes made by flexpanel_create_node start without a UI object, so a null here is normal and
    // allows the deletion. The test has to come before FlexPanel_FreeNode, which destroys the UI
    // object together with the node.
    if (IUILayerContainer* ui = FlexPanel_GetUIObject(node); ui && ui->IsRoot()) {
        VM_Error("The root node of a UI layer cannot be deleted");
        return;
    }
    FlexPanel_FreeNode(node, recursive);
}

FLEX_BUILTIN(F_FlexpanelNodeInsertChild)
{
    // Makes a detached node the child of another at a given position. All checks come before the
    // first change, so a refused insertion leaves both trees as they were.
    BuiltinArgs<3> a(argc, args);
    FlexNode parent = ArgNode(a.args, 0);
    if (!parent) return;
    FlexNode child = ArgNode(a.args, 1);
    if (!child) return;
    const int32_t index = KZGI32(a.args, 2);
    // A node has one parent at most, and the library treats inserting an owned child as a fatal
    // error. To move a node, a script removes it from its old parent first.
    if (YGNodeGetParent(child)) {
        VM_Error("cannot insert child that is already added to another flexpanel node");
        return;
    }
    // A node placed under itself or one of its descendants would make a cycle that layout, reading
    // back and recursive deletion never leave.
    if (FlexPanel_IsSelfOrAncestor(child, parent)) {
        // Only a child that is the root of its own tree gets this far, so the case caught here is
        // a parent that lies inside the child's tree, or is the child itself.
        VM_Error("cannot insert a flexpanel node under itself or one of its descendants");
        return;
    }
    const int32_t count = int32_t(YGNodeGetChildCount(parent));
    // An index equal to the count is allowed and appends: with 3 children, 0 to 3 are valid and 4
    // is reported. Negative numbers must be stopped here, because the size_t conversion below
    // would turn -1 into a huge index.
    if (index < 0 || index > count) {
        VM_Error("cannot insert child at index %d, only %d children in this node", index, count);
        return;
    }
    // The child may bring a whole subtree along, so its deepest branch counts and not just the one
    // new level. Both parts have to be measured while the two trees are still separate.
    if (FlexPanel_LevelsAbove(parent) + FlexPanel_SubtreeLevels(child) > kFlexPanelMaxDepth) {
        VM_Error("cannot insert child: the flexpanel tree would be more than %d levels deep", kFlexPanelMaxDepth);
        return;
    }
    // A node that measures itself cannot have children.
    YGNodeSetMeasureFunc(parent, nullptr);
    // The link in the layout tree is made first, so UILayer_WireInsertedChild already finds the
    // child under its parent.
    YGNodeInsertChild(parent, child, size_t(index));
    UILayer_WireInsertedChild(parent, child);
}

FLEX_BUILTIN(F_FlexpanelNodeRemoveChild)
{
    BuiltinArgs<2> a(argc, args);
    FlexNode parent = ArgNode(a.args, 0);
    if (!parent) return;
    FlexNode child = ArgNode(a.args, 1);
    if (!child) return;
    // A grandchild is refused as well; only the immediate parent may be named. A node without a
    // parent fails the same test, since its parent is null.
    if (YGNodeGetParent(child) != parent) {
        VM_Error("flexpanel_node_remove_child() called with child which is not a direct child of root");
        return;
    }
    // This detaches and does not delete. The child keeps its record, its own subtree and its
    // handle, becomes a root, and can be inserted elsewhere or deleted later.
    YGNodeRemoveChild(parent, child);
}

FLEX_BUILTIN(F_FlexpanelNodeRemoveAllChildren)
{
    BuiltinArgs<1> a(argc, args);
    // The children are detached and not freed, so each becomes a root of its own and remains
    // valid. A script that drops its handles to them has to delete them beforehand, or use a
    // recursive delete on this node instead.
    if (FlexNode node = ArgNode(a.args, 0)) YGNodeRemoveAllChildren(node);
}

FLEX_BUILTIN(F_FlexpanelNodeGetNumChildren)
{
    BuiltinArgs<1> a(argc, args);
    // The result is set before the handle is checked, so a bad handle still leaves a number, 0,
    // behind. The numeric style getters below follow the same pattern.
    RValue_SetReal(&result, 0);
    if (FlexNode node = ArgNode(a.args, 0)) RValue_SetReal(&result, double(YGNodeGetChildCount(node)));
}

namespace {

// By name: the node itself, else the first match among its descendants, children in order.
FlexNode FindByName(FlexNode node, const char* name)
{
    // Null for an unnamed node, which must not reach strcmp. Such a node never matches by name,
    // but its children are still searched.
    const char* own = FlexPanel_GetNodeName(node);
    if (own && std::strcmp(own, name) == 0) return node;
    // Each child's subtree is searched to the bottom before the next child is tried. With children
    // A and B, a match deep inside A is therefore found before B itself, even if B has the same
    // name and is nearer to the top.
    const int32_t n = FlexPanel_GetChildCount(node);
    for (int32_t i = 0; i < n; ++i)
        if (FlexNode found = FlexPanel_FindInSubtree(FlexPanel_GetChild(node, i), name, 0)) return found;
    return nullptr;
}

// The same order of search as FindByName, comparing hashes only: the null name passed down turns
// off the comparison of text. Different names can share a hash, in which case the first node in
// this order is returned.
FlexNode FindByHash(FlexNode node, int32_t hash)
{
    if (FlexPanel_GetNodeNameHash(node) == hash) return node;
    // Reached only when the node itself does not match, so a match on the starting node wins over
    // its descendants.
    const int32_t n = FlexPanel_GetChildCount(node);
    for (int32_t i = 0; i < n; ++i)
        if (FlexNode found = FlexPanel_FindInSubtree(FlexPanel_GetChild(node, i), nullptr, hash)) return found;
    return nullptr;
}

} // namespace

// The type of the second argument chooses between two different searches. A string looks through
// the node itself and its whole subtree, whereas a number is the position of a direct child. With
// no match the result is undefined.
FLEX_BUILTIN(F_FlexpanelNodeGetChild)
{
    BuiltinArgs<2> a(argc, args);
    RValue_SetUndefined(&result);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    // FindByName may return the starting node, so the handle that comes back can be the one passed
    // in.
    if (a.args[1].Kind() == VALUE_STRING) SetHandle(result, FindByName(node, KZGS(a.args, 1)));
    else SetHandle(result, FlexPanel_GetChild(node, KZGI32(a.args, 1)));
}

// Differs from flexpanel_node_get_child only in what a number means: here it is a name hash looked
// for in the node and its whole subtree, not a child position. A string is still compared as text.
FLEX_BUILTIN(F_FlexpanelNodeGetChildHash)
{
    BuiltinArgs<2> a(argc, args);
    RValue_SetUndefined(&result);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    if (a.args[1].Kind() == VALUE_STRING) SetHandle(result, FindByName(node, KZGS(a.args, 1)));
    else SetHandle(result, FindByHash(node, KZGI32(a.args, 1)));
}

FLEX_BUILTIN(F_FlexpanelNodeGetStruct)
{
    BuiltinArgs<1> a(argc, args);
    RValue_SetUndefined(&result);
    if (FlexNode node = ArgNode(a.args, 0)) FlexPanel_NodeToStruct(node, &result);
}

FLEX_BUILTIN(F_FlexpanelNodeGetParent)
{
    BuiltinArgs<1> a(argc, args);
    RValue_SetUndefined(&result);
    // A root has no parent, and SetHandle turns that null into undefined. Scripts can therefore
    // climb a tree until they get undefined.
    if (FlexNode node = ArgNode(a.args, 0)) SetHandle(result, YGNodeGetParent(node));
}

FLEX_BUILTIN(F_FlexpanelNodeGetName)
{
    BuiltinArgs<1> a(argc, args);
    RValue_SetUndefined(&result);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    // An unnamed node leaves the undefined set above in place, which keeps "no name" apart from
    // any string.
    if (const char* name = FlexPanel_GetNodeName(node)) RValue_SetString(&result, name);
}

FLEX_BUILTIN(F_FlexpanelNodeSetName)
{
    BuiltinArgs<2> a(argc, args);
    // The text argument is read only once the node is known to be live, so a bad handle is
    // reported first.
    if (FlexNode node = ArgNode(a.args, 0)) FlexPanel_SetNodeName(node, KZGS(a.args, 1));
}

FLEX_BUILTIN(F_FlexpanelNodeGetData)
{
    BuiltinArgs<1> a(argc, args);
    RValue_SetUndefined(&result);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    KZObjectBase* data = FlexPanel_GetNodeData(node);
    // The data struct is made on the first request and stored in the node, so reading can change
    // the node. Later calls return the same struct, and members a script adds to it are found
    // again. Storing it also makes it a permanent collector root, which keeps it alive when the
    // script holds no reference.
    if (!data) {
        data = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_MakePlain(data);
        FlexPanel_SetNodeData(node, data);
    }
    RValue v;
    RValue_InitObject(&v, data);
    RValue_CopyFrom(&result, &v);
}

FLEX_BUILTIN(F_FlexpanelNodeSetData)
{
    BuiltinArgs<2> a(argc, args);
    FlexNode node = ArgNode(a.args, 0);
    // A value that is not a struct is ignored without an error and leaves the old data in place,
    // so passing undefined does not clear it.
    if (node && a.args[1].Kind() == VALUE_OBJECT && a.args[1].obj) FlexPanel_SetNodeData(node, a.args[1].obj);
}

FLEX_BUILTIN(F_FlexpanelCalculateLayout)
{
    BuiltinArgs<4> a(argc, args);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    // Undefined becomes the library's NaN, meaning that this side is not limited. For example,
    // (node, undefined, 200, 1) lays the tree out left-to-right with a height of 200 and a free
    // width.
    const float w = a.args[1].Kind() == VALUE_UNDEFINED ? YGUndefined : KZGF(a.args, 1);
    const float h = a.args[2].Kind() == VALUE_UNDEFINED ? YGUndefined : KZGF(a.args, 2);
    int32_t direction = 0;
    if (!ArgRange(a.args, 3, "direction", kLastDirection, &direction)) return;
    // Calls the library directly instead of FlexPanel_CalculateLayout, whose false result carries
    // no message. A tree the library refuses throws from here, and Guard reports the library's own
    // text.
    YGNodeCalculateLayout(node, w, h, YGDirection(direction));
}

// A node outside every UI layer reads its values as they stand (laid out or not).
FLEX_BUILTIN(F_FlexpanelNodeLayoutGetPosition)
{
    RValue_SetUndefined(&result);
    // Tested before args[0] is touched, as this built-in reads its arguments without BuiltinArgs
    // because the second one is optional.
    if (!HasArgs("flexpanel_node_layout_get_position", argc, 1)) return;
    FlexNode node = ArgNode(args, 0);
    if (!node) return;
    // A UI-layer node never laid out gets its layer laid out first, as the drawing lays it out; any
    // other node reads its values as they stand.
    if (std::isnan(YGNodeLayoutGetWidth(node))) UILayer_RefreshLayout(UILayer_FindByNode(node));
    // Relative is the default: a missing or undefined second argument counts as true, and only a
    // value that reads as false asks for positions measured from the root.
    const bool relative = !(argc >= 2 && args[1].Kind() != VALUE_UNDEFINED && !KZGB(args, 1));
    double ox = 0, oy = 0;
    if (!relative)
        for (YGNodeRef p = YGNodeGetParent(node); p; p = YGNodeGetParent(p)) {
            // The sum starts at the parent, since the node's own left and top are added below. For
            // a node at left 5 in a panel at left 10 whose root is at 0, ox becomes 10 and the
            // reported left is 15. For a relative request both offsets stay 0.
            ox += YGNodeLayoutGetLeft(p);
            oy += YGNodeLayoutGetTop(p);
        }
    // Allocated only after the possible layout refresh above, so the values that follow are all
    // read from the same finished layout.
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(o);
    RValue_Free(&result);
    RValue_InitObject(&result, o);
    o->AddReal("left", YGNodeLayoutGetLeft(node) + ox, kMember);
    o->AddReal("top", YGNodeLayoutGetTop(node) + oy, kMember);
    o->AddReal("width", YGNodeLayoutGetWidth(node), kMember);
    o->AddReal("height", YGNodeLayoutGetHeight(node), kMember);
    o->AddReal("bottom", YGNodeLayoutGetBottom(node) + oy, kMember);
    o->AddReal("right", YGNodeLayoutGetRight(node) + ox, kMember);
    o->AddBool("hadOverflow", YGNodeLayoutGetHadOverflow(node) ? 1 : 0, kMember);
    // The direction the layout settled on, whereas the style getter returns the stored setting,
    // which may be 0 for inherit.
    o->AddReal("direction", double(int32_t(YGNodeLayoutGetDirection(node))), kMember);
    // Paddings and margins are read here as computed numbers, with percentages already resolved,
    // unlike the value and unit pairs of the style getters. The library gives computed values for
    // single edges only, and asking for a group such as horizontal or all is a fatal error, hence
    // one member for each side.
    o->AddReal("paddingLeft", YGNodeLayoutGetPadding(node, YGEdgeLeft), kMember);
    o->AddReal("paddingRight", YGNodeLayoutGetPadding(node, YGEdgeRight), kMember);
    o->AddReal("paddingTop", YGNodeLayoutGetPadding(node, YGEdgeTop), kMember);
    o->AddReal("paddingBottom", YGNodeLayoutGetPadding(node, YGEdgeBottom), kMember);
    o->AddReal("marginLeft", YGNodeLayoutGetMargin(node, YGEdgeLeft), kMember);
    o->AddReal("marginRight", YGNodeLayoutGetMargin(node, YGEdgeRight), kMember);
    o->AddReal("marginTop", YGNodeLayoutGetMargin(node, YGEdgeTop), kMember);
    o->AddReal("marginBottom", YGNodeLayoutGetMargin(node, YGEdgeBottom), kMember);
}

// ---- style getters ----------------------------------------------------------------------------------

#define FLEX_GET_NUMBER(name, expr)                                                                 \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<1> a(argc, args);                                                               \
        RValue_SetReal(&result, 0);                                                                 \
        if (FlexNode node = ArgNode(a.args, 0)) RValue_SetReal(&result, double(expr));              \
    }
// Takes the name of a library getter returning a YGValue, not an expression as its neighbours do,
// and calls it with the node. A bad handle leaves undefined, so a struct in the result means that
// the node was found.
#define FLEX_GET_LENGTH(name, getter)                                                               \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<1> a(argc, args);                                                               \
        RValue_SetUndefined(&result);                                                               \
        if (FlexNode node = ArgNode(a.args, 0)) SetLengthResult(result, getter(node));              \
    }
// Getters with an edge or gutter as their second argument.
#define FLEX_GET_BY(name, what, last, expr)                                                         \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<2> a(argc, args);                                                               \
        RValue_SetReal(&result, NAN);                                                               \
        FlexNode node = ArgNode(a.args, 0);                                                         \
        int32_t e = 0;                                                                              \
        if (!node || !ArgRange(a.args, 1, what, last, &e)) return;                                  \
        expr;                                                                                       \
    }

// The expressions given to these macros are pasted into the generated bodies and use names
// declared there: node, result, and e for the checked edge or gutter. Renaming one of those inside
// a macro breaks the uses below. The edge getters return what is stored for exactly that edge: a
// margin set for all edges (8) is not seen when left (0) is read. After a bad handle or number
// they leave NaN, even those that otherwise return a struct.
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetAlignContent, int32_t(YGNodeStyleGetAlignContent(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetAlignItems, int32_t(YGNodeStyleGetAlignItems(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetAlignSelf, int32_t(YGNodeStyleGetAlignSelf(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetAspectRatio, YGNodeStyleGetAspectRatio(node))
FLEX_GET_BY(F_FlexpanelNodeStyleGetBorder, "edge", kLastEdge,
            RValue_SetReal(&result, double(YGNodeStyleGetBorder(node, YGEdge(e)))))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetDirection, int32_t(YGNodeStyleGetDirection(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetDisplay, int32_t(YGNodeStyleGetDisplay(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetFlex, YGNodeStyleGetFlex(node))
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetFlexBasis, YGNodeStyleGetFlexBasis)
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetFlexDirection, int32_t(YGNodeStyleGetFlexDirection(node)))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetFlexGrow, YGNodeStyleGetFlexGrow(node))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetFlexShrink, YGNodeStyleGetFlexShrink(node))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetFlexWrap, int32_t(YGNodeStyleGetFlexWrap(node)))
FLEX_GET_BY(F_FlexpanelNodeStyleGetGap, "gutter", kLastGutter,
            RValue_SetReal(&result, double(YGNodeStyleGetGap(node, YGGutter(e)))))
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetHeight, YGNodeStyleGetHeight)
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetJustifyContent, int32_t(YGNodeStyleGetJustifyContent(node)))
FLEX_GET_BY(F_FlexpanelNodeStyleGetMargin, "edge", kLastEdge,
            SetLengthResult(result, YGNodeStyleGetMargin(node, YGEdge(e))))
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetMaxHeight, YGNodeStyleGetMaxHeight)
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetMaxWidth, YGNodeStyleGetMaxWidth)
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetMinHeight, YGNodeStyleGetMinHeight)
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetMinWidth, YGNodeStyleGetMinWidth)
FLEX_GET_BY(F_FlexpanelNodeStyleGetPadding, "edge", kLastEdge,
            SetLengthResult(result, YGNodeStyleGetPadding(node, YGEdge(e))))
FLEX_GET_BY(F_FlexpanelNodeStyleGetPosition, "edge", kLastEdge,
            SetLengthResult(result, YGNodeStyleGetPosition(node, YGEdge(e))))
FLEX_GET_NUMBER(F_FlexpanelNodeStyleGetPositionType, int32_t(YGNodeStyleGetPositionType(node)))
FLEX_GET_LENGTH(F_FlexpanelNodeStyleGetWidth, YGNodeStyleGetWidth)

// ---- style setters ----------------------------------------------------------------------------------

#define FLEX_SET_ENUM(name, what, last, setter, type)                                               \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<2> a(argc, args);                                                               \
        FlexNode node = ArgNode(a.args, 0);                                                         \
        int32_t v = 0;                                                                              \
        if (node && ArgRange(a.args, 1, what, last, &v)) setter(node, type(v));                     \
    }
#define FLEX_SET_FLOAT(name, setter)                                                                \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<2> a(argc, args);                                                               \
        if (FlexNode node = ArgNode(a.args, 0)) setter(node, KZGF(a.args, 1));                      \
    }
// (node, edge or gutter, float)
#define FLEX_SET_BY(name, what, last, setter, type)                                                 \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<3> a(argc, args);                                                               \
        FlexNode node = ArgNode(a.args, 0);                                                         \
        int32_t e = 0;                                                                              \
        if (node && ArgRange(a.args, 1, what, last, &e)) setter(node, type(e), KZGF(a.args, 2));    \
    }
// (node, real, unit): point and percent setters; other units do nothing.
#define FLEX_SET_SIZE(name, points, percent)                                                        \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<3> a(argc, args);                                                               \
        FlexNode node = ArgNode(a.args, 0);                                                         \
        if (!node) return;                                                                          \
        const float v = float(KZGR(a.args, 1));                                                     \
        const int32_t unit = KZGI32(a.args, 2);                                                     \
        if (unit == YGUnitPoint) points(node, v);                                                   \
        else if (unit == YGUnitPercent) percent(node, v);                                           \
    }
// The same for width and height, where any other unit means auto.
#define FLEX_SET_SIZE_AUTO(name, points, percent, autoSet)                                          \
    FLEX_BUILTIN(name)                                                                              \
    {                                                                                               \
        BuiltinArgs<3> a(argc, args);                                                               \
        FlexNode node = ArgNode(a.args, 0);                                                         \
        if (!node) return;                                                                          \
        const float v = float(KZGR(a.args, 1));                                                     \
        const int32_t unit = KZGI32(a.args, 2);                                                     \
        if (unit == YGUnitPoint) points(node, v);                                                   \
        else if (unit == YGUnitPercent) percent(node, v);                                           \
        else autoSet(node);                                                                         \
    }

FLEX_SET_ENUM(F_FlexpanelNodeStyleSetAlignContent, "align", kLastAlign, YGNodeStyleSetAlignContent, YGAlign)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetAlignItems, "align", kLastAlign, YGNodeStyleSetAlignItems, YGAlign)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetAlignSelf, "align", kLastAlign, YGNodeStyleSetAlignSelf, YGAlign)
FLEX_SET_FLOAT(F_FlexpanelNodeStyleSetAspectRatio, YGNodeStyleSetAspectRatio)
FLEX_SET_BY(F_FlexpanelNodeStyleSetBorder, "edge", kLastEdge, YGNodeStyleSetBorder, YGEdge)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetDirection, "direction", kLastDirection, YGNodeStyleSetDirection, YGDirection)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetDisplay, "display", kLastDisplay, YGNodeStyleSetDisplay, YGDisplay)
FLEX_SET_FLOAT(F_FlexpanelNodeStyleSetFlex, YGNodeStyleSetFlex)

FLEX_BUILTIN(F_FlexpanelNodeStyleSetFlexBasis)
{
    // Written out because flex basis fits neither size macro: auto has to be asked for with its
    // own unit, and an unknown unit changes nothing. For width and height, by contrast, any unit
    // other than point or percent means auto.
    BuiltinArgs<3> a(argc, args);
    FlexNode node = ArgNode(a.args, 0);
    if (!node) return;
    // Read for every unit, so a value has to be passed for auto too, although it has no effect
    // then.
    const float v = KZGF(a.args, 1);
    const int32_t unit = KZGI32(a.args, 2);
    if (unit == YGUnitPoint) YGNodeStyleSetFlexBasis(node, v);
    else if (unit == YGUnitPercent) YGNodeStyleSetFlexBasisPercent(node, v);
    else if (unit == YGUnitAuto) YGNodeStyleSetFlexBasisAuto(node);
}

// The border, gap, margin and padding setters take no unit and store points. Their getters for
// margin and padding still return a unit, since a length in the style need not have come from
// these setters. The min and max setters leave the node untouched for a unit other than point or
// percent, so they cannot be used to reset a limit to auto.
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetFlexDirection, "flex direction", kLastFlexDirection,
              YGNodeStyleSetFlexDirection, YGFlexDirection)
FLEX_SET_FLOAT(F_FlexpanelNodeStyleSetFlexGrow, YGNodeStyleSetFlexGrow)
FLEX_SET_FLOAT(F_FlexpanelNodeStyleSetFlexShrink, YGNodeStyleSetFlexShrink)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetFlexWrap, "wrap", kLastWrap, YGNodeStyleSetFlexWrap, YGWrap)
FLEX_SET_BY(F_FlexpanelNodeStyleSetGap, "gutter", kLastGutter, YGNodeStyleSetGap, YGGutter)
FLEX_SET_SIZE_AUTO(F_FlexpanelNodeStyleSetHeight, YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent,
                   YGNodeStyleSetHeightAuto)
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetJustifyContent, "justify", kLastJustify, YGNodeStyleSetJustifyContent,
              YGJustify)
FLEX_SET_BY(F_FlexpanelNodeStyleSetMargin, "edge", kLastEdge, YGNodeStyleSetMargin, YGEdge)
FLEX_SET_SIZE(F_FlexpanelNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent)
FLEX_SET_SIZE(F_FlexpanelNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent)
FLEX_SET_SIZE(F_FlexpanelNodeStyleSetMinHeight, YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent)
FLEX_SET_SIZE(F_FlexpanelNodeStyleSetMinWidth, YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent)
FLEX_SET_BY(F_FlexpanelNodeStyleSetPadding, "edge", kLastEdge, YGNodeStyleSetPadding, YGEdge)

FLEX_BUILTIN(F_FlexpanelNodeStyleSetPosition)
{
    // Has its own body because it needs four arguments: node, edge, value and unit. The edge is
    // checked first, and a wrong one returns before the value is read.
    BuiltinArgs<4> a(argc, args);
    FlexNode node = ArgNode(a.args, 0);
    int32_t edge = 0;
    if (!node || !ArgRange(a.args, 1, "edge", kLastEdge, &edge)) return;
    const float v = KZGF(a.args, 2);
    const int32_t unit = KZGI32(a.args, 3);
    // Any other unit, auto included, leaves the stored offset as it was.
    if (unit == YGUnitPoint) YGNodeStyleSetPosition(node, YGEdge(edge), v);
    else if (unit == YGUnitPercent) YGNodeStyleSetPositionPercent(node, YGEdge(edge), v);
}

// The position type decides how the offsets set above are used: 0 is static, where the library
// ignores them, 1 relative and 2 absolute. For the width below, (node, 50, 2) means 50 percent,
// while (node, 50, 3) sets auto and drops the 50.
FLEX_SET_ENUM(F_FlexpanelNodeStyleSetPositionType, "position type", kLastPositionType,
              YGNodeStyleSetPositionType, YGPositionType)
FLEX_SET_SIZE_AUTO(F_FlexpanelNodeStyleSetWidth, YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent,
                   YGNodeStyleSetWidthAuto)
