/*
 * Draws line plots into the current ImGui window's draw list and keeps the registry of colour maps
 * they take colours from. Begin fixes the axis limits and the pixel area, each Line maps its
 * points through ToScreen and records a legend entry, and End draws the legend over the lines.
 * Begin pushes a clip rectangle when the area is visible and End pops it, so the two must be
 * paired. The registry and the stack of pushed maps are shared by all plots, while the colour
 * counter belongs to one plot and restarts at each Begin.
 */
#include "runner/debug/DebugPlot.h"

#include <algorithm>
#include <cstring>

namespace {

struct Colormap {
    std::string name;
    std::vector<ImU32> colours;
};

// The default map: ten well-separated colours.
const ImU32 kDefaultColours[] = {
    IM_COL32(76, 114, 176, 255), IM_COL32(221, 132, 82, 255), IM_COL32(85, 168, 104, 255),
    IM_COL32(196, 78, 82, 255),  IM_COL32(129, 114, 179, 255), IM_COL32(147, 120, 96, 255),
    IM_COL32(218, 139, 195, 255), IM_COL32(140, 140, 140, 255), IM_COL32(204, 185, 116, 255),
    IM_COL32(100, 181, 205, 255),
};

// A map's id is its position here, and entries are never removed, so ids stay valid. The vector is
// never destroyed, but adding a map may move its entries: don't hold a reference across an add.
std::vector<Colormap>& Maps()
{
    static auto* maps = new std::vector<Colormap>();
    return *maps;
}
std::vector<int>& Pushed()
{
    static auto* stack = new std::vector<int>();
    return *stack;
}

// Scales the colour's own alpha instead of replacing it, rounding down: 255 at 0.25 gives 63.
ImU32 WithAlpha(ImU32 c, float alpha)
{
    const ImU32 a = ImU32(float((c >> IM_COL32_A_SHIFT) & 0xFF) * alpha);
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

}  // namespace

int DebugPlot_AddColormap(const char* name, const std::vector<ImU32>& colours)
{
    const int found = DebugPlot_FindColormap(name);
    if (found >= 0) return found;
    Maps().push_back(Colormap{name, colours});
    return int(Maps().size()) - 1;
}

int DebugPlot_FindColormap(const char* name)
{
    for (size_t k = 0; k < Maps().size(); ++k)
        if (Maps()[k].name == name) return int(k);
    return -1;
}

// The id is not checked here. One that names no map, such as the -1 of a failed find, gives the
// default colours when a line asks.
void DebugPlot_PushColormap(int id) { Pushed().push_back(id); }
void DebugPlot_PopColormap()
{
    if (!Pushed().empty()) Pushed().pop_back();
}

// Entries repeat past the end of a map: k = 12 in the ten default colours gives entry 2. An
// unknown id or a map without colours falls back to the default. k must not be negative.
ImU32 DebugPlot_ColormapColour(int id, int k)
{
    if (id >= 0 && size_t(id) < Maps().size() && !Maps()[size_t(id)].colours.empty()) {
        const auto& c = Maps()[size_t(id)].colours;
        return c[size_t(k) % c.size()];
    }
    constexpr int n = int(sizeof kDefaultColours / sizeof kDefaultColours[0]);
    return kDefaultColours[k % n];
}

bool DebugPlot::Begin(const char* id, ImVec2 size, double xMin, double xMax, double yMin, double yMax,
                      const char* xLabel, const char* yLabel)
{
    m_legend.clear();
    m_colourIndex = 0;
    m_x0 = xMin;
    // An empty or reversed range becomes one unit long, so ToScreen never divides by zero: limits
    // 5 and 5 become 5 to 6.
    m_x1 = xMax > xMin ? xMax : xMin + 1;
    m_y0 = yMin;
    m_y1 = yMax > yMin ? yMax : yMin + 1;
    if (size.x <= 0) size.x = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::PushID(id);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves the layout space; the visibility test below refers to this item, so nothing may be
    // submitted between them.
    ImGui::Dummy(size);
    m_visible = ImGui::IsItemVisible();
    m_draw = ImGui::GetWindowDrawList();
    const float labelHeight = ImGui::GetTextLineHeight();
    // The margin is 4 pixels, plus a text line on a side that has a label. With a line height of
    // 13 and a y label, an area 300 wide at x 100 plots from 117 to 396.
    m_min = ImVec2(at.x + (yLabel ? labelHeight + 4 : 4), at.y + 4);
    m_max = ImVec2(at.x + size.x - 4, at.y + size.y - (xLabel ? labelHeight + 4 : 4));
    if (m_visible) {
        m_draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(ImGuiCol_FrameBg));
        m_draw->AddRectFilled(m_min, m_max, ImGui::GetColorU32(ImGuiCol_WindowBg));
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
        if (xLabel) {
            const ImVec2 t = ImGui::CalcTextSize(xLabel);
            m_draw->AddText(ImVec2((m_min.x + m_max.x - t.x) / 2, m_max.y + 2), text, xLabel);
        }
        if (yLabel) m_draw->AddText(ImVec2(at.x + 2, m_min.y), text, yLabel);
        m_draw->PushClipRect(m_min, m_max, true);
    }
    ImGui::PopID();
    return m_visible;
}

