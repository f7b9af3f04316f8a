// Flex panel nodes and their built-ins: handles and the node table, struct and JSON conversion both
// ways, tree editing and its refusals, style setters and getters, layout results.
#include <json-c/json.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "runner/flex/FlexPanel.h"
#include "runner/function/BuiltinTables.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/json/Json.h"
#include "runner/sequence/SequenceBase.h"

using namespace builtin_call;

namespace {

// Shared setup and small helpers for reading script values. Tests count on node ids starting at 0
// and on a table of 10 slots, so teardown resets the node system instead of leaving nodes for the
// next test.
class FlexTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Struct_ResetPlainPrototype();
        FlexPanel_RegisterFunctions();
    }
    void TearDown() override
    {
        // Nodes can hold script structs as their data, so they are dropped before the base fixture
        // ends.
        FlexPanel_ResetAll();
        ContractTest::TearDown();
    }

    // A parse failure is reported with its text but does not stop the test; the caller then goes
    // on with whatever value came out.
    static RValue Parse(const char* text)
    {
        RValue out;
        EXPECT_TRUE(Json_ParseText(&out, text)) << text;
        return out;
    }
    static std::string Stringify(const RValue& v)
    {
        RValue out;
        Json_Stringify(&out, &v, false);
        return RValue_StringOrEmpty(&out);
    }
    // Anything that is not an object, or has no such member, gives a default value, so lookups can
    // be chained without a null check. The result is a copy and does not write back to the struct.
    static RValue Member(const RValue& o, const char* name)
    {
        RValue* v = o.Kind() == VALUE_OBJECT ? KZObjectBase_FindVarByName(o.obj, name) : nullptr;
        return v ? *v : RValue();
    }
    // A length struct as (value, unit).
    static std::pair<double, double> Len(const RValue& v) { return {Num(Member(v, "value")), Num(Member(v, "unit"))}; }
    // Goes through the script built-in, so JSON errors land in the recorded list. Without text the
    // built-in is called with no arguments at all, which is a different case from passing
    // undefined.
    static RValue Node(const char* json = nullptr) { return json ? Call("flexpanel_create_node", {json}) : Call("flexpanel_create_node", {}); }
    // The low 32 bits of a handle are the node id. The result is null for a value that is no
    // reference, such as the undefined a getter returns, and for the id of a deleted node.
    static FlexNode Ptr(const RValue& handle)
    {
        return handle.Kind() == VALUE_REF ? FlexPanel_GetNode(int32_t(handle.v64 & 0xFFFFFFFF)) : nullptr;
    }
    // A script value against JSON text, as JSON values (member order is the struct map's own).
    static ::testing::AssertionResult Same(const RValue& v, const char* want)
    {
        const std::string got = Stringify(v);
        // Text that does not parse gives null, and the test for both pointers keeps two failures
        // from counting as equal. The comparison also looks at types, so an integer does not equal
        // a double: expected texts write 4.0, not 4.
        json_object* a = json_tokener_parse(got.c_str());
        json_object* b = json_tokener_parse(want);
        const bool equal = a && b && json_object_equal(a, b);
        // Both trees are released before either return; json_object_put accepts null.
        json_object_put(a);
        json_object_put(b);
        if (equal) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " is not " << want;
    }
};

