// The debug overlay on the null device: debug text, timed bars, the frame-time window's arithmetic,
// the log and the console, the input queries, the display scale and large draw lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "common/ConsoleCapture.h"
#include "common/FakeClock.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/debug/DebugFrameTime.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugView.h"
#include "runner/debug/DebugWindowsMath.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_DebugView.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/Console.h"
#include "runner/value/RValue.h"

namespace {

CGpuNullDevice* s_device = nullptr;

// A 640 x 480 null device whose draws are kept; the overlay's bits are cleared around each case.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RenderStateManager = RenderStateManager();
        Graphics_SetDeviceFactory([]() -> IGpuDevice* {
            s_device = new CGpuNullDevice;
            s_device->SetKeepDraws(true);
            return s_device;
        });
        ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
        DebugOverlay_ChangeWindows(0, ~0u);
        DebugOverlay_ChangeCollapsed(0, ~0u);
        DebugOverlay_SetScale(1);
    }
    void TearDown() override
    {
        DebugOverlay_ChangeWindows(0, ~0u);
        Graphics_Shutdown();
        Graphics_SetDeviceFactory(nullptr);
    }
    // The vertices of every kept draw, in order.
    std::vector<VertexPosColourTex> DrawnVertices() const
    {
        std::vector<VertexPosColourTex> out;
        for (const GpuNullDrawRecord& d : s_device->Draws()) {
            auto* b = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
            if (!b || d.stride != sizeof(VertexPosColourTex)) continue;
            const uint8_t* p = b->Bytes().data() + d.offset + size_t(d.startVertex) * d.stride;
            for (uint32_t k = 0; k < d.vertexCount; ++k) {
                VertexPosColourTex v;
                std::memcpy(&v, p + size_t(k) * d.stride, sizeof v);
                out.push_back(v);
            }
        }
        return out;
    }
    void Frame()
    {
        ASSERT_TRUE(Start_Frame());
        ASSERT_TRUE(End_Frame(false));
    }
};

