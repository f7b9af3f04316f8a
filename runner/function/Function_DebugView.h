// The debug-view built-ins: debug references (ref_create) and the views, sections and controls a
// game adds to the debug overlay (dbg_*). Arguments are checked and converted here; the reference
// table and the panel model are the debug tools' (runner/debug/DebugRef.h, DebugView.h). The
// graphics module's table registers them.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/function/FunctionTable.h"

constexpr int64_t kRefTagDbgRef = 0x4000002;

KZ_BUILTIN(F_ref_create);
KZ_BUILTIN(F_dbg_view);
KZ_BUILTIN(F_dbg_section);
KZ_BUILTIN(F_dbg_view_delete);
KZ_BUILTIN(F_dbg_section_delete);
KZ_BUILTIN(F_dbg_view_exists);
KZ_BUILTIN(F_dbg_section_exists);
KZ_BUILTIN(F_dbg_button);
KZ_BUILTIN(F_dbg_sprite_button);
KZ_BUILTIN(F_dbg_checkbox);
KZ_BUILTIN(F_dbg_colour);
KZ_BUILTIN(F_dbg_watch);
KZ_BUILTIN(F_dbg_slider);
KZ_BUILTIN(F_dbg_slider_int);
KZ_BUILTIN(F_dbg_drop_down);
KZ_BUILTIN(F_dbg_text_input);
KZ_BUILTIN(F_dbg_text);
KZ_BUILTIN(F_dbg_text_separator);
KZ_BUILTIN(F_dbg_sprite);
KZ_BUILTIN(F_dbg_same_line);
KZ_BUILTIN(F_dbg_add_font_glyphs);
KZ_BUILTIN(F_is_keyboard_used_debug_overlay);
KZ_BUILTIN(F_is_mouse_over_debug_overlay);

// A font file queued by dbg_add_font_glyphs for the overlay's next font build.
struct DebugFontRequest {
    std::vector<uint8_t> bytes;
    float size = 8;
    int32_t ranges = -1;
};
// Hands the queued fonts over (the overlay adds them to its atlas) and empties the queue.
std::vector<DebugFontRequest> DebugView_TakeFontRequests();
// The number of "@@DbgRef%d@@" globals made so far (the counter starts at 0 with the process).
int32_t DebugView_CallableCounter();
