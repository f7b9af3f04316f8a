// The frame-time window's arithmetic, apart from its drawing: the ring of points of one bar's
// history, where the title-bar strip starts, and how the graph's y maximum grows.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <vector>

// One bar's history: up to 2,000 points; once full, the oldest is overwritten and the write
// position (where the oldest now is) moves on, so the ring drawn from it is oldest first.
struct BarHistory {
    int32_t capacity = 2000;
    int32_t writePosition = 0;
    std::vector<ImVec2> points;
    BarHistory() { points.reserve(size_t(capacity)); }
    void AddPoint(float x, float y);
};

// The strip's left edge from the window's left: the title's width rounded up to the next multiple
// of 75 (a multiple of 75 goes up by a whole 75).
int32_t DebugFPS_StripLeft(float titleWidth);
// A stacked sum below 1/30 s lifts the maximum to the next power of ten at or above it; the
// maximum never falls.
double DebugFPS_RaiseYMax(double current, double sum);