TEST_F(OverlayTest, DebugTextAdvancesTabsAndSkipsCodesWithoutGlyphs)
{
    DebugOverlay_Init();
    EXPECT_FLOAT_EQ(DebugOverlay_LineHeight(), 15.0f);  // '@' is 13 high
    s_device->ClearDraws();
    DebugOverlay_BeginScreenDraw();
    // A at 10 is 11 wide; the tab moves the pen from 21 to 64, where B starts; B is 11 wide too.
    EXPECT_EQ(DebugOverlay_DrawText(10, 5, 1, 1, 0xFFFFFFFFu, "A\tB", -1), 64 + 11 - 10);
    DebugOverlay_EndScreenDraw();
    const std::vector<VertexPosColourTex> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);  // two glyphs; the tab's six vertices were given back
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].x, 21.0f);
    EXPECT_FLOAT_EQ(v[6].x, 64.0f);
    EXPECT_FLOAT_EQ(v[0].u, 14.0f / 256.0f);  // 'A' at (14, 32) on the sheet
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / 128.0f);
    // A tab at 64 stays; control codes and codes past the table neither draw nor advance; the
    // character limit counts every code.
    const struct {
        float x;
        const char* text;
        int32_t limit;
        int32_t advance;
    } cases[] = {
        {64, "\tA", -1, 11},                              // a tab at 64 stays there
        {0, "A\x01\x7F\xC8" "A", -1, 11 + 13 + 11},        // 127 has a glyph, 1 and 200 none
        {0, "AAAA", 2, 22},
    };
    for (const auto& c : cases) EXPECT_EQ(DebugOverlay_DrawText(c.x, 0, 1, 1, 0, c.text, c.limit), c.advance) << c.text;
    EXPECT_EQ(DebugOverlay_TextWidth("A\tA", -1), 22);  // tabs have no width of their own
    EXPECT_EQ(DebugOverlay_DrawTextOutlined(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%s%d", "A", 0), 11 + 11 + 2);
    EXPECT_EQ(DebugOverlay_DrawTextOutlined(0, 0, 0, 0, nullptr), 0);
    VertexBuilder_Flush();
}

TEST_F(OverlayTest, BarsMeasureTheFrameAndStopAtTheLimit)
{
    FakeClockScope clock;
    clock.clock.Advance(1000);
    DebugOverlay_BeginFrame();
    ASSERT_EQ(DebugOverlay_BarCount(), 1);
    EXPECT_STREQ(DebugOverlay_Bar(0)->label, "Total");
    for (int k = 1; k < 1100; ++k) DebugOverlay_BeginTiming(0xFF0000FFu, "Update");
    EXPECT_EQ(DebugOverlay_BarCount(), kDebugTimingBarLimit);  // the 1,025th is not recorded
    for (int k = 1; k < 1100; ++k) DebugOverlay_EndTiming();   // extra closes close what is open
    DebugOverlay_EndTiming();                                   // nothing open: nothing happens
    // Reopen Total's frame and time it: 16,667 microseconds give 59.9988 frames per second.
    DebugOverlay_BeginFrame();
    clock.clock.Advance(16667);
    DebugOverlay_EndFrame();
    EXPECT_NEAR(DebugOverlay_GetFrameRate(), 59.9988f, 1e-3f);
    // A bar opened with no frame open begins one, "Total" first; the next frame begins afresh.
    DebugOverlay_BeginTiming(0xFF804040u, "TimingWait");
    EXPECT_EQ(DebugOverlay_BarCount(), 2);
    EXPECT_STREQ(DebugOverlay_Bar(1)->label, "TimingWait");
    DebugOverlay_BeginFrame();
    EXPECT_EQ(DebugOverlay_BarCount(), 1);
    DebugOverlay_EndFrame();
}

TEST(OverlayArithmetic, FrameTimeStripHistoryAndWindows)
{
    EXPECT_EQ(DebugFPS_StripLeft(130), 150);
    EXPECT_EQ(DebugFPS_StripLeft(150), 225);  // a multiple of 75 goes up by a whole 75
    EXPECT_DOUBLE_EQ(DebugFPS_RaiseYMax(0, 0.012), 0.1);
    EXPECT_DOUBLE_EQ(DebugFPS_RaiseYMax(0.1, 0.04), 0.1);    // 1/30 s or more: unchanged
    EXPECT_DOUBLE_EQ(DebugFPS_RaiseYMax(0.1, 0.0005), 0.1);  // never falls
    BarHistory h;
    for (int k = 0; k < 2005; ++k) h.AddPoint(float(k), 0);
    ASSERT_EQ(h.points.size(), 2000u);
    EXPECT_EQ(h.writePosition, 5);
    EXPECT_FLOAT_EQ(h.points[size_t(h.writePosition)].x, 5.0f);  // the oldest kept comes first
    EXPECT_EQ(DebugTexture_DisplayWidth(500), 256);  // a 512-wide texture in 500 draws 256 wide
    EXPECT_EQ(DebugTexture_DisplayWidth(513), 512);
    float left = 0, top = 0, side = 0, shown = 0;
    DebugTexture_ZoomSquare(5, 250, 256, 256, 1, &left, &top, &side, &shown);
    EXPECT_FLOAT_EQ(side, 64);
    EXPECT_FLOAT_EQ(shown, 128);
    EXPECT_FLOAT_EQ(left, 0);    // kept inside the image
    EXPECT_FLOAT_EQ(top, 192);
    DebugTexture_ZoomSquare(100, 100, 256, 256, 3, &left, &top, &side, &shown);
    EXPECT_FLOAT_EQ(side, 16);
    EXPECT_FLOAT_EQ(shown, 256);
    // After 1,200 appends the history holds the newest 999, its first from append 201.
    std::vector<double> a, b;
    for (int k = 0; k < 1200; ++k) DebugHistory_Append(a, b, k, k);
    EXPECT_EQ(a.size(), 999u);
    EXPECT_DOUBLE_EQ(a.front(), 201);
}

TEST(OverlayLog, TrimsOnlyAtALineStart)
{
    DebugOverlay_ClearLog();
    std::string first(99, 'a');
    first += '\n';
    DebugOverlay_AppendLog(first.c_str());
    std::string rest(10200, 'b');
    DebugOverlay_AppendLog(rest.c_str());
    std::vector<char> log = DebugOverlay_GetLog();
    EXPECT_EQ(log.size(), 10200u);  // exactly the first line and its break went
    EXPECT_EQ(log.front(), 'b');
    // No line break beyond the excess: nothing is cut (the log never starts inside a line) until a
    // break arrives; then everything before it goes.
    DebugOverlay_ClearLog();
    std::string text = "x";
    for (int k = 0; k < 6000; ++k) text += "\xC3\xA9";
    DebugOverlay_AppendLog(text.c_str());
    EXPECT_EQ(DebugOverlay_GetLog().size(), 12001u);
    DebugOverlay_AppendLog("\r\nnext");
    log = DebugOverlay_GetLog();
    EXPECT_EQ(std::string(log.begin(), log.end()), "next");
    DebugOverlay_ClearLog();
}

TEST(OverlayConsole, TokensCandidatesHistoryAndCommands)
{
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"show_debug_message \"a b\"", {"show_debug_message", "\"a b\""}},
        {"  f  1\t2 ", {"f", "1", "2"}},
        {"f \"", {"f", "\""}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
        std::vector<std::string> got;
        for (char* t : DebugConsole_Tokenize(line.data())) got.emplace_back(t);
        EXPECT_EQ(got, c.tokens) << c.line;
    }
    // Candidates: names that begin with the word first, then shorter, then byte order.
    const std::vector<const char*> found = DebugConsole_FindCandidates("zzq");
    EXPECT_TRUE(found.empty());
    // Completion: one character opens nothing; the candidates follow the word, not its length.
    EXPECT_TRUE(DebugConsole_Complete("x").empty());
    std::vector<const char*> ab = DebugConsole_Complete("qq");
    std::vector<const char*> cd = DebugConsole_Complete("zz");
    EXPECT_EQ(ab.size(), 0u);
    EXPECT_EQ(cd.size(), 0u);
    // History: nothing to browse, then two commands; Up twice gives the older, a third wraps.
    EXPECT_EQ(DebugConsole_BrowseHistory(true), "");
    DebugOverlay_ClearLog();
    Console_SetLogSink(DebugOverlay_AppendLog);
    DebugConsole_Submit("no_such_command_here 1");
    DebugConsole_Submit("   ");
    DebugConsole_Submit("another_unknown");
    Console_SetLogSink(nullptr);
    const std::vector<char> log = DebugOverlay_GetLog();
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find(">no_such_command_here 1\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR : unknown command \"no_such_command_here\"\n"), std::string::npos);
    EXPECT_EQ(DebugConsole_BrowseHistory(true), "another_unknown");
    EXPECT_EQ(DebugConsole_BrowseHistory(true), "no_such_command_here 1");
    EXPECT_EQ(DebugConsole_BrowseHistory(true), "another_unknown");
    EXPECT_EQ(DebugConsole_BrowseHistory(false), "no_such_command_here 1");
    DebugOverlay_ClearLog();
}