TEST_F(FlexTest, IdsAreNeverReusedAndTheTableGrowsByHalf)
{
    ErrorRecorder rec;
    RValue first = Node();
    EXPECT_EQ(first.Kind(), uint32_t(VALUE_REF));
    // The upper half of the handle is the type tag and the lower half the id, here 0.
    EXPECT_EQ(first.v64, int64_t(0x8000007LL << 32));
    EXPECT_EQ(FlexPanel_GetTableCapacity(), 10);
    // Nine more nodes make ten, with ids 0 to 9, which just fill the table. The eleventh grows it
    // from 10 to 10 + 5 = 15.
    for (int i = 1; i < 10; ++i) Node();
    EXPECT_EQ(FlexPanel_GetTableCapacity(), 10);
    RValue eleventh = Node();
    EXPECT_EQ(FlexPanel_GetNodeId(Ptr(eleventh)), 10);
    EXPECT_EQ(FlexPanel_GetTableCapacity(), 15);

    Call("flexpanel_delete_node", {first});
    EXPECT_TRUE(Errors().empty());
    // Id 0 has just been given up, yet the next node gets 11: ids only count upwards, so an old
    // handle cannot come to mean a new node.
    EXPECT_EQ(FlexPanel_GetNodeId(Ptr(Node())), 11);
    // A deleted handle: its own text in delete, the getter's report elsewhere.
    Call("flexpanel_delete_node", {first});
    EXPECT_TRUE(HasError("Flexpanel node has already been deleted"));
    Errors().clear();
    Call("flexpanel_node_get_name", {first});
    EXPECT_TRUE(HasError("invalid reference to (flexpanel)")) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(HasError("invalid flexpanel node at argument 0"));
    Errors().clear();
    // A plain number is taken as a node id. 99 was not handed out, and delete gives it the same
    // text as an id that was.
    Call("flexpanel_delete_node", {99});
    EXPECT_TRUE(HasError("Flexpanel node has already been deleted"));
    // The debugger's read of a deleted id is unset, not a crash.
    RValue read;
    FlexPanel_ReadNodeById(0, &read);
    EXPECT_EQ(read.Kind(), uint32_t(VALUE_UNSET));
}

TEST_F(FlexTest, StructValuesBecomeStyles)
{
    ErrorRecorder rec;
    RValue n = Node(R"({"width":"50%","height":"auto","flexBasis":"auto","marginLeft":"10px",
                        "marginTop":"auto","minWidth":"auto","paddingRight":"25%","maxHeight":"autoish"})");
    EXPECT_TRUE(Errors().empty());
    using P = std::pair<double, double>;
    // Units come back as numbers: 1 is points, 2 is percent and 3 is auto.
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_width", {n})), P(50, 2));
    // An auto length has NaN as its value. NaN does not compare equal even to itself, so value and
    // unit are checked separately here.
    EXPECT_TRUE(std::isnan(Len(Call("flexpanel_node_style_get_height", {n})).first));
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_height", {n})).second, 3);
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_flex_basis", {n})).second, 3);
    // Edges are numbered too: marginLeft is read back as edge 0, marginTop as 1 and paddingRight
    // as 2. The "px" suffix is dropped and gives points.
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_margin", {n, 0})), P(10, 1));
    // "auto" where the property has no auto reads as no number: zero points.
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_margin", {n, 1})), P(0, 1));
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_min_width", {n})), P(0, 1));
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_padding", {n, 2})), P(25, 2));
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_max_height", {n})), P(0, 1));
}

// Each row applies one struct to a new node and reads the style through its getter. A value that
// matches no word leaves the style alone, so the first two rows expect 4, the align items of an
// untouched node.
TEST_F(FlexTest, EnumerationWords)
{
    ErrorRecorder rec;
    struct Case {
        const char* json;
        const char* getter;
        double want;
    } cases[] = {
        {R"({"alignItems":2})", "flexpanel_node_style_get_align_items", 4},        // numbers never match
        {R"({"alignItems":"Center"})", "flexpanel_node_style_get_align_items", 4}, // case-sensitive
        {R"({"alignItems":"center"})", "flexpanel_node_style_get_align_items", 2},
        {R"({"alignSelf":"initial"})", "flexpanel_node_style_get_align_self", 4},
        {R"({"flexWrap":"wrap"})", "flexpanel_node_style_get_flex_wrap", 1},
        {R"({"flexDirection":"row-reverse"})", "flexpanel_node_style_get_flex_direction", 3},
        {R"({"justifyContent":"space-evenly"})", "flexpanel_node_style_get_justify_content", 5},
        {R"({"direction":"rtl"})", "flexpanel_node_style_get_direction", 2},
        {R"({"position":"absolute"})", "flexpanel_node_style_get_position_type", 2},
        {R"({"display":"none"})", "flexpanel_node_style_get_display", 1},
    };
    for (const Case& c : cases) {
        RValue v = Parse(c.json);
        FlexNode node = FlexPanel_CreateNode(nullptr);
        FlexPanel_StructToNode(node, &v);
        RValue h;
        // The node was made through the C++ interface, so its handle is put together by hand: tag
        // above, id below. The unsigned cast keeps the id from spilling into the tag.
        h.kind = VALUE_REF;
        h.v64 = int64_t((0x8000007ULL << 32) | uint32_t(FlexPanel_GetNodeId(node)));
        EXPECT_EQ(Num(Call(c.getter, {h})), c.want) << c.json;
    }
    // "initial" and "no-wrap" both undo a wrap.
    for (const char* word : {"initial", "no-wrap"}) {
        FlexNode node = FlexPanel_CreateNode(nullptr);
        // The wrap is set first so that the second word has something to undo. An unrecognised
        // word would leave it in place, and "flexWrap" would then appear in the text.
        RValue wrap = Parse(R"({"flexWrap":"wrap"})");
        FlexPanel_StructToNode(node, &wrap);
        RValue undo = Parse((std::string(R"({"flexWrap":")") + word + "\"}").c_str());
        FlexPanel_StructToNode(node, &undo);
        RValue back;
        FlexPanel_NodeToStruct(node, &back);
        // Only styles that differ from their defaults are written, so "{}" means the node is back
        // to its initial state.
        EXPECT_EQ(Stringify(back), "{}") << word;
    }
}

