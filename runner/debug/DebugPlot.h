// A small plot layer on Dear ImGui's draw lists, with just what the overlay's graphs draw: lines
// over fixed axis limits (or limits fitted to the data), each optionally filled down to zero at a
// given alpha, read from a ring of points (the oldest at `offset`), axis labels, and a legend laid
// out horizontally in the north-east corner. Colours come from a colour map: the default one, or
// one registered under a name and pushed around the lines that use it.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

class DebugPlot {
public:
    // Reserves the plot's area (width -1: the whole content width) and sets up the axes. False
    // when the area is clipped away (nothing to draw; End is still called).
    bool Begin(const char* id, ImVec2 size, double xMin, double xMax, double yMin, double yMax,
               const char* xLabel = nullptr, const char* yLabel = nullptr);
    // A line of `count` points read as a ring from `offset`. fillAlpha > 0 fills it down to y 0.
    void Line(const char* label, const ImVec2* points, int count, int offset, float fillAlpha);
    void Line(const char* label, const double* ys, int count, double x0, float fillAlpha);
    // The next line takes the colour after the next one.
    void SkipColour() { ++m_colourIndex; }
    // Draws the legend.
    void End();

    // The area in screen pixels of the last Begin, and where a data point lands in it.
    ImVec2 Min() const { return m_min; }
    ImVec2 Max() const { return m_max; }
    ImVec2 ToScreen(double x, double y) const;
    int LinesDrawn() const { return int(m_legend.size()); }

private:
    ImU32 NextColour();
    void DrawSegments(const ImVec2* points, int count, int offset, ImU32 colour, float fillAlpha);

    ImDrawList* m_draw = nullptr;
    ImVec2 m_min, m_max;
    double m_x0 = 0, m_x1 = 1, m_y0 = 0, m_y1 = 1;
    bool m_visible = false;
    int m_colourIndex = 0;
    std::vector<std::pair<std::string, ImU32>> m_legend;
};

// Registers a named colour map once (later calls keep the first colours); returns its id.
int DebugPlot_AddColormap(const char* name, const std::vector<ImU32>& colours);
int DebugPlot_FindColormap(const char* name);
// Lines drawn while a map is pushed take its colours, in order.
void DebugPlot_PushColormap(int id);
void DebugPlot_PopColormap();
// The colour of entry k of a map (the default map when none is pushed).
ImU32 DebugPlot_ColormapColour(int id, int k);