TEST_F(OverlayTest, ShownOverlayFeedsScaleAndHiddenQueriesAreFalse)
{
    EXPECT_FALSE(DebugOverlay_IsMouseOver());  // no context yet
    DebugOverlay_ChangeWindows(kOverlayOpen | kOverlayFPS, 0);
    DebugOverlay_SetScale(2);
    for (int k = 0; k < 3; ++k) Frame();
    ASSERT_TRUE(DebugOverlay_ContextReady());
    // x2: the display Dear ImGui lays out is half the back buffer; the framebuffer scale doubles.
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 320.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.y, 240.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 2.0f);
    EXPECT_FALSE(DrawnVertices().empty());
    // Hidden: both queries answer false whatever Dear ImGui wanted.
    ImGui::GetIO().WantCaptureMouse = ImGui::GetIO().WantCaptureKeyboard = true;
    EXPECT_TRUE(DebugOverlay_IsMouseOver());
    DebugOverlay_ChangeWindows(0, kOverlayOpen);
    EXPECT_FALSE(DebugOverlay_IsMouseOver());
    EXPECT_FALSE(DebugOverlay_IsKeyboardUsed());
    // Closing a window through its open flag clears its bit at the end of the next shown frame;
    // setting the bit again reopens it.
    DebugOverlay_ChangeWindows(kOverlayOpen | kOverlayAudio, 0);
    Frame();
    VXDebugWindowBase* audio = DebugOverlay_FindWindow("Audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->open);
    audio->open = false;
    audio->StoreOpen();
    EXPECT_EQ(DebugOverlay_GetWindows() & kOverlayAudio, 0u);
    DebugOverlay_ChangeWindows(kOverlayAudio, 0);
    audio->SyncOpen();
    EXPECT_TRUE(audio->open);
    DebugOverlay_SetScale(1);
}