TEST_F(FlexTest, ChildrenAndConversionFailures)
{
    ErrorRecorder rec;
    RValue root = Node(R"({"nodes":[{"name":"a"},{"name":"b","nodes":[{"name":"c"}]}]})");
    // Only direct children count: "c" sits under "b" and is not included.
    EXPECT_EQ(Num(Call("flexpanel_node_get_num_children", {root})), 2);
    // A string argument is a name and is looked up in the whole subtree, so the grandchild is
    // found from the root. A number is an index among direct children, and one out of range gives
    // undefined.
    RValue c = Call("flexpanel_node_get_child", {root, "c"});
    EXPECT_EQ(Str(Call("flexpanel_node_get_name", {c})), "c");
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_child", {root, 5})), nullptr);
    EXPECT_EQ(Call("flexpanel_node_get_child", {root, 5}).Kind(), uint32_t(VALUE_UNDEFINED));
    // A never-named node has name hash 0.
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_child_hash", {root, 0})), Ptr(root));

    // An empty "nodes" drops the children, which live on as roots.
    FlexNode a = FlexPanel_GetChild(Ptr(root), 0);
    RValue none = Parse(R"({"nodes":[]})");
    EXPECT_TRUE(FlexPanel_StructToNode(Ptr(root), &none));
    EXPECT_EQ(FlexPanel_GetChildCount(Ptr(root)), 0);
    EXPECT_EQ(FlexPanel_GetParent(a), nullptr);
    EXPECT_STREQ(FlexPanel_GetNodeName(a), "a");

    // Three members with the wrong type, each with its own message. The list is cleared after each
    // one, so a check cannot be met by the message before it.
    RValue five = Parse(R"({"nodes":5})");
    FlexPanel_StructToNode(Ptr(root), &five);
    EXPECT_TRUE(HasError("'nodes' property in flexpanel data must be an array"));
    Errors().clear();
    RValue data = Parse(R"({"data":3})");
    FlexPanel_StructToNode(Ptr(root), &data);
    EXPECT_TRUE(HasError("flexpanel data must be a struct"));
    Errors().clear();
    RValue elements = Parse(R"({"layerElements":{}})");
    FlexPanel_StructToNode(Ptr(root), &elements);
    EXPECT_TRUE(HasError("'layerElements' property in flexpanel data must be an array"));
    Errors().clear();

    // One unknown key deep in the tree fails the whole conversion, and names itself.
    RValue deep = Parse(R"({"width":10,"nodes":[{"nodes":[{"height":5,"bogusKey":1}]},{"width":3}]})");
    // The C++ call returns false and leaves the text in FlexPanel_GetLastError; the built-in used
    // next raises the same kind of text as a script error.
    EXPECT_FALSE(FlexPanel_StructToNode(Ptr(root), &deep));
    EXPECT_STREQ(FlexPanel_GetLastError(), "unknown flexpanel style key bogusKey");
    Node(R"({"nodes":[{"nodes":[{"oops":1}]}]})");
    EXPECT_TRUE(HasError("unknown flexpanel style key oops"));
    Errors().clear();
    Node("{not json");
    ASSERT_FALSE(Errors().empty());
    // rfind with position 0 tests for a prefix. The rest of the message is the parser's own and is
    // not compared.
    EXPECT_EQ(Errors()[0].rfind("json parsing error - ", 0), 0u) << Errors()[0];
    // Not an object: defaults; undefined: defaults.
    EXPECT_EQ(Stringify(Call("flexpanel_node_get_struct", {Node("12")})), "{}");
    RValue undef;
    EXPECT_EQ(Stringify(Call("flexpanel_node_get_struct", {Call("flexpanel_create_node", {undef})})), "{}");
}

