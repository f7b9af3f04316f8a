// Three overlay windows: what the audio engine plays, heap and collector statistics with their
// graphs, and a viewer for every texture page.
#include <algorithm>
#include <cstdio>

#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugPlot.h"
#include "runner/debug/DebugWindowsMath.h"
#include "runner/function/Function_Debug.h"
#include "runner/gc/GC.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/platform/MemoryTotals.h"
#include "runner/sound/AudioInterface.h"

// Doubling from 1 always leaves a power of two, and gives 1 for a content width that is tiny or
// negative. A width of 513 sets the limit at 512, so d reaches 512; a width of 500 sets it at 499,
// so d stops at 256.
int32_t DebugTexture_DisplayWidth(float contentWidth)
{
    int32_t d = 1;
    while (float(d * 2) <= contentWidth - 1) d *= 2;
    return d;
}

// The square is centred on the mouse and then pushed back inside the image, so near an edge the
// mouse is off its centre. On an image 256 wide at zoom 1 the side is 64: a mouse at 250 asks for
// a left of 218 and gets 192, one at 10 asks for -22 and gets 0.
void DebugTexture_ZoomSquare(float mouseX, float mouseY, float d, float e, int32_t zoom, float* left, float* top,
                             float* side, float* shown)
{
    // The clamp keeps the shift between 1 and 5 whatever the caller passes. Zoom 3 gives v = 8, a
    // side of 16 and a shown size cut from 512 to 256, so the square appears 16 times enlarged.
    const float v = float(1 << std::clamp(zoom, 1, 5));
    // std::clamp needs an upper bound that is not below the lower one, hence the max with 0 in the
    // two lines that follow: an image smaller than the square gets position 0.
    const float w = 128.0f / v;
    *left = std::clamp(mouseX - w / 2, 0.0f, std::max(d - w, 0.0f));
    *top = std::clamp(mouseY - w / 2, 0.0f, std::max(e - w, 0.0f));
    *side = w;
    *shown = std::min(64.0f * v, 256.0f);
}

// Both histories are drawn over the same x range, so values are dropped and appended in pairs; two
// that start equally long stay so. The size of the first alone decides when they are full.
void DebugHistory_Append(std::vector<double>& a, std::vector<double>& b, double va, double vb)
{
    // The test comes before the append, so a full history goes from 999 to 998 and back to 999.
    // Erasing at the front keeps the values ordered from oldest to newest, which the graphs rely
    // on.
    if (a.size() >= 999) {
        a.erase(a.begin());
        if (!b.empty()) b.erase(b.begin());
    }
    a.push_back(va);
    b.push_back(vb);
}

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// ---- audio ----

class VXAudioWindow : public VXDebugWindowBase {
public:
    VXAudioWindow() : VXDebugWindowBase("Audio", kOverlayAudio) {}

