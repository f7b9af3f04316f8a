// The overlay's frame: Dear ImGui's context, the platform back end (input from the runner's input
// state), the per-frame bars, the font queue, the main menu bar and the window chain's protocol.
#include "runner/debug/DebugOverlay.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runner/datafile/DataFile.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugView.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_DebugView.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_State.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"

namespace {

constexpr uint32_t kShownMask = 0xBFFFFFFFu;
// The runner's own version in the menu bar.
constexpr int kRunnerVersion[4] = {1, 0, 0, 0};

struct PendingFont {
    std::vector<uint8_t> data;
    float pixelSize = 13;
    int32_t rangeSet = -1;
};

struct OverlayState {
    bool contextReady = false;
    bool frameStarted = false;  // a Dear ImGui frame began (NewFrame) and was not rendered yet
    bool frameOpen = false;
    uint64_t frameStart = 0;
    float frameRate = 0;
    int32_t frameCount = 0;
    DebugOverlayCounters counters;
    uint64_t swapsAtStart = 0, batchesAtStart = 0;
    std::vector<PendingFont> pendingFonts;  // newest first
    std::string settingsFile;
    // Bars of the current frame and the open-bar stack.
    DebugTimingBar bars[kDebugTimingBarLimit];
    int32_t barsUsed = 0;
    DebugTimingBar* open[kDebugTimingBarLimit];
    int32_t openTop = 0;
};

OverlayState& S()
{
    static OverlayState* s = new OverlayState();
    return *s;
}

uint64_t Now() { return uint64_t(Timing_GetMicroseconds()); }

bool Shown() { return (DebugOverlay_GetWindows() & kOverlayOpen) != 0; }

// Dear ImGui 1.86 has no Greek table of its own.
const ImWchar kGreekRanges[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};

const ImWchar* GlyphRanges(ImFontAtlas* atlas, int32_t set)
{
    switch (set) {
    case 0: return kGreekRanges;
    case 1: return atlas->GetGlyphRangesKorean();
    case 2: return atlas->GetGlyphRangesJapanese();
    case 3: return atlas->GetGlyphRangesChineseFull();
    case 4: return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5: return atlas->GetGlyphRangesCyrillic();
    case 6: return atlas->GetGlyphRangesThai();
    case 7: return atlas->GetGlyphRangesVietnamese();
    default: return atlas->GetGlyphRangesDefault();
    }
}

// Each queued font is merged into the atlas, which owns a copy of its bytes from then on: a later
// rebuild (when another font arrives) reads every merged font's data again.
void BuildPendingFonts()
{
    OverlayState& s = S();
    if (s.pendingFonts.empty()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->Fonts.empty()) atlas->AddFontDefault();
    std::vector<PendingFont> fonts;
    fonts.swap(s.pendingFonts);
    for (PendingFont& f : fonts) {
        if (f.data.empty() || f.data.size() > size_t(INT32_MAX)) continue;
        void* owned = IM_ALLOC(f.data.size());
        std::memcpy(owned, f.data.data(), f.data.size());
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = true;
        if (!atlas->AddFontFromMemoryTTF(owned, int(f.data.size()), f.pixelSize, &config, GlyphRanges(atlas, f.rangeSet)))
            continue;  // Dear ImGui frees the block it was given when it refuses the font
        atlas->Build();
        if (DebugOverlay_FontTexture()) {
            DebugOverlay_DropFontTexture();
            DebugOverlay_CreateFontTexture();
        }
    }
}

// Ctrl, Shift, Alt and Super follow keys 17, 16, 18 and 91/92 in every fed frame, so a released
// modifier is never left held.
void UpdateInput()
{
    ImGuiIO& io = ImGui::GetIO();
    const float scale = DebugOverlay_GetScale();
    int w = 0, h = 0;
    Graphics_GetSwapChainSize(&w, &h);
    io.DisplaySize = ImVec2(float(w) / scale, float(h) / scale);
    const double delta = double(Run_GetStepDelta()) / 1000000.0;
    io.DeltaTime = delta > 0 ? float(delta) : 1.0f / 60.0f;
    io.MousePos = ImVec2(float(IO_GetDeviceRawX(0)) / scale, float(IO_GetDeviceRawY(0)) / scale);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = IO_ButtonDown(b + 1, 0);
    io.MouseWheelH = IO_GetWheelDeltaX(0);
    io.MouseWheel = IO_GetWheelDeltaY(0);
    for (int k = 0; k < 256; ++k) io.KeysDown[k] = IO_KeyDown(k);
    io.KeyCtrl = IO_KeyDown(17);
    io.KeyShift = IO_KeyDown(16);
    io.KeyAlt = IO_KeyDown(18);
    io.KeySuper = IO_KeyDown(91) || IO_KeyDown(92);
}

void StartImGuiFrame()
{
    BuildPendingFonts();
    UpdateInput();
    if (!DebugOverlay_FontTexture()) DebugOverlay_CreateFontTexture();
    ImGui::NewFrame();
    S().frameStarted = true;
}

void CreateContext()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "imgui_impl_VX";
    io.BackendRendererName = "imgui_impl_vx_gfx";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    const std::string& ini = S().settingsFile;
    io.IniFilename = ini.empty() ? nullptr : ini.c_str();
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = -1;
    for (int vk = 0; vk < 256; ++vk) {
        const int key = DebugOverlay_MapVirtualKey(vk);
        if (key < ImGuiKey_COUNT) io.KeyMap[key] = vk;
    }
    S().contextReady = true;
}