// A struct reached again inside its own "nodes" (directly or through a child) is refused instead
// of building children for ever; the same struct twice side by side is no cycle.
TEST_F(FlexTest, StructsThatHoldThemselvesAreRefused)
{
    ErrorRecorder rec;
    // Puts the items into a new array and stores it as "nodes" on the holder's object. Copies of
    // an RValue share that object, so a struct already placed in an array still sees members added
    // later.
    auto nodesOf = [](RValue& holder, std::initializer_list<RValue> items) {
        RValue array;
        Array_MakeValue(&array, nullptr);
        int32_t i = 0;
        for (const RValue& item : items) Array_SetElement(&array, &item, nullptr, i++);
        holder.obj->AddValue("nodes", &array, 7);
    };
    RValue self = Parse(R"({"name":"self"})");
    nodesOf(self, {self});
    RValue outer = Parse(R"({"name":"outer"})");
    RValue inner = Parse(R"({"name":"inner"})");
    nodesOf(outer, {inner});
    // This closes the loop: outer already holds inner, and inner now holds outer. Neither struct
    // contains itself directly.
    nodesOf(inner, {outer});
    for (RValue* cyclic : {&self, &outer}) {
        Errors().clear();
        RValue n = Call("flexpanel_create_node", {*cyclic});
        EXPECT_TRUE(HasError("'nodes' property in flexpanel data holds a struct that contains it"))
            << (Errors().empty() ? "no error" : Errors()[0]);
        // The refusal is reported, but the call still returns a live node.
        ASSERT_NE(Ptr(n), nullptr);
    }
    Errors().clear();
    RValue leaf = Parse(R"({"width":4})");
    RValue twice = Parse(R"({})");
    // Both children come from one struct. The second is the one checked below, because a
    // conversion that refused every struct it had met before would lose that one.
    nodesOf(twice, {leaf, leaf});
    RValue n = Call("flexpanel_create_node", {twice});
    // The streamed part is evaluated only when the expectation fails, so Errors()[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    ASSERT_EQ(FlexPanel_GetChildCount(Ptr(n)), 2);
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_width", {Call("flexpanel_node_get_child", {n, 1})})),
              std::make_pair(4.0, 1.0));
}