    void Draw() override
    {
        ImGui::SetNextWindowPos(ImVec2(20, 40), ImGuiCond_Once);
        ImGui::SetNextWindowSize(ImVec2(520, 400), ImGuiCond_Once);
        ImGui::Begin("Audio", &open);
        // A collapsed window skips only its contents. End must still match Begin, and EndChild
        // must match BeginChild whatever that returned.
        if (!ImGui::IsWindowCollapsed()) {
            ImGui::BeginChild("##Audio");
            if (ImGui::CollapsingHeader("Main Mix", ImGuiTreeNodeFlags_DefaultOpen)) DrawMix();
            DrawSources();
            ImGui::EndChild();
        }
        StoreCollapsed();
        ImGui::End();
    }

private:
    // Plots one line per channel of the engine's current mix. The signal is borrowed: each read of
    // its samples lies between the acquire and the release.
    void DrawMix()
    {
        const KzalDebugSignal signal = Audio_EngineAcquireDebugSignal();
        // Without data both counts become 0, and negative counts do too. The loops then do
        // nothing, and an empty plot is still begun and ended.
        const int frames = signal.data ? std::max(signal.frames, 0) : 0;
        const int channels = signal.data ? std::max(signal.channels, 0) : 0;
        DebugPlot plot;
        // The plot gets the range as it stood after the previous draw, since this draw's samples
        // widen it only further down. A new peak therefore counts towards the scale from the next
        // draw on.
        plot.Begin("##MainMix", ImVec2(-1, 200), 0, frames, m_min, m_max);
        // One buffer serves all the channels and is refilled for each, so a line has to be taken
        // from it before the next channel starts.
        std::vector<ImVec2> points(static_cast<size_t>(frames));
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                // Samples are interleaved by frame: with 2 channels, frame 3 of channel 1 is at 3
                // x 2 + 1 = 7.
                const float s = signal.data[size_t(i) * size_t(channels) + size_t(c)];
                m_min = std::min(m_min, double(s));
                m_max = std::max(m_max, double(s));
                points[size_t(i)] = ImVec2(float(i), s);
            }
            char label[16];
            std::snprintf(label, sizeof label, "ch%d", c);
            plot.Line(label, points.data(), frames, 0, 0.5f);
        }
        // Released even when there was no data, and only after the last sample has been read.
        Audio_EngineReleaseDebugSignal();
        plot.End();
    }

    // One row for each record whose state has a colour, all its cells in that colour. The cells
    // are filled in the order of the headings, so a new column needs a heading, a width and a cell
    // at the same position.
    void DrawSources()
    {
        // ImGui wants EndTable only after a BeginTable that returned true, so this return leaves
        // nothing open.
        if (!ImGui::BeginTable("Sources", 8)) return;
        static const char* const heads[] = {"source", "buffer", "syncSource", "numQueued", "gain", "name", "pos", ""};
        static const float widths[] = {45, 45, 70, 65, 40, 100, 80, 0};
        for (int k = 0; k < 8; ++k) ImGui::TableSetupColumn(heads[k], ImGuiTableColumnFlags_WidthFixed, widths[k]);
        ImGui::TableHeadersRow();
        for (const KzalDebugRecord& r : Audio_EngineGetDebugInfo()) {
            // Indexed by state; entry 0 is only a filler. With ImGui's usual packing, red in the
            // lowest byte, state 3 is yellow and state 5 is red.
            static const ImU32 colours[] = {0, 0xFFFF00FFu, 0xFFFFFFFFu, 0xFF00FFFFu, 0xFFFFFF00u, 0xFF0000FFu};
            // This range check must stay ahead of the lookup below, as it keeps the index inside
            // the six colours. Records in state 0 or outside 1 to 5 get no row.
            if (r.state < 1 || r.state > 5) continue;
            const ImVec4 c = ImGui::ColorConvertU32ToFloat4(colours[r.state]);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%d", r.source);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%d", r.buffer);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%d", r.bus);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%d", r.buffersQueued);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%d", r.gain);
            ImGui::TableNextColumn();
            // A null label is replaced before it reaches the %s; short names are padded to ten
            // characters.
            ImGui::TextColored(c, "%-10s", r.label ? r.label : "");
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%08x", uint32_t(r.frames));
            ImGui::TableNextColumn();
        }
        ImGui::EndTable();
    }

    // The lowest and highest samples met so far. They only ever widen, so the graph's scale does
    // not jump with each block, and starting at 0 keeps the zero line within the range.
    double m_min = 0, m_max = 0;
};

// ---- memory ----

class VXMemoryView : public VXDebugWindowBase {
public:
    VXMemoryView() : VXDebugWindowBase("Memory", 0x200u)
    {
        // DebugHistory_Append holds each history at 999 values or fewer, so after this the vectors
        // never need to grow while drawing.
        for (auto* h : {&m_used, &m_free, &m_touched, &m_collected}) h->reserve(1000);
    }