// The log collects what the runner prints from the first overlay frame on, while the overlay is
// still hidden, and beside a capture of the console output.
TEST_F(OverlayTest, TheLogCollectsFromTheFirstFrameWhileTheOverlayIsHidden)
{
    Frame();
    DebugOverlay_ClearLog();
    {
        CConsoleCapture capture;
        KZ_INFO_PRINTF("printed while hidden\n");
        EXPECT_TRUE(capture.Has("printed while hidden\n"));
    }
    KZ_INFO_PRINTF("after the capture\n");
    const std::vector<char> log = DebugOverlay_GetLog();
    EXPECT_EQ(std::string(log.begin(), log.end()), "printed while hidden\nafter the capture\n");
    EXPECT_EQ(DebugOverlay_GetWindows() & kOverlayOpen, 0u);
    DebugOverlay_ClearLog();
}

TEST_F(OverlayTest, DrawListsPastSixteenBitIndicesDrawWhole)
{
    DebugOverlay_ChangeWindows(kOverlayOpen, 0);
    Frame();
    ASSERT_TRUE(DebugOverlay_ContextReady());
    // A list of 70,000 vertices in quads: Dear ImGui starts a new command at each 64K block (with
    // its vertex offset), and every quad must come out where it was put.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(640, 480));
    list.PushTextureID(DebugOverlay_TextureId(nullptr));
    constexpr int kQuads = 17500;
    for (int q = 0; q < kQuads; ++q) {
        const float x = float(q % 600), y = float(q / 600);
        list.AddRectFilled(ImVec2(x, y), ImVec2(x + 1, y + 1), IM_COL32(255, 0, 0, 255));
    }
    ASSERT_GT(list.VtxBuffer.Size, 65536);
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(640, 480);
    data.FramebufferScale = ImVec2(1, 1);
    s_device->ClearDraws();
    DebugOverlay_RenderDrawData(&data);
    const std::vector<VertexPosColourTex> v = DrawnVertices();
    ASSERT_EQ(v.size(), size_t(kQuads) * 6);
    const VertexPosColourTex& last = v[size_t(kQuads - 1) * 6];
    EXPECT_FLOAT_EQ(last.x, float((kQuads - 1) % 600));
    EXPECT_FLOAT_EQ(last.y, float((kQuads - 1) / 600));
    // Nothing is drawn for a zero-sized display.
    data.DisplaySize = ImVec2(0, 480);
    s_device->ClearDraws();
    DebugOverlay_RenderDrawData(&data);
    EXPECT_TRUE(s_device->Draws().empty());
    DebugOverlay_ChangeWindows(0, kOverlayOpen);
}

}  // namespace