// A tree may be 1,000 levels deep, whether a struct nests that far or insertions build it; one more
// level is refused (laying out, reading back and deleting recurse once per level).
TEST_F(FlexTest, TreesDeeperThanTheLimitAreRefused)
{
    ErrorRecorder rec;
    // Builds from the inside out, in a loop. The innermost struct is level 1 and each turn wraps
    // one more around it, so chain(3) makes two turns.
    auto chain = [](int32_t levels) {
        RValue s = Parse(R"({"width":1})");
        for (int32_t i = 1; i < levels; ++i) {
            RValue outer = Parse("{}");
            RValue array;
            Array_MakeValue(&array, nullptr);
            Array_SetElement(&array, &s, nullptr, 0);
            outer.obj->AddValue("nodes", &array, 7);
            s = outer;
        }
        return s;
    };
    Call("flexpanel_create_node", {chain(1001)});
    EXPECT_TRUE(HasError("flexpanel data nested more than 1000 levels deep"))
        << (Errors().empty() ? "no error" : Errors()[0]);
    Errors().clear();
    RValue deep = Call("flexpanel_create_node", {chain(1000)});
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    FlexNode last = Ptr(deep);
    // The count starts at 1 for the root. When the loop ends, "last" is the deepest node, which
    // the insertions below need.
    int32_t levels = 1;
    for (; FlexPanel_GetChildCount(last) > 0; ++levels) last = FlexPanel_GetChild(last, 0);
    EXPECT_EQ(levels, 1000);
    // Laying out at exactly the limit has to work, since the limit exists for the recursion done
    // here.
    Call("flexpanel_calculate_layout", {deep, 100, 100, 1});
    RValue leaf = Call("flexpanel_create_node", {});
    // The limit is tried from both ends: a leaf below the deepest node is 1000 + 1 levels, and the
    // whole tree below the leaf is 1 + 1000. Either check alone would miss the other case.
    Call("flexpanel_node_insert_child", {FlexPanel_GetNodeId(last), leaf, 0});
    Call("flexpanel_node_insert_child", {leaf, deep, 0});
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "cannot insert child: the flexpanel tree would be more than 1000 levels deep");
    EXPECT_EQ(Errors()[1], Errors()[0]);
    EXPECT_EQ(FlexPanel_GetParent(Ptr(leaf)), nullptr);
    // One level up there is room for it.
    Errors().clear();
    // The parent of the deepest node is at level 999, so the leaf lands on level 1000. Index 1
    // puts it beside "last", the only child there.
    Call("flexpanel_node_insert_child", {FlexPanel_GetNodeId(FlexPanel_GetParent(last)), leaf, 1});
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    // The second argument asks for recursive deletion, which here runs through the full 1000
    // levels and takes the leaf along.
    Call("flexpanel_delete_node", {deep, 1});
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(FlexTest, NodeToStructOrderAndTexts)
{
    ErrorRecorder rec;
    RValue n = Node(R"({"height":7,"width":"12.5%","margin":4,"marginTop":"50%","padding":1,
                        "alignItems":"center","flexDirection":"row","gap":3,"name":"box","borderLeft":2,
                        "top":6,"flexGrow":1,"position":"absolute","nodes":[{"flexShrink":2}]})");
    EXPECT_TRUE(Errors().empty());
    // Several texts change on the way: "position":"absolute" returns as "positionType", "12.5%"
    // gains a second decimal, and numbers become doubles. "margin" and "marginTop" stay separate
    // entries instead of being merged into edges.
    EXPECT_TRUE(Same(Call("flexpanel_node_get_struct", {n}),
                     R"({"name":"box","alignItems":"center","flexGrow":1.0,"flexDirection":"row","gap":3.0,)"
                     R"("marginTop":"50%","margin":4.0,"padding":1.0,"top":6.0,"borderLeft":2.0,)"
                     R"("positionType":"absolute","width":"12.50%","height":7.0,"nodes":[{"flexShrink":2.0}]})"));
    // A value with no word in its table is written as an empty string.
    Call("flexpanel_node_style_set_align_items", {n, 5});
    EXPECT_EQ(Str(Member(Call("flexpanel_node_get_struct", {n}), "alignItems")), "");

    // An all-edges position reads back as "position" 10, which as a struct key names the position
    // type and matches no word: the position type stays.
    RValue p = Node();
    // Edge 8 stands for all edges; the value is 10 and the unit 1, points.
    Call("flexpanel_node_style_set_position", {p, 8, 10, 1});
    RValue back = Call("flexpanel_node_get_struct", {p});
    EXPECT_TRUE(Same(back, R"({"position":10.0})"));
    RValue again = Call("flexpanel_create_node", {back});
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_position_type", {again})), 1);
}

TEST_F(FlexTest, InsertChildRules)
{
    ErrorRecorder rec;
    // The ids matter later in this test: the parent is 0, its two children are 1 and 2, and x
    // becomes 3.
    RValue parent = Node(R"({"nodes":[{},{}]})");
    RValue x = Node();
    Call("flexpanel_node_insert_child", {parent, x, 3});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "cannot insert child at index 3, only 2 children in this node");
    Errors().clear();
    Call("flexpanel_node_insert_child", {parent, x, 2}); // the count appends
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_child", {parent, 2})), Ptr(x));
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_parent", {x})), Ptr(parent));
    // Having a parent is enough for the refusal, even when it is the same one. To move a child it
    // must be removed first.
    Call("flexpanel_node_insert_child", {parent, x, 0});
    EXPECT_TRUE(HasError("cannot insert child that is already added to another flexpanel node"));
    Errors().clear();

    // No cycles: a node under itself or under its own descendant is refused.
    RValue grand = Node();
    Call("flexpanel_node_insert_child", {x, grand, 0});
    // The parent is two levels above grand, so the check has to follow the whole chain of parents
    // and not just look at the nearest one.
    Call("flexpanel_node_insert_child", {grand, parent, 0});
    Call("flexpanel_node_insert_child", {parent, parent, 0});
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(HasError("under itself or one of its descendants"));
    Errors().clear();

    // The arguments are the wrong way round: x is the parent of grand, not its child.
    Call("flexpanel_node_remove_child", {grand, x});
    EXPECT_TRUE(HasError("flexpanel_node_remove_child() called with child which is not a direct child of root"));
    Errors().clear();
    Call("flexpanel_node_remove_child", {parent, x});
    EXPECT_EQ(Call("flexpanel_node_get_parent", {x}).Kind(), uint32_t(VALUE_UNDEFINED));
    // Removing x detaches it together with its own subtree, so grand is still its child.
    EXPECT_EQ(Num(Call("flexpanel_node_get_num_children", {x})), 1);

    // Deleting without recursion leaves the children as roots; with it, the whole subtree goes.
    Call("flexpanel_delete_node", {x});
    EXPECT_EQ(FlexPanel_GetParent(Ptr(grand)), nullptr);
    // The recursive deletion takes nodes 1 and 2 with the parent. Grand survives because x was
    // taken out of this tree before.
    Call("flexpanel_delete_node", {parent, true});
    EXPECT_EQ(Ptr(parent), nullptr);
    EXPECT_EQ(FlexPanel_GetNode(1), nullptr);
    EXPECT_EQ(FlexPanel_GetNode(2), nullptr);
    EXPECT_NE(Ptr(grand), nullptr);
}

