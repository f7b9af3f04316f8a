// The frame-time window: a strip of the frame's bars in its title bar and a scrolling graph of the
// frame time, or of the bars stacked, over the last seconds.
#include <cmath>
#include <cstdio>

#include "runner/debug/DebugFrameTime.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugPlot.h"
#include "runner/function/Function_Debug.h"

// Fills up to capacity, then overwrites the oldest point. From then on writePosition is the index
// of the oldest point, which the graph passes on as the place where the line starts.
void BarHistory::AddPoint(float x, float y)
{
    if (int32_t(points.size()) < capacity) {
        points.push_back(ImVec2(x, y));
        return;
    }
    points[size_t(writePosition)] = ImVec2(x, y);
    writePosition = (writePosition + 1) % capacity;
}

// Rounds up to a multiple of 75 beyond the title: 100 gives 150, and 150 gives 225. The strip
// therefore holds its place while the numbers in the title change width slightly.
int32_t DebugFPS_StripLeft(float titleWidth) { return ((int32_t(titleWidth) + 75) / 75) * 75; }

// The top of the axis moves in powers of ten and never comes down: a sum of 0.004 s gives 0.01,
// and 0.016 s gives 0.1. Frames of 1/30 s or more are ignored, so one long stall does not flatten
// the graph for good. Zero is left out because it has no logarithm.
double DebugFPS_RaiseYMax(double current, double sum)
{
    if (sum <= 0 || sum >= 1.0 / 30.0) return current;
    return std::max(current, std::pow(10.0, std::ceil(std::log10(sum))));
}

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Bar times are in microseconds. A missing bar, or one whose end is not after its start, counts as
// 0.
double Seconds(const DebugTimingBar* b) { return b && b->end > b->start ? double(b->end - b->start) / 1e6 : 0.0; }

// Each draw first samples the bars into the histories and then builds the window from them. Bar 0
// is plotted alone as the frame time; the bars from 1 on are summed into the stacked lines.
class VXFPSWindow : public VXDebugWindowBase {
public:
    VXFPSWindow() : VXDebugWindowBase("FPS", kOverlayFPS) {}

    void Draw() override
    {
        // The first five draws neither sample nor open the window.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        const int32_t n = DebugOverlay_BarCount();
        // A changed bar count drops every history, since index k may now mean another bar. The
        // colour map is made once and kept; its loop stops before the last bar, which stays white.
        if (m_histories.empty() || n != m_historyBarCount) {
            m_histories.assign(size_t(n), BarHistory());
            m_historyBarCount = n;
            if (m_colormap < 0) {
                std::vector<ImU32> colours(1024, kWhite);
                for (int32_t k = 1; k + 1 < n; ++k) colours[size_t(k)] = DebugOverlay_Bar(k)->colour;
                m_colormap = DebugPlot_AddColormap("FPS", colours);
            }
        }
        m_totalTime += ImGui::GetIO().DeltaTime;
        if (n > 0) m_histories[0].AddPoint(m_totalTime, float(Seconds(DebugOverlay_Bar(0))));
        double sum = 0;
        for (int32_t k = 1; k < n; ++k) {
            // Each history stores the running total: bars of 2, 3 and 1 ms give 0.002, 0.005 and
            // 0.006. That is what stacks the lines, and the last total drives the axis.
            sum += Seconds(DebugOverlay_Bar(k));
            m_histories[size_t(k)].AddPoint(m_totalTime, float(sum));
        }
        m_yMax = DebugFPS_RaiseYMax(m_yMax, sum);

        ImGui::SetNextWindowSize(ImVec2(0.8f * ImGui::GetIO().DisplaySize.x, -1), ImGuiCond_FirstUseEver);
        const DebugOverlayCounters& counters = DebugOverlay_Counters();
        char title[160];
        // ImGui takes the window's identity from the part after "###", so the changing counters do
        // not make it a new window each frame.
        std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", int(counters.textureSwaps),
                      int(counters.vertexBatches), int(DebugOverlay_GetFrameRate()), Name());
        ImGui::Begin(title, &open);
        // Drawn even when the window is collapsed, because the strip lies in the title bar.
        DrawStrip(title, n);
        if (!ImGui::IsWindowCollapsed()) DrawGraph(n);
        StoreCollapsed();
        ImGui::End();
    }

private:
    // The bars of this frame in the title bar, from the frame's start over 1/15 s.
    void DrawStrip(const char* title, int32_t n)
    {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        // The clip rectangle replaces the current one instead of being cut by it, as the window's
        // content clip would hide the title bar.
        draw->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
        const ImVec2 text = ImGui::CalcTextSize(title);
        const int32_t x0 = DebugFPS_StripLeft(text.x);
        const int32_t width = int32_t(size.x - 75 - float(x0));
        const float left = float(int32_t(float(x0) + pos.x));
        const float top = pos.y + ImGui::GetStyle().FramePadding.y;
        const float height = float(int32_t(text.y));
        const double origin = double(DebugOverlay_FrameStart()), scale = double(DebugOverlay_FullScale());
        for (int32_t k = 1; k < n; ++k) {
            const DebugTimingBar* b = DebugOverlay_Bar(k);
            const float a = left + float((double(b->start) - origin) / scale * width);
            const float e = left + float((double(b->end) - origin) / scale * width);
            draw->AddRectFilled(ImVec2(a, top), ImVec2(e, top + height), b->colour, 0.0f);
        }
        // Five lines mark the quarters of the strip, 1/60 s apart when it spans 1/15 s.
        for (int i = 0; i <= 4; ++i) {
            const float x = left + float(i * (width / 4));
            draw->AddLine(ImVec2(x, top), ImVec2(x, top + height), kWhite, 1.0f);
        }
        draw->PopClipRect();
    }

    void DrawGraph(int32_t n)
    {
        ImGui::BeginGroup();
        ImGui::Checkbox("Stacked", &m_stacked);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &m_span, 1, 30, "%.1f s");
        ImGui::EndGroup();
        const float alpha = DebugOverlay_GetAlpha();
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.2f, 0.2f, 0.2f, alpha));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.2f, 0.2f, 0.2f, alpha));
        DebugPlot plot;
        // The time range ends at the current total, so the graph scrolls as m_totalTime grows, and
        // the slider only changes how far back it reaches.
        plot.Begin("##Scrolling", ImVec2(-1, 200), m_totalTime - m_span, m_totalTime, 0, m_yMax);
        if (m_stacked) {
            DebugPlot_PushColormap(m_colormap);
            plot.SkipColour();  // line k takes colour k of the map: entry 0 goes to no line
            for (int32_t k = 1; k < n; ++k) {
                const BarHistory& h = m_histories[size_t(k)];
                plot.Line(DebugOverlay_Bar(k)->label, h.points.data(), int(h.points.size()), h.writePosition, 0.5f);
            }
            DebugPlot_PopColormap();
        }
        if (n > 0) {
            const BarHistory& h = m_histories[0];
            plot.Line("FrameTime", h.points.data(), int(h.points.size()), h.writePosition, 0.5f);
        }
        plot.End();
        ImGui::PopStyleColor(2);
    }

    std::vector<BarHistory> m_histories;
    double m_yMax = 0;
    float m_totalTime = 0;
    float m_span = 10;
    bool m_stacked = false;
    int32_t m_skip = 5;
    int32_t m_historyBarCount = -1;
    int m_colormap = -1;
};

}  // namespace

std::unique_ptr<VXDebugWindowBase> DebugOverlay_MakeFPSWindow() { return std::make_unique<VXFPSWindow>(); }