    // Takes one sample of memory and collector figures per call, then shows them. Sampling comes
    // before the collapsed test, so the histories go on filling while the window is folded up.
    void Draw() override
    {
        int64_t used = 0, freeBytes = 0, peak = 0;
        Memory_GetTotals(&used, &freeBytes, &peak);
        DebugHistory_Append(m_used, m_free, double(used) / kMB, double(freeBytes) / kMB);
        const GCStats stats = GC_GetStats();
        // The collector's figures count only when they are marked valid and name a generation from
        // 0 to 4. Otherwise zeros go into the history, which keeps one value per draw in both
        // lines.
        const bool valid = g_GC.statsValid && stats.generation_collected >= 0 && stats.generation_collected <= 4;
        DebugHistory_Append(m_touched, m_collected, valid ? stats.objects_touched : 0, valid ? stats.objects_collected : 0);

        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
        ImGui::Begin("Memory", &open);
        if (!ImGui::IsWindowCollapsed()) {
            // The left end of both graphs. It stays 0 for the first 1,000 draws and then moves on
            // by one per draw: at m_draws = 1,250 the axis runs from 250 to 1,250.
            const double x0 = std::max(0, m_draws - 1000);
            // ImGui hides what follows ## but uses it in the identifier, so this header does not
            // clash with other items labelled Memory.
            if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
                ImGui::Columns(2);
                Row("Allocated memory", used);
                Row("Free memory", freeBytes);
                // Back to one column, so that the graph gets the full width.
                ImGui::Columns(1);
                Graph("Memory Graph", "MB", "alloc", m_used, "free", m_free, x0);
            }
            if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
                if (ImGui::Button("Force Collection")) {
                    // The button only leaves a request in the collector's state; no collection
                    // runs in this draw.
                    g_GC.collectRequested = true;
                    g_GC.nextGeneration = 3;
                }
                ImGui::SameLine();
                // Flipped before the row below reads it, so that row shows the new setting in the
                // same draw.
                if (ImGui::Button("Toggle GC")) g_GC.gc_enable = !g_GC.gc_enable;
                ImGui::Columns(2);
                Text("GC Enabled", g_GC.gc_enable ? "true" : "false");
                Number("Objects Touched", valid ? stats.objects_touched : 0);
                Number("Objects Collected", valid ? stats.objects_collected : 0);
                ImGui::Text("Traversal Time");
                ImGui::NextColumn();
                // Printed directly with a 64-bit format, because Number narrows its value to int.
                ImGui::Text("%lld", (long long)(valid ? stats.traversal_time : 0));
                ImGui::NextColumn();
                Number("Collection Time", int64_t(stats.collection_time));
                Number("GC Frame", stats.gc_frame);
                Number("Generation Collected", stats.generation_collected);
                // The second bound keeps g inside the per-generation array should there be fewer
                // than five generations.
                for (int g = 0; g < 5 && g < kGCGenerations; ++g) {
                    char label[32];
                    std::snprintf(label, sizeof label, "Generation %d", g);
                    Number(label, stats.objectsPerGeneration[g]);
                }
                ImGui::Columns(1);
                Graph("GC graph", "num objects", "touched", m_touched, "collected", m_collected, x0);
            }
        }
        StoreCollapsed();
        ImGui::End();
        // Counted even when the window is collapsed, in step with the histories, so x0 keeps
        // matching the samples.
        ++m_draws;
    }

    int32_t Draws() const { return m_draws; }
    const std::vector<double>& UsedHistory() const { return m_used; }

private:
    // Fills both columns and steps past each, which leaves the next row starting in the first
    // column. 1,572,864 bytes appear as "1572864 (0x00180000) bytes 1.50MB".
    static void Row(const char* label, int64_t bytes)
    {
        ImGui::TextUnformatted(label);
        ImGui::NextColumn();
        ImGui::Text("%lld (0x%08llx) bytes %.2fMB", (long long)bytes, (unsigned long long)bytes, double(bytes) / kMB);
        ImGui::NextColumn();
    }
    static void Text(const char* label, const char* value)
    {
        ImGui::TextUnformatted(label);
        ImGui::NextColumn();
        ImGui::TextUnformatted(value);
        ImGui::NextColumn();
    }
    static void Number(const char* label, int64_t value)
    {
        ImGui::TextUnformatted(label);
        ImGui::NextColumn();
        ImGui::Text("%d", int(value));
        ImGui::NextColumn();
    }
    // The y axis fits the data; the x axis spans the last 1,000 draws.
    static void Graph(const char* id, const char* yLabel, const char* labelA, const std::vector<double>& a,
                      const char* labelB, const std::vector<double>& b, double x0)
    {
        // Starting from 0 and 1 gives the axis some height even when the histories are empty or
        // all zero. Values below 0 still lower it.
        double lo = 0, hi = 1;
        for (const auto* h : {&a, &b})
            for (double v : *h) lo = std::min(lo, v), hi = std::max(hi, v);
        DebugPlot plot;
        // The extra 5 per cent keeps the highest value off the top edge: a maximum of 200 gives an
        // axis up to 210.
        plot.Begin(id, ImVec2(-1, 200), x0, x0 + 1000, lo, hi * 1.05, "frames", yLabel);
        // Both lines start at the same x0, one step per value, so equal positions in the two
        // histories line up.
        plot.Line(labelA, a.data(), int(a.size()), x0, 0.5f);
        plot.Line(labelB, b.data(), int(b.size()), x0, 0.5f);
        plot.End();
    }

    std::vector<double> m_used, m_free, m_touched, m_collected;
    int32_t m_draws = 0;
};

// ---- textures ----

// Draw-list callbacks: point sampling and the blend factors around the image, restored after.
struct SavedTextureState {
    uint32_t mag = 0, min = 0;
    uint32_t blend[4] = {};
};
// There is a single saved copy, so saves cannot be nested. DrawImage puts each save and its
// restore in the same draw list, and lists are rendered one after another, so the tooltip's pair
// does not overlap the window's.
SavedTextureState s_saved;
// Saving and restoring both go through this array, so a slot in blend means the same state in
// each.
constexpr int kBlendStates[4] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA};