TEST_F(FlexTest, SettersUnitsAndRanges)
{
    ErrorRecorder rec;
    RValue n = Node();
    using P = std::pair<double, double>;
    // The starting values differ by style: width is auto, a margin has unit 0 for undefined, and a
    // border is a plain number that reads as NaN.
    const P fresh = Len(Call("flexpanel_node_style_get_width", {n}));
    EXPECT_TRUE(std::isnan(fresh.first));
    EXPECT_EQ(fresh.second, 3);
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_margin", {n, 0})).second, 0);
    EXPECT_TRUE(std::isnan(Num(Call("flexpanel_node_style_get_border", {n, 0}))));

    // A real height is set first, so the change to auto by the next call can be seen.
    Call("flexpanel_node_style_set_height", {n, 100, 1});
    Call("flexpanel_node_style_set_height", {n, 100, 0}); // any other unit: auto
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_height", {n})).second, 3);
    Call("flexpanel_node_style_set_min_height", {n, 100, 0}); // other units: nothing
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_min_height", {n})).second, 0);
    Call("flexpanel_node_style_set_min_height", {n, 40, 2});
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_min_height", {n})), P(40, 2));
    Call("flexpanel_node_style_set_flex_basis", {n, 77, 3});
    EXPECT_EQ(Len(Call("flexpanel_node_style_get_flex_basis", {n})).second, 3);
    // The gap setter takes which gap and then the value, with no unit argument.
    Call("flexpanel_node_style_set_gap", {n, 1, 6});
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_gap", {n, 1})), 6);
    EXPECT_TRUE(Errors().empty());

    // Numbers outside the library's ranges are refused before it sees them.
    Call("flexpanel_node_style_set_margin", {n, 9, 5});
    Call("flexpanel_node_style_set_padding", {n, -1, 5});
    Call("flexpanel_node_style_get_border", {n, 9});
    Call("flexpanel_node_style_set_gap", {n, 3, 5});
    Call("flexpanel_node_style_set_flex_direction", {n, 7});
    Call("flexpanel_node_style_set_align_items", {n, 9});
    Call("flexpanel_node_style_set_position_type", {n, 3});
    Call("flexpanel_calculate_layout", {n, 10, 10, 3});
    EXPECT_EQ(Errors().size(), 8u);
    // Arguments are counted from 0 in the message: the node is argument 0 and the edge argument 1.
    EXPECT_TRUE(HasError("invalid flexpanel edge 9 at argument 1"));
    // A refused setter leaves the style as it was, so both still have the values of a new node.
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_flex_direction", {n})), 0);
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_align_items", {n})), 4);
}

