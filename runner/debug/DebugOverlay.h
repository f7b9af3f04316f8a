// The debug overlay: Dear ImGui windows drawn over the game's frame (a menu bar, the frame-time,
// log and console, audio, memory and texture windows), the timed bars of every frame, and the
// screen-space debug text of the texture-group listing.
//
// The overlay's window bits, collapsed bits, scale and alpha live with the debug built-ins
// (runner/function/Function_Debug.h); the overlay reads and writes them there. Nothing of Dear
// ImGui leaks out of runner/debug: this header is all the rest of the runner sees.
//
// The graphics frame drives it: Start_Frame calls DebugOverlay_BeginFrame, End_Frame calls
// DebugOverlay_EndFrame before presenting. A hidden overlay costs the bar bookkeeping and the
// screen pass only.
//
// Main thread only, except DebugOverlay_AppendLog (any thread that prints).
#pragma once
#include <cstdint>
#include <vector>

// ---- the frame ----

// Once the device exists: the frame-time graph's full scale, the debug font texture.
void DebugOverlay_Init();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
// The contexts, windows and fonts live until the process ends.
void DebugOverlay_Shutdown();
// Wires the overlay into the runner: the input queries, the console hook, the texture-group text
// drawer and the graphics frame. Called at start-up.
void DebugOverlay_InstallModule();
// Where Dear ImGui keeps window positions and sizes; null or empty keeps none (tests, headless).
void DebugOverlay_SetSettingsFile(const char* path);

// ---- input ----

void DebugOverlay_AddInputCharacter(uint32_t code);
// True only while the overlay is shown and Dear ImGui wanted the keyboard / the mouse last frame.
bool DebugOverlay_IsKeyboardUsed();
bool DebugOverlay_IsMouseOver();
// Queues a font (the whole file) to merge into the overlay's atlas at the next frame start; the
// overlay keeps the bytes for as long as the atlas may rebuild from them. Range sets: 0 Greek,
// 1 Korean, 2 Japanese, 3 Chinese full, 4 Chinese simplified common, 5 Cyrillic, 6 Thai,
// 7 Vietnamese, anything else Basic Latin and Latin-1.
void DebugOverlay_AddFontGlyphs(std::vector<uint8_t> data, float pixelSize, int32_t rangeSet);

// ---- timed bars ----

// Opens a bar (begins an overlay frame first when none is open); colour is packed A-B-G-R and the
// label must outlive the frame (a literal). Past 1,024 bars in a frame nothing is recorded.
void DebugOverlay_BeginTiming(uint32_t colour, const char* label);
// Closes the innermost open bar; nothing when none is open.
void DebugOverlay_EndTiming();

struct DebugTimingBar {
    uint64_t start = 0, end = 0;  // microseconds of the runner's clock; end 0 while open
    uint32_t colour = 0;
    const char* label = nullptr;
};
constexpr int32_t kDebugTimingBarLimit = 1024;
int32_t DebugOverlay_BarCount();
const DebugTimingBar* DebugOverlay_Bar(int32_t index);

// 1,000,000 / the microseconds of the last frame's "Total" bar (fps_real); 0 before any frame.
float DebugOverlay_GetFrameRate();
// Incremented by every DebugOverlay_EndFrame (the current render frame of the glyph caches).
int32_t DebugOverlay_GetFrameCount();
bool DebugOverlay_FrameOpen();

// ---- screen-space debug text (window pixels) ----

// Draws up to maxCharacters of the text with the built-in debug font; returns the pen's advance.
int32_t DebugOverlay_DrawText(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text,
                              int32_t maxCharacters);
// Formats (at most 2,047 characters), draws four outline copies one pixel off diagonally, then the
// text; returns the text's width plus 2 (0 for a null format).
int32_t DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Sum of the glyph widths of up to maxCharacters characters.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxCharacters);
// Window-pixel drawing with the debug font bound, and back.
void DebugOverlay_BeginScreenDraw();
void DebugOverlay_EndScreenDraw();
// The line height of the debug font: 14 until DebugOverlay_Init, then the height of '@' plus 2.
float DebugOverlay_LineHeight();

// ---- the log ----

// Appends printed text to the log (at most 10,240 characters are kept, cut at a line start, or,
// when no line break helps, at a character boundary).
void DebugOverlay_AppendLog(const char* text);
// A copy of the log (tests, the console).
std::vector<char> DebugOverlay_GetLog();
void DebugOverlay_ClearLog();