// Like the other callbacks, this runs when the draw list is rendered, not when DrawImage adds it.
// It must therefore read the state here, at render time.
void SaveFilters(const ImDrawList*, const ImDrawCmd*)
{
    RenderStateManager& rs = g_RenderStateManager;
    s_saved.mag = rs.GetSamplerState(0, SS_MAGFILTER);
    s_saved.min = rs.GetSamplerState(0, SS_MINFILTER);
    rs.SetSamplerState(0, SS_MAGFILTER, 0);
    rs.SetSamplerState(0, SS_MINFILTER, 0);
}
void RestoreFilters(const ImDrawList*, const ImDrawCmd*)
{
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, s_saved.mag);
    g_RenderStateManager.SetSamplerState(0, SS_MINFILTER, s_saved.min);
}
void SaveBlend(const ImDrawList*, const ImDrawCmd*)
{
    for (int k = 0; k < 4; ++k) s_saved.blend[k] = g_RenderStateManager.GetState(kBlendStates[k]);
}
void RestoreBlend(const ImDrawList*, const ImDrawCmd*)
{
    for (int k = 0; k < 4; ++k) g_RenderStateManager.SetState(kBlendStates[k], s_saved.blend[k]);
}
// The image's colour becomes the grey of its alpha over the white below: colour from zero x source
// plus source alpha x destination; the destination's alpha stays.
void AlphaBlend(const ImDrawList*, const ImDrawCmd*)
{
    RenderStateManager& rs = g_RenderStateManager;
    rs.SetState(RS_SEPARATEALPHABLENDENABLE, 1);
    // Over white, a texel with alpha 0.25 gives 0 x its colour + 0.25 x 1 = 0.25, a dark grey;
    // alpha 1 stays white and alpha 0 turns black.
    rs.SetState(RS_SRCBLEND, 1);
    rs.SetState(RS_DESTBLEND, 5);
    rs.SetState(RS_SRCBLENDALPHA, 1);
    rs.SetState(RS_DESTBLENDALPHA, 2);
}

class VXTextureView : public VXDebugWindowBase {
public:
    VXTextureView() : VXDebugWindowBase("Texture", 0x400u) {}

    void Draw() override
    {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
        ImGui::Begin("Textures", &open);
        if (!ImGui::IsWindowCollapsed()) DrawContents();
        StoreCollapsed();
        ImGui::End();
    }

private:
    // Shows the chosen page's details, its options, the picture and, under the mouse, an enlarged
    // tooltip. The page is looked up before the slider is drawn, so a change of index shows from
    // the next draw.
    void DrawContents()
    {
        ImGui::Columns(2);
        TextureRecord* r = Texture_Resolve(m_index, false, false, false, true);
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        // The slider comes before the null test so that an index without a texture can still be
        // left. With no textures the upper end is 0 rather than -1.
        ImGui::SliderInt("##1", &m_index, 0, std::max(Texture_GetUsedCount() - 1, 0), "%d");
        ImGui::NextColumn();
        if (!r || !r->texture) {
            // The columns have to be closed on this early way out as well.
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
            return;
        }
        const int w = r->texture->width, h = r->texture->height;
        const TextureGroup* g = TextureGroup_Get(r->group);
        Field("width", "%d", w);
        Field("height", "%d", h);
        ImGui::TextUnformatted("group");
        ImGui::NextColumn();
        // Covers both a missing group and a group without a name.
        ImGui::Text("%s", g && g->name ? g->name : "<unknown>");
        ImGui::NextColumn();
        Field("index in group", "%d", r->fileNumber);
        Field("num mips", "%d", r->mipLevels);
        ImGui::Columns(1);
        ImGui::Checkbox("Grid Enable", &m_grid);
        ImGui::SameLine();
        ImGui::ColorEdit3("dark", m_dark, ImGuiColorEditFlags_NoInputs);
        ImGui::SameLine();
        ImGui::ColorEdit3("light", m_light, ImGuiColorEditFlags_NoInputs);
        ImGui::SameLine();
        ImGui::Checkbox("Draw Alpha Enable", &m_alpha);
        ImGui::SameLine();
        ImGui::Checkbox("Tooltip Zoom Enable", &m_zoomTip);
        ImGui::TextUnformatted("zoom");
        ImGui::SameLine();
        ImGui::SliderInt("##2", &m_zoom, 1, 5);
        // A zero width would divide by zero below; the options above have already been drawn by
        // then.
        if (w <= 0 || h <= 0) return;
        const float d = float(DebugTexture_DisplayWidth(ImGui::GetContentRegionAvail().x));
        // The height follows the page's proportions: a 1024 x 512 page shown 256 wide is 128 high.
        const float e = float(h) * d / float(w);
        const ImVec2 o = ImGui::GetCursorScreenPos();
        ImDrawList* draw = ImGui::GetWindowDrawList();
        DrawImage(draw, r->texture, o, d, e, 32, ImVec2(0, 0), ImVec2(1, 1));
        // Drawing through the draw list does not move ImGui's cursor, so the picture's area is
        // reserved here.
        ImGui::Dummy(ImVec2(d, e));
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // The mouse and the picture's origin are both in screen coordinates; the origin is
        // subtracted only for the zoom square.
        if (m_zoomTip && mouse.x >= o.x && mouse.y >= o.y && mouse.x <= o.x + d && mouse.y <= o.y + e) {
            float left = 0, top = 0, side = 0, shown = 0;
            DebugTexture_ZoomSquare(mouse.x - o.x, mouse.y - o.y, d, e, m_zoom, &left, &top, &side, &shown);
            ImGui::BeginTooltip();
            const ImVec2 t = ImGui::GetCursorScreenPos();
            // The square is turned into texture coordinates by dividing by the displayed size: a
            // left of 192 and a side of 64 on a width of 256 cover u from 0.75 to 1.
            DrawImage(ImGui::GetWindowDrawList(), r->texture, t, shown, shown, 16, ImVec2(left / d, top / e),
                      ImVec2((left + side) / d, (top + side) / e));
            ImGui::Dummy(ImVec2(shown, shown));
            ImGui::EndTooltip();
        }
    }

