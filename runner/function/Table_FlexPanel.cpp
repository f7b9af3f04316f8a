// The flex-panel module's built-in table: flex panel nodes, their styles and layout (66 rows, from
// flexpanel_create_node).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"
#include "runner/flex/FlexPanel_Functions.h"

namespace {

// Binds 66 script-visible flexpanel names to their C++ routines, each row giving the name, the
// routine and the argument count, with -1 where the count is not fixed. The rows fall into three
// runs: 16 for nodes, tree and layout, then 25 style getters, then 25 style setters in the same
// order as the getters. So getter row 16+k pairs with setter row 41+k: the gap pair (k = 13) sits
// at rows 29 and 54, counting from 0. FlexPanel_RegisterFunctions hands the whole table over, and
// Misc_RegisterBuiltins calls it before registering its own rows.
constexpr BuiltinRow kFlexPanel[] = {
    // Flex panels
    {"flexpanel_create_node", F_FlexpanelCreateNode, -1},
    {"flexpanel_delete_node", F_FlexpanelDeleteNode, -1},
    {"flexpanel_node_insert_child", F_FlexpanelNodeInsertChild, 3},
    {"flexpanel_node_remove_child", F_FlexpanelNodeRemoveChild, 2},
    {"flexpanel_node_remove_all_children", F_FlexpanelNodeRemoveAllChildren, 1},
    {"flexpanel_node_get_num_children", F_FlexpanelNodeGetNumChildren, 1},
    {"flexpanel_node_get_child", F_FlexpanelNodeGetChild, 2},
    {"flexpanel_node_get_child_hash", F_FlexpanelNodeGetChildHash, 2},
    {"flexpanel_node_get_struct", F_FlexpanelNodeGetStruct, 1},
    {"flexpanel_node_get_parent", F_FlexpanelNodeGetParent, 1},
    {"flexpanel_node_get_name", F_FlexpanelNodeGetName, 1},
    {"flexpanel_node_set_name", F_FlexpanelNodeSetName, 2},
    {"flexpanel_node_get_data", F_FlexpanelNodeGetData, 1},
    {"flexpanel_node_set_data", F_FlexpanelNodeSetData, 2},
    {"flexpanel_calculate_layout", F_FlexpanelCalculateLayout, 4},
    {"flexpanel_node_layout_get_position", F_FlexpanelNodeLayoutGetPosition, -1},
    {"flexpanel_node_style_get_align_content", F_FlexpanelNodeStyleGetAlignContent, 1},
    {"flexpanel_node_style_get_align_items", F_FlexpanelNodeStyleGetAlignItems, 1},
    {"flexpanel_node_style_get_align_self", F_FlexpanelNodeStyleGetAlignSelf, 1},
    {"flexpanel_node_style_get_aspect_ratio", F_FlexpanelNodeStyleGetAspectRatio, 1},
    {"flexpanel_node_style_get_border", F_FlexpanelNodeStyleGetBorder, 2},
    {"flexpanel_node_style_get_direction", F_FlexpanelNodeStyleGetDirection, 1},
    {"flexpanel_node_style_get_display", F_FlexpanelNodeStyleGetDisplay, 1},
    {"flexpanel_node_style_get_flex", F_FlexpanelNodeStyleGetFlex, 1},
    {"flexpanel_node_style_get_flex_basis", F_FlexpanelNodeStyleGetFlexBasis, 1},
    {"flexpanel_node_style_get_flex_direction", F_FlexpanelNodeStyleGetFlexDirection, 1},
    {"flexpanel_node_style_get_flex_grow", F_FlexpanelNodeStyleGetFlexGrow, 1},
    {"flexpanel_node_style_get_flex_shrink", F_FlexpanelNodeStyleGetFlexShrink, 1},
    {"flexpanel_node_style_get_flex_wrap", F_FlexpanelNodeStyleGetFlexWrap, 1},
    {"flexpanel_node_style_get_gap", F_FlexpanelNodeStyleGetGap, 2},
    {"flexpanel_node_style_get_height", F_FlexpanelNodeStyleGetHeight, 1},
    {"flexpanel_node_style_get_justify_content", F_FlexpanelNodeStyleGetJustifyContent, 1},
    {"flexpanel_node_style_get_margin", F_FlexpanelNodeStyleGetMargin, 2},
    {"flexpanel_node_style_get_max_height", F_FlexpanelNodeStyleGetMaxHeight, 1},
    {"flexpanel_node_style_get_max_width", F_FlexpanelNodeStyleGetMaxWidth, 1},
    {"flexpanel_node_style_get_min_height", F_FlexpanelNodeStyleGetMinHeight, 1},
    {"flexpanel_node_style_get_min_width", F_FlexpanelNodeStyleGetMinWidth, 1},
    {"flexpanel_node_style_get_padding", F_FlexpanelNodeStyleGetPadding, 2},
    {"flexpanel_node_style_get_position", F_FlexpanelNodeStyleGetPosition, 2},
    {"flexpanel_node_style_get_position_type", F_FlexpanelNodeStyleGetPositionType, 1},
    {"flexpanel_node_style_get_width", F_FlexpanelNodeStyleGetWidth, 1},
    {"flexpanel_node_style_set_align_content", F_FlexpanelNodeStyleSetAlignContent, 2},
    {"flexpanel_node_style_set_align_items", F_FlexpanelNodeStyleSetAlignItems, 2},
    {"flexpanel_node_style_set_align_self", F_FlexpanelNodeStyleSetAlignSelf, 2},
    {"flexpanel_node_style_set_aspect_ratio", F_FlexpanelNodeStyleSetAspectRatio, 2},
    {"flexpanel_node_style_set_border", F_FlexpanelNodeStyleSetBorder, 3},
    {"flexpanel_node_style_set_direction", F_FlexpanelNodeStyleSetDirection, 2},
    {"flexpanel_node_style_set_display", F_FlexpanelNodeStyleSetDisplay, 2},
    {"flexpanel_node_style_set_flex", F_FlexpanelNodeStyleSetFlex, 2},
    {"flexpanel_node_style_set_flex_basis", F_FlexpanelNodeStyleSetFlexBasis, 3},
    {"flexpanel_node_style_set_flex_direction", F_FlexpanelNodeStyleSetFlexDirection, 2},
    {"flexpanel_node_style_set_flex_grow", F_FlexpanelNodeStyleSetFlexGrow, 2},
    {"flexpanel_node_style_set_flex_shrink", F_FlexpanelNodeStyleSetFlexShrink, 2},
    {"flexpanel_node_style_set_flex_wrap", F_FlexpanelNodeStyleSetFlexWrap, 2},
    {"flexpanel_node_style_set_gap", F_FlexpanelNodeStyleSetGap, 3},
    {"flexpanel_node_style_set_height", F_FlexpanelNodeStyleSetHeight, 3},
    {"flexpanel_node_style_set_justify_content", F_FlexpanelNodeStyleSetJustifyContent, 2},
    {"flexpanel_node_style_set_margin", F_FlexpanelNodeStyleSetMargin, 3},
    {"flexpanel_node_style_set_max_height", F_FlexpanelNodeStyleSetMaxHeight, 3},
    {"flexpanel_node_style_set_max_width", F_FlexpanelNodeStyleSetMaxWidth, 3},
    {"flexpanel_node_style_set_min_height", F_FlexpanelNodeStyleSetMinHeight, 3},
    {"flexpanel_node_style_set_min_width", F_FlexpanelNodeStyleSetMinWidth, 3},
    {"flexpanel_node_style_set_padding", F_FlexpanelNodeStyleSetPadding, 3},
    {"flexpanel_node_style_set_position", F_FlexpanelNodeStyleSetPosition, 4},
    {"flexpanel_node_style_set_position_type", F_FlexpanelNodeStyleSetPositionType, 2},
    {"flexpanel_node_style_set_width", F_FlexpanelNodeStyleSetWidth, 3},
};
// The array takes its length from its initializer, so without this check an added or lost row
// would compile silently and shift the rows after it. The sum is 16 node and layout rows + 25
// getters + 25 setters = 66. Filling a placeholder row leaves the count alone. The check sees only
// the total: two swapped rows, a getter paired with its neighbour's routine or a wrong argument
// count still pass, so compare those by hand.
static_assert(sizeof(kFlexPanel) / sizeof(kFlexPanel[0]) == 66);

} // namespace

// Called from Misc_RegisterBuiltins rather than standing as a module of its own, and it has to
// stay ahead of kMisc there: these 66 rows come before the 115 miscellaneous ones, so changing the
// call order or the row count here moves those built-ins too. The table goes in as a template
// argument, which compiles because a constexpr array at namespace scope has a fixed address; a
// non-static local array would be rejected. Unlike File_RegisterBuiltins, it resets no module
// state first.
void FlexPanel_RegisterFunctions() { FunctionTable_Register<kFlexPanel>(); }