// Screen y grows downwards, so the fraction is taken off the bottom edge: on an axis of 0 to 10
// over pixels 20 to 120, y = 2.5 lands at 95. Values beyond the limits are not clamped; the clip
// rectangle cuts them.
ImVec2 DebugPlot::ToScreen(double x, double y) const
{
    const double fx = (x - m_x0) / (m_x1 - m_x0), fy = (y - m_y0) / (m_y1 - m_y0);
    return ImVec2(float(m_min.x + fx * (m_max.x - m_min.x)), float(m_max.y - fy * (m_max.y - m_min.y)));
}

// The innermost pushed map wins. Pushing a map does not restart the counter, so after two lines
// the next one takes the new map's third colour.
ImU32 DebugPlot::NextColour()
{
    const int map = Pushed().empty() ? -1 : Pushed().back();
    return DebugPlot_ColormapColour(map, m_colourIndex++);
}

void DebugPlot::DrawSegments(const ImVec2* points, int count, int offset, ImU32 colour, float fillAlpha)
{
    if (count <= 0) return;
    // Brings any offset into 0 to count - 1, negative ones too: -1 with 5 points gives 4. The ring
    // is then read oldest first, and the newest point is not joined back to the oldest.
    offset = ((offset % count) + count) % count;
    auto at = [&](int i) { return points[(offset + i) % count]; };
    // The fill's base is y 0, or the nearest limit when 0 is off the axis: limits 5 to 10 fill
    // down to 5.
    const float zero = ToScreen(0, std::clamp(0.0, m_y0, m_y1)).y;
    if (fillAlpha > 0) {
        const ImU32 fill = WithAlpha(colour, fillAlpha);
        for (int i = 0; i + 1 < count; ++i) {
            const ImVec2 a = ToScreen(at(i).x, at(i).y), b = ToScreen(at(i + 1).x, at(i + 1).y);
            m_draw->AddQuadFilled(a, b, ImVec2(b.x, zero), ImVec2(a.x, zero), fill);
        }
    }
    for (int i = 0; i + 1 < count; ++i)
        m_draw->AddLine(ToScreen(at(i).x, at(i).y), ToScreen(at(i + 1).x, at(i + 1).y), colour, 1.0f);
}

void DebugPlot::Line(const char* label, const ImVec2* points, int count, int offset, float fillAlpha)
{
    // The colour and legend entry are taken even when the plot is hidden, so LinesDrawn does not
    // depend on visibility.
    const ImU32 colour = NextColour();
    m_legend.emplace_back(label, colour);
    if (m_visible) DrawSegments(points, count, offset, colour, fillAlpha);
}

// Gives the values x positions one apart from x0 (x0 = 10 with three values: 10, 11, 12), then
// draws them as a ring starting at 0. A negative count acts as an empty line.
void DebugPlot::Line(const char* label, const double* ys, int count, double x0, float fillAlpha)
{
    std::vector<ImVec2> points(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) points[size_t(i)] = ImVec2(float(x0 + i), float(ys[i]));
    Line(label, points.data(), count, 0, fillAlpha);
}

void DebugPlot::End()
{
    // A hidden plot pushed no clip rectangle, so there is none to pop.
    if (!m_visible) return;
    // The legend: one entry per line, left to right, its right edge at the area's right.
    const float pad = 4, swatch = ImGui::GetTextLineHeight() * 0.6f;
    // The width is summed before drawing because the box is placed from its right edge. One entry
    // with a 9 pixel swatch and 40 pixels of text needs 4 + 9 + 2 + 40 + 4 = 59. The drawing loop
    // must advance by the same steps.
    float width = pad;
    for (const auto& e : m_legend) width += swatch + 2 + ImGui::CalcTextSize(e.first.c_str()).x + pad;
    ImVec2 p(m_max.x - width - pad, m_min.y + pad);
    const float h = ImGui::GetTextLineHeight();
    if (!m_legend.empty())
        m_draw->AddRectFilled(ImVec2(p.x, p.y), ImVec2(p.x + width, p.y + h + 2), IM_COL32(0, 0, 0, 128));
    p.x += pad;
    for (const auto& e : m_legend) {
        // Centres the swatch on the text line: with a line height of 15 and a swatch of 9 it spans
        // 4 to 13 below the box's top.
        m_draw->AddRectFilled(ImVec2(p.x, p.y + (h - swatch) / 2 + 1), ImVec2(p.x + swatch, p.y + (h + swatch) / 2 + 1),
                              e.second);
        p.x += swatch + 2;
        m_draw->AddText(ImVec2(p.x, p.y + 1), ImGui::GetColorU32(ImGuiCol_Text), e.first.c_str());
        p.x += ImGui::CalcTextSize(e.first.c_str()).x + pad;
    }
    m_draw->PopClipRect();
}