    static void Field(const char* label, const char* format, int value)
    {
        ImGui::TextUnformatted(label);
        ImGui::NextColumn();
        ImGui::Text(format, value);
        ImGui::NextColumn();
    }

    // Queues the backdrop, the image and the callbacks around them. The order matters, as the
    // renderer works through them one by one: save, backdrop, blend change, image, restore.
    void DrawImage(ImDrawList* draw, GPUTexture* texture, ImVec2 o, float d, float e, float square, ImVec2 uv0,
                   ImVec2 uv1)
    {
        draw->AddCallback(SaveFilters, nullptr);
        draw->AddCallback(SaveBlend, nullptr);
        if (m_grid) {
            // Colour parts from 0 to 1 are cut to whole bytes, so 0.125 becomes 31 and 0.5 becomes
            // 127.
            const ImU32 dark = IM_COL32(int(m_dark[0] * 255), int(m_dark[1] * 255), int(m_dark[2] * 255), 255);
            const ImU32 light = IM_COL32(int(m_light[0] * 255), int(m_light[1] * 255), int(m_light[2] * 255), 255);
            int row = 0;
            for (float y = o.y; y < o.y + e; y += square, ++row) {
                int column = 0;
                for (float x = o.x; x < o.x + d; x += square, ++column)
                    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + square, y + square), (row + column) % 2 ? dark : light);
            }
        }
        if (m_alpha) {
            // The white rectangle hides the grid and is what the alpha is multiplied into. It must
            // be queued before the blend change, which would otherwise affect it too.
            draw->AddRectFilled(o, ImVec2(o.x + d, o.y + e), 0xFFFFFFFFu);
            draw->AddCallback(AlphaBlend, nullptr);
        }
        draw->AddImage(DebugOverlay_TextureId(texture), o, ImVec2(o.x + d, o.y + e), uv0, uv1, 0xFFFFFFFFu);
        // Both restores are queued whatever options are set, so what is drawn after the image gets
        // back the saved filters and blend factors.
        draw->AddCallback(RestoreBlend, nullptr);
        draw->AddCallback(RestoreFilters, nullptr);
    }

    int m_index = 0;
    bool m_grid = true, m_alpha = false, m_zoomTip = true;
    float m_dark[3] = {0.125f, 0.125f, 0.125f}, m_light[3] = {0.5f, 0.5f, 0.5f};
    int m_zoom = 1;
};

}  // namespace

// The window classes are local to this file, so other code gets them only through these three
// functions, as base pointers that the caller owns.
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeAudioWindow() { return std::make_unique<VXAudioWindow>(); }
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeMemoryWindow() { return std::make_unique<VXMemoryView>(); }
std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeTextureWindow() { return std::make_unique<VXTextureView>(); }