TEST_F(FlexTest, LayoutResults)
{
    ErrorRecorder rec;
    RValue root = Node(R"({"padding":5,"nodes":[{"width":"50%","height":10,"marginLeft":3,
                           "nodes":[{"width":4,"height":4,"left":2,"top":1}]}]})");
    Call("flexpanel_calculate_layout", {root, 400, 300, 1});
    RValue child = Call("flexpanel_node_get_child", {root, 0});
    RValue pos = Call("flexpanel_node_layout_get_position", {child});
    EXPECT_EQ(Num(Member(pos, "width")), 195); // 50% of the 390 inside the padding
    EXPECT_EQ(Num(Member(pos, "height")), 10);
    // 5 of the root's padding plus the child's own margin of 3. The top has only the padding,
    // hence 5.
    EXPECT_EQ(Num(Member(pos, "left")), 8);
    EXPECT_EQ(Num(Member(pos, "top")), 5);
    EXPECT_EQ(Num(Member(pos, "marginLeft")), 3);
    EXPECT_EQ(Num(Member(pos, "direction")), 1);
    RValue grand = Call("flexpanel_node_get_child", {child, 0});
    RValue rel = Call("flexpanel_node_layout_get_position", {grand});
    EXPECT_EQ(Num(Member(rel, "left")), 2);
    // By default positions are relative to the parent. With false, the offsets of all ancestors
    // are added: 2 in the child, 8 for the child in the root, and 0 for the root.
    RValue abs = Call("flexpanel_node_layout_get_position", {grand, false});
    EXPECT_EQ(Num(Member(abs, "left")), 2 + 8 + 0);
    EXPECT_EQ(Num(Member(abs, "top")), 1 + 5 + 0);
    // The right value moves by the same 8 as the left one, from 2 to 10.
    EXPECT_EQ(Num(Member(abs, "right")), Num(Member(rel, "right")) + 8);
    EXPECT_TRUE(Same(abs, R"({"left":10.0,"top":6.0,"width":4.0,"height":4.0,"bottom":6.0,"right":10.0,)"
                          R"("hadOverflow":false,"direction":1.0,"paddingLeft":0.0,"paddingRight":0.0,)"
                          R"("paddingTop":0.0,"paddingBottom":0.0,"marginLeft":0.0,"marginRight":0.0,)"
                          R"("marginTop":0.0,"marginBottom":0.0})"));

    // Unconstrained: undefined width lets the content decide.
    RValue free = Node(R"({"flexDirection":"row","nodes":[{"width":30},{"width":20}]})");
    RValue undef;
    Call("flexpanel_calculate_layout", {free, undef, undef, 1});
    // A row places its children side by side, so the content is 30 + 20 wide.
    EXPECT_EQ(Num(Member(Call("flexpanel_node_layout_get_position", {free}), "width")), 50);
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(FlexTest, NamesAndData)
{
    ErrorRecorder rec;
    RValue n = Node();
    EXPECT_EQ(Call("flexpanel_node_get_name", {n}).Kind(), uint32_t(VALUE_UNDEFINED));
    Call("flexpanel_node_set_name", {n, "panel"});
    EXPECT_EQ(Str(Call("flexpanel_node_get_name", {n})), "panel");
    // The hash of a name is its variable slot number, so a script or a test can get it from the
    // name alone. Both lookups below find the node itself, as the search starts there.
    EXPECT_EQ(FlexPanel_GetNodeNameHash(Ptr(n)), Variable_GetOrAddSlot("panel"));
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_child_hash", {n, Variable_GetOrAddSlot("panel")})), Ptr(n));
    EXPECT_EQ(Ptr(Call("flexpanel_node_get_child", {n, "panel"})), Ptr(n));

    // get_data makes and keeps one struct; set_data ignores non-structs.
    RValue d1 = Call("flexpanel_node_get_data", {n});
    ASSERT_EQ(d1.Kind(), uint32_t(VALUE_OBJECT));
    Call("flexpanel_node_set_data", {n, 5});
    // The object pointers are compared, not the contents: the ignored 5 must leave the very same
    // struct in place, and set_data must keep the given one instead of a copy.
    EXPECT_EQ(Call("flexpanel_node_get_data", {n}).obj, d1.obj);
    RValue d2 = Parse(R"({"hp":3})");
    Call("flexpanel_node_set_data", {n, d2});
    EXPECT_EQ(Call("flexpanel_node_get_data", {n}).obj, d2.obj);
    EXPECT_TRUE(Same(Call("flexpanel_node_get_struct", {n}), R"({"name":"panel","data":{"hp":3.0}})"));
    EXPECT_TRUE(Errors().empty());
}

} // namespace
