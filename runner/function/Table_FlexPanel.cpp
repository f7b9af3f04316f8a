// The flex-panel module's built-in table: flex panel nodes, their styles and layout (66 rows, from
// flexpanel_create_node).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"

namespace {

constexpr BuiltinRow kFlexPanel[] = {
    // Flex panels
    {"flexpanel_create_node", kNotImplemented, -1},
    {"flexpanel_delete_node", kNotImplemented, -1},
    {"flexpanel_node_insert_child", kNotImplemented, 3},
    {"flexpanel_node_remove_child", kNotImplemented, 2},
    {"flexpanel_node_remove_all_children", kNotImplemented, 1},
    {"flexpanel_node_get_num_children", kNotImplemented, 1},
    {"flexpanel_node_get_child", kNotImplemented, 2},
    {"flexpanel_node_get_child_hash", kNotImplemented, 2},
    {"flexpanel_node_get_struct", kNotImplemented, 1},
    {"flexpanel_node_get_parent", kNotImplemented, 1},
    {"flexpanel_node_get_name", kNotImplemented, 1},
    {"flexpanel_node_set_name", kNotImplemented, 2},
    {"flexpanel_node_get_data", kNotImplemented, 1},
    {"flexpanel_node_set_data", kNotImplemented, 2},
    {"flexpanel_calculate_layout", kNotImplemented, 4},
    {"flexpanel_node_layout_get_position", kNotImplemented, -1},
    {"flexpanel_node_style_get_align_content", kNotImplemented, 1},
    {"flexpanel_node_style_get_align_items", kNotImplemented, 1},
    {"flexpanel_node_style_get_align_self", kNotImplemented, 1},
    {"flexpanel_node_style_get_aspect_ratio", kNotImplemented, 1},
    {"flexpanel_node_style_get_border", kNotImplemented, 2},
    {"flexpanel_node_style_get_direction", kNotImplemented, 1},
    {"flexpanel_node_style_get_display", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex_basis", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex_direction", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex_grow", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex_shrink", kNotImplemented, 1},
    {"flexpanel_node_style_get_flex_wrap", kNotImplemented, 1},
    {"flexpanel_node_style_get_gap", kNotImplemented, 2},
    {"flexpanel_node_style_get_height", kNotImplemented, 1},
    {"flexpanel_node_style_get_justify_content", kNotImplemented, 1},
    {"flexpanel_node_style_get_margin", kNotImplemented, 2},
    {"flexpanel_node_style_get_max_height", kNotImplemented, 1},
    {"flexpanel_node_style_get_max_width", kNotImplemented, 1},
    {"flexpanel_node_style_get_min_height", kNotImplemented, 1},
    {"flexpanel_node_style_get_min_width", kNotImplemented, 1},
    {"flexpanel_node_style_get_padding", kNotImplemented, 2},
    {"flexpanel_node_style_get_position", kNotImplemented, 2},
    {"flexpanel_node_style_get_position_type", kNotImplemented, 1},
    {"flexpanel_node_style_get_width", kNotImplemented, 1},
    {"flexpanel_node_style_set_align_content", kNotImplemented, 2},
    {"flexpanel_node_style_set_align_items", kNotImplemented, 2},
    {"flexpanel_node_style_set_align_self", kNotImplemented, 2},
    {"flexpanel_node_style_set_aspect_ratio", kNotImplemented, 2},
    {"flexpanel_node_style_set_border", kNotImplemented, 3},
    {"flexpanel_node_style_set_direction", kNotImplemented, 2},
    {"flexpanel_node_style_set_display", kNotImplemented, 2},
    {"flexpanel_node_style_set_flex", kNotImplemented, 2},
    {"flexpanel_node_style_set_flex_basis", kNotImplemented, 3},
    {"flexpanel_node_style_set_flex_direction", kNotImplemented, 2},
    {"flexpanel_node_style_set_flex_grow", kNotImplemented, 2},
    {"flexpanel_node_style_set_flex_shrink", kNotImplemented, 2},
    {"flexpanel_node_style_set_flex_wrap", kNotImplemented, 2},
    {"flexpanel_node_style_set_gap", kNotImplemented, 3},
    {"flexpanel_node_style_set_height", kNotImplemented, 3},
    {"flexpanel_node_style_set_justify_content", kNotImplemented, 2},
    {"flexpanel_node_style_set_margin", kNotImplemented, 3},
    {"flexpanel_node_style_set_max_height", kNotImplemented, 3},
    {"flexpanel_node_style_set_max_width", kNotImplemented, 3},
    {"flexpanel_node_style_set_min_height", kNotImplemented, 3},
    {"flexpanel_node_style_set_min_width", kNotImplemented, 3},
    {"flexpanel_node_style_set_padding", kNotImplemented, 3},
    {"flexpanel_node_style_set_position", kNotImplemented, 4},
    {"flexpanel_node_style_set_position_type", kNotImplemented, 2},
    {"flexpanel_node_style_set_width", kNotImplemented, 3},
};
static_assert(sizeof(kFlexPanel) / sizeof(kFlexPanel[0]) == 66);

} // namespace

void FlexPanel_RegisterFunctions() { FunctionTable_Register<kFlexPanel>(); }