// One check item of a System submenu: marked when the value is the item's (the first item also
// for anything below it), unmarked after an item chosen earlier in this frame.
bool ValueItem(const char* label, float itemValue, float current, bool first, bool* chosen)
{
    const bool marked = !*chosen && (current == itemValue || (first && current <= itemValue));
    if (ImGui::MenuItem(label, nullptr, marked)) {
        *chosen = true;
        return true;
    }
    return false;
}

void DrawMenuBar()
{
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        for (auto& w : DebugOverlay_Windows()) ImGui::MenuItem(w->Name(), nullptr, &w->open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        for (const auto& v : DebugView_GetViews()) ImGui::MenuItem(v->name.c_str(), nullptr, &v->visible);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        if (ImGui::BeginMenu("Scale")) {
            static const char* const labels[] = {"x0.5", "x1", "x2", "x3", "x4"};
            static const float values[] = {0.5f, 1, 2, 3, 4};
            bool chosen = false;
            const float current = DebugOverlay_GetScale();
            for (int k = 0; k < 5; ++k)
                if (ValueItem(labels[k], values[k], current, k == 0, &chosen)) DebugOverlay_SetScale(values[k]);
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Alpha")) {
            static const char* const labels[] = {"0.5", "0.8", "1.0"};
            static const float values[] = {0.5f, 0.8f, 1.0f};
            bool chosen = false;
            const float current = DebugOverlay_GetAlpha();
            for (int k = 0; k < 3; ++k)
                if (ValueItem(labels[k], values[k], current, k == 0, &chosen)) DebugOverlay_SetAlpha(values[k]);
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    // 400 units from the bar's right end, or after the menus on a narrow display.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - 400));
    ImGui::Text("Vexlo v%d.%d.%d.%d", kRunnerVersion[0], kRunnerVersion[1], kRunnerVersion[2], kRunnerVersion[3]);
    const CGameHeader& header = Game_GetHeader();
    if (header.loaded) {
        // The data file's general header carries no version numbers of the game: they show as 0.
        const char* name = header.displayName ? header.displayName : (header.projectName ? header.projectName : "");
        ImGui::SameLine(0, 0);
        ImGui::Text(" - v%d.%d.%d.%d %s", 0, 0, 0, 0, name);
    }
    ImGui::EndMainMenuBar();
}

// The texture-group listing draws with the debug font (its line height is known once the font is).
void InstallTextDrawer()
{
    TextureGroupTextDrawer drawer;
    drawer.draw = [](float x, float y, const char* text, uint32_t outline, uint32_t colour) {
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%s", text);
    };
    drawer.width = [](const char* text) { return float(DebugOverlay_TextWidth(text, -1)); };
    drawer.lineHeight = DebugOverlay_LineHeight();
    TextureGroup_SetTextDrawer(&drawer);
}

void MakeWindows()
{
    auto& chain = DebugOverlay_Windows();
    if (!chain.empty()) return;
    chain.push_back(DebugOverlay_MakeFPSWindow());
    chain.push_back(DebugOverlay_MakeLogWindow());
    chain.push_back(DebugOverlay_MakeAudioWindow());
    chain.push_back(DebugOverlay_MakeMemoryWindow());
    chain.push_back(DebugOverlay_MakeTextureWindow());
    chain.push_back(DebugOverlay_MakeFlexPanelWindow());
    chain.push_back(DebugOverlay_MakeDebugViewWindow());
}

}  // namespace

// ---- the window base ----

void VXDebugWindowBase::SyncOpen()
{
    if (m_bit) open = (m_bit & DebugOverlay_GetWindows() & kShownMask) != 0;
}

void VXDebugWindowBase::BeforeBegin()
{
    ImGui::SetNextWindowCollapsed((m_bit & DebugOverlay_GetCollapsed() & kShownMask) != 0, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlay_GetAlpha());
}

void VXDebugWindowBase::StoreCollapsed()
{
    if (ImGui::IsWindowCollapsed()) DebugOverlay_ChangeCollapsed(m_bit, 0);
    else DebugOverlay_ChangeCollapsed(0, m_bit & kShownMask);
}

void VXDebugWindowBase::StoreOpen()
{
    if (!m_bit) return;
    if (open) DebugOverlay_ChangeWindows(m_bit, 0);
    else DebugOverlay_ChangeWindows(0, m_bit & kShownMask);
}

std::vector<std::unique_ptr<VXDebugWindowBase>>& DebugOverlay_Windows()
{
    static auto* chain = new std::vector<std::unique_ptr<VXDebugWindowBase>>();
    return *chain;
}

VXDebugWindowBase* DebugOverlay_FindWindow(const char* name)
{
    for (auto& w : DebugOverlay_Windows())
        if (std::strcmp(w->Name(), name) == 0) return w.get();
    return nullptr;
}

// ---- state ----

const DebugOverlayCounters& DebugOverlay_Counters() { return S().counters; }
uint64_t DebugOverlay_FrameStart() { return S().frameStart; }
float DebugOverlay_FullScale() { return 66666.664f; }
bool DebugOverlay_ContextReady() { return S().contextReady; }
float DebugOverlay_GetFrameRate() { return S().frameRate; }
int32_t DebugOverlay_GetFrameCount() { return S().frameCount; }
bool DebugOverlay_FrameOpen() { return S().frameOpen; }
int32_t DebugOverlay_BarCount() { return S().barsUsed; }
const DebugTimingBar* DebugOverlay_Bar(int32_t index)
{
    return index >= 0 && index < S().barsUsed ? &S().bars[index] : nullptr;
}

void DebugOverlay_SetSettingsFile(const char* path)
{
    OverlayState& s = S();
    s.settingsFile = path ? path : "";
    // A context made earlier must not keep the old text's pointer.
    if (s.contextReady) ImGui::GetIO().IniFilename = s.settingsFile.empty() ? nullptr : s.settingsFile.c_str();
}

int DebugOverlay_MapVirtualKey(int vk)
{
    switch (vk) {
    case 8: return ImGuiKey_Backspace;
    case 9: return ImGuiKey_Tab;
    case 13: return ImGuiKey_Enter;
    case 27: return ImGuiKey_Escape;
    case 32: return ImGuiKey_Space;
    case 33: return ImGuiKey_PageUp;
    case 34: return ImGuiKey_PageDown;
    case 35: return ImGuiKey_End;
    case 36: return ImGuiKey_Home;
    case 37: return ImGuiKey_LeftArrow;
    case 38: return ImGuiKey_UpArrow;
    case 39: return ImGuiKey_RightArrow;
    case 40: return ImGuiKey_DownArrow;
    case 45: return ImGuiKey_Insert;
    case 46: return ImGuiKey_Delete;
    case 'A': return ImGuiKey_A;
    case 'C': return ImGuiKey_C;
    case 'V': return ImGuiKey_V;
    case 'X': return ImGuiKey_X;
    case 'Y': return ImGuiKey_Y;
    case 'Z': return ImGuiKey_Z;
    default: return ImGuiKey_COUNT;
    }
}

// ---- bars ----

void DebugOverlay_BeginTiming(uint32_t colour, const char* label)
{
    OverlayState& s = S();
    if (!s.frameOpen) DebugOverlay_BeginFrame();
    if (s.barsUsed >= kDebugTimingBarLimit) return;
    DebugTimingBar* bar = &s.bars[s.barsUsed++];
    s.open[s.openTop++] = bar;
    bar->start = Now();
    bar->end = 0;
    bar->colour = colour;
    bar->label = label;
}

void DebugOverlay_EndTiming()
{
    OverlayState& s = S();
    if (s.openTop == 0) return;
    s.open[--s.openTop]->end = Now();
}

// ---- the frame ----

void DebugOverlay_Init()
{
    OverlayState& s = S();
    s.openTop = 0;
    s.frameOpen = false;
    DebugOverlay_InitText();
    InstallTextDrawer();
}

void DebugOverlay_BeginFrame()
{
    OverlayState& s = S();
    s.openTop = 0;
    s.frameOpen = true;
    s.frameStart = Now();
    s.barsUsed = 0;
    s.swapsAtStart = Graphics_GetTextureSwaps();
    s.batchesAtStart = VertexBuilder_GetStats().batches;
    s.counters = DebugOverlayCounters();
    // The log collects what is printed from the first overlay frame on, shown or not.
    Console_SetLogSink(DebugOverlay_AppendLog);
    // Fonts the game queued (dbg_add_font_glyphs) are built into the atlas at this frame's start.
    for (DebugFontRequest& f : DebugView_TakeFontRequests()) DebugOverlay_AddFontGlyphs(std::move(f.bytes), f.size, f.ranges);
    // Dear ImGui comes up the first time the overlay is shown (or a font is queued for it): a run
    // that never shows it pays for none of it.
    if (DebugOverlay_Windows().empty() && (Shown() || !s.pendingFonts.empty())) {
        if (!s.contextReady) CreateContext();
        MakeWindows();
    }
    // A started Dear ImGui frame stays open (unfed, undrawn) across hidden frames until a shown
    // frame renders it, so a hidden overlay costs no Dear ImGui work.
    if (s.contextReady && !s.frameStarted) StartImGuiFrame();
    DebugOverlay_BeginTiming(0xFF000080u, "Total");
}

void DebugOverlay_EndFrame()
{
    OverlayState& s = S();
    if (!s.frameOpen) DebugOverlay_BeginFrame();
    DebugOverlay_EndTiming();
    const DebugTimingBar& total = s.bars[0];
    const uint64_t span = total.end > total.start ? total.end - total.start : 0;
    s.frameRate = span > 0 ? float(1000000.0 / double(span)) : 0.0f;
    ++s.frameCount;
    s.counters.textureSwaps = uint32_t(Graphics_GetTextureSwaps() - s.swapsAtStart);
    s.counters.vertexBatches = uint32_t(VertexBuilder_GetStats().batches - s.batchesAtStart);
    if (s.contextReady && Shown() && Graphics_IsDeviceReady()) {
        if (!s.frameStarted) StartImGuiFrame();
        const float scale = DebugOverlay_GetScale();
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
        auto& chain = DebugOverlay_Windows();
        for (auto& w : chain) w->SyncOpen();
        DrawMenuBar();
        for (auto& w : chain)
            if (w->open) {
                w->BeforeBegin();
                w->Draw();
                w->AfterDraw();
            }
        ImGui::Render();
        DebugOverlay_RenderDrawData(ImGui::GetDrawData());
        s.frameStarted = false;
        for (auto& w : chain) w->StoreOpen();
    }
    // The screen pass has only the texture-group listing to draw.
    if (DebugOverlay_GetWindows() & kOverlayTextures) {
        DebugOverlay_BeginScreenDraw();
        TextureGroup_DrawDebugInfo();
        DebugOverlay_EndScreenDraw();
    }
    s.frameOpen = false;
}

// The contexts, windows and fonts stay; only the references to the device's textures go, so a
// device made later (a display reset, the next test) gets textures of its own.
void DebugOverlay_InstallModule()
{
    IO_SetOverlayQueries(DebugOverlay_IsKeyboardUsed, DebugOverlay_IsMouseOver);
    IO_SetCharacterSink(DebugOverlay_AddInputCharacter);
    InstallTextDrawer();
}

void DebugOverlay_Shutdown()
{
    DebugOverlay_ForgetFontTexture();
    DebugOverlay_ForgetTextTexture();
}

// ---- input ----

void DebugOverlay_AddInputCharacter(uint32_t code)
{
    if (S().contextReady) ImGui::GetIO().AddInputCharacterUTF16(ImWchar16(code));
}

bool DebugOverlay_IsKeyboardUsed() { return S().contextReady && Shown() && ImGui::GetIO().WantCaptureKeyboard; }
bool DebugOverlay_IsMouseOver() { return S().contextReady && Shown() && ImGui::GetIO().WantCaptureMouse; }

void DebugOverlay_AddFontGlyphs(std::vector<uint8_t> data, float pixelSize, int32_t rangeSet)
{
    PendingFont f;
    f.data = std::move(data);
    f.pixelSize = pixelSize;
    f.rangeSet = rangeSet;
    auto& q = S().pendingFonts;
    q.insert(q.begin(), std::move(f));
}