namespace {

// Two fonts the game queues in one frame are both merged into the atlas at the next frame's start,
// and a later rebuild (a third font) reads the merged fonts' data again: the atlas owns it.
TEST_F(OverlayTest, QueuedFontsMergeAtFrameStartAndSurviveARebuild)
{
    const char* folder = "/usr/share/fonts/truetype/dejavu/";
    File_SetRoots(folder, folder);
    auto queue = [](const char* file, double rangeSet) {
        RValue args[3];
        RValue_SetString(&args[0], file);
        RValue_SetReal(&args[1], 13);
        RValue_SetReal(&args[2], rangeSet);
        RValue result;
        F_dbg_add_font_glyphs(result, nullptr, nullptr, 3, args);
        for (RValue& a : args) RValue_Free(&a);
    };
    queue("DejaVuSans.ttf", 5);       // Cyrillic
    queue("DejaVuSansMono.ttf", 0);   // Greek
    queue("no_such_font.ttf", 5);     // missing: nothing queued
    DebugOverlay_ChangeWindows(kOverlayOpen, 0);
    Frame();
    ASSERT_TRUE(DebugOverlay_ContextReady());
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas->ConfigData.Size, 3);  // the default font and the two merged into it
    ImFont* font = atlas->Fonts[0];
    EXPECT_NE(font->FindGlyphNoFallback(0x0416), nullptr);  // Cyrillic Zhe
    EXPECT_NE(font->FindGlyphNoFallback(0x03A9), nullptr);  // Greek Omega
    queue("DejaVuSerif.ttf", 5);
    Frame();
    EXPECT_EQ(atlas->ConfigData.Size, 4);
    EXPECT_NE(font->FindGlyphNoFallback(0x0416), nullptr);
    EXPECT_NE(font->FindGlyphNoFallback(0x03A9), nullptr);
    DebugOverlay_ChangeWindows(0, kOverlayOpen);
    File_SetRoots(nullptr, nullptr);
}

// A debug-view control whose references do not read: a slider still draws its value, disabled; a
// sprite picture and a sprite button draw nothing at all in its place (no disabled text).
TEST_F(OverlayTest, UnreadableSpritePicturesDrawNothing)
{
    auto disabledTexts = [&](DbgControlKind kind) {
        DebugView_Clear();
        DebugView_Create("v", true, 0, 0, 400, 300);  // sized: a placed-by-default view starts too small to show it
        auto c = std::make_unique<DbgControl>();
        c->kind = kind;
        c->label = "p";
        DebugView_AddControl(std::move(c));
        DebugOverlay_ChangeWindows(kOverlayOpen | kOverlayDebugView, 0);
        Frame();
        s_device->ClearDraws();
        Frame();
        ImVec4 text = ImGui::GetStyle().Colors[ImGuiCol_Text];
        text.w *= ImGui::GetStyle().DisabledAlpha;
        const uint32_t disabled = ImGui::ColorConvertFloat4ToU32(text);
        int n = 0;
        for (const VertexPosColourTex& v : DrawnVertices()) n += v.colour == disabled;
        return n;
    };
    EXPECT_GT(disabledTexts(DbgControlKind::kSlider), 0);
    EXPECT_EQ(disabledTexts(DbgControlKind::kSprite), 0);
    EXPECT_EQ(disabledTexts(DbgControlKind::kSpriteButton), 0);
    DebugView_Clear();
    DebugOverlay_ChangeWindows(0, ~0u);
}

}  // namespace

// The platform layer's key map: every key the overlay's library names is fed from its virtual key,
// and codes the map does not list (or that are no virtual key at all) map to no key.
TEST(OverlayKeys, VirtualKeysMapToTheLibrarysNamedKeys)
{
    const std::pair<int, int> named[] = {
        {8, ImGuiKey_Backspace},   {9, ImGuiKey_Tab},       {13, ImGuiKey_Enter},     {27, ImGuiKey_Escape},
        {32, ImGuiKey_Space},      {33, ImGuiKey_PageUp},   {34, ImGuiKey_PageDown},  {35, ImGuiKey_End},
        {36, ImGuiKey_Home},       {37, ImGuiKey_LeftArrow}, {38, ImGuiKey_UpArrow},  {39, ImGuiKey_RightArrow},
        {40, ImGuiKey_DownArrow},  {45, ImGuiKey_Insert},   {46, ImGuiKey_Delete},    {'A', ImGuiKey_A},
        {'C', ImGuiKey_C},         {'V', ImGuiKey_V},       {'X', ImGuiKey_X},        {'Y', ImGuiKey_Y},
        {'Z', ImGuiKey_Z}};
    for (const auto& [vk, key] : named) EXPECT_EQ(DebugOverlay_MapVirtualKey(vk), key) << vk;
    for (int vk : {-1, 0, 7, 12, 14, 41, 108, 124, 255, 256, 100000})
        EXPECT_EQ(DebugOverlay_MapVirtualKey(vk), int(ImGuiKey_COUNT)) << vk;
}
