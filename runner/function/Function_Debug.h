// The debug built-ins besides the message printers (Function_Run.h): the debug overlay and its log
// (show_debug_overlay, show_debug_log, is_debug_overlay_open), maintenance commands with counts
// (debug_event), collector control (the gc_ family), the game speed, and window_post_message. The
// miscellaneous module's table registers them.
//
// The overlay's state lives here; the overlay itself (its windows and their drawing) belongs to
// the debug tools, which read these bits.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

// Overlay window bits: bit 30 the overlay is open; the others name its windows.
constexpr uint32_t kOverlayOpen = 0x40000000u;
constexpr uint32_t kOverlayFPS = 0x2u;
constexpr uint32_t kOverlayLog = 0x4u;
constexpr uint32_t kOverlayAudio = 0x10u;
constexpr uint32_t kOverlayTextures = 0x80u;
constexpr uint32_t kOverlayDebugView = 0x100u;
constexpr uint32_t kOverlayFlexPanel = 0x1000u;

// The overlay's window bits and collapsed bits (the "-debug" switch and the options file's "Debug"
// key set their start values), its scale (0.5 to 4) and background alpha (0 to 1).
uint32_t DebugOverlay_GetWindows();
// Sets, then clears, window bits (the debug views and the texture-group mode open their windows).
void DebugOverlay_ChangeWindows(uint32_t set, uint32_t clear);
uint32_t DebugOverlay_GetCollapsed();
void DebugOverlay_ChangeCollapsed(uint32_t set, uint32_t clear);
float DebugOverlay_GetScale();
float DebugOverlay_GetAlpha();
// The overlay's System menu: scale 0.5 to 4, alpha 0 to 1 (clamped).
void DebugOverlay_SetScale(float scale);
void DebugOverlay_SetAlpha(float alpha);

// The resource families whose counts debug_event("ResourceCounts") reports. A family's owning
// module installs its counter when it exists; a family without one has no resources and reports 0.
enum ResourceFamily : int32_t {
    kResourceDsList,
    kResourceDsMap,
    kResourceDsQueue,
    kResourceDsGrid,
    kResourceDsPriority,
    kResourceDsStack,
    kResourceMpGrid,
    kResourceBuffer,
    kResourceVertexBuffer,
    kResourceSurface,
    kResourceAudioEmitter,
    kResourcePartSystem,
    kResourcePartEmitter,
    kResourcePartType,
    kResourceTimeSource,
    kResourceSprite,
    kResourcePath,
    kResourceFont,
    kResourceRoom,
    kResourceTimeline,
    kResourceFamilyCount
};
struct ResourceCounts {
    int32_t count = 0;     // live entries
    int32_t maxIndex = 0;  // the highest index in use
    int32_t allocated = 0; // the size of the index table
};
using ResourceCounter = ResourceCounts (*)();
void Debug_SetResourceCounter(ResourceFamily family, ResourceCounter counter);

KZ_BUILTIN(F_show_debug_overlay);
KZ_BUILTIN(F_show_debug_log);
KZ_BUILTIN(F_is_debug_overlay_open);
KZ_BUILTIN(F_debug_event);
KZ_BUILTIN(F_gc_collect);
KZ_BUILTIN(F_gc_enable);
KZ_BUILTIN(F_gc_is_enabled);
KZ_BUILTIN(F_gc_get_stats);
KZ_BUILTIN(F_gc_target_frame_time);
KZ_BUILTIN(F_gc_get_target_frame_time);
KZ_BUILTIN(F_game_set_speed);
KZ_BUILTIN(F_game_get_speed);
KZ_BUILTIN(F_window_post_message);
